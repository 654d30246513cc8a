#!/bin/sh
# Writes WEBDIR/build-id.js: the digest of WEBDIR/grimpaw.wasm, the browser build's identity.
set -e
id=$(sha256sum "$1/grimpaw.wasm" | cut -c1-40)
printf 'var GRIMPAW_BUILD_ID = "%s";\n' "$id" > "$1/build-id.js"

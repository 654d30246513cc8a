#!/bin/sh
# Writes WEBDIR/service-worker.js: the build's name (a digest of all its files' digests) and the
# files it caches with their SHA-256 digests, in front of tools/web/service_worker.js.
# usage: offline.sh WEBDIR
set -e
web=$1
here=$(dirname "$0")
files="index.html shell.js phone.js build-id.js grimpaw.js grimpaw.wasm grimpaw.data music.js music.data
fonts/JP.otf fonts/KR.otf fonts/SC.otf fonts/TC.otf fonts/NotoSansCJK-Bold.ttc
manifest.webmanifest icon-192.png icon-512.png icon-maskable-512.png"
list=$(cd "$web" && sha256sum $files)
build=$(printf '%s\n' "$list" | sha256sum | cut -c1-16)
{
    printf 'const GRIMPAW_BUILD = "%s";\nconst GRIMPAW_FILES = {\n' "$build"
    printf '%s\n' "$list" | awk '{ printf "    \"%s\": \"%s\",\n", $2, $1 }'
    printf '};\n'
    cat "$here/service_worker.js"
} > "$web/service-worker.js.new"
mv "$web/service-worker.js.new" "$web/service-worker.js"

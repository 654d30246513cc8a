#!/bin/sh
# Runs tests/score_server_test.mjs against the score board server the server tests share
# (ENV_FILE, written by tests/score_server.sh start) or, without it, one of its own.
#   tests/score_server_test.sh [ENV_FILE]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
exec sh "$here/tests/score_server.sh" run "${1:--}" \
    "$here/server/node" --test --test-reporter=spec "$here/tests/score_server_test.mjs"

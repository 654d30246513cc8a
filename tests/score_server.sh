#!/bin/sh
# The score board server shared by the server tests (a CTest fixture): one start, two Parse
# Server processes over one PostgreSQL, all on the loopback.
#   tests/score_server.sh start ENV_FILE    starts it and writes the shell lines that reach it
#   tests/score_server.sh stop ENV_FILE     stops it and removes ENV_FILE
#   tests/score_server.sh run ENV_FILE CMD...   runs CMD with the server's lines in its environment;
#                                           with ENV_FILE "-", around a server of its own
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
what=$1
envfile=$2
shift 2
# Low enough to try in a moment, high enough for every test's own records.
creates_per_minute=100

start() {
    GRIMPAW_SCORE_STATE=$(mktemp -d /tmp/grimpaw-score-board.XXXXXX)
    export GRIMPAW_SCORE_STATE
    lines=$(GRIMPAW_SCORE_CREATES_PER_MINUTE=$creates_per_minute "$here/server/start" --processes 2) || {
        "$here/server/stop"; exit 1; }
    umask 077
    { echo "$lines"; echo "GRIMPAW_SCORE_STATE=$GRIMPAW_SCORE_STATE; GRIMPAW_SCORE_CREATES_PER_MINUTE=$creates_per_minute"
      echo "export GRIMPAW_SCORE_STATE GRIMPAW_SCORE_CREATES_PER_MINUTE"; } >"$envfile"
}

stop() {
    if [ -f "$envfile" ]; then
        . "$envfile"
        export GRIMPAW_SCORE_STATE
        "$here/server/stop"
        rm -f "$envfile"
    fi
}

case $what in
    start) stop; start ;;
    stop) stop ;;
    run)
        if [ "$envfile" = - ]; then
            envfile=$(mktemp /tmp/grimpaw-score-board-env.XXXXXX)
            trap stop EXIT INT TERM
            start
        elif [ ! -f "$envfile" ]; then
            echo "tests/score_server.sh: $envfile is missing: the server tests' fixture did not start" >&2
            exit 1
        fi
        . "$envfile"
        "$@" ;;
    *) echo "usage: tests/score_server.sh start|stop|run ENV_FILE [CMD...]" >&2; exit 2 ;;
esac

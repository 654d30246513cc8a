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
# The board's settings for the tests: a proxy address to test the header with, an origin of the
# web version, checks given to another worker 5 s after theirs died, replays dropped as soon as
# their records can no longer be listed, and the autoplay player's runs taken, since a test has
# no other player.
settings="GRIMPAW_SCORE_CREATES_PER_MINUTE=$creates_per_minute GRIMPAW_SCORE_TRUST_PROXY=127.0.0.2
GRIMPAW_SCORE_ALLOWED_ORIGINS=https://play.grimpaw.example GRIMPAW_SCORE_CHECK_EXPIRE_SECONDS=5
GRIMPAW_SCORE_REPLAY_RETENTION_DAYS=0 GRIMPAW_SCORE_UPKEEP_SECONDS=2 GRIMPAW_SCORE_TICKET_SECONDS=3600
GRIMPAW_SCORE_ADMIT_AUTOPLAY=1"

start() {
    GRIMPAW_SCORE_STATE=$(mktemp -d /tmp/grimpaw-score-board.XXXXXX)
    export GRIMPAW_SCORE_STATE
    # shellcheck disable=SC2086
    lines=$(env $settings "$here/server/start" --processes 2) || {
        "$here/server/stop"; exit 1; }
    umask 077
    { echo "$lines"; echo "GRIMPAW_SCORE_STATE=$GRIMPAW_SCORE_STATE; export GRIMPAW_SCORE_STATE"
      for s in $settings; do echo "$s; export ${s%%=*}"; done; } >"$envfile"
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

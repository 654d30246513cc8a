#!/bin/sh
# Runs the live score-board tests of the game against a real Parse Server: the one the server
# tests share (ENV_FILE, written by tests/score_server.sh start) or, without it, one of its own.
#   tests/live_score_board.sh GRIMPAW_TESTS [ENV_FILE]
set -eu
tests=$1
envfile=${2:--}
here=$(cd "$(dirname "$0")/.." && pwd)
exec sh "$here/tests/score_server.sh" run "$envfile" \
    "$tests" --gtest_also_run_disabled_tests --gtest_filter='ScoreBoardLive.*'

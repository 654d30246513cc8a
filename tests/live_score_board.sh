#!/bin/sh
# Runs the live score-board tests against a Parse Server of their own: starts it (and PostgreSQL)
# in a scratch folder, runs the tests with its address and keys, stops it whatever happens.
set -eu
tests=$1
here=$(cd "$(dirname "$0")/.." && pwd)
GRIMPAW_SCORE_STATE=$(mktemp -d /tmp/grimpaw-score-board.XXXXXX)
export GRIMPAW_SCORE_STATE
trap '"$here/server/stop"' EXIT INT TERM
eval "$("$here/server/start")"
"$tests" --gtest_also_run_disabled_tests --gtest_filter='ScoreBoardLive.*'

#!/bin/sh
# The desktop install: installs the build to a scratch prefix, moves the prefix, and plays a
# headless autoplay run from the moved copy (the game finds its data relative to itself); checks
# the desktop entry and the AppStream metainfo with their validators, and that the icons, the
# manual page and the licences are in place.
set -eu
build=$1
app_id=$2
scratch=$(mktemp -d /tmp/grimpaw-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT INT TERM
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/first" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
mv "$scratch/first" "$scratch/moved"
p="$scratch/moved"

d="$p/share/applications/$app_id.desktop"
desktop-file-validate "$d" || fail "desktop entry invalid"
# The window's class on X11 is the program's name, which the desktop matches to this entry.
grep -qx 'StartupWMClass=grimpaw' "$d" || fail "desktop entry lacks StartupWMClass=grimpaw"
for lang in ja zh_TW zh_CN ko; do
    grep -q "^Comment\[$lang\]=" "$d" && grep -q "^GenericName\[$lang\]=" "$d" ||
        fail "desktop entry lacks its $lang texts"
done
# Offline: the validator checks the file alone and never reaches for the addresses in it.
appstreamcli validate --no-net --explain "$p/share/metainfo/$app_id.metainfo.xml" ||
    fail "metainfo invalid"
grep -q '@GRIMPAW_HOMEPAGE@' "$p/share/metainfo/$app_id.metainfo.xml" && fail "metainfo address left unset"
for size in 16 24 32 48 64 128 256 512; do
    test -s "$p/share/icons/hicolor/${size}x$size/apps/$app_id.png" || fail "no ${size}px icon"
done
test -s "$p/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "no scalable icon"
test -s "$p/share/man/man6/grimpaw.6" || fail "no manual page"
grep -q -- '--data-dir' "$p/share/man/man6/grimpaw.6" || fail "manual page lacks the options"
test -s "$p/share/doc/grimpaw/LICENSE" || fail "no licence"
test -s "$p/share/doc/grimpaw/THIRD_PARTY_NOTICES.md" || fail "no third-party notices"
test -s "$p/share/doc/grimpaw/screenshots/title_en.png" || fail "no screenshots"

# The moved game, with nothing pointing it at its data but its own place.
out=$(cd / && env -u GRIMPAW_ASSETS -u GRIMPAW_SOUND_DIR HOME="$scratch/home" \
      "$p/bin/grimpaw" --headless --autoplay --runs 1 --seed 7 2>"$scratch/run.log") ||
    { cat "$scratch/run.log" >&2; fail "the moved game did not run"; }
echo "$out" | grep -q '"score":' || fail "no result line from the moved game: $out"
echo "install test: passed ($out)"

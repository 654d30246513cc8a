#!/bin/sh
# Rasterises the game's icon (assets/art/icon.svg) for the web app manifest into WEBDIR with
# SVGPNG (tools/svgpng.c, built for this machine): icon-192.png and icon-512.png as drawn, and
# icon-maskable-512.png, the icon shrunk into the middle 72% on a full square of the theme's
# colour, so that a launcher's round or rounded mask never cuts into it.
# usage: icons.sh SVGPNG ICON.svg WEBDIR SCRATCH
set -e
tool=$1; svg=$2; web=$3; tmp=$4
mkdir -p "$tmp"
"$tool" icon "$svg" 192 "$web/icon-192.png"
"$tool" icon "$svg" 512 "$web/icon-512.png"
# The maskable twin: the same drawing inside a group, on a background rectangle.
sed -e 's|\(<svg[^>]*>\)|\1<rect x="0" y="0" width="256" height="256" fill="#151233"/><g transform="translate(35.84 35.84) scale(0.72)">|' \
    -e 's|</svg>|</g></svg>|' "$svg" > "$tmp/icon-maskable.svg"
"$tool" icon "$tmp/icon-maskable.svg" 512 "$web/icon-maskable-512.png"

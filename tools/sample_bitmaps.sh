#!/usr/bin/env bash
# Writes the rows of the sample collection's pictures for data/carteva.sql: the 16 x 16 hatch that
# the "South America" view fills the countries with, drawn by ImageMagick (the same command as
# tests/fixtures/bitmaps/COMMANDS.txt) and printed as an INSERT with the PNG as a hex BLOB literal.
#
#   bash tools/sample_bitmaps.sh > rows.sql
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
convert -size 16x16 xc:'#eee8d5' -stroke '#8a7f5a' -strokewidth 2 \
  -draw 'line 0,16 16,0' -draw 'line -8,8 8,-8' -draw 'line 8,24 24,8' \
  -depth 8 -strip -define png:exclude-chunks=date,time "$work/hatch.png"
printf "INSERT INTO voxBitmapAndSymbol (ExtID, Resource) VALUES ('hatch', X'%s');\n" \
  "$(od -An -v -tx1 "$work/hatch.png" | tr -d ' \n' | tr 'a-f' 'A-F')"

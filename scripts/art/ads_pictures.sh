#!/usr/bin/env bash
# The house-ad pictures velmora-server serves, made from their SVG sources: the six
# framing pictures (from the game's shipped defaults) and the shipped campaigns.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
TOOL="$(mktemp -d)/svg_to_png"
g++ -O1 -o "$TOOL" "$ROOT/scripts/art/svg_to_png.cpp" $(pkg-config --cflags --libs SDL2_image)
for f in "$ROOT"/resources/HouseAds/DefaultSprites/*.svg; do
  "$TOOL" "$f" "$ROOT/resources/server/ads/static/$(basename "${f%.svg}").png"
done
for f in "$ROOT"/resources/server/ads/campaigns/*.svg; do
  "$TOOL" "$f" "${f%.svg}.png"
done
rm -rf "$(dirname "$TOOL")"

#!/usr/bin/env bash
# Fresh machine to a running game: install, build, start velmora-server on
# loopback with SQLite, then the game pointed at it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
bash "$ROOT/scripts/deps.sh"
bash "$ROOT/scripts/build.sh"

DATA="${XDG_DATA_HOME:-$HOME/.local/share}/velmora"
mkdir -p "$DATA"
SERVER_PID=""
if [[ -x "$BUILD/app/velmora-server" ]]; then
  PORT="${VELMORA_PORT:-8765}"
  # The game's own cross-promotions, so a new player sees house ads (added once).
  "$BUILD/app/velmora-server" ads import "$ROOT/resources/server/ads/campaigns.ini" \
    --db "sqlite:$DATA/server.db" >>"$DATA/server.log" 2>&1 || true
  "$BUILD/app/velmora-server" --listen 127.0.0.1 --port "$PORT" --db "sqlite:$DATA/server.db" \
    >"$DATA/server.log" 2>&1 &
  SERVER_PID=$!
  trap 'kill "$SERVER_PID" 2>/dev/null || true' EXIT
  export VELMORA_SERVER_URL="http://127.0.0.1:$PORT/"
  export VELMORA_ADS_URL="http://127.0.0.1:$PORT/ads/"
fi
"$BUILD/app/velmora" "$@"

#!/usr/bin/env bash
# Builds the Debian package of velmora, velmora-tool and velmora-server into
# build-package/ (the programs read their resources from /usr/share/velmora).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_PACKAGE_DIR:-$ROOT/build-package}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVELMORA_PACKAGE=ON \
  -DCMAKE_INSTALL_PREFIX=/usr "$@"
cmake --build "$BUILD" -j"$(nproc)" --target velmora velmora-tool velmora-server
(cd "$BUILD" && cpack -G DEB)
ls "$BUILD"/*.deb

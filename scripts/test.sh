#!/usr/bin/env bash
# Fresh machine to green tests: install, build, run every test through CTest, then
# the checks the design asks of the sources (clang-format on every file; no circle
# among the game's folders). Every step runs; the run fails if any of them failed.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
bash "$ROOT/scripts/deps.sh"
bash "$ROOT/scripts/build.sh"
failed=()
(cd "$BUILD" && ctest --output-on-failure -j"$(nproc)") || failed+=("ctest")

# The server's threads under ThreadSanitizer: a second, small build of only the server
# and its tests (both stores), so a data race fails CI.
TSAN_BUILD="${VELMORA_TSAN_BUILD_DIR:-$ROOT/build-tsan}"
cmake -S "$ROOT" -B "$TSAN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TSAN=ON \
  -DVELMORA_BUILD_BENCH=OFF -DVELMORA_BUILD_SDL=OFF >/dev/null
cmake --build "$TSAN_BUILD" -j"$(nproc)" --target server_tests velmora-server
(cd "$TSAN_BUILD" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest -L '^server_tests$' --output-on-failure -j"$(nproc)") || failed+=("tsan server tests")

bash "$ROOT/scripts/check_format.sh" || failed+=("check_format")
python3 "$ROOT/scripts/check_includes.py" || failed+=("check_includes")
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "test.sh: failed: ${failed[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# Redraws the reference screenshots of the SDL back-end's tests
# (tests/sdl/render/references/*.png) with this machine's SDL, fonts and nanosvg.
# Run it after a deliberate change to how things look, or after Debian's font stack
# moved; look at the pictures before committing them. The tests fail while they
# write references, so the script runs them once to write and once more to check.
#
#   scripts/update_screenshots.sh              every folder of tests/sdl/
#   scripts/update_screenshots.sh game_room    only the named folders (the game
#                                              room's pictures draw the whole scene)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -DVELMORA_BUILD_SDL=ON >/dev/null
# One test program per folder of tests/sdl/, as tests/CMakeLists.txt makes them.
programs=()
if [[ $# -gt 0 ]]; then
  for name in "$@"; do
    if [[ ! -d "$ROOT/tests/sdl/$name" ]]; then
      echo "no folder tests/sdl/$name" >&2
      exit 1
    fi
    programs+=("sdl_${name}_tests")
  done
else
  for d in "$ROOT"/tests/sdl/*/; do
    programs+=("sdl_$(basename "$d")_tests")
  done
fi
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "no SDL test programs in $BUILD" >&2
  exit 1
fi
cmake --build "$BUILD" -j"$(nproc)" --target "${programs[@]}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# In update mode every screenshot check writes its reference and fails on purpose (a
# run that rewrote references compared nothing), so these runs report failures.
for p in "${programs[@]}"; do
  VELMORA_UPDATE_SCREENSHOTS=1 "$BUILD/tests/$p" --gtest_brief=1 >/dev/null || true
done
echo "references written to $ROOT/tests/sdl/render/references; checking them"
# Then the same programs as CI runs them: the new references must pass.
status=0
for p in "${programs[@]}"; do
  env -u VELMORA_UPDATE_SCREENSHOTS "$BUILD/tests/$p" --gtest_brief=1 || status=1
done
if [[ $status -ne 0 ]]; then
  echo "update_screenshots: some tests fail against the new references (see above)" >&2
fi
exit $status

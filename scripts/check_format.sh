#!/usr/bin/env bash
# Fails when a C++ source of the tree is not as clang-format (the repository's
# .clang-format) would write it. Checks every .cpp and .h git knows of, plus new
# files not yet added (ignored ones, such as build folders, are skipped).
#
#   scripts/check_format.sh            check, list the files that are off
#   CLANG_FORMAT=clang-format-16 ...   use another clang-format
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
cd "$ROOT"
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "check_format: $CLANG_FORMAT is not installed" >&2
  exit 2
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
    sort -zu)
else
  mapfile -d '' files < <(find app bench engine fuzz game server tests tools \
    \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
fi
# A file deleted in the working copy but still in the index is not ours to check.
present=()
for f in "${files[@]}"; do
  [[ -f "$f" ]] && present+=("$f")
done
# clang-format names each file that is off in its warnings ("FILE:LINE:COL: error: ...");
# a few dozen files to a process (one at a time, so their lines do not interleave).
mapfile -t off < <(printf '%s\0' "${present[@]}" |
  xargs -0 -n 32 "$CLANG_FORMAT" --dry-run --Werror 2>&1 >/dev/null |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' | sort -u)
if [[ ${#off[@]} -gt 0 ]]; then
  echo "check_format: ${#off[@]} of ${#files[@]} files are not clang-formatted" \
    "(clang-format -i FILE, or look with clang-format --dry-run FILE):" >&2
  printf '  %s\n' "${off[@]}" >&2
  exit 1
fi
echo "check_format: ${#present[@]} files clang-formatted"

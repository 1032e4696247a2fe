#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them for a bounded time.
#   fuzz/run.sh build BUILD_DIR            configure and build (exit 77: no clang/libFuzzer)
#   fuzz/run.sh run BUILD_DIR TARGET SECS  run one target from its seed corpus
#   fuzz/run.sh --long [--no-time-cap] [BUILD_DIR]
#                                          every target for 10 million runs or 10 minutes,
#                                          whichever comes first; with --no-time-cap, for
#                                          10 million runs however long they take
#                                          (not part of CI)
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
SKIP=77
TARGETS=(nrbf_fuzzer legacy_preferences_fuzzer house_ad_answer_fuzzer picture_header_fuzzer
    ini_fuzzer request_fuzzer client_json_fuzzer question_file_fuzzer room_answer_fuzzer
    keyboards_fuzzer status_ini_fuzzer picture_decode_fuzzer svg_fuzzer)
mode="${1:?mode}"
if [ "$mode" = --long ]; then
    shift
    cap=(-max_total_time=600)
    if [ "${1:-}" = --no-time-cap ]; then
        cap=()
        shift
    fi
    build="${1:-$HERE/../build/fuzz-long}"
    bash "$0" build "$build"
    status=0
    for target in "${TARGETS[@]}"; do
        corpus="$(mktemp -d "${TMPDIR:-/tmp}/velmora-fuzz-$target.XXXXXX")"
        cp "$HERE/corpus/$target"/* "$corpus"/ 2>/dev/null || true
        log="$build/$target.long.log"
        start=$SECONDS
        if (cd "$build" && "./$target" -runs=10000000 "${cap[@]}" -timeout=5 \
            -rss_limit_mb=1024 -max_len=8192 -print_final_stats=1 "$corpus" >"$log" 2>&1); then
            result=passed
        else
            result=FAILED
            status=1
        fi
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        secs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        echo "$target: $result, ${runs:-?} runs (${secs:-?} a second) in $((SECONDS - start)) s; log $log"
        rm -rf "$corpus"
    done
    exit $status
fi
build="${2:?build dir}"

find_clang() {
    # VELMORA_FUZZ_CLANG names the compiler; "none" skips the fuzz targets.
    if [ -n "${VELMORA_FUZZ_CLANG:-}" ]; then
        [ "$VELMORA_FUZZ_CLANG" != none ] && command -v "$VELMORA_FUZZ_CLANG"
        return
    fi
    for c in clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14; do
        if command -v "$c" >/dev/null 2>&1; then
            command -v "$c"
            return 0
        fi
    done
    return 1
}

case "$mode" in
build)
    if ! cxx="$(find_clang)"; then
        echo "clang++ not found: fuzz targets skipped (Debian: clang, libclang-rt-14-dev)"
        exit $SKIP
    fi
    mkdir -p "$build"
    probe="$build/probe.cpp"
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe"
    if ! "$cxx" -fsanitize=fuzzer,address "$probe" -o "$build/probe" >/dev/null 2>&1; then
        echo "$cxx cannot link libFuzzer: fuzz targets skipped (Debian: libclang-rt-14-dev)"
        exit $SKIP
    fi
    cmake -S "$HERE" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
    cmake --build "$build" -j"${VELMORA_FUZZ_JOBS:-6}"
    ;;
run)
    target="${3:?target}"
    seconds="${4:-20}"
    if [ ! -x "$build/$target" ]; then
        echo "$target was not built (no clang): skipped"
        exit $SKIP
    fi
    # A scratch corpus per run, seeded from the committed one, so runs never share files.
    corpus="$(mktemp -d "${TMPDIR:-/tmp}/velmora-fuzz-$target.XXXXXX")"
    trap 'rm -rf "$corpus"' EXIT
    if [ -d "$HERE/corpus/$target" ]; then
        cp "$HERE/corpus/$target"/* "$corpus"/ 2>/dev/null || true
    fi
    cd "$build"
    "./$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -max_len=8192 \
        -print_final_stats=1 "$corpus"
    ;;
*)
    echo "usage: run.sh build BUILD_DIR | run BUILD_DIR TARGET SECONDS | --long [--no-time-cap] [BUILD_DIR]" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Builds one fuzz target with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs it.
#   tools/fuzz.sh TARGET [SECONDS] [LIBFUZZER OPTIONS]   fuzz (default 60 s)
#   tools/fuzz.sh --list                                 the targets
#   tools/fuzz.sh --samples                              rewrite the binary samples
# New inputs go to build-fuzz/corpus/TARGET, findings to
# build-fuzz/findings/TARGET/; fuzz/README.md says what to do with them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${QUILLON_FUZZ_BUILD_DIR:-$root/build-fuzz}"
lock=/tmp/quillon-build.lock
supp="$root/tools/sanitizers"

# The build shares the machine with other builds: it takes the lock, the
# fuzzing does not.
build_target() {
  flock "$lock" env QUILLON_BUILD_DIR="$build" QUILLON_BUILD_TARGETS="$1" "$root/tools/setup.sh" \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" \
    "-DQUILLON_SANITIZE=address;undefined" -DQUILLON_FUZZ_COVERAGE=ON \
    -DQUILLON_BENCHMARKS=OFF -DBUILD_TESTING=OFF
}

case "${1:-}" in
  ""|-h|--help)
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 2 ;;
  --list)
    sed -n 's/^quillon_add_fuzzer(\([a-z0-9_]*\).*/\1/p' "$root/fuzz/CMakeLists.txt"
    exit 0 ;;
  --samples)
    build_target fuzz_make_samples
    exec "$build/fuzz/fuzz_make_samples" "$root/fuzz/corpus" ;;
esac

target=$1
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
build_target "fuzz_$target"

mkdir -p "$build/corpus/$target" "$build/findings/$target"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
# The first folder takes what the run finds; the samples stay as they are.
exec nice -n 19 "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
  -timeout=30 -print_final_stats=1 -artifact_prefix="$build/findings/$target/" "$@" \
  "$build/corpus/$target" "$root/fuzz/corpus/$target"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test without a display.
#   tools/test.sh [CTEST ARGS]             the usual build in build/
#   tools/test.sh --sanitize [CTEST ARGS]  clang with AddressSanitizer and
#       UndefinedBehaviorSanitizer in build-sanitize/: the whole suite, and
#       every fuzz corpus replayed once
#   tools/test.sh --tsan [GTEST ARGS]      clang with ThreadSanitizer in
#       build-tsan/: the test programs of our own threads only
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=plain
case "${1:-}" in
  --sanitize) mode=sanitize; shift ;;
  --tsan) mode=tsan; shift ;;
esac

supp="$root/tools/sanitizers"
# -O1 keeps the sanitized suite fast enough for every CI run while the
# stacks stay readable; benchmarks measure nothing useful when sanitized.
sanitized=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
           "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DQUILLON_BENCHMARKS=OFF)
case $mode in
  plain)
    # The benchmarks are built by tools/bench.sh; the checks need none.
    "$root/tools/setup.sh" -DQUILLON_BENCHMARKS=OFF
    build="${QUILLON_BUILD_DIR:-$root/build}"
    ;;
  sanitize)
    build="${QUILLON_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
    QUILLON_BUILD_DIR="$build" "$root/tools/setup.sh" "${sanitized[@]}" \
      "-DQUILLON_SANITIZE=address;undefined"
    export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    ;;
  tsan)
    # Our own threads: pages decoded, read and encoded on all cores (the
    # codec, page, fax, document and editor cores), and the command server's
    # thread (the intake core).
    build="${QUILLON_TSAN_BUILD_DIR:-$root/build-tsan}"
    programs=(test_codec test_page test_fax test_document test_editor_core test_intake_core)
    QUILLON_BUILD_DIR="$build" QUILLON_BUILD_TARGETS="${programs[*]}" \
      "$root/tools/setup.sh" "${sanitized[@]}" -DQUILLON_SANITIZE=thread -DQUILLON_FUZZ=OFF
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
    export QT_QPA_PLATFORM=offscreen
    skip=$(grep -v '^#' "$supp/tsan-skip" | paste -sd:)
    for program in "${programs[@]}"; do
      echo "== $program"
      "$(find "$build/tests" -name "$program" -type f -perm -u+x)" --gtest_filter="-$skip" "$@"
    done
    exit 0
    ;;
esac
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"

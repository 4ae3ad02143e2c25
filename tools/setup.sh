#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages that are missing,
# then configures and builds into build/ (or $QUILLON_BUILD_DIR, configured
# with any cmake arguments given; $QUILLON_BUILD_TARGETS narrows what is
# built). Safe to run again and again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  libtiff-dev libtiff-tools libicu-dev libzstd-dev
  libgtest-dev googletest libbenchmark-dev
  xdg-utils python3-aiosmtpd openssl ghostscript
  qt6-image-formats-plugins libqt6svg6
  # Printing tests: a CUPS scheduler of their own (cups), its PDF printer
  # (printer-driver-cups-pdf), the job list through the CUPS API
  # (libcups2-dev) and reading the PDF that came out (poppler-utils). The Fax
  # Printer's tests install its backend into such a scheduler; ghostscript
  # renders PDF and PostScript documents, and pdftocairo (poppler-utils)
  # makes cairo's PDF and PostScript for the reading tests.
  cups printer-driver-cups-pdf libcups2-dev poppler-utils
  # tiffcheck, a fax server's own check of fax pages, judges the fax geometry
  # in the tests; msmtp-mta satisfies its mail dependency without a listening
  # mail daemon (the default, exim4, would listen on port 25).
  msmtp-mta hylafax-server
  # tools/test.sh --sanitize and tools/fuzz.sh: clang with the sanitizer
  # runtimes and libFuzzer.
  clang libclang-rt-dev
  # The Debian package (cpack -G DEB) finds the libraries its programs need
  # with dpkg-shlibdeps.
  dpkg-dev
)
# Tools only the benchmarks compare against (tools/bench.sh asks for them).
read -r -a extra <<< "${QUILLON_EXTRA_PACKAGES:-}"
packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="${QUILLON_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
read -r -a targets <<< "${QUILLON_BUILD_TARGETS:-all}"
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

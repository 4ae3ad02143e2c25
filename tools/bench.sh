#!/usr/bin/env bash
# Installs what the benchmarks compare against (ImageMagick besides the usual
# set), builds, and runs the benchmarks one after the other. Figures are
# printed; nothing is asserted.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUILLON_EXTRA_PACKAGES="imagemagick" "$root/tools/setup.sh" -DQUILLON_BENCHMARKS=ON
build="${QUILLON_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
for bench in crypto/bench_md5 editor/bench_editor_documents editor/bench_fax_quality \
             editorui/bench_editor_window intake/bench_intake layers/bench_layer_drag objects/bench_object_drag \
             send/bench_send_phases memory/bench_document_memory printer/bench_pdf_read; do
  echo "== $bench"
  "$build/bench/$bench"
done
echo "== send/bench_send"
cmake --build "$build" --target bench_send
echo "== send/bench_send_colour"
cmake --build "$build" --target bench_send_colour

#!/usr/bin/env bash
# Sets up, builds the program and runs its main job: the example cell of data/def/ through
# data/script/example-iv.script, which writes results/example.iv (a dark and an illuminated I-V
# curve) beside the program. Arguments, when given, replace the main job's command line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDO_TESTS=OFF
cmake --build build -j"$(nproc)"
if [ "$#" -gt 0 ]; then
  exec build/bin/veldo --headless "$@"
fi
example=""
for f in data/def/*.def; do
  if [ -f "$f" ]; then example="$(basename "$f")"; break; fi
done
if [ -z "$example" ]; then
  echo "run.sh: no example cell in data/def/" >&2
  exit 1
fi
status=0
build/bin/veldo --headless "$example" example-iv.script || status=$?
if [ -f build/bin/results/example.iv ]; then
  # The parameter lines of the illuminated curve.
  awk '/Calculation under illumination/ {lit = 1} lit && /^(Voc|Jsc|FF|eta)/' build/bin/results/example.iv
fi
exit "$status"

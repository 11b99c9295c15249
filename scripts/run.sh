#!/usr/bin/env bash
# Sets up, builds the program and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDO_TESTS=OFF
cmake --build build -j"$(nproc)"
exec build/bin/veldo --headless "$@"

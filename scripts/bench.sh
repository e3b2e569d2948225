#!/bin/sh
# Sets up, builds and runs the benchmark: converts generated tables of 10k,
# 100k and 1M aliases and compares with the I/O floor and a Python
# conversion. Arguments go to bench/run.py (e.g. --sizes 10k,100k).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh python3
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target quillet -j "$(nproc)" >/dev/null
python3 bench/run.py build/quillet "$@"

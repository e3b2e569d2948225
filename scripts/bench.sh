#!/bin/sh
# Sets up, builds and runs the benchmark: converts generated tables of two
# shapes at 10k, 100k and 1M aliases and the pathological rule sets, compares
# with the I/O floor and the Python conversion, and ends with the speed goals.
# Arguments go to bench/run.py (e.g. --sizes 10k --rule-sets none). Then
# measures the runs a server makes every hour, side by side with a write
# without an old file: writes with the old file there and --check
# (bench/oldfile.py), and --import (bench/import.py); and a workbook's load
# against the same table as CSV (bench/workbooks.py).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh python3
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target quillet windowbench -j2 >/dev/null
python3 bench/run.py build/quillet "$@"
# The hourly run: the old file there and the table changed in a few rows.
python3 bench/oldfile.py build/quillet --sizes 100k,1M
python3 bench/import.py --quillet build/quillet --aliases 10000,100000,1000000
python3 bench/workbooks.py build/quillet

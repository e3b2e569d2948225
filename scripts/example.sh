#!/bin/sh
# Sets up, builds against Qt 6 and converts the shipped example table in
# batch mode, then prints the aliases file it wrote.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUILLET_QT_MAJOR=6 >/dev/null
cmake --build build --target quillet -j "$(nproc)" >/dev/null
out=build/example
mkdir -p "$out"
(cd "$out" && ../quillet -r ../../examples/staff.csv -w -x)
cat "$out/aliases"

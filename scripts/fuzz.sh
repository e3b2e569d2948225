#!/bin/sh
# Builds the fuzz target with clang and libFuzzer and runs it for the given
# number of seconds (default 60) with the given random seed (default 0: a
# new one each run), starting from the seed corpus in
# tests/fuzz/corpus. New inputs it finds are kept in build-fuzz/corpus; a
# crash is saved as build-fuzz/crash-* and fails the run.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
seed=${2:-0}
scripts/setup.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLET_QT_MAJOR=6 -DQUILLET_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz --target quillet_fuzz -j "$(nproc)"
mkdir -p build-fuzz/corpus
# The reader decodes tables with the locale's codec.
LC_ALL=C.UTF-8 build-fuzz/tests/fuzz/quillet_fuzz -max_total_time="$seconds" -seed="$seed" -timeout=10 \
    -max_len=4096 -artifact_prefix=build-fuzz/ build-fuzz/corpus tests/fuzz/corpus

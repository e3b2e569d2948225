#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer and runs each for the
# given number of seconds (default 60) with the given random seed (default
# 0: a new one each run): the conversion (tests/fuzz/fuzz_conversion.cpp,
# seeds in tests/fuzz/corpus) and the aliases-file reader of --import and
# the comparison (tests/fuzz/fuzz_aliasesfile.cpp, seeds in
# tests/fuzz/corpus-aliases). New inputs each finds are kept in
# build-fuzz/corpus and build-fuzz/corpus-aliases; a crash is saved as
# build-fuzz/crash-* and fails the run.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
seed=${2:-0}
scripts/setup.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLET_QT_MAJOR=6 -DQUILLET_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz --target quillet_fuzz quillet_fuzz_aliases -j "$(nproc)"
mkdir -p build-fuzz/corpus build-fuzz/corpus-aliases
# The reader decodes tables with the locale's codec.
LC_ALL=C.UTF-8 build-fuzz/tests/fuzz/quillet_fuzz -max_total_time="$seconds" -seed="$seed" -timeout=10 \
    -max_len=4096 -artifact_prefix=build-fuzz/ build-fuzz/corpus tests/fuzz/corpus
LC_ALL=C.UTF-8 build-fuzz/tests/fuzz/quillet_fuzz_aliases -max_total_time="$seconds" -seed="$seed" -timeout=10 \
    -max_len=4096 -artifact_prefix=build-fuzz/ build-fuzz/corpus-aliases tests/fuzz/corpus-aliases

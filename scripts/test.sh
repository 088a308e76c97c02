#!/usr/bin/env bash
# Builds every test and runs them. With CI=true the build uses AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${CI:-}" = "true" ]; then
  # clang builds the sanitised tree: under the sanitizers it compiles in well under GCC's time,
  # and GCC's warnings are every developer's own build's (-DENGINE_WERROR=ON), so CI adds
  # clang's. The same build holds the fuzz targets: its engine libraries are instrumented for the
  # fuzzer as well, so the engine is compiled once, not again for them. CC and CXX choose another
  # compiler (GCC: a separate fuzz build follows); they take effect when build/ci is configured.
  "$root/scripts/deps.sh" --fuzz
  export CC=${CC:-clang-19} CXX=${CXX:-clang++-19}
  build="$root/build/ci"
  # Line tables are all the sanitizers' reports need; the standard headers are precompiled (a
  # cold build, where no compiler cache helps); each test suite runs in one process (a
  # sanitised program takes longer to start than most tests take to run). The engine's
  # libraries compile with -O1: under the sanitizers the game runs several times faster, which
  # the game-process tests, most of the test time, repay many times over; the test sources stay
  # unoptimised, where -O1 would only add compile time. The test sources and the libraries'
  # sources, nearly all of a cold build's compile time, compile sixteen to a unit: most of a
  # unit's time is code generation, and the inline functions of the headers (the standard
  # library's containers, the engine's templates) are generated and instrumented once per unit.
  opts=(-DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON -DENGINE_BENCH=ON -DENGINE_WERROR=ON
        -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DENGINE_PRECOMPILED_HEADERS=ON
        -DENGINE_TEST_SUITES=ON -DENGINE_LIBRARY_OPTIMIZE=-O1 -DENGINE_TEST_UNITY_BATCH=16
        -DENGINE_LIBRARY_UNITY_BATCH=16)
  fuzz_here=false
  if [[ "$CXX" == *clang* ]]; then
    fuzz_here=true
    opts+=(-DENGINE_FUZZ=ON -DENGINE_SHARED_LIBRARIES=ON)
    # LLVM's linker: the build's ~280 links (every test, benchmark and fuzz target loads the
    # engine's shared libraries, each linked with its line tables and the sanitizers' runtime)
    # take a quarter of the GNU linker's time, and it binds a library's own functions
    # (-Bsymbolic-functions) as that one does. The relative relocations are packed: every test
    # process (about a thousand, most of them running a suite of a fraction of a second) loads
    # all the engine's libraries, whose ~800,000 relative relocations, a 24-byte record each,
    # were four fifths of the dynamic loader's work at start; packed, they are a short bitmap.
    link="-fuse-ld=lld -Wl,-z,pack-relative-relocs"
    opts+=("-DCMAKE_EXE_LINKER_FLAGS=$link" "-DCMAKE_SHARED_LINKER_FLAGS=$link"
           "-DCMAKE_MODULE_LINKER_FLAGS=$link")
  fi
  # intercept_tls_get_addr=0: the leak checker's walk of the dynamic thread-local blocks of
  # libraries loaded at run time (Mesa's software rasteriser) can read a stale block and crash
  # after a passing test; our own thread-locals are static and still scanned.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
  # Leaks inside system libraries, not the engine (the fuzz targets share the list).
  export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  "$root/scripts/deps.sh"
  build="$root/build/test"
  opts=(-DCMAKE_BUILD_TYPE=Debug -DENGINE_BENCH=ON)
fi
"$root/scripts/configure.sh" "$build" "${opts[@]}"
jobs=$(nproc)
cmake --build "$build" -j "$jobs"
cd "$build"
# On few cores ctest runs more tests than there are cores: much of a game-process test is paced
# by the clock, not by its work (a network game's machines each live out a sixtieth of a second
# a frame; a run without a player waits out its sound's time), and while one sleeps another runs.
# Every wait of theirs is on the game's state, with limits far beyond a slow frame's delay. On
# two cores the sanitised tests took 1,625 s at -j4 against 1,860 s at -j2, both cores busy
# throughout, at most 7 GB resident.
tests=$(( jobs < 4 ? 4 : jobs ))
ctest --output-on-failure -j "$tests"

if [ "${CI:-}" = "true" ]; then
  # Every fuzz target replays its corpus (seeds and regression cases) and then fuzzes for a
  # short while; a crash or a broken promise fails the run and leaves a reproducer.
  if [ "$fuzz_here" = true ]; then export FUZZ_BUILD=$build; fi
  "$root/scripts/fuzz.sh" -t "${FUZZ_SECONDS:-10}"
fi

// The benchmarks' precompiled header (ENGINE_PRECOMPILED_HEADERS): the benchmark framework,
// which every benchmark includes, the standard headers most of them add to the engine's set
// (random numbers for their data, files, atomics), and that set. Only outside headers belong
// here; a benchmark still includes what it uses.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <variant>

#include "EnginePch.h"

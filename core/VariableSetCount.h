// How many variable sets objects have made so far (Abstract::EnsureVariableSet counts them).
// While it stays the same, an object seen without a set still has none: the reflection passes
// over such objects without a look at them.
#pragma once

#include <cstdint>

uint64_t VariableSetsMade();

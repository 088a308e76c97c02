// The body of the stored-cell reader's fuzz target: read any bytes as a cell record, with and
// without a material list, and, when a cell is accepted, run a few queries over it. Nothing
// may crash, read outside the record or loop without end.
#pragma once

#include <cstddef>
#include <cstdint>

void CollisionCellFuzzOne(const uint8_t* data, size_t size);

// The stored collision cell's promises, checked over any bytes read as a cell record, with and
// without a material list. The fuzz target runs them on every input, and the world unit tests
// over damaged records (they have no fuzzer, so this file needs none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Empty when every promise held, else the first one broken:
// - a refused record leaves the cell without mesh, says why, moves the reader nowhere, and no
//   query hits the cell;
// - an accepted record moves the reader by what it used, and with a list gives every triangle
//   a material of the list; written again it reads back to a cell that writes the same bytes,
//   uses them all, and answers a few queries exactly as the first.
std::string CheckCollisionCellRecord(const uint8_t* data, size_t size);

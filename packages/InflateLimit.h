// Deflate never expands data by more than about 1032 to 1 (plus a little for the stream's own
// header and end): a compressed block that claims more is damaged, and believing it would make
// us allocate for a size that cannot be true.
#pragma once

#include <cstdint>

inline bool InflatedSizeIsPossible(uint64_t compressedSize, uint64_t fullSize) {
    return fullSize <= compressedSize * 1032 + 1024;
}

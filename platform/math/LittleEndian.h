#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plat {

// count little-endian 32-bit words from in (count * 4 bytes) into out: on a little-endian
// machine the stored bytes are the words, copied at once.
inline void CopyLittleEndianWords(void* out, const uint8_t* in, size_t count) {
    if (count == 0) return;  // out may be an empty array's null
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, in, count * 4);
    } else {
        auto* words = static_cast<uint32_t*>(out);
        for (size_t i = 0; i < count; ++i, in += 4)
            words[i] = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    }
}

}  // namespace plat

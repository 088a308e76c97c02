// The samples of a 16-bit PCM WAV file's "data" chunk, as the headless sound device's capture
// writes it: the chunks are walked, so chunks before "data" are passed over.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

// Empty when the file cannot be read or holds no "data" chunk. The file is read in one call and
// its samples copied in one pass: a capture is megabytes, and in an unoptimised, sanitised test
// build a character-by-character read and a push_back a sample took seconds a run.
inline std::vector<int16_t> WavSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes;
    if (const std::streamoff end = in ? std::streamoff(in.tellg()) : std::streamoff(-1); end > 0) {
        bytes.resize(size_t(end));
        in.seekg(0);
        if (!in.read(bytes.data(), end)) bytes.resize(size_t(std::max<std::streamoff>(in.gcount(), 0)));
    }
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    std::vector<int16_t> samples;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = u32(at + 4);
        if (bytes.compare(at, 4, "data") == 0) {
            // (Little-endian samples, as this machine keeps them.)
            const size_t first = at + 8, count = (std::min<size_t>(bytes.size(), first + size) - first) / 2;
            samples.resize(count);
            if (count > 0) std::memcpy(samples.data(), bytes.data() + first, 2 * count);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

}  // namespace testsupport

/*
 * Turns a byte position and a count into sample bytes. Read does the range, end and loop work
 * against the length given to SetFormat, and ReadFilled asks the source's ReadRaw for the bytes
 * and zeroes what it fell short by. Until an Open has succeeded the length is 0, and Read gives
 * zeros and -1. The position stays with the caller, so several readers can stand at different
 * places in one source.
 */
#include "audio/StreamData.h"

#include <algorithm>
#include <cstring>

#include "audio/AIFF.h"
#include "audio/WaveFileReader.h"
#include "packages/FileSystem.h"

namespace {

constexpr int32_t kMemoryBitsPerSample = 16;
constexpr int32_t kMaxLength = 0x7FFFFFFF;

}  // namespace

// ---- StreamData ----------------------------------------------------------------------------

void StreamData::ReadFilled(uint8_t* dest, uint32_t position, uint32_t count) {
    // Capped at count, so the subtraction below cannot wrap even if a source reports more than was
    // asked for.
    const uint32_t delivered = std::min(ReadRaw(dest, position, count), count);
    if (delivered < count) std::memset(dest + delivered, 0, count - delivered);
}

int32_t StreamData::Read(uint8_t* dest, uint32_t count, int32_t position, bool loop) {
    const int64_t length = m_Length;
    if (position < 0 || position >= length) {
        std::memset(dest, 0, count);
        return -1;
    }
    // Added in 64 bits, since the sum can pass the int32_t range. The test is strict: at length
    // 100, position 90 with count 10 falls through, to end with -1 or wrap to 0 instead of giving
    // back 100.
    if (position + int64_t(count) < length) {
        ReadFilled(dest, uint32_t(position), count);
        return int32_t(position + int64_t(count));
    }
    if (!loop) {
        const auto rest = uint32_t(length - position);
        ReadFilled(dest, uint32_t(position), rest);
        std::memset(dest + rest, 0, count - rest);
        return -1;
    }
    // Lap after lap until the count is full; a read that ends on the stream's end wraps too, so
    // a loop never ends and the position given back is where the next lap goes on.
    uint32_t delivered = 0;
    int64_t at = position;
    // The range check above leaves length above 0 and at below it, so each chunk is at least one
    // byte and the loop ends. With length 100, position 90 and count 30 it copies 10, wraps,
    // copies 20 and gives back 20.
    while (delivered < count) {
        const auto chunk = uint32_t(std::min<int64_t>(count - delivered, length - at));
        ReadFilled(dest + delivered, uint32_t(at), chunk);
        delivered += chunk;
        at += chunk;
        if (at == length) at = 0;
    }
    return int32_t(at);
}

// ---- StreamDataMemoryWAV -------------------------------------------------------------------

bool StreamDataMemoryWAV::Open(const std::string& name) {
    SetName(name);
    // Emptied before any check: after a name refused by its extension ReadRaw has nothing to give,
    // and Read hands out zeros over the old length.
    m_Data.clear();
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    const std::string extension = name.substr(dot);
    if (extension == ".wav") return OpenWave(name);
    if (extension == ".aif" || extension == ".aiff") return OpenAiff(name);
    return false;
}

bool StreamDataMemoryWAV::OpenWave(const std::string& name) {
    WaveFileReader reader(0);
    if (!reader.Parse(name)) return false;
    if (reader.GetFormatTag() != WaveFileReader::kFormatPcm || reader.GetChannels() != 1 ||
        reader.GetSamplesPerSecond() != uint32_t(kAudioOutputRate) ||
        reader.GetBitsPerSample() != kMemoryBitsPerSample || reader.GetDataSize() > uint32_t(kMaxLength))
        return false;
    // A file without sample data is silence.
    if (reader.GetDataSize() > 0 && !reader.ReadAll(m_Data)) return false;
    // The length is that of the bytes held, so a file without data gets length 0 and its first
    // Read ends at once.
    SetFormat(int32_t(m_Data.size()), kAudioOutputRate, kMemoryBitsPerSample / 8, 1);
    return true;
}

bool StreamDataMemoryWAV::OpenAiff(const std::string& name) {
    AIFF aiff;
    if (!aiff.Load(name)) return false;
    auto* comm = dynamic_cast<AIFFCommBlock*>(aiff.FindBlock("COMM"));
    const int32_t bytes = aiff.GetSoundDataSize();
    if (!comm || bytes < 0 || comm->GetChannels() != 1 || comm->GetSampleRate() != kAudioOutputRate ||
        comm->GetSampleSize() != kMemoryBitsPerSample)
        return false;
    // The file's samples are big-endian; the voices take them in native order.
    const uint8_t* samples = aiff.GetSoundData();
    m_Data.assign(samples, samples + bytes);
    // The bound i + 1 leaves an odd last byte alone; the bytes 12 34 become 34 12.
    for (size_t i = 0; i + 1 < m_Data.size(); i += 2) std::swap(m_Data[i], m_Data[i + 1]);
    SetFormat(bytes, kAudioOutputRate, kMemoryBitsPerSample / 8, 1);
    return true;
}

uint32_t StreamDataMemoryWAV::ReadRaw(uint8_t* dest, uint32_t position, uint32_t count) {
    if (position >= m_Data.size()) return 0;
    const auto n = uint32_t(std::min<size_t>(count, m_Data.size() - position));
    std::memcpy(dest, m_Data.data() + position, n);
    return n;
}

// ---- StreamDataDisc ------------------------------------------------------------------------

StreamDataDisc::StreamDataDisc() = default;

// Defined here because the header only declares WaveFileReader, and deleting it through the
// unique_ptr needs the full type.
StreamDataDisc::~StreamDataDisc() = default;

bool StreamDataDisc::Open(const std::string& name) {
    SetName(name);
    m_IsOpen = false;
    m_Reader.reset();
    if (!FileSystem::Instance().Exists(name)) return false;
    auto reader = std::make_unique<WaveFileReader>(1);
    if (!reader->Parse(name)) return false;
    // Any channel count and rate; a shape no voice can play is refused.
    const uint16_t bits = reader->GetBitsPerSample();
    if (reader->GetFormatTag() != WaveFileReader::kFormatPcm || reader->GetChannels() == 0 ||
        bits == 0 || bits % 8 != 0 || reader->GetSamplesPerSecond() == 0 ||
        reader->GetSamplesPerSecond() > uint32_t(kMaxLength) ||
        reader->GetDataSize() > uint32_t(kMaxLength))
        return false;
    SetFormat(int32_t(reader->GetDataSize()), int32_t(reader->GetSamplesPerSecond()), bits / 8,
              reader->GetChannels());
    m_Reader = std::move(reader);
    m_IsOpen = true;
    return true;
}

uint32_t StreamDataDisc::ReadRaw(uint8_t* dest, uint32_t position, uint32_t count) {
    if (!m_IsOpen) return 0;
    // All or nothing: a failed read counts as 0 bytes, so ReadFilled zeroes the whole piece,
    // whatever ReadAt left in dest.
    return m_Reader->ReadAt(position, count, dest) ? count : 0;
}

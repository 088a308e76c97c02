/*
 * Opens a wave file as a stream, walks its chunks once to record the format and the place of the
 * samples, and then serves the samples from the same stream. Parse must succeed before ReadAll or
 * ReadAt is used. Both move the stream's single position, so each sets it before reading. Success
 * does not promise samples: a file without a data chunk also passes, with a data size of 0.
 */
#include "audio/WaveFileReader.h"

#include <cstring>

#include "core/ByteOrder.h"
#include "packages/InputFile.h"

namespace {

constexpr uint32_t kChunkHeaderBytes = 8;
constexpr uint32_t kFormatBytes = 16;

bool IsId(const uint8_t* id, const char* text) {
    return std::memcmp(id, text, 4) == 0;
}

}  // namespace

WaveFileReader::WaveFileReader(int32_t mode) : m_Mode(mode) {}

WaveFileReader::~WaveFileReader() = default;

bool WaveFileReader::Parse(const std::string& fileName) {
    m_FileName = fileName;
    m_FormatTag = m_Channels = m_BlockAlign = m_BitsPerSample = 0;
    m_SamplesPerSecond = m_AverageBytesPerSecond = m_DataSize = m_DataOffset = 0;
    m_Stream.reset(OpenStream(fileName));
    if (!m_Stream || !m_Stream->Seek(0)) return false;
    if (m_Stream->GetSize() == 0) return true;
    return Walk();
}

bool WaveFileReader::Walk() {
    Brask::StreamInterface& in = *m_Stream;
    const uint32_t size = in.GetSize();
    bool riffSeen = false;
    uint32_t position = 0;
    while (position < size) {
        uint8_t header[kChunkHeaderBytes];
        // Compared by subtraction, which cannot wrap because the loop keeps position below size;
        // position + 8 could wrap near the 32-bit limit.
        if (size - position < kChunkHeaderBytes || !in.Seek(position) ||
            !in.Read(header, kChunkHeaderBytes))
            return false;
        const uint32_t start = position + kChunkHeaderBytes;
        const uint32_t chunkSize = GetLE32(header + 4);
        if (IsId(header, "RIFF")) {
            // Its size is not used: the chunks inside it follow at once.
            uint8_t form[4];
            if (size - start < 4 || !in.Read(form, 4) || !IsId(form, "WAVE")) return false;
            riffSeen = true;
            // Steps over the id, size and form only, so a RIFF header at 0 puts the next chunk at
            // 12.
            position = start + 4;
            continue;
        }
        // A chunk ahead of the RIFF header refuses the file, even one that would otherwise be
        // skipped.
        if (!riffSeen || chunkSize > size - start) return false;
        if (std::memcmp(header, "fmt", 3) == 0) {
            uint8_t format[kFormatBytes];
            if (chunkSize < kFormatBytes || !in.Read(format, kFormatBytes)) return false;
            m_FormatTag = GetLE16(format);
            m_Channels = GetLE16(format + 2);
            m_SamplesPerSecond = GetLE32(format + 4);
            m_AverageBytesPerSecond = GetLE32(format + 8);
            m_BlockAlign = GetLE16(format + 12);
            m_BitsPerSample = GetLE16(format + 14);
            if (m_FormatTag == kFormatAdpcm) return false;
        } else if (IsId(header, "data")) {
            m_DataSize = chunkSize;
            m_DataOffset = start;
        }
        // The padding byte after an odd chunk; the file's last chunk may come without it.
        const uint64_t next = uint64_t(start) + chunkSize + (chunkSize & 1u);
        // Stopping at size ends the loop when the last padding byte is absent: 5 bytes of data
        // from 44 in a 49-byte file give 50, cut to 49. The 64-bit sum keeps a huge chunk from
        // wrapping back to an earlier position.
        position = next > size ? size : uint32_t(next);
    }
    return true;
}

bool WaveFileReader::ReadAll(std::vector<uint8_t>& out) {
    out.clear();
    if (m_DataSize == 0 || !m_Stream) return false;
    // The size was checked against the file by the walk.
    out.resize(m_DataSize);
    if (!m_Stream->Seek(m_DataOffset) || !m_Stream->Read(out.data(), m_DataSize)) {
        out.clear();
        return false;
    }
    return true;
}

bool WaveFileReader::ReadAt(uint32_t position, uint32_t count, uint8_t* dest) {
    // Widened so that a large position plus count cannot wrap and pass as a small sum.
    if (!m_Stream || uint64_t(position) + count > m_DataSize) return false;
    const uint32_t at = m_DataOffset + position;
    // Consecutive pieces find the stream already in place and skip the seek.
    if (m_Stream->Tell() != at && !m_Stream->Seek(at)) return false;
    return m_Stream->Read(dest, count);
}

// WaveFileReader: walks a RIFF/WAVE file through the file system (packs or disk) for its PCM
// format and the place of its sample data, then reads the data whole or piece by piece.
//
// Layout (little-endian): chunks of a 4-character id, a 32-bit size and size bytes, with one
// padding byte after a chunk of odd size. The file opens with "RIFF" and "WAVE"; the chunks
// after it are walked in order: one whose id begins with "fmt" gives the format (its first 16
// bytes), "data" the samples, every other one is skipped. Every size is checked against the file
// before it is used: a chunk that runs past the end, a format chunk under 16 bytes or a header
// cut short refuses the file. Only the padding byte of the last chunk may be missing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brask {
class StreamInterface;
}

class WaveFileReader {
public:
    static constexpr uint16_t kFormatPcm = 1;
    static constexpr uint16_t kFormatAdpcm = 2;  // refused

    // Mode 0 reads for the memory source, 1 for the disc source; both read alike.
    explicit WaveFileReader(int32_t mode);
    ~WaveFileReader();
    WaveFileReader(const WaveFileReader&) = delete;
    WaveFileReader& operator=(const WaveFileReader&) = delete;

    // Opens the file and walks its chunks; false for a missing, damaged or compressed file. An
    // empty file is no error: it has no format and no data.
    bool Parse(const std::string& fileName);
    // The whole sample data; false (and out empty) without data or when the read fails.
    bool ReadAll(std::vector<uint8_t>& out);
    // count bytes of sample data from the byte position; false when they are not all there.
    bool ReadAt(uint32_t position, uint32_t count, uint8_t* dest);

    uint16_t GetFormatTag() const { return m_FormatTag; }
    uint16_t GetChannels() const { return m_Channels; }
    uint32_t GetSamplesPerSecond() const { return m_SamplesPerSecond; }
    uint32_t GetAverageBytesPerSecond() const { return m_AverageBytesPerSecond; }
    uint16_t GetBlockAlign() const { return m_BlockAlign; }
    uint16_t GetBitsPerSample() const { return m_BitsPerSample; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetDataOffset() const { return m_DataOffset; }
    const std::string& GetFileName() const { return m_FileName; }
    int32_t GetMode() const { return m_Mode; }

private:
    bool Walk();

    uint16_t m_FormatTag = 0;
    uint16_t m_Channels = 0;
    uint32_t m_SamplesPerSecond = 0;
    uint32_t m_AverageBytesPerSecond = 0;
    uint16_t m_BlockAlign = 0;
    uint16_t m_BitsPerSample = 0;
    uint32_t m_DataSize = 0;
    uint32_t m_DataOffset = 0;
    std::string m_FileName;
    std::unique_ptr<Brask::StreamInterface> m_Stream;
    int32_t m_Mode;
};

// AIFF: an AIFF file loaded into the list of its chunks that matter here, "FORM", "COMM" and
// "SSND", from which the format and the sample bytes are taken.
//
// Layout (big-endian): chunks of a 4-character id, a 32-bit size and the data, with one padding
// byte after a chunk of odd size. The file opens with "FORM" whose first 4 data bytes are "AIFF"
// (a compressed "AIFC" form is refused); the chunks inside it follow. "COMM": channels (16 bits),
// sample frames (32), sample size in bits (16), sample rate (80-bit extended float). "SSND":
// offset (32), block size (32), offset bytes to skip, then the samples. Every size and offset is
// checked against the file before it is used; a damaged file is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AIFFBlock {
public:
    AIFFBlock(const char* id, uint32_t size);
    virtual ~AIFFBlock() = default;
    AIFFBlock(const AIFFBlock&) = delete;
    AIFFBlock& operator=(const AIFFBlock&) = delete;

    // The four characters of the id (not terminated).
    virtual const char* GetId() const { return m_Id; }
    uint32_t GetSize() const { return m_Size; }

private:
    char m_Id[4];
    uint32_t m_Size;
};

class AIFFFormBlock : public AIFFBlock {
public:
    AIFFFormBlock(uint32_t size, const char* formType);
    const char* GetFormType() const { return m_FormType; }

private:
    char m_FormType[4];
};

class AIFFCommBlock : public AIFFBlock {
public:
    AIFFCommBlock(uint32_t size, int32_t channels, int32_t sampleFrames, int32_t sampleSize,
                  int32_t sampleRate)
        : AIFFBlock("COMM", size),
          m_Channels(channels),
          m_SampleFrames(sampleFrames),
          m_SampleSize(sampleSize),
          m_SampleRate(sampleRate) {}

    int32_t GetChannels() const { return m_Channels; }
    int32_t GetSampleFrames() const { return m_SampleFrames; }
    int32_t GetSampleSize() const { return m_SampleSize; }
    int32_t GetSampleRate() const { return m_SampleRate; }

private:
    int32_t m_Channels;
    int32_t m_SampleFrames;
    int32_t m_SampleSize;
    int32_t m_SampleRate;
};

class AIFFSsndBlock : public AIFFBlock {
public:
    // data: the sample bytes that follow the offset, as they stand in the file (big-endian).
    AIFFSsndBlock(uint32_t size, uint32_t offset, uint32_t blockSize, std::vector<uint8_t> data)
        : AIFFBlock("SSND", size), m_Offset(offset), m_BlockSize(blockSize), m_Data(std::move(data)) {}

    uint32_t GetOffset() const { return m_Offset; }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    const std::vector<uint8_t>& GetData() const { return m_Data; }

private:
    uint32_t m_Offset;
    uint32_t m_BlockSize;
    std::vector<uint8_t> m_Data;
};

class AIFF {
public:
    AIFF() = default;
    AIFF(const AIFF&) = delete;
    AIFF& operator=(const AIFF&) = delete;

    // Reads the file's chunks in order; false for a missing or damaged file or another form.
    bool Load(const std::string& path);
    // The first block of that id (4 characters compared), or none.
    AIFFBlock* FindBlock(const char* id) const;
    // The sample bytes after the "SSND" offset, big-endian as stored; none without that chunk.
    const uint8_t* GetSoundData() const;
    // Their count (the chunk's size - 8 - offset), or -1 without an "SSND" chunk.
    int32_t GetSoundDataSize() const;
    // The "COMM" chunk's rate, or -1 without one.
    int32_t GetSampleRate() const;
    const std::vector<std::unique_ptr<AIFFBlock>>& GetBlocks() const { return m_Blocks; }

    // The integer part of an 80-bit extended rate, rounded half up; 0 for a rate that is not a
    // positive number below 2^32 (a damaged file).
    static uint32_t ExtendedToRate(const uint8_t bytes[10]);

private:
    std::vector<std::unique_ptr<AIFFBlock>> m_Blocks;
};

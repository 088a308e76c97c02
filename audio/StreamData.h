// StreamData: where a voice's sample bytes come from. A sound resource opens one source for its
// file and shares it with every playable it makes; the voices copy the bytes out with Read, from
// a byte position, with or without looping. Three sources:
//   StreamDataMemoryWAV   a whole WAV or AIFF file of one channel, 44100 Hz, 16 bits, in memory
//   StreamDataDisc        a PCM WAV file of any shape, read from the file on each Read
//   StreamDataVorbisFile  an Ogg Vorbis file decoded on demand (StreamDataVorbisFile.h)
// Every source hands out 16-bit (or the file's own width) little-endian samples, channels
// interleaved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WaveFileReader;

class StreamData {
public:
    StreamData() = default;
    virtual ~StreamData() = default;
    StreamData(const StreamData&) = delete;
    StreamData& operator=(const StreamData&) = delete;

    // Opens the named file (a data name: backslashes, any letter case). A refused file leaves
    // the length, rate, sample width and channel count as they were.
    virtual bool Open(const std::string& name) = 0;

    // Fills count bytes of dest from the byte position and gives the position the next read
    // starts at, or -1 once the stream has ended (a position of -1 or at the end reads only
    // zeros). With loop the stream wraps to its start as often as the count needs and never
    // ends. Bytes the source could not deliver are zeros.
    int32_t Read(uint8_t* dest, uint32_t count, int32_t position, bool loop);

    // Total bytes of sample data.
    int32_t GetLength() const { return m_Length; }
    // Sample frames per second.
    int32_t GetFrequency() const { return m_Frequency; }
    // Bytes of one sample of one channel.
    int32_t GetBytesPerSample() const { return m_BytesPerSample; }
    // Channels interleaved in the data.
    int32_t GetChannels() const { return m_Channels; }
    const std::string& GetName() const { return m_Name; }

protected:
    // Copies up to count bytes from the byte position into dest; the bytes delivered.
    virtual uint32_t ReadRaw(uint8_t* dest, uint32_t position, uint32_t count) = 0;

    void SetFormat(int32_t length, int32_t frequency, int32_t bytesPerSample, int32_t channels) {
        m_Length = length;
        m_Frequency = frequency;
        m_BytesPerSample = bytesPerSample;
        m_Channels = channels;
    }
    void SetName(const std::string& name) { m_Name = name; }

private:
    // ReadRaw, with what it did not deliver zeroed.
    void ReadFilled(uint8_t* dest, uint32_t position, uint32_t count);

    int32_t m_Length = 0;
    int32_t m_Frequency = 0;
    int32_t m_BytesPerSample = 0;
    int32_t m_Channels = 0;
    std::string m_Name;
};

using StreamDataPtr = std::shared_ptr<StreamData>;

// The rate every in-memory sound must have, and the rate pitch shifts start from.
inline constexpr int32_t kAudioOutputRate = 44100;

// A whole ".wav", ".aif" or ".aiff" file (extension compared exactly) of one channel, 44100 Hz
// and 16 bits, its samples held in memory in native (little-endian) order.
class StreamDataMemoryWAV : public StreamData {
public:
    bool Open(const std::string& name) override;
    const std::vector<uint8_t>& GetData() const { return m_Data; }

protected:
    uint32_t ReadRaw(uint8_t* dest, uint32_t position, uint32_t count) override;

private:
    bool OpenWave(const std::string& name);
    bool OpenAiff(const std::string& name);

    std::vector<uint8_t> m_Data;
};

// A PCM WAV file read piece by piece from its file, whatever its channels and rate.
class StreamDataDisc : public StreamData {
public:
    StreamDataDisc();
    ~StreamDataDisc() override;
    bool Open(const std::string& name) override;
    bool IsOpen() const { return m_IsOpen; }

protected:
    uint32_t ReadRaw(uint8_t* dest, uint32_t position, uint32_t count) override;

private:
    std::unique_ptr<WaveFileReader> m_Reader;
    bool m_IsOpen = false;
};

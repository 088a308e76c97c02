// A 16-bit PCM WAV file written as it grows: the samples stream to a temporary file beside the
// target, and Close fills in the header's sizes and renames it into place, so the target is
// always a whole file (the old one, or the new one once closed). A failed write (a full disk, a
// size limit) is reported once on standard error; nothing more is written, and Close keeps what
// was recorded until then. A target that exists and is no plain file (a FIFO, a link, a device)
// is refused, never replaced; temporaries a killed run left beside the target go at Open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace snd {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False (and reported) when the temporary file cannot be made.
    bool Open(const std::string& path, uint16_t channels, uint32_t rate);
    // Interleaved frames. Past the format's 4 GB the recording stops, said once.
    void Write(const int16_t* samples, size_t frames);
    // True when the file was whole and is now in place.
    bool Close();

    bool IsOpen() const { return m_File != nullptr; }
    bool Failed() const { return m_Failed; }
    uint64_t FramesWritten() const { return m_Frames; }

    // The largest number of data bytes the format's 32-bit sizes can describe.
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

private:
    void Fail(const char* what);
    // Deletes the temporaries of this target's name in the folder.
    static void RemoveLeftovers(const std::string& folder, const std::string& name);

    std::FILE* m_File = nullptr;
    std::string m_Path;
    std::string m_Temporary;
    uint16_t m_Channels = 2;
    uint32_t m_Rate = 44100;
    uint64_t m_Frames = 0;
    bool m_Failed = false;
};

}  // namespace snd

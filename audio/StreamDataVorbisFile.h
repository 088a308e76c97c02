// StreamDataVorbisFile: an Ogg Vorbis file decoded on demand through libvorbisfile. A file that
// an opened pack holds in memory is decoded from there; any other is read from its file a piece
// at a time. The stream gives 16-bit little-endian samples with the file's own channels (one or
// two) at the file's own rate; a file of more channels, or whose chained parts differ in
// channels or rate, is refused.
#pragma once

#include <memory>
#include <string>

#include "audio/StreamData.h"

class StreamDataVorbisFile : public StreamData {
public:
    // Negative answers of the decoder in one read after which the read gives up (the rest of
    // the read is zeros), so that a damaged stream cannot stall a voice.
    static constexpr int kMaxDecodeErrors = 32;

    StreamDataVorbisFile();
    ~StreamDataVorbisFile() override;

    bool Open(const std::string& name) override;
    bool IsOpen() const { return m_Decoder != nullptr; }

protected:
    uint32_t ReadRaw(uint8_t* dest, uint32_t position, uint32_t count) override;

private:
    struct Decoder;  // the decoder's state, kept out of this header
    std::unique_ptr<Decoder> m_Decoder;
};

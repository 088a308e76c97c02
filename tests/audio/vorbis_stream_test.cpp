// Ogg Vorbis streams, encoded by the test: the file's own channels and rate, the bytes against
// libvorbisfile's own decode of the same file, reads that jump about, files served from a pack,
// and damaged or unplayable files.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "audio/StreamDataVorbisFile.h"
#include "packages/CompiledAsset.h"
#include "packages/PackBuilder.h"
#include "packages/PackFile.h"
#include "SoundFiles.h"
#include "tests/support/VorbisEncoder.h"

namespace {

using namespace sound_test;

class VorbisTest : public SoundTest {
protected:
    // The whole file decoded by libvorbisfile alone from the stream's start: 16-bit
    // little-endian signed samples.
    static Bytes Reference(const std::filesystem::path& path) {
        Bytes out;
        OggVorbis_File file;
        if (ov_fopen(path.c_str(), &file) != 0) return out;
        ov_pcm_seek(&file, 0);
        char buffer[4096];
        int section = 0;
        long n;
        while ((n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) != 0)
            if (n > 0) out.insert(out.end(), buffer, buffer + n);
        ov_clear(&file);
        return out;
    }
    static Bytes Encode(int channels, long rate, double seconds, int serial = 1) {
        return vorbis_encoder::Encode(vorbis_encoder::Tone(440.0, seconds, channels, rate), channels, rate,
                                      0.3f, serial);
    }
};

TEST_F(VorbisTest, TheFilesOwnChannelsAndRate) {
    struct Case {
        int channels;
        long rate;
        double seconds;
    };
    for (const Case& c : {Case{1, 22050, 1.0}, Case{2, 44100, 0.5}, Case{1, 44100, 0.25}, Case{2, 11025, 2.0}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " x " + std::to_string(c.rate));
        const std::string name = Write("tone.ogg", Encode(c.channels, c.rate, c.seconds));
        StreamDataVorbisFile stream;
        ASSERT_TRUE(stream.Open(name));
        EXPECT_EQ(stream.GetChannels(), c.channels);
        EXPECT_EQ(stream.GetFrequency(), c.rate);
        EXPECT_EQ(stream.GetBytesPerSample(), 2);
        // Every encoded frame, no more: no half of silence for a mono or slower file.
        const auto frames = int32_t(c.seconds * double(c.rate));
        EXPECT_EQ(stream.GetLength(), frames * 2 * c.channels);

        const Bytes reference = Reference(PathOf("tone.ogg"));
        ASSERT_EQ(reference.size(), size_t(stream.GetLength()));
        Bytes whole(reference.size());
        EXPECT_EQ(stream.Read(whole.data(), uint32_t(whole.size()), 0, false), -1);
        EXPECT_EQ(whole, reference);
    }
}

TEST_F(VorbisTest, ReadsInBlocksJumpsAndLapsMatchTheDecoder) {
    const std::string name = Write("loop.ogg", Encode(2, 44100, 1.0));
    const Bytes reference = Reference(PathOf("loop.ogg"));
    StreamDataVorbisFile stream;
    ASSERT_TRUE(stream.Open(name));
    const auto length = int32_t(reference.size());

    // In the blocks a voice reads, lap after lap.
    int32_t position = 0;
    Bytes block(17640);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const int32_t next = stream.Read(block.data(), uint32_t(block.size()), position, true);
        for (size_t k = 0; k < block.size(); ++k)
            ASSERT_EQ(block[k], reference[(size_t(position) + k) % reference.size()]) << k;
        EXPECT_EQ(next, int32_t((int64_t(position) + int64_t(block.size())) % length));
        position = next;
    }
    // Back and forth: each read seeks where it must.
    for (int32_t at : {length - 400, 1000, 4, length / 2, 0}) {
        SCOPED_TRACE(at);
        Bytes piece(400);
        stream.Read(piece.data(), 400, at, false);
        for (size_t k = 0; k < piece.size(); ++k) {
            const size_t from = size_t(at) + k;
            ASSERT_EQ(piece[k], from < reference.size() ? reference[from] : 0) << k;
        }
    }
}

TEST_F(VorbisTest, AFileInAPackIsDecodedWhereItLies) {
    const Bytes ogg = Encode(1, 44100, 0.5);
    const std::string loose = Write("loose.ogg", ogg);
    const Bytes reference = Reference(PathOf("loose.ogg"));
    // One entry held in memory, one read from the pack as needed.
    for (int32_t kind : {int32_t(FILEKIND_RAW), int32_t(FILEKIND_ONDEMAND)}) {
        SCOPED_TRACE(kind);
        auto* block = new uint8_t[ogg.size()];
        std::copy(ogg.begin(), ogg.end(), block);
        CompiledAssetList assets;
        assets.push_back(new CompiledAssetMemory(Name("Packed\\tone.ogg"), block, uint32_t(ogg.size()), 0, kind, 0));
        const std::string packPath = Name("sounds.brsk");
        ASSERT_TRUE(WritePackFile(packPath, DataRootNode().GetFullPath(), assets, nullptr));
        for (CompiledAsset* asset : assets) delete asset;
        std::unique_ptr<PackFile> pack(OpenPackFile(packPath, DataRootNode().GetFullPath(), true));
        ASSERT_NE(pack, nullptr);
        FileSystem::Instance().SetSourceMode(FILESOURCE_PACKS_FIRST);

        StreamDataVorbisFile stream;
        ASSERT_TRUE(stream.Open(Name("Packed\\tone.ogg")));
        Bytes whole(reference.size());
        ASSERT_EQ(stream.GetLength(), int32_t(whole.size()));
        stream.Read(whole.data(), uint32_t(whole.size()), 0, false);
        EXPECT_EQ(whole, reference);
        FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_FIRST);
    }
}

TEST_F(VorbisTest, DamagedAndUnplayableFilesAreRefused) {
    const Bytes mono = Encode(1, 44100, 0.5, 1);
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"no Ogg at all", Pattern(4000)},
        {"an empty file", Bytes()},
        {"the headers cut off", Bytes(mono.begin(), mono.begin() + 40)},
        {"three channels", Encode(3, 44100, 0.25)},
        {"chained parts of different rates", Encode(1, 44100, 0.25, 1) + Encode(1, 22050, 0.25, 2)},
        {"chained parts of different channels", Encode(1, 44100, 0.25, 1) + Encode(2, 44100, 0.25, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamDataVorbisFile stream;
        EXPECT_FALSE(stream.Open(Write("bad.ogg", c.file)));
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(stream.GetLength(), 0);
    }
    StreamDataVorbisFile missing;
    EXPECT_FALSE(missing.Open(Name("nowhere.ogg")));
}

TEST_F(VorbisTest, ChainedPartsOfOneShapeMakeOneStream) {
    StreamDataVorbisFile chained;
    ASSERT_TRUE(chained.Open(Write("chain.ogg", Encode(1, 44100, 0.25, 1) + Encode(1, 44100, 0.5, 2))));
    EXPECT_EQ(chained.GetLength(), int32_t((11025 + 22050) * 2));
    // The decoder opens such a file standing at its last part: the first read starts at the
    // first one, and both parts are heard.
    const Bytes reference = Reference(PathOf("chain.ogg"));
    ASSERT_EQ(reference.size(), size_t(chained.GetLength()));
    Bytes whole(reference.size(), 0xAA);
    chained.Read(whole.data(), uint32_t(whole.size()), 0, false);
    EXPECT_EQ(whole, reference);
}

TEST_F(VorbisTest, AStreamDamagedInsideStillFillsEveryRead) {
    Bytes ogg = Encode(1, 44100, 4.0);
    // Garbage inside the audio pages after the headers: the decoder loses its place there.
    for (size_t i = ogg.size() * 3 / 4; i < ogg.size() * 3 / 4 + 300; ++i) ogg[i] = uint8_t(i * 13);
    StreamDataVorbisFile stream;
    ASSERT_TRUE(stream.Open(Write("hurt.ogg", ogg)));
    Bytes out(size_t(stream.GetLength()) + 1000, 0xAA);
    // The read ends, and what could not be decoded is silence, never stale bytes.
    EXPECT_EQ(stream.Read(out.data(), uint32_t(out.size()), 0, false), -1);
    EXPECT_EQ(std::count(out.end() - 1000, out.end(), 0), 1000);
    int32_t position = 0;
    Bytes block(8820, 0xAA);
    for (int i = 0; i < 20; ++i) position = stream.Read(block.data(), uint32_t(block.size()), position, true);
    EXPECT_GE(position, 0);
}

}  // namespace

// WAV files through the reader and the two sources that use it: the chunks walked (padding,
// longer format chunks), the shapes each source takes, and damaged files refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/StreamData.h"
#include "audio/WaveFileReader.h"
#include "SoundFiles.h"

namespace {

using namespace sound_test;

// Both sources are read through the StreamData interface they share, so one helper can compare
// either of them byte for byte.
class WaveTest : public SoundTest {
protected:
    // The stream's bytes from 0 to its end.
    static Bytes ReadAll(StreamData& stream) {
        // The buffer takes its size from the stream's own length, so an empty stream gives empty
        // Bytes. The position Read returns is dropped here; the byte comparison in the tests is
        // what catches a short or shifted read.
        Bytes bytes(size_t(stream.GetLength()));
        stream.Read(bytes.data(), uint32_t(bytes.size()), 0, false);
        return bytes;
    }
};

// The cases hold the same 64 sample bytes and differ only in the chunks around them, so a wrong
// result points at the chunk walk and not at the samples.
TEST_F(WaveTest, ChunksBeforeTheDataAreSkippedWithTheirPadding) {
    const Bytes samples = Pattern(64);
    struct Case {
        const char* what;
        Bytes file;
    };
    // An odd chunk body is followed by one padding byte that its size field does not count. The
    // LIST body of 5 bytes therefore takes 6: stepping on by 5 would read the next chunk id one
    // byte early. The format bodies here are 16 + 2 = 18 and 16 + 3 = 19 bytes, so the second
    // needs padding too.
    const Case cases[] = {
        {"an odd LIST chunk and its padding byte",
         Riff(ChunkLE("fmt ", WaveFormat(1, 1, 44100, 16)) + ChunkLE("LIST", Pattern(5, 9)) +
              ChunkLE("data", samples))},
        {"an 18-byte format chunk",
         Riff(ChunkLE("fmt ", WaveFormat(1, 1, 44100, 16, 2)) + ChunkLE("data", samples))},
        {"a format chunk of odd size",
         Riff(ChunkLE("fmt ", WaveFormat(1, 1, 44100, 16, 3)) + ChunkLE("fact", Pattern(4)) +
              ChunkLE("data", samples))},
        {"the data before the format", Riff(ChunkLE("data", samples) + ChunkLE("fmt ", WaveFormat(1, 1, 44100, 16)))},
        {"an odd last chunk without its padding byte",
         Riff(ChunkLE("fmt ", WaveFormat(1, 1, 44100, 16)) + ChunkLE("data", samples) +
              ChunkLE("note", Pattern(3), false))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is reused in each pass. Both streams are locals of the loop body, so they are
        // destroyed before the next case is written over the file.
        const std::string name = Write("sound.wav", c.file);
        StreamDataMemoryWAV memory;
        ASSERT_TRUE(memory.Open(name));
        EXPECT_EQ(memory.GetLength(), 64);
        EXPECT_EQ(ReadAll(memory), samples);
        StreamDataDisc disc;
        ASSERT_TRUE(disc.Open(name));
        EXPECT_EQ(ReadAll(disc), samples);
    }
}

TEST_F(WaveTest, TheMemorySourceTakesOnlyMono44100Of16BitsTheDiscSourceAnyPcm) {
    struct Case {
        const char* file;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        bool memory;
    };
    const Case cases[] = {
        {"a.wav", 1, 44100, 16, true},  {"b.wav", 2, 44100, 16, false},
        {"c.wav", 1, 22050, 16, false}, {"d.wav", 1, 44100, 8, false},
        {"e.WAV", 1, 44100, 16, false},  // the extension is compared exactly
        {"f.wave", 1, 44100, 16, false}, {"g", 1, 44100, 16, false},
    };
    // 40 bytes divide evenly into frames of every shape above: 10 frames of 16-bit stereo, 20 of
    // 16-bit mono, 40 of 8-bit mono.
    const Bytes samples = Pattern(40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = Write(c.file, Wave(samples, c.channels, c.rate, c.bits));
        StreamDataMemoryWAV memory;
        EXPECT_EQ(memory.Open(name), c.memory);
        EXPECT_EQ(memory.GetLength(), c.memory ? 40 : 0);  // a refusal leaves the stream as it was
        StreamDataDisc disc;
        // The disc source opens f.wave and g as well, so the extension that stops the memory
        // source plays no part here.
        ASSERT_TRUE(disc.Open(name));
        EXPECT_EQ(disc.GetChannels(), c.channels);
        EXPECT_EQ(disc.GetFrequency(), int32_t(c.rate));
        // The size is that of one channel's sample, not of a frame: b.wav gives 16 / 8 = 2
        // although its stereo frame takes 4 bytes.
        EXPECT_EQ(disc.GetBytesPerSample(), c.bits / 8);
        EXPECT_EQ(ReadAll(disc), samples);
        if (c.memory) {
            EXPECT_EQ(memory.GetFrequency(), 44100);
            EXPECT_EQ(memory.GetBytesPerSample(), 2);
            EXPECT_EQ(memory.GetChannels(), 1);
        }
    }
}

TEST_F(WaveTest, DamagedFilesAreRefused) {
    const Bytes format = ChunkLE("fmt ", WaveFormat(1, 1, 44100, 16));
    const Bytes samples = Pattern(32);
    struct Case {
        const char* what;
        Bytes file;
    };
    // Skips the 8 bytes of chunk id and size and keeps 12 of the 16 body bytes. ChunkLE then wraps
    // them again, so the chunk is well formed and just too short.
    const Bytes shortFormat(format.begin() + 8, format.begin() + 20);
    Bytes cutHeader = Wave(samples);
    // Leaves 5 of the 8 header bytes: the id and one byte of the size. The file is complete up to
    // there, so samples already found do not excuse a broken chunk after them.
    cutHeader.insert(cutHeader.end(), {'d', 'a', 't', 'a', 4});
    // The size 33 is one more than the 32 bytes present. The LIST body starts at 12 + 24 + 8 = 44,
    // and 44 + 0xFFFFFFF0 wraps in 32 bits to 28, back inside the format chunk, so a bounds check
    // on a wrapped sum would miss it.
    const Case cases[] = {
        {"a data size past the end", Riff(format + ChunkLE("data", samples, true, 33))},
        {"a huge chunk size", Riff(format + ChunkLE("LIST", Pattern(4), true, 0xFFFFFFF0u) + ChunkLE("data", samples))},
        {"a format chunk under 16 bytes", Riff(ChunkLE("fmt ", shortFormat) + ChunkLE("data", samples))},
        {"a chunk before the RIFF header", ChunkLE("fmt ", WaveFormat(1, 1, 44100, 16)) + Wave(samples)},
        {"a chunk header cut short", cutHeader},
        {"another form", Riff(format + ChunkLE("data", samples), "AVI ")},
        {"a RIFF header without its form", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'}},
        {"compressed samples", Riff(ChunkLE("fmt ", WaveFormat(2, 1, 44100, 4)) + ChunkLE("data", samples))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = Write("bad.wav", c.file);
        WaveFileReader reader(0);
        EXPECT_FALSE(reader.Parse(name));
        StreamDataMemoryWAV memory;
        EXPECT_FALSE(memory.Open(name));
        StreamDataDisc disc;
        EXPECT_FALSE(disc.Open(name));
        EXPECT_EQ(disc.GetLength(), 0);
        Bytes out(8, 0xAA);
        // A refused stream can still be read: it returns -1 even with looping on, and the 0xAA
        // fill proves that the zeros were written by Read.
        EXPECT_EQ(disc.Read(out.data(), 8, 0, true), -1);
        EXPECT_EQ(out, Bytes(8, 0));
    }
}

TEST_F(WaveTest, AFileWithoutFormatOrDataOpensNoSource) {
    for (const Bytes& file : {Bytes(), Riff(Bytes()), Riff(ChunkLE("data", Pattern(8)))}) {
        SCOPED_TRACE(file.size());
        const std::string name = Write("empty.wav", file);
        WaveFileReader reader(1);
        // Parse reports only damage. A missing format shows as tag 0, so a caller has to check
        // that as well before it uses the file.
        EXPECT_TRUE(reader.Parse(name));  // nothing wrong, nothing there
        EXPECT_EQ(reader.GetFormatTag(), 0);
        StreamDataMemoryWAV memory;
        EXPECT_FALSE(memory.Open(name));
        StreamDataDisc disc;
        EXPECT_FALSE(disc.Open(name));
    }
    // A format without samples is silence.
    StreamDataMemoryWAV memory;
    // Open succeeds with a length of 0, so a zero length alone does not mean that opening failed.
    ASSERT_TRUE(memory.Open(Write("silent.wav", Riff(ChunkLE("fmt ", WaveFormat(1, 1, 44100, 16))))));
    EXPECT_EQ(memory.GetLength(), 0);
    StreamDataMemoryWAV missing;
    EXPECT_FALSE(missing.Open(Name("nowhere.wav")));
    StreamDataDisc missingDisc;
    EXPECT_FALSE(missingDisc.Open(Name("nowhere.wav")));
}

TEST_F(WaveTest, PiecesAreReadOnlyInsideTheData) {
    const Bytes samples = Pattern(100);
    // The chunk after the samples puts real bytes behind them, so a read that runs over would
    // succeed on the file and only the reader's own limit can stop it.
    const std::string name = Write("piece.wav", Wave(samples) + ChunkLE("tail", Pattern(6, 50)));
    WaveFileReader reader(1);
    ASSERT_TRUE(reader.Parse(name));
    EXPECT_EQ(reader.GetDataSize(), 100u);
    // 12 bytes of RIFF header, 8 + 16 of format chunk and 8 of data chunk header.
    EXPECT_EQ(reader.GetDataOffset(), 44u);
    Bytes out(10);
    ASSERT_TRUE(reader.ReadAt(90, 10, out.data()));
    EXPECT_EQ(out, Bytes(samples.begin() + 90, samples.end()));
    EXPECT_FALSE(reader.ReadAt(95, 10, out.data()));  // would run into the next chunk
    // In 32 bits the end would wrap to 0x10, which looks as if it lay inside the 100 bytes.
    EXPECT_FALSE(reader.ReadAt(0xFFFFFFF0u, 0x20, out.data()));
    ASSERT_TRUE(reader.ReadAt(3, 4, out.data()));  // back again: the reader seeks
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes(samples.begin() + 3, samples.begin() + 7));

    // The disc source reads across its end with looping from the file.
    StreamDataDisc disc;
    ASSERT_TRUE(disc.Open(name));
    Bytes lap(150);
    // 30 bytes reach the end, a full lap takes 100 and the last 20 come from the start again, so
    // the next position is (70 + 150) % 100 = 20.
    EXPECT_EQ(disc.Read(lap.data(), 150, 70, true), 20);
    Bytes expected(samples.begin() + 70, samples.end());
    expected.insert(expected.end(), samples.begin(), samples.end());
    expected.insert(expected.end(), samples.begin(), samples.begin() + 20);
    EXPECT_EQ(lap, expected);
}

}  // namespace

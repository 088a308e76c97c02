// AIFF files through their reader and the memory source: the sample offset, the rate's 80-bit
// form, big-endian samples turned to native order, and damaged files refused.
#include <gtest/gtest.h>

#include <string>

#include "audio/AIFF.h"
#include "audio/StreamData.h"
#include "SoundFiles.h"

namespace {

using namespace sound_test;

using AiffTest = SoundTest;

// The bytes of 16-bit samples with each pair swapped: big-endian to little-endian.
Bytes Swapped(Bytes bytes) {
    // An odd last byte stays where it is, since the loop stops once no full pair is left. The
    // argument is taken by value, so the caller's samples keep their file order for later
    // comparisons.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

// The buffer is sized from GetLength, so comparing the result checks the reported length along
// with the content. It starts zeroed, and the first 48 bytes of Pattern hold no zero, so a short
// read shows up as a mismatch.
Bytes ReadAll(StreamData& stream) {
    Bytes bytes(size_t(stream.GetLength()));
    stream.Read(bytes.data(), uint32_t(bytes.size()), 0, false);
    return bytes;
}

TEST_F(AiffTest, SamplesFollowTheOffsetAndComeInNativeOrder) {
    const Bytes samples = Pattern(48);
    // Offset 7 gives a sound chunk of 8 + 7 + 48 = 63 bytes, an odd size that also brings in the
    // padding byte and starts the samples at an odd position.
    for (uint32_t offset : {0u, 4u, 7u}) {
        SCOPED_TRACE(offset);
        const std::string name = Write("speech.aif", Aiff(samples, 44100, 1, 16, offset));
        AIFF aiff;
        ASSERT_TRUE(aiff.Load(name));
        EXPECT_EQ(aiff.GetSoundDataSize(), 48);  // the chunk's size - 8 - offset
        // The reader hands out the bytes in the file's big-endian order; the swap shows only in
        // what the memory source gives below.
        EXPECT_EQ(Bytes(aiff.GetSoundData(), aiff.GetSoundData() + 48), samples);
        EXPECT_EQ(aiff.GetSampleRate(), 44100);
        ASSERT_NE(aiff.FindBlock("FORM"), nullptr);
        EXPECT_EQ(aiff.FindBlock("MARK"), nullptr);
        StreamDataMemoryWAV memory;
        ASSERT_TRUE(memory.Open(name));
        EXPECT_EQ(memory.GetLength(), 48);
        EXPECT_EQ(ReadAll(memory), Swapped(samples));
    }
    // Both extensions, with other chunks around the two that matter.
    const std::string longer = Write(
        "speech.aiff", Form(ChunkBE("NAME", Pattern(3)) + ChunkBE("SSND", AiffSound(samples)) +
                            ChunkBE("COMM", AiffCommon(1, 24, 16, Extended(44100)))));
    // The 3-byte NAME chunk is followed by a padding byte that has to be skipped for the next id
    // to be found, and SSND comes before COMM, so neither chunk may depend on being read after the
    // other.
    StreamDataMemoryWAV memory;
    ASSERT_TRUE(memory.Open(longer));
    EXPECT_EQ(ReadAll(memory), Swapped(samples));
}

TEST_F(AiffTest, RatesFromTheir80BitForm) {
    struct Case {
        Bytes bytes;
        uint32_t rate;
    };
    // The first row worked through: 0x400E is 16398, less the bias 16383 gives the power 15, and
    // the top mantissa word 0xAC440000 shifted right by 31 - 15 = 16 is 0xAC44, or 44100. Extended
    // writes only whole rates, so fractions, signs and out-of-range values are spelled out as
    // bytes.
    const Case cases[] = {
        {{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100},
        {{0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 22050},
        {{0x40, 0x0C, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 11025},
        {Extended(48000), 48000},
        {Extended(8000), 8000},
        {Extended(96000), 96000},
        {Extended(1), 1},
        {{0x40, 0x0E, 0xAC, 0x44, 0x80, 0, 0, 0, 0, 0}, 44101},  // 44100.5 rounds up
        {{0x40, 0x0E, 0xAC, 0x44, 0x7F, 0xFF, 0, 0, 0, 0}, 44100},  // just under rounds down
        {{0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1},  // 0.5 rounds up to 1
        {{0x3F, 0xFD, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},  // 0.25: no rate
        {{0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 0},  // negative
        {{0x40, 0x1F, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},  // 2^32: too large
        {{0x40, 0x1E, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 0xFFFFFFFFu},
        {{0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},  // infinity
        {{0x40, 0x1F, 0x52, 0x49, 0x46, 0xAD, 0, 0, 0, 0}, 0xA4928D5Au},  // a mantissa not at its top
        {Bytes(10, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // Zero is the answer for every form that gives no usable rate.
        EXPECT_EQ(AIFF::ExtendedToRate(c.bytes.data()), c.rate);
    }
}

TEST_F(AiffTest, TheMemorySourceTakesOnlyMono44100Of16Bits) {
    struct Case {
        const char* file;
        uint32_t rate;
        int16_t channels;
        int16_t bits;
        bool taken;
    };
    // The last row has the same content as the first and differs only in its name: the upper-case
    // extension is not taken.
    const Case cases[] = {
        {"a.aif", 44100, 1, 16, true}, {"b.aif", 22050, 1, 16, false}, {"c.aif", 44100, 2, 16, false},
        {"d.aif", 44100, 1, 8, false}, {"e.AIF", 44100, 1, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        StreamDataMemoryWAV memory;
        EXPECT_EQ(memory.Open(Write(c.file, Aiff(Pattern(16), c.rate, c.channels, c.bits))), c.taken);
    }
}

TEST_F(AiffTest, DamagedFilesAreRefused) {
    // Eight frames of 16 bits match the 16 sample bytes below.
    const Bytes common = ChunkBE("COMM", AiffCommon(1, 8, 16, Extended(44100)));
    const Bytes samples = Pattern(16);
    Bytes cutHeader = Aiff(samples);
    // These three bytes lie after the complete form and outside its declared size, yet the load
    // must fail: a chunk header takes 8 bytes.
    cutHeader.insert(cutHeader.end(), {'S', 'S', 'N'});
    Bytes badRate = AiffCommon(1, 8, 16, Extended(44100));
    // Index 8 is the rate's first byte, after 2 bytes of channels, 4 of frames and 2 of bits. The
    // exponent becomes 0x7F0E, a power of 16143.
    badRate[8] = 0x7F;  // an exponent whose shift is out of range
    struct Case {
        const char* what;
        Bytes file;
        bool loads;  // the reader refuses it too, or only the source
    };
    // Where ChunkBE is given a fourth argument, the declared size departs from the data: the
    // offset row declares 12 bytes, so 12 - 8 - 12 leaves a negative sample size, and the next
    // declares 100 while holding 24. The last two rows are well-formed chunks, so the reader loads
    // them and only the source misses what it needs.
    const Case cases[] = {
        {"a compressed form", Form(common + ChunkBE("SSND", AiffSound(samples)), "AIFC"), false},
        {"an offset past the chunk", Form(common + ChunkBE("SSND", AiffSound(Bytes(), 12), true, 12)), false},
        {"a sound chunk past the end", Form(common + ChunkBE("SSND", AiffSound(samples), true, 100)), false},
        {"a sound chunk under 8 bytes", Form(common + ChunkBE("SSND", Bytes(6, 0))), false},
        {"a common chunk under 18 bytes", Form(ChunkBE("COMM", Bytes(16, 0)) + ChunkBE("SSND", AiffSound(samples))), false},
        {"a rate out of range", Form(ChunkBE("COMM", badRate) + ChunkBE("SSND", AiffSound(samples))), false},
        {"a chunk before the form", common + Aiff(samples), false},
        {"a chunk header cut short", cutHeader, false},
        {"a form without its type", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 2, 'A', 'I'}, false},
        {"no common chunk", Form(ChunkBE("SSND", AiffSound(samples))), true},
        {"no sound chunk", Form(common), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = Write("bad.aiff", c.file);
        AIFF aiff;
        EXPECT_EQ(aiff.Load(name), c.loads);
        // A failed load leaves no blocks behind, even when a whole valid form came before the
        // damage, as in the cut header row.
        if (!c.loads) {
            EXPECT_TRUE(aiff.GetBlocks().empty());
        }
        StreamDataMemoryWAV memory;
        EXPECT_FALSE(memory.Open(name));
        EXPECT_EQ(memory.GetLength(), 0);
    }
}

}  // namespace

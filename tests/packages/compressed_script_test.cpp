/*
 * Checks the compressed script format in both directions: text to file, file back to text, and the
 * refusal of anything damaged. The fixed bytes of kHelloFixture anchor the layout, so a writer and
 * a reader that were wrong in the same way could not pass by agreeing with each other. One table
 * of spoilings is run twice, over bytes in memory through InflateCompressedScript and over a file
 * on disk through OpenCompressedScript, so both ways in must refuse the same damage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "packages/CompressedScript.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class CompressedScriptTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return (m_Dir / name).string(); }

    void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Goes through real files, src.txt and packed.bin, since CompressScriptFile works on paths. If
    // it fails, the test goes on with whatever packed.bin holds, which is nothing when the file is
    // absent.
    std::vector<uint8_t> Compressed(const std::string& text) {
        WriteBytes(PathOf("src.txt"), {text.begin(), text.end()});
        EXPECT_TRUE(CompressScriptFile(PathOf("src.txt"), PathOf("packed.bin")));
        return ReadBytes(PathOf("packed.bin"));
    }

    TempFolder m_Folder{"cscript"};
    // Built from m_Folder, so it has to be declared after it.
    const fs::path m_Dir = m_Folder.Path();
};

// Writes over four bytes that must already exist; it neither grows the vector nor checks the
// range.
void PutLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}

// "hello" as the engine writes it: header, then zlib's default-level stream of the text.
const std::vector<uint8_t> kHelloFixture = {
    0xe8, 0x03, 0x00, 0x00,  // version 1000
    0x84, 0x3e, 0xe5, 0x14,  // magic
    0x05, 0x00, 0x00, 0x00,  // full size
    0x0d, 0x00, 0x00, 0x00,  // compressed size
    0x4a, 0xac, 0xd1, 0xb2,  // check over the first 12 compressed bytes
    0x78, 0x9c, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x07, 0x00, 0x06, 0x2c, 0x02, 0x15};

// The check starts at 0xFFFFFFFF and takes in one little-endian word at a time. Here the words are
// 0x00000001 and 0x80000000, giving 0xFFFFFFFE after four bytes and 0x7FFFFFFE after eight. The
// last two of the ten bytes fill no word and change nothing, and fewer than four bytes leave the
// starting value.
TEST(XorCheckTest, CoversWholeWordsOnly) {
    const uint8_t bytes[] = {1, 0, 0, 0, 0, 0, 0, 0x80, 0xAA, 0xBB};
    EXPECT_EQ(XorCheck(bytes, 0), 0xFFFFFFFFu);
    EXPECT_EQ(XorCheck(bytes, 3), 0xFFFFFFFFu);
    EXPECT_EQ(XorCheck(bytes, 4), 0xFFFFFFFEu);
    EXPECT_EQ(XorCheck(bytes, 10), 0x7FFFFFFEu);
}

TEST_F(CompressedScriptTest, WritesTheByteLayoutOfTheFixture) {
    EXPECT_EQ(Compressed("hello"), kHelloFixture);
}

TEST_F(CompressedScriptTest, ReadsTheFixtureAsADataBlockWithFourZeroBytes) {
    WriteBytes(PathOf("hello.bin"), kHelloFixture);
    std::vector<uint8_t> block;
    ASSERT_TRUE(ReadCompressedScript(PathOf("hello.bin"), block));
    // The block is four bytes longer than the text, so code that reads it as a string finds an
    // end.
    EXPECT_EQ(block, (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0}));
}

TEST_F(CompressedScriptTest, RoundTripsInPlaceAndThroughDecompress) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "class_AIHotspot:\n{\n__GUID: { \"Spot" + std::to_string(i) + "\" }\n}\n\n";
    WriteBytes(PathOf("level.txt"), {text.begin(), text.end()});
    // Source and target are the same file, which works only if the text is read in full before the
    // target is opened for writing.
    ASSERT_TRUE(CompressScriptFile(PathOf("level.txt"), PathOf("level.txt")));
    EXPECT_LT(ReadBytes(PathOf("level.txt")).size(), text.size());

    ASSERT_TRUE(DecompressScriptFile(PathOf("level.txt"), PathOf("back.txt")));
    std::vector<uint8_t> back = ReadBytes(PathOf("back.txt"));
    // The four zero bytes belong to the block in memory; the unpacked file is the text alone.
    EXPECT_EQ(std::string(back.begin(), back.end()), text);
}

TEST_F(CompressedScriptTest, RefusesEmptyOrMissingSources) {
    WriteBytes(PathOf("empty.txt"), {});
    EXPECT_FALSE(CompressScriptFile(PathOf("empty.txt"), PathOf("out.bin")));
    // A refused source leaves no empty target behind.
    EXPECT_FALSE(fs::exists(PathOf("out.bin")));
    EXPECT_FALSE(CompressScriptFile(PathOf("missing.txt"), PathOf("out.bin")));
    std::vector<uint8_t> block;
    EXPECT_FALSE(ReadCompressedScript(PathOf("missing.bin"), block));
    EXPECT_FALSE(DecompressScriptFile(PathOf("missing.bin"), PathOf("out.txt")));

    // A folder opens for reading on Linux and claims an end far past any real size; it must
    // be refused before anything is allocated for it.
    fs::create_directory(PathOf("folder"));
    EXPECT_FALSE(CompressScriptFile(PathOf("folder"), PathOf("out.bin")));
    EXPECT_FALSE(ReadCompressedScript(PathOf("folder"), block));
    EXPECT_FALSE(DecompressScriptFile(PathOf("folder"), PathOf("out.txt")));
    EXPECT_FALSE(OpenCompressedScript(PathOf("folder")));
}

// Each case spoils one thing in the "hello" file; every one must be refused without reading
// outside the bytes given (the sanitizer build watches that).
struct Spoiling {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
};
// Offsets into the 33 bytes of the fixture: version 0, magic 4, full size 8, compressed size 12,
// check 16, data 20 to 32. So 19 bytes are one short of a header, a compressed size of 14 is one
// more than the 13 bytes present, and full sizes of 6 and 4 lie on either side of the true 5. Byte
// 22 lies in the first word the check covers, while its three whole words end at byte 31.
const Spoiling kSpoilings[] = {
    {"short header", [](std::vector<uint8_t>& b) { b.resize(19); }},
    {"version 1001", [](std::vector<uint8_t>& b) { PutLE32(b, 0, 1001); }},
    {"wrong magic", [](std::vector<uint8_t>& b) { b[5] ^= 1; }},
    {"zero full size", [](std::vector<uint8_t>& b) { PutLE32(b, 8, 0); }},
    {"zero compressed size", [](std::vector<uint8_t>& b) { PutLE32(b, 12, 0); }},
    {"compressed size past the end", [](std::vector<uint8_t>& b) { PutLE32(b, 12, 14); }},
    {"compressed size of 4 GiB", [](std::vector<uint8_t>& b) { PutLE32(b, 12, ~0u); }},
    {"data cut short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
    {"impossible full size", [](std::vector<uint8_t>& b) { PutLE32(b, 8, 0xFFFFFFF0u); }},
    {"full size one too big", [](std::vector<uint8_t>& b) { PutLE32(b, 8, 6); }},
    {"full size one too small", [](std::vector<uint8_t>& b) { PutLE32(b, 8, 4); }},
    {"check mismatch", [](std::vector<uint8_t>& b) { b[16] ^= 0x10; }},
    {"word altered under the check", [](std::vector<uint8_t>& b) { b[22] ^= 0x01; }},
    // The last byte lies beyond the last whole word: the check misses it, zlib does not.
    {"trailing byte altered", [](std::vector<uint8_t>& b) { b[32] ^= 0x01; }},
};

TEST(InflateCompressedScriptTest, RefusesBrokenFiles) {
    for (const Spoiling& c : kSpoilings) {
        std::vector<uint8_t> bytes = kHelloFixture;
        c.spoil(bytes);
        // An exact-size copy, so any read past the end is caught.
        auto exact = std::make_unique<uint8_t[]>(bytes.size());
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        // Starts with a byte in it, so the test also shows that a refusal empties the output and
        // does not leave old text behind.
        std::vector<uint8_t> text{'x'};
        EXPECT_FALSE(InflateCompressedScript(exact.get(), bytes.size(), text)) << c.what;
        EXPECT_TRUE(text.empty()) << c.what;
    }
}

// The header's compressed size, 13, marks the end of the stream, so a longer file is accepted
// although a shorter one is refused.
TEST(InflateCompressedScriptTest, IgnoresBytesAfterTheStream) {
    std::vector<uint8_t> bytes = kHelloFixture;
    bytes.push_back(0x55);
    std::vector<uint8_t> text;
    ASSERT_TRUE(InflateCompressedScript(bytes.data(), bytes.size(), text));
    EXPECT_EQ(std::string(text.begin(), text.end()), "hello");
}

// The quick load's way back: a held file whose block is the text and four zero bytes.
TEST_F(CompressedScriptTest, OpensTheFixtureAsAFile) {
    WriteBytes(PathOf("hello.bin"), kHelloFixture);
    FileDataRef script = OpenCompressedScript(PathOf("hello.bin"));
    ASSERT_TRUE(script);
    EXPECT_EQ(script->GetKind(), FILEKIND_DISK);
    EXPECT_EQ(std::string(script->GetName()), PathOf("hello.bin"));
    EXPECT_EQ(*script->GetFileTime(), 0u);
    EXPECT_EQ(script->GetRefCount(), 1);
    EXPECT_FALSE(script->LoadFailed());
    // The size counts the text without the four zero bytes, yet they can be read behind it: the
    // comparison below covers 5 + 4 = 9 bytes.
    ASSERT_EQ(script->GetSize(), 5u);
    EXPECT_EQ(std::memcmp(script->GetData(), "hello\0\0\0\0", 9), 0);

    FileDataRef second = script;  // shared, not read again
    EXPECT_EQ(second.Get(), script.Get());
    // One count for each reference to the same object.
    EXPECT_EQ(script->GetRefCount(), 2);
}

TEST_F(CompressedScriptTest, OpenRefusesMissingAndDamagedFiles) {
    EXPECT_FALSE(OpenCompressedScript(PathOf("missing.bin")));
    for (const Spoiling& c : kSpoilings) {
        std::vector<uint8_t> bytes = kHelloFixture;
        c.spoil(bytes);
        // Opening for writing empties the file first, so a shortened case is not filled up with
        // bytes from the round before.
        WriteBytes(PathOf("spoilt.bin"), bytes);
        EXPECT_FALSE(OpenCompressedScript(PathOf("spoilt.bin"))) << c.what;
    }
}

}  // namespace

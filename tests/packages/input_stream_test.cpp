/*
 * Checks reading by position through InputFile and through the streams that OpenStream returns.
 * The pack tests write a pack, set the source mode and then open, because the mode decides at
 * opening whether disk or pack supplies the bytes. A pack entry reads like a file of its own, with
 * positions counted from its first byte. A read past the end fails and leaves the position where
 * it was.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <memory>

#include "PackTestUtil.h"
#include "packages/FileSystem.h"
#include "packages/InputFile.h"

using namespace packtest;

namespace {

class InputStreamTest : public PackagesTest {};

// Asks for the whole size in one read, so the position must be 0 on entry. A failed read is
// recorded by the EXPECT, and the string is returned either way.
std::string ReadAll(InputFile& in) {
    std::string out(in.GetSize(), '\0');
    EXPECT_TRUE(in.Read(out.data(), uint32_t(out.size())));
    return out;
}

}  // namespace

TEST_F(InputStreamTest, InputFileFollowsTheSourceModeButNotTheDiskFirstKind) {
    PackPtr pack = WriteAndOpen("p.brsk", {{"both2.bin", 2, ToBytes("pack two")},
                                           {"both3.bin", 3, ToBytes("pack three")},
                                           {"zip.bin", 1, ToBytes("compressed")},
                                           {"zipdisk.bin", 1, ToBytes("compressed")}});
    ASSERT_TRUE(pack);
    dir.Write("both2.bin", "disk two");
    dir.Write("both3.bin", "disk three");
    dir.Write("zipdisk.bin", "disk zip");
    struct Case {
        uint32_t mode;
        const char* name;
        const char* expected;  // null: nothing opens
    };
    // In mode 0 the kind-3 entry wins over the disk file, where FileSystem::Open would hand out
    // the disk file. A compressed entry cannot be read in place: zipdisk.bin falls through to the
    // disk in mode 0 and opens nothing in mode 2, where the disk is left out.
    const Case cases[] = {
        {0, "both2.bin", "pack two"}, {0, "both3.bin", "pack three"},
        {0, "zip.bin", nullptr},      {0, "zipdisk.bin", "disk zip"},
        {1, "both2.bin", "disk two"}, {2, "both2.bin", "pack two"},
        {2, "zipdisk.bin", nullptr},  {3, "both3.bin", "disk three"},
        {3, "zip.bin", nullptr},      {9, "both2.bin", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.name);
        FileSystem::Instance().SetSourceMode(c.mode);
        InputFile in(dir.Name(c.name));
        ASSERT_EQ(in.IsOpen(), c.expected != nullptr);
        if (!c.expected) {
            EXPECT_EQ(in.GetSize(), 0u);
            EXPECT_FALSE(in.Seek(0));
            continue;
        }
        EXPECT_EQ(in.Tell(), 0u);  // relative to the entry's data offset
        EXPECT_FALSE(in.IsAtEnd());
        EXPECT_EQ(ReadAll(in), c.expected);
        EXPECT_TRUE(in.IsAtEnd());
        // With "pack two", 8 bytes long, the 3 bytes from position 5 are "two", and skipping back
        // 3 from the end lands on 5 again.
        EXPECT_TRUE(in.Seek(5));
        char rest[16] = {};
        ASSERT_TRUE(in.Read(rest, in.GetSize() - 5));
        EXPECT_STREQ(rest, c.expected + 5);
        EXPECT_TRUE(in.Skip(-3));
        EXPECT_EQ(in.Tell(), in.GetSize() - 3);
    }
}

TEST_F(InputStreamTest, AtMost2045InputFilesHoldAFile) {
    // The engine raises the process's stream limit at start; a test process may start lower.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 2200) {
        // 2200 leaves room above the 2045 files for other handles of the process; a lower hard
        // limit caps the raise.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 2200);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < 2100) GTEST_SKIP() << "too few file handles for this test";

    dir.Write("f.bin", "x");
    // Files already open count towards the limit, so the loop opens just enough to reach it.
    const int32_t before = InputFile::OpenCount();
    std::vector<std::unique_ptr<InputFile>> files;
    for (int i = before; i < InputFile::kMaxOpen; ++i)
        files.push_back(std::make_unique<InputFile>(dir.Name("f.bin")));
    EXPECT_TRUE(files.back()->IsOpen());
    EXPECT_EQ(InputFile::OpenCount(), 2045);
    InputFile refused(dir.Name("f.bin"));
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_EQ(InputFile::OpenCount(), 2045);
    files.front()->Close();
    EXPECT_TRUE(refused.Open(dir.Name("f.bin")));
    // The front file was closed by hand and is now destroyed as well. It must give up its place
    // only once, or the count would end below its starting value.
    files.clear();
    refused.Close();
    EXPECT_EQ(InputFile::OpenCount(), before);
}

TEST_F(InputStreamTest, InputFileStopsAtTheEndOfItsPackEntry) {
    PackPtr pack = WriteAndOpen("p.brsk", {{"a.bin", 2, ToBytes("first")},
                                           {"b.bin", 2, ToBytes("second")}});
    ASSERT_TRUE(pack);
    FileSystem::Instance().SetSourceMode(FILESOURCE_PACKS_ONLY);
    InputFile in(dir.Name("a.bin"));
    ASSERT_TRUE(in.IsOpen());
    char buf[16] = {};
    EXPECT_FALSE(in.Read(buf, 6));  // would take the next entry's first byte
    EXPECT_EQ(in.Tell(), 0u);
    ASSERT_TRUE(in.Read(buf, 5));
    EXPECT_STREQ(buf, "first");
    EXPECT_FALSE(in.Read(buf, 1));
    // From position 3 only 2 of the 5 bytes are left, so a read of 3 is refused whole instead of
    // being cut short.
    ASSERT_TRUE(in.Seek(3));
    EXPECT_FALSE(in.Read(buf, 3));
    EXPECT_EQ(in.Tell(), 3u);

    // The stream over a streamed entry reads through an input file.
    std::unique_ptr<Brask::StreamInterface> s(OpenStream(dir.Name("a.bin")));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->Read(buf, 6));
}

TEST_F(InputStreamTest, StreamInPlaceStaysInsideTheFile) {
    PackPtr pack = WriteAndOpen("p.brsk", {{"ten.bin", 0, ToBytes("0123456789")}});
    ASSERT_TRUE(pack);
    FileSystem::Instance().SetSourceMode(FILESOURCE_PACKS_ONLY);
    std::unique_ptr<Brask::StreamInterface> s(OpenStream(dir.Name("ten.bin")));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetSize(), 10u);
    char buf[8] = {};
    ASSERT_TRUE(s->Seek(8));
    EXPECT_FALSE(s->Read(buf, 4));
    EXPECT_EQ(s->Tell(), 8u);
    // In 32 bits 8 + 0xFFFFFFFF wraps to 7, which would pass a check against the size of 10.
    EXPECT_FALSE(s->Read(buf, 0xFFFFFFFF));  // position + length must not wrap
    EXPECT_TRUE(s->Read(buf, 2));
    EXPECT_STREQ(buf, "89");
    // The end itself, 10, is a valid position; 11 is refused and the position stays.
    EXPECT_TRUE(s->Seek(10));
    EXPECT_FALSE(s->Seek(11));
    EXPECT_EQ(s->Tell(), 10u);
}

TEST_F(InputStreamTest, OpenStreamPicksMemoryForLoadedFilesAndInputFilesOtherwise) {
    PackPtr pack = WriteAndOpen(
        "p.brsk", {{"loaded.bin", 0, ToBytes("in memory")}, {"music.ogg", 2, ToBytes("streamed")}});
    ASSERT_TRUE(pack);
    dir.Write("loose.wav", "loose file");
    FileSystem::Instance().SetSourceMode(FILESOURCE_PACKS_FIRST);
    // One name for each source: a kind-0 entry held in memory, a streamed entry found despite its
    // upper-case spelling, and a file that is not in the pack and so comes from the disk.
    const std::pair<const char*, const char*> cases[] = {
        {"loaded.bin", "in memory"}, {"MUSIC.ogg", "streamed"}, {"loose.wav", "loose file"}};
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        std::unique_ptr<Brask::StreamInterface> s(OpenStream(dir.Name(name)));
        ASSERT_TRUE(s);
        std::string text(s->GetSize(), '\0');
        ASSERT_TRUE(s->Read(text.data(), s->GetSize()));
        EXPECT_EQ(text, expected);
    }
    EXPECT_EQ(OpenStream(dir.Name("nowhere.bin")), nullptr);
    EXPECT_EQ(OpenStream(dir.Path()), nullptr);  // a folder is no stream
}

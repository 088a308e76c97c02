/*
 * Checks reading and writing of values in memory buffers, then the manager that opens, writes and
 * deletes named files. The buffer tests feed literal bytes to a reader and look at both the value
 * and the cursor, because a refused read must leave both alone. The writer's bytes are compared
 * with a literal list and then handed to a reader, so the two sides cannot drift apart together.
 * The manager is a shared instance, so its fixture destroys it after each test and works under a
 * data root in a temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "core/FileManager.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/Serializable.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The parameter is taken by value so that a brace list or the result of TakeBytes() can be passed
// directly.
FileReader Over(std::vector<uint8_t> bytes) {
    return FileReader::FromBytes(std::move(bytes));
}

TEST(FileReaderTest, ReadsPastTheEndAreRefusedValueByValue) {
    FileReader reader = Over({0x78, 0x56, 0x34, 0x12, 0xAB, 0xCD});
    uint32_t value = 0;
    reader.ReadU32(value);
    EXPECT_EQ(value, 0x12345678u);  // little-endian
    value = 7;
    // A value is read whole or not at all: the target keeps its 7 and the cursor stays at 4, so
    // the two bytes left can still be read one at a time below.
    reader.ReadU32(value);  // two bytes remain
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(reader.Tell(), 4u);
    uint8_t a = 0, b = 0, c = 9;
    // A refused read does not break the chain. The caller notices it only by the preset value that
    // survives, here the 9 in c.
    reader.ReadU8(a).ReadU8(b).ReadU8(c);
    EXPECT_EQ(a, 0xAB);
    EXPECT_EQ(b, 0xCD);
    EXPECT_EQ(c, 9);
    EXPECT_FALSE(reader.HasMore());
    EXPECT_TRUE(reader.AtEnd());

    // ReadU32 fills any of these four-byte types bit for bit, without converting: 0x3F800000 is
    // 1.0f and 0xFFFFFFFE is -2.
    FileReader typed = Over({0x00, 0x00, 0x80, 0x3F, 0xFE, 0xFF, 0xFF, 0xFF});
    float f = 0;
    int32_t i = 0;
    typed.ReadU32(f).ReadU32(i);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(i, -2);

    FileReader empty;
    EXPECT_FALSE(empty.HasMore());
    EXPECT_TRUE(empty.AtEnd());
    uint8_t buffer[4] = {};
    // Unlike the single values, a block may come back short: 2 of the 4 bytes asked for are there,
    // and the count says so.
    EXPECT_EQ(Over({1, 2}).ReadBytes(buffer, 4), 2u);
}

// What the writer appends, the reader takes back in the same order and byte order.
TEST(FileWriterTest, WritesWhatTheReaderReads) {
    FileWriter writer;
    writer.WriteString("Glow");
    writer.WriteString("");
    writer.WriteU32(0x12345678u);
    writer.WriteU32(int32_t(-2));
    writer.WriteU32(1.0f);
    writer.WriteU8(0xAB);
    // Each string ends in a zero byte, so the empty one is a single zero: 5 + 1 + 3 * 4 + 1 = 19
    // bytes.
    const std::vector<uint8_t> expected = {'G',  'l',  'o',  'w',  0,    0,    0x78,
                                           0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF,
                                           0x00, 0x00, 0x80, 0x3F, 0xAB};
    EXPECT_EQ(writer.GetBytes(), expected);

    FileReader reader = Over(writer.TakeBytes());
    // Both start as "x" so that reading the empty string has to replace something.
    std::string first = "x", second = "x";
    uint32_t u = 0;
    int32_t i = 0;
    float f = 0;
    uint8_t b = 0;
    reader.ReadString(first).ReadString(second).ReadU32(u).ReadU32(i).ReadU32(f).ReadU8(b);
    EXPECT_EQ(first, "Glow");
    EXPECT_EQ(second, "");
    EXPECT_EQ(u, 0x12345678u);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(b, 0xAB);
    EXPECT_TRUE(reader.AtEnd());

    // An object without a record of its own reads and writes nothing, and says so.
    Serializable plain;
    FileWriter untouched;
    EXPECT_FALSE(plain.Write(untouched));
    EXPECT_EQ(untouched.Size(), 0u);
    FileReader unread = Over({1, 2, 3});
    EXPECT_FALSE(plain.Read(unread));
    EXPECT_EQ(unread.Tell(), 0u);
}

TEST(FileReaderTest, StringsAndCursor) {
    FileReader reader = Over({'a', 'b', 0, 'c'});
    std::string text = "old";
    reader.ReadString(text);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(reader.Tell(), 3u);
    // Only one byte is left and no zero follows it; the string still counts, and the cursor stops
    // at the end.
    reader.ReadString(text);
    EXPECT_EQ(text, "c");  // ends at the end of the data
    EXPECT_TRUE(reader.AtEnd());

    // Skip clamps to 0 and to the size instead of failing: 10 - 100 gives 0 and 10 + 1000 gives
    // 20. The two extreme cases guard the arithmetic, since 20 + INT32_MAX does not fit in an
    // int32_t.
    FileReader twenty = Over(std::vector<uint8_t>(20));
    struct Case {
        uint32_t from;
        int32_t skip;
        uint32_t to;
    } cases[] = {
        {10, -100, 0}, {10, 1000, 20}, {10, 5, 15}, {0, INT32_MIN, 0}, {20, INT32_MAX, 20}};
    for (const Case& c : cases) {
        twenty.Seek(c.from);
        twenty.Skip(c.skip);
        EXPECT_EQ(twenty.Tell(), c.to) << c.from << " " << c.skip;
    }
    twenty.Seek(500);
    EXPECT_EQ(twenty.Tell(), 20u);
}

TEST(FileReaderTest, Records) {
    std::string tag = "keep";
    uint8_t first = 1, second = 2;
    FileReader empty;
    // Here false means that nothing was read, and the tag keeps its old text.
    EXPECT_FALSE(empty.ReadRecord(tag, first, second));
    EXPECT_EQ(tag, "keep");

    // A record is a zero-terminated tag and two single bytes. The 0xFF behind it is what makes the
    // result true.
    FileReader reader = Over({'P', 'Q', 'X', 0, 3, 4, 0xFF});
    EXPECT_TRUE(reader.ReadRecord(tag, first, second));
    EXPECT_EQ(tag, "PQX");
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 4);
    FileReader exact = Over({'T', 0, 1, 2});
    // The last record is read in full and still gives false, so a loop that stops on false must
    // handle the record it has just received.
    EXPECT_FALSE(exact.ReadRecord(tag, first, second));  // nothing after the record
    EXPECT_EQ(tag, "T");
}

// A file system in memory, standing in for the package layer.
class MemorySource : public FileDataSource {
public:
    // Maps a name to its bytes and its file time. Names are compared exactly, letter case
    // included.
    std::map<std::string, std::pair<std::vector<uint8_t>, uint64_t>> files;
    bool Exists(const std::string& name) override { return files.count(name) != 0; }
    // A name not in the map has time 0, older than the times the test gives its files.
    uint64_t GetFileTime(const std::string& name) override {
        auto it = files.find(name);
        return it == files.end() ? 0 : it->second.second;
    }
    // A missing file gives the same empty reader as a file of no bytes; only Exists tells them
    // apart.
    FileReader Open(const std::string& name) override {
        auto it = files.find(name);
        return it == files.end() ? FileReader() : FileReader::FromBytes(it->second.first);
    }
};

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_Dir + "/data");
        m_Root = DataRootNode().GetFullPath();
    }
    // Drops the instance with its data source and folders, so the next test starts with a new one.
    void TearDown() override { FileManager::DestroyInstance(); }

    // The order of these members matters: the guard needs m_Dir and m_Dir needs the folder. They
    // are destroyed in reverse, so the guard goes before the temporary folder does.
    TempFolder m_Folder{"tolvenar_files"};
    const std::string m_Dir = m_Folder.Path();
    DataRootGuard m_DataRoot{m_Dir + "/data"};
    std::string m_Root;
};

TEST_F(FileManagerTest, ReadsThroughTheDataSource) {
    MemorySource source;
    source.files["a.bin"] = {{1, 2, 3}, 100};
    source.files["b.bin"] = {{}, 200};
    FileManager& files = FileManager::Instance();
    files.SetDataSource(&source);

    auto reader = files.OpenReader("a.bin");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Size(), 3u);
    auto missing = files.OpenReader("none.bin");
    ASSERT_TRUE(missing);  // a reader with no data, not none
    EXPECT_FALSE(missing->HasMore());
    EXPECT_TRUE(files.FileExists("b.bin"));
    EXPECT_FALSE(files.FileExists("none.bin"));

    // Equal times count as newer: 100 against 100 is true.
    EXPECT_TRUE(files.IsNewer("a.bin", "a.bin"));
    EXPECT_TRUE(files.IsNewer("b.bin", "a.bin"));
    EXPECT_FALSE(files.IsNewer("a.bin", "b.bin"));
    EXPECT_FALSE(files.IsNewer("none.bin", "a.bin"));
    // The source is a local of this test and is gone before TearDown runs, so the manager must let
    // go of it here.
    files.SetDataSource(nullptr);
}

TEST_F(FileManagerTest, WritesBelowTheDataRootOnly) {
    FileManager& files = FileManager::Instance();
    // The last part of the path is taken as a file name: only the folders above it are made.
    files.CreateFolders(m_Root + "A\\B\\C\\file.bin");
    EXPECT_TRUE(fs::is_directory(m_Dir + "/data/A/B/C"));
    EXPECT_FALSE(fs::exists(m_Dir + "/data/A/B/C/file.bin"));

    // Nothing has made Out\Deep before this, so opening for writing creates the folders it needs.
    auto handle = files.OpenForWrite(m_Root + "Out\\Deep\\x.bin");
    ASSERT_TRUE(files.IsWriteStreamGood());
    handle->GetStream().write("\x01\x02\x03", 3);
    // Closing comes before the read below, since bytes still in the stream's buffer would not be
    // on disk yet.
    files.CloseWrite(std::move(handle));
    auto reader = files.OpenReader(m_Root + "out\\deep\\X.BIN");  // from disk, any case
    EXPECT_EQ(reader->Size(), 3u);
    EXPECT_TRUE(files.FileExists(m_Root + "Out\\Deep\\x.bin"));
    EXPECT_TRUE(files.IsNewer(m_Root + "Out\\Deep\\x.bin", m_Root + "Out\\none.bin"));

    // Absolute paths in each form (a Linux path, the same with backslashes, a drive letter)
    // and climbs out of the data root.
    std::string backslashed = m_Dir;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // A climb is judged by where it ends: in the second path the first ".." only returns from A to
    // the root, and the next one leaves it.
    const std::string refused[] = {m_Root + "..\\escape.bin", m_Root + "A\\..\\..\\escape.bin",
                                   m_Dir + "/escape.bin",     backslashed + "\\escape.bin",
                                   "C:\\escape.bin",          "..\\escape.bin"};
    for (const std::string& path : refused) {
        auto bad = files.OpenForWrite(path);
        EXPECT_FALSE(files.IsWriteStreamGood()) << path;
        files.CloseWrite(std::move(bad));
        EXPECT_TRUE(files.IsWriteStreamGood());  // closing resets the error states
        // With the refused path used as a folder, CreateFolders has to turn it down by itself,
        // without OpenForWrite in front of it.
        files.CreateFolders(path + "\\sub\\f.bin");
    }
    EXPECT_FALSE(fs::exists(m_Dir + "/escape.bin"));
    // The data folder must be the only entry. Counting also catches a file made under an odd name,
    // since a backslash is an ordinary character in a Linux file name.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir), fs::directory_iterator()), 1);

    // The temporary stream closes at the end of this statement, so the file is complete before the
    // delete is tried.
    std::ofstream(m_Dir + "/outside.bin") << "x";
    EXPECT_FALSE(files.DeleteFile(m_Root + "..\\outside.bin"));
    EXPECT_TRUE(fs::exists(m_Dir + "/outside.bin"));
    EXPECT_TRUE(files.DeleteFile(m_Root + "Out\\Deep\\x.bin"));
    // Deleting a file that is already gone reports false.
    EXPECT_FALSE(files.DeleteFile(m_Root + "Out\\Deep\\x.bin"));
}

TEST_F(FileManagerTest, FailedOpenIsReported) {
    FileManager& files = FileManager::Instance();
    // The path lies inside the data root, so here it is the open itself that fails and not the
    // path check.
    fs::create_directories(m_Dir + "/data/Folder");
    auto handle = files.OpenForWrite(m_Root + "Folder");  // a folder cannot be opened
    EXPECT_FALSE(files.IsWriteStreamGood());
    files.CloseWrite(std::move(handle));
}

TEST_F(FileManagerTest, CompiledAssetPaths) {
    DirectoryNode ov("OV", &DataRootNode());
    DirectoryNode globals("Globals", &ov);
    DirectoryNode level("Level1", &ov);
    FileManager& files = FileManager::Instance();
    files.SetCompiledAssetFolders(&globals, &level);

    std::string source = m_Root + "OV\\Globals\\Models\\tank.x";
    // The result is the chosen folder, then CompiledAssets, then the source's path below the data
    // root, with the given name and extension in place of its own.
    EXPECT_EQ(files.CompileAssetPath(source, "global", "tank", "pqx"),
              globals.GetFullPath() + "CompiledAssets\\OV\\Globals\\Models\\tank.pqx");
    EXPECT_EQ(files.CompileAssetPath(source, "level1", "turret", "pqx"),
              level.GetFullPath() + "CompiledAssets\\OV\\Globals\\Models\\turret.pqx");
    // The pack name selects the global folder too. This call takes no asset name, so the file
    // keeps the source's own, tank.
    EXPECT_EQ(files.GetCompiledAssetPath(source, "pack_global_2", "sig"),
              globals.GetFullPath() + "CompiledAssets\\OV\\Globals\\Models\\tank.sig");
    EXPECT_EQ(files.GetCompiledAssetPath("short.x", "global", "pqx"), "");
    EXPECT_EQ(files.CompileAssetPath("tank", "global", "tank", "pqx"), "");
    // A source outside the data root has no compiled file, however long its path.
    const std::string outside = "/elsewhere/" + std::string(m_Root.size(), 'x') + "/tank.x";
    EXPECT_EQ(files.CompileAssetPath(outside, "global", "tank", "pqx"), "");
    // The root in another letter case or with forward slashes is still the root.
    std::string forward = source;
    for (char& c : forward)
        if (c == '\\') c = '/';
    // Only the comparison with the root ignores the kind of slash; the part below it is copied as
    // written, so its forward slashes stay.
    EXPECT_EQ(files.CompileAssetPath(forward, "global", "tank", "pqx"),
              globals.GetFullPath() + "CompiledAssets\\OV/Globals/Models/tank.pqx");
}

}  // namespace

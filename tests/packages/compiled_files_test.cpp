// Where compiled files go and when they are taken: the installation first, else the user's
// copy in the program's cache folder, which is read first; nowhere said once; and a compiled
// file used only while its record matches its bytes and its sources as they stand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "packages/CompiledFiles.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The members are public because the spoiling lambdas below reach them through a CompiledFilesTest
// reference, which protected access would refuse from within a derived test class.
class CompiledFilesTest : public ::testing::Test {
public:
    // The data root already points at m_Root here, since m_Guard is built with the fixture, so
    // names made from DataRootNode lie in the temporary folder.
    void SetUp() override {
        fs::create_directories(m_Root.Path() + "/Models");
        std::ofstream(m_Root.Path() + "/Models/cairn.x") << "xof 0303txt 0032\n";
        setenv("TOLVENAR_CACHE_DIR", m_Cache.Path().c_str(), 1);
        // The notice about having nowhere to write is given once per process; forgetting it lets
        // each test start as a new run would, whatever ran before it.
        compiledfiles::ForgetSaid();
        m_Sources.files = {DataRootNode().GetFullPath() + "Models\\cairn.x"};
    }
    // The variable belongs to the whole process, so it is put back for the tests that follow. An
    // empty saved value means that it is unset again.
    void TearDown() override {
        if (m_SavedCache.empty())
            unsetenv("TOLVENAR_CACHE_DIR");
        else
            setenv("TOLVENAR_CACHE_DIR", m_SavedCache.c_str(), 1);
    }
    // The data name of the compiled file below the data root.
    std::string Installed() const {
        return DataRootNode().GetFullPath() + "Level\\CompiledAssets\\cairn.qmm";
    }
    // The same file as Installed(), spelt with forward slashes for the standard library, which
    // does not take a backslash as a separator on Linux.
    std::string InstalledPath() const { return m_Root.Path() + "/Level/CompiledAssets/cairn.qmm"; }
    // A file that cannot be opened reads as an empty string.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Reads into a new vector each time and copies it out whatever the result, so bytes never
    // keeps the contents of an earlier call: after a refusal it shows just what ReadCurrent left.
    compiledfiles::Found ReadBack(std::string& bytes, std::string* why = nullptr) const {
        std::vector<uint8_t> read;
        const compiledfiles::Found found =
            compiledfiles::ReadCurrent(Installed(), m_Sources, read, why);
        bytes.assign(read.begin(), read.end());
        return found;
    }

    // Read while the fixture is built, before SetUp replaces the variable.
    std::string m_SavedCache =
        std::getenv("TOLVENAR_CACHE_DIR") ? std::getenv("TOLVENAR_CACHE_DIR") : "";
    TempFolder m_Root{"compiledroot"};
    TempFolder m_Cache{"compiledcache"};
    // Declared after m_Root because it takes that folder's path; for the same reason it is
    // destroyed before the folder is.
    DataRootGuard m_Guard{m_Root.Path()};
    compiledfiles::Sources m_Sources;
};

}  // namespace

TEST_F(CompiledFilesTest, TheInstallationFirstElseTheUsersCopyWhichIsReadFirst) {
    const std::string copy = compiledfiles::UserCopyPath(Installed());
    ASSERT_FALSE(copy.empty());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // What lies between the prefix and the tail checked next is left open.
    EXPECT_EQ(copy.rfind(m_Cache.Path() + "/compiled/", 0), 0u) << copy;
    EXPECT_NE(copy.find("/Level/CompiledAssets/cairn.qmm"), std::string::npos) << copy;
    // A name outside the data root has no place in the cache and gives an empty path.
    EXPECT_TRUE(compiledfiles::UserCopyPath("/elsewhere/cairn.qmm").empty());

    // A writable installation takes the file and its record.
    EXPECT_EQ(compiledfiles::Write(Installed(), "first", m_Sources),
              compiledfiles::WrittenTo::kInstallation);
    EXPECT_EQ(Read(InstalledPath()), "first");
    std::string bytes;
    EXPECT_EQ(ReadBack(bytes), compiledfiles::Found::kCurrent);
    EXPECT_EQ(bytes, "first");

    // An installation whose folder cannot be made (a file stands in its place): the user's copy.
    fs::remove_all(m_Root.Path() + "/Level");
    // A plain file named Level stops the folder from being made even when the tests run as root,
    // whom missing write permission would not stop.
    std::ofstream(m_Root.Path() + "/Level") << "in the way";
    EXPECT_EQ(compiledfiles::Write(Installed(), "second", m_Sources),
              compiledfiles::WrittenTo::kUserCopy);
    EXPECT_EQ(Read(copy), "second");
    // The installed "first" went with the Level folder, so these bytes can come from the user's
    // copy alone.
    EXPECT_EQ(ReadBack(bytes), compiledfiles::Found::kCurrent);
    EXPECT_EQ(bytes, "second");

    // The installation writable again: it takes the next file, and the old copy goes.
    fs::remove(m_Root.Path() + "/Level");
    EXPECT_EQ(compiledfiles::Write(Installed(), "third", m_Sources),
              compiledfiles::WrittenTo::kInstallation);
    // As the user's copy is read before the installation, a leftover "second" would hide the newer
    // "third".
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(ReadBack(bytes), compiledfiles::Found::kCurrent);
    EXPECT_EQ(bytes, "third");
}

TEST_F(CompiledFilesTest, NowhereToWriteIsSaidOnceForTheRun) {
    std::ofstream(m_Root.Path() + "/Level") << "in the way";
    const std::string blocker = m_Cache.Path() + "/blocker";
    std::ofstream(blocker) << "in the way";
    // The cache folder would have to lie below a plain file, so it cannot be made either and both
    // destinations fail.
    setenv("TOLVENAR_CACHE_DIR", (blocker + "/cache").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(compiledfiles::Write(Installed(), "bytes", m_Sources),
              compiledfiles::WrittenTo::kNowhere);
    EXPECT_EQ(compiledfiles::Write(Installed(), "bytes", m_Sources),
              compiledfiles::WrittenTo::kNowhere);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("Compiled files cannot be written: "), 0u) << said;
    // The search from position 1 skips the notice found at the start; finding no other shows that
    // the second Write was silent.
    EXPECT_EQ(said.find("Compiled files", 1), std::string::npos) << said;
    EXPECT_NE(said.find("made in memory"), std::string::npos) << said;
    std::string bytes;
    // With neither file written the answer is kMissing; kStale is kept for a file that is there
    // but cannot be taken.
    EXPECT_EQ(ReadBack(bytes), compiledfiles::Found::kMissing);
}

TEST_F(CompiledFilesTest, AFileIsTakenOnlyWhileItsRecordMatchesItsBytesAndItsSources) {
    const std::string written = "compiled bytes of the cairn";
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas can capture nothing and get the fixture as an
        // argument instead.
        void (*spoil)(CompiledFilesTest&, const std::string& file);
        const char* why;
    };
    const Case cases[] = {
        {"a bit flipped",
         [](CompiledFilesTest&, const std::string& file) {
             std::string bytes = Read(file);
             // Turns the 'p' of "compiled" (0x70) into 't' (0x74). The length stays the same, so
             // comparing sizes would not notice.
             bytes[3] = char(bytes[3] ^ 4);
             std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
         },
         "does not match its record"},
        {"cut",
         [](CompiledFilesTest&, const std::string& file) {
             // One byte less, and one byte more in the next case: the contents that remain are
             // right, but the file as a whole is not.
             const std::string bytes = Read(file);
             std::ofstream(file, std::ios::binary | std::ios::trunc)
                 << bytes.substr(0, bytes.size() - 1);
         },
         "does not match its record"},
        {"grown",
         [](CompiledFilesTest&, const std::string& file) {
             std::ofstream(file, std::ios::binary | std::ios::app) << 'x';
         },
         "does not match its record"},
        {"without its record",
         [](CompiledFilesTest&, const std::string& file) { fs::remove(file + ".rec"); },
         "has no record"},
        {"its source replaced by an older copy",
         [](CompiledFilesTest& t, const std::string&) {
             // The new text comes with a time one day back, so a test that asks only whether the
             // source is newer than the compiled file would let it pass.
             const std::string source = t.m_Root.Path() + "/Models/cairn.x";
             std::ofstream(source, std::ios::binary | std::ios::trunc)
                 << "xof 0303txt 0032 older\n";
             fs::last_write_time(source, fs::file_time_type::clock::now() - std::chrono::hours(24));
         },
         "another version of its source"},
        {"its source gone",
         [](CompiledFilesTest& t, const std::string&) {
             // A source that is missing counts as changed, even though the compiled file and its
             // record are intact.
             fs::remove(t.m_Root.Path() + "/Models/cairn.x");
         },
         "another version of its source"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases leave the source altered or gone, so each round puts it back before Write
        // records it.
        std::ofstream(m_Root.Path() + "/Models/cairn.x", std::ios::trunc) << "xof 0303txt 0032\n";
        ASSERT_EQ(compiledfiles::Write(Installed(), written, m_Sources),
                  compiledfiles::WrittenTo::kInstallation);
        std::string bytes, why;
        // Proves the file was good before the spoiling, so the refusal below has the spoiling as
        // its cause.
        ASSERT_EQ(ReadBack(bytes), compiledfiles::Found::kCurrent);
        c.spoil(*this, InstalledPath());
        EXPECT_EQ(ReadBack(bytes, &why), compiledfiles::Found::kStale);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_TRUE(bytes.empty());
    }
    // Another object's file, record and all, is made from another source.
    compiledfiles::Sources others;
    // Here bytes and record agree with each other; the file is refused because the record was made
    // for other.x while m_Sources names cairn.x.
    others.files = {"Models\\other.x"};
    ASSERT_EQ(compiledfiles::Write(Installed(), "the other's bytes", others),
              compiledfiles::WrittenTo::kInstallation);
    std::string bytes;
    EXPECT_EQ(ReadBack(bytes), compiledfiles::Found::kStale);
    // A signature of source data that is no file counts like a source.
    compiledfiles::Sources signed1, signed2;
    // No source files are listed, so the signature alone decides: the file written with 7 is
    // current for 7 and stale for 8.
    signed1.hasSignature = signed2.hasSignature = true;
    signed1.signature = 7;
    signed2.signature = 8;
    ASSERT_EQ(compiledfiles::Write(Installed(), written, signed1),
              compiledfiles::WrittenTo::kInstallation);
    std::vector<uint8_t> read;
    EXPECT_EQ(compiledfiles::ReadCurrent(Installed(), signed1, read),
              compiledfiles::Found::kCurrent);
    EXPECT_EQ(compiledfiles::ReadCurrent(Installed(), signed2, read), compiledfiles::Found::kStale);
}

// What a killed run left of a temporary file below the compiled folders (the installation's and
// the user's copy, however deep) goes; the compiled files themselves stay.
TEST_F(CompiledFilesTest, LeftoverTemporariesOfTheCompiledFoldersGo) {
    // Leaves a real compiled file beside the leftovers, to show that the clearing passes it by.
    ASSERT_EQ(compiledfiles::Write(Installed(), "kept", m_Sources),
              compiledfiles::WrittenTo::kInstallation);
    const std::string deep = m_Root.Path() + "/Level/CompiledAssets/Models/Far";
    fs::create_directories(deep);
    const std::string copyFolder =
        fs::path(compiledfiles::UserCopyPath(Installed())).parent_path().string();
    // The Write above went to the installation, so the user's copy folder has to be made by hand.
    fs::create_directories(copyFolder);
    // Each name is a dot, the compiled file's name, ".tmp-" and six letters or digits.
    const std::vector<std::string> leftovers = {
        m_Root.Path() + "/Level/CompiledAssets/.cairn.qmm.tmp-aB3dE9",
        deep + "/.far.qmm.tmp-ZZ99zz", copyFolder + "/.cairn.qmm.tmp-000000"};
    for (const std::string& path : leftovers) std::ofstream(path) << "cut";
    // "short" has five characters after ".tmp-" instead of six. The file lies in the same folder
    // as a leftover that goes, so its name alone must save it.
    const std::string unrelated = deep + "/.far.qmm.tmp-short";
    std::ofstream(unrelated) << "not one of ours";
    // Only the installation's folder is passed, but the count of 3 takes in the user's copy: two
    // leftovers below the installation, one of them in a deeper folder, and one in the cache.
    EXPECT_EQ(compiledfiles::RemoveLeftoverTemporaries(DataRootNode().GetFullPath() +
                                                       "Level\\CompiledAssets\\"),
              3);
    for (const std::string& path : leftovers) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(unrelated));
    EXPECT_TRUE(fs::exists(InstalledPath()));
}

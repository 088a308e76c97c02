// Every file the game writes for the user goes through the one whole-file writer. A full disk
// (here a file-size limit) leaves the old file as it was and no temporary file beside it, and is
// said in one line naming the file and the system's reason; the game goes on. A writer killed
// between writing and renaming leaves no file under the final name. A cache is replaced the same
// way, without waiting for the disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/PngFile.h"
#include "app/ProfileList.h"
#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "app/window/RegistryKey.h"
#include "game/PlayerProfile.h"
#include "game/SaveGameManager.h"
#include "packages/CompressedScript.h"
#include "platform/os/AtomicFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string WholeFilesReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WholeFilesWriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A picture of two colours, big enough that writing it takes a while.
std::vector<uint8_t> Picture(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t((i * 2654435761u) >> 24);
    return rgb;
}

class WholeFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* docs = getenv("TOLVENAR_DOCUMENTS")) m_SavedDocuments = docs;
        setenv("TOLVENAR_DOCUMENTS", Docs().c_str(), 1);
        fs::create_directories(UserFolder() + "/Settings");
        fs::create_directories(UserFolder() + "/Profiles");
        fs::create_directories(UserFolder() + "/Saves");
        fs::create_directories(UserFolder() + "/Screenshots");
        SaveGameManager::DestroyInstance();
        SaveGameManager::Instance()->SetSavesFolder(UserFolder() + "/Saves");
    }
    void TearDown() override {
        SaveGameManager::DestroyInstance();
        Settings::DestroyInstance();
        if (m_SavedDocuments.empty())
            unsetenv("TOLVENAR_DOCUMENTS");
        else
            setenv("TOLVENAR_DOCUMENTS", m_SavedDocuments.c_str(), 1);
    }

    std::string Docs() const { return m_Home.Path() + "/Documents"; }
    std::string UserFolder() const { return Docs() + "/Tolvenar/OVS"; }

    TempFolder m_Home{"wholefiles"};
    std::string m_SavedDocuments;
};

}  // namespace

TEST_F(WholeFilesTest, AFullDiskLeavesEveryUserFileAsItWasAndSaysSo) {
    ProfileList profiles;
    profiles.SetProfilesFolder(UserFolder() + "/Profiles");
    ASSERT_EQ(profiles.CreateProfile("Ysolde", false), ProfileList::CREATE_OK);
    RegistryKey* key = nullptr;
    RegistryKey::Open("Tolvenar\\Window", key);
    ASSERT_NE(key, nullptr);
    const std::unique_ptr<RegistryKey> keyOwner(key);
    SaveGameInfo record;
    record.displayName = "Fenmoor, the causeway";
    record.fileName = "Fenmoor_0001";
    record.profileName = "Ysolde";

    struct Writer {
        const char* name;
        std::string file;  // below the user's folder
        std::function<bool()> write;
        std::string old = "the user's old bytes, which must survive";
    };
    const Writer writers[] = {
        {"settings", "Settings/global.settings",
         [&] { return SaveSettings(UserFolder() + "/Settings/", false); }},
        {"profile", "Profiles/Ysolde",
         [&] { return profiles.SaveProfile(profiles.GetProfile(0)); }},
        // A store is read before it is written: the old one must be a store.
        {"registry", "Settings/registry.values", [&] { return key->WriteInt("Left", 640); },
         "tolvenar-registry 1\nkey\tTolvenar\\\\Window\n"},
        {"screenshot", "Screenshots/ovs_hires_32x32_000.png",
         [&] {
             std::string error;
             return WritePngRgb(UserFolder() + "/Screenshots/ovs_hires_32x32_000.png", 32, 32,
                                Picture(32, 32), error);
         }},
        {"save record", "Saves/Fenmoor_0001.SAV",
         [&] { return SaveGameManager::Instance()->WriteSaveInfo(record, "Fenmoor_0001.SAV"); }},
        {"saved state", "Saves/Fenmoor_0001",
         [&] {
             return CompressScriptText("class_GameSession:\n{\n}\n",
                                       UserFolder() + "/Saves/Fenmoor_0001");
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const std::string path = UserFolder() + "/" + w.file;
        const std::string folder = fs::path(path).parent_path().string();
        const std::string& old = w.old;
        WholeFilesWriteFile(path, old);
        const std::vector<std::string> before = FilesIn(folder);
        bool written = true;
        std::string said;
        {
            StderrCapture capture;
            FileSizeLimit full;
            written = w.write();
            said = capture.Text();
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(WholeFilesReadFile(path), old);
        EXPECT_EQ(FilesIn(folder), before);  // no temporary file left beside it
        EXPECT_EQ(said, "Cannot write " + path + ": File too large; the file is as it was\n");

        // Room again: the same write goes through.
        EXPECT_TRUE(w.write());
        EXPECT_NE(WholeFilesReadFile(path), old);
        EXPECT_EQ(FilesIn(folder), before);
    }
}

// A cache (the compiled terrain) is not flushed before it is put in place; it is replaced whole
// all the same, and a failed write leaves the old one and no temporary file.
TEST_F(WholeFilesTest, ACacheIsReplacedWholeWithoutWaitingForTheDisk) {
    const std::string folder = UserFolder() + "/Cache";
    const std::string path = folder + "/Level_Fenmoor.compiledterrain";
    for (plat::Durability durability : {plat::Durability::kFlushed, plat::Durability::kCache}) {
        SCOPED_TRACE(durability == plat::Durability::kCache ? "a cache" : "a user's file");
        WholeFilesWriteFile(path, "CompiledTerrain 1 1\n");
        std::string said;
        {
            StderrCapture capture;
            FileSizeLimit full;
            EXPECT_FALSE(plat::WriteFileAtomically(path, "CompiledTerrain 4027145009 12\n",
                                                   durability));
            said = capture.Text();
        }
        EXPECT_EQ(WholeFilesReadFile(path), "CompiledTerrain 1 1\n");
        EXPECT_EQ(said, "Cannot write " + path + ": File too large; the file is as it was\n");
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{fs::path(path).filename()});

        EXPECT_TRUE(plat::WriteFileAtomically(path, "CompiledTerrain 4027145009 12\n", durability));
        EXPECT_EQ(WholeFilesReadFile(path), "CompiledTerrain 4027145009 12\n");
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{fs::path(path).filename()});
    }
}

TEST_F(WholeFilesTest, AWriteThatFindsNoFolderSaysSo) {
    const std::string path = UserFolder() + "/Missing/ovs_hires_32x32_000.png";
    std::string error;
    StderrCapture capture;
    EXPECT_FALSE(WritePngRgb(path, 32, 32, Picture(32, 32), error));
    EXPECT_EQ(capture.Text(),
              "Cannot write " + path + ": No such file or directory; no file was written\n");
    EXPECT_EQ(error, "No such file or directory");
}

TEST_F(WholeFilesTest, AScreenshotWriterKilledMidWriteLeavesNoPictureUnderItsName) {
    const std::string folder = UserFolder() + "/Screenshots";
    for (bool oldPicture : {false, true}) {
        SCOPED_TRACE(oldPicture ? "over an older picture" : "a new picture");
        const std::string path = folder + "/ovs_hires_4096x3072_000.png";
        if (oldPicture) WholeFilesWriteFile(path, "an older picture");
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // A picture large enough that its encoding takes far longer than the watch below.
            std::string error;
            WritePngRgb(path, 4096, 3072, Picture(4096, 3072), error);
            _exit(0);
        }
        // Killed as soon as its temporary file exists: between the first write and the rename.
        bool seen = false;
        for (int i = 0; i < 20000 && !seen; ++i) {
            for (const std::string& name : FilesIn(folder))
                seen = seen || plat::IsAtomicTemporaryName(name);
            if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(seen);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it could be killed";

        if (oldPicture)
            EXPECT_EQ(WholeFilesReadFile(path), "an older picture");
        else
            EXPECT_FALSE(fs::exists(path));
        // The temporary file it left goes at the next start.
        EXPECT_EQ(plat::RemoveLeftoverTemporaries(folder), 1);
        EXPECT_EQ(FilesIn(folder), oldPicture ? std::vector<std::string>{fs::path(path).filename()}
                                              : std::vector<std::string>{});
        fs::remove(path);
    }
}

// Save-game records: the 160-byte form, a profile's records newest first, and deleting a
// profile's saves without touching another's.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/SaveGameManager.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Each test runs on a manager of its own over a real "Saves" folder on disk, one level below the
// temporary folder. That leaves room beside "Saves" for files that deleting must not reach.
class SaveGames : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager is one shared instance, so dropping it first keeps an earlier test's folder,
        // record list and developer-user mode out of this one.
        SaveGameManager::DestroyInstance();
        m_Saves = m_Folder.Path() + "/Saves";
        fs::create_directories(m_Saves);
        Manager()->SetSavesFolder(m_Saves);
    }
    void TearDown() override { SaveGameManager::DestroyInstance(); }
    static SaveGameManager* Manager() { return SaveGameManager::Instance(); }

    // A full save's three files.
    void MakeSave(const std::string& file, const std::string& profile, int day, int hour) {
        // Month and year are fixed, and minute and second keep their defaults, so day and then
        // hour alone decide how two of these saves sort.
        SaveGameInfo info;
        info.displayName = "*" + file;
        info.fileName = file;
        info.profileName = profile;
        info.kind = 1;
        info.day = day;
        info.month = 3;
        info.year = 2026;
        info.hour = hour;
        // A failed ASSERT here leaves only this helper; the calling test still runs on.
        ASSERT_TRUE(Manager()->WriteSaveInfo(info, file + ".SAV"));
        std::ofstream(m_Saves + "/" + file) << "state";
        std::ofstream(m_Saves + "/" + file + ".DDS") << "picture";
    }
    bool Exists(const std::string& name) const { return fs::exists(m_Saves + "/" + name); }

    TempFolder m_Folder;
    std::string m_Saves;
};

TEST_F(SaveGames, TheRecordIsOneFixedBlock) {
    SaveGameInfo info;
    // 60 characters go into a 48-byte field: 47 are kept and byte 47 stays zero.
    info.displayName = std::string(60, 'd');
    info.fileName = "Outpost 001";
    info.profileName = "Bartholomew Quince";  // 18 characters: cut to 15
    info.kind = 1;
    info.levelId = 7;
    info.difficulty = 2;
    info.health = 0.75f;
    info.totalCampaignScore = -3;
    info.year = 2026;
    info.second = 59;
    uint8_t bytes[SaveGameInfo::kSize];
    info.ToBytes(bytes);
    EXPECT_EQ(bytes[47], 0);  // the display name keeps its terminator
    EXPECT_EQ(bytes[46], 'd');
    // The texts take 48 + 48 + 16 = 112 bytes, so the numbers start at 112, four bytes each: level
    // at 116, score at 128, second at 156, ending at 160.
    EXPECT_EQ(bytes[112], 1);
    EXPECT_EQ(bytes[116], 7);
    // -3 is FD FF FF FF with the lowest byte first, so this one byte shows both the byte order and
    // that the sign is kept.
    EXPECT_EQ(bytes[128], 0xFD);
    EXPECT_EQ(bytes[156], 59);
    SaveGameInfo back;
    back.FromBytes(bytes);
    EXPECT_EQ(back.displayName, std::string(47, 'd'));
    EXPECT_EQ(back.fileName, "Outpost 001");
    EXPECT_EQ(back.profileName, "Bartholomew Qui");
    EXPECT_EQ(back.levelId, 7);
    EXPECT_EQ(back.health, 0.75f);
    EXPECT_EQ(back.totalCampaignScore, -3);
    EXPECT_EQ(back.year, 2026);
}

// A file whose text fields fill their whole width: the last byte of each is taken as the
// terminator, so the record read writes back as it was read.
TEST_F(SaveGames, TextsWithoutTerminatorReadAsTheyWriteBack) {
    uint8_t bytes[SaveGameInfo::kSize];
    std::memset(bytes, 'x', sizeof bytes);
    SaveGameInfo info;
    info.FromBytes(bytes);
    EXPECT_EQ(info.displayName, std::string(47, 'x'));
    EXPECT_EQ(info.fileName, std::string(47, 'x'));
    EXPECT_EQ(info.profileName, std::string(15, 'x'));
    uint8_t written[SaveGameInfo::kSize];
    info.ToBytes(written);
    SaveGameInfo back;
    back.FromBytes(written);
    EXPECT_EQ(back.displayName, info.displayName);
    EXPECT_EQ(back.fileName, info.fileName);
    EXPECT_EQ(back.profileName, info.profileName);
}

TEST_F(SaveGames, AProfilesRecordsNewestFirst) {
    // Written in neither date order nor its reverse. "Late" has the smallest hour but the latest
    // day, so it comes first only if day outranks hour; "Early" and "Middle" share a day and are
    // split by hour.
    MakeSave("Early", "Mara", 2, 10);
    MakeSave("Late", "Mara", 4, 9);
    MakeSave("Middle", "Mara", 2, 23);
    MakeSave("Other", "Osric", 5, 0);
    std::ofstream(m_Saves + "/Broken.SAV") << "short";
    ASSERT_EQ(Manager()->EnumerateSaves("Mara"), 3u);
    EXPECT_EQ(Manager()->GetRecords()[0].fileName, "Late");
    EXPECT_EQ(Manager()->GetRecords()[1].fileName, "Middle");
    EXPECT_EQ(Manager()->GetRecords()[2].fileName, "Early");
    Manager()->SetDeveloperUser(true);
    // The fourth is Osric's record; the five-byte "Broken.SAV" is still left out.
    EXPECT_EQ(Manager()->EnumerateSaves("Mara"), 4u);
}

TEST_F(SaveGames, DeletingAProfilesSavesLeavesOtherProfilesSaves) {
    MakeSave("Mine", "Mara", 1, 1);
    MakeSave("Theirs", "Osric", 1, 2);
    // Also in developer-user mode, where the list holds every profile's records.
    Manager()->SetDeveloperUser(true);
    EXPECT_TRUE(Manager()->DeleteAllSaves("Mara"));
    EXPECT_FALSE(Exists("Mine.SAV"));
    EXPECT_FALSE(Exists("Mine"));
    EXPECT_FALSE(Exists("Mine.DDS"));
    EXPECT_TRUE(Exists("Theirs.SAV"));
    EXPECT_TRUE(Exists("Theirs"));
    // The list ends up empty although Osric's record is still on disk, so it must be enumerated
    // again before use.
    EXPECT_TRUE(Manager()->GetRecords().empty());
    // A profile with no saves counts as success.
    EXPECT_TRUE(Manager()->DeleteAllSaves("Nobody"));
}

TEST_F(SaveGames, ARecordNamingAFileOutsideTheFolderDeletesNothingThere) {
    const std::string outside = m_Folder.Path() + "/Keep";
    std::ofstream(outside) << "precious";
    std::ofstream(outside + ".SAV") << "precious";
    SaveGameInfo info;
    // From "Saves" this name leads to the "Keep" files made above, while the record itself lies
    // inside the folder as "Evil.SAV".
    info.fileName = "../Keep";
    info.profileName = "Mara";
    ASSERT_TRUE(Manager()->WriteSaveInfo(info, "Evil.SAV"));
    EXPECT_TRUE(Manager()->DeleteAllSaves("Mara"));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(outside + ".SAV"));
    std::string path;
    // Refused are the empty name, both dot names, and either kind of slash.
    for (const char* name : {"", ".", "..", "a/b", "a\\b"})
        EXPECT_FALSE(Manager()->SavesPath(name, path)) << name;
}

}  // namespace

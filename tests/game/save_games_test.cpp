// Save games: the record byte for byte, Save's results and names, reading a record back, the
// level-start numbers, loading the newest save, and the names that must never leave the
// "Saves" folder.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "core/ByteOrder.h"
#include "platform/os/AtomicFile.h"
#include "save_support.h"

namespace {

using save_test::SaveTest;
using save_test::SetTime;
namespace fs = std::filesystem;

// The record as the table lays it out, built here field by field rather than by the writer.
std::vector<uint8_t> TableRecord() {
    std::vector<uint8_t> bytes(160, 0);
    auto text = [&](size_t offset, const char* value) {
        std::memcpy(bytes.data() + offset, value, std::strlen(value));
    };
    auto number = [&](size_t offset, uint32_t value) { PutLE32(bytes.data() + offset, value); };
    text(0, "*Harrow Gate 21:04:09 30/11/2025");
    text(48, "Harrow Gate 21_04_09 30_11_2025");
    text(96, "Osric");
    number(112, 1);           // full save
    number(116, 5);           // level
    number(120, 3);           // difficulty
    number(124, 0x3F400000);  // health 0.75
    number(128, 123456);
    number(132, 321);
    number(136, 30);
    number(140, 11);
    number(144, 2025);
    number(148, 21);
    number(152, 4);
    number(156, 9);
    return bytes;
}

TEST_F(SaveTest, TheRecordFileIsTheTableByteForByte) {
    Touch("Harrow Gate 21_04_09 30_11_2025.SAV",
          std::string(reinterpret_cast<const char*>(TableRecord().data()), 160));
    m_Host.profile = nullptr;
    Manager()->SetDeveloperUser(true);
    SaveGameInfo info;
    ASSERT_EQ(Manager()->GetSaveInfo("Harrow Gate 21_04_09 30_11_2025", info), 0);
    EXPECT_EQ(info.displayName, "*Harrow Gate 21:04:09 30/11/2025");
    EXPECT_EQ(info.fileName, "Harrow Gate 21_04_09 30_11_2025");
    EXPECT_EQ(info.profileName, "Osric");
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(info.levelId, 5);
    EXPECT_EQ(info.difficulty, 3);
    EXPECT_EQ(info.health, 0.75f);
    EXPECT_EQ(info.totalCampaignScore, 123456);
    EXPECT_EQ(info.totalCampaignBugsKilled, 321);
    EXPECT_EQ(std::vector<int>({info.day, info.month, info.year, info.hour, info.minute,
                                info.second}),
              std::vector<int>({30, 11, 2025, 21, 4, 9}));
    // And the writer gives back exactly those bytes.
    uint8_t written[SaveGameInfo::kSize];
    info.ToBytes(written);
    EXPECT_EQ(std::vector<uint8_t>(written, written + 160), TableRecord());
}

TEST_F(SaveTest, TextFieldsWithoutTheirTerminatorKeepTheirLimit) {
    std::vector<uint8_t> bytes(160, 'n');
    PutLE32(bytes.data() + 112, 1);
    SaveGameInfo info;
    info.FromBytes(*reinterpret_cast<const uint8_t(*)[160]>(bytes.data()));
    EXPECT_EQ(info.displayName, std::string(47, 'n'));
    EXPECT_EQ(info.fileName, std::string(47, 'n'));
    EXPECT_EQ(info.profileName, std::string(15, 'n'));
}

TEST_F(SaveTest, AQuickSaveIsNamedAfterTheLevelAndTheTime) {
    MakeThumbnailSource();
    m_Player->health = 2.5f;
    ASSERT_EQ(Manager()->Save(""), SaveGameManager::SAVE_OK);
    const std::string file = "[Fenmoor Ridge] 07_05_03 09_04_2026";
    EXPECT_TRUE(Exists(file + ".SAV"));
    EXPECT_TRUE(Exists(file));
    EXPECT_TRUE(Exists(file + ".DDS"));
    SaveGameInfo info;
    ASSERT_EQ(Manager()->GetSaveInfo(file, info), 0);
    EXPECT_EQ(info.displayName, "*[Fenmoor Ridge] 07:05:03 09/04/2026");
    EXPECT_EQ(info.fileName, file);
    EXPECT_EQ(info.profileName, "Mara");
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(info.levelId, kLevelId);
    EXPECT_EQ(info.difficulty, 2);
    EXPECT_EQ(info.health, 1.0f);  // limited
    EXPECT_EQ(info.totalCampaignScore, 4100);
    EXPECT_EQ(info.totalCampaignBugsKilled, 77);
    EXPECT_EQ(info.year, 2026);
    // Another quick save within the same second is a save of its own, numbered, and lists
    // before the first; so does a third.
    ASSERT_EQ(Manager()->Save(""), SaveGameManager::SAVE_OK);
    ASSERT_EQ(Manager()->Save(""), SaveGameManager::SAVE_OK);
    for (const char* name : {" 2", " 3"}) {
        EXPECT_TRUE(Exists(file + name + ".SAV")) << name;
        EXPECT_TRUE(Exists(file + name)) << name;
        EXPECT_TRUE(Exists(file + name + ".DDS")) << name;
    }
    // Each record file written a moment after the one before, as a second press would be.
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(m_Saves + "/" + file + ".SAV", now - std::chrono::milliseconds(300));
    fs::last_write_time(m_Saves + "/" + file + " 2.SAV", now - std::chrono::milliseconds(200));
    fs::last_write_time(m_Saves + "/" + file + " 3.SAV", now - std::chrono::milliseconds(100));
    ASSERT_EQ(Manager()->EnumerateSaves("Mara"), 3u);
    EXPECT_EQ(Manager()->GetRecords()[0].fileName, file + " 3");
    EXPECT_EQ(Manager()->GetRecords()[0].displayName, "*[Fenmoor Ridge] 07:05:03 09/04/2026 (3)");
    EXPECT_EQ(Manager()->GetRecords()[1].fileName, file + " 2");
    EXPECT_EQ(Manager()->GetRecords()[2].fileName, file);
    // A named save is never numbered: its name is the player's.
    ASSERT_EQ(Manager()->Save("Before the bridge"), SaveGameManager::SAVE_OK);
    EXPECT_EQ(Manager()->Save("Before the bridge"), SaveGameManager::SAVE_EXISTS);
}

// One flipped bit of a record: each field's range and the zeros after each text catch it, the
// record is left out of the list and the refusal is said once, naming the file.
TEST_F(SaveTest, ARecordWithAFlippedBitIsRefusedAndSaidOnce) {
    const struct {
        size_t byte;
        int bit;
        const char* why;
    } kFlips[] = {
        {40, 0, "its display name field holds bytes after the name"},
        {90, 3, "its file name field holds bytes after the name"},
        {111, 7, "its profile name field holds bytes after the name"},
        {112, 1, "its kind 3 is out of range"},
        {119, 7, "its level -2147483643 is out of range"},
        {120, 2, "its difficulty 7 is out of range"},
        {127, 6, "its health is out of range"},
        {136, 5, "its day 62 is out of range"},
        {140, 4, "its month 27 is out of range"},
        {147, 7, "its year -2147481623 is out of range"},
        {148, 3, "its hour 29 is out of range"},
        {152, 6, "its minute 68 is out of range"},
        {156, 7, "its second 137 is out of range"},
    };
    const std::string name = "Harrow Gate 21_04_09 30_11_2025";
    Manager()->SetDeveloperUser(true);
    for (const auto& flip : kFlips) {
        std::vector<uint8_t> bytes = TableRecord();
        bytes[flip.byte] ^= uint8_t(1u << flip.bit);
        Touch(name + ".SAV", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        SaveGameInfo info;
        std::string why;
        EXPECT_FALSE(Manager()->ReadSaveInfo(info, name + ".SAV", &why)) << flip.byte;
        EXPECT_EQ(why, flip.why) << flip.byte;
        EXPECT_EQ(Manager()->GetSaveInfo(name, info), SaveGameManager::INFO_UNREADABLE) << flip.byte;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(Manager()->EnumerateSaves("Osric"), 0u);
    EXPECT_EQ(Manager()->EnumerateSaves("Osric"), 0u);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Saved game record " + m_Saves + "/" + name + ".SAV is left out: its second 137 is out of range\n");
    // The sound record reads.
    Touch(name + ".SAV", std::string(reinterpret_cast<const char*>(TableRecord().data()), 160));
    EXPECT_EQ(Manager()->EnumerateSaves("Osric"), 1u);
}

// A save stopped between its state and its record leaves the state and the picture without a
// record: the next start sweeps them, and leaves whole saves and other files alone.
TEST_F(SaveTest, TheStateAndPictureOfASaveWithoutItsRecordAreSwept) {
    Touch(SaveGameManager::kThumbnailSource, "DDS picture");
    ASSERT_EQ(Manager()->Save("Whole"), SaveGameManager::SAVE_OK);
    ASSERT_EQ(Manager()->Save("Cut short"), SaveGameManager::SAVE_OK);
    fs::remove(m_Saves + "/Cut short.SAV");
    Touch("Notes", "the player's own file");
    Touch("Snapshot.DDS", "not a picture of ours");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Manager()->SweepUnrecordedFiles(), 2u);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Exists("Cut short"));
    EXPECT_FALSE(Exists("Cut short.DDS"));
    EXPECT_NE(said.find(m_Saves + "/Cut short has no record"), std::string::npos) << said;
    for (const char* kept : {"Whole.SAV", "Whole", "Whole.DDS", "Notes", "Snapshot.DDS", SaveGameManager::kThumbnailSource})
        EXPECT_TRUE(Exists(kept)) << kept;
    EXPECT_EQ(Manager()->SweepUnrecordedFiles(), 0u);
}

TEST_F(SaveTest, SaveAnswersWhatWentWrong) {
    // A named save: the name is both names.
    MakeThumbnailSource();
    EXPECT_EQ(Manager()->Save("Before the bridge"), SaveGameManager::SAVE_OK);
    EXPECT_EQ(Manager()->Save("Before the bridge"), SaveGameManager::SAVE_EXISTS);
    SaveGameInfo info;
    ASSERT_EQ(Manager()->GetSaveInfo("Before the bridge", info), 0);
    EXPECT_EQ(info.displayName, "Before the bridge");

    // Without the picture there is no whole save: no record, and the state goes too.
    fs::remove(m_Saves + "/" + SaveGameManager::kThumbnailSource);
    EXPECT_EQ(Manager()->Save("No picture"), SaveGameManager::SAVE_FAILED);
    EXPECT_FALSE(Exists("No picture.SAV"));
    EXPECT_FALSE(Exists("No picture"));
    EXPECT_FALSE(Exists("No picture.DDS"));

    // A state that cannot be written leaves nothing behind: a folder stands where it goes.
    MakeThumbnailSource();
    fs::create_directories(m_Saves + "/Blocked");
    EXPECT_EQ(Manager()->Save("Blocked"), SaveGameManager::SAVE_FAILED);
    EXPECT_FALSE(Exists("Blocked.SAV"));
    EXPECT_FALSE(Exists("Blocked.DDS"));
    EXPECT_EQ(Manager()->EnumerateSaves("Mara"), 1u);

    // Without a profile nothing is written.
    m_Host.profile = nullptr;
    EXPECT_EQ(Manager()->Save("Nobody"), SaveGameManager::SAVE_FAILED);
    EXPECT_FALSE(Exists("Nobody.SAV"));
}

// The pause's picture serves every save of that pause, written or failed; a level that ends
// while paused is never resumed, and its end takes the picture with it.
TEST_F(SaveTest, ALevelEndedWhilePausedForASaveLeavesNoPictureInTheFolder) {
    struct Case {
        const char* what;
        bool replaced;  // another session takes its place (a restart, or a load), else none
    } cases[] = {{"the level is left for the menus", false}, {"a restart or a load replaces it", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!GameSession::GetCurrent()) Start().SetLevelName("Level_Fenmoor");
        Session().GetClock().SetPaused(true);
        MakeThumbnailSource();
        const std::string name = std::string("Before the end ") + (c.replaced ? "2" : "1");
        EXPECT_EQ(Manager()->Save(name), SaveGameManager::SAVE_OK);
        EXPECT_EQ(Manager()->Save(name), SaveGameManager::SAVE_EXISTS);
        EXPECT_TRUE(Exists(SaveGameManager::kThumbnailSource));
        if (c.replaced)
            Start();
        else
            GameSession::DestroyCurrent();
        EXPECT_FALSE(Exists(SaveGameManager::kThumbnailSource));
        EXPECT_TRUE(Exists(name + ".DDS"));
    }
}

// A save killed at any point of its writing (just before or just after each of the renames
// that put its files in place, in a child process that dies there): afterwards the save of
// that name is the old one, the new one, or none at all for a new name, and the name is never
// blocked: the next save of it is written.
int g_KillAt = 0;
int g_Renames = 0;
void KillAtTheNthStep(plat::RenameStep, const std::string&) {
    if (++g_Renames == g_KillAt) _exit(0);
}

TEST_F(SaveTest, ASaveKilledAtAnyRenameLeavesTheOldOrTheNewSaveOrNoneAndItsNameFree) {
    MakeThumbnailSource();
    // How many steps a whole save takes (three files, each renamed: before and after).
    g_KillAt = 0;
    g_Renames = 0;
    plat::SetRenameObserver(&KillAtTheNthStep);
    ASSERT_EQ(Manager()->Save("Counting"), SaveGameManager::SAVE_OK);
    plat::SetRenameObserver(nullptr);
    const int steps = g_Renames;
    ASSERT_EQ(steps, 6);
    ASSERT_TRUE(Manager()->DeleteSaveFiles("Counting"));
    for (const bool existing : {false, true}) {
        for (int kill = 1; kill <= steps; ++kill) {
            SCOPED_TRACE(testing::Message() << (existing ? "over an old save" : "a new name")
                                            << ", killed at step " << kill);
            const std::string name = existing ? "Old" : "New";
            Manager()->DeleteSaveFiles(name);
            // Over an old save, the new one is refused before anything is written.
            if (existing) {
                ASSERT_EQ(Manager()->Save(name), SaveGameManager::SAVE_OK);
            }
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                g_KillAt = kill;
                g_Renames = 0;
                plat::SetRenameObserver(&KillAtTheNthStep);
                Manager()->Save(name);
                _exit(1);  // the kill point was never reached
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), existing ? 1 : 0);
            SaveGameInfo info;
            const int found = Manager()->GetSaveInfo(name, info);
            if (found == SaveGameManager::INFO_OK) {
                // Listed means whole: its state reads.
                std::string statePath;
                ASSERT_TRUE(Manager()->SavesPath(info.fileName, statePath));
                EXPECT_TRUE(SaveGameManager::IsStateSound(statePath));
            } else {
                EXPECT_EQ(found, SaveGameManager::INFO_MISSING);
            }
            // The name is never blocked by what the kill left.
            testing::internal::CaptureStderr();
            const int again = Manager()->Save(name);
            testing::internal::GetCapturedStderr();
            EXPECT_TRUE(
                again == SaveGameManager::SAVE_OK ||
                (found == SaveGameManager::INFO_OK && again == SaveGameManager::SAVE_EXISTS))
                << again;
        }
    }
}

// A record left without its state (from before this rule, or damaged) is said and replaced.
TEST_F(SaveTest, ARecordWithoutItsStateIsSaidAndReplaced) {
    MakeThumbnailSource();
    ASSERT_EQ(Manager()->Save("Hollow"), SaveGameManager::SAVE_OK);
    fs::remove(m_Saves + "/Hollow");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Manager()->Save("Hollow"), SaveGameManager::SAVE_OK);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Saved game \"Hollow\": "), std::string::npos) << said;
    EXPECT_NE(said.find("has no state that reads"), std::string::npos) << said;
    EXPECT_TRUE(Exists("Hollow"));
    EXPECT_EQ(Manager()->Save("Hollow"), SaveGameManager::SAVE_EXISTS);
}

TEST_F(SaveTest, TypedAndLevelNamesAreCleanedBeforeTheyBecomeFileNames) {
    struct Case {
        const char* given;
        const char* file;
    };
    const Case cases[] = {
        {"../../escape", "escape"},
        {"/etc/passwd", "etcpasswd"},
        {"C:\\Windows\\x", "CWindowsx"},
        {"tab\there\nand\x7f", "tabhereand"},
        {"a..b...c", "a.b.c"},
        {"  padded  ", "padded"},
        {"..", ""},
        {"///", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SaveGameManager::CleanFileName(c.given), c.file) << c.given;

    MakeThumbnailSource();
    EXPECT_EQ(Manager()->Save("../../escape"), SaveGameManager::SAVE_OK);
    EXPECT_TRUE(Exists("escape.SAV"));
    EXPECT_FALSE(fs::exists(m_Folder.Path() + "/../escape.SAV"));
    EXPECT_EQ(Manager()->Save("///"), SaveGameManager::SAVE_FAILED);

    // A level whose text holds separators.
    AddLevel("Level_Slash", 40, "Gate 3/4: Down");
    m_Host.level = "Level_Slash";
    EXPECT_EQ(Manager()->Save(""), SaveGameManager::SAVE_OK);
    EXPECT_TRUE(Exists("[Gate 34 Down] 07_05_03 09_04_2026.SAV"));
}

TEST_F(SaveTest, ALongNameIsCutBeforeAnyFileIsWrittenSoTheRecordFindsItsState) {
    MakeThumbnailSource();
    const std::string longName(60, 'q');
    ASSERT_EQ(Manager()->Save(longName), SaveGameManager::SAVE_OK);
    const std::string cut(47, 'q');
    EXPECT_TRUE(Exists(cut + ".SAV"));
    EXPECT_TRUE(Exists(cut));
    EXPECT_TRUE(Exists(cut + ".DDS"));
    EXPECT_EQ(FileCount(), 4u);  // with the picture source
    SaveGameInfo info;
    ASSERT_EQ(Manager()->GetSaveInfo(cut, info), 0);
    EXPECT_EQ(info.fileName, cut);
    EXPECT_EQ(info.displayName, std::string(47, 'q'));
    // The same long name again is the same save.
    EXPECT_EQ(Manager()->Save(longName), SaveGameManager::SAVE_EXISTS);

    // A long level text keeps the time in the generated name.
    AddLevel("Level_Long", 41, std::string(50, 'L'));
    m_Host.level = "Level_Long";
    ASSERT_EQ(Manager()->Save(""), SaveGameManager::SAVE_OK);
    SetTime(9, 4, 2026, 7, 5, 4);
    ASSERT_EQ(Manager()->Save(""), SaveGameManager::SAVE_OK);
    ASSERT_EQ(Manager()->EnumerateSaves("Mara"), 3u);
    for (const SaveGameInfo& record : Manager()->GetRecords()) {
        EXPECT_LE(record.fileName.size(), 47u);
        EXPECT_TRUE(Exists(record.fileName)) << record.fileName;
    }
    EXPECT_EQ(Manager()->GetRecords()[0].fileName.substr(27), " 07_05_04 09_04_2026");
}

TEST_F(SaveTest, GetSaveInfoAnswersEachCode) {
    MakeThumbnailSource();
    ASSERT_EQ(Manager()->Save("Mine"), 0);
    SaveGameInfo theirs;
    theirs.fileName = "Theirs";
    theirs.profileName = "Osric";
    ASSERT_TRUE(Manager()->WriteSaveInfo(theirs, "Theirs.SAV"));
    Touch("Short.SAV", "short");
    SaveGameInfo outside;
    outside.fileName = "../Keep";
    outside.profileName = "Mara";
    ASSERT_TRUE(Manager()->WriteSaveInfo(outside, "Outside.SAV"));

    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"Mine", 0}, {"Missing", 3}, {"Short", 1}, {"Theirs", 4}, {"Outside", 1}, {"../Mine", 3},
    };
    SaveGameInfo info;
    for (const Case& c : cases) EXPECT_EQ(Manager()->GetSaveInfo(c.name, info), c.code) << c.name;
    Manager()->SetDeveloperUser(true);
    EXPECT_EQ(Manager()->GetSaveInfo("Theirs", info), 0);
    EXPECT_EQ(info.profileName, "Osric");
}

TEST_F(SaveTest, EnumerationFiltersByProfileAndSortsNewestFirstThenLevelThenDifficulty) {
    auto record = [&](const char* file, const char* profile, int year, int minute, int level,
                      int difficulty) {
        SaveGameInfo info;
        info.fileName = file;
        info.profileName = profile;
        info.day = 1;
        info.month = 1;
        info.year = year;
        info.minute = minute;
        info.levelId = level;
        info.difficulty = difficulty;
        ASSERT_TRUE(Manager()->WriteSaveInfo(info, std::string(file) + ".SAV"));
    };
    record("Oldest", "Mara", 2024, 59, 9, 3);
    record("NewLowLevel", "Mara", 2026, 1, 3, 3);
    record("NewHighLevelEasy", "Mara", 2026, 1, 8, 0);
    record("NewHighLevelHard", "Mara", 2026, 1, 8, 2);
    record("Later", "Mara", 2026, 2, 1, 0);
    record("Stranger", "Marauder", 2027, 0, 0, 0);  // a longer name is another profile
    ASSERT_EQ(Manager()->EnumerateSaves("Mara"), 5u);
    std::vector<std::string> order;
    for (const SaveGameInfo& info : Manager()->GetRecords()) order.push_back(info.fileName);
    EXPECT_EQ(order, (std::vector<std::string>{"Later", "NewHighLevelHard", "NewHighLevelEasy",
                                               "NewLowLevel", "Oldest"}));
    Manager()->SetDeveloperUser(true);
    EXPECT_EQ(Manager()->EnumerateSaves("Mara"), 6u);
    EXPECT_EQ(Manager()->GetRecords()[0].fileName, "Stranger");
}

TEST_F(SaveTest, LevelStartRecordsTakeTheFirstFreeNumber) {
    ASSERT_TRUE(Manager()->CreateLevelStartSave("Mara", kLevelId, 900, 12, 1));
    SaveGameInfo info;
    ASSERT_EQ(Manager()->GetSaveInfo("[Fenmoor Ridge] 001", info), 0);
    EXPECT_EQ(info.displayName, "[Fenmoor Ridge] 001");
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.health, 1.0f);
    EXPECT_EQ(info.totalCampaignScore, 900);
    EXPECT_EQ(info.totalCampaignBugsKilled, 12);
    EXPECT_EQ(info.difficulty, 1);
    EXPECT_EQ(info.levelId, kLevelId);
    EXPECT_FALSE(Exists("[Fenmoor Ridge] 001"));  // no state, no picture
    EXPECT_FALSE(Exists("[Fenmoor Ridge] 001.DDS"));

    // 001 and 003 taken: 002.
    Touch("[Fenmoor Ridge] 003.SAV");
    ASSERT_TRUE(Manager()->CreateLevelStartSave("Mara", kLevelId, 0, 0, 0));
    EXPECT_TRUE(Exists("[Fenmoor Ridge] 002.SAV"));
    // Then 004, past the taken 003.
    ASSERT_TRUE(Manager()->CreateLevelStartSave("Mara", kLevelId, 0, 0, 0));
    EXPECT_TRUE(Exists("[Fenmoor Ridge] 004.SAV"));

    EXPECT_FALSE(Manager()->CreateLevelStartSave("Mara", 999, 0, 0, 0));  // unknown level
}

TEST_F(SaveTest, LevelStartRecordsStopAfterNineHundredAndNinetyEight) {
    for (int n = 1; n <= 998; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "[Fenmoor Ridge] %03d.SAV", n);
        Touch(name);
    }
    EXPECT_FALSE(Manager()->CreateLevelStartSave("Mara", kLevelId, 0, 0, 0));
    EXPECT_FALSE(Exists("[Fenmoor Ridge] 999.SAV"));
    fs::remove(m_Saves + "/[Fenmoor Ridge] 998.SAV");
    EXPECT_TRUE(Manager()->CreateLevelStartSave("Mara", kLevelId, 0, 0, 0));
    EXPECT_TRUE(Exists("[Fenmoor Ridge] 998.SAV"));

    // A long level text keeps its number inside the record's 47 characters.
    AddLevel("Level_Long", 41, std::string(60, 'L'));
    ASSERT_TRUE(Manager()->CreateLevelStartSave("Mara", 41, 0, 0, 0));
    ASSERT_TRUE(Manager()->CreateLevelStartSave("Mara", 41, 0, 0, 0));
    const std::string text = "[" + std::string(42, 'L');
    EXPECT_TRUE(Exists(text + " 001.SAV"));
    EXPECT_TRUE(Exists(text + " 002.SAV"));
}

TEST_F(SaveTest, LoadLatestSaveTakesTheNewestFullSaveOfThisLevelAndDifficulty) {
    MakeThumbnailSource();
    EXPECT_FALSE(Manager()->LoadLatestSave());  // none yet

    RegisterManager::Instance()->AddDestroyedObject();
    ASSERT_EQ(Manager()->Save("Right"), 0);
    const uint32_t saved = RegisterManager::Instance()->GetNumDestroyedObjects();
    // Newer, but not for this level, this difficulty, or not a full save.
    SetTime(10, 4, 2026, 0, 0, 0);
    m_Profile->SetDifficulty(3);
    ASSERT_EQ(Manager()->Save("Harder"), 0);
    m_Profile->SetDifficulty(2);
    ASSERT_TRUE(Manager()->CreateLevelStartSave("Mara", kLevelId, 0, 0, 2));
    AddLevel("Level_Other", 13, "Other");
    m_Host.level = "Level_Other";
    ASSERT_EQ(Manager()->Save("Elsewhere"), 0);
    m_Host.level = "Level_Fenmoor";

    RegisterManager::Instance()->AddDestroyedObject();
    ASSERT_TRUE(Manager()->LoadLatestSave());
    EXPECT_EQ(RegisterManager::Instance()->GetNumDestroyedObjects(), saved);

    // A state file that no longer checks out is not reported as loaded, and says so.
    std::ofstream(m_Saves + "/Right", std::ios::binary | std::ios::trunc) << "garbage";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Manager()->LoadLatestSave());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Saved game \"Right\" cannot be loaded: its state " + m_Saves + "/Right does not read; the game goes on\n");
}

TEST_F(SaveTest, ARecordNamingAPathOutsideTheFolderIsNeverFollowed) {
    const std::string outside = m_Folder.Path() + "/Keep";
    std::ofstream(outside) << "precious";
    for (const char* name : {"../Keep", "/tmp/Keep", "sub/Keep", "C:\\Keep", ".."}) {
        SaveGameInfo info;
        info.fileName = name;
        info.profileName = "Mara";
        info.kind = 1;
        info.levelId = kLevelId;
        info.difficulty = 2;
        ASSERT_TRUE(Manager()->WriteSaveInfo(info, "Evil.SAV"));
        EXPECT_EQ(Manager()->EnumerateSaves("Mara"), 0u) << name;
        EXPECT_FALSE(Manager()->LoadLatestSave()) << name;
        EXPECT_TRUE(Manager()->DeleteAllSaves("Mara"));
        EXPECT_TRUE(fs::exists(outside)) << name;
    }
}

TEST_F(SaveTest, DeleteAllSavesRemovesEveryFileOfTheProfile) {
    MakeThumbnailSource();
    ASSERT_EQ(Manager()->Save("One"), 0);
    ASSERT_TRUE(Manager()->CreateLevelStartSave("Mara", kLevelId, 0, 0, 0));
    SaveGameInfo theirs;
    theirs.fileName = "Theirs";
    theirs.profileName = "Osric";
    ASSERT_TRUE(Manager()->WriteSaveInfo(theirs, "Theirs.SAV"));
    ASSERT_EQ(Manager()->EnumerateSaves("Mara"), 2u);
    EXPECT_TRUE(Manager()->DeleteAllSaves("Mara"));
    EXPECT_TRUE(Manager()->GetRecords().empty());
    for (const char* gone : {"One.SAV", "One", "One.DDS", "[Fenmoor Ridge] 001.SAV"})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_TRUE(Exists("Theirs.SAV"));
    EXPECT_TRUE(Exists(SaveGameManager::kThumbnailSource));
}

}  // namespace

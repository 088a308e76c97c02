// The profile list over a temporary "Profiles" folder: the default profile, listing, creating
// with the name check, loading and saving round trips, deleting with the saves, and names that
// must not reach the file system.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProfileList.h"
#include "core/ObjectRegistry.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "game/SaveGameManager.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/game/objects/game_objects_support.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the line ends as they are on disk, so a comparison sees the file's exact
// bytes. A path that does not open gives an empty string, not an error.
std::string ProfileListReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes a comparison blind to the order of lines but not to their number: duplicates are kept, so
// a line lost or written twice still shows.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Turns every call the list makes into one line of text. Comparing the vector then checks the kind
// of call, its arguments, the order and the absence of further calls in one step.
class RecordingHost : public ProfileListHost {
public:
    void ApplyBindings(const PlayerProfile& profile) override {
        // The binding is read at the moment of the call, so the line shows what the profile held
        // then. The first jump slot stands for the whole set of bindings.
        m_Calls.push_back("bind " + profile.GetName() + " " +
                          std::to_string(profile.GetBindJump(0)));
    }
    void ApplyHUDOpacity(float alpha, float crosshair) override {
        // Default stream formatting gives "1" for 1.0f and "0.2" for 0.2f, and the expected lines
        // are written that way; std::to_string would give six decimals.
        std::ostringstream text;
        text << "hud " << alpha << " " << crosshair;
        m_Calls.push_back(text.str());
    }
    void SetLastUsedProfile(const std::string& name) override { m_Calls.push_back("last " + name); }
    void SaveSettingsWithoutProfiles() override { m_Calls.push_back("settings"); }
    // It grows for the whole test. Tests clear it before the step whose calls they want to see
    // alone.
    std::vector<std::string> m_Calls;
};

class ProfileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Profiles = m_Folder.Path() + "/Profiles";
        fs::create_directories(m_Profiles);
        m_List.SetProfilesFolder(m_Profiles);
        m_List.SetHost(&m_Host);
        // An instance left by another test would keep its own folder. Deleting a profile also
        // deletes its saves through this singleton, so it has to look into this test's folder.
        SaveGameManager::DestroyInstance();
        SaveGameManager::Instance()->SetSavesFolder(m_Folder.Path() + "/Saves");
        fs::create_directories(m_Folder.Path() + "/Saves");
    }
    void TearDown() override {
        // Clearing frees the names of the listed profiles. A profile that stayed alive would make
        // a later creation under its name answer CREATE_NAME_TAKEN.
        m_List.ClearProfiles();
        SaveGameManager::DestroyInstance();
    }
    bool Exists(const std::string& name) const { return fs::exists(m_Profiles + "/" + name); }
    std::string Read(const std::string& name) const {
        std::ifstream in(m_Profiles + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Lists files and subfolders alike, so a leftover of either kind is noticed. The order of a
    // directory_iterator is unspecified, hence the sort.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Profiles))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder m_Folder;
    std::string m_Profiles;
    // The list holds a pointer to the host. Members go in reverse order, so the host has to stay
    // declared before the list in order to outlive it.
    RecordingHost m_Host;
    ProfileList m_List;
};

TEST_F(ProfileListTest, AFolderWithoutProfilesGetsDEFAULT) {
    std::ofstream(m_Profiles + "/readme.txt") << "not a profile";
    // The vector starts with an entry to show that enumeration replaces its contents and does not
    // append to them.
    std::vector<std::string> names = {"stale"};
    m_List.EnumerateProfiles(names);
    EXPECT_EQ(names, (std::vector<std::string>{"DEFAULT"}));
    EXPECT_TRUE(Exists("DEFAULT"));
    ASSERT_EQ(m_List.GetProfileCount(), 1);
    EXPECT_EQ(m_List.GetProfile(0)->GetName(), "DEFAULT");
    // An index one past the end gives null, so callers can ask without checking the count first.
    EXPECT_EQ(m_List.GetProfile(1), nullptr);
    // A save alone gives one "bind" line, and a load gives "bind", "hud", "last" and "settings",
    // as the round trip below shows. Making DEFAULT gives both in turn, the save first, which is
    // five calls.
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"bind DEFAULT 57", "bind DEFAULT 57",
                                                        "hud 1 1", "last DEFAULT", "settings"}));
}

TEST_F(ProfileListTest, AMissingFolderIsMadeForDEFAULT) {
    // Takes away the folder SetUp made, so enumeration has to create it before DEFAULT can be
    // written.
    fs::remove_all(m_Profiles);
    std::vector<std::string> names;
    m_List.EnumerateProfiles(names);
    EXPECT_EQ(names, (std::vector<std::string>{"DEFAULT"}));
    EXPECT_TRUE(Exists("DEFAULT"));
}

TEST_F(ProfileListTest, OnlyFilesWithoutExtensionAreListed) {
    // For std::filesystem the name ".hidden" has no extension, as its leading dot belongs to the
    // stem. A filter on extension() alone would list it.
    for (const char* name : {"Corwin", "Anneka", "notes.txt", ".hidden"})
        std::ofstream(m_Profiles + "/" + name) << "x";
    // A folder's name has no extension either, so the listing must also ask for a regular file.
    fs::create_directories(m_Profiles + "/Folder");
    std::vector<std::string> names;
    m_List.EnumerateProfiles(names);
    // The files were made in the other order, so the result is sorted by name. Their text "x" is
    // no profile, yet both are listed: enumeration goes by file name and does not read them.
    EXPECT_EQ(names, (std::vector<std::string>{"Anneka", "Corwin"}));
    EXPECT_EQ(m_List.GetProfileCount(), 0);  // nothing made
}

TEST_F(ProfileListTest, TheNameCheckIsExactAndRefusedNamesTouchNothing) {
    ASSERT_EQ(m_List.CreateProfile("Mara", true), ProfileList::CREATE_OK);
    // The bytes are kept so that the refused second creation, and the creation of "mara", can be
    // shown to leave this file alone.
    const std::string mara = Read("Mara");
    EXPECT_EQ(m_List.CreateProfile("Mara", true), ProfileList::CREATE_NAME_TAKEN);
    // Letter case makes another name, with a file of its own.
    EXPECT_EQ(m_List.CreateProfile("mara", true), ProfileList::CREATE_OK);
    // This needs a file system that tells letter case apart; on one that does not, both names
    // would lead to the same file.
    EXPECT_EQ(Read("Mara"), mara);
    EXPECT_TRUE(Exists("mara"));
    // A live object of the name is taken too.
    TestObject squad;
    // No file named "Squad Nine" exists. The name is taken because an object in the registry has
    // it, so the check covers live objects of other types as well as profiles.
    ASSERT_TRUE(squad.SetName("Squad Nine"));
    EXPECT_EQ(m_List.CreateProfile("Squad Nine", true), ProfileList::CREATE_NAME_TAKEN);

    // Taken after the creations that succeed, so whatever differs later comes from the refused
    // names.
    const auto before = FolderEntries();
    const int count = m_List.GetProfileCount();
    // The empty name, the parent folder, a path leading out, both kinds of separator, a dot inside
    // the name and a control character. Creating, loading and deleting must refuse each of them by
    // the same rule.
    for (const char* name : {"", "..", "../escape", "a/b", "back\\slash", "dot.ted", "tab\tbed"}) {
        EXPECT_EQ(m_List.CreateProfile(name, false), ProfileList::CREATE_NAME_REFUSED) << name;
        EXPECT_FALSE(m_List.LoadProfile(name)) << name;
        EXPECT_FALSE(m_List.DeleteProfile(name)) << name;
    }
    EXPECT_EQ(FolderEntries(), before);
    // "Profiles/../escape" is "escape" beside the Profiles folder, which FolderEntries would not
    // show.
    EXPECT_FALSE(fs::exists(m_Folder.Path() + "/escape"));
    EXPECT_EQ(m_List.GetProfileCount(), count);
}

TEST_F(ProfileListTest, ASavedProfileLoadsBackFieldByFieldAndBindingsFollow) {
    ASSERT_EQ(m_List.CreateProfile("Ysolde Penhall", false), ProfileList::CREATE_OK);
    PlayerProfile* profile = m_List.GetProfile(0);
    // The two arguments fill the two slots of the binding: slot 0 becomes 45, which the host's
    // "bind" line shows, and slot 1 becomes 1001.
    profile->SetBindJump(45, 1001);
    // A negative value has to survive the way through text too.
    profile->SetBindUse(0, -1);
    profile->SetMouseSensitivity(8);
    profile->SetHUDAlphaModifier(0.2f);
    profile->SetLastLevelPlayed("Level_Gorse");
    profile->UnlockItems({4, 9});
    profile->GetScore()->m_TotalCampaignScore = 777;
    // The provider is static and so shared by all scores. It is set just around the save and taken
    // away right after, so later tests do not get this level list.
    PlayerScore::SetLevelListProvider([] { return std::vector<std::string>{"Level_Gorse"}; });
    m_Host.m_Calls.clear();
    EXPECT_TRUE(m_List.SaveProfile(profile));
    PlayerScore::SetLevelListProvider(nullptr);
    // Saving applies the bindings but leaves the HUD, the last used name and the settings alone.
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"bind Ysolde Penhall 45"}));

    // The profile has to leave the list first, since loading a name that is already listed answers
    // false. After this the values can come from the file alone.
    m_List.ClearProfiles();
    m_Host.m_Calls.clear();
    ASSERT_TRUE(m_List.LoadProfile("Ysolde Penhall"));
    // The HUD line shows the opacity just read from the file; the crosshair value was not changed
    // and is still 1.
    EXPECT_EQ(m_Host.m_Calls,
              (std::vector<std::string>{"bind Ysolde Penhall 45", "hud 0.2 1", "last Ysolde Penhall",
                                        "settings"}));
    PlayerProfile* read = m_List.GetProfile(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetBindJump(1), 1001);
    EXPECT_EQ(read->GetBindUse(1), -1);
    EXPECT_EQ(read->GetMouseSensitivity(), 8);
    // Compared exactly, not nearly: the text written for 0.2f must parse back to the same float.
    EXPECT_EQ(read->GetHUDAlphaModifier(), 0.2f);
    EXPECT_EQ(read->GetLastLevelPlayed(), "Level_Gorse");
    EXPECT_EQ(read->GetUnlockedItemIDs(), (std::vector<int32_t>{4, 9}));
    ASSERT_NE(read->GetScore(), nullptr);
    EXPECT_EQ(read->GetScore()->m_TotalCampaignScore, 777);
    EXPECT_NE(read->GetScore()->FindLevelRecord("Level_Gorse"), nullptr);

    // Written again, the file holds the same lines (the objects' order follows the write set).
    const std::string first = Read("Ysolde Penhall");
    EXPECT_TRUE(m_List.SaveProfile(read));
    EXPECT_EQ(SortedLines(Read("Ysolde Penhall")), SortedLines(first));
    // Replaced whole: nothing but profiles in the folder.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Ysolde Penhall"}));
}

TEST_F(ProfileListTest, LoadingAnswersFalseForWhatIsNotThatProfile) {
    StderrCapture said;
    EXPECT_FALSE(m_List.LoadProfile("Nobody"));
    // A missing file is an ordinary answer, so the load returns false and stays silent; messages
    // are kept for files that exist but give no profile.
    EXPECT_EQ(said.Text(), "");  // no file is no damage
    // A file that is there but gives no profile is named; it stays as it is.
    const struct {
        const char* name;
        const char* text;
        const char* problem;
    } damaged[] = {
        {"Empty", "", "holds no profile named Empty"},
        {"Broken", "class_PlayerProfile:\n{\n\t__GUID: { \"Broken\" }\n", "cannot be read"},
    };
    // "Empty" reads without error but holds nothing, while "Broken" ends before its outer brace
    // closes. The message tells the two apart.
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        std::ofstream(m_Profiles + "/" + d.name) << d.text;
        StderrCapture line;
        EXPECT_FALSE(m_List.LoadProfile(d.name));
        // The whole captured text is compared, so the load must say this one line and nothing
        // more, with the full path in it.
        EXPECT_EQ(line.Text(), "Profiles: " + m_Profiles + "/" + d.name + " " + d.problem +
                                   "; the profile is not loaded\n");
        EXPECT_EQ(ProfileListReadFile(m_Profiles + "/" + d.name), d.text);
    }
    // Creation both writes the file and lists the profile, so the load that follows finds its name
    // in use.
    ASSERT_EQ(m_List.CreateProfile("Kestrel", false), ProfileList::CREATE_OK);
    // Already listed: the file's profile cannot take the name, and the listed one is not
    // added a second time.
    EXPECT_FALSE(m_List.LoadProfile("Kestrel"));
    EXPECT_EQ(m_List.GetProfileCount(), 1);
}

// A profile's file may hold other objects. Whatever the load keeps or refuses, only the profile
// and what it owns stay alive: a stray profile would otherwise answer the next load of its name
// in place of that profile's own file.
TEST_F(ProfileListTest, ObjectsAProfileFileBuiltBesideItsProfileDoNotStay) {
    // Builds the text of one profile. The object's name and the name stored inside can be made to
    // differ through the third argument; left empty, it repeats the first.
    auto profileBlock = [](const std::string& name, const std::string& level,
                           const std::string& storedName = "") {
        return "class_PlayerProfile:\n{\n\t__GUID: { \"" + name + "\" }\n\tProfile:\n\t{\n"
               "\t\tName: { \"" + (storedName.empty() ? name : storedName) +
               "\" }\n\t\tLastLevelPlayed: { \"" + level + "\" }\n\t}\n}\n";
    };
    // The stray Marrow carries the level "Planted", so it can be told from the one in Marrow's own
    // file, whose level is "Own".
    const std::string strays = profileBlock("Marrow", "Planted") +
                               "class_PlayerScore:\n{\n\t__GUID: { \"LooseScore\" }\n}\n"
                               "class_LevelRecord:\n{\n\t__GUID: { \"LooseRecord\" }\n}\n";
    struct Case {
        const char* what;
        std::string text;
        bool loads;
        size_t kept;  // objects alive afterwards: the profile and its score
    };
    const Case cases[] = {
        {"refused: it holds another profile", strays, false, 0},
        {"taken, with strays beside it", profileBlock("Kestrel", "Fen") + strays, true, 2},
        // Saved under its stored name, it would overwrite Marrow's file.
        {"refused: its stored name is another's", profileBlock("Kestrel", "Fen", "Marrow"), false, 0},
    };
    ObjectRegistry& registry = ObjectRegistry::Instance();
    // It has to stand before the counts are taken. Otherwise the shared values would be counted
    // among the objects of the first load.
    PlayerProfile warmUp;  // the shared score values are made with the first profile
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops Kestrel and Marrow from the round before; still listed, they would make this
        // round's loads fail for another reason.
        m_List.ClearProfiles();
        const size_t before = registry.GetLiveCount();
        std::ofstream(m_Profiles + "/Kestrel", std::ios::binary) << c.text;
        EXPECT_EQ(m_List.LoadProfile("Kestrel"), c.loads);
        EXPECT_EQ(m_List.GetProfileCount(), c.loads ? 1 : 0);
        // In the second case the file describes four objects, yet the count rises by two, Kestrel
        // and its score. A refused file leaves the count where it was.
        EXPECT_EQ(registry.GetLiveCount(), before + c.kept);
        EXPECT_EQ(registry.FindByName("Marrow"), nullptr);
        EXPECT_EQ(registry.FindByName("LooseScore"), nullptr);

        // Marrow's own file is what loads under that name.
        std::ofstream(m_Profiles + "/Marrow", std::ios::binary) << profileBlock("Marrow", "Own");
        ASSERT_TRUE(m_List.LoadProfile("Marrow"));
        // The profile loaded last stands at the end: index 1 when Kestrel was taken, index 0 when
        // it was refused.
        EXPECT_EQ(m_List.GetProfile(m_List.GetProfileCount() - 1)->GetLastLevelPlayed(), "Own");
    }
}

TEST_F(ProfileListTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
    ASSERT_EQ(m_List.CreateProfile("Bram", false), ProfileList::CREATE_OK);
    // The profile stays listed while its file is replaced by a folder of the same name. The folder
    // is not empty, so a file cannot be renamed over it.
    fs::remove(m_Profiles + "/Bram");
    fs::create_directories(m_Profiles + "/Bram/inside");  // a folder stands in the way
    m_Host.m_Calls.clear();
    EXPECT_FALSE(m_List.SaveProfile(m_List.GetProfile(0)));
    EXPECT_EQ(m_Host.m_Calls.size(), 1u);  // the bindings are applied all the same
    EXPECT_TRUE(fs::is_directory(m_Profiles + "/Bram/inside"));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Bram"}));  // no temporary left
    // One profile that cannot be written is enough to make the save of the whole list answer
    // false.
    EXPECT_FALSE(m_List.SaveAllProfiles());
}

TEST_F(ProfileListTest, DeletingProfiles) {
    ASSERT_EQ(m_List.CreateProfile("Current", false), ProfileList::CREATE_OK);
    ASSERT_EQ(m_List.CreateProfile("Second", false), ProfileList::CREATE_OK);
    SaveGameInfo save;
    // This save belongs to Second through its profile name, so deleting that profile has to remove
    // the file as well.
    save.fileName = "Second 001";
    save.profileName = "Second";
    ASSERT_TRUE(SaveGameManager::Instance()->WriteSaveInfo(save, "Second 001.SAV"));

    // Not the current one: the list is untouched.
    m_Host.m_Calls.clear();
    EXPECT_TRUE(m_List.DeleteProfile("Second"));
    EXPECT_EQ(m_List.GetProfileCount(), 2);
    EXPECT_FALSE(Exists("Second"));
    EXPECT_FALSE(fs::exists(m_Folder.Path() + "/Saves/Second 001.SAV"));
    EXPECT_TRUE(m_Host.m_Calls.empty());
    // The profile object is still listed here, but the answer goes by the file, which is gone.
    EXPECT_FALSE(m_List.DeleteProfile("Second"));  // no file any more

    EXPECT_TRUE(m_List.DeleteProfile("Current"));
    // The count was still 2 before this call: deleting the current profile empties the whole list,
    // Second included.
    EXPECT_EQ(m_List.GetProfileCount(), 0);
    EXPECT_EQ(m_List.GetProfile(0), nullptr);
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"last "}));
    EXPECT_FALSE(Exists("Current"));
}

}  // namespace

// The running program: the application's host sets the HUD's opacity from every profile the
// settings' list adds; values from a damaged file stay within 0 to 1.
TEST(ProfileListWiring, TheApplicationSetsTheHUDOpacityOfTheProfileAdded) {
    AppHooks hooks;
    // The first two rows pass unchanged, 7 is cut to 1 and -2 to 0. NaN fails every comparison, so
    // a plain pair of bounds would let it through; it becomes 1, and the valid crosshair value
    // beside it is kept.
    const struct {
        float alpha, crosshair;
        float wantAlpha, wantCrosshair;
    } cases[] = {
        {0.4f, 0.6f, 0.4f, 0.6f},
        {1.0f, 0.0f, 1.0f, 0.0f},
        {7.0f, -2.0f, 1.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.2f, 1.0f, 0.2f},
    };
    Settings* settings = Settings::Instance();
    for (const auto& c : cases) {
        // Not deleted here: once added, the profile is held by the settings' list, and
        // ClearProfiles lets it go.
        auto* profile = new PlayerProfile;
        profile->SetProfileName("Brannoch Vey");
        profile->SetHUDAlphaModifier(c.alpha);
        profile->SetHUDCrosshairAlphaModifier(c.crosshair);
        settings->ClearProfiles();
        settings->GetProfileList().AddProfile(profile);
        SCOPED_TRACE(c.alpha);
        EXPECT_FLOAT_EQ(HUDManager::GetHUDAlphaModifier(), c.wantAlpha);
        EXPECT_FLOAT_EQ(HUDManager::GetCrosshairAlphaModifier(), c.wantCrosshair);
        EXPECT_NE(HUDManager::FindInstance(), nullptr);
    }
    // The two opacities are static in HUDManager and outlive the profile, so they are put back to
    // 1 for the tests that follow.
    settings->ClearProfiles();
    HUDManager::SetHUDAlphaModifier(1.0f);
    HUDManager::SetCrosshairAlphaModifier(1.0f);
}

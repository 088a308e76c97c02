// The front end's screens on the recording device, with the application's side played by the
// fixture: the chosen level, the game mode and kind of level listed, a new campaign, the saved
// game's record, and a profile list of names standing for the files of a profiles folder. The
// level list is built from game infos the test writes into its data root.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/GameMode.h"
#include "game/GameInfo.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "game/SaveGameManager.h"
#include "tests/ui/UIFixture.h"
#include "ui/UIDialog.h"
#include "ui/UIScreen.h"
#include "ui/UIUnlockableExtra.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreens.h"

class FrontEndFixture : public UIFixture {
protected:
    void SetUp() override {
        UIManager::SetScreenOffer(&OfferUIScreen);
        UIFixture::SetUp();
        std::filesystem::create_directories(m_Root.Path() + "/Saves");
        SaveGameManager::Instance()->SetSavesFolder(m_Root.Path() + "/Saves");
        SetUIScreenHooks(MakeHooks());
        SetGameMode(GAMEMODE_CAMPAIGN);
        UI().mode = UIManager::kModeFrontEnd;
    }
    void TearDown() override {
        SetUIScreenHooks({});
        SetGameMode(GAMEMODE_CAMPAIGN);
        extras.clear();
        UIManager::SetScreenOffer(nullptr);
        UIFixture::TearDown();
        SaveGameManager::DestroyInstance();
        GameInfoManager::DestroyInstance();
        profile.reset();
    }

    // ---- The level list -----------------------------------------------------------------------
    struct Level {
        std::string name;
        const char* type;
        int id;
        std::string preview = "";
    };
    // Writes the levels' game infos and builds the level list of them.
    void BuildLevels(const std::vector<Level>& levels) {
        std::vector<std::string> names;
        for (const Level& level : levels) {
            const std::filesystem::path scripts = std::filesystem::path(m_Root.Path()) / "OV" / level.name / "Scripts";
            std::filesystem::create_directories(scripts);
            std::ofstream(scripts / (level.name + ".gameinfo"), std::ios::binary)
                << "class_GameInfo:\n{\n\t__GUID: { \"GameInfo_" << level.name << "\" }\n\tGameInfoType: { \""
                << level.type << "\" }\n\tID: { \"" << level.id << "\" }\n\tFilesDirs:\n\t{\n\t\tDirectory: { \""
                << level.name << "\" }\n\t\tPreviewImage: { \"" << level.preview << "\" }\n\t}\n}\n";
            names.push_back(level.name);
        }
        GameInfoManager::DestroyInstance();
        GameInfoManager::Instance()->BuildLevelList(m_Root.Path() + "\\OV\\", names);
    }
    static GameInfo* FindLevel(const std::string& name) { return GameInfoManager::Instance()->FindByName(name); }

    // ---- Profiles -----------------------------------------------------------------------------
    // The current profile, made afresh with a score.
    PlayerProfile& MakeProfile(const std::string& name) {
        profile = std::make_unique<PlayerProfile>();
        profile->SetProfileName(name);
        profile->EnsureScore();
        return *profile;
    }
    // A record of the current profile's score for the level, unlocked for level attack.
    LevelRecord& Unlock(const std::string& level) {
        PlayerScore* score = profile->GetScore();
        score->SyncLevelRecords({level});
        LevelRecord* record = score->FindLevelRecord(level);
        record->m_UnlockedForLevelAttack = true;
        return *record;
    }

    UIScreenHooks MakeHooks() {
        UIScreenHooks hooks;
        hooks.currentGameInfo = [this] { return current; };
        hooks.setCurrentGameInfo = [this](GameInfo* info) { current = info; };
        hooks.selectLevel = [this](const std::string& name) {
            GameInfo* info = FindLevel(name);
            if (info) current = info;
            return info != nullptr;
        };
        hooks.levelListKind = [this] { return listKind; };
        hooks.setLevelListKind = [this](int32_t kind) { listKind = kind; };
        hooks.newCampaign = [this] { return newCampaign; };
        hooks.setNewCampaign = [this](bool value) { newCampaign = value; };
        hooks.setLevelStartRecord = [this](int32_t id, int32_t difficulty, int32_t score, int32_t bugs) {
            log.push_back("record " + std::to_string(id) + " " + std::to_string(difficulty) + " " +
                          std::to_string(score) + " " + std::to_string(bugs));
        };
        hooks.currentProfile = [this] { return profile.get(); };
        hooks.listProfileNames = [this] { return files; };
        hooks.createProfile = [this](const std::string& name) -> int32_t {
            log.push_back("create " + name);
            if (PlayerProfile::CheckProfileName(name) != PlayerProfile::NAME_OK) return 3;
            if (std::find(files.begin(), files.end(), name) != files.end()) return 2;
            files.push_back(name);
            return 0;
        };
        hooks.loadProfile = [this](const std::string& name) {
            log.push_back("load " + name);
            if (std::find(files.begin(), files.end(), name) == files.end()) return false;
            MakeProfile(name);
            lastUsed = name;
            return true;
        };
        hooks.deleteProfile = [this](const std::string& name) {
            log.push_back("delete " + name);
            if (profile && profile->GetName() == name) {
                profile.reset();
                lastUsed.clear();
            }
            files.erase(std::remove(files.begin(), files.end(), name), files.end());
            return deleteSucceeds;
        };
        hooks.clearProfiles = [this] {
            log.push_back("clear");
            profile.reset();
        };
        hooks.saveProfile = [this](PlayerProfile* saved) {
            log.push_back("save " + saved->GetName());
            return true;
        };
        hooks.lastUsedProfile = [this] { return lastUsed; };
        return hooks;
    }

    // ---- Extras -------------------------------------------------------------------------------
    // An extra of the manager's list, by its rule (an eUIUnlockableHow), of the type and file
    // named; it lives until the test ends.
    void AddExtra(int32_t id, int32_t level, int32_t how, int32_t value = -1,
                  const char* type = "UIUNLOCKABLE_TYPE_NONE", const std::string& file = "") {
        auto extra = std::make_unique<UIUnlockableExtra>();
        PQVariableSet* set = extra->GetVariableSet();
        set->Find("UnlockableExtraID")->FromString(std::to_string(id), true);
        set->Find("UnlockingLevelID")->FromString(std::to_string(level), true);
        static const char* const kRules[] = {
            "UIUNLOCKABLE_UNLOCKBYNONE",
            "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE",
            "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_EASY",
            "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_NORMAL",
            "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_HARD",
            "UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE",
            "UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_EASY",
            "UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_NORMAL",
            "UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_HARD",
            "UIUNLOCKABLE_UNLOCKBYCAMPAIGNSCORE",
            "UIUNLOCKABLE_UNLOCKBYLEVELATTACKSCORE",
            "UIUNLOCKABLE_UNLOCKBYAIACTION",
        };
        set->Find("UnlockableHow")->FromString(kRules[how], true);
        set->Find("UnlockValue")->FromString(std::to_string(value), true);
        set->Find("UnlockableExtraType")->FromString(type, true);
        set->Find("Filename")->FromString(file, true);
        extra->ReadVariables();
        ASSERT_EQ(extra->GetHow(), how);
        extras.push_back(std::move(extra));
    }

    // ---- Driving the screens ------------------------------------------------------------------
    // Opens the interface on the screen and runs its fade-in: the next frame is its first
    // active one.
    static void Show(int id) {
        UI().ShowScreen(id);
        Frame(0.1f);
        Settle();
    }
    // Frames until the current screen is active (its fade-in done), at most a few seconds.
    static void Settle() {
        for (int i = 0; i < 40 && UI().GetState() != UIManager::kStateActive; ++i) Frame(0.1f);
    }
    // The pointer over the widget, a click, one frame.
    static void Click(const UIWidget& widget) {
        FloatRect bounds;
        widget.GetBounds(bounds);
        PointAt((bounds.left + bounds.right) / 2.0f, (bounds.top + bounds.bottom) / 2.0f);
        Input().select = true;
        Frame(0.05f);
    }
    // A click on the row in view of a list laid out at (170, 200) with rows of 20.
    static void ClickRow(uint32_t row, bool doubleClick = false) {
        PointAt(180.0f, 214.0f + 20.0f * static_cast<float>(row));
        Input().select = true;
        Input().doubleClick = doubleClick;
        Frame(0.05f);
    }
    // Escape for one frame.
    static void Escape() {
        Input().back = true;
        Frame(0.05f);
    }
    // The frames of the leaving fade, then the next screen's fade-in; its id.
    static int FollowTo() {
        for (int i = 0; i < 40 && UI().GetState() == UIManager::kStateLeaving; ++i) Frame(0.1f);
        Settle();
        return UI().GetCurrentScreenId();
    }
    // The ids of the screen's widgets, the version line left out.
    static std::vector<int32_t> WidgetIds(const UIScreen& screen) {
        std::vector<int32_t> ids;
        for (const UIWidget* widget : screen.GetWidgets())
            if (widget->GetId() != UIScreen::kVersionLineId) ids.push_back(widget->GetId());
        return ids;
    }
    template <class S>
    static S& Screen(int id) {
        auto* screen = dynamic_cast<S*>(UI().FindScreen(id));
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // The texts of the open dialog: its caption, then its lines.
    static std::vector<std::wstring> DialogTexts() {
        std::vector<std::wstring> texts;
        const UIDialog* dialog = UI().GetDialog();
        if (!dialog) return texts;
        texts.push_back(dialog->GetCaption()->text.text);
        for (const UIWidgetStaticText* line : dialog->GetLines()) texts.push_back(line->text.text);
        return texts;
    }

    GameInfo* current = nullptr;
    int32_t listKind = 0;
    bool newCampaign = false;
    std::unique_ptr<PlayerProfile> profile;
    std::vector<std::string> files;
    std::string lastUsed;
    bool deleteSucceeds = true;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<UIUnlockableExtra>> extras;
};

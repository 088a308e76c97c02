// Shared pieces of the save-game and saved-state tests: a running session in a temporary
// "Saves" folder with a current profile, a known level and a player entity, a fixed local time,
// and object kinds that keep run-time members in their saved groups.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "ai/AIManager.h"
#include "ai/CombatEntity.h"
#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "game/GameInfo.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "ai/RegisterManager.h"
#include "core/GameMode.h"
#include "game/SaveGameManager.h"
#include "resources/ResourceManager.h"
#include "session_support.h"
#include "tests/support/TempFolder.h"
#include "world/WorldObject.h"

namespace save_test {

namespace fs = std::filesystem;

inline std::tm g_Time{};
inline std::tm FixedTime() {
    return g_Time;
}
inline void SetTime(int day, int month, int year, int hour, int minute, int second) {
    g_Time = {};
    g_Time.tm_mday = day;
    g_Time.tm_mon = month - 1;
    g_Time.tm_year = year - 1900;
    g_Time.tm_hour = hour;
    g_Time.tm_min = minute;
    g_Time.tm_sec = second;
}

// What the application answers for saving: the profile, the level, the keys and the modes.
class SaveHost : public GameSessionHost {
public:
    PlayerProfile* GetCurrentProfile() override { return profile; }
    bool GetCurrentLevelName(std::string& name) override {
        name = level;
        return !level.empty();
    }
    bool AreInputDevicesAcquired() override { return devices; }
    bool KeyPressed(int code) override { return pressed.count(code) != 0; }
    bool IsConsoleOpen() override { return consoleOpen; }
    void OpenConsole() override { consoleOpen = true; }
    bool IsDeveloperUser() override { return developer; }
    bool IsDemoMode() override { return demo; }
    int GetSessionKind() override { return sessionKind; }
    bool HasMultiplayerGame() override { return multiplayer; }

    PlayerProfile* profile = nullptr;
    std::string level;
    bool devices = true;
    std::set<int> pressed;
    bool consoleOpen = false;
    bool developer = false;
    bool demo = false;
    int sessionKind = 0;
    bool multiplayer = false;
};

// The player's entity: a level object the save reads its health from.
class TestPlayer : public WorldObject, public CombatEntity {
    PQ_DECLARE_CLASS(TestPlayer)
public:
    TestPlayer() { SetStorageClass(STORAGE_STATIC_KEPT); }
    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY; }
    std::string GetObjectName() const override { return "Player"; }
    const AIGroup* GetGroup() const override { return nullptr; }
    Vec3 GetPosition() const override { return {}; }
    CombatEntity* GetTarget() const override { return nullptr; }
    eAIMode GetMovementMode() const override { return mode; }
    float GetHealth() const override { return health; }

    float health = 1.0f;
    eAIMode mode = AIMODE_STILL;
};

// A session in a temporary "Saves" folder: level "Level_Fenmoor" (number 12, shown as
// "[Fenmoor Ridge]"), profile "Mara" at difficulty 2, a player entity, the time fixed.
class SaveTest : public session_test::SessionTest {
protected:
    static constexpr int kLevelId = 12;

    void SetUp() override {
        SessionTest::SetUp();
        SaveGameManager::DestroyInstance();
        SaveGameManager::SetLocalTimeSource(&FixedTime);
        SetTime(9, 4, 2026, 7, 5, 3);
        m_Saves = m_Folder.Path() + "/Saves";
        fs::create_directories(m_Saves);
        Manager()->SetSavesFolder(m_Saves);

        m_Host = SaveHost();
        AddLevel("Level_Fenmoor", kLevelId, "Fenmoor Ridge");
        m_Profile = new PlayerProfile;
        m_Profile->SetProfileName("Mara");
        m_Profile->SetDifficulty(2);
        m_Profile->GetScore()->m_TotalCampaignScore = 4100;
        m_Profile->GetScore()->m_TotalCampaignBugsKilled = 77;
        m_Host.profile = m_Profile;
        m_Host.level = "Level_Fenmoor";
        GameSession::SetHost(&m_Host);
        GameSession& session = Start();
        session.SetLevelName("Level_Fenmoor");
        m_Player = new TestPlayer;
        session.GetAIManager()->AddPlayer(m_Player);
        // The level has loaded: play.
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    void TearDown() override {
        SessionTest::TearDown();
        SetGameMode(GAMEMODE_CAMPAIGN);
        delete m_Profile;
        SaveGameManager::DestroyInstance();
        SaveGameManager::SetLocalTimeSource(nullptr);
        GameInfoManager::DestroyInstance();
        RegisterManager::Instance()->Reset();
        ResourceManager::DestroyInstance();
        LoadedObjectList().clear();
    }

    // A game info of a single-player level, listed by the level list.
    void AddLevel(const std::string& directory, int id, const std::string& text) {
        const fs::path scripts = fs::path(m_Folder.Path()) / "OV" / directory / "Scripts";
        fs::create_directories(scripts);
        std::ofstream(scripts / (directory + ".gameinfo"), std::ios::binary)
            << "class_GameInfo:\n{\n\t__GUID: { \"Info_" << directory
            << "\" }\n\tGameInfoType: { \"GITYPE_SINGLEPLAYER\" }\n\tID: { \"" << id
            << "\" }\n\tFilesDirs:\n\t{\n\t\tDirectory: { \"" << directory << "\" }\n\t}\n}\n";
        GameInfoManager::Instance()->BuildLevelList(m_Folder.Path() + "\\OV\\", {directory});
        GameInfo* info = GameInfoManager::Instance()->FindByID(id);
        ASSERT_NE(info, nullptr);
        info->SetDisplayText(ResourcePtr<ResourceStringTable>(nullptr, InternedName(text)));
    }

    static SaveGameManager* Manager() { return SaveGameManager::Instance(); }
    bool Exists(const std::string& name) const { return fs::exists(m_Saves + "/" + name); }
    void Touch(const std::string& name, const std::string& content = "x") const {
        std::ofstream(m_Saves + "/" + name, std::ios::binary) << content;
    }
    // The picture the application renders when the game pauses for saving.
    void MakeThumbnailSource() const { Touch(SaveGameManager::kThumbnailSource, "picture"); }
    size_t FileCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(m_Saves), {}));
    }

    TempFolder m_Folder{"saves"};
    std::string m_Saves;
    SaveHost m_Host;
    PlayerProfile* m_Profile = nullptr;
    TestPlayer* m_Player = nullptr;
};

}  // namespace save_test

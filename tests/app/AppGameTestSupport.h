// An application object a test can make and throw away, and services that record what the
// application asks of the other layers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppGame.h"
#include "app/AppServices.h"

// Answers the application's requests to other layers without doing the real work: calls land in
// public vectors, counters and flags, while other public fields, which a test may set beforehand,
// decide the answers. The application object gives these services to its base in the constructor
// and keeps a raw pointer, so a test can run the application and then read the records through
// Services(). Device, player and level pointers are addresses of private bytes, to be compared and
// not dereferenced.
class RecordingServices : public AppServices {
public:
    struct DeviceCall {
        eInputDeviceKind kind;
        AppWindowHandle window;
        int cooperativeLevel;
        int bufferSize;
    };

    bool FindDocumentsFolder(std::string& path) override {
        path = documents;
        return !documents.empty();
    }
    bool CheckSettingsFolders(const std::string& profiles, const std::string& saves,
                              const std::string& settings) override {
        // Recorded before the base class's check runs, so the three folders can be read whatever
        // it returns.
        settingsFolders = {profiles, saves, settings};
        return AppServices::CheckSettingsFolders(profiles, saves, settings);
    }

    DIDevice* CreateInputDevice(eInputDeviceKind kind, AppWindowHandle window, int level,
                                int buffer) override {
        // The request is recorded before the failure test, so refused devices count too. The slot
        // comes from the size after the push: the first request gets slot 1, the 64th slot 0, and
        // the 65th shares slot 1 again.
        created.push_back({kind, window, level, buffer});
        if (failDevices) return nullptr;
        // Devices are only compared, never used: distinct addresses stand for them.
        return reinterpret_cast<DIDevice*>(&deviceSlots[created.size() % kSlots]);
    }
    void DeleteInputDevice(DIDevice* device) override { deleted.push_back(device); }
    bool IsDeviceAcquired(const DIDevice*) override {
        // Counted before the comparison: with acquireAfterChecks at 3, the first three checks fail
        // and the fourth succeeds; at 0 the first one succeeds.
        ++acquireChecks;
        return acquireChecks > acquireAfterChecks;
    }
    void Sleep(uint32_t milliseconds) override { slept.push_back(milliseconds); }
    AppWindowHandle GetViewWindow(const GameView*) override { return 21; }
    bool CreateRenderDevice(AppWindowHandle) override { return renderDeviceMade = true; }
    void CreateDefaultControllers() override { controllersMade = true; }
    void PumpMessages() override { ++pumps; }
    void DrawGameViewOverlays(GameSession&, GameView*) override { ++viewOverlays; }

    Player* CreatePlayer(int32_t id) override {
        playerIds.push_back(id);
        return reinterpret_cast<Player*>(&playerSlots[playerIds.size() % kSlots]);
    }
    void DeletePlayer(Player* player) override { deletedPlayers.push_back(player); }

    GameInfo* FindLevelByName(const std::string& name) override {
        return name == knownLevel ? level : nullptr;
    }
    GameInfo* FindLevelByNumber(int32_t number) override {
        return number == knownLevelNumber ? level : nullptr;
    }
    int ReadSaveHeader(const std::string&, SaveHeaderSummary& header) override {
        // The header is filled in even when saveResult is set to a failure.
        header = saveHeader;
        return saveResult;
    }

    static constexpr int kSlots = 64;
    std::string documents;
    std::vector<std::string> settingsFolders;
    std::vector<DeviceCall> created;
    std::vector<DIDevice*> deleted;
    bool failDevices = false;
    int acquireChecks = 0;
    int acquireAfterChecks = 0;  // a huge value: never acquired
    std::vector<uint32_t> slept;
    bool renderDeviceMade = false;
    bool controllersMade = false;
    int pumps = 0;
    int viewOverlays = 0;
    std::vector<int32_t> playerIds;
    std::vector<Player*> deletedPlayers;
    std::string knownLevel = "Level_Ashfall";
    int32_t knownLevelNumber = 7;
    GameInfo* level = reinterpret_cast<GameInfo*>(&levelSlot);
    SaveHeaderSummary saveHeader;
    int saveResult = 0;

private:
    char deviceSlots[kSlots] = {};
    char playerSlots[kSlots] = {};
    char levelSlot = 0;
};

class TestApp : public AppGame {
public:
    struct Progress {
        int kind;
        int value;
        bool operator==(const Progress&) const = default;
    };

    TestApp() {
        auto services = std::make_unique<RecordingServices>();
        // Taken before the move, which leaves the local pointer null.
        m_Recorder = services.get();
        SetServices(std::move(services));
    }
    void SetLoadingProgress(const std::string& text, int kind, int value) override {
        // A non-empty text fails the test without stopping it, and the progress is still recorded.
        EXPECT_TRUE(text.empty());
        progress.push_back({kind, value});
    }

    RecordingServices& Services() { return *m_Recorder; }
    std::vector<Progress> progress;

private:
    // Not owned: valid only while the application keeps the services it was given.
    RecordingServices* m_Recorder;
};

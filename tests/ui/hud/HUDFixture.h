// The HUD of a level on the recording device: the atlas and the HUD's font in a temporary
// user-interface folder, the eight marker slots, the level's elements, the HUD enabled, and a
// host record whose answers the test sets.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/GameMode.h"
#include "render/scene/RenCamera.h"
#include "tests/render/screen/ScreenFixture.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDHost.h"
#include "ui/hud/HUDManager.h"

class HUDFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        std::filesystem::create_directories(m_Root.Path() + "/UI/hud");
        Picture("hud/hud.tga", 1024, 512);
        Picture("font02.dds", 256, 256);
        Write("font02.dat", std::string(256, '\7'));
        HUDHost host;
        host.hudSetting = [this] { return hudSetting; };
        host.radarSetting = [this] { return radarSetting; };
        host.weaponNameSetting = [this] { return weaponNameSetting; };
        host.subtitlesSetting = [this] { return subtitlesSetting; };
        host.demoBuild = [this] { return demoBuild; };
        host.consoleOpen = [this] { return consoleOpen; };
        host.objectiveEntries = [this] { return objectives; };
        host.hasSession = [this] { return hasSession; };
        host.levelAttackTimeLimit = [this] { return levelAttackLimit; };
        host.levelAttackScore = [this] { return levelAttackScore; };
        host.viewZoom = [this](ViewZoomRecord& record) {
            record = zoom;
            return viewHasEntity;
        };
        host.playerView = [this](Player*, HUDPlayerView& view) {
            view = player;
            return true;
        };
        SetHUDHost(host);
        HUDManager& hud = HUDManager::Instance();
        hud.CreateMarkers();
        hud.LoadFont();
        hud.CreateLevelElements();
        hud.SetEnabled(true, false, 1.0f);
        system->Log().Clear();
    }
    void TearDown() override {
        HUDManager::DestroyInstance();
        SetHUDHost({});
        SetGameMode(GAMEMODE_CAMPAIGN);
        HUDBar::ClearEdgeStacks();
        ScreenFixture::TearDown();
    }

    static HUDManager& HUD() { return HUDManager::Instance(); }
    static const HUDLevelElements& Elements() { return HUDManager::Instance().GetElements(); }
    // A pass of the given seconds, for a player or for none.
    static void Pass(float seconds = 0.0f) { HUDManager::Instance().Update(nullptr, seconds); }
    static void PlayerPass(float seconds = 0.0f) { HUDManager::Instance().Update(FakePlayer(), seconds); }
    static Player* FakePlayer() { return reinterpret_cast<Player*>(0x10); }

    // The indexed draws of the log (the sprites'), and every draw, then forgets the log.
    std::vector<std::string> TakeIndexedDraws() {
        std::vector<std::string> draws;
        for (const std::string& draw : TakeDraws())
            if (draw.rfind("DrawIndexedPrimitive", 0) == 0) draws.push_back(draw);
        return draws;
    }

    int hudSetting = 1;
    int radarSetting = 1;
    int weaponNameSetting = 1;
    int subtitlesSetting = 0;
    bool demoBuild = false;
    bool consoleOpen = false;
    std::vector<HUDObjectiveEntry> objectives;
    bool hasSession = false;
    double levelAttackLimit = 600.0;
    int levelAttackScore = 0;
    ViewZoomRecord zoom;
    bool viewHasEntity = false;
    HUDPlayerView player;
};

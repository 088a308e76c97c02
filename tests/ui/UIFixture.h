// The recording device with the interface's data in its user-interface folder (the atlas, the
// two fonts of 16 x 16 cells with every glyph 8 units wide, the missing picture), a host of
// fake devices and the manager's resources and screens made, so that widgets, screens and the
// manager measure, queue and draw as the menus do.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/input/DirectInput.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayableManager.h"
#include "tests/render/screen/ScreenFixture.h"
#include "tests/support/SolidTga.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIScreen.h"

// A keyboard whose keys are pressed by the test.
class FakeKeyboard : public DIDevice {
public:
    bool KeyPressed(int key) const override { return pressed.count(key) != 0; }
    void ClearState() override { ++clears; }
    std::set<int> pressed;
    int clears = 0;
};

// A mouse moved and clicked by the test.
class FakeMouse : public DIDevice {
public:
    int32_t GetX() const override { return x; }
    int32_t GetY() const override { return y; }
    bool ButtonPressed(int button) const override { return (buttons >> button) & 1; }
    uint8_t GetButtonState(int button) const override {
        return ButtonPressed(button) ? kInputDown | (button == 0 && doubleClick ? kInputDoubleClick : 0) : 0;
    }
    int32_t x = 0, y = 0;
    unsigned buttons = 0;
    bool doubleClick = false;
};

class UIFixture : public ScreenFixture {
protected:
    static constexpr float kGlyph = 8.0f;
    static constexpr const char* kVersion = "1.2.3.4";

    void SetUp() override {
        ScreenFixture::SetUp();
        for (const char* font : {"font01", "font02"}) {
            Picture(std::string(font) + ".dds", 256, 256);
            Write(std::string(font) + ".dat", std::string(256, '\7'));
        }
        Write("ui01.tga", SolidTga(1024, 512, 0xFFFFFFFF));
        Picture("missing_texture.dds", 8, 8);
        host.keyboard = [this]() -> DIDevice* { return &keyboard; };
        host.mouse = [this]() -> DIDevice* { return &mouse; };
        host.versionString = [] { return std::string(kVersion); };
        host.scriptsFolder = [this] { return m_Root.Path() + "/UI/"; };
        host.setNextLevelName = [this](const std::string& level) { calls.push_back("level \"" + level + "\""); };
        host.finishSession = [this] { calls.push_back("finish session"); };
        host.quit = [this] { calls.push_back("quit"); };
        host.setGamePaused = [this](bool pause, bool picture) {
            calls.push_back(std::string(pause ? "pause" : "resume") + (picture ? " with picture" : ""));
        };
        BeforeResources();
        SetUIHost(host);
        UIManager& ui = UIManager::Instance();
        ui.LoadResources();
        ui.CreateScreens();
        // Below the screens' library no start screen is offered: a plain one over the backdrop
        // movie stands in, for the tests that open the interface on it.
        if (!ui.FindScreen(UIManager::kStartScreen)) {
            auto start = std::make_unique<UIScreen>(UIManager::kStartScreen);
            start->showVideo = true;
            ui.AddScreen(std::move(start));
        }
        ASSERT_NE(ui.GetFont(UIManager::kSecondFont), nullptr);
    }
    void TearDown() override {
        UIManager::DestroyInstance();
        SetUIHost({});
        // Opening the interface mutes the game's sounds through the audio manager.
        AudioManager::DestroyInstance();
        AudioPlayableManager::DestroyInstance();
        ScreenFixture::TearDown();
    }
    // Changes to the host or the folder before the manager reads them.
    virtual void BeforeResources() {}

    static UIManager& UI() { return UIManager::Instance(); }
    static UIInput& Input() { return *UIManager::Instance().GetInput(); }
    static void PointAt(float x, float y) {
        Input().cursorX = x;
        Input().cursorY = y;
    }
    static void Frame(float seconds) { UIManager::Instance().Update(seconds); }
    // The calls the manager made of the host since the last take.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    UIHost host;
    FakeKeyboard keyboard;
    FakeMouse mouse;
    std::vector<std::string> calls;
};

// The application's keyboard and mouse over the headless input backend, for tests of what
// reads them (the controller bindings and the console). The application object holds devices
// opened for one window; each poll plays the given script events and reads both devices, as
// the session's input step does once per frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/AppGame.h"
#include "app/AppServices.h"
#include "app/input/DirectInput.h"
#include "core/GameMode.h"
#include "platform/input/HeadlessInput.h"
#include "platform/window/NativeWindow.h"

// Opens the application's devices on the headless backend.
class HeadlessDeviceServices : public AppServices {
public:
    DIDevice* CreateInputDevice(eInputDeviceKind kind, AppWindowHandle window, int level,
                                int bufferSize) override {
        auto handle = reinterpret_cast<plat::WindowHandle>(window);
        const auto coop = static_cast<uint32_t>(level);
        const auto buffer = static_cast<uint32_t>(bufferSize);
        switch (kind) {
            case INPUTDEVICE_KEYBOARD:
                return DirectInputCreateKeyboard(handle, coop, buffer, plat::kKeyboardFormat);
            case INPUTDEVICE_MOUSE:
                return DirectInputCreateMouse(handle, coop, buffer, plat::kMouseFormat2);
            default:
                return nullptr;
        }
    }
    // The devices belong to the input holder.
    void DeleteInputDevice(DIDevice*) override {}
    bool IsDeviceAcquired(const DIDevice* device) override {
        return device && device->IsAcquired();
    }
};

// The input holder and its devices go when the test program ends.
class HeadlessInputEnvironment : public ::testing::Environment {
public:
    void TearDown() override { DirectInput::DestroyInstance(); }
};
inline ::testing::Environment* const kHeadlessInputEnvironment =
    ::testing::AddGlobalTestEnvironment(new HeadlessInputEnvironment);

class HeadlessKeyboardTest : public ::testing::Test {
protected:
    static constexpr int kShift = 42;

    void SetUp() override {
        plat::headless_input::Reset();
        plat::headless_input::SetManualClock(1000);
        AppGame* app = AppGame::Instance();
        if (!s_Window) {
            plat::RegisterWindowClass({"HeadlessKeyboardTest", 0, plat::DefaultWindowProc, 0,
                                       nullptr, plat::StockBrush::None});
            plat::CreateWindowArgs args;
            args.className = "HeadlessKeyboardTest";
            s_Window = plat::CreateNativeWindow(args);
            DirectInput::Instance();
            app->SetServices(std::make_unique<HeadlessDeviceServices>());
            const auto window = reinterpret_cast<AppWindowHandle>(s_Window);
            ASSERT_NE(app->GetKeyboard(window), nullptr);
            ASSERT_NE(app->GetMouse(window), nullptr);
        }
        ASSERT_TRUE(plat::InputSucceeded(Keyboard()->Acquire()));
        ASSERT_TRUE(plat::InputSucceeded(Mouse()->Acquire()));
        Keyboard()->ClearState();
        Mouse()->ClearState();
        app->SetDevUser(true);
        SetGameMode(GAMEMODE_CAMPAIGN);
    }

    static DIDevice* Keyboard() { return AppGame::Instance()->GetKeyboard(); }
    static DIDevice* Mouse() { return AppGame::Instance()->GetMouse(); }

    // One poll of both devices after the events (script lines at time 0) have happened.
    static void Poll(const std::string& events = "") {
        EXPECT_TRUE(plat::headless_input::LoadScriptText(events));
        plat::headless_input::AdvanceClock(10);
        Keyboard()->Update();
        Mouse()->Update();
    }
    static std::string Key(int code, bool press) {
        return "0 keyboard " + std::to_string(code) + (press ? " press\n" : " release\n");
    }
    static std::string Button(int button, bool press) {
        return "0 mouse " + std::to_string(button) + (press ? " press\n" : " release\n");
    }
    static void PressKey(int code) { Poll(Key(code, true)); }
    static void ReleaseKey(int code) { Poll(Key(code, false)); }

    // The scan code that types the character (letters in either case), 0 for none.
    static int ScanCodeOf(char c) {
        static const int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
        if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
        if (c == '0') return 11;
        if (c >= '1' && c <= '9') return 2 + (c - '1');
        switch (c) {
            case ' ':
                return 57;
            case ',':
                return 51;
            case '-':
            case '_':
                return 12;
            case '.':
                return 52;
            default:
                return 0;
        }
    }

private:
    static inline plat::WindowHandle s_Window = nullptr;
};

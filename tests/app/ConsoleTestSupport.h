// The console driven as a player drives it: keys struck on the headless keyboard, one poll per
// frame, the session's key step (OpenOnKey) and then Console::Update, as the session calls them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Console.h"
#include "app/ConsoleCommand.h"
#include "ai/AttachedSoundManager.h"
#include "audio/AudioManager.h"
#include "audio/BugStampedeRumble.h"
#include "audio/MusicManager.h"
#include "audio/SpeechQueueManager.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameTime.h"
#include "game/objects/PackageManager.h"
#include "objectives/ObjectiveManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "render/device/RenderDevice.h"
#include "render/screen/OverlayText.h"
#include "tests/app/HeadlessKeyboardSupport.h"
#include "tests/game/session_support.h"
#include "ui/hud/HUDManager.h"
#include "ui/UIManager.h"

// A text's rectangle, for comparisons.
struct TextRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TextRect&) const = default;
};
inline TextRect RectOf(const OverlayText& text) {
    return {text.left, text.top, text.right, text.bottom};
}

class ConsoleTest : public HeadlessKeyboardTest {
protected:
    static constexpr int kGrave = 41;
    static constexpr int kReturn = 28;
    static constexpr int kBackspace = 14;

    void SetUp() override {
        HeadlessKeyboardTest::SetUp();
        s_Seconds = 0.0L;
        GameTime::SetRealTimeSource(&FakeSeconds);
        m_Phase = ObjectRegistry::Instance().GetPhase();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameTime::SetSessionClock(&sessionClock);
        sessionClock.SetPaused(false);
        // The display mode in use is 600 pixels high.
        RenderDevice& device = RenderDevice::Instance();
        ASSERT_TRUE(device.CreateD3D());
        const auto& modes = device.GetModes(0);
        int mode = 0;
        while (mode < static_cast<int>(modes.size()) && modes[mode].height != 600) ++mode;
        ASSERT_LT(mode, static_cast<int>(modes.size()));
        device.SelectMode(0, mode);
        Console::DestroyInstance();
        ConsoleCommandList::Clear();
    }
    void TearDown() override {
        Console::DestroyInstance();
        ConsoleCommandList::Clear();
        OverlayTextManager::Destroy();
        RenderDevice::DestroyInstance();
        // A session some test made, and the managers it makes.
        GameSession::DestroyCurrent();
        session_test::DestroySessionManagers();
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        ObjectRegistry::Instance().SetPhase(m_Phase);
    }

    static Console& TheConsole() { return Console::Instance(); }

    // One frame: the poll, the session's key step, the console's step. Real time moves 21 ms.
    static void Frame(const std::string& events = "") {
        s_Seconds += 0.021L;
        Poll(events);
        TheConsole().OpenOnKey();
        TheConsole().Update();
    }
    // Strikes a key for one frame (with Shift held when asked) and lets it go the next.
    static void Tap(int code, bool shift = false) {
        Frame((shift ? Key(kShift, true) : std::string()) + Key(code, true));
        Frame((shift ? Key(kShift, false) : std::string()) + Key(code, false));
    }
    // Types the text key by key: capitals and '_' with Shift held.
    static void Type(const std::string& text) {
        for (char c : text) {
            const int code = ScanCodeOf(c);
            ASSERT_NE(code, 0) << "no key types '" << c << "'";
            Tap(code, (c >= 'A' && c <= 'Z') || c == '_');
        }
    }
    static void Enter(const std::string& text) {
        Type(text);
        Tap(kReturn);
    }
    static void OpenConsole() {
        Tap(kGrave);
        ASSERT_TRUE(TheConsole().IsOpen());
    }
    // The output lines, newest first.
    static std::vector<std::string> Lines() {
        std::vector<std::string> texts;
        for (const auto& line : TheConsole().GetOutputLines()) texts.push_back(line->GetText());
        return texts;
    }
    static std::string LastReply() { return TheConsole().GetOutputLines().front()->GetText(); }
    // The reply to one typed line.
    static std::string Reply(const std::string& text) {
        Enter(text);
        return LastReply();
    }

    static long double FakeSeconds() { return s_Seconds; }

    GameTime sessionClock{false};
    static inline long double s_Seconds = 0.0L;

private:
    int m_Phase = 0;
};

// The HUD's multiplayer parts: the scoreboard built from a server game's slots (its order, its
// colours, where it stands, its height with nobody listed, a joiner listed from the next
// rebuild) and the chat line typed through the headless keyboard (its length, a leading blank,
// two keys in one frame, Escape, Enter, the cursor's blink, no keyboard).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "app/input/DirectInput.h"
#include "platform/input/HeadlessInput.h"
#include "platform/window/NativeWindow.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "tests/ui/hud/HUDFixture.h"
#include "ui/UIHost.h"

namespace {

// Board tests call Game(), then Fill() for the slots they need, then ShowScoreboard(), which has
// to find the game and its slots in place. Chat tests call Keyboard() first, then Type() once a
// frame.
class HUDMultiplayerTest : public HUDFixture {
protected:
    // The order matters: the board goes while its game still exists, the host's lambda, which
    // holds this fixture, is dropped before the input it reaches, and HUDFixture is torn down last
    // because HUD() is used above it. Board tests open no window, hence the null check.
    void TearDown() override {
        HUD().ShowScoreboard(false);
        DestroyMultiplayerGames();
        SetUIHost({});
        DirectInput::DestroyInstance();
        plat::headless_input::Reset();
        if (m_Window) plat::DestroyNativeWindow(m_Window);
        HUDFixture::TearDown();
    }
    // The game is made with new and kept in no member: DestroyMultiplayerGames() in TearDown ends
    // it. The HUD is not handed it either, so a test without use for the slots may ignore the
    // result.
    MultiplayerServerGame& Game(int32_t gameType) {
        auto* game = new MultiplayerServerGame;
        MultiplayerSettings settings;
        settings.gameType = gameType;
        game->SetSettings(settings);
        return *game;
    }
    // Id and name come from the index plus one: slot 6 is player 7, "Nel7". A slot counts as taken
    // through kInUse.
    static void Fill(MultiplayerGame& game, size_t index, int32_t score, int32_t deaths, int8_t team = 0) {
        PlayerSlot& slot = game.GetPlayerSlot(index);
        slot.flags = PlayerSlot::kInUse;
        slot.playerId = static_cast<int32_t>(index) + 1;
        slot.name = "Nel" + std::to_string(index + 1);
        slot.score = score;
        slot.deaths = deaths;
        slot.team = team;
    }
    // The rows' name texts of the board, top to bottom (the headers are the ones at the top).
    static std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        // rfind from position 0 is a prefix test, so the headers and the numbers drop out and the
        // board's own order is kept.
        for (const HudTextElement* text : HUD().GetScoreboardTexts())
            if (text->text.rfind(L"Nel", 0) == 0) names.push_back(text->text);
        return names;
    }
    // The first text equal to the whole value, or null when the board has none.
    static const HudTextElement* Text(const std::wstring& value) {
        for (const HudTextElement* text : HUD().GetScoreboardTexts())
            if (text->text == value) return text;
        return nullptr;
    }
    float H() const { return HUD().GetFont()->GetLineHeight(); }

    // The headless keyboard as the interface's, for the chat line.
    void Keyboard() {
        plat::headless_input::Reset();
        // On a manual clock, time moves only through AdvanceClock, so Type() decides in which
        // frame a key event arrives.
        plat::headless_input::SetManualClock(0);
        plat::RegisterWindowClass({"HUDChatTest", 0, plat::DefaultWindowProc, 0, nullptr, plat::StockBrush::None});
        plat::CreateWindowArgs args;
        args.className = "HUDChatTest";
        m_Window = plat::CreateNativeWindow(args);
        DirectInput::Instance();
        m_Keys = DirectInputCreateKeyboard(m_Window, 0, 64, plat::kKeyboardFormat);
        ASSERT_TRUE(plat::InputSucceeded(m_Keys->Acquire()));
        UIHost host;
        // The lambda reads m_Keys when it is called and captures this, so the host must be cleared
        // before the fixture goes.
        host.keyboard = [this] { return m_Keys; };
        SetUIHost(host);
    }
    // One frame with the keys going down, typed into the message; then one with them up.
    bool Type(std::wstring& message, const std::vector<int>& codes, float step = 0.01f) {
        // For A and B the script reads "1 keyboard 30 press", "1 keyboard 48 press", then the same
        // two at time 2 with "release". Without codes it is empty and the frame just passes.
        std::string script;
        for (const int when : {1, 2})
            for (const int code : codes)
                script += std::to_string(when) + " keyboard " + std::to_string(code) + (when == 1 ? " press\n" : " release\n");
        EXPECT_TRUE(plat::headless_input::LoadScriptText(script));
        plat::headless_input::AdvanceClock(1);
        // The device is read before the chat line looks at it. The second Update below takes in
        // the releases, so the same key can count as newly pressed in the next call.
        m_Keys->Update();
        HUD().Update(nullptr, step);
        const bool ended = HUD().UpdateChatInput(message, nullptr);
        plat::headless_input::AdvanceClock(1);
        m_Keys->Update();
        return ended;
    }

    // Null until Keyboard() has run; Type() needs m_Keys set.
    plat::WindowHandle m_Window = nullptr;
    DIDevice* m_Keys = nullptr;
};

// Key codes as DirectInput numbers them, by place on the keyboard and not by character.
constexpr int kA = 30, kB = 48, kSpace = 57, kBackspace = 14, kEnter = 28, kEscape = 1;

// ---- The scoreboard ---------------------------------------------------------------------------------

TEST_F(HUDMultiplayerTest, AnEmptyBoardIsItsHeadersOneAndAHalfLinesTall) {
    Game(MultiplayerGame::kDeathmatch);
    HUD().ShowScoreboard(true);
    ASSERT_TRUE(HUD().IsScoreboardShown());
    EXPECT_EQ(HUD().GetScoreboardTexts().size(), 4u);
    // No slot is filled, so the four headers alone give the height.
    EXPECT_FLOAT_EQ(Elements().scoreboardBackdrop->height, 1.5f * H());
    EXPECT_TRUE(Elements().scoreboardBackdrop->IsDrawn());
    HUD().ShowScoreboard(false);
    EXPECT_TRUE(HUD().GetScoreboardTexts().empty());
    EXPECT_FALSE(Elements().scoreboardBackdrop->IsDrawn());
}

TEST_F(HUDMultiplayerTest, EqualScoresGoByFewerDeathsThenByIdAndTheLocalPlayerIsYellow) {
    MultiplayerServerGame& game = Game(MultiplayerGame::kDeathmatch);
    Fill(game, 0, 4, 2);  // the host, player 1: local
    Fill(game, 3, 4, 1);
    Fill(game, 6, 9, 5);
    Fill(game, 2, 4, 1);
    HUD().ShowScoreboard(true);
    // Nel7 leads with 9. The other three have 4 points: Nel3 and Nel4 with one death stand above
    // Nel1 with two, and between those equals id 3 comes before id 4.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Nel7", L"Nel3", L"Nel4", L"Nel1"}));
    const HudTextElement* local = Text(L"Nel1");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->blue, 0.0f);
    EXPECT_EQ(Text(L"Nel3")->blue, 1.0f);
}

TEST_F(HUDMultiplayerTest, ATeamBoardColoursItsSidesSumsThemAndTheLocalTeamZeroPlayerIsYellow) {
    MultiplayerServerGame& game = Game(MultiplayerGame::kTeamDeathmatch);
    Fill(game, 0, 3, 0, 0);  // local
    Fill(game, 1, 5, 0, 0);
    Fill(game, 2, 6, 0, 1);
    // The highest score of all, so it would head the list if its team were not looked at.
    Fill(game, 3, 9, 0, 4);  // of neither side: not listed
    HUD().ShowScoreboard(true);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Nel2", L"Nel1", L"Nel3"}));
    const HudTextElement* local = Text(L"Nel1");
    EXPECT_EQ(local->red, 1.0f);
    EXPECT_EQ(local->green, 1.0f);
    EXPECT_EQ(local->blue, 0.0f);
    EXPECT_EQ(Text(L"Nel2")->red, 0.0f);
    EXPECT_EQ(Text(L"Nel3")->blue, 0.0f);
    // 3 + 5 for team 0. No player has 8 points or deaths, so this text can only be the sum.
    EXPECT_NE(Text(L"8"), nullptr);
    EXPECT_EQ(HUD().GetScoreboardSprites().size(), 2u);
}

TEST_F(HUDMultiplayerTest, TheCoOperativeBoardStandsLowAndAJoinerIsListedFromTheNextRebuild) {
    MultiplayerServerGame& game = Game(MultiplayerGame::kCooperative);
    Fill(game, 0, 1, 0);
    HUD().ShowScoreboard(true);
    EXPECT_FLOAT_EQ(Elements().scoreboardBackdrop->y, HUDManager::kCoopScoreboardTop);
    Fill(game, 1, 0, 0);
    // Half a second is too short for a rebuild; the 0.6 below brings the total to 1.1 seconds, by
    // which time one has happened.
    Pass(0.5f);
    EXPECT_EQ(Names().size(), 1u);
    Pass(0.6f);
    EXPECT_EQ(Names().size(), 2u);
}

// ---- The chat line ------------------------------------------------------------------------------

TEST_F(HUDMultiplayerTest, TheChatLineTypesItsKeysUpToItsLength) {
    Keyboard();
    struct Case {
        const char* what;
        std::wstring start;
        std::vector<std::vector<int>> frames;
        std::wstring message;
        bool ended;
    };
    // All K, so a letter A let in would show, and full.substr(1) is just one K fewer, whichever
    // end Backspace takes it from.
    const std::wstring full(HUDManager::kChatLength, L'K');
    const Case cases[] = {
        {"two keys in one frame: the first", L"", {{kA, kB}}, L"A", false},
        {"a leading blank is ignored", L"", {{kSpace}, {kA}}, L"A", false},
        {"a blank after a letter", L"", {{kA}, {kSpace}, {kB}}, L"A B", false},
        {"sixty characters take no letter", full, {{kA}}, full, false},
        {"sixty characters take no blank", full, {{kSpace}}, full, false},
        {"but lose one to Backspace", full, {{kBackspace}}, full.substr(1), false},
        {"Enter keeps the message", L"GO", {{kEnter}}, L"GO", true},
        {"Escape empties it", L"GO", {{kEscape}}, L"", true},
    };
    for (const Case& c : cases) {
        std::wstring message = c.start;
        bool ended = false;
        // Each frame overwrites the result, so the case checks whether the last one ended the
        // typing.
        for (const auto& frame : c.frames) ended = Type(message, frame);
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(ended, c.ended) << c.what;
    }
}

TEST_F(HUDMultiplayerTest, TheCursorBlinksAQuarterSecondEachWayAndNoKeyboardEndsTypingEmpty) {
    Keyboard();
    // The cursor's state is static and outlives a HUD, so it is set to a known start before frames
    // are counted.
    HUDManager::ResetChatCursor();
    std::wstring message = L"HI";
    std::vector<bool> shown;
    for (int frame = 0; frame < 6; ++frame) {
        // Two steps of 0.13 make 0.26, just past the quarter second, so every second frame
        // toggles. With no keys the message stays as it is.
        Type(message, {}, 0.13f);
        shown.push_back(HUDManager::IsChatCursorShown());
    }
    // 0.13, 0.26 (toggled), 0.13, 0.26 (toggled), ...
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true, true, false}));
    EXPECT_EQ(Elements().chatLine->text, L" > HI");
    // A host without a keyboard function: typing reports its end and empties the message, so a
    // caller does not wait for keys that cannot come.
    SetUIHost({});
    EXPECT_TRUE(HUD().UpdateChatInput(message, nullptr));
    EXPECT_TRUE(message.empty());
}

}  // namespace

// The mission end over a running level: the choices each outcome leaves and where they stand,
// the stress test going on to the campaign score, the fade of the level and of its sound into
// the outcome's picture (heard on the headless device), the outcome's music and speech once
// the picture is lit, the way back from the load screen, the two questions, the level's
// results handed to the register, and a level's outcome files that are not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/MusicManager.h"
#include "audio/SoundGroup.h"
#include "core/Builder.h"
#include "game/objects/GameTime.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureHandle.h"
#include "tests/support/MovieEncoder.h"
#include "tests/ui/UIAudioSupport.h"
#include "tests/ui/screens/LevelScreensFixture.h"
#include "ui/TextBox.h"
#include "ui/UIQuad.h"
#include "ui/screens/UIScreenMissionEnd.h"

PQ_REGISTER_BUILDER(AITestEntity);

namespace {

using End = UIScreenMissionEnd;
constexpr End::Button kAll[] = {End::kContinue, End::kRestart, End::kLoad, End::kExit};
constexpr const char* kSpeech = "SpeechEmberfallWon";
constexpr const char* kGameSound = "EmberfallRumble";

class MissionEndScreenTest : public LevelScreensFixture, protected UIHeadlessAudio {
protected:
    void BeforeResources() override {
        StartAudio(4);
        // The menus' music, the outcomes' music, one outcome speech, and a sound of the game.
        const char* const names[] = {"MusicUI", End::kSuccessMusic, End::kFailureMusic, kSpeech, kGameSound};
        Write(UIManager::kAudioScript,
              SoundScript(names, 44100 * 4, [this](const std::string& file, const std::string& bytes) { Write(file, bytes); }));
    }
    void SetUp() override {
        // The sound's pool holds back starts for a while after an unmute, by the program's
        // clock: here it moves with the frames.
        s_Now = 1000.0L;
        GameTime::SetRealTimeSource([] { return s_Now; });
        LevelScreensFixture::SetUp();
        BuildLevels({{"Level_Emberfall", "GITYPE_SINGLEPLAYER", 3}, {"Level_Slagmoor", "GITYPE_SINGLEPLAYER_EXTRAS", 40}});
        current = FindLevel("Level_Emberfall");
        MakeProfile("WREN").SetDifficulty(PlayerProfile::DIFFICULTY_HARD);
    }
    void TearDown() override {
        LevelScreensFixture::TearDown();
        StopAudio();
        GameTime::SetRealTimeSource(nullptr);
    }
    // A frame of the interface, the program's clock moved by as much.
    static void Step(float seconds) {
        s_Now += seconds;
        Frame(seconds);
    }
    static End& Screen() { return FrontEndFixture::Screen<End>(End::kScreenId); }
    static void Outcome(bool won, bool failed) {
        RegisterManager::Instance()->SetCampaignWon(won);
        RegisterManager::Instance()->SetFailed(failed);
    }
    // Frames of 0.1 s until the screen takes input; how many it took.
    static int FadeIn() {
        int frames = 0;
        while (frames < 100 && UI().GetState() != UIManager::kStateActive) {
            Step(0.1f);
            ++frames;
        }
        return frames;
    }
    static inline long double s_Now = 0.0L;
    static float BackdropAlpha() { return Screen().GetBackdrop()->GetQuad().alpha[0]; }
    static float BackdropBrightness() { return Screen().GetBackdrop()->GetQuad().red[0]; }
    static float Scale(int kind) { return AudioPlayableManager::Instance().FindGroup(kind)->GetScale(); }
    // A looping sound of the game in the effects group, playing.
    AudioPlayable* PlayGameSound() {
        ResourcePtr<ResourceSound> sound;
        sound.SetByName(kGameSound);
        EXPECT_NE(sound.Get(), nullptr);
        AudioPlayable* playable = sound->CreatePlayable();
        AudioPlayableManager::Instance().Play(playable, 0x109, nullptr, 0);
        return playable;
    }
};

}  // namespace

TEST_F(MissionEndScreenTest, EachOutcomeLeavesItsChoicesWithTheLastAt550) {
    struct Case {
        const char* what;
        const char* level;
        bool won, failed;
        std::vector<float> rows;  // continue, restart, load, exit
        const wchar_t* title;
    } cases[] = {
        {"a won campaign level", "Level_Emberfall", true, false, {550, -1, -1, -1}, L"[UI_MISSION_SUCCESS]"},
        {"a campaign level failed", "Level_Emberfall", false, true, {-1, 480, 515, 550}, L"[UI_MISSION_COURTMARSHALL]"},
        {"the player died in a campaign level", "Level_Emberfall", false, false, {-1, 480, 515, 550},
         L"[UI_MISSION_FAILED]"},
        {"another level won", "Level_Slagmoor", true, false, {-1, 515, -1, 550}, L"[UI_MISSION_SUCCESS]"},
        {"another level lost", "Level_Slagmoor", false, false, {-1, 515, -1, 550}, L"[UI_MISSION_FAILED]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        current = FindLevel(c.level);
        Outcome(c.won, c.failed);
        UI().ShowScreen(End::kScreenId);
        EXPECT_EQ(ButtonRows(Screen(), kAll), c.rows);
        const bool campaign = std::string(c.level) == "Level_Emberfall";
        EXPECT_EQ(Screen().GetOutcomeText() != nullptr, campaign);
        // Hidden, and the level shows behind the black, transparent picture.
        for (End::Button button : kAll)
            if (UIWidgetTextButton* made = Screen().GetButton(button)) {
                EXPECT_FALSE(made->visible);
            }
        EXPECT_TRUE(UI().showLevelBehind);
        EXPECT_FLOAT_EQ(BackdropAlpha(), 0.0f);
        bool titled = false;
        for (const UIWidget* widget : Screen().GetWidgets())
            if (auto* text = dynamic_cast<const UIWidgetStaticText*>(widget)) titled |= text->text.text == c.title;
        EXPECT_TRUE(titled);
        FadeIn();
        for (End::Button button : kAll)
            if (UIWidgetTextButton* made = Screen().GetButton(button)) {
                EXPECT_TRUE(made->visible);
            }
        EXPECT_FALSE(UI().showLevelBehind);
        EXPECT_TRUE(Paused());
        UI().CloseUI(0);
        ASSERT_TRUE(FramesUntilClosed());
        session->GetClock().SetPaused(false);
    }
}

TEST_F(MissionEndScreenTest, TheStressTestGoesOnToTheCampaignScoreOnTheFirstActiveFrame) {
    sessionHost.stressTest = true;
    host.stressTest = [] { return true; };
    SetUIHost(host);
    Outcome(true, false);
    UI().ShowScreen(End::kScreenId);
    FadeIn();
    ASSERT_EQ(UI().GetState(), UIManager::kStateActive);
    Frame(0.05f);
    EXPECT_EQ(UI().GetState(), UIManager::kStateLeaving);
    EXPECT_EQ(UI().GetTarget(), End::kCampaignScoreScreen);
}

TEST_F(MissionEndScreenTest, TheGamesSoundFadesWithTheLevelAndTheOutcomesMusicFollowsThePicture) {
    PlayGameSound();
    const int full = Heard();
    ASSERT_GT(full, 5000);
    Outcome(true, false);
    UI().ShowScreen(End::kScreenId);
    // The alpha phase: 0.4 a second, the three groups at 1 - alpha, the game heard fading.
    int before = full;
    for (int frame = 1; frame <= 9; ++frame) {
        SCOPED_TRACE(frame);
        Step(0.25f);
        const float alpha = 0.1f * static_cast<float>(frame);
        EXPECT_NEAR(BackdropAlpha(), alpha, 1e-4);
        EXPECT_FLOAT_EQ(BackdropBrightness(), 0.0f);
        for (int kind : {SoundGroup::kEffects, SoundGroup::kMusic, SoundGroup::kSpeech})
            EXPECT_NEAR(Scale(kind), 1.0f - alpha, 1e-4);
        EXPECT_FALSE(GroupMuted(SoundGroup::kEffects));
        const int heard = Heard();
        EXPECT_LT(heard, before);
        EXPECT_NEAR(heard, full * (1.0f - alpha), full * 0.08f);
        before = heard;
        // Nothing of the outcome starts while the level fades.
        EXPECT_FALSE(Screen().GetMusic().IsHeld());
        EXPECT_FALSE(Screen().GetSpeech().IsHeld());
        EXPECT_FALSE(Paused());
    }
    // Opaque: the game muted, the groups back at full scale, the picture brightening.
    Step(0.25f);
    EXPECT_FLOAT_EQ(BackdropAlpha(), 1.0f);
    EXPECT_TRUE(GroupMuted(SoundGroup::kEffects));
    EXPECT_TRUE(GroupMuted(SoundGroup::kMusic));
    for (int kind : {SoundGroup::kEffects, SoundGroup::kMusic, SoundGroup::kSpeech}) EXPECT_FLOAT_EQ(Scale(kind), 1.0f);
    EXPECT_EQ(Heard(), 0);
    EXPECT_GT(BackdropBrightness(), 0.0f);
    FadeIn();
    EXPECT_FLOAT_EQ(BackdropBrightness(), 1.0f);
    EXPECT_TRUE(Paused());
    // The outcome's music and the level's speech (none named here) over the muted game.
    EXPECT_TRUE(Screen().GetMusic().IsPlaying());
    EXPECT_EQ(Screen().GetMusic().GetResource()->GetName(), End::kSuccessMusic);
    EXPECT_FALSE(Screen().GetSpeech().IsHeld());
    EXPECT_GT(Heard(), 5000);
    // Leaving hands the music back.
    UI().CloseUI(0);
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_FALSE(Screen().GetMusic().IsHeld());
}

TEST_F(MissionEndScreenTest, BackFromTheLoadScreenItShowsAtOnceWithTheMenusMusic) {
    Outcome(false, false);
    UI().ShowScreen(End::kScreenId);
    FadeIn();
    EXPECT_EQ(Screen().GetMusic().GetResource()->GetName(), End::kFailureMusic);
    Click(*Screen().GetButton(End::kLoad));
    EXPECT_EQ(FollowTo(), End::kLoadScreen);
    EXPECT_FALSE(Screen().GetMusic().IsHeld());

    // Back without loading.
    Escape();
    for (int i = 0; i < 40 && UI().GetState() == UIManager::kStateLeaving; ++i) Step(0.1f);
    EXPECT_EQ(UI().GetCurrentScreenId(), End::kScreenId);
    EXPECT_TRUE(Screen().IsBackFromLoading());
    EXPECT_FLOAT_EQ(BackdropAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(BackdropBrightness(), 1.0f);
    EXPECT_TRUE(Screen().GetButton(End::kLoad)->visible);
    EXPECT_LE(FadeIn(), 3);
    EXPECT_FALSE(Screen().GetMusic().IsHeld());
    EXPECT_FALSE(Screen().GetSpeech().IsHeld());
    ASSERT_NE(UI().GetSoundInstance(UIManager::kMusic), nullptr);
    EXPECT_TRUE(UI().GetSoundInstance(UIManager::kMusic)->IsPlaying());
    // To the load screen again, which starts the saved level and closes the interface.
    Click(*Screen().GetButton(End::kLoad));
    EXPECT_EQ(FollowTo(), End::kLoadScreen);
    UI().CloseUI(0);
    ASSERT_TRUE(FramesUntilClosed());

    // That level's mission end, opened over it, fades as ever.
    UI().ShowScreen(End::kScreenId);
    EXPECT_EQ(UI().GetPreviousScreen(), End::kLoadScreen);
    EXPECT_FALSE(Screen().IsBackFromLoading());
    EXPECT_FLOAT_EQ(BackdropAlpha(), 0.0f);
    EXPECT_GT(FadeIn(), 30);
    EXPECT_TRUE(Screen().GetMusic().IsPlaying());
}

TEST_F(MissionEndScreenTest, TheQuestionsLeaveThroughTheLevelLoopOrKeepTheScreen) {
    struct Case {
        const char* what;
        End::Button button;
        bool yes;
        const wchar_t* caption;
        std::vector<std::string> calls;
        int screenAfter, modeAfter;
    } cases[] = {
        {"exit, yes", End::kExit, true, L"[UI_EXIT_MAINMENU]", {"level \"\"", "finish session"}, 7,
         UIManager::kModeFrontEnd},
        {"restart, yes", End::kRestart, true, L"[UI_RESTART_LEVEL]", {"level \"Level_Emberfall\"", "finish session"},
         3, UIManager::kModeInGame},
        {"exit, no", End::kExit, false, L"[UI_EXIT_MAINMENU]", {}, 0, UIManager::kModeInGame},
        {"restart, no", End::kRestart, false, L"[UI_RESTART_LEVEL]", {}, 0, UIManager::kModeInGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI().mode = UIManager::kModeInGame;
        Outcome(false, true);
        UI().ShowScreen(End::kScreenId);
        FadeIn();
        Click(*Screen().GetButton(c.button));
        EXPECT_EQ(DialogTexts(), (std::vector<std::wstring>{c.caption, L"[UI_ARE_YOU_SURE]"}));
        const auto* dialog = dynamic_cast<const UIDialogYesNo*>(UI().GetDialog());
        ASSERT_NE(dialog, nullptr);
        TakeCalls();
        Click(c.yes ? *dialog->GetYesButton() : *dialog->GetNoButton());
        if (!c.yes) {
            EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
            EXPECT_EQ(UI().GetCurrentScreenId(), End::kScreenId);
            EXPECT_TRUE(Screen().GetButton(c.button)->visible);
            EXPECT_TRUE(Screen().GetMusic().IsPlaying());
            UI().CloseUI(0);
        }
        EXPECT_EQ(UI().mode, c.modeAfter);
        ASSERT_TRUE(FramesUntilClosed());
        EXPECT_EQ(TakeLevelCalls(), c.calls);
        EXPECT_EQ(UI().GetCurrentScreenId(), c.screenAfter);
        if (c.screenAfter) {
            UI().SetCurrentScreen(nullptr, true);
            Frame(0.1f);
        }
        session->GetClock().SetPaused(false);
    }
}

TEST_F(MissionEndScreenTest, TheRegisterGetsTheTimeHealthParTimeAndDifficulty) {
    AITestEntity player;
    player.SetHealth(0.625f);
    sessionHost.player = &player;
    session->GetClock().Reset(412.5);
    Outcome(true, false);
    UI().ShowScreen(End::kScreenId);
    const RegisterManager& results = *RegisterManager::Instance();
    EXPECT_FLOAT_EQ(results.GetTimePlayed(), 412.5f);
    EXPECT_FLOAT_EQ(results.GetHealthLeft(), 0.625f);
    EXPECT_FLOAT_EQ(results.GetParTime(), session->GetCampaignParTime());
    EXPECT_EQ(results.GetDifficulty(), PlayerProfile::DIFFICULTY_HARD);
    sessionHost.player = nullptr;
}

TEST_F(MissionEndScreenTest, OutcomeFilesTheLevelNamesThatAreNotThereLeaveItBlackAndSilent) {
    struct Case {
        const char* what;
        bool there;
    } cases[] = {{"named and there", true}, {"named but not there", false}};
    Picture("emberfall_won.dds", 64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLevelString("FilesDirs", "MissionSuccessImage", c.there ? "emberfall_won.dds" : "emberfall_gone.dds");
        SetLevelString("FilesDirs", "MissionSuccessMovie", c.there ? "" : "emberfall_gone.avi");
        SetLevelString("Resources", "SuccessSpeechResourceName", c.there ? kSpeech : "SpeechEmberfallGone");
        Outcome(true, false);
        for (int visit = 0; visit < 2; ++visit) {
            testing::internal::CaptureStderr();
            UI().ShowScreen(End::kScreenId);
            FadeIn();
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(Screen().GetBackdrop()->GetQuad().GetTexture() != nullptr, c.there);
            EXPECT_EQ(Screen().GetSpeech().IsPlaying(), c.there);
            EXPECT_TRUE(Screen().GetMoviePath().empty());
            // The movie frame stays the black frame it was built as.
            EXPECT_FLOAT_EQ(Screen().GetMovieFrame()->GetQuad().red[0], 0.0f);
            // Said once, on the first visit only.
            const bool toSay = !c.there && visit == 0;
            for (const char* name : {"emberfall_gone.dds", "emberfall_gone.avi", "SpeechEmberfallGone"})
                EXPECT_EQ(said.find(name) != std::string::npos, toSay) << name << "\n" << said;
            UI().CloseUI(0);
            ASSERT_TRUE(FramesUntilClosed());
            session->GetClock().SetPaused(false);
        }
    }
}

TEST_F(MissionEndScreenTest, TheOutcomeMovieLoopsInTheFrameAtItsOwnShape) {
    // 64 x 32: half as high as wide, so 160 units high in the frame's 320, centred on y 266.
    ASSERT_TRUE(testmovie::Write(m_Root.Path() + "/UI/emberfall_won.avi", testmovie::Kind::kRawAvi, 64, 32,
                                 std::vector<uint32_t>(3, 0x336699)));
    SetLevelString("FilesDirs", "MissionSuccessMovie", "emberfall_won.avi");
    Outcome(true, false);
    UI().ShowScreen(End::kScreenId);
    EXPECT_EQ(Screen().GetMoviePath(), Path("emberfall_won.avi"));
    // The frame stays black until the picture is lit.
    EXPECT_EQ(Screen().GetMovieFrame()->GetQuad().TextureWidth(), 1024u);
    FadeIn();
    const UIQuad& frame = Screen().GetMovieFrame()->GetQuad();
    FloatRect bounds;
    frame.GetBounds(bounds);
    EXPECT_FLOAT_EQ(bounds.left, 40.5f);
    EXPECT_FLOAT_EQ(bounds.right, 360.5f);
    EXPECT_FLOAT_EQ(bounds.top, 185.5f);
    EXPECT_FLOAT_EQ(bounds.bottom, 345.5f);
    EXPECT_FLOAT_EQ(frame.u[2], 64.0f / static_cast<float>(frame.TextureWidth()));
    EXPECT_FLOAT_EQ(frame.v[2], 32.0f / static_cast<float>(frame.TextureHeight()));
    EXPECT_FLOAT_EQ(frame.red[0], 1.0f);
    const auto* video = dynamic_cast<const RenTextureVideoResource*>(frame.GetTexture()->GetTexture());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->loop, 1);
    EXPECT_EQ(video->playing, 1);
}

TEST_F(MissionEndScreenTest, TheMenusMusicFollowsTheOutcomesOnceItHasPlayedOut) {
    Outcome(false, false);
    UI().ShowScreen(End::kScreenId);
    FadeIn();
    ASSERT_TRUE(Screen().GetMusic().IsPlaying());
    ASSERT_NE(UI().GetSoundInstance(UIManager::kMusic), nullptr);
    EXPECT_FALSE(UI().GetSoundInstance(UIManager::kMusic)->IsPlaying());
    // The outcome's four seconds heard through, a frame of the screen after each tenth.
    for (int i = 0; i < 60 && Screen().GetMusic().IsHeld(); ++i) {
        Heard();
        Step(0.1f);
    }
    EXPECT_FALSE(Screen().GetMusic().IsHeld());
    EXPECT_TRUE(UI().GetSoundInstance(UIManager::kMusic)->IsPlaying());
    EXPECT_EQ(UI().GetCurrentScreenId(), End::kScreenId);
}

// The audio options screen: the volumes shown in tenths, the rows the build and the sound device
// offer, a step going into the settings at once with the effects and voice feedback heard while
// the game's sounds are muted, the quality warning kept for the visit, and the settings file
// written once after a change and never after a visit without one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/AudioListenerDirectSound3D.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayable.h"
#include "platform/audio/HeadlessAudio.h"
#include "resources/ResourceManager.h"
#include "tests/ui/UIAudioSupport.h"
#include "tests/ui/screens/OptionsFixture.h"
#include "ui/screens/UIScreenOptionsAudio.h"

namespace {

// Drives the audio options screen through real clicks over headless audio, and checks what it
// writes into the fixture's settings table. Each test fills that table first, opens the screen
// from the options menu, steps rows by their arrows, then reads back the table, the widgets and
// the log of saves. The screen objects outlive a visit, so several tests open the same one twice
// to see what is reset. The sound output is shared by all widgets, so menu clicks have to be
// stopped before the feedback can be judged.
class AudioOptionsScreenTest : public OptionsFixture, protected UIHeadlessAudio {
protected:
    void BeforeResources() override {
        StartAudio(2);
        const char* const names[] = {UIScreenOptionsAudio::kSoundFeedbackName, UIScreenOptionsAudio::kVoiceFeedbackName};
        // The script covers just the two feedback sounds; the callback passes the files
        // SoundScript makes for them to the fixture's Write.
        Write(UIManager::kAudioScript,
              SoundScript(names, 8820, [this](const std::string& file, const std::string& bytes) { Write(file, bytes); }));
    }
    void SetUp() override {
        OptionsFixture::SetUp();
        // The hooks look names up when called, so the table can be filled after the base has
        // installed them. The float literals matter: 0.7f widens to about 0.69999999, just under
        // the tenth it stands for.
        settings = {{"SoundFXVolume", 0.7f}, {"MusicVolume", 1.0f}, {"SpeechVolume", 0.3f},
                    {"Subtitles", 1},       {"AudioQuality", 2},   {"AudioProvider", 0}};
    }
    void TearDown() override {
        // The interface goes down before the audio it plays through.
        OptionsFixture::TearDown();
        StopAudio();
    }
    UIScreenOptionsAudio& Audio() { return Screen<UIScreenOptionsAudio>(UIScreenOptionsAudio::kScreenId); }
    UIWidgetRadioButton& Row(UIScreenOptionsAudio::Row row) { return *Audio().GetRow(row); }
    static float Top(const UIWidgetRadioButton& row) {
        FloatRect frame;
        row.frame->GetBounds(frame);
        // The frame's bounds start half a pixel above the row's whole-number position: 324.5 gives
        // 325.
        return frame.top + 0.5f;
    }
};

}  // namespace

TEST_F(AudioOptionsScreenTest, VolumesShowInTenths) {
    const struct {
        double volume;
        // A tenth counts once it is reached, but float error is forgiven: 0.7f times ten is
        // 6.9999999 and still gives 7, while 0.29 gives 2 and 0.999 gives 9, so plain truncation
        // and plain rounding both fail here.
        int32_t key;
    } cases[] = {{0.7f, 7}, {0.7, 7}, {1.0, 10}, {0.0, 0}, {0.3f, 3}, {0.29, 2}, {0.999, 9}};
    for (const auto& c : cases) EXPECT_EQ(UIScreenOptionsAudio::VolumeKey(c.volume), c.key) << c.volume;

    Open(UIScreenOptions::kAudio, UIScreenOptionsAudio::kScreenId);
    EXPECT_EQ(Row(UIScreenOptionsAudio::kSoundVolume).optionText.text, L"7");
    EXPECT_EQ(Row(UIScreenOptionsAudio::kMusicVolume).optionText.text, L"10");
    EXPECT_EQ(Row(UIScreenOptionsAudio::kVoiceVolume).optionText.text, L"3");
    // Keys 0 to 10, both ends included.
    EXPECT_EQ(Row(UIScreenOptionsAudio::kSoundVolume).options.size(), 11u);
    EXPECT_EQ(Row(UIScreenOptionsAudio::kSubtitles).GetSelectedKey(), 1);
    EXPECT_EQ(Row(UIScreenOptionsAudio::kQuality).GetSelectedKey(), 2);
    std::vector<int32_t> ids = WidgetIds(Audio());
    // Only the leading eight ids are compared; a shorter list would be padded with zeros and fail.
    ids.resize(8);
    EXPECT_EQ(ids, (std::vector<int32_t>{1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008}));
    EXPECT_FALSE(Audio().GetQualityWarning()->visible);
    Escape();
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    EXPECT_EQ(TakeSaves(), 0);
}

TEST_F(AudioOptionsScreenTest, WithoutRoomEffectsTheProviderRowOffersThePlainOutputOnly) {
    // The premise of the test: it stops here if the device reports full room effects.
    ASSERT_NE(AudioManager::Instance().GetEaxLevel(), AudioManager::kEaxFull);
    settings["AudioProvider"] = 1;
    Open(UIScreenOptions::kAudio, UIScreenOptionsAudio::kScreenId);
    const UIWidgetRadioButton& provider = Row(UIScreenOptionsAudio::kProvider);
    ASSERT_EQ(provider.options.size(), 1u);
    // The stored 1 has no option to match, so the row falls back to key 0.
    EXPECT_EQ(provider.GetSelectedKey(), 0);
    EXPECT_EQ(provider.GetSelection(), 0u);
    // The stored choice stays until the row is stepped.
    EXPECT_EQ(settings["AudioProvider"], 1.0);
}

TEST_F(AudioOptionsScreenTest, TheDemonstrationHidesSubtitlesAndMovesTheRowsBelowUp) {
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo);
        // Captured by value, since the host keeps the function after this pass's variable is gone.
        host.demoMode = [demo] { return demo; };
        SetUIHost(host);
        settings["Subtitles"] = 1;
        Open(UIScreenOptions::kAudio, UIScreenOptionsAudio::kScreenId);
        const UIWidgetRadioButton& subtitles = Row(UIScreenOptionsAudio::kSubtitles);
        EXPECT_EQ(subtitles.visible, !demo);
        EXPECT_EQ(subtitles.disabled, demo);
        // Opening the screen in the demonstration also switches the stored setting from 1 to 0.
        EXPECT_EQ(settings["Subtitles"], demo ? 0.0 : 1.0);
        // With the subtitles row gone, everything below it moves up by one row of 25.
        EXPECT_FLOAT_EQ(Top(Row(UIScreenOptionsAudio::kQuality)), demo ? 300.0f : 325.0f);
        EXPECT_FLOAT_EQ(Top(Row(UIScreenOptionsAudio::kProvider)), demo ? 325.0f : 350.0f);
        EXPECT_FLOAT_EQ(Audio().GetBackButton()->label.y, demo ? 375.0f : 400.0f);
        EXPECT_FLOAT_EQ(Audio().GetQualityWarning()->text.y, demo ? 425.0f : 450.0f);
        Escape();
        EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    }
}

TEST_F(AudioOptionsScreenTest, EachStepGoesIntoTheSettingsAndLeavingAfterAChangeWritesThemOnce) {
    // The cases run in order on one table: the second music step starts from the 0.9 left by the
    // first.
    struct Case {
        UIScreenOptionsAudio::Row row;
        const char* setting;
        bool right;
        double after;
    } cases[] = {
        {UIScreenOptionsAudio::kSoundVolume, "SoundFXVolume", false, 0.6},
        {UIScreenOptionsAudio::kMusicVolume, "MusicVolume", false, 0.9},
        {UIScreenOptionsAudio::kMusicVolume, "MusicVolume", false, 0.8},
        {UIScreenOptionsAudio::kVoiceVolume, "SpeechVolume", true, 0.4},
        {UIScreenOptionsAudio::kSubtitles, "Subtitles", false, 0},
        {UIScreenOptionsAudio::kQuality, "AudioQuality", false, 1},
    };
    Open(UIScreenOptions::kAudio, UIScreenOptionsAudio::kScreenId);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Step(Row(c.row), c.right);
        // The tolerance is tight enough to show the value is rebuilt from the key: 0.7f less 0.1
        // would miss 0.6 by about 1.2e-8.
        EXPECT_NEAR(settings[c.setting], c.after, 1e-9);
    }
    // The warning stays for the visit, even with the old quality chosen again.
    EXPECT_TRUE(Audio().GetQualityWarning()->visible);
    Step(Row(UIScreenOptionsAudio::kQuality), true);
    EXPECT_EQ(settings["AudioQuality"], 2.0);
    EXPECT_TRUE(Audio().GetQualityWarning()->visible);
    // Seven steps have written nothing yet. This also empties the log, so the comparison below
    // sees only what leaving adds.
    EXPECT_EQ(TakeSaves(), 0);
    Click(*Audio().GetBackButton());
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    EXPECT_EQ(log, (std::vector<std::string>{"save settings and profiles"}));
    // Both feedback sounds are let go when the screen is left.
    EXPECT_EQ(Audio().GetSoundFeedback(), nullptr);
    EXPECT_EQ(Audio().GetVoiceFeedback(), nullptr);
    log.clear();
    // The next visit starts without the warning and writes nothing without a change.
    Open(UIScreenOptions::kAudio, UIScreenOptionsAudio::kScreenId);
    EXPECT_FALSE(Audio().GetQualityWarning()->visible);
    Escape();
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    EXPECT_EQ(TakeSaves(), 0);
}

TEST_F(AudioOptionsScreenTest, TheEffectsAndVoiceFeedbackAreHeardWhileTheGamesSoundsAreMuted) {
    Open(UIScreenOptions::kAudio, UIScreenOptionsAudio::kScreenId);
    // Asserted, because the lines below dereference both.
    ASSERT_NE(Audio().GetSoundFeedback(), nullptr);
    ASSERT_NE(Audio().GetVoiceFeedback(), nullptr);
    EXPECT_TRUE(Audio().GetSoundFeedback()->IsFrontEndSound());
    EXPECT_TRUE(Audio().GetVoiceFeedback()->IsFrontEndSound());
    // As behind a game's pause menu.
    AudioManager::Instance().SetEffectsMuted(true);
    AudioManager::Instance().SetMusicMuted(true);
    // Ends the menu sounds left from opening the screen, so the silence check starts clean.
    UI().StopEffectSounds();
    EXPECT_EQ(Heard(), 0);
    struct Case {
        UIScreenOptionsAudio::Row row;
        bool heard;
    } cases[] = {
        {UIScreenOptionsAudio::kSoundVolume, true},
        {UIScreenOptionsAudio::kVoiceVolume, true},
        {UIScreenOptionsAudio::kMusicVolume, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Step(Row(c.row), false);
        // The arrow's click is the menus' own sound: only the feedback is left to hear.
        UI().StopEffectSounds();
        // The music row plays no feedback of its own, so its step must stay silent here.
        EXPECT_EQ(Heard() > 1000, c.heard);
        Audio().GetSoundFeedback()->Stop();
        Audio().GetVoiceFeedback()->Stop();
        // The result is dropped; the call keeps this case's sound out of the next one's count.
        Heard();
    }
}

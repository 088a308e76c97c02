// The menus' six sounds through the headless mixer: each is heard while the game's effects,
// speech and music are muted behind the menus (they are front-end sounds), an effect of the game
// is not; and without "Global_UIAudio.resources" every sound call answers 0 and plays nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/AudioListenerDirectSound3D.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "platform/audio/HeadlessAudio.h"
#include "resources/ResourceManager.h"
#include "tests/ui/UIAudioSupport.h"
#include "tests/ui/UIFixture.h"
#include "ui/UIScreen.h"

namespace {

// Each test mutes, starts or stops sounds through UIManager and then judges the result by Heard(),
// the output of the headless mixer, and by the sound instances the manager holds. The hook run
// before the resources starts the audio and writes the sound script, unless the derived fixture
// has switched that off. The group mutes set in the first test stay on to its end, so its last
// check on a game effect rests on them.
class UISoundTest : public UIFixture, protected UIHeadlessAudio {
protected:
    // The audio starts before the flag is looked at, so a run without the script still has a
    // working mixer and its silence means that no sound was played.
    void BeforeResources() override {
        StartAudio(1);
        if (!withScript) return;
        Write(UIManager::kAudioScript,
              SoundScript(UIManager::kSoundNames, 4410, [this](const std::string& file, const std::string& bytes) { Write(file, bytes); }));
    }
    // The interface goes first, while the audio it plays through is still running.
    void TearDown() override {
        UIFixture::TearDown();
        StopAudio();
    }

    bool withScript = true;
};

class UISoundWithoutScriptTest : public UISoundTest {
protected:
    // The flag has to be cleared before the base hook runs, as that is where it is read; setting
    // it in a test body would be too late.
    void BeforeResources() override {
        withScript = false;
        UISoundTest::BeforeResources();
    }
};

}  // namespace

TEST_F(UISoundTest, EverySoundIsHeardWhileTheGamesGroupsAreMuted) {
    AudioManager& audio = AudioManager::Instance();
    audio.SetEffectsMuted(true);
    audio.SetMusicMuted(true);
    // 7 is binary 111: the two calls above set three mute bits between them.
    ASSERT_EQ(audio.GetGroupMutes(), 7u);
    using Play = int32_t (UIManager::*)();
    const struct {
        const char* what;
        Play play;
        UIManager::Sound sound;
    } cases[] = {
        {"click", &UIManager::PlayClickSound, UIManager::kClick},
        {"beep", &UIManager::PlayBeepSound, UIManager::kBeep},
        {"positive", &UIManager::PlayPositiveSound, UIManager::kPositive},
        {"negative", &UIManager::PlayNegativeSound, UIManager::kNegative},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 0 is also the answer when there is no script, so this value alone proves little; the
        // instance and the mixer output below show that the sound plays.
        EXPECT_EQ((UI().*c.play)(), 0);
        ASSERT_NE(UI().GetSoundInstance(c.sound), nullptr);
        EXPECT_TRUE(UI().GetSoundInstance(c.sound)->IsFrontEndSound());
        EXPECT_GT(Heard(), 1000);
        // Silence between the rows matters: a sound still running would let the next row pass
        // without playing its own.
        UI().StopEffectSounds();
        EXPECT_EQ(Heard(), 0);
    }
    UI().PlayTransitionSound();
    EXPECT_GT(Heard(), 1000);
    UI().StopSounds(false);
    // The music, in the front end.
    UI().AddScreen(std::make_unique<UIScreen>(40));
    UI().ShowScreen(40);
    Frame(0.1f);
    ASSERT_NE(UI().GetSoundInstance(UIManager::kMusic), nullptr);
    EXPECT_TRUE(UI().GetSoundInstance(UIManager::kMusic)->IsPlaying());
    EXPECT_GT(Heard(), 1000);
    // A sound of the game's own in the muted effects is not heard.
    UI().StopSounds(true);
    // StopSounds(true) lets go of the music instance too, and the mixer must be quiet before the
    // effect below is judged.
    EXPECT_EQ(UI().GetSoundInstance(UIManager::kMusic), nullptr);
    ResourceSound* game = static_cast<ResourceSound*>(
        ObjectRegistry::Instance().FindLiveAs<ResourceSound>(ObjectRegistry::Instance().FindByName("SndUIBeep")));
    ASSERT_NE(game, nullptr);
    AudioPlayable* effect = game->CreatePlayable();
    ASSERT_NE(effect, nullptr);
    // Cleared before Play, so that the playable falls under the mutes set at the top of the test.
    effect->SetFrontEndSound(false);
    AudioPlayableManager::Instance().Play(effect, UIManager::kEffectPlayFlags, nullptr, 1);
    EXPECT_EQ(Heard(), 0);
    AudioPlayableManager::Instance().Stop(effect);
    game->DestroyPlayable(effect);
}

TEST_F(UISoundTest, NoMenuMusicStartsInAGame) {
    UI().AddScreen(std::make_unique<UIScreen>(40));
    UI().mode = UIManager::kModeInGame;
    UI().ShowScreen(40);
    Frame(0.1f);
    Frame(0.1f);
    // The instance exists, so the silence comes from the game mode and not from a missing sound.
    ASSERT_NE(UI().GetSoundInstance(UIManager::kMusic), nullptr);
    EXPECT_EQ(Heard(), 0);
    EXPECT_FALSE(UI().GetSoundInstance(UIManager::kMusic)->IsPlaying());
}

TEST_F(UISoundWithoutScriptTest, WithoutTheScriptEverySoundCallAnswersZeroAndPlaysNothing) {
    EXPECT_EQ(UI().PlayClickSound(), 0);
    EXPECT_EQ(UI().PlayBeepSound(), 0);
    EXPECT_EQ(UI().PlayPositiveSound(), 0);
    EXPECT_EQ(UI().PlayNegativeSound(), 0);
    UI().PlayTransitionSound();
    EXPECT_EQ(UI().PlayMusicInstance(), 0);
    UI().StartMusic();
    for (int sound = 0; sound < UIManager::kSoundCount; ++sound)
        EXPECT_EQ(UI().GetSoundInstance(static_cast<UIManager::Sound>(sound)), nullptr);
    EXPECT_EQ(Heard(), 0);
    // No check follows: with no instance to stop, the call only has to return.
    UI().StopSounds(true);
}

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
#include "tests/ui/UIFixture.h"
#include "ui/UIScreen.h"

namespace {

// A mono 16-bit WAV at the output rate: a loud square wave of the given samples.
std::string SquareWave(size_t samples) {
    std::string data;
    for (size_t i = 0; i < samples; ++i) {
        const int16_t value = (i / 20) % 2 ? 12000 : -12000;
        data += static_cast<char>(value & 0xFF);
        data += static_cast<char>((value >> 8) & 0xFF);
    }
    const auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                           static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24)};
    };
    std::string fmt = std::string("\x01\x00\x01\x00", 4) + u32(44100) + u32(88200) + std::string("\x02\x00\x10\x00", 4);
    return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + fmt + "data" + u32(uint32_t(data.size())) + data;
}

class UISoundTest : public UIFixture {
protected:
    void BeforeResources() override {
        AudioManager::DestroyInstance();
        config.hardwareVoices = 1;
        config.callLog = false;
        snd::SetDeviceFactory([this](snd::Ref<snd::Device>& out) {
            device = snd::HeadlessDevice::Create(config);
            out = device;
            return snd::kOk;
        });
        AudioManager::Instance();
        listener = std::make_unique<AudioListenerDirectSound3D>();
        AudioManager::Instance().SetListener(listener.get());
        if (!withScript) return;
        std::string script;
        for (const char* name : UIManager::kSoundNames) {
            const std::string file = std::string(name) + ".wav";
            Write(file, SquareWave(4410));
            script += std::string("class_ResourceSound:\n{\n\t__GUID: { \"") + name + "\" }\n\tFilename: { \"UI\\\\" + file +
                      "\" }\n\tDefault Volume: { \"1\" }\n}\n";
        }
        Write(UIManager::kAudioScript, script);
    }
    void TearDown() override {
        UIFixture::TearDown();
        listener.reset();
        AudioManager::DestroyInstance();
        AudioPlayableManager::DestroyInstance();
        ResourceManager::DestroyInstance();
        snd::SetDeviceFactory({});
    }
    // The loudest sample mixed over the next tenth of a second.
    int Heard() {
        device->ClearCapture();
        for (int frame = 0; frame < 3; ++frame) {
            AudioManager::Instance().Update();
            listener->Commit();
            device->Advance(1470);
        }
        int loudest = 0;
        for (const int16_t sample : device->Capture()) loudest = std::max(loudest, std::abs(int(sample)));
        return loudest;
    }

    bool withScript = true;
    snd::HeadlessConfig config;
    snd::Ref<snd::HeadlessDevice> device;
    std::unique_ptr<AudioListenerDirectSound3D> listener;
};

class UISoundWithoutScriptTest : public UISoundTest {
protected:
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
        EXPECT_EQ((UI().*c.play)(), 0);
        ASSERT_NE(UI().GetSoundInstance(c.sound), nullptr);
        EXPECT_TRUE(UI().GetSoundInstance(c.sound)->IsFrontEndSound());
        EXPECT_GT(Heard(), 1000);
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
    EXPECT_EQ(UI().GetSoundInstance(UIManager::kMusic), nullptr);
    ResourceSound* game = static_cast<ResourceSound*>(
        ObjectRegistry::Instance().FindLiveAs<ResourceSound>(ObjectRegistry::Instance().FindByName("SndUIBeep")));
    ASSERT_NE(game, nullptr);
    AudioPlayable* effect = game->CreatePlayable();
    ASSERT_NE(effect, nullptr);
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
    UI().StopSounds(true);
}

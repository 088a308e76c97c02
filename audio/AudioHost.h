// AudioHost: what the audio layer asks of the application above it, one hook per question. The
// application installs its own at start-up (app/AppGameServices.cpp); tests install theirs. A
// hook left empty answers the default written beside it, which is the setting's own default.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Abstract;

struct AudioHost {
    // The setting "UseOggSound": 1 makes a sound prefer its Ogg Vorbis sibling file.
    std::function<int()> useOggSound;
    // The settings' sound-enabled flag (a run-time switch, not saved).
    std::function<bool()> soundEnabled;
    // The settings "SoundFXVolume", "MusicVolume" and "SpeechVolume", 0 to 1.
    std::function<float()> soundFXVolume;
    std::function<float()> musicVolume;
    std::function<float()> speechVolume;
    // The settings "AudioQuality" (0 low, 1 medium, 2 high), "AudioProvider" (non-zero allows
    // environmental effects on the pooled voices), "Subtitles" and "TweakerMenus".
    std::function<int()> audioQuality;
    std::function<int()> audioProvider;
    std::function<int()> subtitles;
    std::function<int()> tweakerMenus;
    // The keyboard: the key (a scan code) went down in this frame.
    std::function<bool(int key)> keyPressed;
    // The application's main window, which the sound device cooperates with.
    std::function<void*()> mainWindow;
    // The AI manager's rumble volume (its cached "WarriorRumbleVolumeFactor", negative while not
    // fetched) and the warrior bugs' rumble maximum and cut-off distances, read and written by
    // the rumble tweaker.
    std::function<float()> rumbleVolume;
    std::function<void(float)> setRumbleVolume;
    std::function<float()> bugRumbleMaxDistance;
    std::function<void(float)> setBugRumbleMaxDistance;
    std::function<float()> bugRumbleCutoffDistance;
    std::function<void(float)> setBugRumbleCutoffDistance;
    // The AI manager's rumble volume factor now (0 or more; the stampede rumble takes at most 1).
    std::function<float()> rumbleVolumeFactor;
    // A speaker of speech (an AI entity): dead (its mode is dead or later), a voice without a
    // body, and its name as the character-name string table gives it.
    std::function<bool(Abstract* speaker)> speakerDead;
    std::function<bool(Abstract* speaker)> speakerBodiless;
    std::function<std::wstring(Abstract* speaker)> speakerName;
    // The HUD's subtitle box and caption box: a line of text in a colour (0xAARRGGBB) for so
    // many seconds.
    std::function<void(const std::wstring& text, uint32_t colour, float seconds)> addSubtitle;
    std::function<void(const std::wstring& text, uint32_t colour, float seconds)> showCaption;

    static constexpr int kDefaultUseOggSound = 1;
    static constexpr bool kDefaultSoundEnabled = true;
    static constexpr float kDefaultSoundFXVolume = 0.8f;
    static constexpr float kDefaultMusicVolume = 0.2f;
    static constexpr float kDefaultSpeechVolume = 0.8f;
    static constexpr int kDefaultAudioQuality = 0;
    static constexpr int kDefaultAudioProvider = 0;
    static constexpr int kDefaultSubtitles = 0;
    static constexpr int kDefaultTweakerMenus = 0;
    static constexpr float kDefaultRumbleVolume = -1.0f;
    static constexpr float kDefaultBugRumbleDistance = -1.0f;
    static constexpr float kDefaultRumbleVolumeFactor = 0.0f;
};

// Replaces every hook at once.
void SetAudioHost(const AudioHost& host);
const AudioHost& GetAudioHost();
// True when every hook is installed.
bool IsAudioHostComplete(const AudioHost& host);

// The answers, through the hook or its default. A setter without a hook does nothing.
int AudioUseOggSound();
bool AudioSoundEnabled();
float AudioSoundFXVolume();
float AudioMusicVolume();
float AudioSpeechVolume();
int AudioQualitySetting();
int AudioProviderSetting();
int AudioSubtitlesSetting();
int AudioTweakerMenusSetting();
// False without a keyboard.
bool AudioKeyPressed(int key);
// None without a window.
void* AudioMainWindow();
float AudioRumbleVolume();
void AudioSetRumbleVolume(float volume);
float AudioBugRumbleMaxDistance();
void AudioSetBugRumbleMaxDistance(float distance);
float AudioBugRumbleCutoffDistance();
void AudioSetBugRumbleCutoffDistance(float distance);
// 0 without an AI manager.
float AudioRumbleVolumeFactor();
// Without hooks: a speaker is alive, has a body and no name; subtitles and captions go nowhere.
bool AudioSpeakerDead(Abstract* speaker);
bool AudioSpeakerBodiless(Abstract* speaker);
std::wstring AudioSpeakerName(Abstract* speaker);
void AudioAddSubtitle(const std::wstring& text, uint32_t colour, float seconds);
void AudioShowCaption(const std::wstring& text, uint32_t colour, float seconds);

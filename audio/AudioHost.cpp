/*
 * Holds the one table of application hooks and answers the audio layer's questions through it.
 * Each Audio function looks in the table at the moment it is called and keeps no result, so a
 * newly installed host takes effect with the next question. An empty hook yields a default, or for
 * a setter or a display call, nothing at all.
 */
#include "audio/AudioHost.h"

#include "audio/SpeechPacing.h"
#include "core/HookRegistry.h"

namespace {

// Being local to the function, the table is constructed on first use, so code that runs during
// static initialization can already reach it.
AudioHost& Host() {
    static AudioHost host;
    return host;
}

// Each question is a hook of its own, so that one left empty is named.
const HookTableDeclaration<AudioHost> kAudioHooks(
    "audio/AudioHost.h:SetAudioHost", &Host,
    {
        {"useOggSound", &AudioHost::useOggSound},
        {"soundEnabled", &AudioHost::soundEnabled},
        {"soundFXVolume", &AudioHost::soundFXVolume},
        {"musicVolume", &AudioHost::musicVolume},
        {"speechVolume", &AudioHost::speechVolume},
        {"audioQuality", &AudioHost::audioQuality},
        {"audioProvider", &AudioHost::audioProvider},
        {"subtitles", &AudioHost::subtitles},
        {"tweakerMenus", &AudioHost::tweakerMenus},
        {"keyPressed", &AudioHost::keyPressed},
        {"mainWindow", &AudioHost::mainWindow},
        {"rumbleVolume", &AudioHost::rumbleVolume},
        {"setRumbleVolume", &AudioHost::setRumbleVolume},
        {"bugRumbleMaxDistance", &AudioHost::bugRumbleMaxDistance},
        {"setBugRumbleMaxDistance", &AudioHost::setBugRumbleMaxDistance},
        {"bugRumbleCutoffDistance", &AudioHost::bugRumbleCutoffDistance},
        {"setBugRumbleCutoffDistance", &AudioHost::setBugRumbleCutoffDistance},
        {"rumbleVolumeFactor", &AudioHost::rumbleVolumeFactor},
        {"speakerDead", &AudioHost::speakerDead},
        {"speakerBodiless", &AudioHost::speakerBodiless},
        {"speakerName", &AudioHost::speakerName},
        {"addSubtitle", &AudioHost::addSubtitle},
        {"showCaption", &AudioHost::showCaption},
    });

// T is deduced from the fallback alone, and the hook's result is converted to it. The hook is
// called without arguments, so questions about a key or a speaker test their hook themselves.
template <class T, class Hook>
T Answer(const Hook& hook, T fallback) {
    return hook ? hook() : fallback;
}

// The setters' counterpart of Answer: without a hook the value is dropped, and the matching getter
// goes on answering as before.
template <class Hook, class T>
void Tell(const Hook& hook, T value) {
    if (hook) hook(value);
}

}  // namespace

// The whole table is copied over, so a host with a single hook filled empties all the others. To
// change one hook, copy GetAudioHost, alter the copy and install that. The change is noted after
// the copy, so whoever asks again reaches the new hooks.
void SetAudioHost(const AudioHost& host) {
    Host() = host;
    SpeechPacing::NoteChange();  // a new hook may call a waiting line's speaker dead
}

// This is the live table, not a snapshot: a reference kept across SetAudioHost shows the new
// hooks.
const AudioHost& GetAudioHost() {
    return Host();
}

// Tests only that each hook is filled and calls none. The list is written out separately from the
// table of names above, so a hook added to AudioHost has to be entered in both.
bool IsAudioHostComplete(const AudioHost& h) {
    return h.useOggSound && h.soundEnabled && h.soundFXVolume && h.musicVolume && h.speechVolume &&
           h.audioQuality && h.audioProvider && h.subtitles && h.tweakerMenus && h.keyPressed && h.mainWindow &&
           h.rumbleVolume && h.setRumbleVolume && h.bugRumbleMaxDistance && h.setBugRumbleMaxDistance &&
           h.bugRumbleCutoffDistance && h.setBugRumbleCutoffDistance && h.rumbleVolumeFactor && h.speakerDead &&
           h.speakerBodiless && h.speakerName && h.addSubtitle && h.showCaption;
}

int AudioUseOggSound() {
    return Answer(Host().useOggSound, AudioHost::kDefaultUseOggSound);
}

bool AudioSoundEnabled() {
    return Answer(Host().soundEnabled, AudioHost::kDefaultSoundEnabled);
}

float AudioSoundFXVolume() {
    return Answer(Host().soundFXVolume, AudioHost::kDefaultSoundFXVolume);
}

float AudioMusicVolume() {
    return Answer(Host().musicVolume, AudioHost::kDefaultMusicVolume);
}

float AudioSpeechVolume() {
    return Answer(Host().speechVolume, AudioHost::kDefaultSpeechVolume);
}

int AudioQualitySetting() {
    return Answer(Host().audioQuality, AudioHost::kDefaultAudioQuality);
}

int AudioProviderSetting() {
    return Answer(Host().audioProvider, AudioHost::kDefaultAudioProvider);
}

int AudioSubtitlesSetting() {
    return Answer(Host().subtitles, AudioHost::kDefaultSubtitles);
}

int AudioTweakerMenusSetting() {
    return Answer(Host().tweakerMenus, AudioHost::kDefaultTweakerMenus);
}

bool AudioKeyPressed(int key) {
    const AudioHost& host = Host();
    return host.keyPressed ? host.keyPressed(key) : false;
}

void* AudioMainWindow() {
    // The cast gives Answer a void* to deduce its type from; a bare nullptr would make the result
    // type nullptr_t, to which the hook's pointer cannot convert.
    return Answer(Host().mainWindow, static_cast<void*>(nullptr));
}

float AudioRumbleVolume() {
    return Answer(Host().rumbleVolume, AudioHost::kDefaultRumbleVolume);
}

void AudioSetRumbleVolume(float volume) {
    Tell(Host().setRumbleVolume, volume);
}

// The maximum and the cut-off distance share one default, -1, so a negative answer can mean that
// no hook is installed.
float AudioBugRumbleMaxDistance() {
    return Answer(Host().bugRumbleMaxDistance, AudioHost::kDefaultBugRumbleDistance);
}

void AudioSetBugRumbleMaxDistance(float distance) {
    Tell(Host().setBugRumbleMaxDistance, distance);
}

float AudioBugRumbleCutoffDistance() {
    return Answer(Host().bugRumbleCutoffDistance, AudioHost::kDefaultBugRumbleDistance);
}

void AudioSetBugRumbleCutoffDistance(float distance) {
    Tell(Host().setBugRumbleCutoffDistance, distance);
}

float AudioRumbleVolumeFactor() {
    return Answer(Host().rumbleVolumeFactor, AudioHost::kDefaultRumbleVolumeFactor);
}

bool AudioSpeakerDead(Abstract* speaker) {
    // The speaker is handed on untested, null included, so the hook has to cope with whatever its
    // callers pass; the same holds for the two questions below.
    return Host().speakerDead ? Host().speakerDead(speaker) : false;
}

bool AudioSpeakerBodiless(Abstract* speaker) {
    return Host().speakerBodiless ? Host().speakerBodiless(speaker) : false;
}

std::wstring AudioSpeakerName(Abstract* speaker) {
    return Host().speakerName ? Host().speakerName(speaker) : std::wstring();
}

void AudioAddSubtitle(const std::wstring& text, uint32_t colour, float seconds) {
    // Without a hook the line is simply lost; nothing is queued for a host installed later.
    if (Host().addSubtitle) Host().addSubtitle(text, colour, seconds);
}

void AudioShowCaption(const std::wstring& text, uint32_t colour, float seconds) {
    if (Host().showCaption) Host().showCaption(text, colour, seconds);
}

// UIScreenOptionsAudio: the audio options: the effects, music and voice volumes in tenths, the
// subtitles, the sound quality and the sound output. A step goes into the settings at once, so
// the running sound follows as the player steps (the effects and voice rows sound a short
// feedback, heard in a game's pause menu too); the settings file is written once, when the
// screen is left after a change.
#pragma once

#include <cstdint>

#include "audio/ResourceSound.h"
#include "resources/ResourcePtr.h"
#include "ui/UIScreen.h"

class AudioPlayable;
class UIWidgetRadioButton;
class UIWidgetStaticText;
class UIWidgetTextButton;

class UIScreenOptionsAudio : public UIScreen {
public:
    static constexpr int32_t kScreenId = 20;
    enum Row { kSoundVolume, kMusicVolume, kVoiceVolume, kSubtitles, kQuality, kProvider, kRowCount };
    static constexpr const char* kSoundFeedbackName = "SndUIVolumeSFXFeedback";
    static constexpr const char* kVoiceFeedbackName = "SndUIVolumeVoiceFeedback";

    UIScreenOptionsAudio();
    ~UIScreenOptionsAudio() override;

    int32_t Update() override;
    void Enter() override;
    void Leave() override;

    UIWidgetRadioButton* GetRow(Row row) const { return m_Rows[row]; }
    UIWidgetTextButton* GetBackButton() const { return m_Back; }
    UIWidgetStaticText* GetQualityWarning() const { return m_QualityWarning; }
    AudioPlayable* GetSoundFeedback() const { return m_SoundFeedback; }
    AudioPlayable* GetVoiceFeedback() const { return m_VoiceFeedback; }
    // A change made since the settings were last written (kept across visits).
    static bool HasUnsavedChange() { return s_Changed; }
    // A volume of 0 to 1 as the row's key, 0 to 10: the small addition keeps 0.7 (stored a
    // little below) on 7.
    static int32_t VolumeKey(double volume);

private:
    void ReturnFeedback();

    UIWidgetRadioButton* m_Rows[kRowCount] = {};
    UIWidgetTextButton* m_Back = nullptr;
    UIWidgetStaticText* m_QualityWarning = nullptr;
    ResourcePtr<ResourceSound> m_SoundFeedbackSound;
    ResourcePtr<ResourceSound> m_VoiceFeedbackSound;
    AudioPlayable* m_SoundFeedback = nullptr;
    AudioPlayable* m_VoiceFeedback = nullptr;
    static inline bool s_Changed = false;
};

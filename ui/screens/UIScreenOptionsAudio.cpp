/*
 * Shows the audio settings as rows of choices and stores each step as it is made. Enter builds the
 * rows from a table, selects the stored values and takes two feedback sounds, and Update writes
 * the first changed row back to its setting. The feedback playables are borrowed from their sound
 * resources and must be given back, which Leave, the destructor and a new Enter see to. The flag
 * for an unsaved change is shared by all objects of the class and is cleared when Leave saves the
 * settings.
 */
#include "ui/screens/UIScreenOptionsAudio.h"

#include <cmath>

#include "audio/AudioManager.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "ui/UIHost.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/widgets/UIWidgetRadioButton.h"

namespace {

constexpr float kRowStep = 25.0f;
constexpr float kFirstRowTop = 225.0f;
constexpr float kVolumeGap = 100.0f, kChoiceGap = 150.0f, kProviderGap = 250.0f;
constexpr float kBackBelow = 50.0f, kWarningBelow = 50.0f, kWarningScale = 0.5f;
constexpr int32_t kFeedbackPriority = 5;

struct RowSpec {
    const char* label;
    const char* setting;
    float gap;
};
constexpr RowSpec kOptionsAudioRows[UIScreenOptionsAudio::kRowCount] = {
    {"UI_SOUND_VOLUME", "SoundFXVolume", kVolumeGap},
    {"UI_MUSIC_VOLUME", "MusicVolume", kVolumeGap},
    {"UI_VOICE_VOLUME", "SpeechVolume", kVolumeGap},
    {"UI_SHOWSUBTITLES", "Subtitles", kChoiceGap},
    {"UI_AUDIO_QUALITY", "AudioQuality", kChoiceGap},
    {"UI_AUDIO_PROVIDER", "AudioProvider", kProviderGap},
};

bool IsVolume(int row) {
    // This relies on the three volume rows coming first in the Row enum; another kind of row
    // placed before the voice volume would be scaled as a volume.
    return row <= UIScreenOptionsAudio::kVoiceVolume;
}

uiscreens::RowOptions RowOptionsOf(int row) {
    switch (row) {
        case UIScreenOptionsAudio::kSubtitles:
            return uiscreens::OffOnOptions();
        case UIScreenOptionsAudio::kQuality:
            return {{0, GetUIText("UI_LOW")}, {1, GetUIText("UI_MEDIUM")}, {2, GetUIText("UI_HIGH")}};
        case UIScreenOptionsAudio::kProvider: {
            uiscreens::RowOptions options{{0, GetUIText("UI_AUDIO_PROVIDER_DSOUND")}};
            // Room effects are offered only where the sound device runs them.
            if (AudioManager::Instance().GetEaxLevel() == AudioManager::kEaxFull)
                options.emplace_back(1, GetUIText("UI_AUDIO_PROVIDER_DSOUNDEAX"));
            return options;
        }
        default:
            // The volume rows end up here, with the keys 0 to 10 that VolumeKey produces.
            return uiscreens::NumberOptions(0, 10);
    }
}

// A feedback playable of the sound, heard while the game's own sounds are muted.
AudioPlayable* TakeFeedback(ResourcePtr<ResourceSound>& sound, const char* name) {
    sound.SetByName(name);
    ResourceSound* resource = sound.Get();
    // A sound that cannot be found gives a null playable, and the row then steps without a
    // feedback.
    AudioPlayable* playable = resource ? resource->CreatePlayable() : nullptr;
    if (playable) playable->SetFrontEndSound(true);
    return playable;
}

void PlayFeedback(AudioPlayable* playable) {
    // The pointer is checked against the live playables first, since a playable may be gone by the
    // time the row is stepped.
    if (AudioPlayable::FindLive(playable))
        AudioPlayableManager::Instance().Play(playable, UIManager::kEffectPlayFlags, nullptr, kFeedbackPriority);
}

}  // namespace

UIScreenOptionsAudio::UIScreenOptionsAudio() : UIScreen(kScreenId) {}

UIScreenOptionsAudio::~UIScreenOptionsAudio() {
    ReturnFeedback();
}

int32_t UIScreenOptionsAudio::VolumeKey(double volume) {
    // A volume between two steps goes down to the lower one: 0.35 becomes 3.501 and gives 3.
    return static_cast<int32_t>(std::floor(volume * 10.0 + 0.001));
}

void UIScreenOptionsAudio::Enter() {
    for (UIWidgetRadioButton*& row : m_Rows) row = nullptr;
    m_Back = nullptr;
    m_QualityWarning = nullptr;
    ReturnFeedback();
    UIScreen::Enter();
    const bool demo = uihost::DemoMode();
    // The demonstration hides the subtitles row, so the setting is forced to off before the rows
    // read their values.
    if (demo) uiscreens::SetSetting("Subtitles", 0);
    int32_t id = 1001;
    float top = kFirstRowTop;
    for (int i = 0; i < kRowCount; ++i) {
        m_Rows[i] = Add(uiscreens::MakeOptionRow(id++, kOptionsAudioRows[i].label, top, kOptionsAudioRows[i].gap, RowOptionsOf(i)));
        // The demonstration has no subtitles: the rows below move up into its place.
        if (i == kSubtitles && demo) {
            m_Rows[i]->SetDisabled(true);
            m_Rows[i]->visible = false;
            continue;
        }
        top += kRowStep;
    }
    // The top has moved one step past the last row, so one step is taken off again. Six rows leave
    // it at 375 and put the back button at 400; with the subtitles row hidden it is 350 and the
    // button moves up to 375.
    const float backY = top - kRowStep + kBackBelow;
    m_Back = Add(uiscreens::MakeButton(id++, "UI_BACK", "UI_TT_BACK_PREVIOUS_SCREEN", uiscreens::kMenuX, backY, 0));
    m_QualityWarning = Add(uiscreens::MakeText(id++, GetUIText("UI_AUDIOQUALITY_WARNING"), uiscreens::kMenuX,
                                               backY + kWarningBelow, kWarningScale));
    m_QualityWarning->visible = false;
    const std::wstring title = GetUIText("UI_OPTIONS_AUDIO");
    AddScreenDecor(id, &title, true, true, true);
    for (int i = 0; i < kRowCount; ++i) {
        const double value = uiscreens::Setting(kOptionsAudioRows[i].setting);
        // Volumes are stored as fractions and need VolumeKey, while the other settings hold the
        // row's key itself.
        m_Rows[i]->SelectByKey(IsVolume(i) ? VolumeKey(value) : static_cast<int32_t>(value));
    }
    m_SoundFeedback = TakeFeedback(m_SoundFeedbackSound, kSoundFeedbackName);
    m_VoiceFeedback = TakeFeedback(m_VoiceFeedbackSound, kVoiceFeedbackName);
}

int32_t UIScreenOptionsAudio::Update() {
    const int32_t result = UIScreen::Update();
    // Back is looked at before the rows, so a frame that activates it stores no step.
    if (uiscreens::Activated(m_Back)) {
        UIManager::Instance().GoBack();
        return result;
    }
    for (int i = 0; i < kRowCount; ++i) {
        if (!uiscreens::Changed(m_Rows[i])) continue;
        const int32_t key = m_Rows[i]->GetSelectedKey();
        // The key 7 is stored as about 0.7, which VolumeKey turns into 7 again at the next visit.
        uiscreens::SetSetting(kOptionsAudioRows[i].setting, IsVolume(i) ? key * 0.1 : key);
        s_Changed = true;
        if (i == kSoundVolume) PlayFeedback(m_SoundFeedback);
        if (i == kVoiceVolume) PlayFeedback(m_VoiceFeedback);
        // Shown for the rest of the visit, even when the old quality is chosen again.
        if (i == kQuality && m_QualityWarning) m_QualityWarning->visible = true;
        // One row is handled in a frame, the first changed one in table order.
        break;
    }
    return result;
}

void UIScreenOptionsAudio::Leave() {
    UIScreen::Leave();
    ReturnFeedback();
    // The flag is cleared together with the save, so leaving again without a change does not write
    // the file.
    if (s_Changed) {
        uiscreens::SaveSettings(true);
        s_Changed = false;
    }
}

void UIScreenOptionsAudio::ReturnFeedback() {
    for (AudioPlayable** playable : {&m_SoundFeedback, &m_VoiceFeedback}) {
        // Only a playable that still lives is given back, and the pointer is cleared in either
        // case, so a second call, as from the destructor after Leave, cannot give the same one
        // back twice.
        if (AudioPlayable* live = AudioPlayable::FindLive(*playable)) ResourceSound::GiveBack(live);
        *playable = nullptr;
    }
    // The sounds are let go last, because the playables were made from them.
    m_SoundFeedbackSound.Set(nullptr);
    m_VoiceFeedbackSound.Set(nullptr);
}

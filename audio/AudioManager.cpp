#include "audio/AudioManager.h"

#include <cmath>

#include "audio/APPooledStreamingManager.h"
#include "audio/AudioHost.h"
#include "audio/AudioListener.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/AudioTweaks.h"
#include "audio/MusicManager.h"
#include "audio/TweakerManager.h"
#include "platform/audio/Audio.h"
#include "render/screen/OverlayText.h"

int32_t VolumeToMillibels(double volume) {
    // Written so that a value that is not a number falls to silence.
    if (!(volume > 0.0)) return snd::kVolumeMin;
    if (volume >= 1.0) return snd::kVolumeMax;
    const double hundredths = -2000.0 * std::log10(1.0 / volume);
    // Below the device's silence (volumes under 10^-5, down to where 1 / v overflows) the
    // device would refuse the value and keep the last, louder one.
    if (!(hundredths > snd::kVolumeMin)) return snd::kVolumeMin;
    return static_cast<int32_t>(hundredths);
}

// ---- Start-up and shut-down ----------------------------------------------------------------

namespace {
AudioManager* g_Instance = nullptr;
}  // namespace

AudioManager& AudioManager::Instance() {
    if (!g_Instance) g_Instance = new AudioManager;
    return *g_Instance;
}

AudioManager* AudioManager::FindInstance() {
    return g_Instance;
}

void AudioManager::DestroyInstance() {
    delete g_Instance;  // its destructor forgets it last
}

AudioManager::AudioManager() : m_StatusText(std::make_unique<OverlayText>(true)) {
    if (!OpenDevice()) return;
    SetUpProbe();
    WriteStatusText();
}

bool AudioManager::OpenDevice() {
    plat::Ref<snd::Device> device;
    if (snd::Failed(snd::CreateDevice(device)) || !device) return false;
    m_Device = device;
    m_DeviceUp = true;
    if (snd::Failed(m_Device->SetCooperativeLevel(AudioMainWindow(), snd::kCoopPriority))) return false;
    snd::BufferDesc primary;
    primary.flags = snd::kBufPrimary | snd::kBufCtrl3D;
    if (snd::Failed(m_Device->CreateSoundBuffer(primary, m_PrimaryBuffer))) {
        m_PrimaryBuffer = nullptr;
        return false;
    }
    // Keeps the output running while nothing sounds.
    if (snd::Failed(m_PrimaryBuffer->Play(0, 0, snd::kPlayLooping))) return false;
    OverlayText& status = *m_StatusText;
    status.left = 2;
    status.top = 20;
    status.right = 400;
    status.bottom = 80;
    status.colour = 0xFFFFFFFFu;
    status.visible = false;
    status.font = OverlayTextManager::Instance().DefaultFont();
    return true;
}

// The primary format, then a small hardware 3-D buffer; a failure leaves the probe unset.
void AudioManager::SetUpProbe() {
    const snd::WaveFormat format = snd::PcmFormat(1, static_cast<uint32_t>(m_SampleRate));
    if (snd::Failed(m_PrimaryBuffer->SetFormat(format))) return;
    snd::BufferDesc probe;
    probe.flags = snd::kBufLocHardware | snd::kBufCtrl3D;
    probe.bufferBytes = 16;
    probe.format = &format;
    if (snd::Failed(m_Device->CreateSoundBuffer(probe, m_ProbeBuffer))) {
        m_ProbeBuffer = nullptr;
        return;
    }
    SetEaxLevel(kEaxDefault);
    // The layer's buffers answer every call of the newer interface: no query is needed for it.
    m_ProbeBuffer8 = m_ProbeBuffer;
    if (snd::Failed(m_ProbeBuffer8->Get3DBuffer(m_Probe3DBuffer))) m_Probe3DBuffer = nullptr;
}

AudioManager::~AudioManager() {
    // A playable's destructor may delete others: the first is taken until none is left. Each
    // is unlinked here before it goes, so the loop ends whatever its destructor does.
    while (!m_Playables.empty()) {
        AudioPlayable* playable = m_Playables.front();
        UnregisterPlayable(playable);
        delete playable;
    }
    if (TweakerManager* tweakers = TweakerManager::FindInstance()) tweakers->Clear();
    APPooledStreamingManager::DestroyInstance();
    m_Probe3DBuffer = nullptr;
    m_ProbeBuffer = nullptr;
    m_ProbeBuffer8 = nullptr;
    m_PrimaryBuffer = nullptr;
    m_Device = nullptr;
    AudioPlayableManager::DestroyInstance();
    if (g_Instance == this) g_Instance = nullptr;
}

// ---- Status --------------------------------------------------------------------------------

void AudioManager::WriteStatusText() {
    if (m_EaxLevel == kEaxNone) m_StatusText->SetText("SFX: No");
    else if (m_EaxLevel == kEaxFull) m_StatusText->SetText("SFX: EAX");
}

int AudioManager::SetEaxLevel(int level) {
    // No device offers environmental effects here.
    if (level == kEaxFull) return m_EaxLevel;
    m_EaxLevel = level;
    for (AudioPlayableManager* manager : m_Managers) manager->ResumeAll();
    WriteStatusText();
    return level;
}

bool AudioManager::IsEnabled() const {
    return AudioSoundEnabled() && m_DeviceUp;
}

// ---- Per frame -----------------------------------------------------------------------------

void AudioManager::Update() {
    if (!m_DeviceUp || !AudioSoundEnabled()) return;
    for (AudioPlayableManager* manager : m_Managers) manager->Update();
    APPooledStreamingManager::Instance().Update();
}

void AudioManager::ApplyListenerTweaks() {
    if (!m_DeviceUp || !m_Listener) return;
    const AudioTweaks& tweaks = AudioTweaks::Instance();
    m_Listener->SetDistanceFactor(tweaks.GetDistanceFactor());
    m_Listener->SetDopplerFactor(tweaks.GetDopplerFactor());
    m_Listener->SetRolloffFactor(tweaks.GetRolloff());
    m_Listener->Commit();
}

void AudioManager::StopAllSounds() {
    MusicManager::Instance().Stop();
    if (!m_DeviceUp) return;
    for (AudioPlayableManager* manager : m_Managers) manager->StopGroups();
}

void AudioManager::PauseAll() {
    for (AudioPlayableManager* manager : m_Managers) manager->PauseAll();
}

// ---- Groups and streams --------------------------------------------------------------------

void AudioManager::SetGroupMuted(int kind, bool mute) {
    const uint32_t bit = 1u << kind;
    m_GroupMuted = mute ? m_GroupMuted | bit : m_GroupMuted & ~bit;
    APPooledStreamingManager::Instance().SetGroupMuted(kind, mute);
}

void AudioManager::SetEffectsMuted(bool mute) {
    SetGroupMuted(kGroupEffects, mute);
    SetGroupMuted(kGroupSpeech, mute);
}

void AudioManager::SetMusicMuted(bool mute) {
    SetGroupMuted(kGroupMusic, mute);
}

void AudioManager::ApplyGroupMutes(uint32_t mutes) {
    for (int kind = 0; kind < kGroupCount; ++kind) SetGroupMuted(kind, (mutes >> kind & 1u) != 0);
}

bool AudioManager::IsGroupMuted(int kind) const {
    return kind >= 0 && kind < kGroupCount && (m_GroupMuted >> kind & 1u) != 0;
}

void AudioManager::FlushStreams() {
    APPooledStreamingManager::Instance().StopAll();
}

void AudioManager::PooledStreamingCall(int audioQuality) {
    if (IsEnabled()) APPooledStreamingManager::Instance().SetQuality(audioQuality);
}

// ---- Playables and managers ----------------------------------------------------------------

void AudioManager::ReturnPooledPlayable(AudioPlayable* playable) {
    if (playable) AudioPlayableManager::ReturnToResource(playable);
}

void AudioManager::RegisterPlayable(AudioPlayable* playable) {
    if (!playable || playable->m_Registered) return;
    playable->m_Registration = m_Playables.insert(m_Playables.end(), playable);
    playable->m_Registered = true;
}

void AudioManager::UnregisterPlayable(AudioPlayable* playable) {
    if (!playable) return;
    // Every entry: a playable queued or delayed twice would otherwise leave one behind.
    for (AudioPlayableManager* manager : m_Managers) {
        while (manager->Stop(playable) == kAudioOk) {
        }
        manager->Forget(playable);
    }
    if (!playable->m_Registered) return;
    m_Playables.erase(playable->m_Registration);
    playable->m_Registered = false;
}

AudioManager::ManagerPosition AudioManager::RegisterManager(AudioPlayableManager* manager) {
    return m_Managers.insert(m_Managers.end(), manager);
}

void AudioManager::UnregisterManager(ManagerPosition position) {
    m_Managers.erase(position);
}

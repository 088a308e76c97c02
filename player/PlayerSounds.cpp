// The player's own sounds (one playable per event kind and one per damage type, made from the
// player effect resource), the flash of a blinding light and the shield's recharge.
#include <algorithm>
#include <cmath>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "game/objects/GameTime.h"
#include "core/ObjectNameIndex.h"
#include "core/ObjectRegistry.h"
#include "particles/systems/ParticleSystemSimple3D.h"
#include "particles/effects/ResourceObjectSFXPlayer.h"
#include "player/AIPlayer.h"

namespace {

constexpr int32_t kEventPriority = 5;
constexpr int32_t kDamagePriority = 0;
// At once and looping.
constexpr uint32_t kLoopNow = 0x109;
constexpr float kShieldEmpty = 0.001f;
// The looks of the flash over the view and of its distortion, and how long each overlay runs.
constexpr const char* kFlashLook = "Simple3DResource_SentinelFlash";
constexpr const char* kFlashDistortLook = "Simple3DResource_SentinelFlashDistort";
constexpr double kFlashTimeActive = 5.0;

}  // namespace

// ---- Playables ----------------------------------------------------------------------------------

void AIPlayer::SoundTable::Release(SoundSlot& slot) {
    if (slot.playable) {
        if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) {
            if (manager->IsSounding(slot.playable)) manager->Stop(slot.playable);
            manager->Forget(slot.playable);
        }
        if (ResourceSound* maker = slot.maker.Get()) maker->DestroyPlayable(slot.playable);
    }
    slot.playable = nullptr;
    slot.position = nullptr;
    slot.maker.Clear();
}

AIPlayer::SoundTable::~SoundTable() {
    for (SoundSlot& slot : effects) Release(slot);
    for (SoundSlot& slot : damage) Release(slot);
    for (SoundSlot& slot : pod) Release(slot);
}

void AIPlayer::CreateSoundPlayables() {
    ResourceObjectSFXPlayer* effects = ResourceObjectSFXPlayer::GetInstance();
    if (!effects) return;
    // A playable is made once per entry: a later change of the resource reaches no player that
    // exists.
    const auto make = [](SoundSlot& slot, ResourceSound* sound) {
        if (slot.playable || !sound) return;
        slot.playable = sound->CreatePlayable();
        if (!slot.playable) return;
        slot.maker.Set(sound);
        slot.position = slot.playable->GetInterface3D();
    };
    for (int i = 0; i < ResourceObjectSFXPlayer::kSoundEffectCount; ++i)
        make(m_Sounds.effects[size_t(i)], effects->GetSoundEffect(i));
    for (int i = 0; i < ResourceObjectSFXPlayer::kDamageSoundCount; ++i)
        make(m_Sounds.damage[size_t(i)], effects->GetDamageSound(i));
}

AudioPlayable* AIPlayer::GetSoundEffect(int index) const {
    return index >= 0 && index < int(m_Sounds.effects.size()) ? m_Sounds.effects[size_t(index)].playable : nullptr;
}

AudioPlayable* AIPlayer::GetDamageSoundPlayable(int index) const {
    return index >= 0 && index < int(m_Sounds.damage.size()) ? m_Sounds.damage[size_t(index)].playable : nullptr;
}

void AIPlayer::Play(SoundSlot& slot, uint32_t flags, int32_t priority, bool placeAtPlayer) {
    if (!slot.playable) return;
    if (placeAtPlayer && slot.position) slot.position->SetPosition(GetPosition());
    AudioPlayableManager::Instance().Play(slot.playable, flags, nullptr, priority);
}

// ---- The play operations ------------------------------------------------------------------------

void AIPlayer::PlayDamageSound(int index) {
    if (index < 0 || index >= int(m_Sounds.damage.size())) return;
    SoundSlot& slot = m_Sounds.damage[size_t(index)];
    // A sound still sounding from the last hit is not started again.
    if (!slot.playable || slot.playable->IsPlaying()) return;
    Play(slot, play_flags::kPlayBeside, kDamagePriority, true);
}

void AIPlayer::PlayPickupSound() {
    Play(m_Sounds.effects[PSFXT_INVENTORYPICKUP], play_flags::kPlayBeside, kEventPriority, false);
}

void AIPlayer::PlayHopperAttackSound() {
    Play(m_Sounds.effects[PSFXT_HOPPERATTACK], play_flags::kPlayBeside, kEventPriority, true);
}

void AIPlayer::PlayWarriorAttackSound() {
    Play(m_Sounds.effects[PSFXT_WARRIORATTACK], play_flags::kPlayBeside, kEventPriority, true);
}

// ---- The shield's recharge ----------------------------------------------------------------------

void AIPlayer::RegenerateShield(bool withSounds) {
    const GameTime* clock = GameTime::GetSessionClock();
    if (!clock) return;
    RegenerateShield(withSounds, clock->GetGameTime(), float(clock->GetStep()));
}

void AIPlayer::RegenerateShield(bool withSounds, double now, float step) {
    if (m_ShieldVal >= 1.0f) return;
    const PlayerDamageTuning& tuning = DamageTuning();
    const double resume = double(tuning.rechargeDelay) + double(m_ShieldDamageTime);
    if (resume < now) {
        m_ShieldVal = std::min(1.0f, m_ShieldVal + tuning.rechargeRate * step);
        // The first frame of the recharge.
        if (withSounds && resume > now - double(step))
            Play(m_Sounds.effects[PSFXT_SHIELDREGENERATE], play_flags::kPlayBeside, kEventPriority, false);
    }
    SoundSlot& atZero = m_Sounds.effects[PSFXT_SHIELDATZERO];
    if (!withSounds || !atZero.playable) return;
    const bool playing = atZero.playable->IsPlaying();
    if (m_ShieldVal < kShieldEmpty) {
        if (!playing) Play(atZero, kLoopNow, kEventPriority, false);
    } else if (m_ShieldVal > 0.0f && playing) {
        AudioPlayableManager::Instance().Stop(atZero.playable);
    }
}

// ---- The flash ----------------------------------------------------------------------------------

uint8_t AIPlayer::FlashOpacity(float strength) {
    // A strength outside 0 to 1 would overflow the byte.
    const float s = std::isfinite(strength) ? std::clamp(strength, 0.0f, 1.0f) : 0.0f;
    return uint8_t(std::trunc(s * s * 255.0f));
}

void AIPlayer::SpawnFlashParticles(float strength) {
    const uint8_t opacity = FlashOpacity(strength);
    m_LastFlashOpacity = opacity;
    ++m_FlashCount;
    // Two overlays, the flash and its distortion, on a quad one unit before the eye that covers
    // the view, lent the camera's matrix so that they move with it. The opacity is their alpha
    // and where their fade starts. A look that is missing is skipped: a system without one would
    // never run out.
    const Matrix44* camera = ParticleSystemSimple3D::GetCameraMatrix();
    // A light hit comes many times a second: the looks are not looked up by name on each.
    static NamedObjectLookup looks[] = {NamedObjectLookup(kFlashLook), NamedObjectLookup(kFlashDistortLook)};
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (NamedObjectLookup& lookup : looks) {
        auto* look = registry.FindLiveAs<ResourceParticleSimple3D>(lookup.Get());
        if (!look) continue;
        auto* flash = new ParticleSystemSimple3D(ResourcePtr<ResourceParticleSimple3D>(look), AABoundingBox(), 0.0,
                                                 {0, 0, 0}, 0.0f, kFlashTimeActive, 0.0, this);
        for (uint32_t& colour : flash->m_QuadColours) colour = (colour & 0x00FFFFFFu) | (uint32_t(opacity) << 24);
        flash->m_AlphaScale = float(opacity);
        flash->SetAttachmentSlot(0, camera);
        flash->Start({1.2f, 1.2f, 1.0f}, {-1.2f, 1.2f, 1.0f}, {1.2f, -1.2f, 1.0f}, {-1.2f, -1.2f, 1.0f}, 0, 0.0f);
    }
}

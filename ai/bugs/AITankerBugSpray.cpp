/*
 * Runs a flame jet on a creature, with the model's pose, the particle spray and three sounds timed
 * by one firing window. The constructor gathers the model, the spray's name and the sounds,
 * Activate makes the spray and the playables, and SetFiringWindow then gives the times. Process
 * poses the model first and compares the window with m_Firing afterwards, so sounds are started or
 * stopped only when the window opens or closes. The particle system is handed m_Emitter by address
 * and the window by value, so Process has no call to make on it.
 */
#include "ai/bugs/AITankerBugSpray.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimation.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/animation/Animation.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "platform/math/Math.h"
#include "render/models/RenModelInstance.h"
#include "world/CollisionInfo.h"

PQ_REGISTER_BUILDER(AITankerBugSpray);

namespace {

constexpr int kSprayProcessGroup = 2;

// Never destroyed: the references may outlive the object registry at exit.
std::array<ResourcePtr<ResourceSound>, AITankerBugSpray::SOUND_COUNT>& ClassSounds() {
    static auto* sounds = new std::array<ResourcePtr<ResourceSound>, AITankerBugSpray::SOUND_COUNT>;
    return *sounds;
}

}  // namespace

AITankerBugSpray::AITankerBugSpray() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kSprayProcessGroup);
    SetActive(false);
    m_Emitter = MatrixIdentity();
    // It is seen, never struck: nothing collides with it.
    GetCollisionInfo().SetFlags(0);
}

AITankerBugSpray::AITankerBugSpray(const ResourcePtr<ResourceParticleSystemDescriptor>& descriptor)
    : AITankerBugSpray() {
    ResourceParticleSystemDescriptor* held = descriptor.Get();
    if (!held) return;
    m_Model.Set(held->m_Model.Get());
    if (ResourceObjectModel* model = m_Model.Get()) SetModel(model);
    // Shown once activated, at the nozzle.
    GetRenderInstance()->SetVisible(false);
    if (ResourceParticleFireflySpray* spray = held->m_ParticleSystem.Get()) m_SprayName = spray->GetName();
    // The order has to match the Sound enum (loop, start, end), because the index here is also the
    // index into the class-wide array.
    const ResourcePtr<ResourceSound>* offered[SOUND_COUNT] = {&held->m_SoundFireLoop, &held->m_SoundFireStart,
                                                              &held->m_SoundFireEnd};
    for (int i = 0; i < SOUND_COUNT; ++i) {
        ResourcePtr<ResourceSound>& kept = ClassSounds()[size_t(i)];
        // The first sound offered stays. If one descriptor brings only a loop and a later one
        // brings all three, the later one fills start and end while the first loop is kept.
        if (!kept.Get() && offered[i]->Get()) kept.Set(offered[i]->Get());
    }
}

AITankerBugSpray::~AITankerBugSpray() {
    ParticleSystemFireflySpray* spray = m_Spray.Get();
    // The spray is deleted only while the registry is in its running phase; in any other phase the
    // pointer is just dropped.
    if (spray && ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) delete spray;
    m_Spray.Reset(nullptr);
    for (AudioPlayable** playable : {&m_Loop, &m_Start, &m_End}) {
        // Stopped before it is handed back, so that a looping sound does not play on after its
        // flame. Stop accepts a null playable, which is what a sound slot never filled holds.
        Stop(*playable);
        if (*playable) AudioPlayableManager::ReturnToResource(*playable);
        *playable = nullptr;
    }
}

ResourceSound* AITankerBugSpray::GetClassSound(int which) {
    return which >= 0 && which < SOUND_COUNT ? ClassSounds()[size_t(which)].Get() : nullptr;
}

void AITankerBugSpray::ClearClassSounds() {
    for (ResourcePtr<ResourceSound>& sound : ClassSounds()) sound.Release();
}

ResourceObjectAnimationSet* AITankerBugSpray::GetSprayAnim() const {
    return ResourceObjectModel::FindAnimationSet(m_Model.Get(), InternedName(kSprayAnim));
}

void AITankerBugSpray::Activate(const Matrix44* nozzle, Abstract* owner) {
    if (m_Activated) return;
    m_Activated = true;
    m_Nozzle = nozzle;
    m_NozzleOwner.Reset(owner);
    if (m_Model.Get()) GetRenderInstance()->SetVisible(true);
    // Posed before the spray is made, so that m_Emitter already holds the nozzle's place when its
    // address is passed on.
    Pose(GameTime::GetSessionGameTime(), false);
    if (!m_SprayName.empty()) {
        auto* spray = new ParticleSystemFireflySpray(m_SprayName);
        spray->m_pOwner = owner;
        spray->m_pEmitterMatrix = &m_Emitter;
        // A new spray starts with a closed window, so SetFiringWindow has to be called after
        // Activate for the particles to receive the times.
        spray->SetSprayTimes(0.0, 0.0);
        m_Spray.Reset(spray);
    }
    // Same order as the Sound enum; a class-wide sound that is still empty leaves its playable
    // null, and Play and Stop skip it.
    AudioPlayable** slots[SOUND_COUNT] = {&m_Loop, &m_Start, &m_End};
    for (int i = 0; i < SOUND_COUNT; ++i)
        if (ResourceSound* sound = GetClassSound(i)) *slots[i] = sound->CreatePlayable();
    SetActive(true);
}

void AITankerBugSpray::SetFiringWindow(double start, double end) {
    m_WindowStart = start;
    m_WindowEnd = end;
    if (ParticleSystemFireflySpray* spray = m_Spray.Get()) spray->SetSprayTimes(start, end);
}

void AITankerBugSpray::Play(AudioPlayable* playable, uint32_t flags) {
    // A sound still playing is left alone, so a window that closes again while the last end sound
    // rings does not restart it.
    if (playable && !playable->IsPlaying()) AudioPlayableManager::Instance().Play(playable, flags, nullptr, 0);
}

void AITankerBugSpray::Stop(AudioPlayable* playable) {
    if (!playable) return;
    // Looks for an existing manager instead of asking for the instance, so stopping a sound does
    // nothing when there is none.
    if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) manager->Stop(playable);
}

void AITankerBugSpray::Pose(double now, bool open) {
    // The nozzle is the owner's: once the owner is gone the model stays where it was left.
    if (m_Nozzle && m_NozzleOwner.Get()) SetMatrix(*m_Nozzle);
    // Written in place because the spray points at this matrix. It is also the value that stands
    // when the model has no clip and the method returns early.
    m_Emitter = GetMatrix();
    ResourceObjectAnimationSet* set = GetSprayAnim();
    ResourceObjectAnimation* clip = set && set->GetAnimationCount() > 0 ? set->GetAnimation(0) : nullptr;
    if (!clip || !m_Model.Get()) return;
    const float length = clip->GetPlayback().GetLength();
    float at = 0.0f;
    // Wraps the time since the window opened into the clip: opened at 10.0, now 12.5 and a length
    // of 1.0 give 0.5. A zero or infinite length keeps the first frame, since a remainder by zero
    // is not a number.
    if (open && length > 0.0f && std::isfinite(length)) at = float(std::fmod(std::max(0.0, now - m_WindowStart), double(length)));
    RenModelInstance& instance = *GetRenderInstance();
    instance.MarkPartMatricesStale();
    clip->GetPlayback().Evaluate(instance, at);
    m_AnimTime = at;
    // The jet leaves from the first part the animation moves; a model of one part, from its place.
    const std::vector<Matrix44>& parts = instance.GetMatrices();
    if (parts.size() > 1) m_Emitter = parts[1];
}

void AITankerBugSpray::Process() {
    if (!m_Activated) return;
    const double now = GameTime::GetSessionGameTime();
    // The window is half open: from 5 to 8 it fires at 5 and no longer at 8, and 0 to 0 contains
    // no time at all.
    const bool open = m_WindowEnd > m_WindowStart && now >= m_WindowStart && now < m_WindowEnd;
    Pose(now, open);
    // Sounds follow the state seen once per frame. A window that opens and closes between two
    // frames is silent, and one replaced by another open window carries on without a new start
    // sound.
    if (open && !m_Firing) {
        m_Firing = true;
        Play(m_Start, play_flags::kPlayBeside);
        Play(m_Loop, play_flags::kPlayBeside | play_flags::kLoop);
    } else if (!open && m_Firing) {
        m_Firing = false;
        Stop(m_Loop);
        Play(m_End, play_flags::kPlayBeside);
    }
}

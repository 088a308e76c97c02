/*
 * Flies a projectile along a straight line by interpolating between start and target over a flight
 * time fixed at launch, then ends it in a single burst. Launch has to come first, since Process
 * does nothing before it or after the burst. Each Process tests the stretch just flown and moves
 * the shared frame, which the smoke trails follow through a pointer, along with the light and the
 * fire sound. A hit or the arrival leads to Burst, which ends the look and the sound, deals the
 * blast and queues the bolt's deletion.
 */
#include "ai/bugs/AIMissileBabyPlasmaBolt.h"

#include <algorithm>

#include "ai/AIEntity.h"
#include "ai/AIRules.h"
#include "ai/AIStateMatrix.h"
#include "game/objects/EventDeleteAbstract.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/Builder.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "particles/effects/ResourceObjectSFXBabyPlasma.h"
#include "particles/effects/ResourceObjectSFXPlasma.h"
#include "particles/systems/ParticleSystemPlasmaSplash.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "platform/math/Math.h"
#include "render/device/RenderSettings.h"
#include "world/AABoundingBox.h"
#include "world/DamageInfo.h"
#include "world/PlayerTransformList.h"
#include "world/WorldObjectLight.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIMissileBabyPlasmaBolt);

namespace {

constexpr int kProjectileProcessGroup = 2;

using airules::Tuning;

}  // namespace

AIMissileBabyPlasmaBolt::AIMissileBabyPlasmaBolt() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kProjectileProcessGroup);
    SetActive(false);
}

AIMissileBabyPlasmaBolt::~AIMissileBabyPlasmaBolt() {
    // These matter for a bolt deleted in mid-flight. After a burst both have already run and find
    // only empty pointers.
    EndLook();
    StopFireSound();
}

void AIMissileBabyPlasmaBolt::StopFireSound() {
    if (!m_FireSound) return;
    // The manager may be gone by now, so it is looked up and tested; the playable is handed back
    // either way.
    if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) manager->Stop(m_FireSound);
    AudioPlayableManager::ReturnToResource(m_FireSound);
    m_FireSound = nullptr;
}

AIEntity* AIMissileBabyPlasmaBolt::GetOwner() const {
    return m_Owner.Get();
}

ParticleSystemSmokeTrail* AIMissileBabyPlasmaBolt::GetTrail(int trail) const {
    return trail >= 0 && trail < kTrailCount ? m_Trails[size_t(trail)].Get() : nullptr;
}

WorldObjectLight* AIMissileBabyPlasmaBolt::GetLight() const {
    return m_Light.Get();
}

void AIMissileBabyPlasmaBolt::SetUpLook(const Vec3& at) {
    m_Frame = MatrixTranslation(at.x, at.y, at.z);
    const ResourceObjectSFXBabyPlasma* effects = ResourceObjectSFXBabyPlasma::GetInstance();
    if (!effects) return;
    const float scale = effects->GetScaleFactor();
    for (int i = 0; i < kTrailCount; ++i) {
        // Trails from an earlier launch are used again, and only attached and sized anew.
        ParticleSystemSmokeTrail* trail = m_Trails[size_t(i)].Get();
        if (!trail) {
            ResourcePtr<ResourceParticleSmokeTrail> resource;
            resource.SetByName(kTrailNames[size_t(i)]);
            trail = new ParticleSystemSmokeTrail(resource);
            // A bolt's smoke is looks only: its jitter must not move the game's own sequence.
            trail->m_bOwnJitter = true;
            m_Trails[size_t(i)].Reset(trail);
        }
        // The trail is given the address of m_Frame, not a copy, so Process moves all the trails
        // by changing that one matrix. The bolt must stay at its address while they are attached.
        trail->SetAttachment(&m_Frame, {0, 0, 0});
        trail->SetIntensity(scale);
    }
    const ResourceObjectSFXPlasma* plasma = ResourceObjectSFXPlasma::GetInstance();
    if (!plasma) return;
    if (!m_Light.Get() && RenderSettings::GraphicsDynamicLights() != 0) m_Light.Reset(new WorldObjectLight);
    WorldObjectLight* light = m_Light.Get();
    if (!light) return;
    light->SetStorageClass(STORAGE_TRANSIENT);
    const Vec4 black{0, 0, 0, 0};
    light->SetLight(LIGHT_POINT, {0, -1, 0}, at, plasma->GetLightRange() * scale, 0.0f, black,
                    plasma->GetLightColour(), black, false);
    light->SetDynamic(true);
    light->SetEffectLight(true);
}

void AIMissileBabyPlasmaBolt::EndLook() {
    for (auto& kept : m_Trails) {
        if (ParticleSystemSmokeTrail* trail = kept.Get()) trail->Release();
        kept.Reset(nullptr);
    }
    // At shutdown the registry deletes the light itself.
    if (WorldObjectLight* light = m_Light.Get(); light && ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING)
        delete light;
    m_Light.Reset(nullptr);
}

void AIMissileBabyPlasmaBolt::PlayAt(ResourceSound* sound, const Vec3& at) {
    AudioPlayable* playable = sound ? sound->CreatePlayable() : nullptr;
    if (!playable) return;
    if (AudioPlayable3DExtended* placed = playable->GetInterface3D()) placed->SetPosition(at);
    // No pointer is kept, so this sound cannot be moved or stopped later, unlike m_FireSound.
    AudioPlayableManager::Instance().Play(playable, play_flags::kPlayReleased, nullptr, 0);
}

void AIMissileBabyPlasmaBolt::Launch(const Vec3& start, const Vec3& direction, const Vec3& target,
                                     AIEntity* owner) {
    m_Start = m_Position = start;
    m_Target = target;
    m_Direction = direction;
    m_Owner.Reset(owner);
    m_LaunchTime = StateMatrixGameTime();
    const float speed = Tuning(kSpeedValue);
    // A speed of zero or less gives a flight time of 0: the first Process then tests the whole
    // path as one segment and bursts at the target if nothing is in the way.
    const double flight = speed > 0.0f ? double(Vec3Length(target - start) / speed) : 0.0;
    // The cap shortens the time, not the path, so a capped bolt flies faster than its tuned speed.
    // A path of 600 units at speed 10 would take 60 seconds; it is flown in 30, at 20 units a
    // second.
    m_ArrivalTime = m_LaunchTime + std::min(flight, kMaxFlightTime);
    m_Launched = true;
    ++s_LaunchCount;
    SetUpLook(start);
    // Lets go of a sound left from an earlier launch before the pointer is overwritten.
    StopFireSound();
    if (ResourceObjectSFXBabyPlasma* effects = ResourceObjectSFXBabyPlasma::GetInstance())
        if (ResourceSound* fire = effects->GetSoundBoltFire()) m_FireSound = fire->CreatePlayable();
    if (m_FireSound) {
        if (AudioPlayable3DExtended* placed = m_FireSound->GetInterface3D()) placed->SetPosition(start);
        AudioPlayableManager::Instance().Play(m_FireSound, play_flags::kPlayBeside, nullptr, 0);
    }
    SetActive(true);
}

void AIMissileBabyPlasmaBolt::Process() {
    if (!m_Launched || m_Burst) return;
    const double now = StateMatrixGameTime();
    const double span = m_ArrivalTime - m_LaunchTime;
    // The share of the flight done: launched at 10 and due at 12, the bolt is at 0.25 when the
    // clock reads 10.5. Working from the start each time keeps the frame rate from adding drift,
    // and a zero span goes straight to 1.
    const float u = span > 0.0 ? float(std::clamp((now - m_LaunchTime) / span, 0.0, 1.0)) : 1.0f;
    const Vec3 next = m_Start + (m_Target - m_Start) * u;

    if (Vec3LengthSq(next - m_Position) > 0.0f) {
        // The ray runs from the last position to the next, so a fast bolt cannot skip a thin
        // obstacle between two frames.
        m_Ray.m_Query.Set(m_Position, next, 0.0f, 1.0f, 1.0f, 1.0f);
        m_Ray.m_Query.m_TypeMask = COLTYPE_TERRAIN | COLTYPE_OBJECT | COLTYPE_PLAYER | COLTYPE_BULLET;
        // Null once the owner is gone, and then nobody is spared.
        auto* spared = dynamic_cast<WorldObject*>(GetOwner());
        if (WorldQueryManager::Instance().Collide(m_Ray, spared)) {
            Burst(m_Ray.m_Query.m_Contact, &m_Ray.m_Query.m_Normal);
            return;
        }
    }
    m_Position = next;
    MatrixSetTranslation(m_Frame, m_Position);
    if (WorldObjectLight* light = m_Light.Get()) light->SetPosition(m_Position);
    if (AudioPlayable3DExtended* placed = m_FireSound ? m_FireSound->GetInterface3D() : nullptr)
        placed->SetPosition(m_Position);
    // Tested after the ray, so an obstacle on the last stretch wins over the arrival.
    if (u >= 1.0f) Burst(m_Target, nullptr);
}

void AIMissileBabyPlasmaBolt::Burst(const Vec3& at, const Vec3* normal) {
    // Set before the blast goes out, so a Process call set off by it would return at once.
    m_Burst = true;
    m_BurstPoint = m_Position = at;
    ++s_BurstCount;
    {
        const double now = GameTime::GetSessionGameTime();
        if (!s_BurstRecords.empty() && now < s_BurstRecords.back().time) s_BurstRecords.clear();
        const PlayerTransformList& players = PlayerTransformList::Instance();
        AABoundingBox point;
        // A box of no size, so the distance to it is the distance to the burst point.
        point.SetCentreSize(at, {0, 0, 0});
        s_BurstRecords.push_back({now, players.GetCount() ? players.MinDistanceToBox(point) : -1.0f});
        if (s_BurstRecords.size() > kBurstRecords) s_BurstRecords.pop_front();
    }
    SetActive(false);
    // The frame is put at the burst point before the trails are let go, so that they end there and
    // not at the last flown position.
    MatrixSetTranslation(m_Frame, at);
    EndLook();
    StopFireSound();
    // The splash is the burst's own, named by its resource; the effect resource only sizes it.
    float splashScale = 1.0f;
    if (ResourceObjectSFXBabyPlasma* effects = ResourceObjectSFXBabyPlasma::GetInstance()) {
        PlayAt(effects->GetSoundBoltExplode(), at);
        splashScale = effects->GetScaleFactor();
    }
    {
        ResourcePtr<ResourceParticlePlasmaSplash> splash;
        splash.SetByName(ResourceParticlePlasmaSplash::kPlasmaBoltName);
        (new ParticleSystemPlasmaSplash)->Start(splash, at, splashScale, normal);
    }
    AIEntity* owner = GetOwner();
    DamageInfo damage(at, {0, 1, 0}, at, owner, 1.0f);
    damage.m_Intensity[DAMAGETYPE_BLAST] = Tuning(kBlastForceValue);
    ColliderBlast blast(damage, Tuning(kBlastHotSpotValue), Tuning(kBlastFallOffValue), owner, true, true);
    WorldQueryManager::Instance().Collide(blast, owner);
    // Burst runs inside the bolt's own Process, so the deletion is left to an event and the object
    // outlives the call.
    new EventDeleteAbstract(this, 0.0);
}

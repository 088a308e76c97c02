// The part of AIWeapon that fires its shots: the rifles' bursts of bullets (their flash, tracer,
// shake and quick-save count) and the hit-scan shot that the bursts and the other weapons fire.
#include "player/weapons/AIWeapon.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Geometry.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationRegistry.h"
#include "models/ResourceObjectAnimationSet.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "render/screen/ScreenSprite.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDManager.h"
#include "world/Collider.h"
#include "world/RagDoll.h"
#include "world/WorldQueryManager.h"
#include "player/weapons/AIWeaponParts.h"

namespace {

// DeclareBurstQuickSave adds the count under this name, and the read and the write look it up by
// it. When the lookup finds nothing, the count is skipped without any message, so all three must
// share the one constant.
const char* const kBurstNum = "m_BurstNum";
// The player's shots test the finest shapes.
constexpr int32_t kPlayerShotLevelBias = 10;
// The muzzle point of a shot without an aim matrix, in the weapon's frame.
const Vec3 kMuzzlePoint{0.0f, 0.1f, 0.75f};

using aigeometry::Row;
using namespace aiweapon_parts;

// a = 0.5 - u, u uniform in [0, 1): in (-0.5, 0.5].
float CentredDraw() {
    // The division is done in double, which holds a 32-bit draw exactly. A draw of 0 gives 0.5 and
    // one of 2147483648 gives 0.
    return 0.5f - float(double(RandomR250()) * (1.0 / 4294967296.0));
}

}  // namespace

// ---- The rifles' bullet fire ---------------------------------------------------------------------

BulletFireTuning MakeBulletFireTuning(const float* fire, const float* shake) {
    // Whole number of at least 1: 2.7 becomes 2, while 0.4, a negative or a NaN becomes 1. The cap
    // of 1.0e9 keeps the cast inside int32_t.
    auto count = [](float value) { return std::isfinite(value) && value >= 1.0f ? int32_t(std::min(value, 1.0e9f)) : 1; };
    // Never below 0.001, so the division that makes the interval cannot be by zero and the result
    // is at most 1000 seconds.
    auto rate = [](float value) { return std::isfinite(value) && value >= 0.001f ? double(value) : 0.001; };
    auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
    constexpr float kDegreesToRadians = 0.017452f;
    BulletFireTuning t;
    t.burstNumber = count(fire[0]);
    t.burstPause = std::max(0.0f, finite(fire[1]));
    // Shots a second become seconds between shots: 10 gives 0.1. The interval is always above
    // zero, which CatchUpRemoteShots needs to move forward in time.
    t.interval = 1.0 / rate(fire[2]);
    t.range = finite(fire[3]);
    t.spread = finite(fire[4]);
    t.spreadFirst = finite(fire[5]);
    t.strength = finite(fire[6]);
    // A negative time would end the shake before it starts, since FireBullet adds it to the
    // present time.
    t.shakeTime = std::max(0.0f, finite(shake[0]));
    t.shakeAngles = {finite(shake[1]) * kDegreesToRadians, finite(shake[2]) * kDegreesToRadians,
                     finite(shake[3]) * kDegreesToRadians};
    return t;
}

ParticleSystemMuzzleFlash* AIWeapon::GetMuzzleFlash() const { return m_MuzzleFlash.Get(); }
ParticleSystemTracerFire* AIWeapon::GetTracer() const { return m_Tracer.Get(); }

// Fires one bullet. The ray is traced before the tracer is drawn, because the tracer needs the
// point that FireHitScan fills in. The magazine and the camera shake change only for a player who
// is not remote, so a soldier's or a remote player's shot leaves the magazine alone here.
void AIWeapon::FireBullet(const BulletFireTuning& fire, SoundSlot shot, int32_t& magazine, const Vec3& muzzlePlayer,
                          const Vec3& muzzleWorld, float damageScale, bool tracer) {
    PlayWeaponSound(shot, this);
    const bool player = IsPlayerHeld();
    AIWeaponHolder* holder = GetHolder();
    if (player && !(holder && holder->IsRemotePlayer())) {
        if (magazine > 0) --magazine;
        const double now = GameTime::GetSessionGameTime();
        CameraShakerRotate::Start(now, now + fire.shakeTime, fire.shakeAngles, Vec3{}, true, false, false, true);
    }
    const Vec3& muzzle = player ? muzzlePlayer : muzzleWorld;
    if (ParticleSystemMuzzleFlash* flash = m_MuzzleFlash.Get()) flash->Start(&GetMatrix(), muzzle, player);
    Vec3 origin, direction;
    GetShotRay(origin, direction);
    // The first shot after a rest takes spreadFirst as it is. Crouching scales only the shots that
    // follow.
    float spread = fire.spreadFirst;
    if (m_FiredSinceRest) {
        spread = fire.spread;
        if (holder && holder->IsCrouching()) spread *= TuningDataManager::Instance()->GetValue(kCrouchAccuracyValue);
    }
    Vec3 last;
    FireHitScan(last, origin, direction, fire.range, spread, 0.0f, fire.strength, 1, damageScale);
    if (ParticleSystemTracerFire* shown = tracer ? m_Tracer.Get() : nullptr) shown->Fire(origin, last, muzzle, &GetMatrix());
    // Set after the spread was chosen, so this shot still counted as the first. RunBurst clears it
    // when a burst ends in a real pause.
    m_FiredSinceRest = true;
}

// Each call is one step of the burst: a shot or the pause. The count rises before it is tested, so
// with a burstNumber of 3 the calls that make it 1, 2 and 3 shoot, and the fourth starts the pause
// and sets it back to 0.
void AIWeapon::RunBurst(const BulletFireTuning& fire, int fireMode, double now, WorldObject* tailOffSource,
                        eAIWeaponAnimSet fireAnim, eAIWeaponAnimSet pauseAnim) {
    const bool secondary = fireMode == 1;
    ++m_BurstNum;
    m_Mode = secondary ? AIWEAPMODE_FIRE2 : AIWEAPMODE_FIRE1;
    if (m_BurstNum > fire.burstNumber) {
        // The burst is over: a pause in hand, with the tail-off when it takes time.
        StartAnim(pauseAnim, now, true);
        m_BurstNum = 0;
        m_ModeEndTime = m_ModeStartTime + fire.burstPause;
        // With no pause the bursts run together: no tail-off sounds, and m_FiredSinceRest stays
        // set, so the next burst opens with the ordinary spread instead of spreadFirst.
        if (fire.burstPause > 0.0) {
            PlayWeaponSound(secondary ? SOUND_TAILOFF_SECONDARY : SOUND_TAILOFF_PRIMARY, tailOffSource);
            m_FiredSinceRest = false;
        }
    } else {
        StartAnim(fireAnim, now, true);
        m_ModeEndTime = m_ModeStartTime + fire.interval;
        Shoot(fireMode, 1.0f);
    }
    AIWeaponHolder* holder = GetHolder();
    const bool firing = secondary ? m_SecondaryFiring : m_PrimaryFiring;
    // Only this machine's player in a multiplayer game sends anything, and only while the firing
    // flag is still down. The flag is raised right after the send, so a held trigger does not send
    // again at each shot.
    if (firing || !holder || !holder->IsLocalPlayerInMultiplayer()) return;
    if (secondary) {
        SendSecondaryShot();
        SetSecondaryFiring(true, true);
    } else {
        SendPrimaryShot();
        SetPrimaryFiring(true, true);
    }
}

// Fires the shots that fell due since m_ModeStartTime, which here holds the time of the next shot.
// With a start of 10.0, an interval of 0.1 and now at 10.25, shots go off for 10.0, 10.1 and 10.2,
// and 10.3 is stored, so calls before then fire nothing.
void AIWeapon::CatchUpRemoteShots(double now, int fireMode, double interval) {
    double next = m_ModeStartTime;
    for (int shots = 0; next < now; ++shots) {
        // After a long stall the shots still owed are dropped, not carried into the next frame, so
        // one frame cannot fire more than kMaxRemoteShotsPerFrame.
        if (shots == kMaxRemoteShotsPerFrame) {
            next = now;
            break;
        }
        Shoot(fireMode, 0.0f);
        next += interval;
    }
    m_ModeStartTime = next;
}

// The count is declared as zero whatever m_BurstNum holds; WriteBurstQuickSave puts the real one
// in when a save is made. The set is locked only after it is filled, and its pointer is kept for
// that write.
PQVariableSet* AIWeapon::DeclareBurstQuickSave(const char* group) {
    auto* made = new PQVariableSet(group);
    int32_t zero = 0;
    made->Add(new PQVariableTemplate<int32_t>(kBurstNum, zero));
    GetVariableSet()->Add(made);
    made->SetLocked(kVariableValueLocked);
    m_BurstQuickSave = made;
    return made;
}

void AIWeapon::ReadBurstQuickSave(PQVariableSet* set, const char* group) {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    // A save is outside data: the count grows by one a shot, so one near the largest number
    // would overflow at the next shot. Any count past a burst's number only ends the burst.
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(FindMember<PQVariableSet>(set, group), kBurstNum))
        m_BurstNum = std::clamp(v->Get(), int32_t(0), kMaxSavedBurstNum);
}

// Does nothing outside the writing phase or before DeclareBurstQuickSave has run. The set is
// unlocked just for the one assignment and locked again afterwards.
void AIWeapon::WriteBurstQuickSave() {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_BurstQuickSave) return;
    m_BurstQuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(m_BurstQuickSave, kBurstNum)) v->SetValue(m_BurstNum);
    m_BurstQuickSave->SetLocked(kVariableValueLocked);
}

// ---- Hit-scan fire -----------------------------------------------------------------------------------

void AIWeapon::GetShotRay(Vec3& origin, Vec3& direction) const {
    // Row 3 of a matrix is its position and row 2 its forward axis. An aim matrix replaces both,
    // so the ray then starts from the aim and not from the weapon's muzzle.
    if (m_AimMatrix) {
        origin = Row(*m_AimMatrix, 3);
        direction = Row(*m_AimMatrix, 2);
        return;
    }
    TransformPoint(kMuzzlePoint, GetMatrix(), origin);
    direction = Row(GetMatrix(), 2);
}

// Traces each pellet from the origin to a scattered end point and damages what it strikes. The
// caller gets the point of the last pellet only, or the origin when pellets is 0. Direction must
// have length 1 for range to be the true reach.
Vec3& AIWeapon::FireHitScan(Vec3& lastPoint, const Vec3& origin, const Vec3& direction, float range, float spread,
                            float pierceSoft, float pierceHard, int32_t pellets, float damageScale) {
    Vec3 e = Add(origin, Scale(direction, range));
    Vec3 last = origin;
    Collider collider;
    collider.m_Query.m_TypeMask = kShotCollisionMask;
    if (m_PlayerHeld) collider.m_LevelBias = kPlayerShotLevelBias;
    WorldObject* target = m_PlayerHeld ? nullptr : GetTarget();
    AIEntity* owner = GetOwner();
    // Cleared first, so a shot that strikes nothing leaves none. With several pellets it ends as
    // the object struck by the last one that hit.
    m_LastShotHit.Reset(nullptr);
    if (m_PlayerHeld && pellets > 0) {
        const double now = GameTime::GetSessionGameTime();
        // Times are kept in rising order. When the game clock has gone back, the older records no
        // longer compare with now and are thrown away.
        if (!s_PlayerShotTimes.empty() && now < s_PlayerShotTimes.back()) s_PlayerShotTimes.clear();
        s_PlayerShotTimes.push_back(now);
        if (s_PlayerShotTimes.size() > kPlayerShotRecords) s_PlayerShotTimes.pop_front();
    }
    if (target && IsSteep(Sub(e, origin))) {
        auto* entity = AIEntity::From(target);
        const Vec3 t = entity ? entity->GetTargetPoint(0.0f) : target->GetWorldBox().GetCentre();
        const Vec3 toTarget = Sub(t, origin);
        const float distance = Length(toTarget);
        // Turns the shot onto the target but keeps its full reach: with the target 20 away and a
        // range of 100, the scale is 5 and the end lies 100 out on that line.
        if (IsSteep(toTarget) && distance > 0.0f) e = Add(origin, Scale(toTarget, range / distance));
    }
    for (int32_t pellet = 0; pellet < pellets; ++pellet) {
        const float a1 = CentredDraw();
        const float a2 = CentredDraw();
        const float a3 = CentredDraw();
        // The scatter is a box around the far end, along the world's axes. A spread of 4 moves the
        // end by up to 2 on each axis, so the same spread is a wider angle at a shorter range.
        const Vec3 p{e.x + a3 * spread, e.y + a2 * spread, e.z + a1 * spread};
        collider.m_Query.Set(origin, p, 0.0f, 1.0f, 1.0f, 1.0f);
        WorldObject* hit = nullptr;
        if (target) {
            // The target is tested alone before the world is, so whatever stands between it and
            // the weapon is not looked at for this pellet.
            if (target->TestCollider(collider)) {
                hit = target;
            } else {
                // A missed pellet strikes only what lies beyond the target's distance, the first
                // thing found coming back from the far end.
                const float k = range > 0.0f ? Length(Sub(target->GetWorldBox().GetCentre(), origin)) / range : 0.0f;
                // For a target centre 30 away and a range of 100, k is 0.3 and q lies three tenths
                // of the way to p. A range of 0 gives k = 0, which puts q at the origin.
                const Vec3 q = Add(origin, Scale(Sub(p, origin), k));
                collider.m_Query.Set(p, q, 0.0f, 1.0f, 1.0f, 1.0f);
                hit = WorldQueryManager::Instance().Collide(collider, owner);
            }
        } else {
            hit = WorldQueryManager::Instance().Collide(collider, owner);
        }
        // Counted per pellet, unlike the shot times above, which get one record per call.
        if (m_PlayerHeld) ++s_PlayerRoundsFired;
        if (hit) {
            // Only entities count as hits; a pellet that strikes any other object is a round fired
            // and not a hit.
            if (m_PlayerHeld && AIEntity::From(hit)) ++s_PlayerRoundsHit;
            last = collider.m_Query.m_Contact;
            DamageInfo damage(last, collider.m_Query.m_Normal, origin, owner, damageScale);
            damage.m_Intensity[DAMAGETYPE_PIERCESOFT] = pierceSoft;
            damage.m_Intensity[DAMAGETYPE_PIERCEHARD] = pierceHard;
            // Recorded before the damage is applied, so anything that ApplyDamage sets off already
            // finds the object here.
            m_LastShotHit.Reset(hit);
            hit->ApplyDamage(damage);
        } else {
            last = p;
        }
    }
    lastPoint = last;
    return lastPoint;
}

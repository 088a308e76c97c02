/*
 * Flies a missile from launch to blast and holds the resources and tuning that all missiles share.
 * Launch sets the launch line, trails and engine sound; Process then moves the missile each frame,
 * first in a launch stage, then steered, and tests each step for a hit. A hit or the end of its
 * life leads to Explode, which deals damage through Blast, announces the end and frees the
 * launcher, after which Process waits for the sound before queuing the deletion. A mirror of
 * another machine's missile is just moved by Process and ended by Remove.
 */
#include "player/weapons/AIMissileMissile.h"

#include <algorithm>
#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/effects/ResourceObjectSFXMissile.h"
#include "platform/math/Math.h"
#include "player/weapons/AIWeaponMissile.h"
#include "player/weapons/ProjectileFrame.h"
#include "player/weapons/ProjectileNetCalls.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIMissileMissile);

namespace {

constexpr int kMissileProcessGroup = 2;
constexpr uint32_t kPlayNow = 9;
// The same bits as kPlayNow (9) with 0x100 added.
constexpr uint32_t kPlayNowLooped = 0x109;
// DeclareVariables, ReadVariables and WriteVariables find the saved members by these names, so all
// three must use the same ones.
const char* const kMissileIsActive = "GetIsActive";
const char* const kMissileOwner = "m_pOwner";
const char* const kMissileTime = "m_Time";
const char* const kLaunchPos = "m_LaunchPos";
const char* const kLaunchDir = "m_LaunchDir";
const char* const kMissileWeapon = "m_pWeapon";
const char* const kSmallTrail = "m_pSmallTrail";
const char* const kFlameTrail = "m_pFlameTrail";
const char* const kSmokeTrail = "m_pSmokeTrail";
const char* const kWaitForSound = "m_bWaitForExplodeSFX";

// One record for all missiles and for the launchers that count themselves in. The resources are
// held while users is above 0; the tuning stays after the last user has gone.
struct MissileClassData {
    int32_t users = 0;
    ResourcePtr<ResourceObjectModel> model;
    ResourcePtr<ResourceParticleSmokeTrail> flame;
    ResourcePtr<ResourceParticleSmokeTrail> smoke;
    ResourcePtr<ResourceParticleSmokeTrail> small;
    // Held for the class, not used by the missile.
    ResourcePtr<ResourceParticleSmokeTrail> distortion;
    MissileTuning tuning;
};

// Made on the first call and not freed, so a missile destroyed late in the program's shutdown can
// still count itself out.
MissileClassData& MissileMissileData() {
    static MissileClassData* data = new MissileClassData;
    return *data;
}

// The staged blasts' named resources, held from start-up on.
const std::array<ResourceBasePtr, AIMissileMissile::kBlastEffectCount>& MissileBlastEffects() {
    static auto* effects = [] {
        auto* made = new std::array<ResourceBasePtr, AIMissileMissile::kBlastEffectCount>;
        (*made)[0].SetByName("NuclearBlastResourceControl_MiniNuke");
        // Index 0 is the control, so the stages start at 1: with a count of 5 the names end in _p1
        // to _p4.
        for (int i = 1; i < AIMissileMissile::kBlastEffectCount; ++i)
            (*made)[size_t(i)].SetByName("NBR_MissileExplosion_p" + std::to_string(i));
        return made;
    }();
    return *effects;
}

const std::array<ResourceBasePtr, AIMissileMissile::kSmokeEffectCount>& SmokeEffects() {
    static auto* effects = [] {
        auto* made = new std::array<ResourceBasePtr, AIMissileMissile::kSmokeEffectCount>;
        (*made)[0].SetByName("ResourceExplosionSmokeControl_MiniNuke");
        // With a count of 4 the stage names end in _p1 to _p3.
        for (int i = 1; i < AIMissileMissile::kSmokeEffectCount; ++i)
            (*made)[size_t(i)].SetByName("NBR_MissileExplosionSmoke_p" + std::to_string(i));
        return made;
    }();
    return *effects;
}

using aigeometry::Row;
using projectile_frame::FirstAxis;
using projectile_frame::Finite;
using projectile_frame::IsFinite;

}  // namespace

// Speeds, guidance and damages may be negative here; times, radii and the turn rate are held at 0
// or more.
MissileTuning MissileTuning::Read() {
    TuningDataManager* m = TuningDataManager::Instance();
    auto v = [m](int id) { return Finite(m->GetValue(id)); };
    MissileTuning t;
    t.launchSpeed = v(1298);
    t.launchingTime = std::max(0.0f, v(1299));
    // Kept as a tangent because the launch stage adds it straight to the y of a unit direction. An
    // angle of 22.5 degrees gives 0.41418, the default.
    t.tanPitchingAngle = std::tan(v(1300) * kDegreesToRadians);
    t.flightSpeed = v(1301);
    t.lifeTime = std::max(0.0f, v(1302));
    t.guidance = v(1303);
    t.turnRate = std::max(0.0f, v(1304) * kDegreesToRadians);
    t.forceDamage = v(1305);
    t.heatDamage = v(1306);
    t.hotspot = std::max(0.0f, v(1307));
    t.falloff = std::max(0.0f, v(1308));
    t.coreRadius = std::max(0.0f, v(1309));
    // Ids 1310 to 1320, in the order of the damage record's intensities.
    for (int i = 0; i < 11; ++i) t.core[size_t(i)] = v(1310 + i);
    if (!std::isfinite(t.tanPitchingAngle)) t.tanPitchingAngle = 0.0f;
    return t;
}

// ---- Class data -------------------------------------------------------------------------------------

DamageInfo AIMissileMissile::s_CoreDamage;

namespace {

// Fills in what stays the same from blast to blast. Place, origin, aggressor and strength are
// written by Blast each time.
void LoadCoreDamage(DamageInfo& core, const MissileTuning& tuning) {
    core.m_Normal = {0.0f, 1.0f, 0.0f};
    for (size_t i = 0; i < tuning.core.size(); ++i) core.m_Intensity[i] = tuning.core[i];
}

}  // namespace

void AIMissileMissile::AddClassUser() {
    MissileClassData& data = MissileMissileData();
    // Later users are counted without loading anything, so a tuning value changed meanwhile is not
    // seen until the count has gone back to 0 and up again, or SetTuning is called.
    if (data.users++ > 0) return;
    data.model.SetByName(kModelName);
    data.flame.SetByName("SmokeTrail_Resource_MissileFlame");
    data.smoke.SetByName("SmokeTrail_Resource_Missile");
    data.small.SetByName("SmokeTrail_Resource_MissileSmall");
    data.distortion.SetByName("SmokeTrail_Resource_MissileDistortion");
    data.tuning = MissileTuning::Read();
    LoadCoreDamage(s_CoreDamage, data.tuning);
}

void AIMissileMissile::RemoveClassUser() {
    MissileClassData& data = MissileMissileData();
    // A call without a matching AddClassUser does nothing, so the count cannot go below 0.
    if (data.users <= 0 || --data.users > 0) return;
    // Released with their names: a name whose resource never came would stay waiting otherwise.
    data.model.Release();
    data.flame.Release();
    data.smoke.Release();
    data.small.Release();
    data.distortion.Release();
}

const std::array<ResourceBasePtr, AIMissileMissile::kBlastEffectCount>& AIMissileMissile::GetBlastEffects() {
    return MissileBlastEffects();
}
const std::array<ResourceBasePtr, AIMissileMissile::kSmokeEffectCount>& AIMissileMissile::GetSmokeEffects() {
    return SmokeEffects();
}
int32_t AIMissileMissile::GetClassUsers() { return MissileMissileData().users; }
// Before the first user has loaded the class data this gives the defaults of MissileTuning.
const MissileTuning& AIMissileMissile::GetTuning() { return MissileMissileData().tuning; }
void AIMissileMissile::SetTuning(const MissileTuning& tuning) {
    MissileMissileData().tuning = tuning;
    // The core intensities exist twice, in the tuning and in the shared damage record, and Blast
    // uses the record; both must change together.
    LoadCoreDamage(s_CoreDamage, tuning);
}

// ---- Construction -------------------------------------------------------------------------------------

AIMissileMissile::AIMissileMissile() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kMissileProcessGroup);
    SetActive(false);
    // Has to come before the model is fetched, since the first user is the one that names the
    // resource.
    AddClassUser();
    if (ResourceObjectModel* model = MissileMissileData().model.Get()) SetModel(model);
    GetRenderInstance()->SetVisible(true);
    GetCollisionInfo().SetFlags(0);
    // Without the sound resource the missile flies with no engine sound made.
    if (ResourceObjectSFXMissile* sounds = ResourceObjectSFXMissile::GetInstance()) m_Engine.Make(sounds->GetEngine());
}

AIMissileMissile::~AIMissileMissile() {
    // The launcher is called back just while the game is running, not when objects are torn down
    // in another phase. After an explosion the pointer is already empty and nobody is told twice.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) TellWeaponGone();
    m_ExplosionSound.Release();
    m_Engine.Release();
    ReleaseTrails();
    RemoveClassUser();
}

AIWeaponMissile* AIMissileMissile::GetWeapon() const { return m_Weapon.Get(); }
ParticleSystemSmokeTrail* AIMissileMissile::GetSmallTrail() const { return m_SmallTrail.Get(); }
ParticleSystemSmokeTrail* AIMissileMissile::GetFlameTrail() const { return m_FlameTrail.Get(); }
ParticleSystemSmokeTrail* AIMissileMissile::GetSmokeTrail() const { return m_SmokeTrail.Get(); }
// Row 2 of the matrix is the forward axis; row 1 is up and row 3 the position.
Vec3 AIMissileMissile::GetForward() const { return Row(GetMatrix(), 2); }

void AIMissileMissile::TellWeaponGone() {
    AIWeaponMissile* weapon = m_Weapon.Get();
    // Cleared before the callback: if the launcher answers with SetWeapon(nullptr), no guiding
    // launcher is found and the launch line stays untouched.
    m_Weapon.Reset(nullptr);
    if (weapon) weapon->OnMissileGone(this);
}

void AIMissileMissile::ReleaseTrails() {
    projectile_frame::ReleaseTrail(m_SmallTrail);
    projectile_frame::ReleaseTrail(m_FlameTrail);
    projectile_frame::ReleaseTrail(m_SmokeTrail);
}

// Each trail receives the address of this missile's matrix, so the trails have to be let go before
// the missile is gone; Remove, Explode and the destructor do so. A trail that no longer lives is
// skipped.
void AIMissileMissile::AttachTrails() {
    for (LivePointer<ParticleSystemSmokeTrail>* trail : {&m_SmallTrail, &m_FlameTrail, &m_SmokeTrail})
        if (ParticleSystemSmokeTrail* t = trail->Get()) t->SetAttachment(&GetMatrix(), kTrailOffset);
}

void AIMissileMissile::Place(const Vec3& right, const Vec3& up, const Vec3& forward, const Vec3& at) {
    SetMatrix(projectile_frame::Frame(right, up, forward, at));
}

// ---- Launch ---------------------------------------------------------------------------------------------

void AIMissileMissile::Launch(const Vec3& position, const Vec3& direction, AIEntity* owner) {
    // One object serves one flight: m_Exploded is not cleared here, so a missile that has exploded
    // cannot be fired again.
    m_Owner.Reset(owner);
    m_Time = 0.0f;
    SetMatrix(projectile_frame::LookAlong(direction, position));
    // The heading is read back from the finished frame, so the launch line and the nose agree.
    const Vec3 forward = GetForward();
    m_LaunchPos = position;
    m_LaunchDir = forward;
    // Launch drops the guiding launcher, so SetWeapon must be called after it, not before.
    m_Weapon.Reset(nullptr);
    ReleaseTrails();
    auto* small = new ParticleSystemSmokeTrail(MissileMissileData().small);
    auto* flame = new ParticleSystemSmokeTrail(MissileMissileData().flame);
    auto* smoke = new ParticleSystemSmokeTrail(MissileMissileData().smoke);
    // The flame and the smoke light with the engine, after the launch.
    flame->m_bLaunch = false;
    smoke->m_bLaunch = false;
    m_SmallTrail.Reset(small);
    m_FlameTrail.Reset(flame);
    m_SmokeTrail.Reset(smoke);
    AttachTrails();
    SetActive(true);
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    // Announced by the thrower's own machine alone. A mirror is held back by m_Remote, which
    // LaunchRemote sets before it calls Launch.
    if (game && owner && !m_Remote && IsLocalPlayerEntity(owner, false)) {
        m_NetPlayerId = game->GetLocalPlayerNumber();
        // The player number and this index together name the missile in the calls; SendDelete uses
        // the same pair to end it.
        m_NetIndex = game->GetProjectileTable().Add(m_NetPlayerId, kTableValue, this, kTableKind);
        const float p[3] = {position.x, position.y, position.z};
        const float d[3] = {forward.x, forward.y, forward.z};
        projectile_calls::NoteAnnounced("missile", m_NetPlayerId, m_NetIndex, false);
        // The server speaks through the owner's net object, a client through the owner's ghost. If
        // that object is missing, the launch goes ahead without a call.
        if (game->IsServer()) {
            if (MultiplayerNetObject* object = owner->GetNetObject()) object->rpcServerFiredMissile(p, d, m_NetIndex, 1);
        } else if (MultiplayerNetObject* ghost = owner->GetNetGhost()) {
            ghost->rpcClientFiredMissile(p, d, m_NetIndex, m_NetPlayerId);
        }
    }
    m_Engine.PlayAt(position, kPlayNowLooped);
}

// Swapping one launcher for another keeps the stored launch line; it is rewritten when a guiding
// launcher is replaced by none.
void AIMissileMissile::SetWeapon(AIWeaponMissile* weapon) {
    // Let go, it flies on along the heading it has now.
    if (m_Weapon.Get() && !weapon) {
        m_LaunchPos = GetPosition();
        m_LaunchDir = GetForward();
    }
    m_Weapon.Reset(weapon);
}

void AIMissileMissile::LaunchRemote(const Vec3& position, const Vec3& velocity) {
    m_Remote = true;
    Launch(position, velocity, nullptr);
    // Launch has stored a heading here; a mirror needs the full velocity, because Process
    // multiplies m_LaunchDir by the time step. A velocity of (0, 0, 25) with a step of 0.02 s
    // moves it 0.5 along z.
    m_LaunchDir = velocity;
}

void AIMissileMissile::SetPositionAndVelocity(const Vec3& position, const Vec3& velocity) {
    m_LaunchDir = velocity;
    // A velocity of zero has no direction to look along, so the present heading is kept.
    SetMatrix(projectile_frame::LookAlong(Vec3LengthSq(velocity) > 0.0f ? velocity : GetForward(), position));
}

void AIMissileMissile::Remove(const Vec3& position, bool explode) {
    // A repeated delete call, or one that comes after the missile's own explosion, must not queue
    // a second deletion.
    if (m_Exploded) return;
    m_Exploded = true;
    // The lines below still use this missile, so they rely on the event not deleting it on the
    // spot, even with a delay of 0. The launcher is not told here; the destructor does that.
    new EventDeleteAbstract(this, 0.0);
    SetActive(false);
    GetRenderInstance()->SetVisible(false);
    ReleaseTrails();
    m_Engine.Stop();
    if (!explode) return;
    auto* explosion = new ParticleSystemExplosion;
    explosion->Trigger(position, MissileMissileData().tuning.falloff);
    // Strength 0 because the damage belongs to the machine that fired the missile; here the blast
    // is for show.
    Blast(position, 0.0f);
}

// ---- Flight ------------------------------------------------------------------------------------------------

void AIMissileMissile::Process() {
    const float dt = float(GameTime::GetSessionStep());
    // Must be tested before m_Exploded, which is also set during this wait; the other way round,
    // the missile would return early every frame and its deletion would not be queued.
    if (m_WaitForExplodeSFX) {
        if (m_ExplosionSound.IsPlaying()) return;
        SetActive(false);
        m_WaitForExplodeSFX = false;
        new EventDeleteAbstract(this, 0.0);
        return;
    }
    if (m_Exploded) return;
    // A mirror neither steers, ages nor collides, and keeps its orientation; its end comes from
    // the network.
    if (m_Remote) {
        SetPosition(GetPosition() + m_LaunchDir * dt);
        return;
    }
    const MissileTuning& t = MissileMissileData().tuning;
    // Counts from the launch, so the life time includes the launch stage: with the defaults, 0.5 s
    // of launch and about 9.5 s of flight.
    m_Time += dt;
    // A copy, so position and axes remain those of the frame's start.
    const Matrix44 m = GetMatrix();
    const Vec3 p = Row(m, 3);
    const Vec3 f = Row(m, 2);
    Vec3 n, forward, right, up;
    bool exploded = false;
    if (m_Time < t.launchingTime) {
        // Along the launch direction at the launch speed, the nose rising; no steering.
        n = m_LaunchPos + m_LaunchDir * (t.launchSpeed * m_Time);
        // Grows evenly up to the full tangent. Halfway through a 0.5 s stage it is 0.20709, about
        // 11.7 degrees for a level launch; the path itself stays straight.
        const float rise = t.launchingTime > 0.0f ? t.tanPitchingAngle / t.launchingTime * m_Time : 0.0f;
        forward = Vec3Normalize(m_LaunchDir + Vec3{0, rise, 0});
        right = FirstAxis(forward);
        up = Vec3Cross(forward, right);
    } else {
        // The aim line is the point a and the unit direction d. A guiding launcher replaces it
        // every frame, so the missile follows where the launcher points now.
        Vec3 a = m_LaunchPos, d = m_LaunchDir;
        if (AIWeaponMissile* weapon = m_Weapon.Get()) {
            a = Row(weapon->GetMatrix(), 3);
            d = Vec3Normalize(Row(weapon->GetMatrix(), 2));
        }
        const Vec3 r = p - a;
        // The part of r at right angles to the line, that is, how far off the line the missile is.
        // For a line along z through the origin and a missile at (2, 0, 30) it is (2, 0, 0).
        const Vec3 offset = r - d * Vec3Dot(r, d);
        // Leans back towards the line, more so the further off it is. With guidance 0.1 the
        // example gives (-0.2, 0, 1); on the line it is d itself.
        const Vec3 wanted = d - offset * t.guidance;
        Vec3 change = wanted - f;
        const float most = t.turnRate * dt;
        const float length = Vec3Length(change);
        // Limits the change of the forward axis, keeping its direction. The default 22.5 degrees a
        // second over 0.02 s allows about 0.00785, so a wanted change of 0.2 is spread over many
        // frames.
        if (length > most) change = length > 0.0f ? change * (most / length) : Vec3{0, 0, 0};
        forward = Vec3Normalize(f + change);
        // If the change cancels the heading, nothing is left to normalize and the old heading
        // stays.
        if (Vec3LengthSq(forward) == 0.0f) forward = f;
        // Built from the previous up axis so that the roll carries over from frame to frame. When
        // the new heading is parallel to that axis the cross product vanishes and FirstAxis
        // supplies a replacement.
        right = Vec3Normalize(Vec3Cross(Row(m, 1), forward));
        if (Vec3LengthSq(right) == 0.0f) right = FirstAxis(forward);
        up = Vec3Cross(forward, right);
        n = p + forward * (t.flightSpeed * dt);
        // Set on every steered frame, so no separate record of the engine's ignition is needed; a
        // trail that is gone is passed over.
        if (ParticleSystemSmokeTrail* small = m_SmallTrail.Get()) small->m_bLaunch = false;
        if (ParticleSystemSmokeTrail* flame = m_FlameTrail.Get()) flame->m_bLaunch = true;
        if (ParticleSystemSmokeTrail* smoke = m_SmokeTrail.Get()) smoke->m_bLaunch = true;
        m_Engine.MoveTo(n);
        if (m_Time > t.lifeTime) {
            // The particles start from the frame's first position and the damage is dealt at the
            // new one.
            Explode(p, n);
            m_Engine.Stop();
            exploded = true;
        }
    }
    // A missile whose life has just ended skips the hit test, so n is not moved to a contact point
    // after the blast.
    if (!exploded) {
        Collider ray;
        // Tests the whole step from the old to the new position, in the launch stage too, so a
        // thin object between two frames is still met. At 25 units a second and 0.02 s a step is
        // 0.5 units.
        ray.m_Query.Set(p, n, 0.0f, 1.0f, 1.0f, 1.0f);
        ray.m_Query.m_TypeMask = COLTYPE_OBJECT;
        if (WorldQueryManager::Instance().Collide(ray, m_Owner.Get())) {
            // Moved off the surface along its normal, so the blast starts in front of what was hit
            // and not on its face.
            n = ray.m_Query.m_Contact + ray.m_Query.m_Normal;
            Explode(p, n);
        }
    }
    // A position that is not a number would spoil the matrix and every later frame, so the missile
    // stays where it was.
    if (!IsFinite(n)) n = p;
    Place(right, up, forward, n);
}

void AIMissileMissile::Blast(const Vec3& at, float strength) {
    const MissileTuning& t = MissileMissileData().tuning;
    AIEntity* owner = m_Owner.Get();
    // The wide blast has a record of its own on the stack, while the core reuses the class's. The
    // owner may be null if it has died since the launch.
    DamageInfo main(at, {0, 1, 0}, at, owner, strength);
    main.m_Intensity[DAMAGETYPE_BLAST] = t.forceDamage;
    main.m_Intensity[DAMAGETYPE_HEAT] = t.heatDamage;
    ColliderBlast wide(main, t.hotspot, t.falloff, this, true, true);
    WorldQueryManager::Instance().Collide(wide, nullptr);
    // The strength goes on the shared record too: a mirror's blast (strength 0) deals nothing.
    DamageInfo& core = s_CoreDamage;
    // The shared record still holds the previous explosion's values, so each field that varies is
    // written again, before ComputeDirection.
    core.m_Pos = core.m_Origin = at;
    core.m_pAggressor = owner;
    core.m_fDamage = strength;
    core.ComputeDirection();
    // The same radius is passed twice, where the wide blast passes two different ones (5 and 25 by
    // default).
    ColliderBlast piercing(core, t.coreRadius, t.coreRadius, this, true, true);
    WorldQueryManager::Instance().Collide(piercing, nullptr);
}

void AIMissileMissile::Explode(const Vec3& before, const Vec3& at) {
    if (m_Exploded) return;
    // Set before the blast, so that if its damage leads back here the second call returns at once.
    m_Exploded = true;
    ParticleSystemNuclearBlast::Spawn(MissileBlastEffects().data(), kBlastEffectCount, before);
    ParticleSystemNuclearBlast::Spawn(SmokeEffects().data(), kSmokeEffectCount, before);
    Blast(at, 1.0f);
    SendDelete(at);
    GetRenderInstance()->SetVisible(false);
    // Told now and not at the deletion, so the launcher need not wait for the explosion sound to
    // end.
    TellWeaponGone();
    ReleaseTrails();
    m_Engine.Stop();
    if (ResourceObjectSFXMissile* sounds = ResourceObjectSFXMissile::GetInstance())
        m_ExplosionSound.Make(sounds->GetSoundExplode());
    if (m_ExplosionSound.Get()) {
        m_ExplosionSound.PlayAt(at, kPlayNow);
        // The missile stays active, though hidden, because Process has to run to notice the end of
        // the sound.
        m_WaitForExplodeSFX = true;
        return;
    }
    // With no sound to wait for, Process has nothing left to do and the deletion is queued at
    // once.
    SetActive(false);
    new EventDeleteAbstract(this, 0.0);
}

void AIMissileMissile::SendDelete(const Vec3& at) {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    AIEntity* owner = m_Owner.Get();
    // Ends just what Launch announced: an index below 0 means no table entry. The m_Remote test is
    // needed as well, since SetNetEntry can give a mirror a valid index.
    if (m_Remote || !game || m_NetIndex < 0 || !owner || !IsLocalPlayerEntity(owner, false)) return;
    game->GetProjectileTable().Remove(m_NetPlayerId, m_NetIndex);
    const float p[3] = {at.x, at.y, at.z};
    projectile_calls::NoteAnnounced("missile", m_NetPlayerId, m_NetIndex, true);
    if (game->IsServer()) {
        if (MultiplayerNetObject* object = owner->GetNetObject()) object->rpcServerDeleteMissile(p, m_NetIndex, 1, true);
    } else if (MultiplayerNetObject* ghost = owner->GetNetGhost()) {
        ghost->rpcClientDeleteMissile(p, m_NetIndex, m_NetPlayerId, true);
    }
}

// ---- Quick save -------------------------------------------------------------------------------------------

void AIMissileMissile::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    // m_Exploded is not saved. A missile saved while waiting for its sound is recognised by
    // m_WaitForExplodeSFX, which Process tests first.
    group->Add(new PQVariableBool(kMissileIsActive, IsActive()));
    group->Add(new PQVariableAbstractRef(kMissileOwner));
    group->Add(new PQVariableFloat(kMissileTime, m_Time));
    auto* pos = new PQVariableSetVector3(kLaunchPos);
    pos->SetValue(m_LaunchPos);
    group->Add(pos);
    auto* dir = new PQVariableSetVector3(kLaunchDir);
    dir->SetValue(m_LaunchDir);
    group->Add(dir);
    group->Add(new PQVariableAbstractRef(kMissileWeapon));
    group->Add(new PQVariableAbstractRef(kSmallTrail));
    group->Add(new PQVariableAbstractRef(kFlameTrail));
    group->Add(new PQVariableAbstractRef(kSmokeTrail));
    group->Add(new PQVariableBool(kWaitForSound, m_WaitForExplodeSFX));
    GetVariableSet()->Add(group);
    // Locked once filled; WriteVariables opens the lock for its own updates.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void AIMissileMissile::ReadVariables() {
    // The base class reads first, as the fallbacks for the launch line below use the position and
    // the forward axis.
    WorldObjectModel::ReadVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    if (!group) return;
    // A member that is not found leaves the field as it is.
    if (auto* v = FindMember<PQVariableBool>(group, kMissileIsActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kMissileOwner)) m_Owner.Reset(v->GetTargetAs<AIEntity>());
    if (auto* v = FindMember<PQVariableFloat>(group, kMissileTime)) m_Time = Finite(v->Get());
    if (auto* v = FindMember<PQVariableSetVector3>(group, kLaunchPos)) m_LaunchPos = v->GetValue();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kLaunchDir)) m_LaunchDir = v->GetValue();
    // A launch line that cannot be used is replaced by the present position and heading, so an
    // unguided missile still has a line to steer by.
    if (!IsFinite(m_LaunchPos)) m_LaunchPos = GetPosition();
    if (!IsFinite(m_LaunchDir) || Vec3LengthSq(m_LaunchDir) == 0.0f) m_LaunchDir = GetForward();
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kMissileWeapon)) m_Weapon.Reset(v->GetTargetAs<AIWeaponMissile>());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kSmallTrail))
        m_SmallTrail.Reset(v->GetTargetAs<ParticleSystemSmokeTrail>());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kFlameTrail))
        m_FlameTrail.Reset(v->GetTargetAs<ParticleSystemSmokeTrail>());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kSmokeTrail))
        m_SmokeTrail.Reset(v->GetTargetAs<ParticleSystemSmokeTrail>());
    if (auto* v = FindMember<PQVariableBool>(group, kWaitForSound)) m_WaitForExplodeSFX = v->Get();
    // Comes after the trails are read: they must be pointed at this object's matrix again, and an
    // address is not among the saved members.
    AttachTrails();
}

void AIMissileMissile::WriteVariables() {
    WorldObjectModel::WriteVariables();
    // Also does nothing if DeclareVariables has not run, since the group does not exist then.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // Unlocked for the updates and locked again at the end; an early return added in between would
    // leave the group open.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kMissileIsActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kMissileOwner)) v->SetKeepDeletedName(m_Owner.Get(), true);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kMissileTime)) v->SetValue(m_Time);
    if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kLaunchPos)) v->SetValue(m_LaunchPos);
    if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kLaunchDir)) v->SetValue(m_LaunchDir);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kMissileWeapon)) v->SetKeepDeletedName(m_Weapon.Get(), true);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kSmallTrail))
        v->SetKeepDeletedName(m_SmallTrail.Get(), true);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kFlameTrail))
        v->SetKeepDeletedName(m_FlameTrail.Get(), true);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kSmokeTrail))
        v->SetKeepDeletedName(m_SmokeTrail.Get(), true);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kWaitForSound)) v->SetValue(m_WaitForExplodeSFX);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

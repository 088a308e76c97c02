/*
 * Flies a launched grenade step by step: each update applies gravity and drag, casts a ray over
 * the stretch just covered and ends the flight at a hit or when time runs out. Launch sets owner,
 * place, velocity and trail before Process runs; LaunchRemote goes through Launch too, but marks
 * the grenade as a copy first. Explode and Remove both set m_Exploded, so whichever comes first
 * ends the grenade and later calls return at once. The model and the trail resource are shared by
 * the instances through a user count. Quick saves keep owner, time, velocity, trail and active
 * state in one locked group.
 */
#include "player/weapons/AIMissileMoritiaMk2Grenade.h"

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
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk4.h"
#include "platform/math/Math.h"
#include "player/weapons/ProjectileEffects.h"
#include "player/weapons/ProjectileTrail.h"
#include "player/weapons/ProjectileNetCalls.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIMissileMoritiaMk2Grenade);

namespace {

constexpr int kMoritiaMk2GrenadeProcessGroup = 2;
// A positive number that Process subtracts from the y velocity, so y points up.
constexpr float kMoritiaMk2GrenadeGravity = 10.0f;
// These strings are the keys under which the quick-save members are declared, read and written.
// FindMember looks them up by name, so renaming one would leave that field unread in existing
// saves.
const char* const kMoritiaMk2GrenadeIsActive = "GetIsActive";
const char* const kMoritiaMk2GrenadeOwner = "m_pOwner";
const char* const kMoritiaMk2GrenadeTime = "m_Time";
const char* const kMoritiaMk2GrenadeVel = "m_Vel";
const char* const kMoritiaMk2GrenadeSmokeTrail = "m_pSmokeTrail";

// Resources shared by the grenades, held while users is above 0.
struct MoritiaMk2GrenadeClassData {
    int32_t users = 0;
    ResourcePtr<ResourceObjectModel> model;
    ResourcePtr<ResourceParticleSmokeTrail> trail;
};

// Created at the first call and never deleted, so a grenade destroyed late in program exit still
// finds it.
MoritiaMk2GrenadeClassData& MoritiaMk2GrenadeData() {
    static MoritiaMk2GrenadeClassData* data = new MoritiaMk2GrenadeClassData;
    return *data;
}

// Turns NaN and infinity into 0 and passes other values through, negative ones too. One bad number
// would otherwise spread through velocity and position and stay there.
float MoritiaMk2GrenadeFinite(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

// All four defaults are overwritten. A value that is not finite becomes 0, not the default: an
// infinite drag gives 0, not 0.6.
AIMissileMoritiaMk2Grenade::Tuning AIMissileMoritiaMk2Grenade::Tuning::Read() {
    TuningDataManager* manager = TuningDataManager::Instance();
    Tuning t;
    t.drag = MoritiaMk2GrenadeFinite(manager->GetValue(1115));
    t.blastForce = MoritiaMk2GrenadeFinite(manager->GetValue(1116));
    t.blastHotspot = MoritiaMk2GrenadeFinite(manager->GetValue(1117));
    t.blastFalloff = MoritiaMk2GrenadeFinite(manager->GetValue(1118));
    return t;
}

// ---- Class data -------------------------------------------------------------------------------------

void AIMissileMoritiaMk2Grenade::AddClassUser() {
    MoritiaMk2GrenadeClassData& data = MoritiaMk2GrenadeData();
    // The test sees the count before the increment: the first user sees 0 and loads, the second
    // sees 1 and returns.
    if (data.users++ > 0) return;
    data.model.SetByName(kModelName);
    data.trail.SetByName(kSmokeTrailName);
}

void AIMissileMoritiaMk2Grenade::RemoveClassUser() {
    MoritiaMk2GrenadeClassData& data = MoritiaMk2GrenadeData();
    // With two users the first call leaves 1 and returns; the second reaches 0 and releases. A
    // surplus call at 0 stops at the first test, so the count cannot go negative.
    if (data.users <= 0 || --data.users > 0) return;
    // Released with their names: an empty Set keeps a name whose resource never came waiting.
    data.model.Release();
    data.trail.Release();
}

int32_t AIMissileMoritiaMk2Grenade::GetClassUsers() { return MoritiaMk2GrenadeData().users; }

const std::array<ResourceBasePtr, AIMissileMoritiaMk2Grenade::kEffectCount>&
AIMissileMoritiaMk2Grenade::GetExplosionEffects() {
    // MakeBlastEffects runs at the first call only; later explosions reuse its result.
    static const BlastEffects& effects = MakeBlastEffects("NB_Resource_BasicExplosion");
    return effects;
}

AIEntity* AIMissileMoritiaMk2Grenade::GetOwner() const { return m_Owner.Get(); }

// ---- Construction -------------------------------------------------------------------------------------

AIMissileMoritiaMk2Grenade::AIMissileMoritiaMk2Grenade() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kMoritiaMk2GrenadeProcessGroup);
    // Has to come before the model is fetched: for the first grenade this call is what names the
    // shared model.
    AddClassUser();
    if (ResourceObjectModel* model = MoritiaMk2GrenadeData().model.Get()) SetModel(model);
    GetRenderInstance()->SetVisible(true);
    GetCollisionInfo().SetFlags(0);
}

AIMissileMoritiaMk2Grenade::~AIMissileMoritiaMk2Grenade() {
    // The trail and the sound are finished with before this grenade gives up its share of the
    // class data, from whose resource the trail was built.
    EndTrail(m_SmokeTrail.Get());
    m_ExplosionSound.Release();
    RemoveClassUser();
}

ParticleSystemSmokeTrail* AIMissileMoritiaMk2Grenade::GetSmokeTrail() const { return m_SmokeTrail.Get(); }

void AIMissileMoritiaMk2Grenade::StartTrail() {
    // A second launch of the same object would otherwise leave the earlier trail running beside
    // the new one.
    if (ParticleSystemSmokeTrail* old = m_SmokeTrail.Get()) old->Release();
    auto* trail = new ParticleSystemSmokeTrail(MoritiaMk2GrenadeData().trail);
    // The trail gets the address of this grenade's matrix. Launch sets the position before calling
    // here, because two puffs are emitted at once and should appear at the launch point.
    trail->SetAttachment(&GetMatrix(), {0, 0, 0});
    trail->EmitParticles(2);
    m_SmokeTrail.Reset(trail);
}

// ---- Launch ---------------------------------------------------------------------------------------------

void AIMissileMoritiaMk2Grenade::Launch(const Vec3& position, const Vec3& velocity, AIEntity* owner) {
    m_Owner.Reset(owner);
    SetPosition(position);
    m_Vel = velocity;
    m_Time = 0.0f;
    StartTrail();
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    // Single player, a missing owner and an owner who is not the local player all stop here.
    // m_NetIndex then keeps -1, which later tells Explode that there is no table entry to remove
    // and no end to announce.
    if (!game || !owner || !IsLocalPlayerEntity(owner, false)) return;
    m_NetPlayerId = game->GetLocalPlayerNumber();
    // The index must exist before the calls below, since they carry it to the other machines and
    // the end call in Explode names the grenade by the same number.
    m_NetIndex = game->GetProjectileTable().Add(m_NetPlayerId, kTableValue, this, kTableKind);
    const float p[3] = {position.x, position.y, position.z};
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    projectile_calls::NoteAnnounced("launcher grenade", m_NetPlayerId, m_NetIndex, false);
    // The server speaks through the owner's net object, a client through the owner's ghost, and
    // the client adds its player id.
    if (game->IsServer()) {
        if (MultiplayerNetObject* object = owner->GetNetObject()) object->rpcServerFiredGrenadeLauncher(p, v, m_NetIndex, 1);
    } else if (MultiplayerNetObject* ghost = owner->GetNetGhost()) {
        ghost->rpcClientFiredGrenadeLauncher(p, v, m_NetIndex, m_NetPlayerId);
    }
}

void AIMissileMoritiaMk2Grenade::LaunchRemote(const Vec3& position, const Vec3& velocity, int32_t index,
                                              int32_t playerId) {
    // The null owner makes Launch return before its network part, so nothing is announced and the
    // firer's index and id can be filled in afterwards. m_Remote is what later takes the damage
    // out of the blast.
    m_Remote = true;
    Launch(position, velocity, nullptr);
    m_NetIndex = index;
    m_NetPlayerId = playerId;
}

void AIMissileMoritiaMk2Grenade::Remove(const Vec3& at, bool explode) {
    if (m_Exploded) return;
    if (explode) {
        Explode(at);
        return;
    }
    // The quiet end: no blast, sound or network call, and the place given is not used. Setting the
    // flag here also stops a later Explode.
    m_Exploded = true;
    SetActive(false);
    GetRenderInstance()->SetVisible(false);
    new EventDeleteAbstract(this, GameTime::GetSessionGameTime() + kDeleteDelay);
}

// ---- Flight ------------------------------------------------------------------------------------------------

void AIMissileMoritiaMk2Grenade::Process() {
    const float dt = float(GameTime::GetSessionStep());
    const Tuning tuning = Tuning::Read();
    const Vec3 from = GetPosition();
    m_Time += dt;
    // Gravity comes first, then drag, then the move, all with the new velocity. From rest with a
    // step of 0.1 and a drag of 0.5, y velocity becomes -1, then -0.95, and the grenade drops
    // 0.095. The drag factor keeps the direction of flight only while step times drag stays below
    // 1.
    m_Vel.y -= kMoritiaMk2GrenadeGravity * dt;
    m_Vel *= 1.0f - dt * tuning.drag;
    Vec3 to = from + m_Vel * dt;
    // The time already includes this step. At exactly 10 the grenade still flies; beyond it, it
    // bursts at the end of the step without a ray test.
    if (m_Time > kFlightTime) {
        Explode(to);
    } else {
        Collider ray;
        // The ray spans the whole step, so a fast grenade cannot jump over a thin object: at speed
        // 60 and a step of 0.05 it covers 3 units in one update.
        ray.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
        ray.m_Query.m_TypeMask = COLTYPE_OBJECT;
        if (WorldQueryManager::Instance().Collide(ray, m_Owner.Get())) {
            // The blast stands just off the surface hit.
            to = ray.m_Query.m_Contact + ray.m_Query.m_Normal * 0.001f;
            Explode(to);
        }
    }
    // This is also what moves the grenade. It runs after Explode as well, leaving the hidden
    // object at the burst; during Explode the object still stands at the old position, which is
    // why the place is passed in.
    Orient(from, to);
}

// Builds a right-angled frame from the movement and writes it as matrix rows. For a move along +z,
// forward is (0,0,1), first is (1,0,0) and second is (0,1,0), so the rotation is the identity.
void AIMissileMoritiaMk2Grenade::Orient(const Vec3& from, const Vec3& to) {
    Matrix44 world = GetMatrix();
    const Vec3 forward = Vec3Normalize(to - from);
    const Vec3 first = Vec3Normalize(Vec3Cross({0, 1, 0}, forward));
    // A frame without movement (or straight up or down) keeps the last orientation.
    if (Vec3LengthSq(forward) > 0.0f && Vec3LengthSq(first) > 0.0f) {
        const Vec3 second = Vec3Cross(forward, first);
        const Vec3 rows[3] = {first, second, forward};
        for (int row = 0; row < 3; ++row) {
            world.m[row][0] = rows[row].x;
            world.m[row][1] = rows[row].y;
            world.m[row][2] = rows[row].z;
        }
    }
    // The position is written even when the rotation is kept.
    world.m[3][0] = to.x;
    world.m[3][1] = to.y;
    world.m[3][2] = to.z;
    SetMatrix(world);
}

void AIMissileMoritiaMk2Grenade::Explode(const Vec3& at) {
    if (m_Exploded) return;
    // Set before the blast is run, so a call that came back here during it would return at once.
    m_Exploded = true;
    const auto& effects = GetExplosionEffects();
    ParticleSystemNuclearBlast::Spawn(effects.data(), kEffectCount, at);
    const Tuning tuning = Tuning::Read();
    // For a copy the last argument is 0: the machine that fired the grenade deals the damage, and
    // a second full blast here would count it twice.
    DamageInfo damage(at, {0, 1, 0}, at, m_Owner.Get(), m_Remote ? 0.0f : 1.0f);
    damage.m_Intensity[DAMAGETYPE_BLAST] = tuning.blastForce;
    ColliderBlast blast(damage, tuning.blastHotspot, tuning.blastFalloff, this, true, true);
    WorldQueryManager::Instance().Collide(blast, nullptr);
    SetActive(false);
    GetRenderInstance()->SetVisible(false);
    // Deletion waits 5 s because m_ExplosionSound belongs to this object and the destructor
    // releases it; deleting now would cut the sound off.
    new EventDeleteAbstract(this, GameTime::GetSessionGameTime() + kDeleteDelay);
    if (ResourceObjectSFXMoritiaMk4* sounds = ResourceObjectSFXMoritiaMk4::GetInstance()) {
        m_ExplosionSound.Make(sounds->GetSoundGrenadeExplode());
        m_ExplosionSound.PlayAt(at);
    }
    // The local player's grenade tells the others where it went off.
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    AIEntity* owner = m_Owner.Get();
    // The owner is a live pointer and may have gone since the launch, so it is tested again before
    // its network objects are used.
    if (m_Remote || !game || m_NetIndex < 0 || !owner || !IsLocalPlayerEntity(owner, false)) return;
    game->GetProjectileTable().Remove(m_NetPlayerId, m_NetIndex);
    const float p[3] = {at.x, at.y, at.z};
    if (game->IsServer()) {
        if (MultiplayerNetObject* object = owner->GetNetObject()) object->rpcServerDeleteGrenadeLauncher(p, m_NetIndex, 1, true);
    } else if (MultiplayerNetObject* ghost = owner->GetNetGhost()) {
        ghost->rpcClientDeleteGrenadeLauncher(p, m_NetIndex, m_NetPlayerId, true);
    }
}

// ---- Quick save -------------------------------------------------------------------------------------------

void AIMissileMoritiaMk2Grenade::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableBool(kMoritiaMk2GrenadeIsActive, IsActive()));
    group->Add(new PQVariableAbstractRef(kMoritiaMk2GrenadeOwner));
    group->Add(new PQVariableFloat(kMoritiaMk2GrenadeTime, m_Time));
    auto* vel = new PQVariableSetVector3(kMoritiaMk2GrenadeVel);
    vel->SetValue(m_Vel);
    group->Add(vel);
    group->Add(new PQVariableAbstractRef(kMoritiaMk2GrenadeSmokeTrail));
    set->Add(group);
    // The group is filled first and locked last; WriteVariables has to unlock it for each save.
    // m_QuickSave only points at the group, which was handed to the variable set.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void AIMissileMoritiaMk2Grenade::ReadVariables() {
    WorldObjectModel::ReadVariables();
    // Other phases leave the fields alone. Within a quick-save read, a member not found likewise
    // leaves its field as it was.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableBool>(group, kMoritiaMk2GrenadeIsActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kMoritiaMk2GrenadeOwner)) m_Owner.Reset(v->GetTargetAs<AIEntity>());
    if (auto* v = FindMember<PQVariableFloat>(group, kMoritiaMk2GrenadeTime)) m_Time = MoritiaMk2GrenadeFinite(v->Get());
    if (auto* v = FindMember<PQVariableSetVector3>(group, kMoritiaMk2GrenadeVel)) m_Vel = v->GetValue();
    // One bad component clears the whole velocity: (3, NaN, 1) becomes (0, 0, 0), and the grenade
    // then falls from where it is.
    if (!(std::isfinite(m_Vel.x) && std::isfinite(m_Vel.y) && std::isfinite(m_Vel.z))) m_Vel = {0, 0, 0};
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kMoritiaMk2GrenadeSmokeTrail)) {
        m_SmokeTrail.Reset(v->GetTargetAs<ParticleSystemSmokeTrail>());
        if (ParticleSystemSmokeTrail* trail = m_SmokeTrail.Get()) trail->SetAttachment(&GetMatrix(), {0, 0, 0});
    }
}

void AIMissileMoritiaMk2Grenade::WriteVariables() {
    WorldObjectModel::WriteVariables();
    // m_QuickSave is null until DeclareVariables has run. Both early exits come before the unlock,
    // so the group is not left open.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kMoritiaMk2GrenadeIsActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kMoritiaMk2GrenadeOwner)) v->SetKeepDeletedName(m_Owner.Get(), true);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kMoritiaMk2GrenadeTime)) v->SetValue(m_Time);
    if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kMoritiaMk2GrenadeVel)) v->SetValue(m_Vel);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kMoritiaMk2GrenadeSmokeTrail)) v->SetKeepDeletedName(m_SmokeTrail.Get(), true);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

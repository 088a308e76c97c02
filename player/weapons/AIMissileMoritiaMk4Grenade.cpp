/*
 * Flies a grenade that can turn into a mine: it bursts on whatever moves of itself, and outside
 * multiplayer it sticks to other things it hits and waits. Process either calls Fly or, once
 * m_Stuck is set, CheckSurroundings. A hit by piercing damage, a touching mover, a bug nearby or
 * the end of its life sets m_Explode, a request that the update turns into one call of Explode.
 * m_Exploded marks the end itself and keeps it from happening twice. Drag and blast values come
 * from the Mk2 grenade's tuning, and m_Time counts flight first and waiting afterwards.
 */
#include "player/weapons/AIMissileMoritiaMk4Grenade.h"

#include <cmath>
#include <vector>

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
#include "models/ModelDetailDynamic.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk4.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "platform/math/Math.h"
#include "player/weapons/AIMissileMoritiaMk2Grenade.h"
#include "player/weapons/ProjectileFrame.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIMissileMoritiaMk4Grenade, 0);

using projectile_frame::Finite;

namespace {

constexpr int kMoritiaMk4GrenadeProcessGroup = 2;
constexpr float kMoritiaMk4GrenadeGravity = 10.0f;
// Member names in the quick-save group. Declaring, reading and writing must use the same ones,
// since members are found by name.
const char* const kMoritiaMk4GrenadeIsActive = "GetIsActive";
const char* const kMoritiaMk4GrenadeOwner = "m_pOwner";
const char* const kMoritiaMk4GrenadeTime = "m_Time";
const char* const kMoritiaMk4GrenadeVel = "m_Vel";
const char* const kStuck = "m_bStuck";
const char* const kExplode = "m_bExplode";
const char* const kMoritiaMk4GrenadeSmokeTrail = "m_pSmokeTrail";

// Counted apart from the Mk2 grenade's data, so either class can release its resources while the
// other is in use.
struct MoritiaMk4GrenadeClassData {
    int32_t users = 0;
    ResourcePtr<ResourceObjectModel> model;
    ResourcePtr<ResourceParticleSmokeTrail> trail;
};

// Made on first use and left allocated, so destructors that run late can still lower the count.
MoritiaMk4GrenadeClassData& MoritiaMk4GrenadeData() {
    static MoritiaMk4GrenadeClassData* data = new MoritiaMk4GrenadeClassData;
    return *data;
}


// Doors and lifts sit above the weapons: they are told apart by their class keys.
bool IsDoorOrLift(const WorldObject* object) {
    // The keys are made once. The comparison is for the exact class key, so a class derived from a
    // door but with a key of its own would not match. The object must not be null.
    static const InternedName door = MakeClassKey("AIDoor");
    static const InternedName lift = MakeClassKey("AILift");
    const InternedName& key = object->GetClassKey();
    return key == door || key == lift;
}

// The first entity of the kind whose box centre lies nearer the point than the reach plus a
// quarter of its box diagonal.
WorldObject* FindNear(const Vec3& at, float reach, int type) {
    // The box query is a coarse first pass: its corners lie about 1.73 times the reach away, so
    // the distance test below does the real choosing.
    AABoundingBox box;
    box.Set(at - Vec3{reach, reach, reach}, at + Vec3{reach, reach, reach});
    std::vector<WorldObject*> found;
    if (!WorldQueryManager::Instance().GenerateObjectList(found, box, type)) return nullptr;
    for (WorldObject* object : found) {
        AABoundingBox& world = object->GetWorldBox();
        // Large bodies count from farther off. A box of 2 by 2 by 1 has a diagonal of 3, which
        // adds 0.75: with a reach of 5 its centre must be nearer than 5.75. The first match in
        // list order is returned, not the nearest one.
        const float quarterDiagonal = 0.25f * Vec3Length(world.GetMax() - world.GetMin());
        if (Vec3Length(world.GetCentre() - at) < reach + quarterDiagonal) return object;
    }
    return nullptr;
}

}  // namespace

// The check period may come out as 0 here; CheckSurroundings raises it to kShortestCheckPeriod
// before dividing by it.
AIMissileMoritiaMk4Grenade::MineTuning AIMissileMoritiaMk4Grenade::MineTuning::Read() {
    TuningDataManager* manager = TuningDataManager::Instance();
    MineTuning t;
    t.checkTime = Finite(manager->GetValue(1119));
    t.checkRadius = Finite(manager->GetValue(1120));
    t.checkLife = Finite(manager->GetValue(1121));
    return t;
}

// ---- Class data -------------------------------------------------------------------------------------

void AIMissileMoritiaMk4Grenade::AddClassUser() {
    MoritiaMk4GrenadeClassData& data = MoritiaMk4GrenadeData();
    // Loads for the first user only. The constructor and the destructor make one call each, which
    // keeps the count level.
    if (data.users++ > 0) return;
    data.model.SetByName(kModelName);
    data.trail.SetByName(kSmokeTrailName);
}

void AIMissileMoritiaMk4Grenade::RemoveClassUser() {
    MoritiaMk4GrenadeClassData& data = MoritiaMk4GrenadeData();
    // Only the call that brings the count from 1 to 0 goes on to release; a call at 0 changes
    // nothing.
    if (data.users <= 0 || --data.users > 0) return;
    // Released, not set to nothing: a name whose resource never came would stay waiting.
    data.model.Release();
    data.trail.Release();
}

int32_t AIMissileMoritiaMk4Grenade::GetClassUsers() { return MoritiaMk4GrenadeData().users; }

const BlastEffects& AIMissileMoritiaMk4Grenade::GetExplosionEffects() {
    // The effects are looked up once, at the first explosion or request.
    static const BlastEffects& effects = MakeBlastEffects("NB_Resource_BasicExplosion");
    return effects;
}

AIEntity* AIMissileMoritiaMk4Grenade::GetOwner() const { return m_Owner.Get(); }
ParticleSystemSmokeTrail* AIMissileMoritiaMk4Grenade::GetSmokeTrail() const { return m_SmokeTrail.Get(); }

// ---- Construction -------------------------------------------------------------------------------------

AIMissileMoritiaMk4Grenade::AIMissileMoritiaMk4Grenade() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kMoritiaMk4GrenadeProcessGroup);
    // Names the shared model if this is the first user, so it must precede the fetch on the next
    // line. If the model is not there, the grenade goes without one.
    AddClassUser();
    if (ResourceObjectModel* model = MoritiaMk4GrenadeData().model.Get()) SetModel(model);
    GetRenderInstance()->SetVisible(true);
    // No shape yet: Launch builds it, so a grenade that was constructed but not fired cannot be
    // shot.
    GetCollisionInfo().SetFlags(0);
}

AIMissileMoritiaMk4Grenade::~AIMissileMoritiaMk4Grenade() {
    // Trail and sound end first, then the hold on the shared resources is given up.
    EndTrail(m_SmokeTrail.Get());
    m_ExplosionSound.Release();
    RemoveClassUser();
}

void AIMissileMoritiaMk4Grenade::BuildCollidables() {
    CollisionInfo& info = GetCollisionInfo();
    // Explode sets m_Exploded and then calls this again, which takes the shape away so the hidden
    // object stops catching bullets until it is deleted.
    if (m_Exploded) {
        info.SetFlags(0);
        return;
    }
    // Each level gets the same bounding box, so whether a bullet hits does not depend on the level
    // tested.
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        info.SetCollidable(level, COLLIDABLE_BOUNDINGBOX, 1.0f);
    // Being found by bullets is what lets a waiting mine be shot; ApplyDamage decides what comes
    // of it.
    info.SetFlags(COLTYPE_BULLET);
}

// ---- Launch -------------------------------------------------------------------------------------------

void AIMissileMoritiaMk4Grenade::Launch(const Vec3& position, const Vec3& velocity, AIEntity* owner) {
    m_Owner.Reset(owner);
    SetPosition(position);
    m_Vel = velocity;
    m_Time = 0.0f;
    // The position is set by now, and the shape replaces the empty flags left by the constructor.
    BuildCollidables();
    UpdateContext();
    // Keeps a repeated launch from leaving two trails.
    if (ParticleSystemSmokeTrail* old = m_SmokeTrail.Get()) old->Release();
    auto* trail = new ParticleSystemSmokeTrail(MoritiaMk4GrenadeData().trail);
    trail->SetAttachment(&GetMatrix(), {0, 0, 0});
    trail->EmitParticles(2);
    m_SmokeTrail.Reset(trail);
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    // Copies arrive with a null owner and stop here, as do launches in single player and those of
    // other entities.
    if (!game || !owner || !IsLocalPlayerEntity(owner, false)) return;
    // A mine takes no entry in the table: it announces the index 0, and no end.
    m_NetPlayerId = game->GetLocalPlayerNumber();
    m_NetIndex = 0;
    const float p[3] = {position.x, position.y, position.z};
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    // The branch depends on the role of this machine: the server uses the owner's net object, a
    // client the owner's ghost.
    if (game->IsServer()) {
        if (MultiplayerNetObject* object = owner->GetNetObject()) object->rpcServerFiredGrenadeLauncher(p, v, m_NetIndex, 1);
    } else if (MultiplayerNetObject* ghost = owner->GetNetGhost()) {
        ghost->rpcClientFiredGrenadeLauncher(p, v, m_NetIndex, m_NetPlayerId);
    }
}

void AIMissileMoritiaMk4Grenade::LaunchRemote(const Vec3& position, const Vec3& velocity, int32_t index,
                                              int32_t playerId) {
    // Set before the launch so the copy is marked from the start. Launch leaves the index and id
    // alone for a null owner, and they are filled in after it.
    m_Remote = true;
    Launch(position, velocity, nullptr);
    m_NetIndex = index;
    m_NetPlayerId = playerId;
}

void AIMissileMoritiaMk4Grenade::Remove(const Vec3& at, bool explode) {
    if (m_Exploded) return;
    // Moves the object even when it ends quietly, so that a copy whose flight differed a little
    // finishes at the place given.
    SetPosition(at);
    if (explode) {
        // At once: the machine that fired it has already seen it go off.
        Explode(at);
        return;
    }
    m_Exploded = true;
    SetActive(false);
    GetRenderInstance()->SetVisible(false);
    // No delay is asked for, unlike after a blast: nothing was made to sound here, so the object
    // has nothing to wait for.
    new EventDeleteAbstract(this, 0.0);
}

// ---- What sets it off ---------------------------------------------------------------------------------

void AIMissileMoritiaMk4Grenade::ApplyDamage(DamageInfo& damage) {
    // In flight, damage has no effect; the mine can be shot only once it is stuck.
    if (!IsActive() || !m_Stuck) return;
    // Soft or hard piercing damage is needed. Damage that carries only a blast intensity returns
    // here and does not set the mine off.
    if (!(damage.m_Intensity[DAMAGETYPE_PIERCESOFT] > 0.0f || damage.m_Intensity[DAMAGETYPE_PIERCEHARD] > 0.0f)) return;
    // The aggressor is looked up among live objects before use, since it may be gone. A human who
    // shoots the mine becomes its owner, and Explode then names that human in the blast's damage;
    // any other aggressor leaves the owner as it was.
    if (auto* human = ObjectRegistry::Instance().FindLiveAs<AIEntity>(damage.m_pAggressor))
        if (human->IsA(AITYPEID_HUMAN)) m_Owner.Reset(human);
    // Only a request: the blast is left to Process, so it does not start in the middle of the
    // damage call.
    m_Explode = true;
}

void AIMissileMoritiaMk4Grenade::OnMoverPreMove(WorldObject* mover) {
    if (!IsActive() || !m_Stuck || m_Explode || !mover) return;
    Collider touch;
    const Vec3 at = GetPosition();
    // Start and end are the same point, so this is a sphere of kCarrierTouchRadius around the
    // mine, not a path. If the mover touches it, the mine is set to go off.
    touch.m_Query.Set(at, at, kCarrierTouchRadius, 1.0f, 1.0f, 1.0f);
    if (mover->TestCollider(touch)) m_Explode = true;
}

// ---- Update -------------------------------------------------------------------------------------------

void AIMissileMoritiaMk4Grenade::Process() {
    if (m_Exploded) return;
    const float dt = float(GameTime::GetSessionStep());
    // One clock serves both states: flight time before sticking, waiting time after it. It has to
    // advance before the calls below, which compare it with their limits.
    m_Time += dt;
    if (m_Stuck) {
        CheckSurroundings(dt);
        if (m_Explode) Explode(GetPosition());
        // A stuck mine skips Fly altogether, so gravity and its last velocity no longer move it.
        return;
    }
    Fly(dt);
}

// The same steps as the Mk2 grenade's flight, with the tuning read anew in each update so that
// changed values take effect in mid-flight.
void AIMissileMoritiaMk4Grenade::Fly(float dt) {
    const AIMissileMoritiaMk2Grenade::Tuning tuning = AIMissileMoritiaMk2Grenade::Tuning::Read();
    const Vec3 from = GetPosition();
    m_Vel.y -= kMoritiaMk4GrenadeGravity * dt;
    m_Vel *= 1.0f - dt * tuning.drag;
    Vec3 to = from + m_Vel * dt;
    if (m_Time > kFlightTime) {
        // Out of time: no ray is cast, and the burst comes at the end of this step's path.
        m_Explode = true;
    } else {
        Collider ray;
        ray.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
        ray.m_Query.m_TypeMask = COLTYPE_OBJECT;
        // The ray runs from the old position to the new one, so nothing in between is skipped. The
        // contact is shifted 0.001 along the normal, which keeps the mine just outside the surface
        // it hit.
        if (WorldObject* hit = WorldQueryManager::Instance().Collide(ray, m_Owner.Get())) {
            to = ray.m_Query.m_Contact + ray.m_Query.m_Normal * 0.001f;
            // Doors and lifts are excluded by key because they would otherwise pass the cast as
            // moving models; a mine may stick to them.
            if (dynamic_cast<ModelDetailDynamic*>(hit) && !IsDoorOrLift(hit)) {
                // A creature or anything else that moves of itself: at once.
                m_Explode = true;
            } else if (MultiplayerGame::GetRunning()) {
                // Nothing sticks in multiplayer. Each machine's copy bursts at its own impact,
                // which is why no end call is needed.
                m_Explode = true;
            } else {
                m_Stuck = true;
                // The clock starts over so that time spent in the air does not count toward the
                // mine's life.
                m_Time = kStuckStartTime;
            }
        }
    }
    // The object is moved before the blast, so Explode runs with it already at the burst point.
    // For a mine that has just stuck, this sets the resting place from which later checks measure.
    Orient(from, to);
    if (m_Explode) Explode(to);
}

void AIMissileMoritiaMk4Grenade::CheckSurroundings(float dt) {
    const MineTuning tuning = MineTuning::Read();
    // Only in updates that cross a period boundary.
    const float f = 1.0f / std::max(kShortestCheckPeriod, tuning.checkTime);
    // Adding 0.999 makes the floor act almost as a ceiling, so the number changes just after each
    // multiple of the period. With a period of 0.5, f is 2: going from 0.45 to 0.55 gives 1 and 2,
    // so the check runs; from 0.55 to 0.65 gives 2 and 2, so it is skipped. This keeps the object
    // queries from running in each update.
    if (std::floor((m_Time - dt) * f + 0.999f) == std::floor(m_Time * f + 0.999f)) return;
    const Vec3 at = GetPosition();
    if (m_Time >= tuning.checkLife) {
        // Its life is over, but it waits for the humans within its blast to move away.
        const float falloff = AIMissileMoritiaMk2Grenade::Tuning::Read().blastFalloff;
        // Tried again once a period, so the mine may outlast its life for as long as a human stays
        // near. The reach is the blast falloff, widened by a quarter of the human's box diagonal.
        m_Explode = FindNear(at, falloff, AITYPEID_HUMAN) == nullptr;
        return;
    }
    // Before its life is over, one bug in reach is enough; the reach is the check radius plus the
    // allowance for the bug's size.
    if (FindNear(at, tuning.checkRadius, AITYPEID_BUG)) m_Explode = true;
}

void AIMissileMoritiaMk4Grenade::Orient(const Vec3& from, const Vec3& to) {
    Matrix44 world = GetMatrix();
    // The three axes follow from the movement and the up direction. For a move along +x, forward
    // is (1,0,0), first is (0,0,-1) and second is (0,1,0), so the model stays upright.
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
    // The translation row is set whether or not the axes changed.
    world.m[3][0] = to.x;
    world.m[3][1] = to.y;
    world.m[3][2] = to.z;
    SetMatrix(world);
}

void AIMissileMoritiaMk4Grenade::Explode(const Vec3& at) {
    if (m_Exploded) return;
    // Must be set before BuildCollidables below, which reads it to drop the shape, and before the
    // blast, so a nested call returns at once.
    m_Exploded = true;
    // Remove can come here without a request having been made; this brings the two flags into
    // agreement.
    m_Explode = true;
    SetActive(false);
    GetRenderInstance()->SetVisible(false);
    const BlastEffects& effects = GetExplosionEffects();
    ParticleSystemNuclearBlast::Spawn(effects.data(), kBlastEffectCount, at);
    const AIMissileMoritiaMk2Grenade::Tuning tuning = AIMissileMoritiaMk2Grenade::Tuning::Read();
    // A copy passes 0 as the last argument, leaving the damage to the machine that fired.
    DamageInfo damage(at, {0, 1, 0}, at, m_Owner.Get(), m_Remote ? 0.0f : 1.0f);
    damage.m_Intensity[DAMAGETYPE_BLAST] = tuning.blastForce;
    ColliderBlast blast(damage, tuning.blastHotspot, tuning.blastFalloff, this, true, true);
    WorldQueryManager::Instance().Collide(blast, nullptr);
    BuildCollidables();
    // The object outlives its blast for kDeleteDelay, because it holds the sound started below and
    // releases it when destroyed.
    new EventDeleteAbstract(this, GameTime::GetSessionGameTime() + kDeleteDelay);
    if (ResourceObjectSFXMoritiaMk4* sounds = ResourceObjectSFXMoritiaMk4::GetInstance()) {
        m_ExplosionSound.Make(sounds->GetSoundGrenadeExplode());
        m_ExplosionSound.PlayAt(at);
    }
    // The other machines see it go off by their own copies' flight: no call is sent.
}

// ---- Quick save -----------------------------------------------------------------------------------------

void AIMissileMoritiaMk4Grenade::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableBool(kMoritiaMk4GrenadeIsActive, IsActive()));
    group->Add(new PQVariableAbstractRef(kMoritiaMk4GrenadeOwner));
    group->Add(new PQVariableFloat(kMoritiaMk4GrenadeTime, m_Time));
    auto* vel = new PQVariableSetVector3(kMoritiaMk4GrenadeVel);
    vel->SetValue(m_Vel);
    group->Add(vel);
    group->Add(new PQVariableBool(kStuck, m_Stuck));
    group->Add(new PQVariableBool(kExplode, m_Explode));
    group->Add(new PQVariableAbstractRef(kMoritiaMk4GrenadeSmokeTrail));
    GetVariableSet()->Add(group);
    // Locked only once the group is complete. The pointer is kept so WriteVariables can reach the
    // group without searching for it.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void AIMissileMoritiaMk4Grenade::ReadVariables() {
    WorldObjectModel::ReadVariables();
    // Runs only while a quick save is being read; a missing group or member leaves the current
    // values in place.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableBool>(group, kMoritiaMk4GrenadeIsActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kMoritiaMk4GrenadeOwner)) m_Owner.Reset(v->GetTargetAs<AIEntity>());
    if (auto* v = FindMember<PQVariableFloat>(group, kMoritiaMk4GrenadeTime)) m_Time = Finite(v->Get());
    if (auto* v = FindMember<PQVariableSetVector3>(group, kMoritiaMk4GrenadeVel)) m_Vel = v->GetValue();
    // A velocity with any component that is not finite is dropped as a whole, since Fly would
    // carry it into the position.
    if (!(std::isfinite(m_Vel.x) && std::isfinite(m_Vel.y) && std::isfinite(m_Vel.z))) m_Vel = {0, 0, 0};
    // Has to be restored along with the time: this flag decides whether m_Time is read as flight
    // or as waiting.
    if (auto* v = FindMember<PQVariableBool>(group, kStuck)) m_Stuck = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kExplode)) m_Explode = v->Get();
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kMoritiaMk4GrenadeSmokeTrail)) {
        m_SmokeTrail.Reset(v->GetTargetAs<ParticleSystemSmokeTrail>());
        // The loaded trail must be given this object's matrix again to follow it.
        if (ParticleSystemSmokeTrail* trail = m_SmokeTrail.Get()) trail->SetAttachment(&GetMatrix(), {0, 0, 0});
    }
}

void AIMissileMoritiaMk4Grenade::WriteVariables() {
    WorldObjectModel::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // Values can be changed only between this unlock and the lock at the end; no return lies
    // between the two.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kMoritiaMk4GrenadeIsActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kMoritiaMk4GrenadeOwner)) v->SetKeepDeletedName(m_Owner.Get(), true);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kMoritiaMk4GrenadeTime)) v->SetValue(m_Time);
    if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kMoritiaMk4GrenadeVel)) v->SetValue(m_Vel);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kStuck)) v->SetValue(m_Stuck);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kExplode)) v->SetValue(m_Explode);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kMoritiaMk4GrenadeSmokeTrail)) v->SetKeepDeletedName(m_SmokeTrail.Get(), true);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

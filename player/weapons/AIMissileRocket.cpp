/*
 * Steers a rocket frame by frame: Process turns its matrix towards a live target within a growing
 * limit, adds a weave, sweeps a ray over the step and then moves it. A hit or the end of its
 * lifetime leads to Explode, which deals the blast, hides the rocket and queues its deletion; from
 * then on m_Exploded closes Process, Explode and Remove. LaunchAtTarget finds an owner from a
 * player id and goes through the same Launch, which announces only the local player's rockets. The
 * tuning, the model and the trail resources are one counted record shared by all rockets.
 */
#include "player/weapons/AIMissileRocket.h"

#include <algorithm>
#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/effects/ResourceObjectSFXRocket.h"
#include "player/weapons/ProjectileFrame.h"
#include "player/weapons/ProjectileNetCalls.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIMissileRocket);

namespace {

constexpr int kRocketProcessGroup = 2;
constexpr float kTwoPi = 6.2831855f;
// Turns a 32-bit random draw into a fraction of a full turn: 1073741824 (2 to the 30th) gives
// 0.25.
constexpr double kOverTwoTo32 = 1.0 / 4294967296.0;
const char* const kRocketIsActive = "GetIsActive";
const char* const kRocketOwner = "m_pOwner";
const char* const kRocketTime = "m_Time";
const char* const kRocketFlameTrail = "m_pFlameTrail";
const char* const kRocketSmokeTrail = "m_pSmokeTrail";
const char* const kTarget = "m_TargetInfo_m_pTarget";
const char* const kPointIndex = "m_TargetInfo_m_PointIndex";
const char* const kWeaveX = "m_StartWeaveX";
const char* const kWeaveY = "m_StartWeaveY";

// Shared by all rockets. The tuning is not copied at launch: Process and Explode read it at each
// use.
struct RocketClassData {
    int32_t users = 0;
    ResourcePtr<ResourceObjectModel> model;
    ResourcePtr<ResourceParticleSmokeTrail> flame;
    ResourcePtr<ResourceParticleSmokeTrail> smoke;
    RocketTuning tuning;
};

// Made on first use and never destroyed, so a rocket's destructor can still reach it late in
// shutdown.
RocketClassData& MissileRocketData() {
    static RocketClassData* data = new RocketClassData;
    return *data;
}

// Empty until SetPlayerEntityFinder is called; LaunchAtTarget then launches without an owner.
AIMissileRocket::PlayerEntityFinder s_FindPlayer = nullptr;
const HookDeclaration kFindPlayerHook("player/weapons/AIMissileRocket.h:SetPlayerEntityFinder",
                                      [] { return s_FindPlayer != nullptr; },
    &CountPointerHook<[]() -> auto& { return s_FindPlayer; }>);

using aigeometry::Row;
using aigeometry::SetRow;
using projectile_frame::Finite;
using projectile_frame::IsFinite;

}  // namespace

// Reads every value through Finite. The angles come in degrees and are kept in radians, since
// Process uses them directly as turns: a turn rate of 90 becomes about 1.571 radians a second.
RocketTuning RocketTuning::Read() {
    TuningDataManager* manager = TuningDataManager::Instance();
    auto value = [manager](int id) { return Finite(manager->GetValue(id)); };
    RocketTuning t;
    t.nolockSpeed = value(1281);
    t.nolockLifeTime = value(1282);
    t.lockedSpeed = value(1283);
    t.lockedLifeTime = value(1284);
    t.turnRate = value(1285) * kDegreesToRadians;
    t.weaveAngle = value(1286) * kDegreesToRadians;
    t.weaveFrequency = value(1287);
    t.strengthBlast = value(1288);
    t.strengthHeat = value(1289);
    // A negative radius becomes 0, so the blast never gets a radius below nothing from the tuning
    // data.
    t.hotspotRadius = std::max(0.0f, value(1290));
    t.falloffRadius = std::max(0.0f, value(1291));
    return t;
}

// ---- Class data ---------------------------------------------------------------------------------

void AIMissileRocket::AddClassUser() {
    RocketClassData& data = MissileRocketData();
    // Only the first user names the resources and reads the tuning. If the count falls to 0 and
    // rises again, the tuning is read anew and replaces what SetTuning had put there.
    if (data.users++ > 0) return;
    data.model.SetByName(kModelName);
    data.flame.SetByName(kFlameTrailName);
    data.smoke.SetByName(kSmokeTrailName);
    data.tuning = RocketTuning::Read();
}

void AIMissileRocket::RemoveClassUser() {
    RocketClassData& data = MissileRocketData();
    // Ignores a call at 0 users and otherwise waits for the last one.
    if (data.users <= 0 || --data.users > 0) return;
    // Released with their names: a name whose resource never came would stay waiting otherwise.
    data.model.Release();
    data.flame.Release();
    data.smoke.Release();
}

int32_t AIMissileRocket::GetClassUsers() { return MissileRocketData().users; }
const RocketTuning& AIMissileRocket::GetTuning() { return MissileRocketData().tuning; }
// Takes effect on rockets already in flight at their next Process call.
void AIMissileRocket::SetTuning(const RocketTuning& tuning) { MissileRocketData().tuning = tuning; }

void AIMissileRocket::SetPlayerEntityFinder(PlayerEntityFinder finder) { s_FindPlayer = finder; }
AIMissileRocket::PlayerEntityFinder AIMissileRocket::GetPlayerEntityFinder() { return s_FindPlayer; }

// ---- Construction -----------------------------------------------------------------------------------

AIMissileRocket::AIMissileRocket() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kRocketProcessGroup);
    // Off until Launch has given it a place, a heading and its trails.
    SetActive(false);
    AddClassUser();
    // Set only if the resource has already come; Launch does not try again.
    if (ResourceObjectModel* model = MissileRocketData().model.Get()) SetModel(model);
    GetRenderInstance()->SetVisible(true);
    GetCollisionInfo().SetFlags(0);
}

AIMissileRocket::~AIMissileRocket() {
    // The sound belongs to this rocket and ends with it, which is why Explode puts the deletion
    // off.
    m_ExplosionSound.Release();
    ReleaseTrails();
    // Every rocket counts as a user from its making to its end, so that a level leaves no name
    // of the class data waiting.
    RemoveClassUser();
}

ParticleSystemSmokeTrail* AIMissileRocket::GetFlameTrail() const { return m_FlameTrail.Get(); }
ParticleSystemSmokeTrail* AIMissileRocket::GetSmokeTrail() const { return m_SmokeTrail.Get(); }

// Runs on launch, on removal, on explosion and again in the destructor, so it has to stand
// pointers that are already empty.
void AIMissileRocket::ReleaseTrails() {
    projectile_frame::ReleaseTrail(m_FlameTrail);
    projectile_frame::ReleaseTrail(m_SmokeTrail);
}

// Gives the trails the address of this rocket's matrix. It must follow every change of the trail
// pointers, as in Launch and ReadVariables.
void AIMissileRocket::AttachTrails() {
    if (ParticleSystemSmokeTrail* flame = m_FlameTrail.Get()) flame->SetAttachment(&GetMatrix(), kFlameOffset);
    if (ParticleSystemSmokeTrail* smoke = m_SmokeTrail.Get()) smoke->SetAttachment(&GetMatrix(), kSmokeOffset);
}

// ---- Launch ---------------------------------------------------------------------------------------------

void AIMissileRocket::Launch(const Vec3& position, const Vec3& direction, AIEntity* owner,
                             const AIRocketTargetInfo& target) {
    m_Owner.Reset(owner);
    m_TargetInfo = target;
    // (0, 1, 0) x d for the first axis; straight up or down the world's x axis stands in.
    SetMatrix(projectile_frame::LookAlong(direction, position));
    // Read back from the matrix, so the direction announced is the heading the rocket really has,
    // whatever length the caller's vector had.
    const Vec3 forward = Row(GetMatrix(), 2);
    m_Time = 0.0f;
    // A rocket launched again lets go of its old trails before it makes new ones.
    ReleaseTrails();
    auto* flame = new ParticleSystemSmokeTrail(MissileRocketData().flame);
    auto* smoke = new ParticleSystemSmokeTrail(MissileRocketData().smoke);
    m_FlameTrail.Reset(flame);
    m_SmokeTrail.Reset(smoke);
    AttachTrails();
    // Each axis gets its own random starting phase, so rockets fired together do not weave in step
    // and one rocket's pitch and yaw differ.
    m_StartWeaveX = float(double(RandomR250()) * kOverTwoTo32);
    m_StartWeaveY = float(double(RandomR250()) * kOverTwoTo32);
    SetActive(true);
    // Only the machine on which the owner is the local player announces. A rocket launched here
    // for another player fails this test, so it is not sent round again.
    if (owner && GetMultiplayerMode() != MULTIPLAYER_NONE && owner->IsA(AITYPEID_PLAYER) &&
        IsLocalPlayerEntity(owner, false))
        Announce(position, forward);
}

// The direction of the call depends on the machine: a client goes through the owner's ghost with
// its own player number, the server through the owner's net object with number 1. With no running
// game, no owner or no such object, nothing is sent.
void AIMissileRocket::Announce(const Vec3& position, const Vec3& direction) {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    AIEntity* entity = m_Owner.Get();
    if (!game || !entity) return;
    const float p[3] = {position.x, position.y, position.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    projectile_calls::NoteAnnounced("rocket", game->IsServer() ? 1 : game->GetLocalPlayerNumber(), 0, false);
    if (!game->IsServer()) {
        if (MultiplayerNetObject* ghost = entity->GetNetGhost())
            ghost->rpcClientFiredRocket(p, d, 0, game->GetLocalPlayerNumber());
    } else if (MultiplayerNetObject* object = entity->GetNetObject()) {
        object->rpcServerFiredRocket(p, d, 0, 1);
    }
}

void AIMissileRocket::LaunchAtTarget(const Vec3& position, const Vec3& direction, const AIRocketTargetInfo& target,
                                     int32_t playerId) {
    // The finder's answer is passed through FindLiveAs before use. With no finder or no live
    // entity the owner is null: the rocket flies all the same and announces nothing.
    AIEntity* owner = s_FindPlayer ? s_FindPlayer(playerId) : nullptr;
    Launch(position, direction, ObjectRegistry::Instance().FindLiveAs<AIEntity>(owner), target);
}

void AIMissileRocket::Remove(const Vec3& position, bool explode) {
    // A call that comes after the blast or after an earlier removal changes nothing.
    if (m_Exploded) return;
    if (explode) {
        SetPosition(position);
        m_bDetonate = true;
        return;
    }
    // Removal without a blast: the flag keeps a later Process or Explode call from setting it off
    // before the queued deletion comes.
    m_Exploded = true;
    SetActive(false);
    ReleaseTrails();
    new EventDeleteAbstract(this, 0.0);
}

// ---- Flight ------------------------------------------------------------------------------------------------

void AIMissileRocket::Process() {
    if (m_Exploded) return;
    const RocketTuning& tuning = MissileRocketData().tuning;
    const float dt = float(GameTime::GetSessionStep());
    // The time advances before the steering, so the first step after launch already has a small
    // turn limit above 0.
    m_Time += dt;
    const Matrix44& m = GetMatrix();
    const Vec3 p0 = Row(m, 3);
    const Vec3 f0 = Row(m, 2);
    Vec3 p1 = p0;
    // The frame after this update's turn; written once, with the update's end point.
    Matrix44 frame = m;
    if (!m_bDetonate) {
        Vec3 velocity;
        // Asked afresh each frame: when the target is gone, the rocket flies straight on at the
        // speed without a lock.
        if (AIEntity* target = m_TargetInfo.GetTarget()) {
            const Vec3 t = target->GetRocketTargetPoint(m_TargetInfo.GetPointIndex());
            Vec3 local;
            InverseTransformPoint(t, m, local);
            // In the rocket's frame z points ahead, so x and y of the unit vector tell how far the
            // target lies off the nose. For small angles they are nearly the angle in radians: 10
            // degrees gives 0.174 against 0.175.
            const Vec3 n = Vec3Normalize(local);
            // The largest turn grows from nothing at launch to the full rate at the end of the
            // locked lifetime, and stays there.
            const float life = tuning.lockedLifeTime;
            // The share of the locked lifetime still left, from 1 at launch to 0. A lifetime of 0
            // or less gives the full turn rate from the start.
            const float a = life > 0.0f ? std::max(0.0f, 1.0f - m_Time / life) : 0.0f;
            // With a lifetime of 4 s, at 1 s a is 0.75 and the limit is 1 - 0.5625, so 0.4375 of
            // the full rate. At 1.571 radians a second and a step of 0.02 s that allows about
            // 0.0137 radians.
            const float k = (1.0f - a * a) * tuning.turnRate * dt;
            float yaw = n.x;
            // Negated because a target above the nose, with a positive y, needs a negative pitch.
            float pitch = -n.y;
            const float asked = std::sqrt(n.x * n.x + n.y * n.y);
            // Both parts are cut by the same factor, so the turn gets smaller but keeps its
            // direction: 0.3 and 0.4 ask for 0.5, and a limit of 0.1 leaves 0.06 and 0.08.
            if (asked > k) {
                // The inner test matters only for a limit below 0, where asked may be 0 and must
                // not divide.
                const float cut = asked > 0.0f ? k / asked : 0.0f;
                yaw *= cut;
                pitch *= cut;
            }
            const float f = tuning.weaveFrequency;
            // A rate of turn for this step. The factor f makes up for the shorter swings of a
            // faster weave: summed over time the heading swings by about weaveAngle / pi from side
            // to side at any frequency.
            const float wobble = f * tuning.weaveAngle * dt;
            // Added after the limit, so the weave goes on even when the turn towards the target is
            // cut.
            pitch += std::sin(kTwoPi * (f * m_Time + m_StartWeaveX)) * wobble;
            yaw += std::sin(kTwoPi * (f * m_Time + m_StartWeaveY)) * wobble;
            // The turn is made in the rocket's own frame.
            frame = MatrixMultiply(MatrixRotationYawPitchRoll(yaw, pitch, 0.0f), m);
            // The matrix is multiplied onto itself frame after frame; without this, rounding
            // errors would slowly skew and scale its axes.
            MatrixOrthogonalise(frame);
            const Vec3 f1 = Row(frame, 2);
            // Moves along the mean of the old and the new heading, which follows the arc of the
            // turn better than either. The step gets slightly shorter in a turn: 10 degrees leaves
            // cos 5, about 0.996 of the locked speed.
            velocity = (f0 + f1) * (0.5f * tuning.lockedSpeed);
        } else {
            velocity = f0 * tuning.nolockSpeed;
        }
        p1 = p0 + velocity * dt;
    }
    bool hit = false;
    // A frozen rocket's path has no length: nothing is met on it.
    if (!(p1 == p0)) {
        // Tests the whole step and not just its end, so a fast rocket does not pass through
        // something thin: at speed 100 a step of 0.02 s covers 2 units.
        Collider ray;
        ray.m_Query.Set(p0, p1, 0.0f, 1.0f, 1.0f, 1.0f);
        ray.m_Query.m_TypeMask = COLTYPE_OBJECT;
        if (WorldQueryManager::Instance().Collide(ray, m_Owner.Get())) {
            // Stops a hair off the surface along its normal, so the blast does not start on or
            // inside what was struck.
            p1 = ray.m_Query.m_Contact + ray.m_Query.m_Normal * 0.001f;
            hit = true;
        }
    }
    // An end point that is not finite is dropped before it can reach the blast or the matrix.
    if (!IsFinite(p1)) p1 = p0;
    // Chosen anew each frame. A rocket that loses its target falls under the other lifetime at
    // once: at 3 s, with 2 s allowed without a lock, it explodes in that same frame.
    const float lifetime = m_TargetInfo.GetTarget() ? tuning.lockedLifeTime : tuning.nolockLifeTime;
    if (hit || m_Time > lifetime) Explode(p1);
    // Also runs after Explode, which only queues the deletion: the hidden rocket is left standing
    // where it went off.
    SetRow(frame, 3, p1);
    SetMatrix(frame);
}

void AIMissileRocket::Explode(const Vec3& at) {
    if (m_Exploded) return;
    // Set before the blast is dealt, so damage that finds its way back to this rocket cannot set
    // it off twice.
    m_Exploded = true;
    const RocketTuning& tuning = MissileRocketData().tuning;
    auto* explosion = new ParticleSystemExplosion;
    explosion->Trigger(at, tuning.falloffRadius);
    // The blast is dealt in the owner's name; the live pointer gives null if the owner has gone
    // meanwhile.
    DamageInfo damage(at, {0, 1, 0}, at, m_Owner.Get(), 1.0f);
    damage.m_Intensity[DAMAGETYPE_BLAST] = tuning.strengthBlast;
    damage.m_Intensity[DAMAGETYPE_HEAT] = tuning.strengthHeat;
    // Damage uses both radii, while the visible explosion above is sized by the falloff radius
    // alone.
    ColliderBlast blast(damage, tuning.hotspotRadius, tuning.falloffRadius, this, true, true);
    WorldQueryManager::Instance().Collide(blast, nullptr);
    SetActive(false);
    GetRenderInstance()->SetVisible(false);
    // The rocket outlives its blast by kDeleteDelay, hidden and inactive, because its destructor
    // would cut the explosion sound off.
    new EventDeleteAbstract(this, GameTime::GetSessionGameTime() + kDeleteDelay);
    ReleaseTrails();
    // Without the sound resource the rocket explodes silently; everything else is already done by
    // this point.
    if (ResourceObjectSFXRocket* sounds = ResourceObjectSFXRocket::GetInstance()) {
        m_ExplosionSound.Make(sounds->GetSoundExplode());
        if (m_ExplosionSound.Get()) m_ExplosionSound.PlayAt(at);
    }
}

// ---- Quick save -------------------------------------------------------------------------------------------

void AIMissileRocket::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableBool(kRocketIsActive, IsActive()));
    group->Add(new PQVariableAbstractRef(kRocketOwner));
    group->Add(new PQVariableFloat(kRocketTime, m_Time));
    group->Add(new PQVariableAbstractRef(kRocketFlameTrail));
    group->Add(new PQVariableAbstractRef(kRocketSmokeTrail));
    group->Add(new PQVariableAbstractRef(kTarget));
    int32_t index = m_TargetInfo.GetPointIndex();
    group->Add(new PQVariableTemplate<int32_t>(kPointIndex, index));
    group->Add(new PQVariableFloat(kWeaveX, m_StartWeaveX));
    group->Add(new PQVariableFloat(kWeaveY, m_StartWeaveY));
    GetVariableSet()->Add(group);
    group->SetLocked(kVariableValueLocked);
    // Remembered for WriteVariables, which writes nothing if this method has not run.
    m_QuickSave = group;
}

void AIMissileRocket::ReadVariables() {
    WorldObjectModel::ReadVariables();
    // Fields change only in a quick load, and a member missing from the group leaves its field
    // alone.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableBool>(group, kRocketIsActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kRocketOwner)) m_Owner.Reset(v->GetTargetAs<AIEntity>());
    if (auto* v = FindMember<PQVariableFloat>(group, kRocketTime)) m_Time = Finite(v->Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kRocketFlameTrail))
        m_FlameTrail.Reset(v->GetTargetAs<ParticleSystemSmokeTrail>());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kRocketSmokeTrail))
        m_SmokeTrail.Reset(v->GetTargetAs<ParticleSystemSmokeTrail>());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kTarget)) m_TargetInfo.SetTarget(v->GetTargetAs<AIEntity>());
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kPointIndex)) m_TargetInfo.SetPointIndex(v->Get());
    // The phases are saved along with the flight time, so a loaded rocket goes on with its weave
    // where it left off.
    if (auto* v = FindMember<PQVariableFloat>(group, kWeaveX)) m_StartWeaveX = Finite(v->Get());
    if (auto* v = FindMember<PQVariableFloat>(group, kWeaveY)) m_StartWeaveY = Finite(v->Get());
    // Needed after the trail pointers were set above: the loaded trails have to be tied to this
    // rocket's matrix.
    AttachTrails();
}

void AIMissileRocket::WriteVariables() {
    WorldObjectModel::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // Open only for the length of this write; the last line locks the group again.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kRocketIsActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kRocketOwner)) v->SetKeepDeletedName(m_Owner.Get(), true);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kRocketTime)) v->SetValue(m_Time);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kRocketFlameTrail))
        v->SetKeepDeletedName(m_FlameTrail.Get(), true);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kRocketSmokeTrail))
        v->SetKeepDeletedName(m_SmokeTrail.Get(), true);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kTarget))
        v->SetKeepDeletedName(m_TargetInfo.GetTarget(), true);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(m_QuickSave, kPointIndex))
        v->SetValue(m_TargetInfo.GetPointIndex());
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kWeaveX)) v->SetValue(m_StartWeaveX);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kWeaveY)) v->SetValue(m_StartWeaveY);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

/*
 * Flies a thrown hand grenade, runs its fuse and ends it as a blast or as a pickup. Launch sets
 * place, velocity and a negative time; Process then moves it with Fly, turns it with Turn, adds
 * the frame to m_Time and, once that is above zero, lets CheckFuse decide. Damage can end it
 * sooner through ApplyDamage. The body of Explode runs at most once, guarded by m_Exploded, and a
 * queued event deletes the object afterwards. Grenades share one counted set of resources and one
 * tuning read per frame, and a quick-save group carries the flight state.
 */
#include "player/weapons/AIMissileHandGrenade.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "audio/ResourceSound.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/ModelHooks.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "particles/effects/ResourceObjectSFXHandGrenade.h"
#include "player/weapons/ProjectileEffects.h"
#include "player/weapons/ProjectileNetCalls.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/RagDoll.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIMissileHandGrenade);

namespace {

constexpr int kHandGrenadeProcessGroup = 2;
constexpr float kGravity = 10.0f;
// These names are both declared and looked up again on reading and writing. A changed one no
// longer finds its value in a quick save written before.
const char* const kHandGrenadeIsActive = "GetIsActive";
const char* const kHandGrenadeOwner = "m_pOwner";
const char* const kTime = "m_Time";
const char* const kHandGrenadeVel = "m_Vel";
const char* const kRolling = "m_bRolling";
const char* const kNormal = "m_Normal";
const char* const kExploded = "m_bExploded";

// The resources shared by the grenades: asked for when users goes from 0 to 1 and released when it
// falls back to 0.
struct HandGrenadeClassData {
    int32_t users = 0;
    ResourcePtr<ResourceObjectModel> model;
    ResourcePtr<ResourceSound> explode;
    ResourcePtr<ResourceSound> thrown;
};

// Made on first use and never deleted, so a grenade destroyed late in shutdown still finds its
// count and pointers.
HandGrenadeClassData& HandGrenadeData() {
    static HandGrenadeClassData* data = new HandGrenadeClassData;
    return *data;
}

float HandGrenadeFinite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

// The whole number of check periods in the time (toward zero).
int64_t Periods(double time, double period) {
    // The clamp keeps the conversion to int64_t in range. Because the cut is toward zero, times
    // from just above -period to just below +period all count as 0, so passing zero is not itself
    // a new period.
    const double count = time / period;
    return std::isfinite(count) ? int64_t(std::clamp(count, -1.0e15, 1.0e15)) : 0;
}

}  // namespace

// ---- Tuning -------------------------------------------------------------------------------------

// The grenade's values are 1325 to 1335 in turn, read in one go: each read on its own asked the
// profile for the difficulty. The flight's frame takes them from one read a frame, shared by
// every grenade: a read and its difficulty question cost a grenade at rest a tenth of its frame.
namespace {
// Expects at least four values in v. Values that are not finite become 0 and a negative radius is
// raised to 0, since Launch builds a box from it and Fly measures steps by it.
HandGrenadeTuning GrenadeMovementFrom(const float* v) {
    HandGrenadeTuning t;
    t.radius = std::max(0.0f, HandGrenadeFinite(v[0], 0.0f));
    t.bounceNormalLoss = HandGrenadeFinite(v[1], 0.0f);
    t.bounceParallelVel = HandGrenadeFinite(v[2], 0.0f);
    t.rollingDrag = HandGrenadeFinite(v[3], 0.0f);
    return t;
}

// What the last frame's read gave, and when: values change only through the manager (counted)
// or with the player's difficulty, which is asked once a frame of the session's clock.
struct HandGrenadeFrameTuning {
    // Start values that match no running clock, so the first call always reads.
    uint64_t changes = ~uint64_t{0};
    const GameTime* clock = nullptr;
    uint64_t frame = 0;
    double time = 0.0;
    HandGrenadeTuning tuning;
};
}  // namespace

// The reference is to one static that the next read overwrites; Process takes a copy, so its
// values hold for the whole update.
const HandGrenadeTuning& HandGrenadeTuning::ReadForFrame() {
    static HandGrenadeFrameTuning kept;
    const uint64_t changes = TuningDataManager::GetChangeCount();
    const GameTime* clock = GameTime::GetSessionClock();
    const uint64_t frame = clock ? clock->GetFrameCount() : 0;
    const double time = clock ? clock->GetGameTime() : 0.0;
    // Without a clock there are no frames to share a read: every call reads.
    if (!clock || kept.changes != changes || kept.clock != clock || kept.frame != frame || kept.time != time) {
        kept.tuning = Read();
        // Read may make the manager, which counts as a change.
        kept.changes = TuningDataManager::GetChangeCount();
        kept.clock = clock;
        kept.frame = frame;
        kept.time = time;
    }
    return kept.tuning;
}

// Reads the four movement values alone, enough for the radius Launch needs; the fuse and blast
// fields stay at their defaults and must not be used from this result.
HandGrenadeTuning HandGrenadeTuning::ReadMovement() {
    float v[4];
    TuningDataManager::Instance()->GetValues(1325, 4, v);
    return GrenadeMovementFrom(v);
}

HandGrenadeTuning HandGrenadeTuning::Read() {
    float v[11];
    TuningDataManager::Instance()->GetValues(1325, 11, v);
    HandGrenadeTuning t = GrenadeMovementFrom(v);
    t.activeTime = HandGrenadeFinite(v[4], 0.0f);
    const float delay = v[5];
    // Periods divides by this, so it is kept at 0.001 or more; a value that is not finite, zero or
    // negative also ends up there.
    t.checkDelay = std::isfinite(delay) && delay > 0.001f ? delay : 0.001f;
    t.force = HandGrenadeFinite(v[6], 0.0f);
    t.hotSpot = HandGrenadeFinite(v[7], 0.0f);
    t.fallOff = HandGrenadeFinite(v[8], 0.0f);
    t.safePlayer = HandGrenadeFinite(v[9], 0.0f);
    t.safeHuman = HandGrenadeFinite(v[10], 0.0f);
    return t;
}

// ---- Class data -----------------------------------------------------------------------------------

void AIMissileHandGrenade::AddClassUser() {
    HandGrenadeClassData& data = HandGrenadeData();
    // The old count is tested, so only the first user asks for the resources; later ones find them
    // already named.
    if (data.users++ > 0) return;
    data.model.SetByName(kModelName);
    data.explode.SetByName(kExplodeSound);
    data.thrown.SetByName(kThrowSound);
}

void AIMissileHandGrenade::RemoveClassUser() {
    HandGrenadeClassData& data = HandGrenadeData();
    // A call with no users left returns before the count could go negative; otherwise only the
    // last user goes on to release.
    if (data.users <= 0 || --data.users > 0) return;
    // Released, not set to nothing: a name whose resource never came would stay
    // waiting in the registry after the last grenade.
    data.model.Release();
    data.explode.Release();
    data.thrown.Release();
}

int32_t AIMissileHandGrenade::GetClassUsers() { return HandGrenadeData().users; }

const std::array<ResourceBasePtr, AIMissileHandGrenade::kEffectCount>& AIMissileHandGrenade::GetExplosionEffects() {
    // The effect list is built on the first call and then shared by every explosion.
    static const BlastEffects& effects = MakeBlastEffects("NB_Resource_HandGrenadeExplosion");
    return effects;
}

AIEntity* AIMissileHandGrenade::GetOwner() const { return m_Owner.Get(); }

// ---- Construction ---------------------------------------------------------------------------------

AIMissileHandGrenade::AIMissileHandGrenade() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kHandGrenadeProcessGroup);
    // Must come before the resources are used below: for the first grenade this is what names
    // them. Without a model resource the grenade simply gets no model.
    AddClassUser();
    if (ResourceObjectModel* model = HandGrenadeData().model.Get()) SetModel(model);
    GetRenderInstance()->SetVisible(true);
    m_ExplosionSound.Make(HandGrenadeData().explode.Get());
    m_ThrowSound.Make(HandGrenadeData().thrown.Get());
}

AIMissileHandGrenade::~AIMissileHandGrenade() {
    m_ExplosionSound.Release();
    m_ThrowSound.Release();
    m_FlightSound.Release();
    // Last, so the sounds made from the shared resources are let go before the resources
    // themselves may be released.
    RemoveClassUser();
}

// ---- Launch ----------------------------------------------------------------------------------------

void AIMissileHandGrenade::Launch(AIEntity* owner, const Vec3& position, const Vec3& velocity, double fuse) {
    // The model box becomes a cube around the centre, two radii wide. It has to be set before
    // BuildCollidables, which makes the bounding box the shape that bullets meet.
    const float r = HandGrenadeTuning::ReadMovement().radius;
    AABoundingBox box;
    box.Set({-r, -r, -r}, {r, r, r});
    SetModelBox(box);
    m_Owner.Reset(owner);
    SetPosition(position);
    m_Vel = velocity;
    // Time runs upward and the fuse ends at 0: a fuse of 5 starts at -5. With a fuse of 0 the
    // first update with a positive step already reaches CheckFuse.
    m_Time = float(-fuse);
    m_Normal = {0, 1, 0};
    m_Rolling = false;
    BuildCollidables();
    UpdateContext();
    // LaunchFromNet also comes through here, so only a throw by the local player's own entity is
    // announced; otherwise a received throw would be sent out again.
    if (owner && IsLocalPlayerEntity(owner, false)) SendFired(position, velocity, float(fuse));
    m_ThrowSound.PlayAt(position);
    m_FlightSound.Release();
    if (ResourceObjectSFXHandGrenade* effects = ResourceObjectSFXHandGrenade::GetInstance()) {
        m_FlightSound.Make(effects->GetSoundThrown());
        // Only a positional whoosh follows the grenade.
        if (m_FlightSound.Get() && !m_FlightSound.Get3D()) m_FlightSound.Release();
        m_FlightSound.PlayAt(position);
    }
}

void AIMissileHandGrenade::LaunchFromNet(const Vec3& position, const Vec3& velocity, float fuse, AIEntity* owner) {
    Launch(owner, position, velocity, double(fuse));
}

// Does nothing without a live owner or a running multiplayer game. A client reports the throw
// through the owner's net ghost under its own player number, a server through the owner's net
// object as player 1; if that object is missing, no call goes out.
void AIMissileHandGrenade::SendFired(const Vec3& position, const Vec3& velocity, float fuse) {
    AIEntity* owner = m_Owner.Get();
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!owner || !game) return;
    const float p[3] = {position.x, position.y, position.z};
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    projectile_calls::NoteAnnounced("hand grenade", MultiplayerServerGame::Get() ? 1 : game->GetLocalPlayerNumber(), 0,
                                    false);
    if (MultiplayerClientGame::Get()) {
        if (MultiplayerNetObject* ghost = owner->GetNetGhost())
            ghost->rpcClientFiredHandGrenade(p, v, fuse, 0, game->GetLocalPlayerNumber());
    } else if (MultiplayerServerGame::Get()) {
        if (MultiplayerNetObject* object = owner->GetNetObject()) object->rpcServerFiredHandGrenade(p, v, fuse, 0, 1);
    }
}

// Changes place and velocity alone: the fuse, the owner, the rolling state and the last contact
// normal carry on as they were.
void AIMissileHandGrenade::SetPositionAndVelocity(const Vec3& position, const Vec3& velocity) {
    SetPosition(position);
    m_Vel = velocity;
    OnMatrixChanged();
}

// ---- Collision and damage ---------------------------------------------------------------------------

void AIMissileHandGrenade::BuildCollidables() {
    CollisionInfo& info = GetCollisionInfo();
    // An exploded grenade waits for its deletion; rebuilding its collision in that time must not
    // let bullets hit it again.
    if (m_Exploded) {
        info.SetFlags(0);
        return;
    }
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        info.SetCollidable(level, COLLIDABLE_BOUNDINGBOX, 1.0f);
    info.SetFlags(COLTYPE_BULLET);
}

void AIMissileHandGrenade::ApplyDamage(DamageInfo& damage) {
    if (m_Exploded) return;
    const float* i = damage.m_Intensity;
    // One of the four kinds above zero is enough, whatever its size: there is no health to wear
    // down. Other kinds of damage leave the grenade alone.
    if (!(i[DAMAGETYPE_PIERCESOFT] > 0.0f || i[DAMAGETYPE_PIERCEHARD] > 0.0f || i[DAMAGETYPE_BLAST] > 0.0f ||
          i[DAMAGETYPE_HEAT] > 0.0f))
        return;
    auto* aggressor = ObjectRegistry::Instance().FindLiveAs<AIEntity>(damage.m_pAggressor);
    // The blast is charged to m_Owner, so a human who sets off someone else's grenade takes over
    // its ownership before Explode runs. The aggressor is looked up in the registry first, since
    // it may no longer live.
    if (aggressor && aggressor->IsA(AITYPEID_HUMAN)) m_Owner.Reset(aggressor);
    Explode(GetPosition(), 1.0f);
}

void AIMissileHandGrenade::Explode(const Vec3& at, float strength) {
    if (m_Exploded) return;
    GetCollisionInfo().SetFlags(0);
    // Set before the blast goes out: if that sets off a neighbouring grenade whose own blast comes
    // back here, ApplyDamage and Explode return at once instead of recursing.
    m_Exploded = true;
    SetActive(false);
    GetRenderInstance()->SetVisible(false);
    // The explosion sound belongs to this object and is released by its destructor, so the object
    // stays on, hidden and inactive, for kDeleteDelay after the blast.
    new EventDeleteAbstract(this, GameTime::GetSessionGameTime() + kDeleteDelay);
    const auto& effects = GetExplosionEffects();
    ParticleSystemNuclearBlast::Spawn(effects.data(), kEffectCount, at);
    // Reads the full set itself instead of the frame's copy, since ApplyDamage can lead here
    // outside Process.
    const HandGrenadeTuning tuning = HandGrenadeTuning::Read();
    DamageInfo damage(at, {0, 1, 0}, at, m_Owner.Get(), strength);
    damage.m_Intensity[DAMAGETYPE_BLAST] = tuning.force;
    ColliderBlast blast(damage, tuning.hotSpot, tuning.fallOff, this, true, true);
    WorldQueryManager::Instance().Collide(blast, nullptr);
    if (m_FlightSound.IsPlaying()) m_FlightSound.Stop();
    m_ExplosionSound.PlayAt(at);
}

void AIMissileHandGrenade::Remove(const Vec3& at, bool explode) {
    SetActive(false);
    GetRenderInstance()->SetVisible(false);
    new EventDeleteAbstract(this, GameTime::GetSessionGameTime() + kDeleteDelay);
    // Strength 0 goes into the DamageInfo, where a fuse or damage gives 1; effects and sound are
    // the same as in any explosion.
    if (explode) Explode(at, 0.0f);
}

// ---- Flight ------------------------------------------------------------------------------------------

void AIMissileHandGrenade::Process() {
    const float dt = float(GameTime::GetSessionStep());
    // The values as they are this frame, read once for every grenade in flight.
    const HandGrenadeTuning tuning = HandGrenadeTuning::ReadForFrame();
    const Vec3 from = GetPosition();
    const Vec3 at = Fly(dt, tuning, from);
    // No travel, no turn (the roll's rotation would be the identity): a grenade lying still
    // where it lay keeps its matrix, and is not filed into its zone again every frame. Where it
    // lay is the position the flight started from, the matrix's cached translation: the matrix
    // itself lies apart in the render instance, and is read only to turn it.
    const bool still =
        dt * m_Vel.x == 0.0f && dt * m_Vel.z == 0.0f && at.x == from.x && at.y == from.y && at.z == from.z;
    if (!still) Turn(dt, tuning.radius, at);
    // Counted after the flight, so CheckFuse judges the place the grenade has reached in this
    // frame.
    m_Time += dt;
    if (m_Time > 0.0f) CheckFuse(dt, at, tuning);
    m_FlightSound.MoveTo(at);
}

// Works out the frame's flight in sub-steps and returns the new centre; velocity, rolling state
// and normal are updated here, but the object itself is moved only by Turn.
Vec3 AIMissileHandGrenade::Fly(float dt, const HandGrenadeTuning& tuning, const Vec3& from) {
    const float r = tuning.radius;
    AIEntity* owner = m_Owner.Get();
    // A soldier's grenade sees only the terrain.
    const uint32_t mask = owner && !owner->IsA(AITYPEID_PLAYER) ? COLTYPE_TERRAIN : COLTYPE_OBJECT;
    Vec3 p = from;
    double left = dt;
    int steps = 0;
    while (left > 0.0) {
        ++steps;
        double h = left;
        // A still grenade travels nothing: no root to take before its query can start.
        const float speedSq = Vec3LengthSq(m_Vel);
        const double travel = speedSq > 0.0f ? double(std::sqrt(speedSq)) * left : 0.0;
        // Limits a sub-step to about one radius of travel, so the sphere test at its end does not
        // jump over thin things. With radius 0.1, speed 20 and 0.02 left, travel is 0.4 and h is
        // 0.005, roughly four steps. Step kMaxSubSteps takes all that is left, which bounds the
        // loop; with radius 0 the earlier steps of a moving grenade have length 0 and that last
        // one covers the frame.
        if (steps < kMaxSubSteps && travel > double(r)) h = left * double(r) / travel;
        left -= h;
        const float hf = float(h);
        m_Vel.y -= kGravity * hf;
        if (m_Rolling) {
            // Takes out the part of the velocity along the surface normal, including what gravity
            // has just added. On level ground nothing of gravity remains; on a slope its downhill
            // part stays and speeds the roll.
            m_Vel -= m_Normal * Vec3Dot(m_Vel, m_Normal);
            // The drag slows the roll to a stop, never backwards; a still grenade stays still.
            const float rollSq = Vec3LengthSq(m_Vel);
            // Takes hf * rollingDrag off the speed without changing direction: at speed 2 with
            // drag 4 and a step of 0.01 the factor is 0.98, giving 1.96.
            if (rollSq > 0.0f) m_Vel *= std::max(0.0f, 1.0f - hf * tuning.rollingDrag / std::sqrt(rollSq));
        }
        p += m_Vel * hf;
        Collider probe;
        probe.m_Query.Set(p, p, r, 1.0f, 1.0f, 1.0f);
        probe.m_Query.m_TypeMask = mask;
        if (!WorldQueryManager::Instance().Collide(probe, owner)) {
            // Nothing touched, for example past a ledge: it falls freely again, and the next
            // landing is treated as a bounce.
            m_Rolling = false;
        } else {
            const Vec3 n = probe.m_Query.m_Normal;
            const Vec3 c = probe.m_Query.m_Contact;
            m_Normal = n;
            // The speed into the surface. When negative the grenade is already leaving, and the
            // response is skipped so that a rebound still in contact is not taken away.
            const float vn = -Vec3Dot(m_Vel, n);
            if (vn >= 0.0f) {
                // Moves the centre to r from the contact plane, less 0.001 on a floor. That small
                // overlap lets the next probe still touch the floor, without which rolling would
                // end at once. With r 0.1 and a distance of 0.07 it moves 0.029, to 0.099; at a
                // vertical wall n.y is 0 and the distance is exactly r.
                p += n * (r - Vec3Dot(p - c, n) - 0.001f * n.y);
                m_Vel += n * vn;
                if (!m_Rolling) {
                    // The normal part is already gone here, so this scales only the slide. With
                    // (4, -5, 0) on a floor, a factor of 0.5 and a loss of 2, the slide becomes
                    // (2, 0, 0), the rebound is 5 - 2 = 3 and the result is (2, 3, 0). Had it come
                    // in at 1.5, the rebound would be negative and the grenade would start to
                    // roll; walls and ceilings never start a roll.
                    m_Vel *= tuning.bounceParallelVel;
                    const float rebound = vn - tuning.bounceNormalLoss;
                    if (rebound > 0.0f)
                        m_Vel += n * rebound;
                    else if (n.y > 0.0f)
                        m_Rolling = true;
                }
            }
        }
    }
    m_LastSubSteps = steps;
    return p;
}

void AIMissileHandGrenade::Turn(float dt, float radius, const Vec3& at) {
    // It turns like a ball of the radius rolling over the frame's horizontal travel; a frame
    // that gives no axis keeps the last orientation.
    const Vec3 forward = Vec3Normalize({dt * m_Vel.x, radius, dt * m_Vel.z});
    const Vec3 side = Vec3Normalize(Vec3Cross(forward, {0, 0, 1}));
    Matrix44 world = GetMatrix();
    if (Vec3LengthSq(forward) > 0.0f && Vec3LengthSq(side) > 0.0f) {
        const Vec3 third = Vec3Cross(side, forward);
        Matrix44 rotation = MatrixIdentity();
        const Vec3 rows[3] = {side, forward, third};
        for (int row = 0; row < 3; ++row) {
            rotation.m[row][0] = rows[row].x;
            rotation.m[row][1] = rows[row].y;
            rotation.m[row][2] = rows[row].z;
        }
        world = MatrixMultiply(world, rotation);
        // A product is taken every moving frame, so rounding errors would add up to skew and scale
        // if the axes were not squared again.
        MatrixOrthogonalise(world);
    }
    // Must follow the multiplication, which also turns the translation row about the world origin.
    // It is written without a rotation too, so the position is kept up even in a frame with no
    // axis.
    world.m[3][0] = at.x;
    world.m[3][1] = at.y;
    world.m[3][2] = at.z;
    SetMatrix(world);
}

void AIMissileHandGrenade::CheckFuse(float dt, const Vec3& at, const HandGrenadeTuning& tuning) {
    // Tested before the explosion: a grenade held back by people nearby until activeTime has
    // passed turns into a pickup and no longer goes off by its fuse.
    if (m_Time > tuning.activeTime) {
        BecomePickup(at);
        return;
    }
    const double period = tuning.checkDelay;
    // Goes on only in a frame in which the time enters a new period. With checkDelay 0.25 and a
    // step of 0.02, going from 0.24 to 0.26 changes the count from 0 to 1 and checks; 0.26 to 0.28
    // does not. The first check thus comes one period after the fuse ends, not at its end.
    if (Periods(m_Time, period) == Periods(double(m_Time) - dt, period)) return;
    // In multiplayer the distance to people is not asked: the first check sets it off.
    if (GetMultiplayerMode() != MULTIPLAYER_NONE || IsAreaClear(at, tuning)) Explode(at, 1.0f);
}

bool AIMissileHandGrenade::IsAreaClear(const Vec3& at, const HandGrenadeTuning& tuning) const {
    // The search reaches as far as the widest safe radius too: a player 11 m away must be seen
    // by a blast that reaches 6 m.
    AABoundingBox area;
    const float reach = std::max({tuning.fallOff, tuning.safePlayer, tuning.safeHuman});
    area.Set(at - Vec3{reach, reach, reach}, at + Vec3{reach, reach, reach});
    std::vector<WorldObject*> humans;
    WorldQueryManager::Instance().GenerateObjectList(humans, area, AITYPEID_HUMAN);
    for (WorldObject* object : humans) {
        auto* human = ObjectRegistry::Instance().FindLiveAs<AIEntity>(object);
        // Inactive humans do not hold the blast back, nor do invisible ones, except that a player
        // counts even when invisible.
        if (!human || !human->IsActive()) continue;
        const bool player = human->IsA(AITYPEID_PLAYER);
        if (!player && !human->GetRenderInstance()->IsVisible()) continue;
        const float safe = player ? tuning.safePlayer : tuning.safeHuman;
        // The area above is a box and only gathers candidates; the distance to the centre of the
        // human's box decides. A safe distance of 0 holds nothing back.
        if (Vec3Length(human->GetWorldBox().GetCentre() - at) < safe) return false;
    }
    return true;
}

void AIMissileHandGrenade::BecomePickup(const Vec3& at) {
    // Processing stops with it: the grenade is replaced once, at the next event processing.
    SetActive(false);
    GetRenderInstance()->SetVisible(false);
    // Deletion waits for an event, so until then the grenade must not be hit by bullets, or
    // ApplyDamage could still blow it up beside its own pickup.
    GetCollisionInfo().SetFlags(0);
    new EventDeleteAbstract(this, 0.0);
    ResourceBasePtr pickup;
    pickup.SetByName(kPickupResource);
    const ModelHooks& hooks = GetModelHooks();
    ResourceObject* resource = pickup.GetResource();
    // The grenade is already hidden and due for deletion here, so without the resource or the hook
    // it just disappears and leaves no pickup.
    if (!resource || !hooks.createAmmoBundle) return;
    ModelDetailDynamic* bundle = hooks.createAmmoBundle(resource);
    if (!bundle) return;
    Matrix44 placed = MatrixIdentity();
    placed.m[3][0] = at.x;
    placed.m[3][1] = at.y;
    placed.m[3][2] = at.z;
    bundle->SetMatrix(placed);
    bundle->StartRagDoll();
    // Hands the grenade's velocity on, so the pickup continues its motion instead of stopping
    // dead. The rag doll has to be started first.
    if (RagDoll* ragDoll = bundle->GetRagDoll()) ragDoll->SetBoneVelocity(m_Vel);
}

// ---- Quick save ---------------------------------------------------------------------------------------

void AIMissileHandGrenade::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableBool(kHandGrenadeIsActive, IsActive()));
    group->Add(new PQVariableAbstractRef(kHandGrenadeOwner));
    group->Add(new PQVariableFloat(kTime, m_Time));
    auto* vel = new PQVariableSetVector3(kHandGrenadeVel);
    vel->SetValue(m_Vel);
    group->Add(vel);
    group->Add(new PQVariableBool(kRolling, m_Rolling));
    auto* normal = new PQVariableSetVector3(kNormal);
    normal->SetValue(m_Normal);
    group->Add(normal);
    group->Add(new PQVariableBool(kExploded, m_Exploded));
    set->Add(group);
    // The group stays locked except while WriteVariables fills it. m_QuickSave keeps the pointer
    // so that writing need not search for it.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void AIMissileHandGrenade::ReadVariables() {
    WorldObjectModel::ReadVariables();
    // The group is applied only while a quick save is being read; in other phases just the base
    // class variables are. A member that is not found leaves its field as it was.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableBool>(group, kHandGrenadeIsActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kHandGrenadeOwner)) m_Owner.Reset(v->GetTargetAs<AIEntity>());
    // A time that is not finite becomes 0, the moment the fuse ends, so the grenade still reaches
    // CheckFuse.
    if (auto* v = FindMember<PQVariableFloat>(group, kTime)) m_Time = HandGrenadeFinite(v->Get(), 0.0f);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kHandGrenadeVel)) m_Vel = v->GetValue();
    if (auto* v = FindMember<PQVariableBool>(group, kRolling)) m_Rolling = v->Get();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kNormal)) m_Normal = v->GetValue();
    if (auto* v = FindMember<PQVariableBool>(group, kExploded)) m_Exploded = v->Get();
    // One bad component would spread through Fly into the position and the matrix, so the whole
    // velocity is dropped and the grenade falls from where it is.
    if (!(std::isfinite(m_Vel.x) && std::isfinite(m_Vel.y) && std::isfinite(m_Vel.z))) m_Vel = {0, 0, 0};
}

void AIMissileHandGrenade::WriteVariables() {
    WorldObjectModel::WriteVariables();
    // m_QuickSave is null until DeclareVariables has run, and then there is nothing to write into.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // Unlocked just for the writes below and locked again after the last one; a new member has to
    // be written between the two calls.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kHandGrenadeIsActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kHandGrenadeOwner)) v->SetKeepDeletedName(m_Owner.Get(), true);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kTime)) v->SetValue(m_Time);
    if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kHandGrenadeVel)) v->SetValue(m_Vel);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kRolling)) v->SetValue(m_Rolling);
    if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kNormal)) v->SetValue(m_Normal);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kExploded)) v->SetValue(m_Exploded);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

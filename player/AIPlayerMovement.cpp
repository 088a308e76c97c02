// AIPlayer's movement: a column of spheres moved in sub-steps of at most half a sphere
// radius, each sub-step probing the ground under the feet with a ray and pushing the body out
// of whatever it touches, in two passes (the player's own blockers, then the terrain); and the
// ladder, which replaces all of that with a pull onto the line in front of the rungs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/AIEntityGeometry.h"
#include "ai/AIMarkerBox.h"
#include "ai/AIRules.h"
#include "audio/AudioPlayableManager.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "models/ModelDetailDynamic.h"
#include "particles/materials/ResourceMaterial.h"
#include "particles/effects/ResourceObjectSFXPlayer.h"
#include "platform/math/Math.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeapon.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/WorldQueryManager.h"

using aigeometry::Row;

namespace {

// The movement tuning values, by index.
enum : int {
    kTuneRunSpeed = 1029,
    kTuneDuckSpeed = 1030,
    kTuneMoveLag = 1031,
    kTuneTurnSpeed = 1032,
    kTuneTurnLag = 1033,
    kPlayerMovementTuneMaxGradient = 1034,
    kTuneSlideGradient = 1035,
    kTuneMaxSlideSpeed = 1036,
    kPlayerMovementTuneStepHeight = 1037,
    kTuneStepLength = 1038,
    kPlayerMovementTuneHeightStand = 1040,
    kPlayerMovementTuneHeightDuck = 1041,
    kPlayerMovementTuneEyeHeight = 1042,
    kTuneJumpVelUp = 1043,
    kTuneDuckRate = 1044,
    kTunePunchStrength = 1061,
    kTuneCriticalHealth = 1083,
    kTuneMinHeight = 1090,
    kTuneMaxHeight = 1091,
    kTuneKillPlane = 1092,
};

constexpr float kPlayerMovementGradientDegrees = 0.017452007f;
// GroundProbe turns landing speed into fall height with 0.05, which is 1 / (2 * 10), so that
// factor has to change together with this one.
constexpr float kGravity = 10.0f;
// The first pass tests what blocks the player, the second the terrain.
constexpr uint32_t kPlayerPass = 16;
constexpr uint32_t kTerrainPass = 1;
// A step up is looked for against the terrain and the player's blockers.
constexpr uint32_t kStepMask = 17;
// Floors that carry the player report a bone.
constexpr uint32_t kMovingFloorFlag = 32;
// Just short of a quarter turn, so the view never points straight up or down; the ladder's limit
// below is about 60 degrees.
constexpr float kPitchLimit = 1.5706806f;
constexpr float kLadderPitchLimit = 1.0471205f;
// LookAt wraps a heading past this by adding or subtracting the full turn below, which is twice
// this value: 3.2 becomes 3.2 - 6.2827 = -3.0827.
constexpr float kHeadingWrap = 3.1413612f;
constexpr float kHeadingTurn = 6.2827225f;
// A share of the run speed: one footstep for each third of the distance run in a second, so about
// three a second at full run. The ladder's stride below is a plain height climbed.
constexpr float kStride = 0.33333334f;
constexpr float kLadderStride = 0.8f;
constexpr int32_t kFootstepPriority = 5;
constexpr int32_t kEffectPriority = 5;
constexpr uint32_t kEffectFlags = play_flags::kPlayBeside;

using airules::Tuning;

// Slopes are compared by the y of their unit normal, where larger means flatter. 30 degrees gives
// about 0.865; the 0.001 taken off lets a slope of exactly the limit angle pass the strict
// "greater than" tests.
float PlayerMovementWalkableCosine(float degrees) {
    return std::cos(degrees * kPlayerMovementGradientDegrees) - 0.001f;
}

float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const Vec3& v) {
    return std::sqrt(Dot(v, v));
}

// A zero or NaN length gives the zero vector instead of a division by zero. Callers lean on that:
// a dot product with it is 0, so their "greater than 0" tests skip the push.
Vec3 Normalised(const Vec3& v) {
    const float length = Length(v);
    if (!(length > 0.0f)) return {0, 0, 0};
    return v * (1.0f / length);
}

Vec3 LimitLength(const Vec3& v, float limit) {
    const float length = Length(v);
    return length > limit ? v * (limit / length) : v;
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The surface a query hit: the polygon's own material where the shape reports one, else the
// object's.
const ResourceMaterial* HitMaterial(const Collider& collider, WorldObject* hit) {
    // Valid only straight after a query: Query clears this field first, so a material left by an
    // earlier hit is not taken for this one's.
    if (collider.m_Query.m_HitMaterial) return collider.m_Query.m_HitMaterial;
    if (!hit) return nullptr;
    const CollisionInfo& info = hit->GetCollisionInfo();
    return info.GetMaterial() ? info.GetMaterial() : info.GetOwnMaterial();
}

}  // namespace

// ---- Tuning -----------------------------------------------------------------------------------------

AIPlayer::MovementTuning::MovementTuning()
    : cosMaxGradient(PlayerMovementWalkableCosine(30.0f)), cosSlideGradient(PlayerMovementWalkableCosine(60.0f)) {}

// The two gradients are read in degrees and kept as cosines. Movement() starts from the
// constructor's defaults, so these values matter once the result is assigned to it.
AIPlayer::MovementTuning AIPlayer::MovementTuning::FromTuning() {
    MovementTuning t;
    t.runSpeed = Tuning(kTuneRunSpeed);
    t.duckSpeed = Tuning(kTuneDuckSpeed);
    t.moveLag = Tuning(kTuneMoveLag);
    t.turnSpeed = Tuning(kTuneTurnSpeed);
    t.turnLag = Tuning(kTuneTurnLag);
    t.cosMaxGradient = PlayerMovementWalkableCosine(Tuning(kPlayerMovementTuneMaxGradient));
    t.cosSlideGradient = PlayerMovementWalkableCosine(Tuning(kTuneSlideGradient));
    t.maxSlideSpeed = Tuning(kTuneMaxSlideSpeed);
    t.stepHeight = Tuning(kPlayerMovementTuneStepHeight);
    t.stepLength = Tuning(kTuneStepLength);
    t.heightStand = Tuning(kPlayerMovementTuneHeightStand);
    t.heightDuck = Tuning(kPlayerMovementTuneHeightDuck);
    t.eyeHeight = Tuning(kPlayerMovementTuneEyeHeight);
    t.jumpVelUp = Tuning(kTuneJumpVelUp);
    t.duckRate = Tuning(kTuneDuckRate);
    t.punchStrength = Tuning(kTunePunchStrength);
    t.criticalHealth = Tuning(kTuneCriticalHealth);
    t.minHeight = Tuning(kTuneMinHeight);
    t.maxHeight = Tuning(kTuneMaxHeight);
    t.killPlaneHeight = Tuning(kTuneKillPlane);
    return t;
}

// One set shared by every player. It is handed out by non-const reference, so a change made
// through it is seen by the next read, even in the middle of a frame.
AIPlayer::MovementTuning& AIPlayer::Movement() {
    static MovementTuning tuning;
    return tuning;
}

// ---- Queries ----------------------------------------------------------------------------------------

WorldObject* AIPlayer::Query(const Vec3& start, const Vec3& end, float radius, uint32_t mask, WorldObject* spared) {
    // Each call reuses the player's one collider, so the next call overwrites the contact and
    // normal; callers copy them out first. Radius 0 makes a ray, while an equal start and end with
    // a radius makes a standing sphere. The collider must exist, which MoveAndCollide checks
    // before anything else.
    Collider& collider = *m_pCollider;
    collider.m_Query.Set(start, end, radius, 1.0f, 1.0f, 1.0f);
    collider.m_Query.m_TypeMask = mask;
    collider.m_Query.m_HitMaterial = nullptr;
    return WorldQueryManager::Instance().Collide(collider, spared);
}

// Used at both ends of the carry: GroundProbe stores the bone's matrix when the player stands on
// it, and the next frame's MoveAndCollide asks again to see how far the bone has moved since.
bool AIPlayer::FloorBoneMatrix(Matrix44& out) const {
    auto* floor = m_pFloorObject.Get();
    if (!floor || m_FloorObjectBoneNum < 0) return false;
    // The bone index comes from a hit or a quick save: it must name a matrix the model has. A
    // rigid model without bone matrices moves as its world matrix (bone 0).
    const std::vector<Matrix44>* matrices = const_cast<ModelDetailDynamic*>(floor)->GetComponentMatrices();
    if (matrices && !matrices->empty()) {
        if (size_t(m_FloorObjectBoneNum) >= matrices->size()) return false;
        out = (*matrices)[size_t(m_FloorObjectBoneNum)];
        return true;
    }
    if (m_FloorObjectBoneNum != 0) return false;
    out = floor->GetMatrix();
    return true;
}

// ---- The frame's movement ---------------------------------------------------------------------------

void AIPlayer::MoveAndCollide() {
    const GameTime* clock = GameTime::GetSessionClock();
    if (!clock) return;
    MoveAndCollide(clock->GetGameTime(), float(clock->GetStep()));
}

// m_Position is moved directly through the sub-steps, while the world matrix is written at the end
// by PlaceAndTurn. The axes GroundProbe takes from GetMatrix are therefore those from before this
// frame's turn.
void AIPlayer::MoveAndCollide(double now, float dt) {
    if (!m_pCollider) return;
    const MovementTuning& t = Movement();
    const float radius = s_Spheres.radius;
    const float maxStep = radius * 0.5f;
    m_Now = now;
    m_Step = dt;
    // A fall, a crush or a burning floor may kill the player, and a death's actions may delete
    // it: every step after a damage asks whether it is still there.
    const SerialPointer<AIPlayer> self(this);

    const Vec3 start = m_Position;
    // Starts from the key each frame; PushOutBody may then force it on when there is no headroom.
    m_bDuckControl = m_ControlInput.duck;
    const Vec3 angles = GetAngles();
    float heading = angles.y;

    // The floor carries the player: the feet ride the bone from where they stood on it last
    // frame, and the heading turns with it.
    Matrix44 bone;
    Matrix44 inverse;
    // m_FloorObjectMatrix is the bone as it stood when last stepped on. Its inverse takes the feet
    // into the bone's space and the current matrix brings them back out. A matrix with no inverse,
    // or a frame of no time, carries nothing.
    if (dt > 0.0f && FloorBoneMatrix(bone) && MatrixInverse(inverse, nullptr, m_FloorObjectMatrix)) {
        const Vec3 carried = Vec3TransformCoord(Vec3TransformCoord(m_Position, inverse), bone);
        // Last frame ended by adding the floor's velocity, so that old value comes off before the
        // new one is worked out. When the floor is gone the other branch leaves m_Vel alone, and a
        // player who jumps off a moving floor keeps its speed.
        m_Vel -= m_FloorVel;
        m_FloorVel = (carried - m_Position) * (1.0f / dt);
        m_Position += m_FloorVel * dt;
        const Vec3 facing{std::sin(heading), 0.0f, std::cos(heading)};
        const Vec3 turned = Vec3TransformNormal(Vec3TransformNormal(facing, inverse), bone);
        // Heading 0 faces +z, hence atan2(x, z). If the bone tips the facing straight up or down
        // there is no heading to read, and the old one stays.
        if (turned.x != 0.0f || turned.z != 0.0f) heading = std::atan2(turned.x, turned.z);
    } else {
        m_FloorVel = {0, 0, 0};
    }
    if (!Finite(m_FloorVel)) m_FloorVel = {0, 0, 0};

    m_WallNormal = {0, 0, 0};
    // Cleared after the carry, which still needs last frame's floor and bone. The probes below
    // fill these in again.
    m_pFloorObject.Set(nullptr);
    m_pContactSurface = {};
    m_bCrushed = false;
    m_FloorObjectBoneNum = -1;

    // A script's push of 1e30 (or a velocity that is no number) would cut the frame into
    // billions of sub-steps: the velocity must be finite, and the frame keeps at most
    // kMaxSubSteps of them, dropping the rest of its time.
    if (!Finite(m_Vel)) m_Vel = {0, 0, 0};
    float remaining = dt;
    m_LastSubSteps = 0;
    while (remaining > 0.0f && m_LastSubSteps < kMaxSubSteps) {
        float step = remaining;
        const float speed = Length(m_Vel);
        // With a radius of 0.4 the limit is 0.2: at speed 10 and 0.05 s the move would be 0.5, so
        // the first sub-step takes 0.2 / 10 = 0.02 s. Speed is measured again each time round,
        // since ground and walls change it. At speed 0 the test fails, so nothing divides by zero.
        if (speed * step > maxStep) step = maxStep / speed;
        // A finite but enormous velocity such as 1e30 overflows when squared; its length is
        // infinite and the step comes out 0. The loop ends here rather than spin without using up
        // time.
        if (step == 0.0f) break;
        remaining -= step;
        ++m_LastSubSteps;

        const Vec3 before = m_Position;
        m_Position += m_Vel * step;
        // Ground is found afresh in each sub-step, whereas m_WallNormal and the contact surfaces
        // last the whole frame.
        m_GroundPoint = {0, 0, 0};
        m_GroundNormal = {0, 0, 0};
        bool grounded = false;
        bool colliding = true;
        // A push out of one thing can press the body into another, so both passes repeat until
        // neither has to push or the tries run out.
        for (int attempt = 0; attempt < kMaxPushTries && colliding; ++attempt) {
            colliding = false;
            for (uint32_t mask : {kPlayerPass, kTerrainPass}) {
                m_PassMask = mask;
                // The probe goes before the push because PushOutBody chooses its way of pushing
                // from m_bDropping and slides along m_GroundNormal, both of which the probe sets.
                if (GroundProbe()) grounded = true;
                if (!self.Get()) return;
                if (!PushOutBody()) colliding = true;
            }
        }
        // No free place was found within the tries: the sub-step is undone and the player stops.
        // Being wedged does no harm by itself; the damage comes only if one of the pushes was out
        // of m_pPushingObject.
        if (colliding) {
            m_Position = before;
            m_Vel = {0, 0, 0};
            if (m_bCrushed) {
                LoseShield(1.001f, 0);
                LoseHealth(1.001f, 0);
                if (!self.Get()) return;
            }
        }
        // Gravity is added after the move, so it first shows in the next sub-step. One walkable
        // hit in any try or pass is enough to hold it off.
        if (!grounded) {
            m_bDropping = true;
            m_Vel.y -= kGravity * step;
        }
        if (!Finite(m_Vel)) m_Vel = {0, 0, 0};
    }

    // From here m_Vel is relative to the world again; during the sub-steps it was relative to the
    // floor.
    m_Vel += m_FloorVel;
    m_pPushingObject.Set(nullptr);

    // True while sliding on ground too steep to stand on but not yet a wall. With the default 30
    // and 60 degrees, a 45 degree slope has a normal y of 0.707, between 0.865 and 0.499. Sliding
    // is capped in speed and adds no footstep distance.
    if (m_GroundNormal.y < t.cosMaxGradient && m_WallNormal.y > t.cosSlideGradient && m_Vel.y < 0.0f) {
        m_Vel = LimitLength(m_Vel, t.maxSlideSpeed);
    } else {
        // The floor's share is taken off, so riding a lift while standing still makes no
        // footsteps. What exceeds a stride is kept for the next one.
        m_StepDistance += Length((m_Position - start) - m_FloorVel * dt);
        const float stride = t.runSpeed * kStride;
        if (m_StepDistance > stride) {
            PlayFootstep();
            m_StepDistance -= stride;
        }
    }

    // Stuck in the air (wedged on an edge): jump goes, with the run velocity.
    const Matrix44& world = GetMatrix();
    // The test is on squared speed, so it means slower than 0.001. GroundProbe starts a jump only
    // from walkable ground, which a wedged player does not have.
    if (m_bDropping && m_ControlInput.jump && Dot(m_Vel, m_Vel) < 0.000001f) {
        m_Vel = (Row(world, 0) * m_ControlInput.movement.x + Row(world, 2) * m_ControlInput.movement.z) *
                (t.runSpeed * m_VelFactor);
        m_Vel.y = t.jumpVelUp * m_VelFactor;
        PlayEffect(PSFXT_JUMPTAKEOFF, kEffectFlags);
    }

    // 0 is standing and 1 fully ducked; a rate of 4 takes a quarter of a second. If PushOutBody
    // forced the duck on, the value climbs back to 1 although the key is up.
    if (m_bDuckControl && m_DuckVal < 0.999f) m_DuckVal = std::min(1.0f, m_DuckVal + t.duckRate * dt);
    if (!m_bDuckControl && m_DuckVal > 0.001f) m_DuckVal = std::max(0.0f, m_DuckVal - t.duckRate * dt);

    ApplyContactDamage(dt);
    if (!self.Get()) return;

    // Dividing the look by the zoom slows the turn as the view narrows: at factor 4 the same input
    // turns a quarter as far. A zero, negative or non-finite factor leaves 1.
    float zoom = 1.0f;
    if (GetActiveWeapon()) {
        const float factor = GetViewZoom().factor;
        if (std::isfinite(factor) && factor > 0.0f) zoom = factor;
    }
    LookAt(m_ControlInput.look.x / zoom, m_ControlInput.look.y / zoom, kPitchLimit, heading);

    m_ViewMatrix = MatrixRotationYawPitchRoll(heading, m_ViewPitch, 0.0f);
    const float d = m_DuckVal;
    // Eases the eye at both ends of the duck: a quarter of the way down, 3 * 0.0625 - 2 * 0.015625
    // = 0.156 of the drop. UpdateBounds uses m_DuckVal unsmoothed for the box.
    const float smooth = 3.0f * d * d - 2.0f * d * d * d;
    m_ViewMatrix.m[3][0] = m_Position.x;
    m_ViewMatrix.m[3][1] = m_Position.y + t.eyeHeight + smooth * (t.heightDuck - t.heightStand);
    m_ViewMatrix.m[3][2] = m_Position.z;

    // Has to precede the calls below: FindLadder reads the facing from the matrix written here.
    PlaceAndTurn(angles.x, heading, angles.z);
    PassWaypoints();
    FindLadder();
    UpdateWeapon(now, dt);
}

void AIPlayer::PlaceAndTurn(float pitch, float heading, float roll) {
    // The frame's move and turn are written as one matrix and the body re-filed in the zones
    // once: a move and then a turn re-filed it twice, and only the second filing stood.
    Matrix44 placed = MatrixRotationYawPitchRoll(heading, pitch, roll);
    placed.m[3][0] = m_Position.x;
    placed.m[3][1] = m_Position.y;
    placed.m[3][2] = m_Position.z;
    // The one element kept from the old matrix; the rest is built new from the angles and
    // m_Position.
    placed.m[3][3] = GetMatrix().m[3][3];
    SetMatrix(placed);
}

// Pitch is kept in the player, but the heading is only changed in the caller's variable, and the
// caller must write it into the body's matrix. Non-finite input counts as no movement, since a NaN
// would otherwise stay in m_ViewPitch.
void AIPlayer::LookAt(float pitchDelta, float headingDelta, float pitchLimit, float& heading) {
    const MovementTuning& t = Movement();
    if (!std::isfinite(pitchDelta)) pitchDelta = 0.0f;
    if (!std::isfinite(headingDelta)) headingDelta = 0.0f;
    m_ViewPitch = std::clamp(m_ViewPitch + t.turnSpeed * pitchDelta, -pitchLimit, pitchLimit);
    heading += t.turnSpeed * headingDelta;
    if (heading < -kHeadingWrap)
        heading += kHeadingTurn;
    else if (heading > kHeadingWrap)
        heading -= kHeadingTurn;
}

// ---- Ground and body --------------------------------------------------------------------------------

bool AIPlayer::GroundProbe() {
    // Returns true only if this hit became walkable ground under the player. On the way it may
    // move the body, replace the velocity, start a jump, land a fall with damage, or note a floor
    // that carries. A caller must check that the player still exists afterwards.
    const MovementTuning& t = Movement();
    const float maxStep = s_Spheres.radius * 0.5f;
    const Vec3 from = m_Position + Vec3{0.0f, s_Spheres.heights.front(), 0.0f};
    // On the ground the ray reaches a step height below the feet, so walking down stairs follows
    // them instead of falling. In the air it stops just under the feet, so a falling player is not
    // pulled down early.
    const Vec3 to = m_Position - Vec3{0.0f, 0.001f + (m_bDropping ? 0.0f : t.stepHeight), 0.0f};
    // The player's own body is never its ground.
    WorldObject* hit = Query(from, to, 0.0f, m_PassMask, this);
    if (!hit) return false;
    const Vec3 point = m_pCollider->m_Query.m_Contact;
    const Vec3 normal = m_pCollider->m_Query.m_Normal;
    const ResourceMaterial* material = HitMaterial(*m_pCollider, hit);
    bool onGround = false;

    // The highest ground of the sub-step wins. If the first pass found a crate top at 1.2, terrain
    // at 1.0 is passed over, and this call returns false while the caller keeps its earlier true.
    if (!(m_GroundNormal.y >= 0.001f && point.y <= m_GroundPoint.y)) {
        m_GroundPoint = point;
        m_GroundNormal = normal;
        const Matrix44& world = GetMatrix();
        bool walkable = m_GroundNormal.y > t.cosMaxGradient;
        if (!walkable) {
            // Steep: a ledge ahead, no higher than a step, is stepped onto as flat ground.
            const Vec3 wish = Row(world, 0) * m_ControlInput.movement.x + Row(world, 2) * m_ControlInput.movement.z;
            const float wishLength = Length(wish);
            // Tried only while walking into the slope; standing still or walking off it leaves it
            // steep.
            if (wishLength > 0.0f && Dot(wish, m_GroundNormal) < 0.0f) {
                const Vec3 ahead = m_Position + wish * (t.stepLength / wishLength);
                const Vec3 raised = ahead + Vec3{0.0f, t.stepHeight, 0.0f};
                Collider probe;
                probe.m_Query.Set(from, raised, 0.0f, 1.0f, 1.0f, 1.0f);
                probe.m_Query.m_TypeMask = kStepMask;
                // The way up to a point one step ahead and one step high must be clear.
                if (!WorldQueryManager::Instance().Collide(probe, this)) {
                    // Then a ray from there down to a step height below the feet must land on
                    // something walkable.
                    probe.m_Query.Set(raised, ahead - Vec3{0.0f, t.stepHeight, 0.0f}, 0.0f, 1.0f, 1.0f, 1.0f);
                    if (WorldQueryManager::Instance().Collide(probe, this) && probe.m_Query.m_Normal.y > t.cosMaxGradient) {
                        // Only the normal is replaced. The snap below still goes to the point that
                        // was hit, but the flat normal lets the new velocity run level instead of
                        // counting as a slope.
                        m_GroundNormal = {0.0f, 1.0f, 0.0f};
                        walkable = true;
                    }
                }
            }
        }
        if (walkable) {
            onGround = true;
            // Clearing the flag here makes one landing count once. The fall's speed is still in
            // m_Vel.y, which the run velocity overwrites further down.
            if (m_bDropping) {
                PlayEffect(PSFXT_JUMPLAND, kEffectFlags);
                m_bDropping = false;
                // The height of a fall from rest that ends at this speed.
                const float height = m_Vel.y * m_Vel.y * 0.05f;
                // Landing at speed 8 gives 64 * 0.05 = 3.2. With heights of 2 and 8 the fraction
                // is 1.2 / 6 = 0.2 of the punch strength; a fall beyond the upper height goes past
                // 1.
                if (height > t.minHeight) {
                    // Tuning with no range between the two heights makes every fall above the
                    // first a full one.
                    const float span = t.maxHeight - t.minHeight;
                    const float fraction = span > 0.0f ? (height - t.minHeight) / span : 1.0f;
                    DamageInfo damage(m_GroundPoint - Vec3{0.0f, 0.1f, 0.0f}, m_GroundNormal * -1.0f,
                                      m_GroundPoint, nullptr, 1.0f);
                    damage.m_Dir = m_GroundNormal * -1.0f;
                    damage.m_Intensity[DAMAGETYPE_PUNCH] = t.punchStrength * fraction;
                    LoseShield(1.001f, 0);
                    ApplyDamage(damage);
                }
            }
            Vec3 snap = m_GroundPoint - m_Position;
            // Onto a blocker the feet rise or sink at most half a radius per probe, and the player
            // counts as dropping until the rest is covered. Terrain is snapped to in full.
            if (m_PassMask != kTerrainPass && Length(snap) > maxStep) {
                snap = LimitLength(snap, maxStep);
                m_bDropping = true;
            }
            m_Position += snap;

            // The run axes are laid into the ground plane, so the player follows a slope at full
            // speed without leaving it or pressing into it.
            const Vec3 forward = Normalised(Cross(Row(world, 0), m_GroundNormal));
            const Vec3 right = Cross(m_GroundNormal, forward);
            const float speed = ((1.0f - m_DuckVal) * t.runSpeed + m_DuckVal * t.duckSpeed) * m_VelFactor;
            // On the ground the velocity is replaced, not accelerated. Gradual starts and stops
            // come from SmoothControls, which limits how fast the movement input changes.
            m_Vel = (right * m_ControlInput.movement.x + forward * m_ControlInput.movement.z) * speed;
            if (m_ControlInput.jump && !IsHoldingForeignWeapon()) {
                m_bDropping = true;
                m_Vel.y = t.jumpVelUp * m_VelFactor;
                PlayEffect(PSFXT_JUMPTAKEOFF, kEffectFlags);
            }
            const CollisionInfo& info = hit->GetCollisionInfo();
            if ((info.GetFlags() & kMovingFloorFlag) && info.GetHitPart() >= 0)
                if (auto* floor = dynamic_cast<ModelDetailDynamic*>(hit)) {
                    m_pFloorObject.Set(floor);
                    m_FloorObjectBoneNum = info.GetHitPart();
                    // Stored now so that the next frame can measure the bone's motion from here.
                    // Without a matrix there is nothing to compare with, and the floor is
                    // forgotten.
                    if (!FloorBoneMatrix(m_FloorObjectMatrix)) {
                        m_pFloorObject.Set(nullptr);
                        m_FloorObjectBoneNum = -1;
                    }
                }
        } else {
            // Too steep to stand on: out of the slope, no velocity into it, none up it.
            const float e = Dot(m_GroundPoint - m_Position, m_GroundNormal);
            if (e > 0.0f) m_Position += m_GroundNormal * e;
            // The speed into the slope. Taking it out leaves motion along the surface, which for a
            // player running at the slope can point upwards, so the uphill part is removed as
            // well.
            const float v = -Dot(m_Vel, m_GroundNormal);
            if (v > 0.0f) {
                m_Vel += m_GroundNormal * v;
                if (m_Vel.y > 0.0f) {
                    const Vec3 across = Normalised(Cross(m_GroundNormal, Vec3{0.0f, 1.0f, 0.0f}));
                    const Vec3 uphill = Normalised(Cross(across, m_GroundNormal));
                    const float up = Dot(m_Vel, uphill);
                    if (up > 0.0f) m_Vel -= uphill * up;
                }
            }
            // Recorded as a wall so that MoveAndCollide can recognise a slide and cap its speed.
            m_WallNormal = m_GroundNormal;
            m_bDropping = true;
        }
    }

    // Slot 0 holds the ground, slot 1 what the body touched, each keeping the first material of
    // the frame. Footsteps use slot 0 and contact damage reads both.
    if (!m_pContactSurface[0]) {
        m_pContactSurface[0] = material;
        m_ContactPoint[0] = point;
    }
    return onGround;
}

bool AIPlayer::PushOutBody() {
    // Tests the spheres from the feet up and deals with the first that touches. False means the
    // body had to be pushed, so the caller probes and tests again; true means nothing stands in
    // the way or no push can be worked out.
    const float radius = s_Spheres.radius;
    const float maxStep = radius * 0.5f;
    const bool ducked = m_ControlInput.duck && m_DuckVal > 0.999f;
    // The shorter column counts only when fully ducked with the key still held. Once the key is
    // released the upper spheres are tested too, which is how a low ceiling is noticed before the
    // player rises.
    const int top = std::min(ducked ? s_Spheres.duckTop : s_Spheres.standTop, int(s_Spheres.heights.size()) - 1);
    for (int i = 0; i <= top; ++i) {
        const Vec3 centre = m_Position + Vec3{0.0f, s_Spheres.heights[size_t(i)], 0.0f};
        WorldObject* hit = Query(centre, centre, radius - 0.001f, m_PassMask, this);
        if (!hit) continue;
        const Vec3 point = m_pCollider->m_Query.m_Contact;
        const Vec3 normal = m_pCollider->m_Query.m_Normal;
        const ResourceMaterial* material = HitMaterial(*m_pCollider, hit);
        bool free = true;
        if (i > s_Spheres.duckTop && m_DuckVal > 0.999f && !m_ControlInput.duck) {
            // Ducked under something: the player cannot stand up here.
            m_bDuckControl = true;
        } else {
            const Vec3 d = point - centre;
            const float l = Length(d);
            free = false;
            // A contact at the centre gives no direction to push in, and one beyond the radius no
            // depth. The player is stopped and the sphere counts as free.
            if (l < 0.001f || l > radius) {
                m_Vel = {0, 0, 0};
                return true;
            }
            const Vec3 out = d * (1.0f / l);
            if (m_bDropping) {
                // The length is negative, so the push is away from the contact and leaves a gap of
                // 0.01: radius 0.4 and distance 0.35 give -0.06, moving the centre to 0.41.
                const Vec3 push = LimitLength(out * (l - radius - 0.01f), maxStep);
                m_Position += push;
                const float pp = Dot(push, push);
                if (pp > 0.0f) {
                    const float upBefore = m_Vel.y;
                    // Removes the velocity along the push and keeps the rest, so a falling player
                    // slides down a wall. The line below stops the correction from adding upward
                    // speed.
                    m_Vel -= push * (Dot(push, m_Vel) / pp);
                    m_Vel.y = std::min(m_Vel.y, upBefore);
                }
            } else {
                // Standing: pushed along the ground, never up or down it.
                const Vec3 along = Normalised(d - m_GroundNormal * Dot(d, m_GroundNormal));
                // The cosine between the ground direction and the contact. Moving along the ground
                // clears less per unit, so the distance is divided by it: 0.06 at c = 0.5 becomes
                // 0.12. A contact straight above or below gives 0 and no push.
                const float c = Dot(along, out);
                if (c > 0.0f) m_Position += LimitLength(along * ((l - radius - 0.01f) / c), maxStep);
            }
            if (hit == m_pPushingObject.Get()) m_bCrushed = true;
        }
        if (!m_pContactSurface[1]) {
            m_pContactSurface[1] = material;
            m_ContactPoint[1] = point;
        }
        m_WallNormal = normal;
        return free;
    }
    return true;
}

void AIPlayer::ApplyContactDamage(float dt) {
    const Vec3 centre = GetWorldBox().GetCentre();
    const SerialPointer<AIPlayer> self(this);
    for (size_t k = 0; k < m_pContactSurface.size(); ++k) {
        const ResourceMaterial* material = m_pContactSurface[k];
        if (!material) continue;
        for (int type = 0; type < DamageInfo::kIntensityCount; ++type) {
            const float rate = material->GetDamagingRate(type);
            // Written this way round so that a NaN rate is skipped too. Rates are per second,
            // hence the product with dt below.
            if (!(rate > 0.0f)) continue;
            DamageInfo damage(m_ContactPoint[k], {0, 0, 0}, centre, nullptr, 1.0f);
            damage.m_Intensity[type] = rate * dt;
            ApplyDamage(damage);
            if (!self.Get()) return;
        }
    }
}

void AIPlayer::PlayFootstep() {
    const ResourceMaterial* material = m_pContactSurface[0];
    if (!material) return;
    if (ResourceSound* sound = material->GetRandomPlayerFootstep()) PlaySound(sound, kFootstepPriority, 0.0);
}

void AIPlayer::PlayEffect(int index, uint32_t flags) {
    if (index < 0 || index >= int(m_Sounds.effects.size())) return;
    Play(m_Sounds.effects[size_t(index)], flags, kEffectPriority, true);
}

// The box starts at the feet and shrinks from the top as the player ducks. Outside the running
// phase the base class's bounds are used instead.
void AIPlayer::UpdateBounds() {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) {
        AIHuman::UpdateBounds();
        return;
    }
    const MovementTuning& t = Movement();
    const float r = s_Spheres.radius;
    const float height = (1.0f - m_DuckVal) * t.heightStand + m_DuckVal * t.heightDuck;
    GetWorldBox().Set({m_Position.x - r, m_Position.y, m_Position.z - r},
                      {m_Position.x + r, m_Position.y + height, m_Position.z + r});
}

// ---- Ladders ----------------------------------------------------------------------------------------

Vec3 AIPlayer::LadderFacePoint(const AIMarkerBox& ladder) {
    AABoundingBox box = ladder.GetWorldBox();
    const Vec3& facing = ladder.GetFacing();
    Vec3 point = box.GetCentre();
    // 0.707 is the cosine of 45 degrees: the point moves to the box side the ladder mostly faces,
    // along x or z. A ladder facing neither keeps the centre.
    if (std::fabs(facing.x) > 0.707f)
        point.x = facing.x > 0.0f ? box.GetMax().x : box.GetMin().x;
    else if (std::fabs(facing.z) > 0.707f)
        point.z = facing.z > 0.0f ? box.GetMax().z : box.GetMin().z;
    return point;
}

// Only notes the ladder; Process switches to ClimbLadder on the next frame while m_pLadder is set.
// The first ladder that fits is taken.
void AIPlayer::FindLadder() {
    std::vector<MarkerBoxEntry*> boxes;
    const AABoundingBox body = GetWorldBox();
    if (!WorldQueryManager::Instance().FindMarkerBoxes(boxes, AIMBT_LADDER, body)) return;
    const Vec3 forward = Row(GetMatrix(), 2);
    for (MarkerBoxEntry* entry : boxes) {
        auto* ladder = dynamic_cast<AIMarkerBox*>(entry);
        if (!ladder) continue;
        Vec3 towards = LadderFacePoint(*ladder) - m_Position;
        towards.y = 0.0f;
        towards = Normalised(towards);
        const float top = ladder->GetWorldBox().GetMax().y;
        // Getting on from above: moving towards a ladder whose top lies between the player's feet
        // and head, whichever way the player looks.
        const bool approaching = Dot(towards, m_Vel) > 0.0f && top > body.GetMin().y && top < body.GetMax().y;
        // Getting on from the front: within 45 degrees of looking at the ladder, and looking
        // against its facing.
        const bool facing = Dot(towards, forward) > 0.707f && Dot(ladder->GetFacing(), forward) < -0.707f;
        if (approaching || facing) {
            m_pLadder.Set(ladder);
            return;
        }
    }
}

void AIPlayer::ClimbLadder() {
    const GameTime* clock = GameTime::GetSessionClock();
    if (!clock) return;
    ClimbLadder(clock->GetGameTime(), float(clock->GetStep()));
}

void AIPlayer::ClimbLadder(double now, float dt) {
    AIMarkerBox* ladder = m_pLadder.Get();
    if (!ladder) {
        // The ladder went: the player walks on.
        m_pLadder.Set(nullptr);
        MoveAndCollide(now, dt);
        return;
    }
    const MovementTuning& t = Movement();
    // A copy, because the body is turned below and the velocity on leaving still uses the axes
    // from the frame's start.
    const Matrix44 world = GetMatrix();
    const Vec3 facing = ladder->GetFacing();
    // -1 when looking straight at the rungs, 1 when looking straight away; s is the sideways part,
    // which gives the direction to turn in.
    const float a = Dot(facing, Row(world, 2));
    const float s = -Dot(facing, Row(world, 0));
    // Looking away from the rungs turns the player round at the full rate; straight away (no
    // side to turn to) it turns one way rather than dividing by nothing.
    float turn = s;
    if (a > 0.0f) turn = s < 0.0f ? -1.0f : 1.0f;
    turn *= dt * 2.0f;

    const Vec3 angles = GetAngles();
    float heading = angles.y;
    // The turn towards the rungs takes the place of the player's sideways look; only the pitch is
    // still under control.
    LookAt(m_ControlInput.look.x, turn, kLadderPitchLimit, heading);

    const Vec3 line = LadderFacePoint(*ladder) + facing * 0.5f;
    // Closes the gap to the line at ten times its size per second: 0.2 away gives speed 2, and
    // after 0.05 s half the gap is left. No collision test is made while climbing.
    m_Vel.x = (line.x - m_Position.x) * 10.0f;
    m_Vel.z = (line.z - m_Position.z) * 10.0f;
    // Facing the rungs (a = -1), forward input climbs at half the run speed. Looking away changes
    // the sign of a, so the same input climbs down.
    m_Vel.y = t.runSpeed * m_ControlInput.movement.z * a * m_VelFactor * -0.5f;
    if (!Finite(m_Vel)) m_Vel = {0, 0, 0};
    const Vec3 position = m_Position + m_Vel * dt;

    m_StepDistance += dt * std::fabs(m_Vel.y);
    if (m_StepDistance > kLadderStride) {
        PlayEffect(m_bLadderRightFoot ? PSFXT_FOOTFALLLADDERR : PSFXT_FOOTFALLLADDERL, kEffectFlags);
        m_bLadderRightFoot = !m_bLadderRightFoot;
        m_StepDistance -= kLadderStride;
    }

    m_ViewMatrix = MatrixRotationYawPitchRoll(heading, m_ViewPitch, 0.0f);
    // The eye sits half a unit along the view's own up axis above a point 1.25 over the feet: 1.75
    // high when level, shifting as the player looks up or down.
    const Vec3 up = Row(m_ViewMatrix, 1);
    m_ViewMatrix.m[3][0] = position.x + up.x * 0.5f;
    m_ViewMatrix.m[3][1] = position.y + up.y * 0.5f + 1.25f;
    m_ViewMatrix.m[3][2] = position.z + up.z * 0.5f;

    SetPosition(position);
    SetRotation(angles.x, heading, angles.z);
    PassWaypoints();
    UpdateWeapon(now, dt);

    const AABoundingBox& box = ladder->GetWorldBox();
    const bool jump = m_ControlInput.jump;
    // Each end releases only a player moving out through it, so one who has just got on at the top
    // and climbs down is not dropped at once.
    if (jump || (m_Vel.y < 0.0f && position.y < box.GetMin().y) || (m_Vel.y > 0.0f && position.y > box.GetMax().y)) {
        m_pLadder.Set(nullptr);
        // Leaves at half the run speed in the direction of the movement input, replacing the pull
        // towards the line; a jump adds its upward speed to that.
        m_Vel = (Row(world, 2) * m_ControlInput.movement.z + Row(world, 0) * m_ControlInput.movement.x) *
                (t.runSpeed * m_VelFactor * 0.5f);
        if (jump) m_Vel.y += t.jumpVelUp * m_VelFactor;
    }
}

/*
 * Flies a craft along segments between two keys, each with a time, a matrix and a velocity. Once
 * the clock passes key 1, Process calls ApplyNextSpecialMode, which makes the requested mode
 * current and runs its enter step; that step writes a new key 1 and may name the mode to follow.
 * Process then moves the craft along the segment, poses the model by the progress made and updates
 * dust and sounds. An enter step that cannot build a segment, for lack of waypoints for instance,
 * stops the craft's processing. Mode, keys, speed and dust ring go into quick saves.
 */
#include "ai/vehicles/AIFlyingVehicle.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntityGeometry.h"
#include "ai/AIRules.h"
#include "ai/AIStateMatrix.h"
#include "ai/AIWaypoint.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "models/ResourceObjectAnimation.h"
#include "models/animation/Animation.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "particles/systems/ParticleSystemDustRing.h"
#include "particles/materials/ResourceMaterial.h"
#include "particles/effects/ResourceObjectSFXFlyingVehicle.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIFlyingVehicle);

using aigeometry::Normalised;
using aigeometry::Row;
using aigeometry::SetRow;

namespace {

constexpr uint32_t kLoopFlags = play_flags::kPlayBeside | play_flags::kLoop;  // 0x109
constexpr uint32_t kOnceFlags = play_flags::kPlayBeside;                      // 9
// Bullets, objects, the player, sight and the fence.
constexpr uint32_t kCollisionFlags = COLTYPE_BULLET | COLTYPE_OBJECT | COLTYPE_PLAYER | COLTYPE_SIGHT | COLTYPE_EFENCE;
// Used only by the plain flying vehicle; AIDropship overrides SetFlightSpeed with tuned values.
constexpr float kSpeedPerNumber = 50.0f;

const char* const kDesSpeed = "m_DesSpeed";
const char* const kMode = "m_FVSpecialMode";
const char* const kNextMode = "m_NextFVSpecialMode";
const char* const kDustRing = "m_pDustRing";

// Matrices here keep right, up and forward in rows 0 to 2 and the position in row 3.
Vec3 Position(const Matrix44& m) {
    return Row(m, 3);
}

// The horizontal part, made unit; false when it has none.
bool Flat(const Vec3& v, Vec3& out) {
    return Normalised({v.x, 0.0f, v.z}, out);
}

// Takes the pointer by reference and clears it, so the owner is not left with a returned sound.
// Stopping is skipped when the manager or the playable no longer exists.
void ReturnSound(AudioPlayable*& playable) {
    if (!playable) return;
    if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance())
        if (AudioPlayable::FindLive(playable)) manager->Stop(playable);
    AudioPlayableManager::ReturnToResource(playable);
    playable = nullptr;
}

// The sound members are plain pointers, so they pass through this check before use.
AudioPlayable* Live(AudioPlayable* playable) {
    return AudioPlayable::FindLive(playable);
}

// Relies on NONE and ACCEL being the first and last modes of a gapless enum. A mode added after
// ACCEL would be refused from quick saves until this range is widened.
bool ValidMode(int mode) {
    return mode >= AIFVSM_NONE && mode <= AIFVSM_ACCEL;
}

}  // namespace

// ---- AIVehicle ------------------------------------------------------------------------------------

bool AIVehicle::IsA(eAITypeID type) const {
    // Ends the chain of IsA calls that starts in the most derived craft.
    return type == AITYPEID_VEHICLE || type == AITYPEID_ENTITY;
}

// ---- Life -----------------------------------------------------------------------------------------

AIFlyingVehicle::AIFlyingVehicle() {
    SetOwner(this);
}

AIFlyingVehicle::~AIFlyingVehicle() {
    // Only during play is the ring deleted here; in other phases the reference is merely dropped.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING)
        if (ParticleSystemDustRing* ring = m_pDustRing.Get()) delete ring;
    m_pDustRing.Set(nullptr);
    // The list holds the addresses of the members, which lets ReturnSound clear the members
    // themselves.
    for (AudioPlayable** sound : {&m_Engine, &m_Hover, &m_Ascend, &m_Descend, &m_FlyBy}) ReturnSound(*sound);
}

bool AIFlyingVehicle::IsA(eAITypeID type) const {
    return type == AITYPEID_FLYINGVEHICLE || AIVehicle::IsA(type);
}

// A null model changes nothing, not even the visibility. The render model is set even when the
// object already has this model.
void AIFlyingVehicle::WearModel(ResourceObjectModel* model, bool visible) {
    if (!model) return;
    if (GetModel() != model) SetModel(model);
    GetRenderInstance()->SetModel(model->GetRenderModel());
    GetRenderInstance()->SetVisible(visible);
}

void AIFlyingVehicle::SetFlightSpeed(int32_t speed) {
    // Speed 3 gives 150 units a second.
    m_DesSpeed = float(speed) * kSpeedPerNumber;
}

void AIFlyingVehicle::SetEffectResource(ResourceObjectSFXFlyingVehicle* resource) {
    // Null is ignored, so a set once given is not lost when a later lookup finds none.
    if (resource) m_EffectResource.Reset(resource);
}

ResourceObjectSFXFlyingVehicle* AIFlyingVehicle::GetEffectResource() const {
    return m_EffectResource.Get();
}

ParticleSystemDustRing* AIFlyingVehicle::GetDustRing() const {
    return m_pDustRing.Get();
}

// ---- Properties -----------------------------------------------------------------------------------

void AIFlyingVehicle::DeclareVariables() {
    AIVehicle::DeclareVariables();
    // Current values serve as defaults. The group is locked after its last member; WriteQuickSave
    // opens it for the time it needs.
    auto* group = new PQVariableSet(kQuickSaveGroup);
    GetVariableSet()->Add(group);
    AIFlyerTwoStateMatrix::DeclareQuickSave(group);
    group->Add(new PQVariableFloat(kDesSpeed, m_DesSpeed));
    group->Add(new PQVariableEnum<eAIFlyingVehicleSpecialMode>(kMode, m_FVSpecialMode));
    group->Add(new PQVariableEnum<eAIFlyingVehicleSpecialMode>(kNextMode, m_NextFVSpecialMode));
    group->Add(new PQVariableAbstractRef(kDustRing));
    group->SetLocked(kVariableValueLocked);
}

void AIFlyingVehicle::ReadVariables() {
    AIVehicle::ReadVariables();
    // A missing group arrives in ReadQuickSave as null and leaves the craft's state as it is.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ && !IsDummy())
        ReadQuickSave(FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup));
}

void AIFlyingVehicle::WriteVariables() {
    AIVehicle::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE && !IsDummy())
        WriteQuickSave(FindMember<PQVariableSet>(GetVariableSet(), kQuickSaveGroup));
}

void AIFlyingVehicle::WriteQuickSave(PQVariableSet* group) {
    if (!group) return;
    group->SetLocked(0);
    AIFlyerTwoStateMatrix::WriteQuickSave(group);
    if (auto* v = FindMember<PQVariableFloat>(group, kDesSpeed)) v->SetValue(m_DesSpeed);
    if (auto* v = FindMember<PQVariableEnum<eAIFlyingVehicleSpecialMode>>(group, kMode)) v->SetValue(m_FVSpecialMode);
    if (auto* v = FindMember<PQVariableEnum<eAIFlyingVehicleSpecialMode>>(group, kNextMode))
        v->SetValue(m_NextFVSpecialMode);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kDustRing)) v->Set(m_pDustRing.Get(), true);
    group->SetLocked(kVariableValueLocked);
}

void AIFlyingVehicle::ReadQuickSave(PQVariableSet* group) {
    if (!group) return;
    AIFlyerTwoStateMatrix::ReadQuickSave(group);
    // A value that is not finite is dropped, since it would spread into the key velocities and
    // travel times.
    if (auto* v = FindMember<PQVariableFloat>(group, kDesSpeed); v && std::isfinite(v->Get())) m_DesSpeed = v->Get();
    // A mode outside the table keeps the one the craft has.
    if (auto* v = FindMember<PQVariableEnum<eAIFlyingVehicleSpecialMode>>(group, kMode); v && ValidMode(v->GetIndex()))
        m_FVSpecialMode = eAIFlyingVehicleSpecialMode(v->GetIndex());
    if (auto* v = FindMember<PQVariableEnum<eAIFlyingVehicleSpecialMode>>(group, kNextMode);
        v && ValidMode(v->GetIndex()))
        m_NextFVSpecialMode = eAIFlyingVehicleSpecialMode(v->GetIndex());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kDustRing))
        m_pDustRing.Set(ObjectRegistry::Instance().FindLiveAs<ParticleSystemDustRing>(v->GetTargetAs<Abstract>()));
}

// ---- World ----------------------------------------------------------------------------------------

void AIFlyingVehicle::UpdateBounds() {
    AIVehicle::UpdateBounds();
    // During play the pose belongs to Process; in other phases the model is put at the start of
    // its landing clip, the pose used for cruising.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) return;
    BeforeModelSetup();
    Pose(GetLandingAnimation(), 0.0f);
}

void AIFlyingVehicle::StartInPlay() {
    Matrix44 placed = GetMatrix();
    if (GetMode() == AIMODE_STILL) {
        // For a parked craft the fits are tried in order and the first success wins: the ground
        // under a box, the ground under a ray, then the waypoint segment. If all fail, the craft
        // stays where it was placed.
        Matrix44 fitted;
        if (ComputeGroundMatrix(fitted, kGroundHalfExtent, kGroundHalfExtent, &placed) ||
            ComputeGroundMatrixByRay(fitted, &placed, kGroundRayDistance) || SnapToWaypointSegment(fitted, &placed))
            placed = fitted;
        SetMatrix(placed);
    }
    // Must precede the velocity below, which uses m_DesSpeed. The call is virtual, so a dropship
    // gets its tuned slow speed.
    SetFlightSpeed(1);
    if (IsActive()) {
        // Forward at the desired speed when moving, zero in any other mode.
        const Vec3 velocity = Row(placed, 2) * (m_DesSpeed * (GetMode() == AIMODE_MOVING ? 1.0f : 0.0f));
        // Both keys get the same time, just before now. The first Process therefore finds the
        // segment over and applies the next mode at once.
        const double past = StateMatrixGameTime() - kShortestSegment;
        SetKey(0, past, placed, velocity);
        SetKey(1, past, placed, velocity);
    }
    // Comes last; AIDropshipGrunt::StartInPlay hides the craft again after this call.
    GetRenderInstance()->SetVisible(true);
}

void AIFlyingVehicle::BuildCollidables() {
    BeforeModelSetup();
    CollisionInfo& collision = GetCollisionInfo();
    // The three nearer levels collide by polygon, the last by bounding box only.
    for (int level = 0; level < 3; ++level) collision.SetCollidable(level, COLLIDABLE_POLYGON, 1.0f);
    collision.SetCollidable(3, COLLIDABLE_BOUNDINGBOX, 1.0f);
    collision.SetAutoRanges();
    collision.SetFlags(kCollisionFlags);
    // The sound is made once and kept across rebuilds. Its range is stored beside it for
    // FlyByCheck.
    if (!Live(m_FlyBy)) {
        m_FlyBy = nullptr;
        if (ResourceSound* sound = GetFlyBySound()) {
            m_FlyBy = sound->CreatePlayable();
            m_FlyByRange = sound->GetMaxDistance();
        }
    }
}

void AIFlyingVehicle::ApplyDamage(DamageInfo& damage) {
    // Names WorldObjectModel directly, so an override in a class between the two would be
    // bypassed.
    WorldObjectModel::ApplyDamage(damage);
}

Matrix44 AIFlyingVehicle::GetViewMatrix(bool chase) const {
    Matrix44 view = GetMatrix();
    const Vec3 up = Row(view, 1), forward = Row(view, 2), position = Row(view, 3);
    if (!chase) {
        SetRow(view, 3, position + forward * 3.5f + up * 2.5f);
        return view;
    }
    // The chase view sits 12 units up and 12 back, and is tilted 30 degrees downwards: 0.866 and
    // 0.5 are the cosine and sine. The right row stays, because the tilt turns about it.
    SetRow(view, 3, position + up * 12.0f - forward * 12.0f);
    SetRow(view, 1, up * 0.866f + forward * 0.5f);
    SetRow(view, 2, forward * 0.866f - up * 0.5f);
    return view;
}

// ---- Sounds ---------------------------------------------------------------------------------------

void AIFlyingVehicle::MakeSounds() {
    ResourceObjectSFXFlyingVehicle* set = GetEffectResource();
    if (!set) return;
    // Each slot is a reference to a member, so filling a slot in the loop fills m_Engine, m_Hover,
    // m_Ascend or m_Descend.
    const struct {
        AudioPlayable*& slot;
        ResourceSound* sound;
    } slots[] = {{m_Engine, set->GetSoundEngine()},
                 {m_Hover, set->GetSoundHover()},
                 {m_Ascend, set->GetSoundAscend()},
                 {m_Descend, set->GetSoundDescend()}};
    for (const auto& entry : slots) {
        if (entry.slot && !Live(entry.slot)) entry.slot = nullptr;
        // A sound the set lacks is asked for again next frame.
        if (!entry.slot && entry.sound) entry.slot = entry.sound->CreatePlayable();
    }
}

void AIFlyingVehicle::PlaySound(AudioPlayable* playable, uint32_t flags, bool withSource) {
    // A sound already playing is left alone, which lets callers ask for a loop every frame without
    // restarting it.
    if (!GetEffectResource() || !Live(playable) || playable->IsPlaying()) return;
    AudioPlayableManager::Instance().Play(playable, flags, withSource ? this : nullptr, 0);
}

void AIFlyingVehicle::PlayEngineSound() {
    PlaySound(m_Engine, kLoopFlags, true);
}

void AIFlyingVehicle::PlayHoverSound() {
    PlaySound(m_Hover, kLoopFlags, true);
}

// Runs at the end of each Process, so the loop starts and stops with the mode and the enter steps
// need not handle it.
void AIFlyingVehicle::KeepHoverSound() {
    const bool hovering = m_FVSpecialMode == AIFVSM_OLDHOVER || m_FVSpecialMode == AIFVSM_LOITER ||
                          m_FVSpecialMode == AIFVSM_LOITERMOVE;
    if (hovering) {
        PlayHoverSound();
    } else if (Live(m_Hover) && m_Hover->IsPlaying()) {
        if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) manager->Stop(m_Hover);
    }
}

void AIFlyingVehicle::PlayAscendSound() {
    PlaySound(m_Ascend, kOnceFlags, true);
}

void AIFlyingVehicle::PlayDescendSound() {
    PlaySound(m_Descend, kOnceFlags, true);
}

void AIFlyingVehicle::OnProcessActiveChanged(bool active) {
    if (active) {
        PlaySound(m_Engine, kLoopFlags, false);
    } else if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) {
        // Only the loops are stopped; ascend, descend and fly-by sounds end by themselves.
        for (AudioPlayable* loop : {m_Engine, m_Hover})
            if (Live(loop)) manager->Stop(loop);
    }
    AIVehicle::OnProcessActiveChanged(active);
}

// Called when no further segment can be built, or when the craft has landed.
void AIFlyingVehicle::StopProcessing() {
    SetActive(false);
    if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance())
        for (AudioPlayable* loop : {m_Engine, m_Hover})
            if (Live(loop)) manager->Stop(loop);
}

void AIFlyingVehicle::FlyByCheck(const Vec3& before) {
    if (!Live(m_FlyBy)) return;
    const Vec3 position = GetMatrixPosition();
    // The position is refreshed before the early returns below, so a fly-by sound already playing
    // keeps moving with the craft.
    if (AudioPlayable3DExtended* placed = m_FlyBy->GetInterface3D()) placed->SetPosition(position);
    if (m_FlyBy->IsPlaying() || m_FVSpecialMode != AIFVSM_NONE || GetMode() != AIMODE_MOVING) return;
    const double step = StateMatrixFrameStep();
    AudioManager* audio = AudioManager::FindInstance();
    AudioListener* listener = audio ? audio->GetListener() : nullptr;
    // The frame step is a divisor below, so a zero step must leave here.
    if (!(step > 0.0) || !listener) return;
    // Velocity comes from the distance really covered in this frame. At 100 units a second the
    // point ahead is 50 away: a listener 30 ahead lies between the craft and that point, and the
    // sound starts if 20 is within range. One 60 ahead has to wait.
    const Vec3 velocity = (position - before) * float(1.0 / step);
    const Vec3 ahead = position + velocity * 0.5f;
    const Vec3 ear = listener->GetPosition();
    // The craft passes the listener within the next half second, near enough to be heard.
    if (Vec3Length(ahead - ear) < m_FlyByRange && Vec3Dot(ear - position, velocity) > 0.0f &&
        Vec3Dot(ahead - ear, velocity) > 0.0f)
        AudioPlayableManager::Instance().Play(m_FlyBy, kOnceFlags, nullptr, 0);
}

// ---- Downdraft ------------------------------------------------------------------------------------

void AIFlyingVehicle::Downdraft() {
    // The ring is made on first use and kept, even if this frame finds no ground.
    ParticleSystemDustRing* ring = m_pDustRing.Get();
    if (!ring) {
        ring = new ParticleSystemDustRing;
        m_pDustRing.Set(ring);
    }
    const float length = airules::Tuning(kRayLengthValue);
    // Also protects the division by the ray's length further down.
    if (!(length > 0.0f)) return;
    const Matrix44& m = GetMatrix();
    const Vec3 from = Row(m, 3);
    // The ray follows the craft's own down axis, so a banked craft blows its dust to the side.
    const Vec3 to = from - Row(m, 1) * length;
    Collider ray;
    ray.m_Query.m_TypeMask = COLTYPE_TERRAIN;
    ray.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
    if (!WorldQueryManager::Instance().Collide(ray, this)) return;
    const ResourceMaterial* material = ray.m_Query.m_HitMaterial;
    // The ground's material decides the dust; a material without a dust ring resource raises none.
    auto* resource = material ? dynamic_cast<ResourceParticleDustRing*>(material->GetDustRingParticleResource()) : nullptr;
    if (!resource) return;
    // 1 at the craft, 0 at the ray's end.
    const float strength = 1.0f - Vec3Length(ray.m_Query.m_Contact - from) / Vec3Length(to - from);
    ring->SetResource(resource);
    // With a ray of 40 and ground 10 away the strength is 1 - 10 / 40 = 0.75.
    ring->Start(ray.m_Query.m_Contact, ray.m_Query.m_Normal, strength);
}

// ---- Animation ------------------------------------------------------------------------------------

void AIFlyingVehicle::Pose(ResourceObjectAnimationSet* animation, float fraction) {
    if (!animation || animation->GetAnimationCount() <= 0) return;
    // Only the first clip of a set is used.
    ResourceObjectAnimation* clip = animation->GetAnimation(0);
    if (!clip) return;
    // Progress can pass 1 when a frame overruns its segment, so it is held to the clip. Half of a
    // 4-second clip is evaluated at 2 seconds.
    const float at = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    RenModelInstance& instance = *GetRenderInstance();
    instance.MarkPartMatricesStale();
    clip->GetPlayback().Evaluate(instance, at * clip->GetLength());
}

// ---- Geometry -------------------------------------------------------------------------------------

double AIFlyingVehicle::TravelTime(const Vec3& d, const Vec3& v0, const Vec3& v1, float meanSpeed, float a,
                                   float b) {
    // Estimates the time once from the velocity at each end and averages the two. An estimate is
    // the length divided by a times the speed along the path plus b times the mean speed. For 100
    // units from rest to 50, with mean 25, a 0.25 and b 0.75, that is 100 / 18.75 = 5.33 and 100 /
    // 31.25 = 3.2, so about 4.27 seconds.
    const float length = Vec3Length(d);
    if (!(length > 0.0f) || !std::isfinite(length)) return kShortestSegment;
    const Vec3 n = d / length;
    const double l2 = double(length) * double(length);
    const double fallback = double(length) / std::max(double(meanSpeed), 1.0);
    auto half = [&](const Vec3& v) {
        const double denominator = double(Vec3Dot(d, v * a + n * (b * meanSpeed)));
        // An end velocity pointing backwards can make the divisor zero or negative; length over
        // mean speed is used then, with the mean held to at least 1.
        return denominator > 0.0 && std::isfinite(denominator) ? l2 / denominator : fallback;
    };
    const double time = 0.5 * (half(v0) + half(v1));
    // The lower bound keeps key 1 later than key 0.
    return std::isfinite(time) ? std::max(time, kShortestSegment) : kShortestSegment;
}

// forward must be a unit vector. When it points straight up or down the cross product vanishes,
// and the right axis is taken from the fallback.
Matrix44 AIFlyingVehicle::FrameFromForward(const Vec3& forward, const Vec3& position, const Matrix44& fallback) {
    Vec3 right;
    if (!Normalised(Vec3Cross({0, 1, 0}, forward), right)) right = Row(fallback, 0);
    return aigeometry::FromRows(right, Vec3Cross(forward, right), forward, position);
}

Vec3 AIFlyingVehicle::Heading(const Vec3& from, const Vec3& to, const Matrix44& fallback) {
    Vec3 h;
    // Tries the horizontal direction between the points, then the fallback's forward; when both
    // are vertical or empty, world z is used.
    if (Flat(to - from, h) || Flat(Row(fallback, 2), h)) return h;
    return {0, 0, 1};
}

// Gives the direction in which to pass through a waypoint, halfway between the incoming and
// outgoing legs. Legs along x and then z give (0.707, 0, 0.707). If the craft is already at the
// point the previous heading replaces the first leg, and a missing second leg repeats the first.
Vec3 AIFlyingVehicle::Bisector(const Vec3& from, const Vec3& at, const Vec3& next, const Matrix44& fallback,
                               bool level) {
    const Vec3 previous = Row(fallback, 2);
    Vec3 n1, n2, g;
    if (!Normalised(at - from, n1)) n1 = previous;
    if (!Normalised(next - at, n2)) n2 = n1;
    Vec3 sum = n1 + n2;
    if (level) sum.y = 0.0f;
    if (Normalised(sum, g)) return g;
    // Two legs that turn straight back have no bisector: the craft keeps its heading.
    return level ? Heading(at, next, fallback) : previous;
}

// h must be a horizontal unit vector, or the frame's rows are not perpendicular. Without a ground
// fit the frame stays level at the given point.
Matrix44 AIFlyingVehicle::LandingFrame(const Vec3& at, const Vec3& h) {
    Matrix44 frame = aigeometry::FromRows({h.z, 0, -h.x}, {0, 1, 0}, h, at);
    Matrix44 fitted;
    if (ComputeGroundMatrix(fitted, kGroundHalfExtent, kGroundHalfExtent, &frame)) frame = fitted;
    // Raised along the frame's own up axis, so on a slope the craft stands off at right angles to
    // the ground.
    SetRow(frame, 3, Row(frame, 3) + Row(frame, 1) * kLandingRest);
    return frame;
}

// Not clamped: between keys at 10 and 14 the time 11 gives 0.25, and 15 gives 1.25. Keys without a
// span count as finished.
float AIFlyingVehicle::SegmentProgress(double now) const {
    const double t0 = GetKeyTime(0), t1 = GetKeyTime(1);
    if (!(t1 - t0 > 0.0)) return 1.0f;
    return float((now - t0) / (t1 - t0));
}

// ---- Mode machine ---------------------------------------------------------------------------------

void AIFlyingVehicle::Descend() {
    // Only a request, taken up when the current segment ends. Deceleration then leads on to
    // descent and loitering by itself.
    m_NextFVSpecialMode = AIFVSM_DECEL;
}

void AIFlyingVehicle::Ascend() {
    m_NextFVSpecialMode = AIFVSM_ASCEND;
    // Sound and pilot line start with the request; the climb waits for the segment to end.
    PlayAscendSound();
    OnAscend();
}

void AIFlyingVehicle::HoverMoveToWaypoint() {
    // Ignored in other modes, so a cruising craft cannot be pulled into a hover move.
    if (m_FVSpecialMode == AIFVSM_DESCEND || m_FVSpecialMode == AIFVSM_LOITER || m_FVSpecialMode == AIFVSM_LOITERMOVE)
        m_NextFVSpecialMode = AIFVSM_LOITERMOVE;
}

void AIFlyingVehicle::ApplyNextSpecialMode() {
    // The keys move on only when the segment is over. Called earlier, as Takeoff may do, the enter
    // step starts from the key 0 already in place.
    if (StateMatrixGameTime() >= GetKeyTime(1)) {
        // Looks at the mode that is ending, so it must come before the assignment below. A craft
        // that held its place has not reached another waypoint, and advancing would skip one.
        const bool holding = m_FVSpecialMode == AIFVSM_OLDHOVER || m_FVSpecialMode == AIFVSM_OLDLANDED ||
                             m_FVSpecialMode == AIFVSM_LOITER;
        if (GetMode() == AIMODE_MOVING && !holding) AdvanceWaypoint();
        ShiftKeys();
    }
    m_FVSpecialMode = m_NextFVSpecialMode;
    // Cleared before the switch, because enter steps store the mode to follow here; clearing
    // afterwards would break chains such as DECEL, DESCEND, LOITER.
    m_NextFVSpecialMode = AIFVSM_NONE;
    bool entered = true;
    switch (m_FVSpecialMode) {
        // Plain cruising reuses the acceleration step for each leg to the next waypoint.
        case AIFVSM_NONE:
            if (GetMode() == AIMODE_MOVING)
                entered = EnterAccel();
            else
                entered = false;
            break;
        case AIFVSM_OLDLANDING: entered = EnterOldLanding(); break;
        case AIFVSM_OLDLANDED:
            // No new segment is built, and reporting that as not entered ends processing for the
            // landed craft.
            SetMode(AIMODE_STILL);
            // The craft rests on the landing key, however the last frame left it.
            SetMatrix(GetKeyMatrix(0));
            entered = false;
            break;
        case AIFVSM_OLDTAKEOFF:
            entered = EnterOldTakeoff();
            if (entered) PlaySound(m_Engine, kLoopFlags, false);
            break;
        case AIFVSM_OLDFLYTOHOVER: entered = EnterOldFlyToHover(); break;
        case AIFVSM_OLDHOVER: entered = EnterOldHover(); break;
        case AIFVSM_OLDHOVERTOLAND: entered = EnterOldHoverToLand(); break;
        case AIFVSM_DECEL: entered = EnterDecel(); break;
        case AIFVSM_DESCEND: entered = EnterDescend(); break;
        case AIFVSM_LOITER: entered = EnterLoiter(); break;
        case AIFVSM_LOITERMOVE: entered = EnterLoiterMove(); break;
        case AIFVSM_ASCEND: entered = EnterAscend(); break;
        case AIFVSM_ACCEL: entered = EnterAccel(); break;
    }
    if (!entered) StopProcessing();
}

void AIFlyingVehicle::Process() {
    // Taken before anything moves the craft, so FlyByCheck can derive the velocity.
    const Vec3 before = GetMatrixPosition();
    // Must run ahead of the mode change, since enter steps such as EnterDecel play these sounds.
    MakeSounds();
    const double now = StateMatrixGameTime();
    if (now > GetKeyTime(1)) ApplyNextSpecialMode();
    // Measured after the mode change, because that may have replaced the keys.
    const float t = SegmentProgress(now);
    switch (m_FVSpecialMode) {
        case AIFVSM_NONE:
            if (GetMode() == AIMODE_MOVING) {
                ApplyAtGameTime();
                Pose(GetLandingAnimation(), 0.0f);
                PlayEngineSound();
            }
            break;
        case AIFVSM_OLDLANDING:
            UpdateOldLanding(t);
            Downdraft();
            break;
        case AIFVSM_OLDTAKEOFF:
            UpdateOldTakeoff(t);
            Downdraft();
            break;
        case AIFVSM_OLDLANDED: break;
        default: {
            ApplyAtGameTime();
            switch (m_FVSpecialMode) {
                // The old modes share one landing clip: the approach plays its first half,
                // hovering holds the middle and touching down plays the rest. At t = 0.5 the
                // approach is at 0.25 and the touchdown at 0.75.
                case AIFVSM_OLDFLYTOHOVER: Pose(GetLandingAnimation(), t * 0.5f); break;
                case AIFVSM_OLDHOVER: Pose(GetLandingAnimation(), 0.5f); break;
                case AIFVSM_OLDHOVERTOLAND: Pose(GetLandingAnimation(), (t + 1.0f) * 0.5f); break;
                // ACCEL runs this clip backwards and ASCEND does the same with the descend clip,
                // so each departure undoes the pose of the matching arrival.
                case AIFVSM_DECEL: Pose(GetFlyToHoverAnimation(), t); break;
                case AIFVSM_ACCEL: Pose(GetFlyToHoverAnimation(), 1.0f - t); break;
                case AIFVSM_DESCEND: Pose(GetDescendAnimation(), t); break;
                case AIFVSM_ASCEND: Pose(GetDescendAnimation(), 1.0f - t); break;
                default: Pose(GetHoverAnimation(), t); break;
            }
            // Changing between cruise and hover raises no dust; the other modes handled here do.
            if (m_FVSpecialMode != AIFVSM_DECEL && m_FVSpecialMode != AIFVSM_ACCEL) Downdraft();
            break;
        }
    }
    KeepHoverSound();
    UpdateVelocity();
    FlyByCheck(before);
}

// ---- Cruise enter steps ---------------------------------------------------------------------------

bool AIFlyingVehicle::EnterAccel() {
    // Two waypoints are needed: the first is the target, the second gives the direction in which
    // to leave it.
    AIWaypoint* w1 = GetNextWaypoint();
    AIWaypoint* w2 = w1 ? w1->GetNextWaypoint() : nullptr;
    if (!w1 || !w2) return false;
    const Matrix44 key0 = GetKeyMatrix(0);
    const Vec3 p0 = Position(key0), v0 = GetKeyVelocity(0);
    const Vec3 at = w1->GetPosition();
    const Vec3 d1 = at - p0;
    const Vec3 g = Bisector(p0, at, w2->GetPosition(), key0, false);
    const Vec3 velocity = g * m_DesSpeed;
    // Average of the speed at the start and the desired one; from rest towards 50 it is 25.
    const float mean = (Vec3Length(v0) + m_DesSpeed) * 0.5f;
    const double time = TravelTime(d1, v0, velocity, mean, 0.25f, 0.75f);
    // Both the frame and the velocity at the waypoint follow the bisector, so the next leg starts
    // without a jump in direction.
    SetKey(1, GetKeyTime(0) + time, FrameFromForward(g, at, key0), velocity);
    return true;
}

bool AIFlyingVehicle::EnterDecel() {
    // Borrows the leg to the next waypoint and then rewrites its end key.
    if (!EnterAccel()) return false;
    const double t0 = GetKeyTime(0), t1 = GetKeyTime(1);
    const Matrix44 key1 = GetKeyMatrix(1);
    Vec3 forward;
    if (!Flat(Row(key1, 2), forward) && !Flat(Row(GetKeyMatrix(0), 2), forward)) forward = {0, 0, 1};
    forward.y += kPitchOffset;
    forward = Vec3Normalize(forward);
    // Doubles the duration and ends at rest: keys at 10 and 14 become 10 and 18.
    SetKey(1, 2.0 * t1 - t0, FrameFromForward(forward, Position(key1), key1), {0, 0, 0});
    // Safe from being cleared, as ApplyNextSpecialMode resets the field before calling this step.
    m_NextFVSpecialMode = AIFVSM_DESCEND;
    PlayDescendSound();
    OnDescend();
    return true;
}

bool AIFlyingVehicle::EnterDescend() {
    // The craft comes down onto the next waypoint, level and facing the one after it.
    AIWaypoint* w1 = GetNextWaypoint();
    AIWaypoint* w2 = w1 ? w1->GetNextWaypoint() : nullptr;
    if (!w1 || !w2) return false;
    const Matrix44 key0 = GetKeyMatrix(0);
    const Vec3 at = w1->GetPosition();
    const Vec3 h = Heading(at, w2->GetPosition(), key0);
    const Matrix44 frame = aigeometry::FromRows({h.z, 0, -h.x}, {0, 1, 0}, h, at);
    // Four units a second.
    SetKey(1, GetKeyTime(0) + std::max(0.25 * double(Vec3Length(at - Position(key0))), kShortestSegment), frame,
           {0, 0, 0});
    m_NextFVSpecialMode = AIFVSM_LOITER;
    return true;
}

bool AIFlyingVehicle::EnterLoiter() {
    // One segment lasts one pass of the hover clip, so the clip, posed by progress, runs at its
    // natural speed. One second is used when there is no clip.
    double period = 1.0;
    if (ResourceObjectAnimationSet* hover = GetHoverAnimation(); hover && hover->GetAnimationCount() > 0)
        if (ResourceObjectAnimation* clip = hover->GetAnimation(0); clip && clip->GetLength() > 0.0f)
            period = double(clip->GetLength());
    SetKey(1, GetKeyTime(0) + period, GetKeyMatrix(0), {0, 0, 0});
    // Loitering names itself as the next mode and so repeats until a request overwrites the field.
    m_NextFVSpecialMode = AIFVSM_LOITER;
    return true;
}

bool AIFlyingVehicle::EnterLoiterMove() {
    AIWaypoint* w1 = GetNextWaypoint();
    if (!w1) return false;
    const Matrix44 key0 = GetKeyMatrix(0);
    const Vec3 at = w1->GetPosition();
    Matrix44 frame = key0;
    SetRow(frame, 3, at);
    // Unlike the other cruise steps this one needs only one waypoint; without a second, or with
    // one straight above or below, the craft keeps its orientation.
    if (AIWaypoint* w2 = w1->GetNextWaypoint()) {
        Vec3 h;
        if (Flat(w2->GetPosition() - at, h)) frame = aigeometry::FromRows({h.z, 0, -h.x}, {0, 1, 0}, h, at);
    }
    // Time grows with the square root of the distance: 10 units take 10 seconds and 40 units take
    // 20.
    const double time = std::sqrt(10.0 * double(Vec3Length(at - Position(key0))));
    SetKey(1, GetKeyTime(0) + std::max(time, kShortestSegment), frame, {0, 0, 0});
    m_NextFVSpecialMode = AIFVSM_LOITER;
    return true;
}

bool AIFlyingVehicle::EnterAscend() {
    AIWaypoint* w1 = GetNextWaypoint();
    AIWaypoint* w2 = w1 ? w1->GetNextWaypoint() : nullptr;
    if (!w1 || !w2) return false;
    const Matrix44 key0 = GetKeyMatrix(0);
    const Vec3 at = w1->GetPosition();
    Vec3 forward = Heading(at, w2->GetPosition(), key0);
    // Pitches the opposite way from EnterDecel, which adds the same offset.
    forward.y -= kPitchOffset;
    forward = Vec3Normalize(forward);
    const double time = std::max(0.25 * double(Vec3Length(at - Position(key0))), kShortestSegment);
    SetKey(1, GetKeyTime(0) + time, FrameFromForward(forward, at, key0), {0, 0, 0});
    // Acceleration follows the climb and returns the craft to cruising without another request.
    m_NextFVSpecialMode = AIFVSM_ACCEL;
    return true;
}

/*
 * Runs an emitter whose look and motion come from a shared ResourceParticleGeneric. Start stamps
 * particles, and trails if the resource has them, from two templates that SetResource and
 * ApplyRenderTarget fill in; Process then works out how many are due, emits them, ages, moves and
 * bounces the live ones and shuts the system down when it runs empty. Live particles and trails
 * each form one run, paired by their offset from the first live entry, and a change to one run
 * must be matched in the other. The collect methods hand out pointers into these runs, so nothing
 * may launch or kill between collecting and drawing.
 */
#include "particles/systems/ParticleSystemGeneric.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/BoundVariables.h"
#include "particles/materials/MaterialManager.h"
#include "particles/systems/EventDecal.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/View.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemGeneric, 1);

namespace {

using bound_variables::Bound;

const char* const kGenericParticleResource = "ParticleResource";
const char* const kGenericSoundStart = "SoundStart";
const char* const kSoundStop = "SoundStop";
const char* const kStartUpResource = "ParticleGeneric_Resource_DustRing";
const char* const kGenericQuickSaveGroup = "QUICKSAVE_ParticleSystemGeneric";
constexpr int kGenericLockedAgainstValidation = 2;
constexpr int kGenericParticleProcessGroup = 2;

const Vec3 kBoxMinimum{-1, 0, -1};
const Vec3 kBoxMaximum{1, 0, 1};

// Built on the first call and never deleted, so it stays valid for systems destroyed late in
// shutdown.
ResourcePtr<ResourceParticleGeneric>& StartUpResource() {
    static auto* reference = [] {
        auto* made = new ResourcePtr<ResourceParticleGeneric>;
        made->SetByName(kStartUpResource);
        return made;
    }();
    return *reference;
}

// Does not clamp r: 0 gives a, 1 gives b. A range whose minimum exceeds its maximum still gives
// values between the two.
float Lerp(float a, float b, float r) { return (1.0f - r) * a + r * b; }

// A colour's channels as floats, made once a frame: the ramp below runs twice for every particle.
struct ChannelFloats {
    float alpha, red, green, blue;
    explicit ChannelFloats(const ResourceParticleGeneric::Channels& c)
        : alpha(float(c.alpha)), red(float(c.red)), green(float(c.green)), blue(float(c.blue)) {}
};

// The ramp of two colours by the life fraction, channel by channel, truncated.
inline uint32_t Ramp(const ChannelFloats& from, const ChannelFloats& to, float t) {
    // Goes through int32_t because converting a negative float straight to an unsigned type is
    // undefined. From 255 to 0 at t = 0.25 the result is 191.25, kept as 191.
    auto channel = [t](float a, float b) { return uint32_t(int32_t(Lerp(a, b, t))) & 0xFFu; };
    return (channel(from.alpha, to.alpha) << 24) | (channel(from.red, to.red) << 16) |
           (channel(from.green, to.green) << 8) | channel(from.blue, to.blue);
}

Vec3 GenericCross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool GenericInPhase(int phase) { return ObjectRegistry::Instance().GetPhase() == phase; }

bool IsFinitePoint(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Binds to the floats inside the given vector, which must therefore outlive the set; the callers
// pass members.
void AddVector(PQVariableSet* set, const char* name, Vec3* value) {
    auto* vector = new PQVariableSet(name);
    vector->Add(bound_variables::BoundFloat("x", &value->x));
    vector->Add(bound_variables::BoundFloat("y", &value->y));
    vector->Add(bound_variables::BoundFloat("z", &value->z));
    set->Add(vector);
}

}  // namespace

int32_t ParticleSystemGeneric::s_InstanceCount = 0;
// Particles and trails of all systems together. Each Add raises it by one, and KillAt and
// DropParticles lower it, so a kill that goes round those two would leave it too high.
int32_t ParticleSystemGeneric::s_LiveParticleCount = 0;
uint64_t ParticleSystemGeneric::s_StartCount = 0;

ParticleSystemGeneric::ParticleSystemGeneric() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kGenericParticleProcessGroup);
    m_EmissionBox.Set(kBoxMinimum, kBoxMaximum);
    // Launched particles are copies of the templates, so setting the owner once here gives it to
    // all of them.
    m_Template.m_User = this;
    m_TrailTemplate.m_User = this;
    SetResource(StartUpResource());
    // Held by name until such a resource exists.
    if (!m_Resource.Get()) m_Resource.SetByName(kStartUpResource);
    SetActive(false);
    // The other constructor delegates to this one, so a system is counted once whichever is used,
    // matching the single decrement in the destructor.
    ++s_InstanceCount;
}

ParticleSystemGeneric::ParticleSystemGeneric(ResourcePtr<ResourceParticleGeneric> resource, const Vec3* position,
                                             const Vec3* direction, const Matrix44* matrix,
                                             bool followMatrixDirection, AIEntity* attached)
    : ParticleSystemGeneric() {
    m_DeleteWhenFinished = true;
    m_AutoStart = m_InitialAutoStart = true;
    m_StopWhenEmpty = true;
    m_UseMatrix = true;
    ResetBounds(kBoxMinimum);
    GrowBounds(kBoxMaximum);
    m_EmissionBox.Set(kBoxMinimum, kBoxMaximum);
    SetResource(resource);
    SetActive(true);
    if (position) m_Position = *position;
    if (direction) m_Direction = *direction;
    m_FollowMatrixDirection = followMatrixDirection;
    // The pointer is kept, not the matrix, so later movement is followed. The matrix must stay
    // alive as long as the system uses it; OnWatchableDestroyed lets go of it when the attached
    // entity dies.
    m_Matrix = matrix;
    // Launches the first particle at once when no start delay holds it back, so position,
    // direction and matrix have to be set before this call.
    Activate();
    SetAttachedEntity(attached);
}

ParticleSystemGeneric::~ParticleSystemGeneric() {
    if (MaterialManager* manager = MaterialManager::FindInstance()) manager->ForgetPooledSystem(this);
    ReleasePlayables();
    // Kills through DropParticles so that the shared live count loses this system's share.
    DropParticles();
    SetAttachedEntity(nullptr);
    --s_InstanceCount;
}

bool ParticleSystemGeneric::ProbeWorld(const Vec3& from, const Vec3& to, Vec3& end, Vec3& normal) const {
    Collider ray;
    ray.m_VisitOnlyStrikes = true;
    ray.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
    const bool hit = WorldQueryManager::Instance().Collide(ray, nullptr);
    // Both outputs are written on a miss too, so callers must look at the returned value before
    // using them.
    end = ray.m_Query.m_End;
    normal = ray.m_Query.m_Normal;
    return hit;
}

void ParticleSystemGeneric::ReleasePlayables() {
    for (AudioPlayable** playable : {&m_StartPlayable, &m_StopPlayable}) {
        if (!*playable) continue;
        // Stopped before it is returned to its resource, and the member is cleared afterwards, so
        // a second call finds nothing to do.
        if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) manager->Stop(*playable);
        AudioPlayableManager::ReturnToResource(*playable);
        *playable = nullptr;
    }
}

double ParticleSystemGeneric::Now() { return GameTime::GetSessionGameTime(); }

float ParticleSystemGeneric::FrameStep() {
    const GameTime* clock = GameTime::GetSessionClock();
    return clock ? float(clock->GetStep()) : 0.0f;
}

// ---- Variables ---------------------------------------------------------------------------------

void ParticleSystemGeneric::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kGenericParticleResource));
    set->Add(new PQVariableAbstractRef(kGenericSoundStart));
    set->Add(new PQVariableAbstractRef(kSoundStop));
    set->Add(bound_variables::BoundBool("SoundStartLoop", &m_SoundStartLoop));
    set->Add(bound_variables::BoundBool("SoundStopLoop", &m_SoundStopLoop));
    set->Add(bound_variables::BoundBool("AutoStart", &m_AutoStart));
    set->Add(bound_variables::BoundFloat("MinOnTime", &m_MinOnTime));
    set->Add(bound_variables::BoundFloat("MaxOnTime", &m_MaxOnTime));
    set->Add(bound_variables::BoundFloat("MinOffTime", &m_MinOffTime));
    set->Add(bound_variables::BoundFloat("MaxOffTime", &m_MaxOffTime));
    auto* box = new PQVariableSet("KickupAABB");
    // Bound variables need the address of plain floats, so the box is mirrored in these two
    // vectors. ReadVariables copies them back into m_EmissionBox after checking that they are
    // finite.
    m_BoxMinimumValue = m_EmissionBox.GetMin();
    m_BoxMaximumValue = m_EmissionBox.GetMax();
    AddVector(box, "Min", &m_BoxMinimumValue);
    AddVector(box, "Max", &m_BoxMaximumValue);
    set->Add(box);
    AddVector(set, "AutoDirection", &m_Direction);
    auto* group = new PQVariableSet(kGenericQuickSaveGroup);
    group->Add(new PQVariableBool("GetIsActive", IsActive()));
    group->Add(new PQVariableDouble("m_KickupRate", m_KickupRate));
    group->Add(new PQVariableDouble("m_NextOffTime", m_NextOffTime));
    group->Add(new PQVariableDouble("m_NextOnTime", m_NextOnTime));
    group->Add(new PQVariableBool("m_InitialAutoStart", m_InitialAutoStart));
    // The group stays locked except while WriteVariables fills it during a quick save.
    group->SetLocked(kGenericLockedAgainstValidation);
    set->Add(group);
    WriteVariables();
}

void ParticleSystemGeneric::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    for (const char* name : {"SoundStartLoop", "SoundStopLoop", "AutoStart", "MinOnTime", "MaxOnTime", "MinOffTime",
                             "MaxOffTime", "KickupAABB", "AutoDirection"})
        if (PQVariable* variable = set->Find(name)) variable->Store();
    if (IsFinitePoint(m_BoxMinimumValue) && IsFinitePoint(m_BoxMaximumValue))
        m_EmissionBox.Set(m_BoxMinimumValue, m_BoxMaximumValue);
    // A direction that is not finite becomes zero as a whole rather than axis by axis.
    if (!IsFinitePoint(m_Direction)) m_Direction = {0, 0, 0};
    auto* reference = set->FindAs<PQVariableAbstractRef>(kGenericParticleResource);
    ResourceParticleGeneric* resource = reference ? reference->GetTargetAs<ResourceParticleGeneric>() : nullptr;
    if (auto* start = set->FindAs<PQVariableAbstractRef>(kGenericSoundStart))
        m_StartSound.Set(start->GetTargetAs<ResourceSound>());
    if (auto* stop = set->FindAs<PQVariableAbstractRef>(kSoundStop)) m_StopSound.Set(stop->GetTargetAs<ResourceSound>());
    if (resource) {
        // The world bounds begin as the emission box, and Process later replaces them with a box
        // round the live particles.
        ResetBounds(m_EmissionBox.GetMin());
        GrowBounds(m_EmissionBox.GetMax());
        SetResource(ResourcePtr<ResourceParticleGeneric>(resource));
        // m_AutoStart changes while the system runs; this remembers the placed value, which later
        // decides whether an empty system ends and whether a launch may be a ricochet.
        m_InitialAutoStart = m_AutoStart;
        UpdateContext();
    }
    // The saved run-time state does not depend on the resource: a system whose resource is
    // missing still comes back as it was saved.
    if (!GenericInPhase(PHASE_QUICKSAVE_READ)) return;
    if (auto* group = set->FindAs<PQVariableSet>(kGenericQuickSaveGroup)) {
        // Comes first because activation overwrites m_NextOffTime and m_NextOnTime; restoring the
        // saved times afterwards puts them back.
        if (auto* v = group->FindAs<PQVariableBool>("GetIsActive")) SetActive(v->Get());
        if (auto* v = group->FindAs<PQVariableDouble>("m_KickupRate")) m_KickupRate = v->Get();
        if (auto* v = group->FindAs<PQVariableDouble>("m_NextOffTime")) m_NextOffTime = v->Get();
        if (auto* v = group->FindAs<PQVariableDouble>("m_NextOnTime")) m_NextOnTime = v->Get();
        if (auto* v = group->FindAs<PQVariableBool>("m_InitialAutoStart")) m_InitialAutoStart = v->Get();
    }
}

void ParticleSystemGeneric::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    m_BoxMinimumValue = m_EmissionBox.GetMin();
    m_BoxMaximumValue = m_EmissionBox.GetMax();
    for (const char* name : {"SoundStartLoop", "SoundStopLoop", "AutoStart", "MinOnTime", "MaxOnTime", "MinOffTime",
                             "MaxOffTime", "KickupAABB", "AutoDirection"})
        if (PQVariable* variable = set->Find(name)) variable->Fetch();
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kGenericParticleResource)) {
        // When the resource cannot be found its name is written instead, so saving does not lose
        // the reference.
        if (ResourceParticleGeneric* resource = m_Resource.Get())
            reference->Set(resource, true);
        else
            reference->FromString(m_Resource.ToString(), true);
    }
    if (auto* start = set->FindAs<PQVariableAbstractRef>(kGenericSoundStart)) start->Set(m_StartSound.Get(), true);
    if (auto* stop = set->FindAs<PQVariableAbstractRef>(kSoundStop)) stop->Set(m_StopSound.Get(), true);
    if (!GenericInPhase(PHASE_QUICKSAVE_WRITE)) return;
    if (auto* group = set->FindAs<PQVariableSet>(kGenericQuickSaveGroup)) {
        // Unlocked for the writes and locked again after them; an early exit between the two would
        // leave the group open.
        group->SetLocked(0);
        if (auto* v = group->FindAs<PQVariableBool>("GetIsActive")) v->SetValue(IsActive());
        if (auto* v = group->FindAs<PQVariableDouble>("m_KickupRate")) v->SetValue(m_KickupRate);
        if (auto* v = group->FindAs<PQVariableDouble>("m_NextOffTime")) v->SetValue(m_NextOffTime);
        if (auto* v = group->FindAs<PQVariableDouble>("m_NextOnTime")) v->SetValue(m_NextOnTime);
        if (auto* v = group->FindAs<PQVariableBool>("m_InitialAutoStart")) v->SetValue(m_InitialAutoStart);
        group->SetLocked(kGenericLockedAgainstValidation);
    }
}

// ---- Binding -----------------------------------------------------------------------------------

void ParticleSystemGeneric::SetResource(ResourcePtr<ResourceParticleGeneric> resource) {
    ResourceParticleGeneric* tuning = resource.Get();
    // Also returns when both are null. Start calls this for every launch, so the common case of an
    // unchanged resource costs one comparison.
    if (tuning == m_Resource.Get()) return;
    m_Resource.Set(tuning);
    // A null resource clears the reference but leaves the templates as they were; Start and
    // Process return before using them in that state.
    if (!tuning) return;
    m_TypeResource.Set(tuning->m_ParticleType.Get());
    m_Template.m_Type = tuning->GetParticleRenderType();
    m_TrailTemplate.m_Type = tuning->GetTrailRenderType();
    m_RenderTarget = tuning->GetRenderTarget();
    m_Template.m_RenderList = ListOf(m_RenderTarget, m_Template.m_Type);
    m_TrailTemplate.m_RenderList = ListOf(m_RenderTarget, m_TrailTemplate.m_Type);
    m_Template.m_U0 = tuning->m_MinU;
    m_Template.m_V0 = tuning->m_MinV;
    m_Template.m_U1 = tuning->m_MaxU;
    m_Template.m_V1 = tuning->m_MaxV;
}

void ParticleSystemGeneric::ApplyRenderTarget(const ResourceParticleGeneric& tuning) {
    m_RenderTarget = tuning.GetRenderTarget();
    // Process reads these flags to ask for the matching extra pass while particles are alive.
    if (m_RenderTarget == PARTICLERENDERTARGET_GLOW) m_Glow = true;
    if (m_RenderTarget == PARTICLERENDERTARGET_DISTORT) m_Distort = true;
    m_Template.m_RenderList = ListOf(m_RenderTarget, m_Template.m_Type);
    m_TrailTemplate.m_RenderList = ListOf(m_RenderTarget, m_TrailTemplate.m_Type);
}

void ParticleSystemGeneric::SetTextureFlip(const ResourceParticleGeneric& tuning, bool flipX, bool flipY) {
    // Flipping swaps the two ends: with U from 0 to 0.5 a flipped particle runs from 0.5 to 0. The
    // template keeps the result, so Start calls this again for each particle once either flip is
    // enabled.
    m_Template.m_U0 = flipX ? tuning.m_MaxU : tuning.m_MinU;
    m_Template.m_U1 = flipX ? tuning.m_MinU : tuning.m_MaxU;
    m_Template.m_V0 = flipY ? tuning.m_MaxV : tuning.m_MinV;
    m_Template.m_V1 = flipY ? tuning.m_MinV : tuning.m_MaxV;
}

void ParticleSystemGeneric::SetAttachedEntity(AIEntity* entity) {
    // Setting the same entity again must not unwatch and watch it anew.
    if (entity == m_Attached) return;
    Unwatch(m_Attached);
    m_Attached = entity;
    Watch(entity);
}

void ParticleSystemGeneric::OnWatchableDestroyed(Watchable* gone) {
    if (!m_Attached || gone != static_cast<Watchable*>(m_Attached)) return;
    Unwatch(gone);
    m_Attached = nullptr;
    // The matrix goes with the entity. From then on Start emits from the centre of the emission
    // box and keeps the direction it is given.
    m_Matrix = nullptr;
}

// ---- Launching ---------------------------------------------------------------------------------

void ParticleSystemGeneric::Start(ResourcePtr<ResourceParticleGeneric> resource, const Vec3* position,
                                  const Vec3* direction, const Vec3* incoming, const float* scale,
                                  int32_t count) {
    if (!resource.Get()) return;
    SetResource(resource);
    SetActive(true);
    const ResourceParticleGeneric& tuning = *m_Resource.Get();
    const double now = Now();
    // With a delay of 0.5 and a start time of 10, a call at 10.3 stops here: the resource is bound
    // and the system active, but nothing is launched and m_Started is unchanged. Process keeps
    // calling through Emit once the delay has passed.
    if (double(tuning.m_StartDelay) > now - m_StartTime) return;
    m_Started = true;
    m_On = true;
    ++s_StartCount;
    const Vec3 p = position && IsFinitePoint(*position) ? *position : Vec3{0, 0, 0};
    const Vec3 n = direction ? *direction : Vec3{0, 0, 0};
    Vec3 D = Vec3Normalize(n);
    m_LaunchPosition = p;
    m_LaunchDirection = D;
    const Vec3 in = incoming ? *incoming : Vec3{0, 0, 0};
    m_Scale = scale && std::isfinite(*scale) ? *scale : 1.0f;
    // Velocity, size and life grow with the root, the particle number with the full scale: a scale
    // of 4 gives four times the particles at twice the size. A negative scale gives a root of 0
    // rather than NaN.
    m_ScaleRoot = std::sqrt(std::max(m_Scale, 0.0f));
    m_TrailTemplate.m_U0 = tuning.m_TrailMinU;
    m_TrailTemplate.m_V0 = tuning.m_TrailMinV;
    m_TrailTemplate.m_U1 = tuning.m_TrailMaxU;
    m_TrailTemplate.m_V1 = tuning.m_TrailMaxV;
    m_DistanceWidth = false;
    const bool trails = tuning.m_TrailActive;
    // A count of 0 marks a launch asked for directly, as against the emission from Emit and
    // Activate, which pass a positive count.
    if (trails && !m_InitialAutoStart && count == 0) {
        // A ricochet: off the surface the direction gives, along the incoming flight.
        D = in - n * (2.0f * Vec3Dot(in, n));
        if (tuning.GetRenderTarget() == PARTICLERENDERTARGET_GLOW) m_DistanceWidth = true;
    }
    Vec3 centre = m_EmissionBox.GetCentre();
    Vec3 size = m_EmissionBox.GetMax() - m_EmissionBox.GetMin();
    if (m_AutoStart && m_UseMatrix && m_Matrix) {
        // An emitter that rides a matrix throws from its transformed position; the zero size turns
        // the random box below into that single point.
        TransformPoint(m_Position, *m_Matrix, centre);
        size = {0, 0, 0};
    }
    // A positive count scatters that many particles through the emission box. Zero or less means a
    // burst at the given position, its number taken from the resource.
    int32_t wanted = count;
    if (count <= 0) {
        wanted = tuning.m_LaunchNum;
        if (tuning.m_ScaleNumber) {
            // Clamped while still a float, because casting an oversized float to int32_t is
            // undefined. Ten particles at scale 2.5 give 25; a negative result launches none.
            const float scaled = float(tuning.m_LaunchNum) * m_Scale;
            wanted = std::isfinite(scaled) ? int32_t(std::clamp(scaled, -1.0f, float(kMostPerLaunch))) : 0;
        }
    }
    // A damaged resource cannot ask for millions.
    wanted = std::min(wanted, kMostPerLaunch);
    // Replaces the direction worked out so far, a ricochet's included, with the third row of the
    // matrix.
    if (m_FollowMatrixDirection && m_Matrix) D = {m_Matrix->m[2][0], m_Matrix->m[2][1], m_Matrix->m[2][2]};
    m_Template.m_Position = p;
    // IsBeyondProcessDistance measures the camera's distance to this point, not to the particles
    // themselves.
    m_EmissionPoint = count > 0 ? centre : p;
    // Has to come before the loop: the particles and trails copied there take their render list
    // from the templates.
    ApplyRenderTarget(tuning);
    const float lifeScale = tuning.m_ScaleLife ? m_ScaleRoot : 1.0f;
    for (int32_t i = 0; i < wanted; ++i) {
        if (count > 0) {
            const float rx = ParticleRandomUnit();
            const float ry = ParticleRandomUnit();
            const float rz = ParticleRandomUnit();
            // The offset runs from half the size down to almost minus half. With a centre of 0, a
            // size of 2 and a draw of 0.25, x is 0.5.
            m_Template.m_Position = {centre.x + (0.5f - rx) * size.x, centre.y + (0.5f - ry) * size.y,
                                     centre.z + (0.5f - rz) * size.z};
        }
        if (tuning.m_RandomFlipX || tuning.m_RandomFlipY) {
            // A flip that is off draws no number, so switching one on shifts the random sequence
            // for everything drawn after it.
            const bool fy = tuning.m_RandomFlipY && (ParticleRandomR250() & 1u);
            const bool fx = tuning.m_RandomFlipX && (ParticleRandomR250() & 1u);
            SetTextureFlip(tuning, fx, fy);
        }
        m_Template.m_Life = Lerp(tuning.m_LifeMin, tuning.m_LifeMax, ParticleRandomUnit()) * lifeScale;
        const float S = Lerp(tuning.m_VelSpreadMin, tuning.m_VelSpreadMax, ParticleRandomUnit());
        const float N = Lerp(tuning.m_VelNormalMin, tuning.m_VelNormalMax, ParticleRandomUnit());
        const float r3 = ParticleRandomUnit();
        const float r2 = ParticleRandomUnit();
        const float r1 = ParticleRandomUnit();
        // The draws are named and taken in the order z, y, x; reordering them would give different
        // launches from the same generator state.
        const Vec3 R{0.5f - r1, 0.5f - r2, 0.5f - r3};
        // Takes away the part of R along D, which leaves the sideways direction. With D = (0, 1,
        // 0), N = 5, S = 2 and across = (0.3, 0, 0.4), whose length is 0.5, the velocity is (1.2,
        // 5, 1.6).
        const Vec3 across = R - D * Vec3Dot(R, D);
        const float length = Vec3Length(across);
        // A random vector along the direction has no sideways part: no spread, no division.
        Vec3 v = D * N;
        if (length > 0.0f && std::isfinite(length)) v += across * (S / length);
        if (trails) {
            v = v * tuning.m_VelScale;
            // One trail per particle, added in the same pass: this is what makes the n-th live
            // trail belong to the n-th live particle.
            m_Trails.Add(m_TrailTemplate);
            ++s_LiveParticleCount;
        }
        if (tuning.m_ScaleVel) v = v * m_ScaleRoot;
        m_Template.m_Velocity = v;
        m_Template.m_Time = 0.0f;
        const float grown = tuning.m_ScaleSize ? m_ScaleRoot : 1.0f;
        m_Template.m_Width = m_Template.m_Height = tuning.m_SizeStart * grown;
        m_Template.m_Colour = tuning.m_ColourStart.Packed();
        m_Particles.Add(m_Template);
        ++s_LiveParticleCount;
        // The landing is worked out once, from the launch values, and later bounces do not change
        // it.
        if (ResourceDecal* decal = tuning.PickDecal()) PredictDecal(tuning, decal, m_Template.m_Position, v, m_Template.m_Life);
    }
    // Keeps the world box about the launch until the next frame grows it round the particles.
    if (wanted > 0) GrowBounds(m_Template.m_Position);
}

void ParticleSystemGeneric::PredictDecal(const ResourceParticleGeneric& tuning, ResourceDecal* decal, const Vec3& from,
                                         const Vec3& v, float life) {
    // The same factor of 10 as in Process, so the predicted fall matches the simulated one. Drag
    // is left out of the prediction.
    const float g = tuning.m_Gravity * 10.0f;
    float t1 = life * 0.5f;
    // Splits the flight at its top when that is reached within the life, otherwise at half the
    // life. Two straight legs then stand for the arc, and cutting at the top keeps them close to
    // it.
    if (v.y > 0.0f && tuning.m_Gravity > 0.0f && v.y / g <= life) t1 = v.y / g;
    const Vec3 P0 = from;
    const Vec3 va = v - Vec3{0, g * t1, 0};
    // The average of the start and end velocity times the duration is exact for constant
    // acceleration. With v.y = 10, g = 10 and a life of 3, the top is 5 up after 1 second and the
    // end lies 15 below the start.
    const Vec3 P1 = P0 + (v + va) * (0.5f * t1);
    const float t2 = life - t1;
    const Vec3 vb = va - Vec3{0, g * t2, 0};
    const Vec3 P2 = P1 + (va + vb) * (0.5f * t2);
    const float now = float(Now());
    const float T[3] = {now, now + t1, now + life};
    const Vec3 P[3] = {P0, P1, P2};
    for (int k = 0; k < 2; ++k) {
        const Vec3 span = P[k + 1] - P[k];
        const float length = Vec3Length(span);
        // Written as a negated test so that a NaN length is skipped as well; it also keeps the
        // division below away from zero.
        if (!(length > 0.0f) || !std::isfinite(length) || !IsFinitePoint(P[k + 1])) continue;
        Vec3 end, normal;
        if (!ProbeWorld(P[k], P[k + 1], end, normal)) continue;
        // Turns the share of the leg covered before the hit into time: halfway along a leg from 1
        // to 3 seconds after now, the decal is due at 2 seconds.
        const float f = Vec3Length(end - P[k]) / length;
        const float hit = T[k] + (T[k + 1] - T[k]) * f;
        const Vec3 back = Vec3Normalize(P[k] - P[k + 1]);
        auto* event = new EventDecal;
        // Set back 0.001 towards the incoming flight so the decal does not lie exactly in the
        // surface. It faces back along the leg; the surface normal is not used.
        event->Setup(double(hit), decal, end + back * 0.001f, back, -1.0f);
        // The first leg that strikes settles it, so a particle leaves at most one decal.
        return;
    }
}

// Switches the emitter between its on and off phases before launching. A phase that ends stops
// this very call, and one that begins emits in it.
void ParticleSystemGeneric::Emit(int32_t count) {
    if (m_Draining || !m_Resource.Get()) return;
    const double now = Now();
    if (m_On) {
        if (!m_StartSoundPlayed) PlayStartSound();
        if (now > m_NextOffTime) {
            m_On = false;
            // With off times of 1 to 3 seconds and a draw of 0.5, the next on phase begins 2
            // seconds from now.
            m_NextOnTime = now + double(Lerp(m_MinOffTime, m_MaxOffTime, ParticleRandomUnit()));
        }
    } else if (now > m_NextOnTime) {
        m_On = true;
        m_NextOffTime = now + double(Lerp(m_MinOnTime, m_MaxOnTime, ParticleRandomUnit()));
        PlayStartSound();
    }
    if (!m_On) return;
    const Vec3 none{0, 0, 0};
    const float one = 1.0f;
    Start(m_Resource, &m_Position, &m_Direction, &none, &one, std::min(count, kMostPerLaunch));
}

void ParticleSystemGeneric::PlayStartSound() {
    ResourceSound* sound = m_StartSound.Get();
    if (!sound || m_StartSoundPlayed) return;
    if (!m_StartPlayable) m_StartPlayable = sound->CreatePlayable();
    // A failed creation, like the missing 3D interface below, leaves m_StartSoundPlayed false, so
    // the next call tries again with whatever playable already exists.
    if (!m_StartPlayable) return;
    AudioPlayable3DExtended* placed = m_StartPlayable->GetInterface3D();
    // Only a sound placed in the world plays: the emitter is somewhere.
    if (!placed) return;
    placed->SetPosition(m_EmissionBox.GetCentre());
    const uint32_t flags = play_flags::kPlayBeside | (m_SoundStartLoop ? play_flags::kLoop : 0u);
    AudioPlayableManager::Instance().Play(m_StartPlayable, flags, nullptr, 0);
    m_StartSoundPlayed = true;
}

void ParticleSystemGeneric::Activate() {
    m_StartTime = Now();
    if (m_AutoStart) {
        const Vec3 none{0, 0, 0};
        const float one = 1.0f;
        // Throws a single particle right away; the steady flow comes from Process.
        Start(m_Resource, &m_Position, &m_Direction, &none, &one, 1);
        m_On = true;
        m_NextOffTime = m_StartTime + double(m_MinOnTime);
    }
    // The launch number doubles as the rate of steady emission in particles per second: Process
    // multiplies it by the elapsed seconds.
    if (const ResourceParticleGeneric* tuning = m_Resource.Get()) m_KickupRate = double(tuning->m_LaunchNum);
}

void ParticleSystemGeneric::StartInPlay() {
    if (GetStorageClass() == STORAGE_INSTANCE) Activate();
}

void ParticleSystemGeneric::Reset() {
    // Before SetActive(false): OnProcessActiveChanged would otherwise find live particles, switch
    // the system on again and let them run out.
    DropParticles();
    m_On = false;
    SetActive(false);
}

void ParticleSystemGeneric::DropParticles() {
    // Must be read before the kills, which bring both live counts to zero.
    s_LiveParticleCount -= int32_t(m_Particles.GetLiveCount() + m_Trails.GetLiveCount());
    m_Particles.KillAll();
    m_Trails.KillAll();
}

// Killing moves the first live entry into the freed slot and shifts the start of the run up by
// one. Doing the same to the trail at the same offset keeps both runs paired.
void ParticleSystemGeneric::KillAt(size_t index, bool trails) {
    m_Particles.Kill(index);
    --s_LiveParticleCount;
    if (trails && m_Trails.GetLiveCount() > 0) {
        // The n-th live trail belongs to the n-th live particle: the same offset into the run.
        const size_t offset = index - (m_Particles.GetFirstLive() - 1);
        const size_t trail = m_Trails.GetFirstLive() + std::min(offset, m_Trails.GetLiveCount() - 1);
        m_Trails.Kill(trail);
        --s_LiveParticleCount;
    }
}

// ---- Position ----------------------------------------------------------------------------------

Vec3 ParticleSystemGeneric::GetPosition() const {
    return (m_EmissionBox.GetMin() + m_EmissionBox.GetMax()) * 0.5f;
}

void ParticleSystemGeneric::SetPosition(const Vec3& point) {
    if (!IsFinitePoint(point)) return;
    // Moving keeps the size: the box is laid round the new point with its old half extents.
    const Vec3 half = (m_EmissionBox.GetMax() - m_EmissionBox.GetMin()) * 0.5f;
    m_EmissionBox.Set(point - half, point + half);
    if (GenericInPhase(PHASE_PACKAGE)) {
        // Placed while a level loads: the world box moves with it and becomes the emission box.
        const Vec3 worldHalf = (m_BoxMaximum - m_BoxMinimum) * 0.5f;
        ResetBounds(point - worldHalf);
        GrowBounds(point + worldHalf);
        m_EmissionBox.Set(m_BoxMinimum, m_BoxMaximum);
    }
    UpdateContext();
}

// ---- Per frame ---------------------------------------------------------------------------------

void ParticleSystemGeneric::OnProcessActiveChanged(bool active) {
    ParticleSystemActor::OnProcessActiveChanged(active);
    const double now = Now();
    if (active) {
        // Skipped for the nested call made below to keep a draining system alive; running it then
        // would clear m_Draining and start emission afresh.
        if (!m_ReentryGuard) {
            m_StartTime = now;
            m_Draining = false;
            m_On = true;
            m_AutoStart = true;
            m_NextOffTime = now + double(m_MinOnTime);
            m_EmissionClock = m_StartTime - 0.1;
            m_NextOnTime = 0.0;
        }
    } else if (m_Particles.GetLiveCount() > 0) {
        // Switched off with particles alive: it keeps simulating until they are gone.
        m_ReentryGuard = true;
        m_Draining = true;
        SetActive(true);
    }
    m_ReentryGuard = false;
    m_StartTime = now;
}

// A factor for the streak's size by camera distance: 0.25 at 0, rising to 1 at 5, then to 3 at 30
// and constant beyond. A distance of 2.5 gives 0.625 and 17.5 gives 2.
float ParticleSystemGeneric::DistanceWidth(float q) {
    constexpr float kAtZero = 0.25f, kNearEnd = 5.0f, kNear = 1.0f, kFarStart = 5.0f, kFar = 3.0f, kFarEnd = 30.0f;
    if (q < kNearEnd) return kAtZero + (kNear - kAtZero) * (q / kNearEnd);
    if (q <= kFarStart) return kNear;
    if (q < kFarEnd) return kNear + (kFar - kNear) * ((q - kFarStart) / (kFarEnd - kFarStart));
    return kFar;
}

// More than a query: it refreshes m_CameraDistanceSq, which Process uses for the streak width, and
// sets or clears m_Frozen.
bool ParticleSystemGeneric::IsBeyondProcessDistance() {
    m_CameraDistanceSq = 0.0f;
    const ResourceParticleGeneric* tuning = m_Resource.Get();
    // An empty system is never held back by distance, so it can go on emitting; the first
    // particles then bring the test into play.
    if (m_Particles.GetLiveCount() > 0) {
        const Vec3 d = m_EmissionPoint - View::GetCameraPosition();
        m_CameraDistanceSq = Vec3Dot(d, d);
        const float limit = tuning ? tuning->m_DontDrawProcessDist : 100.0f;
        // Squares on both sides spare a square root. While frozen the particles do not age, and
        // they go on from the same state later.
        if (m_CameraDistanceSq > limit * limit) {
            m_Frozen = true;
            return true;
        }
    }
    // Back in range: at most about two particles catch up.
    if (m_Frozen && m_KickupRate > 0.0) m_EmissionClock = Now() - 2.0 / m_KickupRate;
    m_Frozen = false;
    return false;
}

void ParticleSystemGeneric::Process() {
    const ResourceParticleGeneric* resource = m_Resource.Get();
    if (!resource) {
        // Nothing to simulate with: a pooled system whose resource went drops its particles.
        if (m_Particles.GetLiveCount() > 0) DropParticles();
        return;
    }
    const ResourceParticleGeneric& tuning = *resource;
    const double now = Now();
    const float dt = FrameStep();
    const Vec3 camera = View::GetCameraPosition();
    if (IsBeyondProcessDistance()) return;
    // An empty system sets its clock back by two particles' worth: at a rate of 20 that is 0.1
    // seconds, so about two are due at once instead of a backlog from the idle time.
    if (m_Particles.GetLiveCount() == 0 && m_KickupRate > 0.0) m_EmissionClock = now - 2.0 / m_KickupRate;
    // A lifetime of -1 means no end. Otherwise emission stops when it has passed, and the
    // particles already flying live out their time.
    if (tuning.m_EffectLifeTime != -1.0f && double(tuning.m_EffectLifeTime) < now - m_StartTime) m_AutoStart = false;
    if (m_AutoStart) {
        if (m_EmissionClock <= 0.0 || m_KickupRate <= 0.0) {
            m_EmissionClock = now;
        } else {
            const double due = std::min((now - m_EmissionClock) * m_KickupRate, double(kMostPerLaunch));
            const int32_t n = due > 0.0 ? int32_t(due) : 0;
            if (n > 0) {
                // The clock below advances whether or not this call launches, so a start delay or
                // an off phase builds up no burst for later.
                if (double(tuning.m_StartDelay) <= now - m_StartTime) Emit(n);
                // Advances by the whole particles alone and so carries the fraction over. At a
                // rate of 20, 0.12 seconds make 2.4 due: two are emitted, the clock moves 0.1 and
                // the remaining 0.02 counts towards the next.
                m_EmissionClock += double(n) / m_KickupRate;
            }
        }
    }
    // Emission may have ended or reset the resource's hold; the tuning object stays alive while
    // the reference holds it.
    const bool trails = tuning.m_TrailActive && m_Trails.GetLiveCount() == m_Particles.GetLiveCount();
    const bool drawn = tuning.m_Particle2DActive;
    // The tuning and the frame's constants taken once: each store into a particle could alias
    // them, so read in the loop they were read again for every particle.
    const float drag = tuning.m_Drag, fall = dt * tuning.m_Gravity * 10.0f;
    const ChannelFloats colourStart(tuning.m_ColourStart), colourEnd(tuning.m_ColourEnd);
    const ChannelFloats trailStart(tuning.m_TrailColourStart), trailEnd(tuning.m_TrailColourEnd);
    const float sizeStart = tuning.m_SizeStart, sizeEnd = tuning.m_SizeEnd;
    const bool scaleSize = tuning.m_ScaleSize;
    const float scaleRoot = m_ScaleRoot;
    const float lenScale = tuning.m_LenScale, sizeTimeScale = tuning.m_SizeTimeScale, widScale = tuning.m_WidScale;
    const bool bounces = tuning.m_NumBounces != 0;
    const bool distanceWidth = m_DistanceWidth;
    const float widthScale = distanceWidth ? DistanceWidth(std::sqrt(m_CameraDistanceSq)) : 1.0f;
    bool first = true;
    // The bounce rays wait for the end of the loop, to be cast as one run over the world: each
    // ray's end sits in the slot of its particle, and follows the particle when a death moves it.
    const bool probes = trails && bounces;
    // Sized after emission, so that particles launched in this frame have a slot too. It is
    // indexed by position in the array, dead entries included.
    if (probes) m_ProbeEnds.resize(m_Particles.GetSize());
    AABoundingBox rays;
    rays.Reset();
    for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) {
        ParticleMovingLife& p = m_Particles[i];
        p.m_Time += dt;
        // A life of 0 or less ends at once, without a division.
        const float t = p.m_Life > 0.0f ? p.m_Time / p.m_Life : 1.0f;
        // The negated form also kills a particle whose age has become NaN.
        if (!(t < 1.0f)) {
            // Must happen before KillAt, which moves the first live particle into slot i and
            // changes GetFirstLive.
            if (probes) m_ProbeEnds[i] = m_ProbeEnds[m_Particles.GetFirstLive()];
            KillAt(i, trails);
            // No second look at slot i is needed: the particle moved into it came from the front
            // of the run and has been stepped already.
            continue;
        }
        Vec3& v = p.m_Velocity;
        v.x -= v.x * dt * drag;
        v.z -= v.z * dt * drag;
        // Velocity changes before position, so this frame's fall counts in the move. With v.y = 5,
        // dt = 0.1, drag 0.5 and gravity 1, v.y becomes 5 - 0.25 - 1 = 3.75.
        v.y -= v.y * dt * drag + fall;
        p.m_Position += v * dt;
        // With the billboards switched off CollectParticles passes them over, so colour and size
        // need no work.
        if (drawn) {
            p.m_Colour = Ramp(colourStart, colourEnd, t);
            float size = Lerp(sizeStart, sizeEnd, t);
            if (scaleSize) size *= scaleRoot;
            p.m_Width = p.m_Height = size;
        }
        if (first) {
            // Starts the bounds over from the first survivor, so they shrink as particles die. If
            // none survives they stay as they were.
            ResetBounds(p.m_Position);
            first = false;
        } else {
            GrowBounds(p.m_Position);
        }
        if (!trails) continue;
        // The trail at the same offset into its run as the particle.
        Particle3D& trail = m_Trails[m_Trails.GetFirstLive() + (i - m_Particles.GetFirstLive())];
        const uint32_t colour = Ramp(trailStart, trailEnd, t);
        trail.m_Colour = trail.m_Colour1 = trail.m_Colour2 = trail.m_Colour3 = colour;
        // Blends the streak's length factor from lenScale at birth to lenScale times sizeTimeScale
        // at death. With 0.1, 0.5 and t = 0.5 the factor is 0.075, so a speed of 20 gives a length
        // of 1.5.
        Vec3 d = v * (lenScale * ((1.0f - t) + t * sizeTimeScale));
        const Vec3 e = Vec3Normalize(p.m_Position - camera);
        // Perpendicular to both the flight and the line of sight, which turns the flat streak
        // towards the camera.
        Vec3 w = GenericCross(Vec3Normalize(d), e) * widScale;
        if (distanceWidth) {
            w = w * widthScale;
            // Scaling d stretches the bounce ray below as well as the drawn streak.
            d = d * widthScale;
        }
        const Vec3& P = p.m_Position;
        // The corners lie beside the particle and back along its path, since d points ahead.
        trail.m_Position = P - w;
        trail.m_Corner1 = P - w - d;
        trail.m_Corner2 = P + w - d;
        trail.m_Corner3 = P + w - d * 2.0f;
        if (bounces) {
            // The ray looks ahead by the streak's length, so a longer streak meets a surface
            // sooner.
            const Vec3 to = P + d;
            m_ProbeEnds[i] = to;
            rays.AddPoint(P);
            rays.AddPoint(to);
        }
    }
    if (probes && m_Particles.GetLiveCount() > 0) {
        // A ray moves nothing in the world: its particle's bounce waits for nothing but its own
        // ray, and every ray of the run meets the world as it stood at the first.
        const WorldObjectContext::QueryRun run(rays);
        // Reads the start of the run afresh, because deaths in the loop above have moved it.
        for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) {
            ParticleMovingLife& p = m_Particles[i];
            Vec3& v = p.m_Velocity;
            Vec3 end, m;
            const Vec3& to = m_ProbeEnds[i];
            // Counts a hit when the ray stopped more than 0.01 short of its end on some axis. The
            // bounce mirrors the velocity at the surface and halves it: (4, -6, 0) on a floor with
            // normal (0, 1, 0) becomes (2, 3, 0).
            if (ProbeWorld(p.m_Position, to, end, m) && (std::fabs(end.x - to.x) > 0.01f ||
                                                         std::fabs(end.y - to.y) > 0.01f ||
                                                         std::fabs(end.z - to.z) > 0.01f))
                v = (v - m * (2.0f * Vec3Dot(v, m))) * 0.5f;
        }
    }
    // m_Started keeps a system that is still waiting out its start delay from being taken for a
    // finished one.
    if (m_Particles.GetLiveCount() == 0 && m_Started) {
        if (m_Draining) {
            // No particle is left, so this switch-off is final: OnProcessActiveChanged does not
            // start draining again.
            SetActive(false);
            m_NextOnTime = 0.0;
            m_On = false;
            m_AutoStart = false;
            m_Draining = false;
        } else if ((!m_InitialAutoStart || m_StopWhenEmpty) && m_On) {
            // Reached by systems not placed with auto start and by those with m_StopWhenEmpty.
            // Other auto-started emitters stay active while empty, so their on and off times keep
            // running.
            SetActive(false);
            ResetBounds({-1, -1, -1});
            GrowBounds({1, 1, 1});
            if (m_DeleteWhenFinished && !m_DeletionQueued) {
                // The flag keeps a later frame from queueing a second deletion. It goes through an
                // event because the object is still inside its own Process here.
                m_DeletionQueued = true;
                new EventDeleteAbstract(this, 0.0);
            }
        }
    } else if (m_Particles.GetLiveCount() > 0 && m_Visible) {
        if (m_Glow) ParticleGlowPassWanted = true;
        if (m_Distort) ParticleDistortPassWanted = true;
    }
}

// ---- Drawing -----------------------------------------------------------------------------------

void ParticleSystemGeneric::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // Tests the distance itself rather than trusting m_Frozen, since the camera may have moved
    // after Process.
    if (!IsActive() || !m_Visible || IsBeyondProcessDistance()) return;
    const ResourceParticleGeneric* tuning = m_Resource.Get();
    if (!tuning) return;
    if (tuning->m_Particle2DActive)
        for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) {
            ParticleMovingLife& p = m_Particles[i];
            // The list was copied from the template at launch, so particles keep theirs when the
            // render target changes later.
            lists[p.m_RenderList].push_back(&p);
        }
    if (tuning->m_TrailActive && m_Particles.GetLiveCount() > 0)
        for (size_t i = m_Trails.GetFirstLive(); i < m_Trails.GetSize(); ++i) {
            Particle3D& trail = m_Trails[i];
            lists[trail.m_RenderList].push_back(&trail);
        }
}

void ParticleSystemGeneric::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    // Unlike CollectParticles, this tests neither visibility nor distance, and it puts billboards
    // and trails into the one list whatever their own render list says.
    if (!IsActive()) return;
    const ResourceParticleGeneric* tuning = m_Resource.Get();
    if (!tuning) return;
    if (tuning->m_Particle2DActive)
        for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) list.push_back(&m_Particles[i]);
    if (tuning->m_TrailActive)
        for (size_t i = m_Trails.GetFirstLive(); i < m_Trails.GetSize(); ++i) list.push_back(&m_Trails[i]);
}

/*
 * Runs a pool of dust particles thrown from an emitter point that can ride an owner's matrix.
 * Start stores the matrices, offset and direction; Process then hands the session time to
 * Simulate, which places the emitter, decides whether it still rides its owner, emits what the
 * rate owes and ages the pool. Emission and ageing read m_Tuning, while new particles are copies
 * of m_Template, so Reinitialise has to follow a change of tuning. The matrices are borrowed
 * pointers, dropped when the watched owner or lender is destroyed.
 */
#include "particles/systems/ParticleSystemDustEx.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/systems/DustSteps.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemDustEx, 1);

namespace {

constexpr int kDustExParticleProcessGroup = 2;

// A function-local static, so the resource reference is built on the first call and shared by
// later ones, not built during static initialisation.
ResourcePtr<ResourceParticleDustEx>& DefaultResource() {
    static ResourcePtr<ResourceParticleDustEx> resource("DustEx_Resource_TankerBaby_FireBall");
    return resource;
}

// A random unit vector from three draws.
Vec3 RandomUnitVector() {
    return Vec3Normalize(DustCentredDraws());
}

// Compares axis by axis, not by distance: a shift of 0.008 on all three axes still counts as the
// same place. Simulate compares successive steps, so at 60 steps a second an owner slower than
// about 0.6 units a second along each axis reads as standing still.
bool Differs(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) > 0.01f || std::fabs(a.y - b.y) > 0.01f || std::fabs(a.z - b.z) > 0.01f;
}

}  // namespace

ParticleSystemDustEx::Tuning ParticleSystemDustEx::TuningFrom(const ResourceParticleDustEx* resource) {
    Tuning tuning;
    // A null resource gives the struct's defaults, whose kick-up rate of 0 emits nothing.
    if (!resource) return tuning;
    const ResourceParticleDustEx& r = *resource;
    tuning.kickupRate = r.m_KickupRate;
    tuning.kickupVelocity = r.m_KickupVelocity;
    tuning.kickupVariance = r.m_KickupVariance;
    tuning.moving = r.m_Moving;
    tuning.notMovingLife = r.m_NotMovingLife;
    tuning.lifeTime = r.m_LifeTime;
    tuning.startSize = r.m_StartSize;
    tuning.endSize = r.m_EndSize;
    tuning.colour = r.m_Colour;
    tuning.gravity = r.m_Gravity;
    tuning.gravityAlongNormal = r.m_GravityAlongNormal;
    tuning.diffusion = r.m_Diffusion;
    tuning.endDiffusion = r.m_EndDiffusion;
    for (int i = 0; i < 4; ++i) tuning.force[i] = r.m_Force[i];
    tuning.lockToBoneTime = r.m_LockToBoneTime;
    tuning.startPopulatedPcent = r.m_StartPopulatedPcent;
    tuning.minU = r.m_MinU;
    tuning.maxU = r.m_MaxU;
    tuning.minV = r.m_MinV;
    tuning.maxV = r.m_MaxV;
    tuning.target = r.GetRenderTarget();
    tuning.type = RenderTypeOf(r.m_ParticleType);
    return tuning;
}

ParticleSystemDustEx::ParticleSystemDustEx() : ParticleSystemDustEx(DefaultResource(), nullptr, 0) {
    m_FixedBase = {0, 0, 0};
}

// The tuning has to be in place before Reinitialise, which builds the particle template from it.
// An empty resource leaves the default tuning.
ParticleSystemDustEx::ParticleSystemDustEx(const ResourcePtr<ResourceParticleDustEx>& resource, Watchable* owner,
                                           int32_t renderList) {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kDustExParticleProcessGroup);
    SetActive(true);
    m_Template.m_RenderList = renderList;
    m_StartTime = Now();
    m_KickupBox.Set({-1, 0, -1}, {1, 0, 1});
    ResetBounds({-1, 0, -1});
    GrowBounds({1, 0, 1});
    m_Resource.Set(resource.Get());
    if (m_Resource.Get()) m_Tuning = TuningFrom(m_Resource.Get());
    m_KickupRate = m_Tuning.kickupRate;
    m_KickupVelocity = m_Tuning.kickupVelocity;
    m_KickupVariance = m_Tuning.kickupVariance;
    Reinitialise();
    SetOwner(owner);
}

// Ends both watches, so that neither object goes on holding this burst as its watcher.
ParticleSystemDustEx::~ParticleSystemDustEx() {
    SetOwner(nullptr);
    SetLender(nullptr);
}

double ParticleSystemDustEx::Now() {
    return GameTime::GetSessionGameTime();
}

// Changes the watch and nothing else: the matrices given to Start stay as they are until another
// Start or until a watched object is destroyed.
void ParticleSystemDustEx::SetOwner(Watchable* owner) {
    if (owner == m_Owner) return;
    Unwatch(m_Owner);
    m_Owner = owner;
    Watch(owner);
}

void ParticleSystemDustEx::SetLender(Watchable* lender) {
    if (lender == m_Lender) return;
    Unwatch(m_Lender);
    m_Lender = lender;
    Watch(lender);
}

// With both matrices gone, Simulate leaves m_EmitterPosition where it was and takes m_FixedBase as
// the base. A moving burst that was still riding then sees no movement on its next step and
// detaches with zero drift, because the drift needs a frame matrix.
void ParticleSystemDustEx::Drop() {
    m_OwnerMatrix = nullptr;
    m_FrameMatrix = nullptr;
}

// The two tests are separate rather than exclusive because one object may be both owner and
// lender, and then both pointers must be cleared.
void ParticleSystemDustEx::OnWatchableDestroyed(Watchable* watchable) {
    if (watchable == m_Owner) {
        Unwatch(m_Owner);
        m_Owner = nullptr;
        Drop();
    }
    if (watchable == m_Lender) {
        Unwatch(m_Lender);
        m_Lender = nullptr;
        Drop();
    }
}

void ParticleSystemDustEx::SetTuning(const Tuning& tuning) {
    m_Tuning = tuning;
    Reinitialise();
}

// Rebuilds the template that Emit copies. Live particles keep the render type and list they were
// emitted with, but their size and colour follow the new tuning on the next step, since Simulate
// recomputes both from m_Tuning.
void ParticleSystemDustEx::Reinitialise() {
    m_Template.m_Type = m_Tuning.type;
    m_Template.m_User = this;
    m_Template.m_Colour = m_Tuning.colour;
    m_Template.m_Width = m_Template.m_Height = m_Tuning.startSize;
    m_Template.m_Time = 0.0f;
    m_RenderTarget = m_Tuning.target;
    m_Template.m_RenderList = ListOf(m_RenderTarget, m_Tuning.type);
}

// Keeps the matrix pointers without copying what they point to, so both matrices must outlive
// their use here or belong to a watched object. Pre-population comes last because it runs
// Simulate, which reads everything stored above it.
void ParticleSystemDustEx::Start(const Matrix44* ownerMatrix, const Vec3& offset, const Vec3& direction,
                                 const Matrix44* frameMatrix) {
    m_OwnerMatrix = ownerMatrix;
    m_Offset = offset;
    m_FrameMatrix = frameMatrix;
    m_Direction = Vec3Normalize(direction);
    // Each component is the direction's dot product with one matrix row, which undoes the rotation
    // of a frame without scale. With rows (0,1,0), (-1,0,0), (0,0,1), the direction (0,1,0)
    // becomes (1,0,0). Simulate takes it back out through the frame's current matrix, so the drive
    // can turn with the bone.
    if (frameMatrix) {
        const auto& m = frameMatrix->m;
        m_FrameDirection = {m[0][0] * m_Direction.x + m[0][1] * m_Direction.y + m[0][2] * m_Direction.z,
                            m[1][0] * m_Direction.x + m[1][1] * m_Direction.y + m[1][2] * m_Direction.z,
                            m[2][0] * m_Direction.x + m[2][1] * m_Direction.y + m[2][2] * m_Direction.z};
    }
    if (m_Tuning.startPopulatedPcent > 0.1f) PrePopulate(m_Tuning.startPopulatedPcent);
}

Vec3 ParticleSystemDustEx::GetCentre() const {
    return (m_KickupBox.GetMin() + m_KickupBox.GetMax()) * 0.5f;
}

// Moves the box without resizing it: a box from (-1,0,-1) to (1,0,1) centred on (5,2,0) becomes
// (4,2,-1) to (6,2,1).
void ParticleSystemDustEx::SetCentre(const Vec3& centre) {
    m_FixedBase = centre;
    const Vec3 half = (m_KickupBox.GetMax() - m_KickupBox.GetMin()) * 0.5f;
    m_KickupBox.Set(centre - half, centre + half);
    // In this phase the bounds move too, and the kick-up box takes their extents in place of the
    // ones set just above. The half size must be read before ResetBounds overwrites the corners.
    if (ObjectRegistry::Instance().GetPhase() == 1) {
        const Vec3 boundsHalf = (m_BoxMaximum - m_BoxMinimum) * 0.5f;
        ResetBounds(centre - boundsHalf);
        GrowBounds(centre + boundsHalf);
        m_KickupBox.Set(m_BoxMinimum, m_BoxMaximum);
    }
    UpdateContext();
}

// Runs the burst ahead on a clock of its own that starts at zero. With a life of 1 and 25 percent
// the span is 0.25, and steps at 0.1, 0.2 and 0.3 cover it, the last one passing the end. On a
// fresh burst the first step just sets m_LastT, so emission begins with the second.
void ParticleSystemDustEx::PrePopulate(float percent) {
    // While this is set, a still emitter does not count as an owner that has stopped, and
    // particles move by the attached rule, not the released one.
    m_PrePopulating = true;
    const double span = double(percent) * 0.01 * double(m_Tuning.lifeTime);
    m_PrePopulateSteps = 0;
    for (double t = 0.0; t < span;) {
        t += 0.1;
        Simulate(t, 0.1f);
        ++m_PrePopulateSteps;
    }
    // Three distinct places, so an emitter left at the origin still counts as moved on the first
    // real step. The times go back to the session clock, because an m_LastT left near zero would
    // make the whole session's time due for emission.
    m_EmitterPosition = {0, 0, 0};
    m_LastPosition = {1, 0, 0};
    m_PositionBeforeLast = {2, 0, 0};
    m_PrePopulating = false;
    m_StartTime = m_LastT = Now();
}

// Resets the template fields that differ from one particle to the next, then adds a copy to the
// pool. A zero m_Relative starts the particle at its base; Simulate works out the drawn position
// from it in the same step, since it emits before it ages.
void ParticleSystemDustEx::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        DustFlipPicture(m_Template, m_Tuning.minU, m_Tuning.maxU, m_Tuning.minV, m_Tuning.maxV);
        m_Template.m_Position = DustCentredDraws();
        m_Template.m_Velocity = DustSpreadVelocity(m_Tuning.kickupVelocity, m_Tuning.kickupVariance);
        m_Template.m_Relative = {0, 0, 0};
        m_Template.m_Released = false;
        m_Template.m_Time = 0.0f;
        m_Particles.Add(m_Template);
    }
}

void ParticleSystemDustEx::KickUpAt(int count, const Vec3& centre, const Vec3& size, const Vec3& velocity,
                                    float variance) {
    const AABoundingBox box = m_KickupBox;
    m_KickupBox.SetCentreSize(centre, size);
    m_KickupVelocity = velocity;
    m_KickupVariance = variance;
    Emit(count);
    m_KickupBox = box;
    m_KickupVelocity = m_Tuning.kickupVelocity;
    m_KickupVariance = m_Tuning.kickupVariance;
}

// The order matters: the emitter is placed first, then attachment is settled, then emission and
// ageing use both. Once m_Attached is false the emitter no longer follows the owner and no more
// particles are emitted by rate.
void ParticleSystemDustEx::Simulate(double time, float step) {
    const Tuning& r = m_Tuning;
    if (m_OwnerMatrix && m_Attached) TransformPoint(m_Offset, *m_OwnerMatrix, m_EmitterPosition);
    const bool moved = Differs(m_EmitterPosition, m_LastPosition);
    // A moving burst comes in here once, on the first step without movement; m_Detached then keeps
    // it out, so the drift speed stays as first measured. A burst that is not moving comes in on
    // each step and stays attached until notMovingLife has passed.
    if (!((moved || m_Detached || m_PrePopulating) && r.moving)) {
        m_Detached = true;
        if (r.moving) {
            // The owner has just stopped: the particles drift on at its last speed.
            m_Attached = false;
            // The emitter has already stood still for one step, so the difference reaches back
            // two. Going from x = 4 to 5 and then staying at 5, with a step of 0.1, gives 1 / 0.2
            // = 5 units a second. A zero step gives no drift instead of a division by zero.
            m_EmitterVelocity = m_FrameMatrix && step > 0.0f
                                        ? (m_EmitterPosition - m_PositionBeforeLast) * (1.0f / (2.0f * step))
                                        : Vec3{0, 0, 0};
        } else {
            m_EmitterVelocity = {0, 0, 0};
            if (m_StartTime + double(r.notMovingLife) < time) m_Attached = false;
        }
    }

    const double rate = r.kickupRate;
    // The clock advances by the time the emitted particles account for, not to the present, so a
    // fraction of a particle carries over. At a rate of 20, two particles move m_LastT on by 0.1
    // seconds. While nothing may be emitted m_LastT keeps up with the time, so switching on later
    // releases no backlog.
    if (m_LastT > 0.0 && rate > 0.0 && IsSwitchedOn() && m_Attached) {
        const double due = DustDue(time, m_LastT, rate, 4096.0);
        Emit(int(due));
        m_LastT += due / rate;
    } else {
        m_LastT = time;
    }

    // The active time counts from the end of the delay: with a delay of 1 and 3 active seconds
    // this holds once 4 seconds have passed. Setting m_LastT to kNever on each such step keeps
    // emission off, because the next step then fails the m_LastT > 0 test.
    if (m_TimeActive != kNever && time - m_StartTime > m_StartDelay + m_TimeActive) {
        m_AutoDelete = true;
        m_KickupRate = 0.0;
        m_LastT = kNever;
    }

    const float sizeSpan = r.endSize - r.startSize;
    const Vec3 forces = r.force[0] + r.force[1] + r.force[2] + r.force[3];
    const bool released = m_Detached && !m_PrePopulating;
    Vec3 along = m_Direction;
    if (m_FrameMatrix && r.gravityAlongNormal) along = Vec3TransformNormal(m_FrameDirection, *m_FrameMatrix);
    Vec3 base = m_FixedBase;
    // The base is read from the frame matrix again on each step, so particles not yet released
    // follow the bone.
    if (m_FrameMatrix) TransformPoint(m_Offset, *m_FrameMatrix, base);

    const auto age = [step](const DustExParticle& p) { return p.m_Time + step; };
    DustAgeParticles(*this, m_Particles, r.lifeTime, age, [&](DustExParticle& p, float a, float t) {
        p.m_Width = p.m_Height = DustGrowth(t) * sizeSpan + r.startSize;
        // Fades slowly at first and faster towards the end: half-way through the life the factor
        // is still 0.75.
        p.m_Colour = DustFaded(r.colour, 1.0f - t * t);
        if (released) {
            p.m_Relative += (m_EmitterVelocity + p.m_Velocity) * step;
            p.m_Relative += along * (r.gravity * step);
            p.m_Relative += RandomUnitVector() * r.endDiffusion;
        } else {
            p.m_Velocity += RandomUnitVector() * r.diffusion - m_Direction * r.gravity;
            p.m_Relative += p.m_Velocity * step;
        }
        if (m_Spinning) {
            m_SpinAngle += step * m_SpinSpeed;
            p.SetRotation(m_SpinAngle);
        }
        // The constant forces are scaled by the particle's age, so they push an old particle
        // harder than a new one.
        p.m_Relative += forces * (a * step);
        if (r.moving) {
            p.m_Position = p.m_Relative + m_EmitterPosition;
        } else if (m_FrameMatrix && a > r.lockToBoneTime) {
            // Past its time on the bone the particle is handed to the world where the bone is now.
            if (!p.m_Released) {
                // The base is added once, turning the relative place into a world place: (0,1,0)
                // on a base at (10,0,0) becomes (10,1,0). Without the flag it would be added again
                // on each later step. The flag also keeps the particle in the world if the frame
                // matrix is dropped afterwards.
                p.m_Released = true;
                p.m_Relative += base;
            }
            p.m_Position = p.m_Relative;
        } else if (p.m_Released) {
            p.m_Position = p.m_Relative;
        } else {
            p.m_Position = p.m_Relative + base;
        }
    });

    // An empty pool is not enough, since a burst that is still attached may emit again. The flag
    // keeps later steps from queuing a second deletion.
    if (m_AutoDelete && m_Particles.GetLiveCount() == 0 && !m_Attached && !m_DeletionQueued) {
        m_DeletionQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
    // The older place must be saved first. In the other order both would hold the current place,
    // and the drift speed of a stopping owner would come out as zero.
    m_PositionBeforeLast = m_LastPosition;
    m_LastPosition = m_EmitterPosition;
    UpdateContext();
}

void ParticleSystemDustEx::Process() {
    const double now = Now();
    // Nothing is simulated during the delay, not even the emitter's place. Without a session clock
    // the step is 0, so the particles do not age.
    if (now - m_StartTime > m_StartDelay) {
        const GameTime* clock = GameTime::GetSessionClock();
        Simulate(now, clock ? float(clock->GetStep()) : 0.0f);
    }
}

// Restarts the start time whichever way the state changes, so the delay, the active time and
// notMovingLife count afresh from here.
void ParticleSystemDustEx::OnProcessActiveChanged(bool active) {
    ParticleSystemActor::OnProcessActiveChanged(active);
    m_StartTime = Now();
}

void ParticleSystemDustEx::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_ResourceRef = new PQVariableAbstractRef("ParticleResource");
    m_ResourceRef->Set(m_Resource.Get());
    set->Add(m_ResourceRef);
    auto* box = new PQVariableSet("KickupAABB");
    // The box corners are bound through these two copies, so the copies and m_KickupBox have to be
    // brought into line by hand when variables are read or written.
    m_BoxMinimumValue = m_KickupBox.GetMin();
    m_BoxMaximumValue = m_KickupBox.GetMax();
    DustBoundVector(box, "Min", &m_BoxMinimumValue);
    DustBoundVector(box, "Max", &m_BoxMaximumValue);
    set->Add(box);
    set->Add(new PQVariableFloat("KickupRate", float(m_KickupRate)));
    DustBoundVector(set, "KickupVelocity", &m_KickupVelocity);
    DustBoundFloat(set, "KickupVariance", &m_KickupVariance);
    auto* autoDelete = new PQVariableBool("AutoDelete", m_AutoDelete);
    autoDelete->Bind(&m_AutoDelete);
    set->Add(autoDelete);
    set->Add(new PQVariableBool("Active", IsActive()));
    set->Add(new PQVariableFloat("TimeActive", float(m_TimeActive)));
    set->Add(new PQVariableFloat("StartDelay", float(m_StartDelay)));
}

void ParticleSystemDustEx::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // The typed reference takes only a burst resource; another class reads as none.
    if (m_ResourceRef) {
        // The cast gives null both for an unset target and for an object of another class.
        m_Resource.Set(dynamic_cast<ResourceParticleDustEx*>(m_ResourceRef->GetTarget()));
        // Without one (or with another class's object) the burst keeps no rate and emits nothing.
        m_Tuning = m_Resource.Get() ? TuningFrom(m_Resource.Get()) : Tuning{};
        Reinitialise();
    }
    if (auto* box = set->FindAs<PQVariableSet>("KickupAABB")) {
        // Store has to come first: it fills the two corner copies from which the box is then
        // rebuilt.
        box->Store();
        m_KickupBox.Set(m_BoxMinimumValue, m_BoxMaximumValue);
    }
    for (const char* name : {"KickupVelocity", "KickupVariance", "AutoDelete"})
        if (PQVariable* variable = set->FindAs<PQVariable>(name)) variable->Store();
    ReadDustTiming(set, m_KickupRate, m_TimeActive, m_StartDelay);
    if (auto* active = set->FindAs<PQVariableBool>("Active")) SetActive(active->Get());
    ResetBounds(m_KickupBox.GetMin());
    GrowBounds(m_KickupBox.GetMax());
    Reinitialise();
    UpdateContext();
}

void ParticleSystemDustEx::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (m_ResourceRef) m_ResourceRef->Set(m_Resource.Get(), true);
    // Refreshes the bound copies before Fetch reads them; otherwise a box moved by SetCentre would
    // be written with its old corners.
    m_BoxMinimumValue = m_KickupBox.GetMin();
    m_BoxMaximumValue = m_KickupBox.GetMax();
    if (auto* box = set->FindAs<PQVariableSet>("KickupAABB")) box->Fetch();
    for (const char* name : {"KickupVelocity", "KickupVariance", "AutoDelete"})
        if (PQVariable* variable = set->FindAs<PQVariable>(name)) variable->Fetch();
    WriteDustTiming(set, m_KickupRate, m_TimeActive, m_StartDelay);
    if (auto* active = set->FindAs<PQVariableBool>("Active")) active->SetValue(IsActive());
}

// The lists receive pointers into the pool, not copies, sorted by the render list each particle
// took from the template when it was emitted.
void ParticleSystemDustEx::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!m_Visible || !IsActive()) return;
    for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) {
        DustExParticle& p = m_Particles[i];
        lists[p.m_RenderList].push_back(&p);
    }
}

// Puts the live range into one list whatever the particles' own render lists are, and tests
// neither m_Visible nor IsActive.
void ParticleSystemDustEx::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) list.push_back(&m_Particles[i]);
}

/*
 * Runs several particle stages under one control resource, each stage with its own resource,
 * state, template particle and list. Process derives the time into the effect and, for each stage
 * past its start delay, calls Simulate, which emits through EmissionStep and Emit and then ages,
 * moves, colours and retires the particles. Activate and BuildCollidables drive the same Simulate
 * in fixed steps through PrePopulate, to fill the lists for a new blast or a restored one. These
 * methods share m_Current, m_TimeScale and m_TimeIntoEffect as members, so the callers must set
 * them first. Drawing waits until Process has placed the bounds.
 */
#include "particles/systems/ParticleSystemNuclearBlast.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "particles/BoundVariables.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "render/scene/ParticleManager.h"
#include "world/Atmospherics.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemNuclearBlast, 1);

uint64_t ParticleSystemNuclearBlast::s_TotalTriggers = 0;
uint64_t ParticleSystemNuclearBlast::s_DamageQueries = 0;

namespace {

using bound_variables::Vector;

constexpr int kNuclearBlastParticleProcessGroup = 2;
const char* const kNuclearBlastActive = "Active";
const char* const kControl = "ParticleResourceControl";
const char* const kSaveControl = "m_rpParticleResourceControl";
const char* const kPosLocal = "m_PosLocal";
const char* const kWorldPos = "m_usePosInsteadOfKickupCenter";
const char* const kTimeIntoEffect = "m_TimeIntoEffect";
const char* const kSaveActive = "m_bActive";
const char* const kUseKillPlane = "m_bUseKillPlane";
const char* const kKillPlaneNormal = "m_killPlaneNormal";
const char* const kKillPlanePoint = "m_collisionPos";

// Stages count from 0 in the code and from 1 in the property names: stage 0 is
// "ParticleResource1".
std::string StageName(int stage) {
    return "ParticleResource" + std::to_string(stage + 1);
}

std::string SaveStageName(int stage) {
    return "m_rpParticleResource" + std::to_string(stage + 1);
}

// The reference set by the name the variable holds.
template <class T>
void ReadReference(PQVariableAbstractRef* variable, ResourcePtr<T>& reference) {
    // A missing variable leaves the reference as it was.
    if (variable) reference.SetByName(variable->ToString());
}

Vec3 NuclearBlastNormalised(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of being divided by its length.
    return length > 0.0f ? v * (1.0f / length) : v;
}

float Uniform() {
    return ParticleRandomUnit();
}

// 0.5 minus a uniform value: (-0.5, 0.5].
float NuclearBlastCentred() {
    return 0.5f - ParticleRandomUnit();
}

Vec3 RandomDirection() {
    // Drawn one by one so that the generator is used in the order x, y, z. The point comes from a
    // cube, so directions towards its corners are somewhat more frequent, and a draw of exactly
    // zero yields a zero vector.
    const float x = NuclearBlastCentred();
    const float y = NuclearBlastCentred();
    const float z = NuclearBlastCentred();
    return NuclearBlastNormalised({x, y, z});
}

Vec3 BoxCentre(const ResourceParticleNuclearBlastControl& control) {
    return (control.m_KickupMin + control.m_KickupMax) * 0.5f;
}

// Each byte blended in its place, each product truncated by itself.
uint32_t BlendColour(uint32_t from, uint32_t to, float s) {
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = double(from & (0xFFu << shift));
        const double b = double(to & (0xFFu << shift));
        // Doubles are needed because the top byte in its place exceeds the 24 bits a float holds
        // exactly. 0xFF000000 blended halfway to 0 gives 0x7F800000, which the mask below cuts to
        // 0x7F000000.
        const double sum = std::trunc((1.0 - double(s)) * a) + std::trunc(double(s) * b);
        colour |= uint32_t(std::clamp(sum, 0.0, 4294967295.0)) & (0xFFu << shift);
    }
    return colour;
}

// The pre-roll step: the double of the float 0.1.
constexpr double kPreRollStep = double(0.1f);

}  // namespace

ParticleSystemNuclearBlast::ParticleSystemNuclearBlast(Abstract* owner, bool worldPosition)
    : m_WorldPosition(worldPosition) {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kNuclearBlastParticleProcessGroup);
    m_Owner.Reset(owner);
    m_BoxMinimum = {-1, 0, -1};
    m_BoxMaximum = {1, 0, 1};
    m_StartTime = GameTime::GetSessionGameTime();
}

ParticleSystemNuclearBlast::~ParticleSystemNuclearBlast() {
    // The creator's pointer is cleared only while it still names this blast, so a slot already
    // given to another one keeps its value. In PHASE_SESSION the slot is not touched at all.
    if (m_CreatorSlot && ObjectRegistry::Instance().GetPhase() != PHASE_SESSION && *m_CreatorSlot == this)
        *m_CreatorSlot = nullptr;
}

// The first entry is the control and the rest are stages, so effects[3] goes to stage index 2, and
// entries beyond kStageCount are ignored. An entry of another type becomes null through the cast.
// The resources must be set before Trigger, which activates at once here and needs the control for
// it.
ParticleSystemNuclearBlast* ParticleSystemNuclearBlast::Spawn(const ResourceBasePtr* effects, int count,
                                                              const Vec3& at) {
    auto* blast = new ParticleSystemNuclearBlast(nullptr, true);
    if (count > 0)
        blast->SetControlResource(dynamic_cast<ResourceParticleNuclearBlastControl*>(effects[0].GetResource()));
    for (int stage = 1; stage < count && stage <= kStageCount; ++stage)
        blast->SetStageResource(stage - 1, dynamic_cast<ResourceParticleNuclearBlast*>(effects[stage].GetResource()));
    blast->Trigger(nullptr, at, {0, 1, 0}, nullptr, true);
    return blast;
}

void ParticleSystemNuclearBlast::SetControlResource(ResourceParticleNuclearBlastControl* control) {
    m_Control.Set(control);
}

// Puts the stage back to its initial state but leaves the particles already in its list.
void ParticleSystemNuclearBlast::SetStageResource(int stage, ResourceParticleNuclearBlast* resource) {
    if (stage < 0 || stage >= kStageCount) return;
    m_Stages[size_t(stage)].Set(resource);
    Stage fresh;
    fresh.startTime = resource ? double(resource->m_StartDelay) : 0.0;
    m_StageState[size_t(stage)] = fresh;
    // Must follow the assignment of the fresh state, because it writes the kickup offset into it.
    Reinitialise(stage);
}

void ParticleSystemNuclearBlast::Reinitialise(int stage) {
    if (stage < 0 || stage >= kStageCount) return;
    const ResourceParticleNuclearBlast* resource = m_Stages[size_t(stage)].Get();
    if (!resource) return;
    const int list = resource->GetRenderList();
    // These flags are raised by a stage that needs the pass and are not lowered when its resource
    // is replaced.
    if (resource->m_RenTargetDistort) m_DistortUsed = true;
    if (resource->m_RenTargetGlow) m_GlowUsed = true;
    m_StageState[size_t(stage)].kickupOffset = resource->m_KickupOffset;
    BlastParticle& model = m_Templates[size_t(stage)];
    // The template is what Emit copies for each new particle. Size and colour here are
    // placeholders, since Simulate runs the envelope over a new particle in the same step that
    // emits it.
    model = BlastParticle{};
    model.m_Type = RenderTypeOf(resource->m_ParticleType);
    model.m_User = this;
    model.m_RenderList = list;
    model.m_Time = 0.0f;
    model.m_Width = model.m_Height = 0.25f;
    model.m_Colour = resource->m_KeyColour[ResourceParticleNuclearBlast::KEY_SUSTAIN];
}

size_t ParticleSystemNuclearBlast::GetParticleCount() const {
    size_t total = 0;
    for (const auto& list : m_Lists) total += list.size();
    return total;
}

ResourceParticleNuclearBlast* ParticleSystemNuclearBlast::GetStageResource(int stage) const {
    return stage >= 0 && stage < kStageCount ? m_Stages[size_t(stage)].Get() : nullptr;
}

bool ParticleSystemNuclearBlast::IsStageEmitting(int stage) const {
    return stage >= 0 && stage < kStageCount && m_StageState[size_t(stage)].emitting;
}

// Both matrices are kept as pointers and read again in every later step, so they must stay valid
// while the blast simulates. The direction need not have unit length.
void ParticleSystemNuclearBlast::Trigger(const Matrix44* frame, const Vec3& position, const Vec3& direction,
                                         const Matrix44* orientation, bool worldPosition) {
    m_Frame = frame;
    m_Orientation = orientation;
    m_Position = position;
    m_WorldPosition = worldPosition;
    m_Direction = NuclearBlastNormalised(direction);
    m_LocalDirection = m_Direction;
    if (orientation) {
        const Matrix44& o = *orientation;
        // The direction is taken into the matrix's own frame by a dot product with each row. Emit
        // and Simulate turn it back with the matrix as it stands then, so the axis follows later
        // turns.
        m_LocalDirection = {o.m[0][0] * m_Direction.x + o.m[0][1] * m_Direction.y + o.m[0][2] * m_Direction.z,
                            o.m[1][0] * m_Direction.x + o.m[1][1] * m_Direction.y + o.m[1][2] * m_Direction.z,
                            o.m[2][0] * m_Direction.x + o.m[2][1] * m_Direction.y + o.m[2][2] * m_Direction.z};
    }
    m_LastStart = Start{position, m_Direction, worldPosition, frame != nullptr, GameTime::GetSessionGameTime()};
    ++m_TriggerCount;
    ++s_TotalTriggers;
    m_BoxMinimum = m_BoxMaximum = position;
    // A blast placed in the world is pre-rolled at once; for the others Activate is a separate
    // call.
    if (worldPosition) Activate();
}

// Particles on the plane or behind it are retired by Simulate. Only the sign of the distance is
// used, so the normal's length does not matter.
void ParticleSystemNuclearBlast::SetKillPlane(const Vec3& point, const Vec3& normal) {
    m_KillPlanePoint = point;
    m_KillPlaneNormal = normal;
    m_KillPlane = true;
}

// Restores start times, kickup offsets and templates. Existing particles and the emitting and
// settled flags stay as they are.
void ParticleSystemNuclearBlast::ResetStages() {
    for (int i = 0; i < kStageCount; ++i) {
        const ResourceParticleNuclearBlast* stage = m_Stages[size_t(i)].Get();
        m_StageState[size_t(i)].startTime = stage ? double(stage->m_StartDelay) : 0.0;
        Reinitialise(i);
    }
}

void ParticleSystemNuclearBlast::PrePopulate(double until, double offset, bool populatingOnly) {
    const ResourceParticleNuclearBlastControl* control = m_Control.Get();
    if (!control) return;
    double s = 0.0;
    // Bounded: a pre-roll is at most what a blast can have run.
    const double end = std::min(until, 200.0);
    while (end > s) {
        s += kPreRollStep;
        for (int i = 0; i < kStageCount; ++i) {
            m_Current = i;
            Stage& stage = m_StageState[size_t(i)];
            stage.prerolling = true;
            // startTime is the origin of the rotation ramp in Simulate, which during a pre-roll is
            // measured from 0.
            stage.startTime = 0.0;
            const ResourceParticleNuclearBlast* resource = m_Stages[size_t(i)].Get();
            if (!resource || (populatingOnly && !resource->m_PopulateThisPhase)) continue;
            if (s > double(resource->m_StartDelay)) {
                // Simulate takes its own time as an argument but reads the fades and the kickup
                // offset's limit from this member, so it has to be set for each step.
                m_TimeIntoEffect = float(offset + s);
                Simulate(i, s, float(kPreRollStep));
                stage.startTime = -kPreRollStep;
            }
        }
    }
}

void ParticleSystemNuclearBlast::Activate() {
    const ResourceParticleNuclearBlastControl* control = m_Control.Get();
    // While a quick save is read, BuildCollidables does the pre-roll instead, as it also has to
    // replay the time already run.
    if (!control || ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ) return;
    // PrePopulate overwrites the time into the effect, so it is put back afterwards.
    const float kept = m_TimeIntoEffect;
    m_Prerolling = true;
    m_StartTime = GameTime::GetSessionGameTime();
    PrePopulate(double(control->m_AutoPopulateTime), 0.0, true);
    m_TimeIntoEffect = kept;
    // Hides the blast from CollectParticles until Process has met particles and placed the box.
    m_BoundsPlaced = false;
    m_Prerolling = false;
    for (Stage& stage : m_StageState) stage.prerolling = false;
}

// The counterpart of Activate for a restored blast, doing nothing outside the reading of a quick
// save.
void ParticleSystemNuclearBlast::BuildCollidables() {
    const ResourceParticleNuclearBlastControl* control = m_Control.Get();
    if (!control || ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    float S = m_TimeIntoEffect;
    // Written as a negated range test so that a value that is not a number also becomes 0.
    if (!(S >= 0.0f && S <= 200.0f)) S = 0.0f;
    m_TimeIntoEffect = S;
    m_Prerolling = true;
    m_StartTime = GameTime::GetSessionGameTime();
    // First the fill every new blast gets, then all stages over the saved time: 12 seconds make
    // 120 further steps.
    PrePopulate(double(control->m_AutoPopulateTime), 0.0, true);
    PrePopulate(double(S), double(S), false);
    m_TimeIntoEffect = S;
    m_BoundsPlaced = false;
    // Moves the start back, so that the next Process continues from S and not from 0.
    m_StartTime -= double(S);
    m_Prerolling = false;
    for (Stage& stage : m_StageState) stage.prerolling = false;
}

// Switching on and switching off both restart the effect's clock and the stages' start values.
void ParticleSystemNuclearBlast::OnProcessActiveChanged(bool active) {
    Processable::OnProcessActiveChanged(active);
    ResetStages();
    m_StartTime = GameTime::GetSessionGameTime();
}

void ParticleSystemNuclearBlast::Process() {
    const double now = GameTime::GetSessionGameTime();
    m_TimeIntoEffect = float(now - m_StartTime);
    const float step = float(GameTime::GetSessionStep());
    bool pending = false;
    size_t total = 0;
    bool first = true;
    for (int i = 0; i < kStageCount; ++i) {
        m_Current = i;
        Stage& stage = m_StageState[size_t(i)];
        stage.prerolling = m_Prerolling;
        const ResourceParticleNuclearBlast* resource = m_Stages[size_t(i)].Get();
        if (resource) {
            // The comparison is strict: a stage with no delay first runs once some time has passed
            // since the start.
            if (resource->m_StartDelay < m_TimeIntoEffect) {
                if (first && !m_Lists[size_t(i)].empty()) {
                    // The box is made again around this frame's particles.
                    ResetBounds(m_Lists[size_t(i)].front().m_Position);
                    first = false;
                }
                Simulate(i, double(m_TimeIntoEffect), step);
            }
            // A stage still waiting for its delay counts as well while its emitting flag is set,
            // which keeps the blast from being deleted before that stage has begun.
            if (resource->m_Active && stage.emitting) pending = true;
        }
        total += m_Lists[size_t(i)].size();
    }
    m_Pending = pending;
    if (total != 0) {
        // The first frame with particles after an activation restarts the box at the blast's own
        // position or the centre of the kickup box. From the next frame on it is built around the
        // particles.
        if (!m_BoundsPlaced) {
            const Vec3 at = m_WorldPosition || !m_Control.Get() ? m_Position : BoxCentre(*m_Control.Get());
            ResetBounds(at);
            m_BoundsPlaced = true;
        }
        // The passes are asked for only in frames that have particles.
        if (m_GlowUsed) ParticleGlowPassWanted = true;
        if (m_DistortUsed) ParticleDistortPassWanted = true;
    }
    // A blast goes when it was told to, no particle is left and no active stage can still emit;
    // the flag limits this to one event.
    if (m_DeleteWhenDone && total == 0 && !pending && !m_DeleteQueued) {
        m_DeleteQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
}

// ---- One stage ------------------------------------------------------------------------------------

float ParticleSystemNuclearBlast::TimeScaleAt(const ResourceParticleNuclearBlastControl& control, double t) {
    const double S = control.m_SlowStartTime, E = control.m_SlowEndTime, m = control.m_SlowMinScale;
    // Testing the end first also covers an end at or before the start: the last line is reached
    // only between the two, where the divisor is positive.
    if (t >= E) return float(m);
    if (t <= S) return 1.0f;
    // Falls linearly from 1 but not below the minimum. With a start of 2, an end of 6 and a
    // minimum of 0.25, time 4 gives 0.5, while time 5.5 would give 0.125 and is held at 0.25.
    return float(std::max(m, 1.0 - (t - S) / (E - S)));
}

// Finds the pair of neighbouring keys around the life fraction u and blends between them. With
// decay at 0.2 and size 1, sustain at 0.6 and size 3, u = 0.3 gives s = 0.25 and a size of 1.5.
void ParticleSystemNuclearBlast::Envelope(const ResourceParticleNuclearBlast& r, float u, float& size,
                                          uint32_t& colour) {
    using R = ResourceParticleNuclearBlast;
    int from = R::KEY_RELEASE;
    float s = 0.0f;
    const auto fraction = [](float value, float low, float high) {
        const float span = high - low;
        // Two keys at the same place give 0, the earlier key, instead of a division by zero.
        return span != 0.0f ? (value - low) / span : 0.0f;
    };
    const float d = r.m_KeyPos[R::KEY_DECAY], su = r.m_KeyPos[R::KEY_SUSTAIN], re = r.m_KeyPos[R::KEY_RELEASE],
                f = r.m_KeyPos[R::KEY_FINAL];
    if (u < d) {
        from = R::KEY_ATTACK;
        s = fraction(u, 0.0f, d);
    } else if (u < su) {
        from = R::KEY_DECAY;
        s = fraction(u, d, su);
    } else if (u < re) {
        from = R::KEY_SUSTAIN;
        s = fraction(u, su, re);
    } else {
        s = fraction(u, re, f);
    }
    // Relies on the key constants being consecutive, from attack to final.
    const size_t a = size_t(from), b = size_t(from + 1);
    size = (1.0f - s) * r.m_KeySize[a] + s * r.m_KeySize[b];
    colour = BlendColour(r.m_KeyColour[a], r.m_KeyColour[b], s);
}

void ParticleSystemNuclearBlast::EmissionStep(Stage& stage, const ResourceParticleNuclearBlast& r, double t,
                                              float d) {
    const ResourceParticleNuclearBlastControl* control = m_Control.Get();
    if (!control) return;
    const std::list<BlastParticle>& list = m_Lists[size_t(m_Current)];
    // A still source stops by age, but not before it has produced a particle, unless its rate
    // could never produce one.
    if (!r.m_Moving && (!list.empty() || r.m_KickupRate <= 0.0f)) {
        // A slow frame rate gives a still source a little longer.
        const double step = GameTime::GetSessionStep();
        const float fps = step > 0.0 ? float(1.0 / step) : 30.0f;
        float life = r.m_NotMovingLife;
        // The factor is 1/30: at 20 frames a second the source gets (1 - 20/30) * 0.5, about 0.17
        // seconds more. A zero step counts as 30 and adds nothing.
        if (fps < 30.0f) life += (1.0f - fps * 0.033333335f) * 0.5f;
        if (t > double(life)) stage.emitting = false;
    }
    // A clock of 0 or less means not started, so the first call just sets it. While emission is
    // off the clock keeps pace with t, so switching on again causes no burst for the time missed.
    if (stage.emissionClock > 0.0 && r.m_KickupRate > 0.0f && IsSwitchedOn() && stage.emitting) {
        const double rate = double(m_TimeScale) * double(r.m_KickupRate);
        const double wanted = (t - stage.emissionClock) * rate;
        // The lower limit keeps the conversion in range when the clock is ahead of t, and such a
        // step emits nothing.
        const int n = std::isfinite(wanted) ? int(std::clamp(wanted, -1.0, double(kMostPerStep))) : 0;
        if (n > 0) {
            Emit(n);
            // Advances by the particles emitted and not to t, so fractions carry over. At 20 a
            // second, a clock of 1.0 and t = 1.13 want 2.6: two are emitted and the clock moves to
            // 1.1. What the cap per step cuts off is caught up the same way.
            stage.emissionClock += double(n) / rate;
        }
    } else {
        stage.emissionClock = t;
    }
    const double T = double(m_TimeIntoEffect), FS = control->m_FadeupStartTime, FE = control->m_FadeupEndTime;
    float g = d;
    // Inside the fade window the drift of the emission point slows: with a window from 4 to 8,
    // time 5 leaves 0.75 of the step. From 15 seconds on the offset stands still.
    if (FS < T && T < FE) g = float(double(d) * (1.0 - (T - FS) / (FE - FS)));
    if (T < 15.0) stage.kickupOffset += r.m_KickupOffsetInc * g;
}

void ParticleSystemNuclearBlast::Emit(int count) {
    const ResourceParticleNuclearBlast* r = m_Stages[size_t(m_Current)].Get();
    const ResourceParticleNuclearBlastControl* control = m_Control.Get();
    // At least one of the two velocity models below must be switched on, and the dust one wins if
    // both are.
    if (!r || !control || count <= 0 || !(r->m_DustExActive || r->m_GenericActive)) return;
    Stage& stage = m_StageState[size_t(m_Current)];
    BlastParticle& model = m_Templates[size_t(m_Current)];
    std::list<BlastParticle>& list = m_Lists[size_t(m_Current)];
    const Vec3 extent = control->m_KickupMax - control->m_KickupMin;
    Vec3 axis = r->m_GenericNormal;
    // With an orientation, the axis is either the trigger's direction turned along with the matrix
    // or that direction as given; otherwise the resource's own normal serves.
    if (r->m_ApplyBoneMatToNormal && m_Orientation)
        axis = r->m_GravityAlongNormal ? Vec3TransformNormal(m_LocalDirection, *m_Orientation) : m_Direction;
    for (int i = 0; i < std::min(count, kMostPerStep); ++i) {
        // Mirrored by a draw of the particles' own generator (bit 0 keeps u, bit 1 keeps v).
        const uint32_t bits = ParticleRandomR250();
        model.m_U0 = bits & 1u ? r->m_MinU : r->m_MaxU;
        model.m_U1 = bits & 1u ? r->m_MaxU : r->m_MinU;
        model.m_V0 = bits & 2u ? r->m_MinV : r->m_MaxV;
        model.m_V1 = bits & 2u ? r->m_MaxV : r->m_MinV;
        Vec3 velocity;
        if (r->m_DustExActive) {
            const float c1 = NuclearBlastCentred(), c2 = NuclearBlastCentred(), c3 = NuclearBlastCentred();
            // Relative to the middle of the kickup box, not in world space. Simulate adds the
            // source's place each step, which lets a particle follow its source.
            model.base = stage.kickupOffset + Vec3{extent.x * c1, extent.y * c2, extent.z * c3};
            const float c4 = NuclearBlastCentred(), c5 = NuclearBlastCentred(), c6 = NuclearBlastCentred();
            // Each component varies by up to half the variance either way: a velocity of 10 with a
            // variance of 4 gives 8 to 12 before the scale.
            velocity = (r->m_KickupVelocity + Vec3{c4, c5, c6} * r->m_KickupVariance) * r->m_KickupVelScale;
        } else {
            const float w0 = Uniform();
            const float w1 = Uniform();
            const float qx = NuclearBlastCentred(), qy = NuclearBlastCentred(), qz = NuclearBlastCentred();
            const Vec3 q{qx, qy, qz};
            const float speed = (1.0f - w1) * r->m_VelNormMin + w1 * r->m_VelNormMax;
            const float spread = (1.0f - w0) * r->m_VelSpreadMin + w0 * r->m_VelSpreadMax;
            // Removes the part of q along the axis, which for an axis of unit length leaves the
            // part across it. For an upward axis, q = (0.3, 0.2, -0.4) leaves (0.3, 0, -0.4), of
            // length 0.5, and a spread of 2 makes it (1.2, 0, -1.6).
            const Vec3 across = q - axis * Vec3Dot(q, axis);
            const float length = Vec3Length(across);
            // A draw along the axis has no direction across it: no spread.
            const Vec3 side = length > 0.0f ? across * (spread / length) : Vec3{0, 0, 0};
            velocity = (axis * speed + side) * r->m_KickupVelScale;
            const float c1 = NuclearBlastCentred(), c2 = NuclearBlastCentred(), c3 = NuclearBlastCentred();
            model.base = stage.kickupOffset + Vec3{extent.x * c1, extent.y * c2, extent.z * c3};
        }
        // launch keeps the first velocity for Forces, because the wind model in Simulate goes on
        // changing m_Velocity.
        model.m_Velocity = model.launch = velocity;
        model.m_Time = 0.0f;
        model.detached = false;
        list.push_back(model);
        ++m_Emitted[size_t(m_Current)];
    }
}

void ParticleSystemNuclearBlast::Forces(const ResourceParticleNuclearBlast& r, BlastParticle& particle, Vec3& v,
                                        float d) const {
    const float age = particle.m_Time;
    Vec3 sum{0, 0, 0};
    for (size_t i = 0; i < r.m_Forces.size(); ++i) {
        const ResourceParticleNuclearBlast::Force& force = r.m_Forces[i];
        // Being strictly inside the window also means that the end lies after the start, so the
        // ramp below never divides by zero.
        if (!(force.startTime < age && age < force.endTime)) continue;
        const Vec3 along = force.withDir ? particle.launch : force.againstDir ? particle.launch * -1.0f : force.dir;
        // Only the first force is scaled by its ramp: from 2 to 6 over ages 1 to 3, age 1.5 gives
        // s = 0.25 and a strength of 3. The others add their direction as it is.
        if (i == 0) {
            const float s = (age - force.startTime) / (force.endTime - force.startTime);
            sum += along * ((1.0f - s) * force.startVel + s * force.endVel);
        } else {
            sum += along;
        }
    }
    v += sum * (d * age);
    // Saves the moved place for the next step while v is still relative to the source.
    particle.base = v;
}

void ParticleSystemNuclearBlast::Simulate(int index, double t, float dt) {
    const ResourceParticleNuclearBlastControl* control = m_Control.Get();
    const ResourceParticleNuclearBlast* r = m_Stages[size_t(index)].Get();
    if (!control || !r || !r->m_Active) return;
    // EmissionStep and Emit find their stage through this member.
    m_Current = index;
    Stage& stage = m_StageState[size_t(index)];
    // A stage that has stopped emitting no longer follows the frame and keeps its last position.
    if (m_Frame && stage.emitting) stage.position = Vec3TransformCoord(m_Position, *m_Frame);
    m_TimeScale = TimeScaleAt(*control, t);
    // The slowed step. Ageing, motion, rotation and the damage chance all use it, so they slow
    // down together.
    const float d = dt * m_TimeScale;
    const Vec3 moved = stage.position - stage.previous;
    const bool atRest = std::fabs(moved.x) <= 0.01f && std::fabs(moved.y) <= 0.01f && std::fabs(moved.z) <= 0.01f;
    if (!r->m_Moving) {
        stage.settled = true;
        stage.sourceVelocity = {0, 0, 0};
    } else if (atRest && !stage.settled && !stage.prerolling) {
        stage.settled = true;
        stage.emitting = false;
        // older lies two steps back, hence twice the step: 0.1 units over two steps of 0.05
        // seconds is a speed of 1.
        stage.sourceVelocity =
            m_Orientation && d > 0.0f ? (stage.position - stage.older) * (1.0f / (2.0f * d)) : Vec3{0, 0, 0};
    }
    // Runs before the loop, so new particles are aged and placed in this same step and never shown
    // at the template's values.
    EmissionStep(stage, *r, t, d);
    m_CellCount = r->m_NumWid * r->m_NumHgt;
    m_CellWidth = r->m_NumWid != 0.0f ? 1.0f / r->m_NumWid : 0.0f;
    m_CellHeight = r->m_NumHgt != 0.0f ? 1.0f / r->m_NumHgt : 0.0f;
    m_KickupCentre = BoxCentre(*control);
    if (r->m_RotFinalTime > 0.00001f) {
        // The speed goes from start to final and then holds. Over 4 seconds from 2 to 6, one
        // second in gives g = 0.25 and a speed of 3.
        const float g = std::min(1.0f, float((t - stage.startTime) / double(r->m_RotFinalTime)));
        stage.rotation += d * ((1.0f - g) * r->m_RotStartSpeed + g * r->m_RotFinalSpeed);
    }
    // The chance of each particle in each step: a step of 0.05 and a delay of 2 give 0.025, so on
    // average one query per particle per delay. The negative value turns it off.
    const float chance = r->m_DamageDelay > 0.0f ? d / r->m_DamageDelay : -1.0f;
    const Vec3 gravityAxis = m_Orientation && r->m_GravityAlongNormal
                                 ? Vec3TransformNormal(m_LocalDirection, *m_Orientation)
                                 : m_Direction;
    const Atmospherics* air = r->m_ProcessType == 1 ? Atmospherics::Existing() : nullptr;
    const float fadeStart = control->m_FadeupStartTime + r->m_StartDelay;
    const float fadeEnd = control->m_FadeupEndTime + r->m_StartDelay;
    const float life = r->m_LifeTime;
    // The offset of a still source, the same for every particle of the step.
    const Vec3 source = m_WorldPosition ? m_Position
                        : m_Orientation  ? Vec3TransformCoord(m_Position, *m_Orientation)
                                         : m_KickupCentre;
    // Every particle of a stage turns together.
    const float sine = std::sin(stage.rotation);
    const float minusCosine = -std::cos(stage.rotation);
    std::list<BlastParticle>& list = m_Lists[size_t(index)];
    for (auto it = list.begin(); it != list.end();) {
        BlastParticle& p = *it;
        p.m_Time += d;
        // Negated so that an age that is not a number also ends the particle. Particles stopped by
        // the kill plane are erased here one step later.
        if (!(p.m_Time < life)) {
            it = list.erase(it);
            continue;
        }
        const float u = p.m_Time / life;
        Vec3 v = p.base;
        if (r->m_ProcessType == 0) {
            if (stage.settled && !stage.prerolling) {
                v += stage.sourceVelocity * d;
                v += gravityAxis * (d * r->m_Gravity);
                if (r->m_EndDiffusion != 0.0f) v += RandomDirection() * r->m_EndDiffusion;
            } else {
                stage.settled = true;
                const Vec3 kick = r->m_Diffusion != 0.0f ? RandomDirection() * r->m_Diffusion : Vec3{0, 0, 0};
                v += (p.m_Velocity + kick - m_Direction * r->m_Gravity) * d;
            }
        } else if (r->m_ProcessType == 1) {
            // The random push stays in the stored velocity, so it adds up from step to step. Drag
            // then pulls the velocity towards the wind: with m_Drag * d = 0.1, a speed of 5 in a
            // wind of 1 becomes 4.6.
            Vec3 w = p.m_Velocity + RandomDirection() * r->m_Diffusion;
            w.y -= d * r->m_Gravity * 10.0f;
            const Vec3 wind = air ? air->SampleWindAtHeight(v, ParticleRandomGenerator()) : Vec3{0, 0, 0};
            w += (wind - w) * (r->m_Drag * d);
            p.m_Velocity = w;
            v += w * d;
        }
        float size = 1.0f;
        uint32_t colour = 0;
        Envelope(*r, u, size, colour);
        if (r->m_FadeupThisPhase) {
            const float T = m_TimeIntoEffect;
            // Invisible before the window and during a pre-roll, then alpha rises in proportion:
            // with a window from 2 to 4, time 3 turns an alpha byte of 0xFF into 0x7F. After the
            // window the envelope's alpha stands.
            if (T < fadeStart || m_Prerolling) {
                colour &= 0x00FFFFFFu;
            } else if (T < fadeEnd) {
                const double alpha = double(colour & 0xFF000000u) * double((T - fadeStart) / (fadeEnd - fadeStart));
                colour = (colour & 0x00FFFFFFu) | (uint32_t(std::clamp(alpha, 0.0, 4278190080.0)) & 0xFF000000u);
            }
        }
        p.m_Width = p.m_Height = size;
        p.m_Colour = colour;
        if (r->m_AnimationOn && r->m_AnimationTime > 0.0f && r->m_NumWid >= 1.0f) {
            // Plays the cells row by row and repeats, replacing the mirroring chosen in Emit. With
            // 4 by 2 cells over 2 seconds, age 1.25 gives cell 5: column 1, row 1, so U runs from
            // 0.25 to 0.5 and V from 1 to 0.5.
            const float f = std::fmod(p.m_Time, r->m_AnimationTime) * m_CellCount / r->m_AnimationTime;
            const float column = std::floor(std::fmod(f, r->m_NumWid));
            const float row = std::floor(f / r->m_NumWid);
            p.m_U0 = column * m_CellWidth;
            p.m_U1 = p.m_U0 + m_CellWidth;
            p.m_V0 = (row + 1.0f) * m_CellHeight;
            p.m_V1 = row * m_CellHeight;
        }
        p.m_RotationSine = sine;
        p.m_RotationMinusCosine = minusCosine;
        // Must come before the source's place is added, or the saved base would take in that
        // offset again in every step.
        Forces(*r, p, v, d);
        if (r->m_Moving) {
            v += stage.position;
        } else {
            const Vec3& o = source;
            if (m_Orientation && p.m_Time > r->m_LockToBoneTime) {
                // Past the lock time the source's place goes into the base once, and the particle
                // stays where it was let go. Until then, or without an orientation, the place is
                // added afresh each step and the particle follows.
                if (!p.detached) {
                    p.detached = true;
                    p.base += o;
                    v += o;
                }
            } else {
                v += o;
            }
        }
        p.m_Position = v;
        GrowBounds(v);
        // No chance, no draw.
        if (chance > 0.0f && Uniform() < chance) {
            ++s_DamageQueries;
            Abstract* owner = m_Owner.Get();
            DamageInfo damage(v, {0, 1, 0}, v, owner, 1.0f);
            damage.m_Intensity[DamageInfo::kIntensityCount - 1] = r->m_StrengthSonic;
            ColliderBlast blast(damage, r->m_BlastHotspot, r->m_BlastFalloff, nullptr, true, true);
            WorldQueryManager::Instance().Collide(blast, dynamic_cast<WorldObject*>(owner));
        }
        if (m_KillPlane && Vec3Dot(v - m_KillPlanePoint, m_KillPlaneNormal) <= 0.0f) {
            // Drawn at zero size until the next step erases it by its age.
            p.m_Width = p.m_Height = 0.0f;
            p.m_Time = life + 1.0f;
        }
        ++it;
    }
    // The order matters: previous must move to older before it is overwritten.
    stage.older = stage.previous;
    stage.previous = stage.position;
}

void ParticleSystemNuclearBlast::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!IsActive() || !m_BoundsPlaced || !m_Visible) return;
    for (int i = 0; i < kStageCount; ++i) {
        if (!m_Stages[size_t(i)].Get()) continue;
        const BlastParticle& model = m_Templates[size_t(i)];
        // Taken from the template, as all particles of a stage share its list and type. The
        // particles sit in a std::list, so the pointers handed out survive the adding and erasing
        // of others.
        const int list = ParticleType::ListFor(model.m_RenderList, model.m_Type);
        for (BlastParticle& particle : m_Lists[size_t(i)]) lists[list].push_back(&particle);
    }
}

void ParticleSystemNuclearBlast::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    // Needs neither placed bounds nor visibility, unlike the first pass.
    if (!IsActive()) return;
    for (auto& stage : m_Lists)
        for (BlastParticle& particle : stage) list.push_back(&particle);
}

// ---- Properties ------------------------------------------------------------------------------------

void ParticleSystemNuclearBlast::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableBool(kNuclearBlastActive, IsActive()));
    set->Add(new PQVariableAbstractRef(kControl));
    for (int i = 0; i < kStageCount; ++i) set->Add(new PQVariableAbstractRef(StageName(i)));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableAbstractRef(kSaveControl));
    for (int i = 0; i < kStageCount; ++i) group->Add(new PQVariableAbstractRef(SaveStageName(i)));
    group->Add(Vector(kPosLocal, m_Position));
    group->Add(new PQVariableBool(kWorldPos, m_WorldPosition));
    group->Add(new PQVariableFloat(kTimeIntoEffect, m_TimeIntoEffect));
    group->Add(new PQVariableBool(kSaveActive, IsActive()));
    group->Add(new PQVariableBool(kUseKillPlane, m_KillPlane));
    group->Add(Vector(kKillPlaneNormal, m_KillPlaneNormal));
    group->Add(Vector(kKillPlanePoint, m_KillPlanePoint));
    set->Add(group);
    // Kept locked except while WriteVariables fills the group for a quick save.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void ParticleSystemNuclearBlast::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ) {
        PQVariableSet* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
        ReadReference(FindMember<PQVariableAbstractRef>(group, kSaveControl), m_Control);
        for (int i = 0; i < kStageCount; ++i)
            ReadReference(FindMember<PQVariableAbstractRef>(group, SaveStageName(i)), m_Stages[size_t(i)]);
        // Set before the time below, because a change of activity restarts m_StartTime.
        if (auto* v = FindMember<PQVariableBool>(group, kSaveActive)) SetActive(v->Get());
        if (auto* v = FindMember<PQVariableSetVector3>(group, kPosLocal)) m_Position = v->GetValue();
        if (auto* v = FindMember<PQVariableBool>(group, kWorldPos)) m_WorldPosition = v->Get();
        if (auto* v = FindMember<PQVariableFloat>(group, kTimeIntoEffect)) {
            // A restored time outside what a blast can have run starts the effect over.
            const float t = v->Get();
            m_TimeIntoEffect = std::isfinite(t) && t >= 0.0f && t <= 200.0f ? t : 0.0f;
            m_StartTime = GameTime::GetSessionGameTime() - double(m_TimeIntoEffect);
        }
        if (auto* v = FindMember<PQVariableBool>(group, kUseKillPlane)) m_KillPlane = v->Get();
        if (auto* v = FindMember<PQVariableSetVector3>(group, kKillPlaneNormal)) m_KillPlaneNormal = v->GetValue();
        if (auto* v = FindMember<PQVariableSetVector3>(group, kKillPlanePoint)) m_KillPlanePoint = v->GetValue();
    } else {
        ReadReference(FindMember<PQVariableAbstractRef>(set, kControl), m_Control);
        for (int i = 0; i < kStageCount; ++i)
            ReadReference(FindMember<PQVariableAbstractRef>(set, StageName(i)), m_Stages[size_t(i)]);
        if (auto* v = FindMember<PQVariableBool>(set, kNuclearBlastActive)) SetActive(v->Get());
    }
    if (const ResourceParticleNuclearBlastControl* control = m_Control.Get()) {
        // Until particles exist the box is the whole kickup volume.
        m_BoxMinimum = control->m_KickupMin;
        m_BoxMaximum = control->m_KickupMax;
    }
    // The references above were set directly and not through SetStageResource, so start times and
    // templates have to be derived here.
    for (int i = 0; i < kStageCount; ++i) {
        const ResourceParticleNuclearBlast* stage = m_Stages[size_t(i)].Get();
        m_StageState[size_t(i)].startTime = stage ? double(stage->m_StartDelay) : 0.0;
        Reinitialise(i);
    }
}

void ParticleSystemNuclearBlast::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // A quick save fills its own group and returns, leaving the level's properties untouched; any
    // other write does the reverse.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE) {
        if (!m_QuickSave) return;
        m_QuickSave->SetLocked(0);
        ParticleResource::WriteReference(FindMember<PQVariableAbstractRef>(m_QuickSave, kSaveControl), m_Control);
        for (int i = 0; i < kStageCount; ++i)
            ParticleResource::WriteReference(FindMember<PQVariableAbstractRef>(m_QuickSave, SaveStageName(i)), m_Stages[size_t(i)]);
        if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kPosLocal)) v->SetValue(m_Position);
        if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kWorldPos)) v->SetValue(m_WorldPosition);
        if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kTimeIntoEffect)) v->SetValue(m_TimeIntoEffect);
        if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kSaveActive)) v->SetValue(IsActive());
        if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kUseKillPlane)) v->SetValue(m_KillPlane);
        if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kKillPlaneNormal)) v->SetValue(m_KillPlaneNormal);
        if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kKillPlanePoint)) v->SetValue(m_KillPlanePoint);
        m_QuickSave->SetLocked(kVariableValueLocked);
        return;
    }
    if (auto* v = FindMember<PQVariableBool>(set, kNuclearBlastActive)) v->SetValue(IsActive());
    ParticleResource::WriteReference(FindMember<PQVariableAbstractRef>(set, kControl), m_Control);
    for (int i = 0; i < kStageCount; ++i)
        ParticleResource::WriteReference(FindMember<PQVariableAbstractRef>(set, StageName(i)), m_Stages[size_t(i)]);
}

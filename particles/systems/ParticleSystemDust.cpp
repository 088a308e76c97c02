/*
 * Runs a dust cloud from level properties to draw lists. Reinitialise turns the look into a
 * template mote, Emit places copies of it at random points of the box, and Simulate emits by rate
 * and then ages and moves what is alive. Process calls Simulate with the session clock once the
 * start delay is over, while Activate may first run it on a private clock to fill the cloud.
 * m_LastT links these paths: it marks how far emission has been accounted for, so freezing,
 * restarting and loading all have to set it. The systems also share one turbulence table and its
 * cursor, which Reinitialise fills when it is empty.
 */
#include "particles/systems/ParticleSystemDust.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleDust.h"
#include "particles/resources/ResourceParticleTypeSimple.h"
#include "particles/systems/DustSteps.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "render/scene/View.h"
#include "world/Atmospherics.h"

PQ_REGISTER_BUILDER(ParticleSystemDust, 1);

namespace {

constexpr int kDustParticleProcessGroup = 2;


// One table and one cursor serve all dust systems, so how far one system reads decides which
// vector the next one gets.
std::vector<Vec3> g_Turbulence;
size_t g_TurbulenceCursor = 0;

const char* const kDustQuickSaveGroup = "QUICKSAVE_ParticleSystemDust";
constexpr int kLockedAgainstValidation = 2;

bool DustInPhase(int phase) {
    return ObjectRegistry::Instance().GetPhase() == phase;
}

}  // namespace

// Rejects NaN as well as infinity, so a bad corner from level data can't spread into the positions
// of emitted motes.
bool ParticleSystemDust::IsFinitePoint(const Vec3& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

ParticleSystemDust::ParticleSystemDust() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kDustParticleProcessGroup);
    SetActive(true);
    // The box has no height: with the same y in both corners, Emit places motes exactly on the
    // plane y = 0 until the box is changed.
    m_KickupBox.Set({-1, 0, -1}, {1, 0, 1});
    ResetBounds({-1, 0, -1});
    GrowBounds({1, 0, 1});
    // A virtual call inside a constructor runs this class's own version, so a derived class that
    // overrides Reinitialise has to call it again from its own constructor.
    Reinitialise();
}

ParticleSystemDust::~ParticleSystemDust() = default;

double ParticleSystemDust::Now() {
    return GameTime::GetSessionGameTime();
}

float ParticleSystemDust::FrameStep() {
    const GameTime* clock = GameTime::GetSessionClock();
    // Without a session clock the step is 0, which adds no age and no movement.
    return clock ? float(clock->GetStep()) : 0.0f;
}

void ParticleSystemDust::SetLook(const Look& look) {
    m_Look = look;
    // While a live dust resource is bound, Reinitialise overwrites the look just stored with the
    // resource's own, so a look set here lasts only without such a resource.
    Reinitialise();
}

void ParticleSystemDust::SetResource(Abstract* resource) {
    m_Resource = resource;
    Reinitialise();
}

Abstract* ParticleSystemDust::GetResource() const {
    // The stored pointer may outlast its object, so it goes through the registry at each use and
    // is never dereferenced directly.
    return ObjectRegistry::Instance().FindLive(m_Resource);
}

void ParticleSystemDust::SetCentre(const Vec3& centre) {
    // Half the size is measured before the box moves. A box from (-1, 0, -1) to (1, 0, 1) centred
    // on (5, 3, 5) becomes (4, 3, 4) to (6, 3, 6); motes already in the air stay where they are.
    const Vec3 half = (m_KickupBox.GetMax() - m_KickupBox.GetMin()) * 0.5f;
    m_KickupBox.Set(centre - half, centre + half);
}

Vec3 ParticleSystemDust::GetPosition() const {
    return (m_KickupBox.GetMin() + m_KickupBox.GetMax()) * 0.5f;
}

void ParticleSystemDust::SetPosition(const Vec3& point) {
    SetCentre(point);
    UpdateContext();
}

// A type given directly wins over a name. The result is null when there is neither, or when the
// named resource isn't found or hasn't loaded; Simulate then asks again before it emits.
ParticleType* ParticleSystemDust::LookType() const {
    if (m_Look.type || !m_Look.typeName) return m_Look.type;
    ResourceParticleTypeSimple* named = ResourceParticleTypeSimple::Find(m_Look.typeName);
    return named && named->TryLoad() ? named->GetParticleType() : nullptr;
}

ParticleSystemDust::Look ParticleSystemDust::LookOf(const ResourceParticleDust& resource) {
    Look look;
    look.lifeTime = resource.m_LifeTime;
    look.startSize = resource.m_StartSize;
    look.endSize = resource.m_EndSize;
    look.colour = resource.m_Colour;
    look.diffusion = resource.m_Diffusion;
    look.gravity = resource.m_Gravity;
    look.drag = resource.m_Drag;
    look.lodFactor = resource.m_LODFactor;
    look.dontDrawProcessDist = resource.m_DontDrawProcessDist;
    look.minU = resource.m_MinU;
    look.maxU = resource.m_MaxU;
    look.minV = resource.m_MinV;
    look.maxV = resource.m_MaxV;
    look.target = resource.GetRenderTarget();
    look.type = RenderTypeOf(resource.m_ParticleType);
    // A type not made yet is looked for by the default name at each emission.
    look.typeName = look.type ? nullptr : ResourceParticleDust::kDefaultTypeName;
    return look;
}

void ParticleSystemDust::Reinitialise() {
    // A dust resource tunes the motes; without one the system keeps the look it was given.
    if (auto* resource = dynamic_cast<ResourceParticleDust*>(GetResource())) m_Look = LookOf(*resource);
    // Starting from a fresh particle also drops the picture, velocity and scale left by the last
    // emission. Motes already alive keep their type and list, but Simulate reads size, colour and
    // forces from m_Look, so those change for them too.
    m_Template = ParticleMoving();
    m_Template.m_Type = LookType();
    m_Template.m_User = this;
    m_Template.m_Colour = m_Look.colour;
    m_Template.m_Width = m_Template.m_Height = m_Look.startSize;
    m_Template.m_Time = 0.0f;
    m_RenderTarget = m_Look.target;
    // The list depends on both the target and the type, so whoever changes the template's type
    // must work out the list again, as Simulate does for a late type.
    m_Template.m_RenderList = ListOf(m_RenderTarget, m_Template.m_Type);
    BuildTurbulence();
}

void ParticleSystemDust::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_ResourceRef = new PQVariableAbstractRef("ParticleResource");
    m_ResourceRef->Set(GetResource());
    set->Add(m_ResourceRef);
    auto* box = new PQVariableSet("KickupAABB");
    // The properties edit these copies and not the box itself, which lets ReadVariables check the
    // corners before the box takes them.
    m_BoxMinimumValue = m_KickupBox.GetMin();
    m_BoxMaximumValue = m_KickupBox.GetMax();
    DustBoundVector(box, "Min", &m_BoxMinimumValue);
    DustBoundVector(box, "Max", &m_BoxMaximumValue);
    set->Add(box);
    m_RateValue = float(m_KickupRate);
    set->Add(new PQVariableFloat("KickupRate", m_RateValue));
    DustBoundVector(set, "KickupVelocity", &m_KickupVelocity);
    DustBoundFloat(set, "KickupVariance", &m_KickupVariance);
    auto* populated = new PQVariableBool("bStartPopulated", m_StartPopulated);
    populated->Bind(&m_StartPopulated);
    set->Add(populated);
    auto* autoDelete = new PQVariableBool("AutoDelete", m_AutoDelete);
    autoDelete->Bind(&m_AutoDelete);
    set->Add(autoDelete);
    set->Add(new PQVariableBool("Active", IsActive()));
    set->Add(new PQVariableFloat("TimeActive", float(m_TimeActive)));
    set->Add(new PQVariableFloat("StartDelay", float(m_StartDelay)));
    auto* group = new PQVariableSet(kDustQuickSaveGroup);
    DustBoundFloat(group, "m_StartTime", &m_StartTimeValue);
    DustBoundFloat(group, "m_LastT", &m_LastTValue);
    group->SetLocked(kLockedAgainstValidation);
    set->Add(group);
}

void ParticleSystemDust::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // The resource is taken before Reinitialise runs below, since that call builds the look and
    // the template from it.
    if (m_ResourceRef) m_Resource = m_ResourceRef->GetTarget();
    if (auto* box = set->FindAs<PQVariableSet>("KickupAABB")) {
        box->Store();
        // A corner that is not a finite point keeps the box it had.
        if (IsFinitePoint(m_BoxMinimumValue) && IsFinitePoint(m_BoxMaximumValue))
            m_KickupBox.Set(m_BoxMinimumValue, m_BoxMaximumValue);
    }
    for (const char* name : {"KickupVelocity", "KickupVariance", "bStartPopulated", "AutoDelete"})
        if (PQVariable* variable = set->FindAs<PQVariable>(name)) variable->Store();
    ReadDustTiming(set, m_KickupRate, m_TimeActive, m_StartDelay);
    if (auto* active = set->FindAs<PQVariableBool>("Active")) SetActive(active->Get());
    ResetBounds(m_KickupBox.GetMin());
    GrowBounds(m_KickupBox.GetMax());
    Reinitialise();
    UpdateContext();
    // The saved times go in last. A change of activity passes through OnProcessActiveChanged,
    // which stamps both with the current time and would wipe out restored values.
    if (DustInPhase(PHASE_QUICKSAVE_READ))
        if (auto* group = set->FindAs<PQVariableSet>(kDustQuickSaveGroup)) {
            group->Store();
            m_StartTime = double(m_StartTimeValue);
            m_LastT = double(m_LastTValue);
        }
}

void ParticleSystemDust::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (m_ResourceRef) m_ResourceRef->Set(GetResource(), true);
    // The box may have moved since the properties were declared, so the copies are refreshed
    // before Fetch reads them.
    m_BoxMinimumValue = m_KickupBox.GetMin();
    m_BoxMaximumValue = m_KickupBox.GetMax();
    if (auto* box = set->FindAs<PQVariableSet>("KickupAABB")) box->Fetch();
    for (const char* name : {"KickupVelocity", "KickupVariance", "bStartPopulated", "AutoDelete"})
        if (PQVariable* variable = set->FindAs<PQVariable>(name)) variable->Fetch();
    WriteDustTiming(set, m_KickupRate, m_TimeActive, m_StartDelay);
    if (auto* active = set->FindAs<PQVariableBool>("Active")) active->SetValue(IsActive());
    if (DustInPhase(PHASE_QUICKSAVE_WRITE))
        if (auto* group = set->FindAs<PQVariableSet>(kDustQuickSaveGroup)) {
            m_StartTimeValue = float(m_StartTime);
            m_LastTValue = float(m_LastT);
            // The group is unlocked just for the fetch and gets its lock value back straight
            // after.
            group->SetLocked(0);
            group->Fetch();
            group->SetLocked(kLockedAgainstValidation);
        }
}

bool ParticleSystemDust::TestFreeze(double time) {
    const Vec3 d = GetPosition() - View::GetCameraPosition();
    const float limit = m_Look.dontDrawProcessDist;
    // Squared distances spare a square root: with a limit of 400, an offset of (300, 0, 300) gives
    // 180000 against 160000 and freezes. An empty system is never frozen, so it can still emit its
    // first motes at any distance.
    if (m_Particles.GetLiveCount() > 0 && d.x * d.x + d.y * d.y + d.z * d.z > limit * limit) {
        m_Frozen = true;
        return true;
    }
    // Without this the whole frozen spell would be owed at once. At a rate of 20 the last time
    // lands 0.1 seconds back, which is two motes' worth; a rate of 0 must not reach the division.
    if (m_Frozen) m_LastT = m_KickupRate > 0.0 ? time - 2.0 / m_KickupRate : time;
    m_Frozen = false;
    return false;
}

void ParticleSystemDust::Emit(int count) {
    // Leaves before QualityShare, so draining doesn't touch the carried fraction.
    if (m_Draining) return;
    const int k = QualityShare(count, GetEffectQuality(), GetLoadFactor(), m_Carry);
    const Vec3 lo = m_KickupBox.GetMin();
    const Vec3 hi = m_KickupBox.GetMax();
    const Vec3 c = (lo + hi) * 0.5f;
    const Vec3 e = hi - lo;
    for (int i = 0; i < k; ++i) {
        // Picture, position and velocity are written into the template itself, so each mote
        // overwrites what the one before it left there.
        DustFlipPicture(m_Template, m_Look.minU, m_Look.maxU, m_Look.minV, m_Look.maxV);
        const Vec3 d = DustCentredDraws();
        m_Template.m_Position = {c.x + e.x * d.x, c.y + e.y * d.y, c.z + e.z * d.z};
        m_Template.m_Velocity = DustSpreadVelocity(m_KickupVelocity, m_KickupVariance);
        m_Particles.Add(m_Template);
    }
}

void ParticleSystemDust::KickUpAt(int count, const Vec3& centre, const Vec3& size, const Vec3& velocity,
                                  float variance) {
    // Emit takes its box, velocity and variance from the members, so they are swapped for the call
    // and put back afterwards. An override of Emit sees the temporary values too.
    const AABoundingBox box = m_KickupBox;
    const Vec3 keptVelocity = m_KickupVelocity;
    const float keptVariance = m_KickupVariance;
    m_KickupBox.SetCentreSize(centre, size);
    m_KickupVelocity = velocity;
    m_KickupVariance = variance;
    Emit(count);
    m_KickupBox = box;
    m_KickupVelocity = keptVelocity;
    m_KickupVariance = keptVariance;
}

void ParticleSystemDust::KickUpBurst(int count, float variance) {
    const float kept = m_KickupVariance;
    m_KickupVariance = variance;
    Emit(count);
    m_KickupVariance = kept;
}

void ParticleSystemDust::Simulate(double time, float step) {
    // A frozen system skips everything below: emission, ageing, the active-time limit and
    // deletion.
    if (TestFreeze(time)) return;
    const double rate = m_KickupRate;
    // An empty system restarts two rate intervals back, on the clock it is simulated by.
    if (m_Particles.GetLiveCount() == 0) m_LastT = rate > 0.0 ? time - 2.0 / rate : time;

    // The last time must be above zero. At time 0.1 with a rate of 10, the restart of an empty
    // system gives -0.1, so nothing comes out in that step.
    if (m_LastT > 0.0 && rate > 0.0 && IsSwitchedOn()) {
        // A type resource that loaded after the system was made is taken up now.
        if (!m_Template.m_Type && (m_Template.m_Type = LookType()))
            m_Template.m_RenderList = ListOf(m_RenderTarget, m_Template.m_Type);
        // The exponent stops at 6. With a factor of 0.5, level 2 gives a scale of 0.25, and level
        // 9 gives the same as level 6.
        const int k = std::min(m_LevelOfDetail, 6);
        m_Template.m_Scale = k <= 0 ? 1.0f : std::pow(m_Look.lodFactor, float(k));
        // What is beyond one frame's cap stays in m_LastT for the next frames.
        const double due = DustDue(time, m_LastT, rate, double(kMaxEmitPerCall));
        Emit(int(due));
        // Moves on by just the time the emitted motes stand for: 3 motes at a rate of 10 add 0.3
        // seconds. It advances by what was due, not by what the effect quality let through.
        m_LastT += due / rate;
    } else {
        // Time spent switched off or at rate 0 is written off, so switching on again brings no
        // burst.
        m_LastT = time;
    }

    // With a delay of 2 and an active time of 5, emission ends 7 seconds after the start time. The
    // rate drops to 0 and the system is marked for deletion, but motes in the air live out their
    // lives.
    if (m_TimeActive != kNever && time - m_StartTime > m_StartDelay + m_TimeActive) {
        if (m_KickupRate < 0.0) m_LastT = kNever;
        m_AutoDelete = true;
        m_KickupRate = 0.0;
    }

    const float sizeSpan = m_Look.endSize - m_Look.startSize;
    const Atmospherics* air = Atmospherics::Existing();
    DustAgeParticles(
            *this, m_Particles, m_Look.lifeTime,
            [step](const ParticleMoving& p) {
                // A smaller (lower detail) particle lives faster.
                const float s = p.m_Scale;
                return p.m_Time + step * s * s * s;
            },
            [&](ParticleMoving& p, float /*age*/, float t) {
                const float s = p.m_Scale;
                // Size and fade are worked out afresh from t at each step and don't build up. At t
                // = 0.5 and scale 1 the fade factor is 1 - 0.25 = 0.75; the cap at 1 matters for
                // scales above 1.
                p.m_Width = p.m_Height = (DustGrowth(t) * sizeSpan + m_Look.startSize) * s;
                p.m_Colour = DustFaded(m_Look.colour, std::min((1.0f - t * t) * s, 1.0f));
                // The kick isn't multiplied by the step, so diffusion is a change of velocity per
                // simulated step, while gravity and drag act per second.
                p.m_Velocity += NextTurbulence() * m_Look.diffusion;
                p.m_Velocity.y -= step * m_Look.gravity * 10.0f;
                if (air) {
                    const Vec3 w = air->SampleWindAtHeight(p.m_Position, ParticleRandomGenerator());
                    // Closes part of the gap to the wind: a drag of 2 over a step of 0.1 removes a
                    // fifth of the difference.
                    p.m_Velocity += (w - p.m_Velocity) * (m_Look.drag * step);
                }
                p.m_Position += p.m_Velocity * step;
            });

    if (m_Particles.GetLiveCount() == 0 && m_Draining) {
        // The flag is cleared before the system goes inactive. With no motes left,
        // OnProcessActiveChanged doesn't start another drain.
        m_Draining = false;
        SetActive(false);
    }
    // A system with AutoDelete and no rate is queued at its first simulated step if it is empty,
    // so one used for bursts needs its motes before then. The flag keeps later steps from queuing
    // a second event.
    if (m_AutoDelete && m_Particles.GetLiveCount() == 0 && m_KickupRate <= 0.0 && !m_DeletionQueued) {
        m_DeletionQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
    UpdateContext();
}

void ParticleSystemDust::Activate() {
    if (m_StartPopulated) {
        // A life of 1.5 takes about 15 steps of 0.1. Beyond the freezing distance, Simulate does
        // nothing more once a mote is alive, so a distant cloud starts nearly empty.
        for (double t = 0.0; t < double(m_Look.lifeTime);) {
            t += 0.1;
            Simulate(t, 0.1f);
        }
    }
    m_StartTime = Now();
    // The pre-simulation ran on its own clock; the game's emission starts from now.
    if (m_StartPopulated) m_LastT = m_StartTime;
}

void ParticleSystemDust::StartInPlay() {
    if (GetStorageClass() == STORAGE_INSTANCE) Activate();
}

void ParticleSystemDust::Process() {
    const double now = Now();
    // The comparison is strict, so even with no delay nothing is simulated at the very instant of
    // activation.
    if (now - m_StartTime > m_StartDelay) Simulate(now, FrameStep());
}

void ParticleSystemDust::OnProcessActiveChanged(bool active) {
    ParticleSystemActor::OnProcessActiveChanged(active);
    if (active) {
        if (!m_ReentryGuard) m_Draining = false;
    } else if (m_Particles.GetLiveCount() > 0) {
        // Switching back on re-enters this method with active true. The guard tells that call from
        // a real activation, so it keeps m_Draining set.
        m_ReentryGuard = true;
        m_Draining = true;
        SetActive(true);
    }
    m_ReentryGuard = false;
    m_StartTime = m_LastT = Now();
}

void ParticleSystemDust::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // The freeze test here can also thaw the system and move m_LastT, so drawing isn't free of
    // side effects on emission.
    if (!m_Visible || TestFreeze(Now())) return;
    for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) {
        ParticleMoving& p = m_Particles[i];
        // The bucket receives addresses inside the pool, so it has to be used up before motes are
        // added or aged again.
        lists[p.m_RenderList].push_back(&p);
    }
}

void ParticleSystemDust::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) list.push_back(&m_Particles[i]);
}

int ParticleSystemDust::QualityShare(int count, int quality, float loadFactor, float& carry, float loadShare) {
    double share;
    switch (quality) {
        case 0: share = 0.0; break;
        case 1: share = 0.5 * double(count); break;
        // At full load 10 motes become 10 * (1 - 0.75) = 2.5: with no carry 2 come out and 0.5 is
        // kept, and the next 10 give 3.
        case 3: share = double(count) * (1.0 - double(loadShare) * double(std::clamp(loadFactor, 0.0f, 1.0f))); break;
        default: share = double(count); break;
    }
    // Written as a negated test so that NaN ends up as 0 along with negative counts.
    if (!(share > 0.0)) share = 0.0;
    share += double(std::clamp(carry, 0.0f, 1.0f));
    const double whole = std::floor(share);
    // Narrowing to float can round a fraction just below 1 up to 1, which the next call then pays
    // out as a whole mote. Anything cut off by the cap below isn't carried.
    carry = std::clamp(float(share - whole), 0.0f, 1.0f);
    return int(std::min(whole, double(kMaxEmitPerCall)));
}

int ParticleSystemDust::GetEffectQuality() {
    return ParticleEffectQuality();
}

float ParticleSystemDust::GetLoadFactor() {
    return ParticleLoadFactor();
}

void ParticleSystemDust::BuildTurbulence() {
    if (!g_Turbulence.empty()) return;
    g_Turbulence.reserve(kTurbulenceSize);
    Vec3 sum{0, 0, 0};
    // Fills 49 unit vectors and leaves the last place for the balancing one, which is in general
    // not of unit length.
    for (size_t i = 0; i + 1 < kTurbulenceSize; ++i) {
        const Vec3 v = Vec3Normalize(DustCentredDraws());
        sum += v;
        g_Turbulence.push_back(v);
    }
    // The last one cancels the others, so any 50 reads in a row add up to nothing.
    g_Turbulence.push_back(sum * -1.0f);
    g_TurbulenceCursor = 0;
}

void ParticleSystemDust::FreeTurbulence() {
    // Swapping with an empty vector gives the memory back, which clear() need not do. Living
    // systems then get zero kicks until some Reinitialise builds the table again.
    std::vector<Vec3>().swap(g_Turbulence);
    g_TurbulenceCursor = 0;
}

bool ParticleSystemDust::HasTurbulence() {
    return !g_Turbulence.empty();
}

// The reference points into the shared table, so it must not be held across FreeTurbulence. With
// an empty table it is a zero vector and the cursor stays put.
const Vec3& ParticleSystemDust::NextTurbulence() {
    static const Vec3 kNone{0, 0, 0};
    if (g_Turbulence.empty()) return kNone;
    if (g_TurbulenceCursor >= g_Turbulence.size()) g_TurbulenceCursor = 0;
    const Vec3& v = g_Turbulence[g_TurbulenceCursor];
    g_TurbulenceCursor = (g_TurbulenceCursor + 1) % g_Turbulence.size();
    return v;
}

size_t ParticleSystemDust::GetTurbulenceCursor() {
    return g_TurbulenceCursor;
}

const std::vector<Vec3>& ParticleSystemDust::GetTurbulenceTable() {
    return g_Turbulence;
}

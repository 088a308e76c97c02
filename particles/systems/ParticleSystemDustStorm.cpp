/*
 * Keeps dust and rain streaks alive around the viewer, with one current storm per process held in
 * a file-level pointer. A step runs from Process or Activate into Simulate, which emits new
 * particles from two templates, ages and moves the live ones, mirrors distant dust back round the
 * viewer and then records the viewer's position. The collect methods hand the live particles to
 * the renderer's lists. Resource, switches and forced wind are class-wide, so a change made
 * through one storm reaches its successor. Reinitialise has to run after a change of resource,
 * because emission copies its look from the templates. A table of saved members drives the quick
 * save in both directions.
 */
#include "particles/systems/ParticleSystemDustStorm.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleTypeSimple.h"
#include "particles/systems/DustSteps.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"
#include "render/scene/View.h"
#include "world/Atmospherics.h"

PQ_REGISTER_BUILDER(ParticleSystemDustStorm, 1);

namespace {

// Name of the variable group that DeclareVariables creates and that reading and writing look up
// again; all three have to agree on it.
const char* const kDustStormQuickSaveGroup = "QUICKSAVE_ParticleSystemDustStorm";
// Lock value the quick-save group carries at rest. WriteVariables drops it to 0 while it fills the
// group and then puts it back.
constexpr int kDustStormLockedAgainstValidation = 2;

// The current storm. The constructor sets it, and either the destructor or a replacing storm
// clears it, so other code has to cope with null.
ParticleSystemDustStorm* g_DustStormInstance = nullptr;

bool DustStormInPhase(int phase) { return ObjectRegistry::Instance().GetPhase() == phase; }

// One centred draw: 0.5 - unit, in (-0.5, 0.5].
float DustStormCentred() { return 0.5f - ParticleRandomUnit(); }

// A zero vector comes back as zero instead of being divided by its length, and so does one with a
// NaN component, since the comparison then fails. Callers rely on this for a viewer who stands
// still and for a forced wind of zero.
Vec3 DustStormNormalised(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? v * (1.0f / length) : Vec3{0.0f, 0.0f, 0.0f};
}

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 DustStormCross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// True when at least one axis differs by more than a millionth, so rounding noise does not count
// as movement of the viewer.
bool Moved(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) > 1e-6f || std::fabs(a.y - b.y) > 1e-6f || std::fabs(a.z - b.z) > 1e-6f;
}

bool DustStormFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A count a resource asks for, as a whole number within one call's cap (a negative one, when
// the clock is behind the accounted time, is kept so the accounting can move back).
int Capped(double count) {
    // NaN is the one value that differs from itself. It has to be caught here, because clamp would
    // let it through and its conversion to int is undefined; an infinite count is simply clamped
    // to the cap.
    if (!(count == count)) return 0;
    return int(std::clamp(count, -1e9, double(ParticleSystemDustStorm::kMaxEmitPerCall)));
}

ParticleType* RenderTypeNamed(const std::string& name) {
    // Null is an ordinary result: no name, an unknown name or a type that will not load.
    // Reinitialise stores it in the templates as it is.
    if (name.empty()) return nullptr;
    ResourceParticleTypeSimple* type = ResourceParticleTypeSimple::Find(name);
    return type && type->TryLoad() ? type->GetParticleType() : nullptr;
}

}  // namespace

// ---- Class-wide state ---------------------------------------------------------------------------

ParticleSystemDustStorm::Switches& ParticleSystemDustStorm::GetSwitches() {
    // A function-local static is built on first use, so the switches are ready even for code that
    // runs during static initialisation.
    static Switches switches;
    return switches;
}

ResourcePtr<ResourceParticleDustStorm>& ParticleSystemDustStorm::SharedResource() {
    // Never destroyed: the reference must not outlive the object registry at exit.
    static auto* shared = new ResourcePtr<ResourceParticleDustStorm>();
    return *shared;
}

Vec3& ParticleSystemDustStorm::ForcedWind() {
    // Serves three purposes: the wind when forceWindDir is set, the fallback when there is no
    // Atmospherics object, and the axis along which WrapAroundViewer flips dust.
    static Vec3 wind{0.0f, 0.0f, 0.0f};
    return wind;
}

ParticleSystemDustStorm& ParticleSystemDustStorm::Instance() {
    // The result of new is not stored here because the constructor itself puts the object into
    // g_DustStormInstance. If it stopped doing so, the next line would dereference null.
    if (!g_DustStormInstance) new ParticleSystemDustStorm;
    return *g_DustStormInstance;
}

// Unlike Instance, this does not create a storm, so callers can ask whether one exists without
// side effects.
ParticleSystemDustStorm* ParticleSystemDustStorm::FindInstance() { return g_DustStormInstance; }

// The destructor clears the pointer, so a second call deletes null, which does nothing.
void ParticleSystemDustStorm::DestroyInstance() { delete g_DustStormInstance; }

void ParticleSystemDustStorm::SetStormActive(bool on) {
    // Both switches follow the same value: starting the storm also raises the flag for the
    // atmosphere change, and stopping it withdraws that flag.
    GetSwitches().isStormActive = on;
    GetSwitches().changeAtmosphereStart = on;
}

// ---- Life ---------------------------------------------------------------------------------------

ParticleSystemDustStorm::ParticleSystemDustStorm() {
    SetStorageClass(STORAGE_INSTANCE);
    SetSwitchedOn(true);
    if (ParticleSystemDustStorm* old = g_DustStormInstance) {
        // The old storm is silenced now and goes by the event queue when it is a level's object:
        // whoever is running it (a script, a quick load) is not cut short, and the session's
        // teardown, which may come first, deletes it only once.
        g_DustStormInstance = nullptr;
        old->SetActive(false);
        old->UnregisterFromParticleManager();
        old->m_Dust.KillAll();
        old->m_Rain.KillAll();
        old->m_ParticleEffectOn = old->m_ParticleRainEffectOn = false;
        // The flag is shared with the automatic deletion in Simulate. A storm that has already
        // queued its own end gets no second event, which would delete it twice.
        if (old->IsListed()) {
            if (!old->m_DeletionQueued) new EventDeleteAbstract(old, 0.0);
            old->m_DeletionQueued = true;
        } else {
            delete old;
        }
    }
    g_DustStormInstance = this;
    // Looked up once and kept for later constructions. A new storm goes back to this default even
    // if its predecessor had another resource; if the default yields null, the shared one stays as
    // it was.
    static ResourcePtr<ResourceParticleDustStorm> byDefault(ResourceParticleDustStorm::kDefaultName);
    if (byDefault.Get() && SharedResource().Get() != byDefault.Get()) SharedResource().Set(byDefault.Get());
    Reinitialise();
    // The starting box measures 9 by 1 by 2 units and is centred on (30.5, 0, 0). The kick-up box
    // and the bounds are derived from it, so all three agree until a level's data or SetCentre
    // changes them.
    GetWorldBox().Set({26.0f, -0.5f, -1.0f}, {35.0f, 0.5f, 1.0f});
    m_KickupBox = GetWorldBox();
    // Resetting to one corner and growing to the opposite one makes the bounds equal to the box.
    ResetBounds(m_KickupBox.GetMin());
    GrowBounds(m_KickupBox.GetMax());
    m_LastResourceGuid.clear();
}

ParticleSystemDustStorm::~ParticleSystemDustStorm() {
    // A storm replaced earlier goes after its successor took over: only its own pointer is
    // cleared. The last storm lets go of the shared resource, so that a level's weather is
    // neither kept loaded nor waited for once the level is gone; the next storm takes the
    // default again.
    if (g_DustStormInstance != this) return;
    g_DustStormInstance = nullptr;
    SharedResource().Release();
}

// The resource belongs to the class, not to this object. The reference is replaced only when it
// differs, but the templates are rebuilt on each call, so passing the same resource again picks up
// values edited in it.
void ParticleSystemDustStorm::SetResource(ResourceParticleDustStorm* resource) {
    if (SharedResource().Get() != resource) SharedResource().Set(resource);
    Reinitialise();
}

void ParticleSystemDustStorm::Reinitialise() {
    // Without a resource the old templates stay as they were. Live particles are not touched here,
    // so a new look shows with the next particles emitted.
    const ResourceParticleDustStorm* resource = GetResource();
    if (!resource) return;
    ParticleType* type = RenderTypeNamed(resource->GetParticleTypeName());
    // Starts from a fresh particle so that nothing the previous resource or the last emission left
    // in the template survives.
    m_DustTemplate = StormDustParticle();
    m_DustTemplate.m_Type = type;
    m_DustTemplate.m_User = this;
    m_DustTemplate.m_Colour = resource->m_Colour;
    m_DustTemplate.m_Width = m_DustTemplate.m_Height = resource->m_StartSize;
    m_DustTemplate.m_Time = 0.0f;
    m_DustTemplate.m_RenderList = ListOf(PARTICLERENDERTARGET_SCREEN, type);
    m_RainTemplate = StormRainParticle();
    m_RainTemplate.m_Type = type;
    m_RainTemplate.m_User = this;
    m_RainTemplate.m_Width = m_RainTemplate.m_Height = resource->m_StartSize;
    m_RainTemplate.m_Time = 0.0f;
    // A streak has a colour at each of its four corners, and they start out equal. SimulateRain
    // rewrites all four together when the resource fades.
    m_RainTemplate.m_Colour = m_RainTemplate.m_Colour1 = m_RainTemplate.m_Colour2 = m_RainTemplate.m_Colour3 =
            resource->m_ColourStart;
    // Dust and rain share one particle type, so the render list worked out for the dust holds for
    // the rain as well.
    m_RainTemplate.m_RenderList = m_DustTemplate.m_RenderList;
}

void ParticleSystemDustStorm::Process() {
    // A replaced storm can stay in the object list until its deletion event is handled; the first
    // test keeps it from simulating beside its successor.
    if (g_DustStormInstance != this || !GetSwitches().isStormActive || !GetResource()) return;
    const GameTime* clock = GameTime::GetSessionClock();
    // Without a session clock the step is zero: particles neither age nor move, though dust can
    // still be emitted, since that is reckoned from the game time.
    Simulate(GameTime::GetSessionGameTime(), clock ? float(clock->GetStep()) : 0.0f);
}

void ParticleSystemDustStorm::OnProcessActiveChanged(bool active) {
    ParticleSystemActor::OnProcessActiveChanged(active);
    // Stamped when processing is switched off as well as on, so this is the time of the last
    // change.
    m_StartTime = GameTime::GetSessionGameTime();
}

void ParticleSystemDustStorm::Activate() {
    m_StartTime = GameTime::GetSessionGameTime();
    const ResourceParticleDustStorm* resource = GetResource();
    // Written as a negated comparison so that a NaN life is turned away together with zero and
    // negative ones.
    if (!resource || !(resource->m_LifeTime > 0.0f)) return;
    // A whole life of dust, at most a thousand steps of the storm's own clock.
    double t = 0.0;
    // Runs until the clock reaches the life: for 2.25 seconds that is 23 steps, ending at 2.3.
    // Lives beyond about 100 seconds are pre-simulated only that far.
    for (int step = 0; step < 1000; ++step) {
        t += 0.1;
        Simulate(t, 0.1f);
        if (!(t < double(resource->m_LifeTime))) break;
    }
}

Vec3 ParticleSystemDustStorm::GetCentre() const { return (m_KickupBox.GetMin() + m_KickupBox.GetMax()) * 0.5f; }

void ParticleSystemDustStorm::SetCentre(const Vec3& point) {
    // A NaN or infinite point is dropped without notice, since it would spoil the box and whatever
    // is later derived from it.
    if (!DustStormFinite(point)) return;
    const Vec3 size = m_KickupBox.GetMax() - m_KickupBox.GetMin();
    m_KickupBox.SetCentreSize(point, size);
    // In the package phase the world box moves too, and the kick-up box then takes over its size.
    // In other phases only the kick-up box moves and the world box stays behind.
    if (DustStormInPhase(PHASE_PACKAGE)) {
        GetWorldBox().SetCentreSize(point, GetWorldBox().GetMax() - GetWorldBox().GetMin());
        m_KickupBox = GetWorldBox();
    }
    UpdateContext();
}

// ---- The viewer ---------------------------------------------------------------------------------

bool ParticleSystemDustStorm::GetSoldier(Vec3& soldier) { return ParticlePlayerPosition(soldier); }

bool ParticleSystemDustStorm::GetViewer(Vec3& viewer) const {
    const ResourceParticleDustStorm* resource = GetResource();
    // The soldier comes first unless the resource asks for the camera. When no soldier is found
    // the camera steps in, and false means that neither was available.
    if (!(resource && resource->m_AroundCamera) && GetSoldier(viewer)) return true;
    if (!RenCamera::Current()) return false;
    viewer = View::GetCameraPosition();
    return true;
}

// ---- Simulation ---------------------------------------------------------------------------------

void ParticleSystemDustStorm::Simulate(double time, float delta) {
    // The order of the steps matters: particles emitted here are aged and moved in the same call,
    // rain corners must be computed before the bounds use them, and the viewer's old position has
    // to last until the wrapping is done.
    if (!GetSwitches().isStormActive) return;
    const ResourceParticleDustStorm* resource = GetResource();
    if (!resource) return;
    Vec3 viewer;
    // Without a soldier and a camera there is nothing to blow round.
    if (!GetViewer(viewer)) return;
    // The step the particles age by is the one they are simulated with: the pre-simulation's
    // own, and in play the frame's.
    const float s = delta;
    UpdateAtmosphere();
    if (!GetResource()) return;
    // A zero m_LastT means that no time has been accounted for yet. The first step then just
    // stamps the clock below, so the storm does not owe dust for the whole session before it.
    if (m_LastT > 0.0 && !resource->m_UseAtmosphereSettings) {
        const double rate = resource->m_KickupRate;
        // Whole particles are taken and m_LastT advances by exactly the time they cover. At 20 a
        // second with 0.13 seconds owed, 2.6 becomes 2, the clock moves on by 0.1 and 0.03 is left
        // for the next step. When the cap cuts the count, the uncovered time stays owed in the
        // same way.
        const int n = rate > 0.0 ? Capped(std::trunc((time - m_LastT) * rate)) : 0;
        // A negative count emits nothing, but the line after next still uses it to move m_LastT
        // back to a clock that has been reset.
        Emit(std::max(n, 0));
        if (rate > 0.0) m_LastT += double(n) / rate;
        if (resource->m_RainActive) {
            // The launch number is a rate per second, hence the product with the step. During a
            // change of atmosphere the interpolated rate replaces the resource's own.
            const double c = m_InterpolatingAtmosphere ? double(m_InterpolatingRainLaunchNum) : double(resource->m_LaunchNum);
            EmitRain(c * double(delta));
        }
    } else {
        if (m_Rain.GetLiveCount() > 0 && m_InterpolatingAtmosphere)
            EmitRain(double(m_InterpolatingRainLaunchNum) * double(delta));
        // Kept up to date while no dust is emitted here, so that leaving this branch later does
        // not release the dust of all the time in between.
        m_LastT = GameTime::GetSessionGameTime();
    }

    // The bounds are rebuilt from the particles that live through this step. The first one resets
    // them; if there is none, the previous bounds stand.
    bool first = true;
    auto grow = [&](const Vec3& point) {
        if (first) {
            ResetBounds(point);
            first = false;
        } else {
            GrowBounds(point);
        }
    };
    const float life = resource->m_LifeTime;
    const float startSize = resource->m_StartSize;
    const float sizeSpan = resource->m_EndSize - resource->m_StartSize;
    const uint32_t alpha = m_CurrentColour & 0xFF000000u;
    const uint32_t rgb = m_CurrentColour & 0x00FFFFFFu;
    const Switches& switches = GetSwitches();
    // Left null when the wind is ignored or forced, which saves the lookup. The loop below then
    // uses the forced wind, as it does when no Atmospherics object exists.
    const Atmospherics* air = switches.ignoreWind || switches.forceWindDir ? nullptr : Atmospherics::Existing();
    // The index moves straight on after Kill(i). If Kill ever shifted later particles down to
    // close the gap, the next one would miss its step.
    for (size_t i = m_Dust.GetFirstLive(); i < m_Dust.GetSize(); ++i) {
        StormDustParticle& p = m_Dust[i];
        const float a = p.m_Time + s;
        // The negated test also kills particles when the life is zero or NaN, before the age is
        // divided by it.
        if (!(a < life)) {
            m_Dust.Kill(i);
            continue;
        }
        p.m_Time = a;
        const float f = a / life;
        p.m_Width = p.m_Height = startSize + f * sizeSpan;
        // The alpha stays in the top byte, so it can be scaled in place and masked afterwards. It
        // falls with the square of the age: at half the life 0xFF000000 times 0.75 gives
        // 0xBF400000, and the mask leaves an alpha of 0xBF. The colour bits come unscaled from
        // m_CurrentColour.
        const double fade = std::max(0.0, double(alpha) * double(1.0f - f * f));
        p.m_Colour = (uint32_t(fade) & 0xFF000000u) | rgb;
        const float rx = DustStormCentred(), ry = DustStormCentred(), rz = DustStormCentred();
        // The random push has a random direction but a fixed length of m_Diffusion, and is applied
        // once per step whatever the step's length.
        Vec3 v = p.m_Velocity + DustStormNormalised({rx, ry, rz}) * resource->m_Diffusion;
        v.y -= s * resource->m_Gravity * 10.0f;
        if (!switches.ignoreWind) {
            const Vec3 w = switches.forceWindDir || !air ? ForcedWind()
                                                        : air->SampleWindAtHeight(p.m_SimPosition, ParticleRandomGenerator());
            // Drag closes part of the gap between the particle's speed and the wind's. With a drag
            // of 2 and a step of 0.05 seconds, a tenth of the difference goes in this step.
            v += (w - v) * (resource->m_Drag * s);
        }
        // Moves by the velocity just updated, so gravity and wind take effect in the same step.
        p.m_SimPosition += v * s;
        p.m_Velocity = v;
        grow(p.m_SimPosition);
    }
    // Rain still in the air is carried on after the resource stops raining, so streaks fall out
    // their lives instead of hanging still.
    if (resource->m_RainActive || m_Rain.GetLiveCount() > 0) SimulateRain(delta);
    for (size_t i = m_Rain.GetFirstLive(); i < m_Rain.GetSize(); ++i) grow(m_Rain[i].m_Corner3);
    // Compares the viewer with m_LastPosition. If the next line ran first, the two would be equal
    // and no movement would be seen.
    WrapAroundViewer();
    m_LastPosition = viewer;
    m_ParticleEffectOn = m_Dust.GetLiveCount() > 0;
    m_ParticleRainEffectOn = m_Rain.GetLiveCount() > 0;
    // Live dust alone decides this; rain does not hold the deletion back. The storm goes through
    // an event because it is still running its own method here, and the flag keeps the next step
    // from queuing another.
    if (m_bAutoDelete && m_Dust.GetLiveCount() == 0 && !m_DeletionQueued && IsListed()) {
        m_DeletionQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
    UpdateContext();
}

namespace {

// The share of a count the effect quality lets through, as a fraction before the carry.
double DustShare(int count, int quality, float load) {
    // Level 3 adapts to the load: idle lets everything through and full load 40 percent, so a
    // count of 10 at a load of 0.5 becomes 7. Levels outside the listed cases pass the count
    // unchanged.
    switch (quality) {
        case 0: return count * 0.5;
        case 1: return count * 0.75;
        case 3: return count * (1.0 - 0.6 * double(std::clamp(load, 0.0f, 1.0f)));
        default: return double(count);
    }
}

// Adds the carried fraction, keeps the whole part and carries what is left over (0 to 1).
int TakeWhole(double x, float& carry) {
    // Without the carry, small counts would vanish. Four requests of 0.75 give 0, 1, 1 and 1, with
    // 0.75, 0.5, 0.25 and 0 carried, which adds up to the three particles asked for.
    x += double(carry);
    const double whole = std::trunc(x);
    carry = float(std::clamp(x - whole, 0.0, 1.0));
    // The carry was computed before this limit, so whole particles above the cap are dropped and
    // not made up for later.
    return int(std::clamp(whole, -1.0, double(ParticleSystemDustStorm::kMaxEmitPerCall)));
}

}  // namespace

void ParticleSystemDustStorm::Emit(int count) {
    const ResourceParticleDustStorm* resource = GetResource();
    if (!resource) return;
    // The fraction is settled before the viewer is looked up, so a call that finds no viewer still
    // uses up its count.
    const int k = TakeWhole(DustShare(count, ParticleEffectQuality(), ParticleLoadFactor()), m_DustRemainder);
    if (k < 1) return;
    Vec3 c;
    if (!GetViewer(c)) return;
    // The dust starts in a flat box around a point two units below the viewer: up to 2.5 units
    // away along x and z and half a unit along y. The kick-up box has no part in this.
    c.y -= 2.0f;
    for (int i = 0; i < k; ++i) {
        // The template serves as a scratch particle: its picture, place and speed are rewritten
        // for each particle before it is added.
        DustFlipPicture(m_DustTemplate, resource->m_MinU, resource->m_MaxU, resource->m_MinV, resource->m_MaxV);
        const float px = DustStormCentred(), py = DustStormCentred(), pz = DustStormCentred();
        m_DustTemplate.m_SimPosition = {c.x + 5.0f * px, c.y + py, c.z + 5.0f * pz};
        const float vx = DustStormCentred(), vy = DustStormCentred(), vz = DustStormCentred();
        // The draws are centred, so the variance is the full width of the spread: a component of 3
        // with a variance of 2 lies between 2 and 4.
        m_DustTemplate.m_Velocity = resource->m_KickupVelocity + Vec3{vx, vy, vz} * resource->m_KickupVariance;
        m_DustTemplate.m_Position = m_DustTemplate.m_SimPosition;
        m_Dust.Add(m_DustTemplate);
    }
}

void ParticleSystemDustStorm::EmitRain(double count) {
    const ResourceParticleDustStorm* resource = GetResource();
    // The negated comparison rejects NaN along with zero and negative counts.
    if (!resource || !(count > 0.0)) return;
    // The streaks a frame owes keep their fraction: truncated first, a rain of 120 a second
    // would never fall at more than 120 frames a second.
    double x = std::min(count, double(kMaxEmitPerCall));
    // Lower quality draws fewer streaks but makes them faster. At level 3 with a load of 0.6, h is
    // 0.3: 70 percent of the streaks at 1.3 times the speed.
    float speed = 1.0f;
    switch (ParticleEffectQuality()) {
        case 0: x *= 0.1; speed = 1.5f; break;
        case 1: x *= 0.5; speed = 1.2f; break;
        case 3: {
            const float h = 0.5f * std::clamp(ParticleLoadFactor(), 0.0f, 1.0f);
            x *= 1.0 - double(h);
            speed = 1.0f + h;
            break;
        }
        default: break;
    }
    // Rain has its own remainder, so dust and rain do not spend each other's fractions. At 120
    // streaks a second and 240 frames, each frame brings 0.5 and every second one launches a
    // streak.
    const int n = TakeWhole(x, m_RainRemainder);
    Vec3 c;
    if (n < 1 || !GetViewer(c)) return;
    m_RainTemplate.m_U0 = resource->m_RainMinU;
    m_RainTemplate.m_V0 = resource->m_RainMinV;
    m_RainTemplate.m_U1 = resource->m_RainMaxU;
    m_RainTemplate.m_V1 = resource->m_RainMaxV;
    // Set once before the loop, so the streaks of one call start at the same height and differ
    // only in x and z.
    m_RainTemplate.m_SimPosition.y = c.y - 2.0f + resource->m_LaunchYOffset;
    for (int i = 0; i < n; ++i) {
        const float rx = DustStormCentred();
        // The draw runs half a unit either way, so m_RainKickupSize is the full width of the area
        // centred on the viewer.
        m_RainTemplate.m_SimPosition.x = c.x + rx * resource->m_RainKickupSize.x;
        const float rz = DustStormCentred();
        m_RainTemplate.m_SimPosition.z = c.z + rz * resource->m_RainKickupSize.z;
        // Streaks launched together share one velocity without any spread. SimulateRain builds on
        // this similarity when it takes a single streak as the measure for all.
        m_RainTemplate.m_Velocity = resource->m_RainVel * (speed * resource->m_VelScale);
        m_Rain.Add(m_RainTemplate);
    }
}

void ParticleSystemDustStorm::SimulateRain(float delta) {
    const ResourceParticleDustStorm* resource = GetResource();
    if (!resource) return;
    // The share of its speed a streak loses in this step; h is the downward speed gained in the
    // same time. With a drag of 0.5 and a step of 0.02 seconds, one percent is lost.
    const float g = delta * resource->m_Drag;
    const float h = delta * resource->m_Gravity * 10.0f;
    Vec3 side{0.0f, 0.0f, 0.0f};
    if (m_Rain.GetLiveCount() > 0) {
        const RenCamera* camera = RenCamera::Current();
        const Vec3 ahead = camera ? camera->GetViewDirection() : Vec3{0.0f, 0.0f, 1.0f};
        // The half-width vector is at right angles to both the fall and the view, which turns the
        // flat streaks towards the camera. It is computed once, from the first live streak, and
        // before the loop that may kill that streak. When the rain falls exactly along the view,
        // the cross product is zero and the streaks have no width.
        side = DustStormNormalised(DustStormCross(m_Rain[m_Rain.GetFirstLive()].m_Velocity, ahead)) * resource->m_WidScale;
    }
    // With equal colours the blend would give the same result for each age, so the corners keep
    // what the template gave them.
    const bool fading = resource->m_ColourStart != resource->m_ColourEnd;
    const float life = resource->m_RainLife;
    for (size_t i = m_Rain.GetFirstLive(); i < m_Rain.GetSize(); ++i) {
        StormRainParticle& p = m_Rain[i];
        const float a = p.m_Time + delta;
        if (!(a < life)) {
            m_Rain.Kill(i);
            continue;
        }
        p.m_Time = a;
        if (fading) {
            const uint32_t colour = BlendColour(resource->m_ColourStart, resource->m_ColourEnd, a / life);
            p.m_Colour = p.m_Colour1 = p.m_Colour2 = p.m_Colour3 = colour;
        }
        Vec3& v = p.m_Velocity;
        v.x -= g * v.x;
        // Drag and gravity are taken off together, both based on the speed before this step.
        v.y -= g * v.y + h;
        v.z -= g * v.z;
        p.m_SimPosition += v * delta;
        const Vec3 P = p.m_SimPosition;
        // The length follows the velocity, so faster streaks are longer. It is subtracted from the
        // position below, which makes the streak trail behind its leading edge.
        const Vec3 T = v * resource->m_LenScale;
        p.m_Position = P - side;
        p.m_Corner1 = P - side - T;
        p.m_Corner2 = P + side - T;
        p.m_Corner3 = fading ? P + side - T * 2.0f : P + side;
    }
}

void ParticleSystemDustStorm::WrapAroundViewer() {
    const Switches& switches = GetSwitches();
    // Compared with squared distances below, which avoids a square root per particle. Only dust is
    // wrapped; the rain is left to run out its life.
    const float rad2 = switches.reflectRadius * switches.reflectRadius;
    if (switches.uoorpOrig) {
        Vec3 V;
        // This mode follows the soldier even when the resource asks for the camera, and does
        // nothing while the soldier is missing or still.
        if (!GetSoldier(V) || !Moved(V, m_LastPosition)) return;
        const Vec3 n = DustStormNormalised(m_LastPosition - V);
        const Vec3 M = (V + m_LastPosition) * 0.5f;
        for (size_t i = m_Dust.GetFirstLive(); i < m_Dust.GetSize(); ++i) {
            Vec3& P = m_Dust[i].m_SimPosition;
            const Vec3 d = P - V;
            if (!(Dot(d, d) > rad2)) continue;
            const float k = Dot(n, P - M);
            // Mirrors dust left behind through the plane halfway between the old and new
            // positions. Moving from x = 0 to x = 2 with a radius of 20, n points to -x and the
            // plane lies at 1; dust at -19 is 21 away, k is 20, and it lands at 21, now 19 ahead.
            // Dust on the far side of the plane has a negative k and stays.
            if (k >= 0.0f) P = P - n * (2.0f * k);
        }
        return;
    }
    Vec3 V;
    if (!GetViewer(V)) return;
    const bool forward = Moved(V, m_LastPosition) && switches.flipThruFwdDir;
    // With no movement to mirror and no flipping along the wind, the loop would change nothing.
    if (!forward && !switches.flipThruWindDir) return;
    const Vec3 n = DustStormNormalised(m_LastPosition - V);
    const Vec3 M = (V + m_LastPosition) * 0.5f;
    // Zero when no wind is forced. Then j is zero as well and the flip along the wind leaves the
    // dust in place.
    const Vec3 w = DustStormNormalised(ForcedWind());
    // True when the viewer has moved with the wind. A viewer who stands still counts as not moving
    // with it.
    const bool ahead = Dot(V - m_LastPosition, w) > 0.0f;
    for (size_t i = m_Dust.GetFirstLive(); i < m_Dust.GetSize(); ++i) {
        Vec3& P = m_Dust[i].m_SimPosition;
        const Vec3 d = P - V;
        if (!(Dot(d, d) > rad2)) continue;
        if (switches.flipThruWindDir) {
            const float j = Dot(P - V, w);
            // Mirrors through the plane across the wind at the viewer, which keeps the distance.
            // With the wind along +x and a viewer at 10 moving with it, dust at -15 has j = -25
            // and goes to 35. Otherwise dust downwind is put upwind, where the wind can carry it
            // past the viewer again.
            if ((ahead && j < 0.0f) || (!ahead && j >= 0.0f)) P = P - w * (2.0f * j);
        }
        if (forward) {
            // Uses the position after the flip along the wind, so one particle can be mirrored
            // twice in a step. The radius test above still holds, since that flip did not change
            // the distance.
            const float k = Dot(n, P - M);
            if (k >= 0.0f) P = P - n * (2.0f * k);
        }
    }
}

// ---- Drawing ------------------------------------------------------------------------------------

namespace {

template <class Put>
void CollectStorm(ParticleSystemDustStorm& storm, Put&& put) {
    const ParticleSystemDustStorm::Switches& switches = ParticleSystemDustStorm::GetSwitches();
    const ResourceParticleDustStorm* resource = ParticleSystemDustStorm::GetResource();
    // A replaced storm waiting for deletion draws nothing, even if the renderer still asks it to.
    if (switches.noGetParticles || !resource || ParticleSystemDustStorm::FindInstance() != &storm) return;
    auto& rain = storm.GetRain();
    if (rain.GetLiveCount() > 0)
        for (size_t i = rain.GetFirstLive(); i < rain.GetSize(); ++i) put(rain[i], storm.GetRainTemplate());
    if (!storm.m_ParticleEffectOn) return;
    Vec3 soldier;
    const bool radiusTest = switches.onlyGetInReflectRadius;
    // Looked up once for the whole loop, and only when the test is on. With the test on and no
    // soldier present, no dust is handed out; the rain has already been passed on by then and is
    // not subject to the radius.
    const bool hasSoldier = radiusTest && ParticleSystemDustStorm::GetSoldier(soldier);
    const float rad2 = switches.reflectRadius * switches.reflectRadius;
    auto& dust = storm.GetDust();
    for (size_t i = dust.GetFirstLive(); i < dust.GetSize(); ++i) {
        StormDustParticle& p = dust[i];
        if (radiusTest) {
            if (!hasSoldier) continue;
            const Vec3 d = p.m_SimPosition - soldier;
            if (!(Dot(d, d) < rad2)) continue;
        }
        // Simulation and wrapping move m_SimPosition only, so the drawn position has to be brought
        // up to date before put is called; in the first pass the depth is computed right after it.
        p.m_Position = p.m_SimPosition;
        put(p, storm.GetDustTemplate());
    }
}

}  // namespace

void ParticleSystemDustStorm::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // The lists receive pointers to particles that stay the storm's own. The list is chosen by the
    // template's type, so particles emitted before a change of resource are drawn with the new
    // type's list.
    CollectStorm(*this, [lists](Particle& p, const Particle& pattern) {
        p.ComputeDepth();
        lists[ListOf(PARTICLERENDERTARGET_SCREEN, pattern.m_Type)].push_back(&p);
    });
}

void ParticleSystemDustStorm::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    // One list takes dust and rain together, and no depth is computed in this pass.
    CollectStorm(*this, [&list](Particle& p, const Particle&) { list.push_back(&p); });
}

// ---- Properties ---------------------------------------------------------------------------------

struct ParticleSystemDustStorm::SavedMember {
    // Tells the readers and writers which type to cast the untyped field pointer to. The compiler
    // cannot check this, so a kind that does not match its member would corrupt memory. kColour is
    // a packed 32-bit value, kColour4 a Vec4; both are stored as a colour variable.
    enum Kind { kString, kVector, kBool, kDouble, kFloat, kInt, kColour, kColour4 };
    // The key under which the value is stored and looked up. Renaming it makes reading skip the
    // value in older data.
    const char* name;
    Kind kind;
    // A member of the storm, or (when `member` is null) a class-wide switch.
    void* (*member)(ParticleSystemDustStorm&);
};

namespace {

using Storm = ParticleSystemDustStorm;
using Saved = ParticleSystemDustStorm::Switches;

// Turns a pointer to a member into a plain function at compile time, so the table can hold members
// of different types in one column.
template <auto Field>
void* MemberOf(Storm& storm) { return &(storm.*Field); }
// Ignores the storm and returns the class-wide switch, which means that restoring one storm sets
// the switch for all.
template <auto Field>
void* SwitchOf(Storm&) { return &(Storm::GetSwitches().*Field); }

}  // namespace

// Single source for declaring, reading and writing: a row added here takes part in all three. The
// order is free, since values are found by name. The live particles are not in the table, so a
// quick load brings back the storm's state but not its dust or rain.
const ParticleSystemDustStorm::SavedMember* ParticleSystemDustStorm::SavedMembers(size_t& count) {
    using M = SavedMember;
    static const M members[] = {
        {"m_LastResourceGuid", M::kString, &MemberOf<&Storm::m_LastResourceGuid>},
        {"m_LastPosition", M::kVector, &MemberOf<&Storm::m_LastPosition>},
        {"m_First", M::kBool, &MemberOf<&Storm::m_First>},
        {"m_bAutoDelete", M::kBool, &MemberOf<&Storm::m_bAutoDelete>},
        {"m_TimeActive", M::kDouble, &MemberOf<&Storm::m_TimeActive>},
        {"m_StartTime", M::kDouble, &MemberOf<&Storm::m_StartTime>},
        {"m_LastT", M::kDouble, &MemberOf<&Storm::m_LastT>},
        {"m_InterpolatingAtmosphere", M::kBool, &MemberOf<&Storm::m_InterpolatingAtmosphere>},
        {"m_InterpolatingDuration", M::kFloat, &MemberOf<&Storm::m_InterpolatingDuration>},
        {"m_InterpolatingStartTime", M::kDouble, &MemberOf<&Storm::m_InterpolatingStartTime>},
        {"m_InterpolatingEndTime", M::kDouble, &MemberOf<&Storm::m_InterpolatingEndTime>},
        {"m_CurrentColour", M::kColour, &MemberOf<&Storm::m_CurrentColour>},
        {"m_OldRayleighColour", M::kColour4, &MemberOf<&Storm::m_OldRayleighColour>},
        {"m_OldRayleighDensity", M::kFloat, &MemberOf<&Storm::m_OldRayleighDensity>},
        {"m_OldMieColour", M::kColour4, &MemberOf<&Storm::m_OldMieColour>},
        {"m_OldMieFactor", M::kFloat, &MemberOf<&Storm::m_OldMieFactor>},
        {"m_OldMieDensity", M::kFloat, &MemberOf<&Storm::m_OldMieDensity>},
        {"m_OldInScatteringModifier", M::kFloat, &MemberOf<&Storm::m_OldInScatteringModifier>},
        {"m_OldRainLaunchNum", M::kInt, &MemberOf<&Storm::m_OldRainLaunchNum>},
        {"m_SavedOrigAtmosphereVals", M::kBool, &MemberOf<&Storm::m_SavedOrigAtmosphereVals>},
        {"m_OrigRayleighColour", M::kColour4, &MemberOf<&Storm::m_OrigRayleighColour>},
        {"m_OrigRayleighDensity", M::kFloat, &MemberOf<&Storm::m_OrigRayleighDensity>},
        {"m_OrigMieColour", M::kColour4, &MemberOf<&Storm::m_OrigMieColour>},
        {"m_OrigMieFactor", M::kFloat, &MemberOf<&Storm::m_OrigMieFactor>},
        {"m_OrigMieDensity", M::kFloat, &MemberOf<&Storm::m_OrigMieDensity>},
        {"m_OrigInScatteringModifier", M::kFloat, &MemberOf<&Storm::m_OrigInScatteringModifier>},
        {"m_ParticleEffectOn", M::kBool, &MemberOf<&Storm::m_ParticleEffectOn>},
        {"m_ParticleRainEffectOn", M::kBool, &MemberOf<&Storm::m_ParticleRainEffectOn>},
        {"m_InterpolatingRainLaunchNum", M::kInt, &MemberOf<&Storm::m_InterpolatingRainLaunchNum>},
        {"ms_NoProcess", M::kBool, &SwitchOf<&Saved::noProcess>},
        {"ms_NoGetParticles", M::kBool, &SwitchOf<&Saved::noGetParticles>},
        {"ms_forceWindDir", M::kBool, &SwitchOf<&Saved::forceWindDir>},
        {"ms_showDebug", M::kBool, &SwitchOf<&Saved::showDebug>},
        {"ms_ReflectRadius", M::kFloat, &SwitchOf<&Saved::reflectRadius>},
        {"ms_flipThruWindDir", M::kBool, &SwitchOf<&Saved::flipThruWindDir>},
        {"ms_flipThruFwdDir", M::kBool, &SwitchOf<&Saved::flipThruFwdDir>},
        {"ms_ignoreWind", M::kBool, &SwitchOf<&Saved::ignoreWind>},
        {"ms_onlyGetInReflectRadius", M::kBool, &SwitchOf<&Saved::onlyGetInReflectRadius>},
        {"ms_UOORP_orig", M::kBool, &SwitchOf<&Saved::uoorpOrig>},
        {"ms_IsStormActive", M::kBool, &SwitchOf<&Saved::isStormActive>},
        {"ms_ChangeAtmosphereStart", M::kBool, &SwitchOf<&Saved::changeAtmosphereStart>},
    };
    count = sizeof(members) / sizeof(members[0]);
    return members;
}

namespace {

PQVariable* MakeSaved(const char* name, int kind) {
    using M = ParticleSystemDustStorm::SavedMember;
    switch (kind) {
        case M::kString: return new PQVariableString(name);
        case M::kVector: {
            auto* group = new PQVariableSet(name);
            // The axis names have to match the ones ReadSaved and WriteSaved look for.
            for (const char* axis : {"x", "y", "z"}) group->Add(new PQVariableFloat(axis));
            return group;
        }
        case M::kBool: return new PQVariableBool(name);
        case M::kDouble: return new PQVariableDouble(name);
        case M::kFloat: return new PQVariableFloat(name);
        case M::kInt: return new PQVariableInt(name);
        // Covers both colour kinds, which differ in memory but not in the stored variable.
        default: return new PQVariableColour(name);
    }
}

}  // namespace

void ParticleSystemDustStorm::ReadSaved(PQVariableSet* group) {
    size_t count = 0;
    const SavedMember* members = SavedMembers(count);
    // A variable that is missing or of another type leaves its field unchanged, so partial or
    // older data can be read.
    for (size_t i = 0; i < count; ++i) {
        const SavedMember& m = members[i];
        void* field = m.member(*this);
        switch (m.kind) {
            case SavedMember::kString:
                if (auto* v = group->FindAs<PQVariableString>(m.name)) *static_cast<std::string*>(field) = v->Get();
                break;
            case SavedMember::kVector:
                if (auto* v = group->FindAs<PQVariableSet>(m.name)) {
                    // Starts from the present value so that a missing axis keeps its old number.
                    // The vector is then taken as a whole or not at all: a single component that
                    // is not finite rejects all three.
                    Vec3 point = *static_cast<Vec3*>(field);
                    if (auto* x = v->FindAs<PQVariableFloat>("x")) point.x = x->Get();
                    if (auto* y = v->FindAs<PQVariableFloat>("y")) point.y = y->Get();
                    if (auto* z = v->FindAs<PQVariableFloat>("z")) point.z = z->Get();
                    if (DustStormFinite(point)) *static_cast<Vec3*>(field) = point;
                }
                break;
            case SavedMember::kBool:
                if (auto* v = group->FindAs<PQVariableBool>(m.name)) *static_cast<bool*>(field) = v->Get();
                break;
            case SavedMember::kDouble:
                // Values that are not finite are skipped, since a NaN in m_LastT, for example,
                // would carry on into the emission count.
                if (auto* v = group->FindAs<PQVariableDouble>(m.name); v && std::isfinite(v->Get()))
                    *static_cast<double*>(field) = v->Get();
                break;
            case SavedMember::kFloat:
                if (auto* v = group->FindAs<PQVariableFloat>(m.name); v && std::isfinite(v->Get()))
                    *static_cast<float*>(field) = v->Get();
                break;
            case SavedMember::kInt:
                if (auto* v = group->FindAs<PQVariableInt>(m.name)) *static_cast<int32_t*>(field) = v->Get();
                break;
            case SavedMember::kColour:
                if (auto* v = group->FindAs<PQVariableColour>(m.name)) *static_cast<uint32_t*>(field) = uint32_t(v->Get());
                break;
            case SavedMember::kColour4:
                if (auto* v = group->FindAs<PQVariableColour>(m.name))
                    *static_cast<Vec4*>(field) = UnpackColour(uint32_t(v->Get()));
                break;
        }
    }
}

void ParticleSystemDustStorm::WriteSaved(PQVariableSet* group) {
    size_t count = 0;
    const SavedMember* members = SavedMembers(count);
    // Mirrors ReadSaved, but fills only variables that exist already. DeclareVariables has to have
    // created them, as nothing is added here.
    for (size_t i = 0; i < count; ++i) {
        const SavedMember& m = members[i];
        void* field = m.member(*this);
        switch (m.kind) {
            case SavedMember::kString:
                if (auto* v = group->FindAs<PQVariableString>(m.name)) v->SetValue(*static_cast<std::string*>(field));
                break;
            case SavedMember::kVector:
                if (auto* v = group->FindAs<PQVariableSet>(m.name)) {
                    const Vec3& point = *static_cast<Vec3*>(field);
                    if (auto* x = v->FindAs<PQVariableFloat>("x")) x->SetValue(point.x);
                    if (auto* y = v->FindAs<PQVariableFloat>("y")) y->SetValue(point.y);
                    if (auto* z = v->FindAs<PQVariableFloat>("z")) z->SetValue(point.z);
                }
                break;
            case SavedMember::kBool:
                if (auto* v = group->FindAs<PQVariableBool>(m.name)) v->SetValue(*static_cast<bool*>(field));
                break;
            case SavedMember::kDouble:
                if (auto* v = group->FindAs<PQVariableDouble>(m.name)) v->SetValue(*static_cast<double*>(field));
                break;
            case SavedMember::kFloat:
                if (auto* v = group->FindAs<PQVariableFloat>(m.name)) v->SetValue(*static_cast<float*>(field));
                break;
            case SavedMember::kInt:
                if (auto* v = group->FindAs<PQVariableInt>(m.name)) v->SetValue(*static_cast<int32_t*>(field));
                break;
            case SavedMember::kColour:
                if (auto* v = group->FindAs<PQVariableColour>(m.name)) v->SetValue(PQColour(*static_cast<uint32_t*>(field)));
                break;
            case SavedMember::kColour4:
                if (auto* v = group->FindAs<PQVariableColour>(m.name))
                    v->SetValue(PQColour(PackColour(*static_cast<Vec4*>(field))));
                break;
        }
    }
}

void ParticleSystemDustStorm::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* resource = new PQVariableAbstractRef("ParticleResource");
    resource->Set(GetResource());
    set->Add(resource);
    auto* box = new PQVariableSet("KickupAABB");
    // Filled before they are bound, so that the new variables can begin with the present box. The
    // set keeps these addresses for Store and Fetch, which is why members are used and not locals.
    m_BoxMinimumValue = m_KickupBox.GetMin();
    m_BoxMaximumValue = m_KickupBox.GetMax();
    DustBoundVector(box, "Min", &m_BoxMinimumValue);
    DustBoundVector(box, "Max", &m_BoxMaximumValue);
    set->Add(box);
    set->Add(new PQVariableBool("Active", IsActive()));
    auto* group = new PQVariableSet(kDustStormQuickSaveGroup);
    size_t count = 0;
    const SavedMember* members = SavedMembers(count);
    // The variables are created without the storm's values; WriteSaved fills them during a quick
    // save.
    for (size_t i = 0; i < count; ++i) group->Add(MakeSaved(members[i].name, members[i].kind));
    group->SetLocked(kDustStormLockedAgainstValidation);
    set->Add(group);
}

void ParticleSystemDustStorm::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* reference = set->FindAs<PQVariableAbstractRef>("ParticleResource")) {
        // An empty name keeps the current shared resource instead of clearing it.
        const std::string name = reference->ToString();
        if (!name.empty()) SharedResource().SetByName(name);
    }
    if (auto* active = set->FindAs<PQVariableBool>("Active")) SetActive(active->Get());
    if (auto* box = set->FindAs<PQVariableSet>("KickupAABB")) {
        // Moves the variables' values into the two bound members, which are checked before the box
        // accepts them.
        box->Store();
        // A corner that is not a finite point keeps the box it had.
        if (DustStormFinite(m_BoxMinimumValue) && DustStormFinite(m_BoxMaximumValue)) m_KickupBox.Set(m_BoxMinimumValue, m_BoxMaximumValue);
    }
    // The level's data describes a single box, so the world box and the bounds follow it even when
    // the stored corners were rejected.
    GetWorldBox() = m_KickupBox;
    ResetBounds(m_KickupBox.GetMin());
    GrowBounds(m_KickupBox.GetMax());
    // Has to come after the resource was read, or the templates would still describe the previous
    // one.
    Reinitialise();
    UpdateContext();
    // Done last, so that the quick-saved fields have the final word over anything the steps above
    // have set.
    if (DustStormInPhase(PHASE_QUICKSAVE_READ))
        if (auto* group = set->FindAs<PQVariableSet>(kDustStormQuickSaveGroup)) ReadSaved(group);
}

void ParticleSystemDustStorm::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // With no resource loaded, the reference keeps the name it had instead of being overwritten
    // with nothing.
    if (auto* reference = set->FindAs<PQVariableAbstractRef>("ParticleResource"); reference && GetResource())
        reference->Set(GetResource(), true);
    // The members are refreshed first because Fetch copies from them into the variables; without
    // this an old box would be written.
    m_BoxMinimumValue = m_KickupBox.GetMin();
    m_BoxMaximumValue = m_KickupBox.GetMax();
    if (auto* box = set->FindAs<PQVariableSet>("KickupAABB")) box->Fetch();
    if (auto* active = set->FindAs<PQVariableBool>("Active")) active->SetValue(IsActive());
    // Outside a quick save the group keeps its earlier contents, so an ordinary save does not pick
    // up the momentary state of the storm.
    if (DustStormInPhase(PHASE_QUICKSAVE_WRITE))
        if (auto* group = set->FindAs<PQVariableSet>(kDustStormQuickSaveGroup)) {
            group->SetLocked(0);
            WriteSaved(group);
            group->SetLocked(kDustStormLockedAgainstValidation);
        }
}

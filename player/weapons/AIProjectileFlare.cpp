/*
 * Flies a flare through two legs that Launch works out in advance: a straight run that slows to a
 * stop on the target's vertical line, then a steady, swaying fall to the target. Process compares
 * the session game time with m_Time1 and m_Time2 to pick the leg, places the flare, its light and
 * its sound, and queues the deletion once both legs are over. Position depends on the stored
 * points and times rather than on the previous frame, so a quick save of those values is enough to
 * resume the flight. BuildCollidables creates or reattaches the trails and light, both for Launch
 * and after a load.
 */
#include "player/weapons/AIProjectileFlare.h"

#include <algorithm>
#include <cmath>

#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectModel.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/effects/ResourceObjectSFXProjectileFlare.h"
#include "platform/math/Math.h"
#include "player/weapons/ProjectileEffects.h"
#include "player/weapons/ProjectileTrail.h"
#include "render/device/RenderSettings.h"
#include "render/models/RenModelInstance.h"
#include "world/CollisionInfo.h"
#include "world/WorldObjectLight.h"

PQ_REGISTER_BUILDER(AIProjectileFlare, 0);

namespace {

constexpr int kProjectileFlareProcessGroup = 2;
constexpr double kProjectileFlareOverTwoTo32 = 1.0 / 4294967296.0;
// The index of a name here is also the slot in m_Trails and the entry in kTrailMembers, so both
// tables must keep the same order.
const char* const kTrailNames[AIProjectileFlare::TRAIL_COUNT] = {
    "SmokeTrail_Resource_ProjectileFlare_1", "SmokeTrail_Resource_ProjectileFlare_2",
    "SmokeTrail_Resource_ProjectileFlare_3", "SmokeTrail_Resource_ProjectileFlare_4"};
const char* const kTrailMembers[AIProjectileFlare::TRAIL_COUNT] = {"m_pTrailFlare1", "m_pTrailSmoke1",
                                                                   "m_pTrailFlare2", "m_pTrailSmoke2"};
const char* const kProjectileFlareVel0 = "m_Vel_0_";
const char* const kProjectileFlareVel1 = "m_Vel_1_";
const char* const kProjectileFlarePos0 = "m_Pos_0_";
const char* const kProjectileFlarePos1 = "m_Pos_1_";
const char* const kPos2 = "m_Pos_2_";
const char* const kProjectileFlareTime0 = "m_Time_0_";
const char* const kProjectileFlareTime1 = "m_Time_1_";
const char* const kTime2 = "m_Time_2_";
const char* const kWaveVec = "m_WaveVec";
const char* const kLightStatus = "LightStatus";
const char* const kNextLightChange = "NextLightChangeStatusTime";

struct ProjectileFlareClassData {
    int32_t users = 0;
    ResourcePtr<ResourceObjectModel> model;
    std::array<ResourcePtr<ResourceParticleSmokeTrail>, AIProjectileFlare::TRAIL_COUNT> trails;
};

ProjectileFlareClassData& ProjectileFlareData() {
    // Never deleted, so the count outlives any flare destroyed during shutdown.
    static ProjectileFlareClassData* data = new ProjectileFlareClassData;
    return *data;
}

void ProjectileFlareAddClassUser() {
    ProjectileFlareClassData& data = ProjectileFlareData();
    // Only the step from 0 to 1 loads; later flares share what the first one named.
    if (data.users++ > 0) return;
    data.model.SetByName(AIProjectileFlare::kModelName);
    for (int i = 0; i < AIProjectileFlare::TRAIL_COUNT; ++i) data.trails[size_t(i)].SetByName(kTrailNames[i]);
}

void ProjectileFlareRemoveClassUser() {
    ProjectileFlareClassData& data = ProjectileFlareData();
    // The guard on zero keeps an unmatched call from driving the count negative, which would upset
    // the next first load.
    if (data.users <= 0 || --data.users > 0) return;
    // Released with their names, so that a level whose data lacks them leaves no wait behind.
    data.model.Release();
    for (auto& trail : data.trails) trail.Release();
}

// The effect resource's values: the current one's, or its defaults while none exists.
const ProjectileFlareTuning& Effect() {
    // Looked up again on each call, so values follow the current resource. Callers take the
    // reference afresh in each method and should not store it, as it points into that resource.
    static const ProjectileFlareTuning defaults;
    const ResourceObjectSFXProjectileFlare* current = ResourceObjectSFXProjectileFlare::GetInstance();
    return current ? current->m_Tuning : defaults;
}

// Divides by 2 to the 32nd: a draw of 3221225472 becomes 0.75, and an unsigned 32-bit draw stays
// below 1.
double Draw() {
    return double(RandomR250()) * kProjectileFlareOverTwoTo32;
}

}  // namespace

int32_t AIProjectileFlare::GetClassUsers() { return ProjectileFlareData().users; }

// Fades in and out over v from 0 to 1 with a flat top. The first line equals (1 - 2v) squared, so
// the result is 1 - (1 - 2v)^8: 0 at both ends, about 0.83 at v = 0.1 and 1 at v = 0.5.
float AIProjectileFlare::Envelope(float v) {
    const float a = 1.0f - 4.0f * (v - v * v);
    return 1.0f - a * a * a * a;
}

// ---- Construction ---------------------------------------------------------------------------

AIProjectileFlare::AIProjectileFlare() {
    ProjectileFlareAddClassUser();
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kProjectileFlareProcessGroup);
    if (ResourceObjectModel* model = ProjectileFlareData().model.Get()) SetModel(model);
    GetRenderInstance()->SetVisible(true);
    GetCollisionInfo().SetFlags(0);
    // Without an effect resource the sounds are never made, which is why Launch and Process test
    // Get3D before playing them.
    if (const ResourceObjectSFXProjectileFlare* effect = ResourceObjectSFXProjectileFlare::GetInstance()) {
        m_FlareSound.Make(effect->GetSoundProjectileFlare());
        m_PopSound.Make(effect->GetSoundProjectileFlarePop());
    }
}

AIProjectileFlare::~AIProjectileFlare() {
    const bool running = ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING;
    for (auto& kept : m_Trails) {
        EndTrail(kept.Get());
        kept.Reset(nullptr);
    }
    // The flare deletes its light only while the game is running; in any other phase it just drops
    // the pointer.
    if (running) delete m_Light.Get();
    m_Light.Reset(nullptr);
    m_FlareSound.Release();
    m_PopSound.Release();
    ProjectileFlareRemoveClassUser();
}

WorldObjectLight* AIProjectileFlare::GetLight() const { return m_Light.Get(); }

ParticleSystemSmokeTrail* AIProjectileFlare::GetTrail(int trail) const {
    // An index out of range and an empty slot both give null, so callers test the result.
    return trail >= 0 && trail < TRAIL_COUNT ? m_Trails[size_t(trail)].Get() : nullptr;
}

// ---- Quick save ---------------------------------------------------------------------------------

void AIProjectileFlare::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    for (const char* member : kTrailMembers) group->Add(new PQVariableAbstractRef(member));
    for (const char* member : {kProjectileFlareVel0, kProjectileFlareVel1, kProjectileFlarePos0, kProjectileFlarePos1, kPos2}) group->Add(new PQVariableSetVector3(member));
    for (const char* member : {kProjectileFlareTime0, kProjectileFlareTime1, kTime2}) group->Add(new PQVariableFloat(member));
    group->Add(new PQVariableSetVector3(kWaveVec));
    group->Add(new PQVariableBool(kLightStatus));
    group->Add(new PQVariableFloat(kNextLightChange));
    GetVariableSet()->Add(group);
    group->SetLocked(kVariableValueLocked);
    // Kept so that WriteVariables can reach the group directly and lift its lock.
    m_QuickSave = group;
}

void AIProjectileFlare::ReadVariables() {
    WorldObjectModel::ReadVariables();
    // Any other kind of load leaves the flight members untouched.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* set = FindVariableSet();
    PQVariableSet* group = set ? FindMember<PQVariableSet>(set, kQuickSaveGroup) : nullptr;
    if (!group) return;
    // The trails come back attached by BuildCollidables, which the load runs after this.
    for (int i = 0; i < TRAIL_COUNT; ++i)
        if (auto* v = FindMember<PQVariableAbstractRef>(group, kTrailMembers[i]))
            m_Trails[size_t(i)].Reset(v->GetTargetAs<ParticleSystemSmokeTrail>());
    // A value of no number, or an infinite one, from a damaged save reads 0: the flight is then
    // over at once, and no position or light range becomes one.
    auto vector = [group](const char* name, Vec3& out) {
        // One bad component clears the whole vector: (infinity, 3, 4) reads as (0, 0, 0). A member
        // absent from the save leaves its field unchanged.
        if (auto* v = FindMember<PQVariableSetVector3>(group, name)) {
            const Vec3 read = v->GetValue();
            out = std::isfinite(read.x) && std::isfinite(read.y) && std::isfinite(read.z) ? read : Vec3{0, 0, 0};
        }
    };
    auto time = [group](const char* name, double& out) {
        if (auto* v = FindMember<PQVariableFloat>(group, name)) out = std::isfinite(v->Get()) ? double(v->Get()) : 0.0;
    };
    vector(kProjectileFlareVel0, m_Vel0);
    vector(kProjectileFlareVel1, m_Vel1);
    vector(kProjectileFlarePos0, m_Pos0);
    vector(kProjectileFlarePos1, m_Pos1);
    vector(kPos2, m_Pos2);
    time(kProjectileFlareTime0, m_Time0);
    time(kProjectileFlareTime1, m_Time1);
    time(kTime2, m_Time2);
    vector(kWaveVec, m_WaveVec);
    if (auto* v = FindMember<PQVariableBool>(group, kLightStatus)) m_LightStatus = v->Get();
    time(kNextLightChange, m_NextLightChange);
}

void AIProjectileFlare::WriteVariables() {
    WorldObjectModel::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    PQVariableSet* group = m_QuickSave;
    // The lock is lifted for the writes below and set again at the end; a return added in between
    // would leave the group open.
    group->SetLocked(0);
    for (int i = 0; i < TRAIL_COUNT; ++i)
        if (auto* v = FindMember<PQVariableAbstractRef>(group, kTrailMembers[i])) v->Set(m_Trails[size_t(i)].Get(), true);
    auto vector = [group](const char* name, const Vec3& value) {
        if (auto* v = FindMember<PQVariableSetVector3>(group, name)) v->SetValue(value);
    };
    // Times are doubles in play but floats in the save, so beyond 65536 s they are kept in steps
    // of 1/128 s.
    auto time = [group](const char* name, double value) {
        if (auto* v = FindMember<PQVariableFloat>(group, name)) v->SetValue(float(value));
    };
    vector(kProjectileFlareVel0, m_Vel0);
    vector(kProjectileFlareVel1, m_Vel1);
    vector(kProjectileFlarePos0, m_Pos0);
    vector(kProjectileFlarePos1, m_Pos1);
    vector(kPos2, m_Pos2);
    time(kProjectileFlareTime0, m_Time0);
    time(kProjectileFlareTime1, m_Time1);
    time(kTime2, m_Time2);
    vector(kWaveVec, m_WaveVec);
    if (auto* v = FindMember<PQVariableBool>(group, kLightStatus)) v->SetValue(m_LightStatus);
    time(kNextLightChange, m_NextLightChange);
    group->SetLocked(kVariableValueLocked);
}

// ---- Trails and light -----------------------------------------------------------------------------

void AIProjectileFlare::BuildCollidables() {
    // Trails already present, such as those restored by ReadVariables, are reused and attached
    // again; only empty slots get a new one. This lets both Launch and a load call the method.
    for (int i = 0; i < TRAIL_COUNT; ++i) {
        ParticleSystemSmokeTrail* trail = m_Trails[size_t(i)].Get();
        if (!trail) {
            trail = new ParticleSystemSmokeTrail(ProjectileFlareData().trails[size_t(i)]);
            m_Trails[size_t(i)].Reset(trail);
        }
        trail->SetAttachment(&GetMatrix(), {0, 0, 0});
    }
    // The setting decides only whether a light is created. One that already exists is set up again
    // below either way.
    if (!m_Light.Get() && RenderSettings::GraphicsDynamicLights() != 0) m_Light.Reset(new WorldObjectLight);
    WorldObjectLight* light = m_Light.Get();
    if (!light) return;
    const ProjectileFlareTuning& effect = Effect();
    light->SetStorageClass(STORAGE_TRANSIENT);
    const Vec4 none{0, 0, 0, 0};
    // The light starts at the launch point with the first leg's range, even after a load in
    // mid-flight; the next Process moves it to the flare.
    light->SetLight(LIGHT_POINT, {0, -1, 0}, m_Pos0, effect.rangePart1, 0.0f, none, effect.GetLightColour(), none,
                    true);
    light->SetPriority(LIGHTPRIORITY_LOWEST);
    light->SetDynamic(true);
    light->SetInfluence(LIGHTINFLUENCE_BOTH);
    light->SetAttenuation(1.0f);
    light->SetEffectLight(true);
}

// ---- Flight ---------------------------------------------------------------------------------------

void AIProjectileFlare::Launch(const Vec3& start, const Vec3& target, float angleDegrees) {
    const ProjectileFlareTuning& effect = Effect();
    m_Time0 = GameTime::GetSessionGameTime();
    m_Pos0 = start;
    m_Pos2 = target;
    // Held at the start's height for now so that d is purely horizontal; the rise is added below,
    // once the length is known.
    m_Pos1 = {target.x, start.y, target.z};
    const Vec3 d = m_Pos1 - m_Pos0;
    const float length = Vec3Length(d);
    // Straight above or below its start it has no direction: no rise, no sway.
    const Vec3 u = length > 0.0f ? d * (1.0f / length) : Vec3{0, 0, 0};
    // Clamped before it reaches the tangent below, which grows without limit towards 90 degrees
    // and would throw m_Pos1 far away.
    const float a = std::clamp(angleDegrees, -kMostElevation, kMostElevation) * kDegreesToRadians;
    const float speed = effect.launchSpeed;
    const float across = speed * std::cos(a);
    m_Vel0 = {u.x * across, speed * std::sin(a), u.z * across};
    m_Vel1 = {0, 0, 0};
    if (length > 0.0f && across > 0.0f) {
        // The run starts at the full horizontal speed and ends at zero, so it averages half. With
        // launch speed 100 at 60 degrees, across is 50, and 200 units take 200 / 25 = 8 s.
        m_Time1 = m_Time0 + double(length / (0.5f * across));
        m_Pos1.y += length * std::tan(a);
    } else {
        // With no horizontal distance the first leg takes no time and the fall starts from the
        // launch point.
        m_Time1 = m_Time0;
    }
    const float fallRate = std::max(effect.fallRate, kLeastFallRate);
    // A drop of 60 at a rate of 5 takes 12 s. If m_Pos1 lies below the target the drop counts as
    // 0, the second leg is skipped and the flight ends with the first. The floor on the rate keeps
    // the division from meeting zero.
    m_Time2 = m_Time1 + double(std::max(0.0f, m_Pos1.y - target.y) / fallRate);
    m_WaveVec = u * effect.waveMagnitude;
    // Set before the trails are attached, so that the matrix they follow already holds the launch
    // point.
    SetPosition(m_Pos0);
    BuildCollidables();
    // The second pair of trails is held back until the fall, when Process swaps the pairs.
    for (int i : {TRAIL_FLARE2, TRAIL_SMOKE2})
        if (ParticleSystemSmokeTrail* trail = GetTrail(i)) trail->m_bLaunch = false;
    // Flicker is tested only during the fall. After a first leg that took time this moment has
    // already passed, so the first falling frame switches the light off.
    m_NextLightChange = m_Time0;
    m_LightStatus = true;
    if (m_FlareSound.Get3D()) m_FlareSound.PlayAt(m_Pos0, kLaunchSoundFlags);
}

void AIProjectileFlare::Process() {
    const ProjectileFlareTuning& effect = Effect();
    const double now = GameTime::GetSessionGameTime();
    // Both legs replace this value and the position below; they stand only once the flight is
    // over, when the flare stays where the last frame left it.
    float range = 1.0f;
    Vec3 p = GetPosition();
    if (now < m_Time1) {
        const double span = m_Time1 - m_Time0;
        const float s = span > 0.0 ? float((now - m_Time0) / span) : 1.0f;
        const float D = float(span);
        const float s2 = s * s, s3 = s2 * s;
        // Cubic Hermite weights; the velocities are multiplied by D because s runs from 0 to 1
        // while they are per second. At s = 0.5 the weights are 0.5, 0.5, 0.125 and -0.125. With
        // the values from Launch this puts the flare three quarters of the way along, as it slows
        // evenly to a stop.
        const float h00 = 2 * s3 - 3 * s2 + 1, h01 = 1 - h00, h10 = s3 - 2 * s2 + s, h11 = s3 - s2;
        p = m_Pos0 * h00 + m_Vel0 * (h10 * D) + m_Pos1 * h01 + m_Vel1 * (h11 * D);
        // The light ramps from its full range to the share pc while s goes from 0 to q, then
        // holds. With range 40, pc 0.25 and q 0.5, s = 0.25 gives 40 * (0.5 + 0.5 * 0.25) = 25,
        // and from s = 0.5 on it is 10.
        const float q = effect.range1T, pc = effect.range1PcentAtT;
        // A ramp of no length is at its end at once.
        if (q <= 0.0f || s > q)
            range = effect.rangePart1 * pc;
        else
            range = effect.rangePart1 * ((1.0f - s / q) + (s / q) * pc);
    } else if (now < m_Time2) {
        if (m_FlareSound.Get3D() && !m_DescentSoundPlayed) {
            // The start point given here lasts only until MoveTo at the end of this same call.
            m_FlareSound.PlayAt(m_Pos0, kDescentSoundFlags);
            m_DescentSoundPlayed = true;
        }
        // The divisor cannot be zero: this branch needs now to be at or past m_Time1 and still
        // before m_Time2.
        const float v = float((now - m_Time1) / (m_Time2 - m_Time1));
        // The sway is timed from m_Time1, so its sine starts at 0 and the fall joins the end of
        // the first leg without a jump.
        p = m_Pos1 * (1.0f - v) + m_Pos2 * v + m_WaveVec * std::sin(float(now - m_Time1) * effect.frequency);
        const float e = Envelope(v);
        // Repeated on every falling frame rather than once at the change, so a flare loaded in
        // mid-fall gets the right pair too.
        for (int i : {TRAIL_FLARE1, TRAIL_SMOKE1})
            if (ParticleSystemSmokeTrail* trail = GetTrail(i)) trail->m_bLaunch = false;
        for (int i : {TRAIL_FLARE2, TRAIL_SMOKE2})
            if (ParticleSystemSmokeTrail* trail = GetTrail(i)) trail->m_bLaunch = true;
        if (ParticleSystemSmokeTrail* trail = GetTrail(TRAIL_FLARE2)) trail->SetIntensity(e);
        const float x = float(Draw());
        // The jitter is centred on 1: with randomPart2 at 20, a draw of 0 gives a factor of 1.1
        // and a draw near 1 gives almost 0.9.
        range = effect.rangePart2 * e * (1.0f + (0.5f - x) * effect.randomPart2 * 0.01f);
        if (now > m_NextLightChange) {
            // True when the light is dark and about to come on, so the limits and trail colour
            // chosen below belong to the state being entered.
            const bool off = !m_LightStatus;
            const float least = off ? effect.flickerMinOn : effect.flickerMinOff;
            const float most = off ? effect.flickerMaxOn : effect.flickerMaxOff;
            const float scale = off ? 1.0f : kDimColourScale;
            const double y = Draw();
            m_LightStatus = !m_LightStatus;
            // The new state lasts a random time between its limits: 0.1 and 0.5 with a draw of
            // 0.25 give 0.2 s.
            m_NextLightChange = now + double(least) + y * double(most - least);
            for (auto& kept : m_Trails)
                if (ParticleSystemSmokeTrail* trail = kept.Get()) trail->m_ColourScale = scale;
        }
    } else if (!m_DeletionQueued) {
        // The event runs later, so Process may be called again first; the flag stops it from
        // queueing a second deletion of the same object.
        m_DeletionQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
    // Applied after the legs so that a dark phase overrides whatever range they worked out.
    if (!m_LightStatus) range = 0.0f;
    // A randomPart2 above 200 can turn the jitter factor negative; the light still gets a range of
    // zero or more.
    m_LightRange = std::fabs(range);
    SetPosition(p);
    if (WorldObjectLight* light = m_Light.Get()) {
        light->SetPosition(p);
        light->SetRange(m_LightRange);
    }
    m_FlareSound.MoveTo(p);
}

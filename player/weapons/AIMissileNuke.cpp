/*
 * Flies a missile along a curve that is fixed at launch: Launch works out two end points, two end
 * tangents and two times, and Process only evaluates the curve at the session clock, so long or
 * uneven frames do not change the path. At the end time Process switches the missile off, runs the
 * stored actions once and queues the deletion. The model, the trail resources, the speed and the
 * climb factor sit in one counted record that all missiles share. A quick save keeps the curve
 * itself, so a loaded missile flies on without a new Launch.
 */
#include "player/weapons/AIMissileNuke.h"

#include <algorithm>
#include <cmath>

#include "ai/AIAction.h"
#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectModel.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "platform/math/Math.h"
#include "player/weapons/ProjectileFrame.h"
#include "resources/ResourcePtr.h"
#include "world/CollisionInfo.h"

PQ_REGISTER_BUILDER(AIMissileNuke, 0);

namespace {

const char* const kNukeIsActive = "GetIsActive";
const char* const kTime0 = "m_Time0";
const char* const kTime1 = "m_Time1";
const char* const kPos0 = "m_Pos0";
const char* const kPos1 = "m_Pos1";
const char* const kVel0 = "m_Vel0";
const char* const kVel1 = "m_Vel1";
const char* const kNukeOwner = "m_pOwner";
const char* const kImpactActions = "m_pImpactActions";
const char* const kNukeFlameTrail = "m_pFlameTrail";
const char* const kNukeSmokeTrail = "m_pSmokeTrail";
constexpr int kNukeProcessGroup = 0;
constexpr int kFlightSpeedValue = 1353;
constexpr int kClimbFactorValue = 1354;

// One record for the whole class. The resources are named while users is above 0; the two values
// are copied into a missile's curve at Launch, so changing them never bends a flight under way.
struct NukeClassData {
    int32_t users = 0;
    ResourcePtr<ResourceObjectModel> model;
    ResourcePtr<ResourceParticleSmokeTrail> flame;
    ResourcePtr<ResourceParticleSmokeTrail> smoke;
    float flightSpeed = 100.0f;
    float climbFactor = 1.0f;
};

// Made on first use and never destroyed, so a missile that ends late in shutdown still finds it.
NukeClassData& NukeData() {
    static NukeClassData* data = new NukeClassData;
    return *data;
}

// Holds a speed where Launch can divide by it: 0 or a negative value becomes kLeastSpeed, and a
// value that is not finite becomes 100.
float Speed(float value) {
    return std::isfinite(value) ? std::clamp(value, AIMissileNuke::kLeastSpeed, AIMissileNuke::kFastestSpeed) : 100.0f;
}

// A negative factor is allowed and bends the arrival upward instead of downward; a value that is
// not finite becomes 1.
float Climb(float value) {
    return std::isfinite(value) ? std::clamp(value, -AIMissileNuke::kSteepestClimb, AIMissileNuke::kSteepestClimb) : 1.0f;
}

// Reads the first three numbers of a row: row 2 is the forward axis and row 3 the position, as
// Launch uses them.
Vec3 RowOf(const Matrix44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

bool InPhase(int phase) { return ObjectRegistry::Instance().GetPhase() == phase; }

}  // namespace

// ---- Class data -------------------------------------------------------------------------------

void AIMissileNuke::AddClassUser() {
    NukeClassData& data = NukeData();
    // Only the step from 0 to 1 user goes on. It also reads the tuning again, so a speed or climb
    // factor set while there were no users is lost when the next missile is made.
    if (data.users++ > 0) return;
    data.model.SetByName(kModelName);
    data.flame.SetByName(kFlameTrailName);
    data.smoke.SetByName(kSmokeTrailName);
    data.flightSpeed = Speed(TuningDataManager::Value(kFlightSpeedValue));
    data.climbFactor = Climb(TuningDataManager::Value(kClimbFactorValue));
}

void AIMissileNuke::RemoveClassUser() {
    NukeClassData& data = NukeData();
    // An extra call at 0 users changes nothing, so the count cannot go negative; otherwise only
    // the last user releases.
    if (data.users <= 0 || --data.users > 0) return;
    // Released with their names: a name whose resource never came would stay waiting otherwise.
    data.model.Release();
    data.flame.Release();
    data.smoke.Release();
}

int32_t AIMissileNuke::GetClassUsers() { return NukeData().users; }
void AIMissileNuke::SetFlightSpeed(float speed) { NukeData().flightSpeed = Speed(speed); }
void AIMissileNuke::SetClimbFactor(float factor) { NukeData().climbFactor = Climb(factor); }
float AIMissileNuke::GetFlightSpeed() { return NukeData().flightSpeed; }
float AIMissileNuke::GetClimbFactor() { return NukeData().climbFactor; }

// ---- Construction -----------------------------------------------------------------------------------

AIMissileNuke::AIMissileNuke() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kNukeProcessGroup);
    // Stays off until Launch: both times are still 0, so a Process call now would count as an
    // arrival and queue the deletion.
    SetActive(false);
    AddClassUser();
    GetCollisionInfo().SetFlags(0);
}

AIMissileNuke::~AIMissileNuke() {
    projectile_frame::ReleaseTrail(m_FlameTrail);
    projectile_frame::ReleaseTrail(m_SmokeTrail);
    // Every missile counts as a user from its making to its end, so that a level leaves no name
    // of the class data waiting.
    RemoveClassUser();
}

ParticleSystemSmokeTrail* AIMissileNuke::GetFlameTrail() const { return m_FlameTrail.Get(); }
ParticleSystemSmokeTrail* AIMissileNuke::GetSmokeTrail() const { return m_SmokeTrail.Get(); }
AIAction* AIMissileNuke::GetImpactActions() const { return m_ImpactActions.Get(); }

// ---- Launch ---------------------------------------------------------------------------------------------

void AIMissileNuke::Launch(const Matrix44& launch, const Vec3& target, Abstract* owner, AIAction* impactActions) {
    m_Owner.Reset(owner);
    m_ImpactActions.Reset(impactActions);
    // The model is fetched here and not in the constructor; if its resource has not come, the
    // missile still flies its curve and runs its actions.
    if (ResourceObjectModel* model = NukeData().model.Get()) {
        SetModel(model);
        GetRenderInstance()->SetVisible(true);
    }
    SetMatrix(launch);
    m_Pos0 = RowOf(launch, 3);
    m_Pos1 = target;
    const Vec3 D = m_Pos1 - m_Pos0;
    const float L = Vec3Length(D);
    const float climb = NukeData().climbFactor;
    const float speed = NukeData().flightSpeed;
    const Vec3 f = Vec3Normalize(RowOf(launch, 2));
    // A target at the muzzle has no line to mirror about: the missile arrives as it left.
    const Vec3 d = L > 0.0f ? D * (1.0f / L) : f;
    // Twice the line to the target less the launch direction, then pulled down by the climb
    // factor. Fired level and straight at the target, with f = d = (0, 0, 1) and climb 1, this
    // gives (0, -1, 1); at speed 100 the end tangent is about (0, -70.7, 70.7).
    Vec3 end = d * 2.0f - f - Vec3{0.0f, climb, 0.0f};
    // The terms can cancel: straight up at a target overhead with climb 1 gives 2 - 1 - 1 = 0. The
    // arrival then follows the line to the target. Written as a negated test, it also catches a
    // length that is not a number.
    if (!(Vec3LengthSq(end) > 0.0f)) end = d;
    m_Vel0 = f * speed;
    m_Vel1 = Vec3Normalize(end) * speed;
    m_Time0 = GameTime::GetSessionGameTime();
    // The straight distance over the speed, stretched for the detour of the curve. With climb 1,
    // speed 100 and L 500 it is 1.414 / 100 * 500, about 7.07 s. With L 0 it is 0, so the first
    // Process call already arrives.
    const double flight = double(std::sqrt(climb * climb + 1.0f) / speed * L);
    m_Time1 = m_Time0 + (std::isfinite(flight) ? flight : 0.0);
    m_Arrived = false;
    // Comes after SetMatrix, so that the trails are attached to a missile already standing at the
    // muzzle.
    BuildCollidables();
    SetActive(true);
}

// Hands each trail the address of this missile's own matrix. It has to run again whenever a trail
// pointer is set anew, as BuildCollidables and ReadVariables do.
void AIMissileNuke::AttachTrails() {
    if (ParticleSystemSmokeTrail* flame = m_FlameTrail.Get()) flame->SetAttachment(&GetMatrix(), kTrailOffset);
    if (ParticleSystemSmokeTrail* smoke = m_SmokeTrail.Get()) smoke->SetAttachment(&GetMatrix(), kTrailOffset);
}

void AIMissileNuke::BuildCollidables() {
    // Makes a trail only where none is alive, so repeated calls add no second one.
    if (!m_FlameTrail.Get()) m_FlameTrail.Reset(new ParticleSystemSmokeTrail(NukeData().flame));
    if (!m_SmokeTrail.Get()) m_SmokeTrail.Reset(new ParticleSystemSmokeTrail(NukeData().smoke));
    AttachTrails();
}

// ---- The flight -----------------------------------------------------------------------------------------

void AIMissileNuke::Process() { Process(GameTime::GetSessionGameTime()); }

void AIMissileNuke::Process(double now) {
    // Covers the time between arrival and the queued deletion, so the actions run once.
    if (m_Arrived) return;
    if (now < m_Time1) {
        const Vec3 P = GetPosition();
        Vec3 N;
        HermiteInterpolate(N, now, m_Time0, m_Time1, m_Pos0, m_Pos1, m_Vel0, m_Vel1);
        // The heading is taken from the step really made, from the present position to the new
        // point on the curve, so the nose follows the path and no tangent has to be worked out.
        Vec3 F = Vec3Normalize(N - P);
        // No step this frame: the missile keeps its heading.
        if (!(Vec3LengthSq(F) > 0.0f)) F = Vec3Normalize(RowOf(GetMatrix(), 2));
        SetMatrix(projectile_frame::LookAlong(F, N));
        return;
    }
    // Set before the actions run, so that a Process call they might cause returns at once. The
    // matrix is not touched on arrival: the missile stays at the last point it flew to.
    m_Arrived = true;
    SetActive(false);
    // The actions may delete the missile's owner or anything else; the missile goes by the queue.
    if (AIAction* actions = m_ImpactActions.Get()) actions->Run(nullptr);
    new EventDeleteAbstract(this, 0.0);
}

// ---- Quick save -------------------------------------------------------------------------------------------

void AIMissileNuke::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    // Only the active flag takes its present value here; the times start at 0 and WriteVariables
    // fills in the real state.
    group->Add(new PQVariableBool(kNukeIsActive, IsActive()));
    group->Add(new PQVariableFloat(kTime0, 0.0f));
    group->Add(new PQVariableFloat(kTime1, 0.0f));
    for (const char* name : {kPos0, kPos1, kVel0, kVel1}) group->Add(new PQVariableSetVector3(name));
    for (const char* name : {kNukeOwner, kImpactActions, kNukeFlameTrail, kNukeSmokeTrail}) group->Add(new PQVariableAbstractRef(name));
    GetVariableSet()->Add(group);
    group->SetLocked(kVariableValueLocked);
}

void AIMissileNuke::ReadVariables() {
    WorldObjectModel::ReadVariables();
    // Outside a quick load the group is left alone, so values read in another phase cannot
    // overwrite a flight.
    if (!InPhase(PHASE_QUICKSAVE_READ)) return;
    PQVariableSet* set = FindVariableSet();
    PQVariableSet* group = set ? FindMember<PQVariableSet>(set, kQuickSaveGroup) : nullptr;
    if (!group) return;
    // A damaged number reads as 0, so it cannot spread through the curve into the matrix. An end
    // time of 0 makes an active missile arrive at its next Process call.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    // A member missing from the save leaves the field as it was.
    auto vector = [&](const char* name, Vec3& out) {
        if (auto* v = FindMember<PQVariableSetVector3>(group, name)) {
            const Vec3 read = v->GetValue();
            out = {finite(read.x), finite(read.y), finite(read.z)};
        }
    };
    // The times are doubles in the missile but floats in the save: near 100000 s a float moves in
    // steps of about 0.008 s.
    if (auto* v = FindMember<PQVariableFloat>(group, kTime0)) m_Time0 = finite(v->Get());
    if (auto* v = FindMember<PQVariableFloat>(group, kTime1)) m_Time1 = finite(v->Get());
    vector(kPos0, m_Pos0);
    vector(kPos1, m_Pos1);
    vector(kVel0, m_Vel0);
    vector(kVel1, m_Vel1);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kNukeOwner)) m_Owner.Reset(v->GetTarget());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kImpactActions))
        m_ImpactActions.Reset(v->GetTargetAs<AIAction>());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kNukeFlameTrail))
        m_FlameTrail.Reset(v->GetTargetAs<ParticleSystemSmokeTrail>());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kNukeSmokeTrail))
        m_SmokeTrail.Reset(v->GetTargetAs<ParticleSystemSmokeTrail>());
    if (auto* v = FindMember<PQVariableBool>(group, kNukeIsActive)) SetActive(v->Get());
    // The model is set here because a loaded missile does not pass through Launch, the other place
    // that sets it.
    if (ResourceObjectModel* model = NukeData().model.Get()) SetModel(model);
    AttachTrails();
}

void AIMissileNuke::WriteVariables() {
    WorldObjectModel::WriteVariables();
    if (!InPhase(PHASE_QUICKSAVE_WRITE)) return;
    PQVariableSet* group = FindMember<PQVariableSet>(GetVariableSet(), kQuickSaveGroup);
    if (!group) return;
    // The group is kept locked except during this write; it is locked again at the end, so a new
    // return placed in between would leave it open.
    group->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(group, kNukeIsActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableFloat>(group, kTime0)) v->SetValue(float(m_Time0));
    if (auto* v = FindMember<PQVariableFloat>(group, kTime1)) v->SetValue(float(m_Time1));
    // Pairs each name with its field. ReadVariables has to use the same pairs, or the end points
    // and tangents come back exchanged.
    const std::pair<const char*, const Vec3*> vectors[] = {{kPos0, &m_Pos0}, {kPos1, &m_Pos1}, {kVel0, &m_Vel0}, {kVel1, &m_Vel1}};
    for (const auto& [name, value] : vectors)
        if (auto* v = FindMember<PQVariableSetVector3>(group, name)) v->SetValue(*value);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kNukeOwner)) v->SetKeepDeletedName(m_Owner.Get(), true);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kImpactActions))
        v->SetKeepDeletedName(m_ImpactActions.Get(), true);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kNukeFlameTrail)) v->SetKeepDeletedName(m_FlameTrail.Get(), true);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kNukeSmokeTrail)) v->SetKeepDeletedName(m_SmokeTrail.Get(), true);
    group->SetLocked(kVariableValueLocked);
}

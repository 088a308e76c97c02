/*
 * Launches projectiles on a random timer from random points inside a box. Process waits for the
 * next fire time, picks a point and lets MakeLaunch fill a description of the shot, which goes to
 * an installed maker callback that creates the projectile. The target, if it lives, sets where the
 * shot is aimed; otherwise an offset worked out from angle, heading and distance stands in. That
 * offset and the launch direction are cached, so every change of the angles must be followed by
 * UpdateDirections.
 */
#include "ai/AIProjectileLauncher.h"

#include <cmath>
#include <utility>

#include "ai/AIBoxPlacement.h"
#include "ai/AIEntity.h"
#include "ai/AIRules.h"
#include "core/Builder.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(AIProjectileLauncher, 1);

namespace {

const char* const kProjectileLauncherActive = "Active";
const char* const kProjectileLauncherBox = "AABB";
// The order is fixed: ReadVariables and WriteVariables use the position in this list as the corner
// number for BoxCorner, with the minimum at 0 to 2 and the maximum at 3 to 5.
const char* const kProjectileLauncherBoxNames[6] = {"Min_X", "Min_Y", "Min_Z", "Max_X", "Max_Y", "Max_Z"};
const char* const kProjectileLauncherType = "Type";
const char* const kProjectileLauncherTarget = "Target";
const char* const kMinTime = "Min_Time";
const char* const kMaxTime = "Max_Time";
const char* const kLaunchAngle = "LaunchAngle";
const char* const kHeading = "NoTarget_LaunchHeading";
const char* const kDistance = "NoTarget_LaunchDistance";
const char* const kNextFireTime = "m_nextFireTime";
// The tuning value "ProjectileLaunchSpeed" of the bomber's bombs.
constexpr int kBombSpeed = 1393;

using airules::Now;
using airules::Tuning;

// Built on first use, so it can be reached during static initialisation. While no maker is
// installed it is empty, and Process drops the shot.
AIProjectileLauncher::ProjectileMaker& Maker() {
    static AIProjectileLauncher::ProjectileMaker maker;
    return maker;
}

const HookDeclaration kMakerHook("ai/AIProjectileLauncher.h:SetProjectileMaker", &Maker);

}  // namespace

void AIProjectileLauncher::SetProjectileMaker(ProjectileMaker maker) {
    Maker() = std::move(maker);
}

bool AIProjectileLauncher::HasProjectileMaker() {
    return static_cast<bool>(Maker());
}

AIProjectileLauncher::AIProjectileLauncher() {
    SetStorageClass(STORAGE_INSTANCE);
    GetWorldBox().Set({-1, -1, -1}, {1, 1, 1});
    m_NextFireTime = Now();
    // Fills the cached vectors from the default angles, so that a launcher which never reads its
    // variables still has them.
    UpdateDirections();
}

AIProjectileLauncher::~AIProjectileLauncher() = default;

void AIProjectileLauncher::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableBool(kProjectileLauncherActive, IsActive()));
    auto* box = new PQVariableSet(kProjectileLauncherBox);
    for (const char* name : kProjectileLauncherBoxNames) box->Add(new PQVariableFloat(name));
    set->Add(box);
    set->Add(new PQVariableEnum<eAIProjectileLaunchType>(kProjectileLauncherType, m_Type));
    set->Add(new PQVariableAbstractRef(kProjectileLauncherTarget));
    // These are added without values, as are the box corners. The WriteVariables call at the end
    // fills them from the fields, so it must come after the last member is added.
    for (const char* name : {kMinTime, kMaxTime, kLaunchAngle, kHeading, kDistance}) set->Add(new PQVariableFloat(name));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableFloat(kNextFireTime));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
    WriteVariables();
}

void AIProjectileLauncher::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableBool>(set, kProjectileLauncherActive)) SetActive(v->Get());
    if (auto* box = FindMember<PQVariableSet>(set, kProjectileLauncherBox)) {
        float corners[6];
        for (int i = 0; i < 6; ++i) {
            // Each corner starts from the current box, so a corner missing from the set keeps its
            // place. The box is then replaced in one step rather than passing through half-read
            // states.
            corners[i] = BoxCorner(GetWorldBox(), i);
            if (auto* v = FindMember<PQVariableFloat>(box, kProjectileLauncherBoxNames[i])) corners[i] = v->Get();
        }
        SetBox({corners[0], corners[1], corners[2]}, {corners[3], corners[4], corners[5]});
    }
    if (auto* v = FindMember<PQVariableEnum<eAIProjectileLaunchType>>(set, kProjectileLauncherType))
        m_Type = static_cast<eAIProjectileLaunchType>(v->GetIndex());
    // Stored as a plain Abstract. Whether it is a living AIEntity is decided at each use, in
    // GetLiveTarget.
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kProjectileLauncherTarget)) m_Target.Set(v->GetTargetAs<Abstract>());
    if (auto* v = FindMember<PQVariableFloat>(set, kMinTime)) m_MinTime = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kMaxTime)) m_MaxTime = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kLaunchAngle)) m_LaunchAngle = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kHeading)) m_NoTargetHeading = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kDistance)) m_NoTargetDistance = v->Get();
    // The angle, heading and distance may all have changed above, and the cached vectors must
    // follow them before the next launch.
    UpdateDirections();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    // Read after SetActive above, so the saved fire time stands even if a change of the active
    // state has reset it.
    if (auto* v = FindMember<PQVariableFloat>(FindMember<PQVariableSet>(set, kQuickSaveGroup), kNextFireTime))
        m_NextFireTime = v->Get();
}

void AIProjectileLauncher::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableBool>(set, kProjectileLauncherActive)) v->SetValue(IsActive());
    if (auto* box = FindMember<PQVariableSet>(set, kProjectileLauncherBox))
        for (int i = 0; i < 6; ++i)
            if (auto* v = FindMember<PQVariableFloat>(box, kProjectileLauncherBoxNames[i])) v->SetValue(BoxCorner(GetWorldBox(), i));
    if (auto* v = FindMember<PQVariableEnum<eAIProjectileLaunchType>>(set, kProjectileLauncherType)) v->Set(m_Type);
    // The raw pointer goes through the registry first, so a target that has since been destroyed
    // is not written as a reference.
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kProjectileLauncherTarget)) v->Set(ObjectRegistry::Instance().FindLive(m_Target.GetRaw()));
    if (auto* v = FindMember<PQVariableFloat>(set, kMinTime)) v->SetValue(m_MinTime);
    if (auto* v = FindMember<PQVariableFloat>(set, kMaxTime)) v->SetValue(m_MaxTime);
    if (auto* v = FindMember<PQVariableFloat>(set, kLaunchAngle)) v->SetValue(m_LaunchAngle);
    if (auto* v = FindMember<PQVariableFloat>(set, kHeading)) v->SetValue(m_NoTargetHeading);
    if (auto* v = FindMember<PQVariableFloat>(set, kDistance)) v->SetValue(m_NoTargetDistance);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // Locked again right after the single write; outside a quick-save write the group is never
    // opened.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kNextFireTime)) v->SetValue(static_cast<float>(m_NextFireTime));
    m_QuickSave->SetLocked(kVariableValueLocked);
}

// Angles are in degrees, with heading 0 along +Z and 90 along +X. A launch angle of 30 gives the
// direction (0, 0.5, 0.866). A heading of 90 with angle 0 and distance 10 gives the offset (10, 0,
// 0). The launch direction ignores the heading.
void AIProjectileLauncher::UpdateDirections() {
    const float a = m_LaunchAngle * kToRadians;
    const float h = m_NoTargetHeading * kToRadians;
    m_LaunchDirection = {0, std::sin(a), std::cos(a)};
    m_NoTargetOffset = Vec3{std::sin(h) * std::cos(a), std::sin(a), std::cos(h) * std::cos(a)} * m_NoTargetDistance;
}

// Changes only later draws; a fire time already set stays as it is.
void AIProjectileLauncher::SetTimes(float minimum, float maximum) {
    m_MinTime = minimum;
    m_MaxTime = maximum;
}

void AIProjectileLauncher::SetAngles(float launchAngle, float noTargetHeading, float noTargetDistance) {
    m_LaunchAngle = launchAngle;
    m_NoTargetHeading = noTargetHeading;
    m_NoTargetDistance = noTargetDistance;
    UpdateDirections();
}

void AIProjectileLauncher::SetBox(const Vec3& minimum, const Vec3& maximum) {
    GetWorldBox().Set(minimum, maximum);
    UpdateContext();
}

Vec3 AIProjectileLauncher::GetPosition() const {
    return BoxCentre(GetWorldBox());
}

// The launcher has no position of its own apart from its box, so moving it recentres the box, and
// GetPosition reads the centre back.
void AIProjectileLauncher::SetPosition(const Vec3& position) {
    CentreBoxOn(GetWorldBox(), position);
    UpdateContext();
    SetNetDirty();
}

// Blends the two limits by a random share u. With limits 2 and 6, a u of 0.25 gives 0.75 * 2 +
// 0.25 * 6 = 3.
double AIProjectileLauncher::RandomDelay() const {
    const double u = RandomUnitR250();
    return (1.0 - u) * m_MinTime + u * m_MaxTime;
}

void AIProjectileLauncher::StartInPlay() {
    m_NextFireTime = Now() + RandomDelay();
}

// Runs the same for switching on and off, and waits exactly the minimum time. Process does not
// advance the fire time while inactive, so without this a launcher switched on late would find its
// old time long past and fire at once.
void AIProjectileLauncher::OnProcessActiveChanged(bool) {
    m_NextFireTime = Now() + m_MinTime;
}

AIEntity* AIProjectileLauncher::GetLiveTarget() const {
    return ObjectRegistry::Instance().FindLiveAs<AIEntity>(m_Target.GetRaw());
}

// Clears the output first, so nothing of an earlier launch remains. On false the output is partly
// filled and must not be used.
bool AIProjectileLauncher::MakeLaunch(const Vec3& from, ProjectileLaunch& out) const {
    out = ProjectileLaunch{};
    out.type = m_Type;
    out.from = from;
    out.target = GetLiveTarget();
    out.to = out.target ? out.target->GetTargetPoint(1.0f) : from + m_NoTargetOffset;
    const float a = m_LaunchAngle * kToRadians;
    switch (m_Type) {
    case AIPROJ_BABYPLASMABOLT:
    case AIPROJ_PLASMABOLT:
        // Lobbed only when there is a target to reach. The direction is the cached one in both
        // cases.
        out.lobbed = out.target != nullptr;
        out.direction = m_LaunchDirection;
        return true;
    case AIPROJ_FLARE:
        out.angleDegrees = m_LaunchAngle;
        return true;
    case AIPROJ_BOMB:
    case AIPROJ_NAPALM: {
        out.napalm = m_Type == AIPROJ_NAPALM;
        const Vec3 d = out.to - from;
        // Horizontal distance only: the target gives a bomb its heading, while the climb comes
        // from the launch angle, not from the target's height.
        const float across = std::sqrt(d.x * d.x + d.z * d.z);
        // A target straight above or below has no heading: the bomb leaves as it would
        // without a target.
        Vec3 unit{std::sin(m_NoTargetHeading * kToRadians) * std::cos(a), std::sin(a),
                  std::cos(m_NoTargetHeading * kToRadians) * std::cos(a)};
        // Dividing by the horizontal distance and scaling by the cosine keeps the vector at length
        // 1. A target offset of (3, 5, 4) has a horizontal distance of 5, so angle 0 gives (0.6,
        // 0, 0.8).
        if (out.target && across > 0.0f) unit = {d.x * std::cos(a) / across, std::sin(a), d.z * std::cos(a) / across};
        out.velocity = unit * Tuning(kBombSpeed);
        return true;
    }
    case AIPROJ_TIGERSHARD:
        return true;
    case AIPROJ_CLIFFMITE: {
        const Vec3 d = out.to - from;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // This also catches a launcher with no target and a distance of 0, whose aim point is the
        // launch point itself. Otherwise an offset of (0, 3, 4) has length 5 and gives (0, 0.6,
        // 0.8).
        if (!(length > 0.0f)) return false;  // no direction to spit along
        out.direction = d * (1.0f / length);
        return true;
    }
    default:
        return false;  // fireballs, tiger spit and blasters are nobody's to launch
    }
}

void AIProjectileLauncher::Process() {
    const double now = Now();
    if (!IsActive() || now < m_NextFireTime) return;
    // Counted from the planned time, not from now, so late frames do not stretch the rhythm: due
    // at 10, run at 10.03, with a delay of 2, the next is due at 12. A launcher far behind fires
    // once per call until it catches up. Moving the time on first means a refused launch also uses
    // up its turn.
    m_NextFireTime += RandomDelay();
    const Vec3 lo = GetWorldBox().GetMin(), hi = GetWorldBox().GetMax();
    const float u1 = RandomUnitR250(), u2 = RandomUnitR250(), u3 = RandomUnitR250();
    // Each axis has its own random share, so the point can lie anywhere in the box. For a box from
    // -1 to 1, shares of 0.5, 0.5 and 0.75 give (0, 0, 0.5).
    const Vec3 from = lo + Vec3{u1 * (hi.x - lo.x), u2 * (hi.y - lo.y), u3 * (hi.z - lo.z)};
    ProjectileLaunch launch;
    if (MakeLaunch(from, launch) && Maker()) Maker()(launch);
}

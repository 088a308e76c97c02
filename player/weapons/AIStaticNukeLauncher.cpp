/*
 * A launcher fixed in the level: a human takes it over, sees from its view matrix and fires
 * missiles at one preset target. Settings and references go through the variable set; references
 * are looked up again at build, read, use and fire, since their objects may come later. While
 * manned, Process runs the frame: it sets the view, reads the controls, then either lets the user
 * go or fires. Use actions, where bound, replace ordinary manning and switch the launcher off.
 * Target and actions are held by live pointers, so code here tests them before each use.
 */
#include "player/weapons/AIStaticNukeLauncher.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/AIAction.h"
#include "ai/AIEntity.h"
#include "ai/AIStates.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "models/WorldObjectModel.h"
#include "player/weapons/AIMissileNuke.h"
#include "render/screen/ScreenSprite.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(AIStaticNukeLauncher, 1);

namespace {

// Declaring, reading and writing look members up by these same names, so renaming one leaves
// values stored under the old name unread.
const char* const kViewZoom = "ViewZoom";
const char* const kViewOffset = "ViewOffset";
const char* const kStaticNukeLauncherSwitchedOn = "SwitchedOn";
const char* const kAmmo = "Ammo";
const char* const kStaticNukeLauncherTarget = "Target";
const char* const kUseActions = "UseActions";
const char* const kFireActions = "FireActions";
const char* const kStaticNukeLauncherImpactActions = "ImpactActions";
const char* const kMissileSpeed = "MissileSpeed";
const char* const kMissileClimb = "MissileClimb";
constexpr double kStaticNukeLauncherPromptSeconds = 0.1;

// Built on the first call and never deleted, so a launcher destroyed late in shutdown can still
// reach it.
AIWeaponClassData& LauncherData() {
    static AIWeaponClassData* data = new AIWeaponClassData("USESTATICNUKE", "", {});
    return *data;
}

// Row 3 holds the translation, which is how Process gets the leaving position.
Vec3 StaticNukeLauncherRowOf(const Matrix44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

// The matrix with its translation moved to the point of its own frame.
Matrix44 AtPointOf(const Matrix44& m, const Vec3& local) {
    // Rotation is kept and only the translation changes: for an unrotated matrix at (10, 0, 5),
    // the local point (0, 1, 2) gives a matrix at (10, 1, 7).
    Vec3 at;
    TransformPoint(local, m, at);
    Matrix44 out = m;
    MatrixSetTranslation(out, at);
    return out;
}

}  // namespace

AIStaticNukeLauncher::AIStaticNukeLauncher() {
    SetFirstPersonModel(kModelName);
    SetThirdPersonModel(kModelName);
    if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    const AABoundingBox& box = GetModelBox();
    // Without a model the box has no width, and the overlap test in IsUsable needs one with
    // volume; a cube two units wide stands in. The negated test also catches a box whose bounds
    // are not numbers.
    if (!(box.GetMin().x < box.GetMax().x)) {
        AABoundingBox unit;
        unit.Set({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
        SetModelBox(unit);
    }
    GetRenderInstance()->SetVisible(true);
    // This and the missile's class user are counted per launcher; the destructor gives both back.
    LauncherData().AddInstance(GetFirstPersonModel());
    AIMissileNuke::AddClassUser();
    SetSwitchedOn(true);
}

AIStaticNukeLauncher::~AIStaticNukeLauncher() {
    AIMissileNuke::RemoveClassUser();
    LauncherData().RemoveInstance();
}

AIWeaponClassData& AIStaticNukeLauncher::GetClassData() const { return LauncherData(); }

// ---- Class operations -----------------------------------------------------------------------------

void AIStaticNukeLauncher::GetViewZoom(ViewZoomRecord& out, bool unzoomed) const {
    // An unzoomed request gets the record's defaults, with none of the launcher's factors.
    out = ViewZoomRecord{};
    if (unzoomed) return;
    out.factor = m_ViewZoom;
    out.values[0] = 0.8f;
    out.values[1] = 1.0f;
    out.values[2] = 0.8f;
    out.values[3] = 1.0f;
    out.active = 1;
}

void AIStaticNukeLauncher::CreateHUDSprites() {
    HUDManager& hud = HUDManager::Instance();
    // Once the player no longer holds it, the name is blanked and the third sprite dropped. That
    // sprite is destroyed only if the HUD still owns it, but the slot is cleared either way so no
    // stale pointer stays.
    if (!IsPlayerHeld()) {
        if (GetHUDSprite(0)) hud.ShowWeaponName(L"");
        if (ScreenSprite* third = GetHUDSprite(2)) {
            if (hud.OwnsSprite(third)) hud.DestroySprite(third);
            SetHUDSprite(2, nullptr);
        }
        return;
    }
    if (!GetHUDSprite(0)) hud.ShowWeaponName(GetHUDName().c_str());
}

// ---- Inherited ----------------------------------------------------------------------------------------

void AIStaticNukeLauncher::UpdateViewMatrix() { m_ViewMatrix = AtPointOf(GetMatrix(), m_ViewOffset); }

// The model must be set before the base class builds from it. The view matrix follows because it
// derives from the launcher's placement.
void AIStaticNukeLauncher::BuildCollidables() {
    if (!GetModel())
        if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    ModelDetailDynamic::BuildCollidables();
    UpdateViewMatrix();
    ResolveReferences();
}

// The qualified call goes straight to WorldObjectModel, passing over any handling in the classes
// between.
void AIStaticNukeLauncher::ApplyDamage(DamageInfo& damage) { WorldObjectModel::ApplyDamage(damage); }

void AIStaticNukeLauncher::DeclareVariables() {
    AIWeapon::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableFloat(kViewZoom, m_ViewZoom));
    auto* offset = new PQVariableSetVector3(kViewOffset);
    offset->SetValue(m_ViewOffset);
    set->Add(offset);
    set->Add(new PQVariableBool(kStaticNukeLauncherSwitchedOn, IsSwitchedOn()));
    set->Add(new PQVariableInt(kAmmo, m_Ammo));
    for (const char* name : {kStaticNukeLauncherTarget, kUseActions, kFireActions, kStaticNukeLauncherImpactActions}) set->Add(new PQVariableAbstractRef(name));
    set->Add(new PQVariableFloat(kMissileSpeed, m_MissileSpeed));
    set->Add(new PQVariableFloat(kMissileClimb, m_MissileClimb));
}

// Safe to repeat: a reference that resolves replaces the current pointer, including one handed in
// through SetActions.
void AIStaticNukeLauncher::ResolveReferences() {
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // A name read before its object was made binds when the object comes; a reference that
    // names nothing leaves what the launcher was given.
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kStaticNukeLauncherTarget))
        if (WorldObject* target = v->GetTargetAs<WorldObject>()) m_LaunchTarget.Reset(target);
    // The two arrays are paired by index, so their order must match.
    LivePointer<AIAction>* actions[] = {&m_UseActions, &m_FireActions, &m_ImpactActions};
    const char* names[] = {kUseActions, kFireActions, kStaticNukeLauncherImpactActions};
    for (size_t i = 0; i < 3; ++i)
        if (auto* v = FindMember<PQVariableAbstractRef>(set, names[i]))
            if (AIAction* action = v->GetTargetAs<AIAction>()) actions[i]->Reset(action);
}

void AIStaticNukeLauncher::ReadVariables() {
    AIWeapon::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // A zoom of zero, below zero or not a number is ignored and the present one stays.
    if (auto* v = FindMember<PQVariableFloat>(set, kViewZoom))
        if (std::isfinite(v->Get()) && v->Get() > 0.0f) m_ViewZoom = v->Get();
    if (auto* v = FindMember<PQVariableSetVector3>(set, kViewOffset)) {
        const Vec3 read = v->GetValue();
        if (std::isfinite(read.x) && std::isfinite(read.y) && std::isfinite(read.z)) m_ViewOffset = read;
    }
    if (auto* v = FindMember<PQVariableBool>(set, kStaticNukeLauncherSwitchedOn)) SetSwitchedOn(v->Get());
    // Taken as read, even below zero; Process fires only above zero, so such a launcher can be
    // manned but not fired.
    if (auto* v = FindMember<PQVariableInt>(set, kAmmo)) m_Ammo = v->Get();
    // A speed at or below nothing would make the flight endless: the missile reads it as 0.001.
    if (auto* v = FindMember<PQVariableFloat>(set, kMissileSpeed))
        if (std::isfinite(v->Get())) m_MissileSpeed = std::max(AIMissileNuke::kLeastSpeed, v->Get());
    if (auto* v = FindMember<PQVariableFloat>(set, kMissileClimb))
        if (std::isfinite(v->Get())) m_MissileClimb = v->Get();
    // Both limits apply even when the set held no such member, so the values already present are
    // bounded too.
    m_MissileSpeed = std::min(m_MissileSpeed, AIMissileNuke::kFastestSpeed);
    m_MissileClimb = std::clamp(m_MissileClimb, -AIMissileNuke::kSteepestClimb, AIMissileNuke::kSteepestClimb);
    // Comes after the offset is read, as the view matrix is computed from it and not refreshed
    // each frame.
    ResolveReferences();
    UpdateViewMatrix();
}

void AIStaticNukeLauncher::WriteVariables() {
    AIWeapon::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableFloat>(set, kViewZoom)) v->SetValue(m_ViewZoom);
    if (auto* v = FindMember<PQVariableSetVector3>(set, kViewOffset)) v->SetValue(m_ViewOffset);
    if (auto* v = FindMember<PQVariableBool>(set, kStaticNukeLauncherSwitchedOn)) v->SetValue(IsSwitchedOn());
    if (auto* v = FindMember<PQVariableInt>(set, kAmmo)) v->SetValue(m_Ammo);
    // A target or action that has since been deleted is written as null.
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kStaticNukeLauncherTarget)) v->Set(m_LaunchTarget.Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kUseActions)) v->Set(m_UseActions.Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kFireActions)) v->Set(m_FireActions.Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kStaticNukeLauncherImpactActions)) v->Set(m_ImpactActions.Get());
    if (auto* v = FindMember<PQVariableFloat>(set, kMissileSpeed)) v->SetValue(m_MissileSpeed);
    if (auto* v = FindMember<PQVariableFloat>(set, kMissileClimb)) v->SetValue(m_MissileClimb);
}

void AIStaticNukeLauncher::SetActions(AIAction* use, AIAction* fire, AIAction* impact) {
    m_UseActions.Reset(use);
    m_FireActions.Reset(fire);
    m_ImpactActions.Reset(impact);
}

// These four return null when nothing is bound or the object is gone, so callers must check.
WorldObject* AIStaticNukeLauncher::GetLaunchTarget() const { return m_LaunchTarget.Get(); }
AIAction* AIStaticNukeLauncher::GetUseActions() const { return m_UseActions.Get(); }
AIAction* AIStaticNukeLauncher::GetFireActions() const { return m_FireActions.Get(); }
AIAction* AIStaticNukeLauncher::GetImpactActions() const { return m_ImpactActions.Get(); }

// ---- Use --------------------------------------------------------------------------------------------------

bool AIStaticNukeLauncher::IsUsable(AIEntity* user) {
    if (!user) return false;
    AIEntity* owner = GetOwner();
    // A free launcher is usable by anyone whose box overlaps its own. The prompt lasts 0.1
    // seconds, so it stays up only while the query keeps succeeding.
    if (IsSwitchedOn() && !owner) {
        if (!GetWorldBox().Overlaps(user->GetWorldBox())) return false;
        HUDManager& hud = HUDManager::Instance();
        hud.SetUseIconVisible(true);
        hud.SetUserInfoText(TextLine(GetUsePrompt(), 255.0f, 255.0f, 255.0f, 255.0f, kStaticNukeLauncherPromptSeconds));
        return true;
    }
    // Manned, it answers only to its human owner. The user is not null here, so a launcher with no
    // owner never matches.
    return IsActive() && user->IsA(AITYPEID_HUMAN) && user == owner;
}

void AIStaticNukeLauncher::Use(AIEntity* user) {
    ResolveReferences();
    AIAction* actions = m_UseActions.Get();
    if (!actions) {
        AIWeapon::Use(user);
        return;
    }
    // The owner is set first because the actions are run with GetOwner(); a user who is not human
    // leaves the owner as it was.
    if (user && user->IsA(AITYPEID_HUMAN))
        if (auto* holder = dynamic_cast<AIWeaponHolder*>(user)) SetOwner(holder, false);
    actions->Run(GetOwner());
    // Makes this a single use: IsUsable then refuses a free launcher, and Process releases whoever
    // mans it.
    SetSwitchedOn(false);
}

// ---- Fire and the frame -----------------------------------------------------------------------------------

void AIStaticNukeLauncher::Fire() {
    // Ammunition is not tested here; the caller does that. Without a target nothing happens: no
    // actions run and no round is spent.
    ResolveReferences();
    WorldObject* target = m_LaunchTarget.Get();
    if (!target) return;
    if (AIAction* actions = m_FireActions.Get()) actions->Run(GetOwner());
    // The fire actions may have deleted the target: then there is nothing to fly at.
    target = m_LaunchTarget.Get();
    if (!target) return;
    const Matrix44 launch = AtPointOf(GetMatrix(), kLaunchPoint);
    // The aim is the centre of the target's box at this moment, passed as a plain point.
    const Vec3 aim = target->GetWorldBox().GetCentre();
    auto* missile = new AIMissileNuke;
    // Speed and climb are static on the missile class, shared by all launchers, so each sets its
    // own just before launching.
    AIMissileNuke::SetFlightSpeed(m_MissileSpeed);
    AIMissileNuke::SetClimbFactor(m_MissileClimb);
    missile->Launch(launch, aim, GetOwner(), m_ImpactActions.Get());
    // A count at its floor stays there rather than wrap round to the top.
    if (m_Ammo > std::numeric_limits<int32_t>::min()) --m_Ammo;
    ++m_Launches;
}

void AIStaticNukeLauncher::Process() {
    AIEntity* owner = GetOwner();
    AIWeaponHolder* holder = GetHolder();
    // The player who manned it is gone: it stands free again.
    if (!owner || !holder) {
        SetModeDirect(AIWEAPMODE_NOOWNER);
        SetOwner(nullptr, false);
        SetActive(false);
        return;
    }
    // The view is set before the controls are examined, so it is also applied on the frame the
    // user leaves.
    holder->SetViewFromMatrix(m_ViewMatrix);
    AIWeaponHolder::MountedControls input;
    holder->GetMountedControls(input);
    // Any one of these ends the manning: a requested release, an owner mode past immobile, the use
    // or weapon-change controls, or being switched off.
    if (GetDesiredMode() == AIWEAPMODE_NOOWNER || owner->GetMode() > AIMODE_IMMOBILE || input.use ||
        input.nextWeapon || input.prevWeapon || !IsSwitchedOn()) {
        SetModeDirect(AIWEAPMODE_NOOWNER);
        // Reset so that an old release request does not throw out the next user on their first
        // frame.
        SetDesiredMode(AIWEAPMODE_INHAND);
        const Matrix44 at = AtPointOf(GetMatrix(), kLeavePoint);
        owner->SetMatrix(at);
        owner->SetPosition(StaticNukeLauncherRowOf(at, 3));
        // The holder is dealt with before the owner is cleared, while the launcher still has one.
        holder->SwitchToWeapon(nullptr);
        SetOwner(nullptr, false);
        SetActive(false);
        return;
    }
    SetModeDirect(AIWEAPMODE_INHAND);
    // With one round left, the first press fires and leaves 0, and later presses do nothing.
    if (input.firePrimary && m_Ammo > 0) Fire();
    // Cleared once handled, so the same input is not acted on again next frame.
    holder->ClearMountedControls();
}

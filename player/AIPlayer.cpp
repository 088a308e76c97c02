#include "player/AIPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ai/AIManager.h"
#include "ai/AIMarkerBox.h"
#include "ai/AvoidanceVolume.h"
#include "ai/AIRules.h"
#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "models/ModelAnimated.h"
#include "models/ModelDetailDynamic.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemDustStorm.h"
#include "player/PlayerBodyAnimator.h"
#include "player/PlayerHooks.h"
#include "render/scene/RenAtmosphere.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/WorldObjectLightTorch.h"

// Flag 1: a player is a level object the editor places like any entity.
PQ_REGISTER_BUILDER(AIPlayer, 1);

namespace {

constexpr int kProcessGroup = 1;
const char* const kQuickSave = "QUICKSAVE_AIPlayer";
const char* const kHumanType = "Human_Type";
const char* const kStartInDropPod = "StartInDropPod";
const char* const kDropPodJustEnd = "DropPodJustEnd";
const char* const kDisableWeapon = "DisableWeapon";
const char* const kAmmoStowed = "AmmoStowed";
// The "AmmoStowed" members, for the reserve kinds 1 to 7 (kind 0 has none).
const char* const kAmmoNames[] = {"Bullet", "Grenade", "Shotgun", "Rocket", "Missile", "Slug", "HandGrenade"};

// The player's movement tuning values, by index.
enum : int {
    kTuneMaxGradient = 1034,
    kTuneStepHeight = 1037,
    kTuneSphereRadius = 1039,
    kTuneHeightStand = 1040,
    kTuneHeightDuck = 1041,
    kTuneEyeHeight = 1042,
    // The carrying capacities of the reserve kinds 1 to 7.
    kTuneFirstCapacity = 1051,
};
// The head bob: radians per unit walked (a cycle every 3.6 units) and its height.
constexpr float kPlayerBobRate = 1.7453294f;
constexpr float kBobAmplitude = 0.005f;
// The chase view's eye, along the eye's up and forward rows.
constexpr float kChaseUp = 1.0f;
constexpr float kChaseBack = 4.0f;
// Enemies aim this fraction of the box's height above its centre.
constexpr float kAimRaise = 0.25f;
// Degrees to radians as the movement tuning has always been turned.
constexpr float kGradientDegrees = 0.017452007f;

using airules::Tuning;

// The cosine of the steepest walkable slope, a hair under it, so that a slope of just that
// angle still counts as walkable.
float WalkableCosine(float degrees) {
    return std::cos(degrees * kGradientDegrees) - 0.001f;
}

int Phase() {
    return ObjectRegistry::Instance().GetPhase();
}

template <class T>
T* As(PQVariable& v) {
    return dynamic_cast<T*>(&v);
}

}  // namespace

int AIPlayer::s_PlayerCount = 0;
// The registered defaults of the movement tuning until a player is initialised.
PlayerSphereTable AIPlayer::s_Spheres = PlayerSphereTable::Build(0.375f, 0.25f, 1.25f, 1.875f, WalkableCosine(30.0f));
float AIPlayer::s_EyeHeight = 1.75f;

// ---- The sphere table -----------------------------------------------------------------------------

PlayerSphereTable PlayerSphereTable::Build(float radius, float stepHeight, float heightDuck, float heightStand,
                                           float cosMaxGradient) {
    PlayerSphereTable table;
    // Tuning is outside data: a radius of 0, below 0 or not a number would divide by nothing.
    if (!std::isfinite(radius) || radius <= 0.0f) radius = kDefaultRadius;
    table.radius = radius;
    const float lowest = radius / cosMaxGradient + stepHeight;
    const float duckSpan = (heightDuck - radius) - lowest;
    const float standSpan = heightStand - heightDuck;
    // 1 - trunc(-span / R) spheres per span, bounded so that heights of 1e30 (or not numbers)
    // never make a table longer than the collision code walks.
    const auto count = [radius](float span, double room) {
        const double steps = std::trunc(double(-span) / double(radius));
        double n = std::isfinite(steps) ? 1.0 - steps : room;
        if (!(n >= 1.0)) n = 1.0;
        return n > room ? int(room) : int(n);
    };
    const int room = int(kMaxSpheres) - 1;
    const int p = count(duckSpan, room - 1);
    const int q = count(standSpan, room - p);
    table.heights.reserve(size_t(1 + p + q));
    float height = lowest;
    table.heights.push_back(height);
    for (int i = 0; i < p; ++i) table.heights.push_back(height += duckSpan / float(p));
    for (int i = 0; i < q; ++i) table.heights.push_back(height += standSpan / float(q));
    table.duckTop = p;
    table.standTop = p + q;
    return table;
}

PlayerSphereTable PlayerSphereTable::FromTuning() {
    return Build(Tuning(kTuneSphereRadius), Tuning(kTuneStepHeight), Tuning(kTuneHeightDuck), Tuning(kTuneHeightStand),
                 WalkableCosine(Tuning(kTuneMaxGradient)));
}

// ---- Quick-save members ---------------------------------------------------------------------------

struct AIPlayerQuickSave {
    const char* name;
    PQVariable* (*make)(const char* name);
    void (*write)(AIPlayer& p, PQVariable& v);
    void (*read)(AIPlayer& p, PQVariable& v);
    static const std::vector<AIPlayerQuickSave>& Members();
};

namespace {

PQVariable* MakeBool(const char* name) { return new PQVariableBool(name, false); }
PQVariable* MakeInt(const char* name) { return new PQVariableInt(name, 0); }
PQVariable* MakeFloat(const char* name) { return new PQVariableFloat(name, 0.0f); }
PQVariable* MakeVector(const char* name) { return new PQVariableSetVector3(name); }
PQVariable* MakeMatrix(const char* name) { return new PQVariableSetMatrix(name); }
PQVariable* MakeRef(const char* name) { return new PQVariableAbstractRef(name); }
PQVariable* MakeWeapMode(const char* name) { return new PQVariableEnum<eAIWeapMode>(name); }

}  // namespace

#define QS_SIMPLE(field, Make, Var)                                                                    \
    {#field, Make, [](AIPlayer& p, PQVariable& v) { if (auto* x = As<Var>(v)) x->SetValue(p.field); }, \
     [](AIPlayer& p, PQVariable& v) { if (auto* x = As<Var>(v)) p.field = x->Get(); }}
#define QS_BOOL(field) QS_SIMPLE(field, MakeBool, PQVariableBool)
#define QS_INT(field) QS_SIMPLE(field, MakeInt, PQVariableInt)
#define QS_FLOAT(field) QS_SIMPLE(field, MakeFloat, PQVariableFloat)
#define QS_MATH(field, Make, Var)                                                                      \
    {#field, Make, [](AIPlayer& p, PQVariable& v) { if (auto* x = As<Var>(v)) x->SetValue(p.field); }, \
     [](AIPlayer& p, PQVariable& v) { if (auto* x = As<Var>(v)) p.field = x->GetValue(); }}
// A saved reference is taken only when it names a live object of the field's class.
#define QS_REF(field, T)                                                                                          \
    {#field, MakeRef, [](AIPlayer& p, PQVariable& v) { if (auto* x = As<PQVariableAbstractRef>(v)) x->Set(p.field.Get(), true); }, \
     [](AIPlayer& p, PQVariable& v) { if (auto* x = As<PQVariableAbstractRef>(v)) p.field.Set(x->GetTargetAs<T>()); }}

const std::vector<AIPlayerQuickSave>& AIPlayerQuickSave::Members() {
    static const std::vector<AIPlayerQuickSave> members = {
        QS_FLOAT(m_ViewPitch),
        {"m_WeaponDesMode", MakeWeapMode,
         [](AIPlayer& p, PQVariable& v) { if (auto* x = As<PQVariableEnum<eAIWeapMode>>(v)) x->Set(p.m_WeaponDesMode); },
         [](AIPlayer& p, PQVariable& v) {
             auto* x = As<PQVariableEnum<eAIWeapMode>>(v);
             if (x && x->GetIndex() >= 0 && x->GetIndex() < x->GetCount()) p.m_WeaponDesMode = x->Get();
         }},
        QS_FLOAT(m_VelFactor),
        QS_MATH(m_Vel, MakeVector, PQVariableSetVector3),
        QS_MATH(m_FloorVel, MakeVector, PQVariableSetVector3),
        QS_BOOL(m_bDropping),
        QS_FLOAT(m_DuckVal),
        QS_BOOL(m_bDuckControl),
        QS_REF(m_pFloorObject, ModelDetailDynamic),
        QS_INT(m_FloorObjectBoneNum),
        QS_MATH(m_FloorObjectMatrix, MakeMatrix, PQVariableSetMatrix),
        QS_REF(m_pLadder, AIMarkerBox),
        QS_REF(m_pHandGrenade, GameObject),
        QS_BOOL(m_bDesHandGrenade),
        QS_FLOAT(m_ShieldVal),
        QS_FLOAT(m_ShieldDamageTime),
        QS_REF(m_pTorch, WorldObjectLightTorch),
        QS_REF(m_pDropPod, ModelDetailDynamic),
        QS_BOOL(m_bDisableWeapon),
        QS_BOOL(m_bEvilEyeOn),
    };
    return members;
}

// ---- Life ------------------------------------------------------------------------------------------

AIPlayer::AIPlayer() {
    SetProcessGroup(kProcessGroup);
    if (AIManager* manager = AIManager::GetCurrent()) manager->AddPlayer(this);
    SetMode(AIMODE_MOVING);
    for (int i = 0; i < 2; ++i)
        if (AvoidanceVolume* volume = GetAvoidance(i)) volume->SetRadius(AvoidanceVolumeRadius(i));
    m_ViewpointEntry = PlayerTransformList::Instance().AddTransform(&m_ViewMatrix);
    // A new player starts calm: a storm of an earlier level does not blow on.
    ParticleSystemDustStorm::SetStormActive(false);
    ++s_PlayerCount;
}

AIPlayer::~AIPlayer() {
    --s_PlayerCount;
    if (AIManager* manager = AIManager::GetCurrent()) manager->RemovePlayer(this);
    UnregisterFromSession();
    PlayerTransformList::Instance().RemoveEntry(m_ViewpointEntry);
    // The atmosphere forgets this player's torch (another player's stays).
    if (RenAtmosphere* atmosphere = RenAtmosphere::Existing())
        if (WorldObjectLightTorch* torch = m_pTorch.Get(); torch && atmosphere->m_SecondLight == torch->GetRenLight())
            atmosphere->m_SecondLight = nullptr;
    // During play the torch is the player's own; while a session is torn down it goes with the
    // session's other objects.
    if (Phase() == PHASE_RUNNING) {
        delete m_pTorch.Get();
        delete m_pDeadBody.Get();
    }
}

void AIPlayer::LightAtmosphereWithTorch() {
    // The atmosphere's second light is the torch: it lights every zone it overlaps.
    if (WorldObjectLightTorch* torch = m_pTorch.Get())
        if (RenLight* light = torch->GetRenLight()) RenAtmosphere::Instance().m_SecondLight = light;
}

void AIPlayer::RegisterWithSession() {
    if (auto attach = GetPlayerHooks().attachToSession) attach(this);
}

void AIPlayer::UnregisterFromSession() {
    if (auto detach = GetPlayerHooks().detachFromSession) detach(this);
}

// ---- Properties ------------------------------------------------------------------------------------

void AIPlayer::DeclareVariables() {
    AIHuman::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* ammo = new PQVariableSet(kAmmoStowed);
    set->Add(ammo);
    for (int kind = 1; kind < kAmmoKinds; ++kind) {
        int32_t& count = AmmoCounts()[size_t(kind)];
        AddBoundVariableAs<PQVariableInt>(ammo, kAmmoNames[kind - 1], &count);
    }
    AddBoundVariableAs<PQVariableBool>(set, kStartInDropPod, &m_bStartInDropPod);
    AddBoundVariableAs<PQVariableBool>(set, kDropPodJustEnd, &m_bDropPodJustEnd);
    AddBoundVariableAs<PQVariableBool>(set, kDisableWeapon, &m_bDisableWeapon);

    auto* quickSave = new PQVariableSet(kQuickSave);
    set->Add(quickSave);
    m_QuickSaveVariables.clear();
    for (const AIPlayerQuickSave& member : AIPlayerQuickSave::Members()) {
        PQVariable* variable = member.make(member.name);
        quickSave->Add(variable);
        m_QuickSaveVariables.push_back(variable);
    }
    quickSave->SetLocked(kVariableValueLocked);
    m_QuickSaveSet = quickSave;
    m_QuickSaveOwner = set;
}

void AIPlayer::ReadVariables() {
    PQVariableSet* set = FindVariableSet();
    if (set)
        if (auto* type = set->FindAs<PQVariableEnum<eAIHumanType>>(kHumanType)) {
            const int lock = type->GetLockState();
            type->SetLockState(0);
            type->Set(AIHUMAN_PLAYER);
            type->SetLockState(lock);
        }
    AIHuman::ReadVariables();
    if (!set) return;
    for (const char* bound : {kAmmoStowed, kStartInDropPod, kDropPodJustEnd, kDisableWeapon})
        if (PQVariable* variable = set->Find(bound)) variable->Store();
    RegisterWithSession();
    m_Position = GetMatrixPosition();
    ResetViewMatrix();
    if (Phase() == PHASE_QUICKSAVE_READ) {
        ReadQuickSave();
        m_bLocalPlayer = true;
    }
    LightAtmosphereWithTorch();
}

bool AIPlayer::FindQuickSaveVariables() {
    // Every variable set is made by DeclareVariables, which keeps the group's members in order;
    // a set of another origin (or none) has them looked up by name.
    PQVariableSet* set = FindVariableSet();
    if (!set) return false;
    if (set == m_QuickSaveOwner) return true;
    m_QuickSaveOwner = set;
    m_QuickSaveSet = set->FindAs<PQVariableSet>(kQuickSave);
    m_QuickSaveVariables.clear();
    for (const AIPlayerQuickSave& member : AIPlayerQuickSave::Members())
        m_QuickSaveVariables.push_back(m_QuickSaveSet ? m_QuickSaveSet->Find(member.name) : nullptr);
    return true;
}

void AIPlayer::ReadQuickSave() {
    if (!FindQuickSaveVariables() || !m_QuickSaveSet) return;
    const auto& members = AIPlayerQuickSave::Members();
    for (size_t i = 0; i < members.size(); ++i)
        if (PQVariable* variable = m_QuickSaveVariables[i]) members[i].read(*this, *variable);
}

void AIPlayer::WriteVariables() {
    AIHuman::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    for (const char* bound : {kAmmoStowed, kStartInDropPod, kDropPodJustEnd, kDisableWeapon})
        if (PQVariable* variable = set->Find(bound)) variable->Fetch();
    if (Phase() == PHASE_QUICKSAVE_WRITE) WriteQuickSave();
}

void AIPlayer::WriteQuickSave() {
    GetVariableSet();
    if (!FindQuickSaveVariables() || !m_QuickSaveSet) return;
    m_QuickSaveSet->SetLocked(0);
    const auto& members = AIPlayerQuickSave::Members();
    for (size_t i = 0; i < members.size(); ++i)
        if (PQVariable* variable = m_QuickSaveVariables[i]) members[i].write(*this, *variable);
    m_QuickSaveSet->SetLocked(kVariableValueLocked);
}

// ---- Activation ------------------------------------------------------------------------------------

void AIPlayer::BuildCollidables() {
    if (m_pCollider) return;
    AIHuman::BuildCollidables();
    // The local player is met as a box at every distance, by bullets, objects and the electric
    // fence; the soldier's form gave it the model's flags.
    CollisionInfo& collision = GetCollisionInfo();
    for (int level = 0; level < 4; ++level) collision.SetCollidable(level, 1, 1.0f);
    collision.SetAutoRanges();
    collision.SetFlags(COLTYPE_BULLET | COLTYPE_OBJECT | COLTYPE_EFENCE);
    s_Spheres = PlayerSphereTable::FromTuning();
    s_EyeHeight = Tuning(kTuneEyeHeight);
    for (int kind = 1; kind < kAmmoKinds; ++kind) SetMaxAmmo(kind, int32_t(Tuning(kTuneFirstCapacity + kind - 1)));
    ResetViewMatrix();
    m_pCollider = std::make_unique<Collider>();
    // A weapon already in hand (a start weapon, a loaded one) is the player's: first-person,
    // aiming along the eye, shown as the player is.
    if (AIWeapon* weapon = GetActiveWeapon()) {
        weapon->SetOwner(this, true);
        weapon->SetRender(IsActive());
        weapon->SetAimMatrix(&m_ViewMatrix);
        weapon->UpdateHUD();
    }
    InitDamageAndFeedback();
    Movement() = MovementTuning::FromTuning();
}

void AIPlayer::StartInPlay() {
    AIHuman::StartInPlay();
    // The soldier's start may have dropped the body to the ground.
    m_Position = GetMatrixPosition();
    m_bLocalPlayer = true;
    // Level text and saves may carry more than the player can hold, or a negative count.
    for (int kind = 0; kind < kAmmoKinds; ++kind) {
        int32_t& count = AmmoCounts()[size_t(kind)];
        count = std::clamp(count, 0, GetMaxAmmo(kind));
    }
    // The local player is seen from inside: its own body is not drawn (the weapon in hand is).
    WorldObjectModel::SetRender(false);
    if (!m_pTorch.Get()) m_pTorch.Set(new WorldObjectLightTorch);
    LightAtmosphereWithTorch();
    // The level may start the player inside a drop pod.
    StartDropPod();
    MakeHandGrenade();
    AIWeapon* weapon = GetActiveWeapon();
    if (weapon && m_bDisableWeapon) {
        weapon->SetMode(AIWEAPMODE_OFFSCREEN2);
        weapon->SetDesiredMode(AIWEAPMODE_OFFSCREEN2);
    }
    if (weapon) weapon->UpdateHUD();
    m_PrevPosition = m_Position;
}

void AIPlayer::ResetViewMatrix() {
    m_ViewMatrix = GetMatrix();
    m_ViewMatrix.m[3][1] += s_EyeHeight;
}

// ---- Operations ------------------------------------------------------------------------------------

void AIPlayer::AddVelocity(float x, float y, float z) {
    // A kick throws the player off a mounted gun: it lets go at once.
    if (IsHoldingForeignWeapon()) {
        AIWeapon* weapon = GetActiveWeapon();
        weapon->SetDesiredMode(AIWEAPMODE_NOOWNER);
        weapon->Process();
    }
    m_Vel.x += x;
    m_Vel.y += y;
    m_Vel.z += z;
    m_Position.y += 0.1f;
    m_bDropping = true;
}

void AIPlayer::SetMarauder(AIEntity* marauder) {
    m_pMarauder.Set(marauder);
    m_bDisableWeapon = marauder != nullptr;
}

// ---- View and position -----------------------------------------------------------------------------

Matrix44 AIPlayer::GetViewMatrix(bool chase) const {
    Matrix44 m = m_ViewMatrix;
    if (chase) {
        for (int c = 0; c < 3; ++c) m.m[3][c] += kChaseUp * m.m[1][c] - kChaseBack * m.m[2][c];
    } else if (!m_pLadder.Get() && !IsHoldingForeignWeapon()) {
        const float bob = std::sin(m_StepDistance * kPlayerBobRate) * kBobAmplitude;
        for (int c = 0; c < 3; ++c) m.m[3][c] += m.m[1][c] * bob;
    }
    return m;
}

Vec3 AIPlayer::GetTargetPoint(float lead) {
    AABoundingBox box = GetWorldBox();
    const Vec3 centre = box.GetCentre();
    return {centre.x + m_Vel.x * lead,
            centre.y + m_Vel.y * lead + (box.GetMax().y - box.GetMin().y) * kAimRaise,
            centre.z + m_Vel.z * lead};
}

void AIPlayer::SetPosition(const Vec3& position) {
    m_Position = position;
    SetMatrixPosition(position);
}

void AIPlayer::OnMoverPreMove(WorldObject* mover) {
    if (mover && GetWorldBox().Overlaps(mover->GetWorldBox())) m_pPushingObject.Set(mover);
}

void AIPlayer::SetViewFromMatrix(const Matrix44& view) {
    m_ViewMatrix = view;
    // A matrix that is not quite orthonormal may carry a forward y past 1, where asin has no value.
    const float forwardY = std::clamp(view.m[2][1], -1.0f, 1.0f);
    m_ViewPitch = -std::asin(forwardY);
    SetRotation(0.0f, std::atan2(view.m[2][0], view.m[2][2]), 0.0f);
    SetPosition({view.m[3][0], view.m[3][1] - s_EyeHeight, view.m[3][2]});
}

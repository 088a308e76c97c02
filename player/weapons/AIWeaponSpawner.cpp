/*
 * Keeps a weapon lying at a placed point and lays another some time after it is taken, until its
 * count runs out. StartInPlay lays the first through Spawn, which builds the weapon and adopts it;
 * the weapon's callback leads to OnWeaponTaken, which schedules an event, and that event's Execute
 * calls Spawn again. The current weapon, the waiting event and the remaining count are the state
 * that ties these steps together. A negative count never runs down. In a quick save the spawner
 * refers to its weapon and the event to its spawner, and reading joins them again.
 */
#include "player/weapons/AIWeaponSpawner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"
#include "player/weapons/AIWeapon.h"

PQ_REGISTER_BUILDER(AIWeaponSpawner, 1);
PQ_REGISTER_BUILDER(EventAIWeaponSpawner_Spawn, 0);

namespace {

const char* const kPosition = "Position";
const char* const kAngle = "Angle";
const char* const kWeaponType = "WeaponType";
const char* const kTotalNumber = "TotalNumber";
const char* const kDelayMin = "RespawnDelayMin";
const char* const kDelayMax = "RespawnDelayMax";
const char* const kWeapon = "m_pWeapon";
const char* const kSpawner = "m_pSpawner";

// The weapon types a spawner can place, by their classes' names.
const char* const kWeaponClasses[] = {
    "AIWeaponMoritiaMk4",     "AIWeaponMoritiaMk2Shotgun", "AIWeaponMoritiaMk2Grenade",
    "AIWeaponShotgun",        "AIWeaponMoritiaMk2Zoom",    "AIWeaponMoritiaMk2Carbine",
    "AIWeaponRocket",         "AIWeaponRailgun",           "AIWeaponMissile",
};
// The weapon type is used directly as an index, so the order of the names carries meaning: type 3
// gives "AIWeaponShotgun". A name inserted in the middle would shift every type after it.
constexpr int32_t kSpawnableTypes = int32_t(std::size(kWeaponClasses));

// The spawner's own variable of that name, made when the set lacks it.
template <class V>
V* Declared(PQVariableSet* set, const char* name) {
    // Looks before it adds, so declaring twice does not double a variable. It fits only types
    // built from a name alone; those that need a starting value are added one by one in
    // DeclareVariables.
    if (auto* found = FindMember<V>(set, name)) return found;
    auto* made = new V(name);
    set->Add(made);
    return made;
}

}  // namespace

// ---- Weapon classes -----------------------------------------------------------------------------

const char* AIWeaponSpawner::GetWeaponClassName(int32_t type) {
    return type >= 0 && type < kSpawnableTypes ? kWeaponClasses[type] : nullptr;
}

AIWeapon* AIWeaponSpawner::MakeWeapon(int32_t type) {
    const char* name = GetWeaponClassName(type);
    if (!name) return nullptr;
    // The registry is asked for the prefixed name, for example "class_AIWeaponShotgun".
    Abstract* made = BuilderRegistry::Instance().CreateByName(InternedName(std::string("class_") + name));
    auto* weapon = dynamic_cast<AIWeapon*>(made);
    // An object that is not a weapon is deleted here, since the caller gets null and could not
    // free it. If nothing was made, the delete does nothing.
    if (!weapon) delete made;
    return weapon;
}

// ---- AIWeaponSpawner ----------------------------------------------------------------------------

AIWeaponSpawner::AIWeaponSpawner() {
    SetStorageClass(STORAGE_INSTANCE);
    m_Matrix = MatrixIdentity();
}

AIWeaponSpawner::~AIWeaponSpawner() {
    // The weapon lying here outlives the spawner: it must not call back into it.
    if (AIWeapon* weapon = m_Weapon.Get(); weapon && weapon->GetSpawner() == this) weapon->SetSpawner(nullptr, nullptr);
}

void AIWeaponSpawner::DeclareVariables() {
    WorldObjectMatrix::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    Declared<PQVariableSetVector3>(set, kPosition);
    Declared<PQVariableSetVector3>(set, kAngle);
    if (!FindMember<PQVariableEnum<eAIWeaponType>>(set, kWeaponType))
        set->Add(new PQVariableEnum<eAIWeaponType>(kWeaponType, m_WeaponType));
    if (!FindMember<PQVariableInt>(set, kTotalNumber)) set->Add(new PQVariableInt(kTotalNumber, m_TotalNumber));
    float delayMin = float(m_RespawnDelayMin), delayMax = float(m_RespawnDelayMax);
    if (!FindMember<PQVariableFloat>(set, kDelayMin)) set->Add(new PQVariableFloat(kDelayMin, delayMin));
    if (!FindMember<PQVariableFloat>(set, kDelayMax)) set->Add(new PQVariableFloat(kDelayMax, delayMax));
    // The weapon reference sits in a group of its own, apart from the placement values, and is
    // filled and read only in the quick-save phases. The group stays locked except while
    // WriteVariables sets the reference.
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableAbstractRef(kWeapon));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void AIWeaponSpawner::ReadVariables() {
    WorldObjectMatrix::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Variables the set lacks count as zero here, so the spawner then stands at the origin
    // unturned. The type, count and delays below keep their present values instead.
    Vec3 position{0, 0, 0}, angle{0, 0, 0};
    if (auto* v = FindMember<PQVariableSetVector3>(set, kPosition)) position = v->GetValue();
    // Stored in degrees, used in radians: x is the pitch, y the yaw and z the roll, the same order
    // DegreesOf gives back.
    if (auto* v = FindMember<PQVariableSetVector3>(set, kAngle)) angle = v->GetValue() * kRadiansPerDegree;
    Matrix44 placed = MatrixRotationYawPitchRoll(angle.y, angle.x, angle.z);
    placed.m[3][0] = position.x;
    placed.m[3][1] = position.y;
    placed.m[3][2] = position.z;
    SetMatrix(placed);
    if (auto* v = FindMember<PQVariableEnum<eAIWeaponType>>(set, kWeaponType)) m_WeaponType = v->Get();
    if (auto* v = FindMember<PQVariableInt>(set, kTotalNumber)) m_TotalNumber = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kDelayMin)) m_RespawnDelayMin = double(v->Get());
    if (auto* v = FindMember<PQVariableFloat>(set, kDelayMax)) m_RespawnDelayMax = double(v->Get());
    UpdateContext();
    // Any other read ends here and leaves the link to the weapon as it is.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    auto* saved = FindMember<PQVariableAbstractRef>(FindMember<PQVariableSet>(set, kQuickSaveGroup), kWeapon);
    // Cleared first, so that a save made while no weapon lay here does not leave the old one
    // linked.
    m_Weapon.Reset(nullptr);
    // The weapon keeps no link to its spawner in a save: it is made again here, so that taking
    // the restored weapon still brings the next one.
    if (AIWeapon* weapon = saved ? saved->GetTargetAs<AIWeapon>() : nullptr) Adopt(weapon);
}

void AIWeaponSpawner::WriteVariables() {
    WorldObjectMatrix::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableSetVector3>(set, kPosition)) v->SetValue(GetPosition());
    // The angles are worked out from the matrix at each write, so a spawner moved or turned since
    // loading is written as it stands now.
    if (auto* v = FindMember<PQVariableSetVector3>(set, kAngle)) v->SetValue(DegreesOf(m_Matrix));
    if (auto* v = FindMember<PQVariableEnum<eAIWeaponType>>(set, kWeaponType)) v->Set(m_WeaponType);
    if (auto* v = FindMember<PQVariableInt>(set, kTotalNumber)) v->SetValue(m_TotalNumber);
    if (auto* v = FindMember<PQVariableFloat>(set, kDelayMin)) v->SetValue(float(m_RespawnDelayMin));
    if (auto* v = FindMember<PQVariableFloat>(set, kDelayMax)) v->SetValue(float(m_RespawnDelayMax));
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kWeapon)) v->Set(m_Weapon.Get(), true);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

Vec3 AIWeaponSpawner::DegreesOf(const Matrix44& m) {
    // Rounding may take |m32| a hair past 1, where asin has no value.
    const float x = -std::asin(std::clamp(m.m[2][1], -1.0f, 1.0f));
    // In this row-vector matrix the third row is the forward axis: its y part is minus the sine of
    // the pitch, and its x and z parts give the yaw.
    const float y = std::atan2(m.m[2][0], m.m[2][2]);
    // The length of the forward axis on the ground plane, which is the cosine of the pitch.
    // m[0][1] is the sine of the roll times that cosine, hence the division below.
    const float c = std::sqrt(m.m[2][2] * m.m[2][2] + m.m[2][0] * m.m[2][0]);
    float z = 0.0f;
    // Pitched straight up or down the forward axis has no horizontal part and the roll is not
    // told apart from the yaw: it reads 0 rather than a quotient by nothing.
    if (c > 0.0f) {
        z = std::asin(std::clamp(m.m[0][1] / c, -1.0f, 1.0f));
        // asin reaches only from -90 to 90 degrees; a negative m[1][1] means the roll lies beyond.
        // A roll of 120 first reads 60 and becomes 180 - 60 = 120; one of -120 reads -60 and
        // becomes -180 + 60 = -120.
        if (m.m[1][1] < 0.0f) z = z > 0.0f ? kPi - z : -kPi - z;
    }
    return Vec3{x, y, z} * kDegreesPerRadian;
}

void AIWeaponSpawner::UpdateBounds() {
    GetWorldBox().SetCentreSize(GetPosition(), {1, 1, 1});
}

AIWeapon* AIWeaponSpawner::GetWeapon() const { return m_Weapon.Get(); }

EventAIWeaponSpawner_Spawn* AIWeaponSpawner::GetPendingSpawn() const {
    EventAIWeaponSpawner_Spawn* pending = m_Pending.Get();
    // An event counts only while it still waits and still belongs to this spawner; one that has
    // run must not stop StartInPlay.
    return pending && pending->IsWaiting() && pending->GetSpawner() == this ? pending : nullptr;
}

void AIWeaponSpawner::StartInPlay() {
    // Run again (a level restarted in place, an activation), it must not lay a second weapon.
    if (m_TotalNumber == 0 || m_Weapon.Get() || GetPendingSpawn()) return;
    Spawn();
}

void AIWeaponSpawner::Adopt(AIWeapon* weapon) {
    m_Weapon.Reset(weapon);
    // The callback captures nothing and receives the spawner as a plain pointer, so it asks the
    // registry whether that object is still a live spawner before using it.
    weapon->SetSpawner(this, [](Abstract* spawner, AIWeapon*) {
        if (auto* self = ObjectRegistry::Instance().FindLiveAs<AIWeaponSpawner>(spawner)) self->OnWeaponTaken();
    });
}

void AIWeaponSpawner::Spawn() {
    AIWeapon* weapon = MakeWeapon(m_WeaponType);
    // An unknown type lays nothing and uses up none of the count.
    if (!weapon) return;
    // Placed before BuildCollidables, which may use the position: the shotgun sets its flash
    // there.
    weapon->SetMatrix(m_Matrix);
    weapon->BuildCollidables();
    Adopt(weapon);
    // A count of 3 therefore means three weapons in all, the first included, while -1 stays -1 and
    // never ends.
    if (m_TotalNumber > 0) --m_TotalNumber;
}

void AIWeaponSpawner::OnWeaponTaken() {
    // Unlinked even when no further weapon is due, so GetWeapon no longer returns a weapon
    // somebody carries.
    m_Weapon.Reset(nullptr);
    if (m_TotalNumber == 0) return;
    const double u = double(RandomR250()) * (1.0 / 4294967296.0);
    // With delays of 10 and 30, a draw of a quarter of the range gives 10 + 0.25 x 20 = 15.
    const double delay = m_RespawnDelayMin + u * (m_RespawnDelayMax - m_RespawnDelayMin);
    m_Pending.Reset(new EventAIWeaponSpawner_Spawn(this, GameTime::GetSessionGameTime() + delay));
}

// ---- EventAIWeaponSpawner_Spawn -----------------------------------------------------------------

EventAIWeaponSpawner_Spawn::EventAIWeaponSpawner_Spawn(AIWeaponSpawner* spawner, double fireTime) {
    m_Spawner.Reset(spawner);
    Schedule(fireTime);
}

void EventAIWeaponSpawner_Spawn::DeclareVariables() {
    Event::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kSpawner));
}

void EventAIWeaponSpawner_Spawn::ReadVariables() {
    Event::ReadVariables();
    auto* v = FindMember<PQVariableAbstractRef>(FindVariableSet(), kSpawner);
    AIWeaponSpawner* spawner = v ? v->GetTargetAs<AIWeaponSpawner>() : nullptr;
    m_Spawner.Reset(spawner);
    // The spawner does not save its waiting event, so the event restores that link itself. Without
    // it StartInPlay would see nothing pending and lay a weapon too early.
    if (spawner) spawner->m_Pending.Reset(this);
}

void EventAIWeaponSpawner_Spawn::WriteVariables() {
    Event::WriteVariables();
    if (auto* v = FindMember<PQVariableAbstractRef>(GetVariableSet(), kSpawner)) v->Set(m_Spawner.Get(), true);
}

void EventAIWeaponSpawner_Spawn::Execute() {
    // The spawner may have been deleted, or its name given to another kind of object, since.
    AIWeaponSpawner* spawner = m_Spawner.Get();
    if (!spawner) return;
    // Cleared only if the spawner still points at this very event, so a newer one is not
    // forgotten, and before Spawn, so that this event no longer counts as pending.
    if (spawner->m_Pending.GetRaw() == this) spawner->m_Pending.Reset(nullptr);
    spawner->Spawn();
}

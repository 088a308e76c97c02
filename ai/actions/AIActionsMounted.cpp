/*
 * Runs script actions on mounted weapons through a shared base that looks after the weapon
 * reference. The base declares, reads and writes that reference under the property name its
 * subclass passes in, and keeps the bound object as a raw pointer. Because that pointer can
 * outlive the weapon, the runs and the write-back go through FindWeapon, which asks the object
 * registry whether it is still live.
 */
#include "ai/actions/AIActionsMounted.h"

#include "ai/actions/AIActionProperties.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "player/weapons/AIStaticGunDouble.h"
#include "player/weapons/AIStaticNukeLauncher.h"

namespace {

const char* const kDestroyed = "Destroyed";

}  // namespace

// ---- The family -------------------------------------------------------------------------------

void AIActionMountedWeapon::DeclareVariables() {
    AIAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(m_Property));
}

void AIActionMountedWeapon::ReadVariables() {
    AIAction::ReadVariables();
    SetStorageClass(STORAGE_STATIC_REREAD);
    // Nothing bound yet leaves m_Weapon null, which is what makes FindWeapon consult the reference
    // again later.
    if (auto* ref = FindMember<PQVariableAbstractRef>(FindVariableSet(), m_Property)) m_Weapon = ref->GetBoundTarget();
}

void AIActionMountedWeapon::WriteVariables() {
    AIAction::WriteVariables();
    // Goes through FindWeapon so that the address of a dead weapon never reaches the reference.
    if (auto* ref = FindMember<PQVariableAbstractRef>(GetVariableSet(), m_Property)) ref->Set(FindWeapon(), true);
}

Abstract* AIActionMountedWeapon::FindWeapon() const {
    if (!m_Weapon) {
        // A weapon made after the action was read is bound to the reference by now.
        auto* ref = FindMember<PQVariableAbstractRef>(FindVariableSet(), m_Property);
        Abstract* bound = ref ? ref->GetBoundTarget() : nullptr;
        // The result is not stored in m_Weapon, so this path is taken again on each call while the
        // member is null.
        return bound ? ObjectRegistry::Instance().FindLive(bound) : nullptr;
    }
    // Once m_Weapon is set, the reference is not tried as a substitute, even if that weapon has
    // died.
    return ObjectRegistry::Instance().FindLive(m_Weapon);
}

// ---- The two actions ----------------------------------------------------------------------------

void AIA_StaticGun_SetDestroyed::DeclareVariables() {
    AIActionMountedWeapon::DeclareVariables();
    GetVariableSet()->Add(new PQVariableBool(kDestroyed, m_Destroyed));
}

void AIA_StaticGun_SetDestroyed::ReadVariables() {
    AIActionMountedWeapon::ReadVariables();
    actionprops::ReadInto(FindVariableSet(), kDestroyed, m_Destroyed);
}

void AIA_StaticGun_SetDestroyed::WriteVariables() {
    AIActionMountedWeapon::WriteVariables();
    actionprops::WriteFrom(GetVariableSet(), kDestroyed, m_Destroyed);
}

void AIA_StaticGun_SetDestroyed::Execute(Abstract*) {
    if (auto* gun = GetWeaponAs<AIStaticGunDouble>()) gun->SetDestroyed(m_Destroyed);
}

void AIA_StaticNukeLauncher_Fire::Execute(Abstract*) {
    if (auto* launcher = GetWeaponAs<AIStaticNukeLauncher>()) launcher->Fire();
}

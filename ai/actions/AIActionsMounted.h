// Script actions on the mounted weapons: one destroys or restores a mounted double gun, one
// fires a mounted nuke launcher. Each names its weapon in its one reference and never uses the
// triggerer: without the reference, or with one to an object that is gone or of another class,
// the run does nothing.
//
// AIA_StaticGun_SetDestroyed     "Target", "Destroyed" (true): the gun's wreck (and its smoke,
//                                its user put off it) or its whole model again
// AIA_StaticNukeLauncher_Fire    "StaticNukeLauncher": the launcher fires at its own target,
//                                whatever ammunition it has left
//
// The reference is read as the object it is bound to at that moment (never a name still waiting;
// a weapon made after the action is found at the run) and written back as the weapon, or as none
// once it is gone. Both are kept in quick saves (storage class 1) and keep no name.
#pragma once

#include "ai/AIAction.h"

class AIActionMountedWeapon : public AIAction {
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void SetWeapon(Abstract* weapon) { m_Weapon = weapon; }
    // The weapon while it lives and is a T; none otherwise.
    template <class T>
    T* GetWeaponAs() const;

protected:
    explicit AIActionMountedWeapon(const char* property) : m_Property(property) {}
    Abstract* FindWeapon() const;

private:
    const char* m_Property;
    Abstract* m_Weapon = nullptr;  // checked alive before every use
};

template <class T>
T* AIActionMountedWeapon::GetWeaponAs() const {
    return dynamic_cast<T*>(FindWeapon());
}

class AIA_StaticGun_SetDestroyed : public AIActionMountedWeapon {
    PQ_DECLARE_CLASS(AIA_StaticGun_SetDestroyed)
public:
    AIA_StaticGun_SetDestroyed() : AIActionMountedWeapon("Target") {}
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    bool GetDestroyed() const { return m_Destroyed; }
    void SetDestroyed(bool destroyed) { m_Destroyed = destroyed; }

private:
    bool m_Destroyed = true;
};

class AIA_StaticNukeLauncher_Fire : public AIActionMountedWeapon {
    PQ_DECLARE_CLASS(AIA_StaticNukeLauncher_Fire)
public:
    AIA_StaticNukeLauncher_Fire() : AIActionMountedWeapon("StaticNukeLauncher") {}
    void Execute(Abstract* triggerer) override;
};

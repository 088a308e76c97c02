// AIWeaponHolder: what a weapon needs of the human who carries it. The soldiers and the player
// live above the weapons, so the weapon never names them: it keeps its holder through this
// interface, which the soldier implements and the player extends. A holder is always an
// entity (GetHolderEntity gives it), kept by the weapon as a live pointer to that entity, so a
// holder that died counts as none.
#pragma once

#include <cstdint>

#include "ai/AITypes.h"
#include "platform/math/MathTypes.h"

class AIEntity;
class AIWeapon;

class AIWeaponHolder {
public:
    virtual ~AIWeaponHolder() = default;

    // The entity that holds the weapons: the weapon's owner as the world sees it (its
    // position, its net object, the aggressor of its shots).
    virtual AIEntity* GetHolderEntity() = 0;

    // ---- Reserve ammunition, per eAIAmmoType (the magazine is the weapon's own)
    virtual int32_t GetAmmo(int32_t type) const = 0;
    // Removes up to the amount and answers what was removed.
    virtual int32_t TakeAmmo(int32_t type, int32_t amount) = 0;
    // Adds up to the amount, within the type's maximum, and answers what was added.
    virtual int32_t AddAmmo(int32_t type, int32_t amount) = 0;

    // ---- Carried weapons, one slot per carried type
    // Into its type's slot: the holder becomes its owner, it is stowed and hidden, and taken up
    // at once when nothing is in hand.
    virtual void AddWeapon(AIWeapon* weapon) = 0;
    // The carried weapon of that type, or none (mounted types are never carried).
    virtual AIWeapon* GetWeaponOfType(eAIWeaponType type) const = 0;
    virtual bool HasWeaponOfType(eAIWeaponType type) const { return GetWeaponOfType(type) != nullptr; }
    // The pending weapon of a multiplayer pick-up of that type moves into its empty slot.
    virtual void TakePendingWeapon(eAIWeaponType type) = 0;
    // The weapon is the one taken up next (none: the holder chooses).
    virtual void SwitchToWeapon(AIWeapon* weapon) = 0;

    // ---- Who the holder is
    // A multiplayer game runs and the holder is another machine's player: its weapons only
    // show what its machine sends.
    virtual bool IsRemotePlayer() const = 0;
    // A multiplayer game runs and the holder is this machine's player.
    virtual bool IsLocalPlayerInMultiplayer() const = 0;
    // Crouched shots are tighter (the player's crouch); soldiers never crouch for it.
    virtual bool IsCrouching() const { return false; }

    // ---- The player's part (nothing for a soldier)
    // The player's first-person view is placed from the matrix (a weapon that moves the view).
    virtual void SetViewFromMatrix(const Matrix44& /*view*/) {}

    // ---- Mounted weapons: a gun or launcher that takes the holder's controls while manned
    // The frame's look deltas (radians of the player's look input) and the action flags.
    struct MountedControls {
        float headingDelta = 0.0f;
        float pitchDelta = 0.0f;
        bool firePrimary = false;
        bool fireSecondary = false;
        bool use = false;
        bool nextWeapon = false;
        bool prevWeapon = false;
    };
    // False (nothing read) for a holder without controls: a soldier.
    virtual bool GetMountedControls(MountedControls& /*out*/) const { return false; }
    // The frame's actions are spent, so that nothing else acts on them.
    virtual void ClearMountedControls() {}
    // A soldier manning a double gun poses itself with the gun's nine aim weights (down-left,
    // left, up-left, up, up-right, right, down-right, down, middle) at the phase of its fire.
    virtual void PoseAtMountedGun(const float /*weights*/[9], float /*phase*/) {}
};

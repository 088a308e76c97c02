/*
 * Lists the weapon and player classes with their builder flags, and gathers the resource
 * references that must be named at start-up. The table is plain data built on first use.
 * NameStartUpWeaponReferences calls the static getters of the weapon classes and hands back
 * pointers to the references they hold, grouped by owner.
 */
#include "player/WeaponRegistrations.h"

#include "ai/AIEntity.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "particles/resources/ResourceParticleMoritiaMk4Vent.h"
#include "particles/resources/ResourceParticleSimple3D.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIMissileMissile.h"
#include "player/weapons/AIMissileMoritiaMk2Grenade.h"
#include "player/weapons/AIMissileMoritiaMk4Grenade.h"
#include "player/weapons/AIWeaponMoritiaMk4.h"
#include "player/weapons/AIWeaponRailgun.h"

const std::vector<WeaponBuilderRow>& GetWeaponBuilderTable() {
    // Built once and kept for the whole run, so the returned reference stays valid and repeated
    // calls see the same rows.
    static const std::vector<WeaponBuilderRow> rows = {
        {"AIPlayer", 1},
        {"AIAmmoBox", 1},
        {"AIAmmoBundle", 1},
        {"AIElectricFence", 1},
        {"AIElectricFencePost", 1},
        {"AIHandGrenadeFirstPerson", 0},
        {"AIMissileFlare", 0},
        {"AIMissileHandGrenade", 0},
        {"AIMissileMissile", 0},
        {"AIMissileMoritiaMk2Grenade", 0},
        {"AIMissileMoritiaMk4Grenade", 0},
        {"AIMissileNuke", 0},
        {"AIMissileRocket", 0},
        {"AIMissileWarhead", 0},
        {"AIProjectileFlare", 0},
        {"AIStaticGunDouble", 1},
        {"AIStaticNukeLauncher", 1},
        {"AIWeaponMissile", 1},
        {"AIWeaponMoritiaMk2Carbine", 1},
        {"AIWeaponMoritiaMk2Grenade", 1},
        {"AIWeaponMoritiaMk2Shotgun", 1},
        {"AIWeaponMoritiaMk2Zoom", 1},
        {"AIWeaponMoritiaMk4", 1},
        {"AIWeaponPsiOpsFake", 0},
        {"AIWeaponRailgun", 1},
        {"AIWeaponRocket", 1},
        {"AIWeaponShotgun", 1},
        {"AIWeaponSpawner", 1},
        {"EventAIWeaponSpawner_Spawn", 0},
    };
    return rows;
}

std::string WeaponBuilderKey(const char* className) {
    // "AIAmmoBox" gives "class_AIAmmoBox".
    return std::string("class_") + className;
}

namespace {

template <typename List>
std::vector<const ResourceBasePtr*> Each(const List& list) {
    std::vector<const ResourceBasePtr*> out;
    out.reserve(list.size());
    // Takes addresses, not copies, so the list must outlive the result. A getter passed to this
    // has to return a reference to lasting storage; one returning its list by value would leave
    // the pointers dangling.
    for (const auto& reference : list) out.push_back(&reference);
    return out;
}

}  // namespace

std::vector<StartUpReferences> NameStartUpWeaponReferences() {
    // Each entry pairs an owner with one list, so a class with two lists appears twice, as
    // AIMissileMissile and AIWeaponRailgun do. The owner name is therefore not a unique key.
    return {
        {"AIMissileHandGrenade", Each(AIMissileHandGrenade::GetExplosionEffects())},
        {"AIMissileMissile", Each(AIMissileMissile::GetBlastEffects())},
        {"AIMissileMissile", Each(AIMissileMissile::GetSmokeEffects())},
        {"AIMissileMoritiaMk2Grenade", Each(AIMissileMoritiaMk2Grenade::GetExplosionEffects())},
        {"AIMissileMoritiaMk4Grenade", Each(AIMissileMoritiaMk4Grenade::GetExplosionEffects())},
        {"AIWeaponMoritiaMk4", Each(AIWeaponMoritiaMk4::GetVentResources())},
        {"AIWeaponRailgun", Each(AIWeaponRailgun::GetBeamLooks())},
        {"AIWeaponRailgun", Each(AIWeaponRailgun::GetImpactEffects())},
    };
}

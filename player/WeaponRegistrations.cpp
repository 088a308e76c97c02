#include "player/WeaponRegistrations.h"

#include "ai/AIEntity.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIMissileMissile.h"
#include "player/weapons/AIMissileMoritiaMk2Grenade.h"
#include "player/weapons/AIMissileMoritiaMk4Grenade.h"

const std::vector<WeaponBuilderRow>& GetWeaponBuilderTable() {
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
    return std::string("class_") + className;
}

std::vector<StartUpReferences> NameStartUpWeaponReferences() {
    const auto& hand = AIMissileHandGrenade::GetExplosionEffects();
    const auto& mk2 = AIMissileMoritiaMk2Grenade::GetExplosionEffects();
    const auto& mk4 = AIMissileMoritiaMk4Grenade::GetExplosionEffects();
    const auto& missileBlast = AIMissileMissile::GetBlastEffects();
    const auto& missileSmoke = AIMissileMissile::GetSmokeEffects();
    return {
        {"AIMissileHandGrenade", hand.data(), hand.size()},
        {"AIMissileMoritiaMk2Grenade", mk2.data(), mk2.size()},
        {"AIMissileMoritiaMk4Grenade", mk4.data(), mk4.size()},
        {"AIMissileMissile", missileBlast.data(), missileBlast.size()},
        {"AIMissileMissile", missileSmoke.data(), missileSmoke.size()},
    };
}

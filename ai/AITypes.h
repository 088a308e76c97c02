// The AI framework's enumerations that scripts write by name: hot spots, projectile launchers,
// the weapons soldiers start with and spawners make, the weapons' modes and ammunition (which
// weapons, soldiers, pick-ups and the HUD share), objective markers, and the special modes of
// every kind together.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

// What a hot spot offers the soldiers who look for one ("Type", "HotSpotType").
enum eAIHotspotType : int32_t {
    AIHST_NONE = 0,
    AIHST_ANY = 1,
    AIHST_KELTANDEFEND = 2,
    AIHST_KELTANATTACK = 3,
};
PQ_ENUM_TABLE(eAIHotspotType);

// What a projectile launcher fires ("Type").
enum eAIProjectileLaunchType : int32_t {
    AIPROJ_BABYPLASMABOLT = 0,
    AIPROJ_BABYTANKERFIREBALL = 1,
    AIPROJ_PLASMABOLT = 2,
    AIPROJ_FLARE = 3,
    AIPROJ_BOMB = 4,
    AIPROJ_NAPALM = 5,
    AIPROJ_TIGERSHARD = 6,
    AIPROJ_TIGERSPIT = 7,
    AIPROJ_BLASTER = 8,
    AIPROJ_CLIFFMITE = 9,
    AIPROJ_NUM = 10,
};
PQ_ENUM_TABLE(eAIProjectileLaunchType);

// The weapons a soldier starts with and a weapon spawner makes. The carried weapons come first,
// then their count, then the mounted guns.
enum eAIWeaponType : int32_t {
    AIWT_MORITIA_MK4 = 0,
    AIWT_MORITIA_MK2_SHOTGUN = 1,
    AIWT_MORITIA_MK2_GRENADE = 2,
    AIWT_HEAVY_SHOTGUN = 3,
    AIWT_MORITIA_MK2_ZOOM = 4,
    AIWT_MORITIA_MK2_CARBINE = 5,
    AIWT_ROCKET_LAUNCHER = 6,
    AIWT_RAILGUN = 7,
    AIWT_MISSILE_LAUNCHER = 8,
    AIWT_PSIOP_FAKE = 9,
    AIWT_NUMCARRIEDWEAPS = 10,
    AIWT_STATIC_SINGLE = 11,
    AIWT_STATIC_DOUBLE = 12,
    AIWT_STATIC_NUKE = 13,
    AIWT_NONE = 14,
    AIWT_NUM = 15,
};
PQ_ENUM_TABLE(eAIWeaponType);

// What a weapon is doing in its owner's hands, kept in quick saves.
enum eAIWeapMode : int32_t {
    AIWEAPMODE_NOOWNER = 0,
    AIWEAPMODE_PICKUP = 1,
    AIWEAPMODE_INHAND = 2,
    AIWEAPMODE_FIRE1 = 3,
    AIWEAPMODE_FIRE2 = 4,
    AIWEAPMODE_MODE12 = 5,
    AIWEAPMODE_INHAND2 = 6,
    AIWEAPMODE_MODE21 = 7,
    AIWEAPMODE_RELOAD = 8,
    AIWEAPMODE_OFFSCREEN1 = 9,
    AIWEAPMODE_OFFSCREEN2 = 10,
    AIWEAPMODE_OFFSCREEN3 = 11,
    AIWEAPMODE_PUTONBACK = 12,
    AIWEAPMODE_STOWED = 13,
    AIWEAPMODE_TAKEOFFBACK = 14,
    AIWEAPMODE_THROWAWAY = 15,
    AIWEAPMODE_OBSTRUCTED_PUTONBACK = 16,
    AIWEAPMODE_OBSTRUCTED_STOWED = 17,
    AIWEAPMODE_OBSTRUCTED_TAKEOFFBACK = 18,
};
PQ_ENUM_TABLE(eAIWeapMode);

// The kinds of ammunition; no property holds one.
enum eAIAmmoType : int32_t {
    AIAT_NONE = 0,
    AIAT_BULLET = 1,
    AIAT_GRENADE = 2,
    AIAT_SHOTGUN = 3,
    AIAT_ROCKET = 4,
    AIAT_MISSILE = 5,
    AIAT_SLUG = 6,
    AIAT_HANDGRENADE = 7,
    AIAT_NUM = 8,
};
PQ_ENUM_TABLE(eAIAmmoType);

// Where an objective marker points ("PositionType"): nowhere, at a point, or at an object.
enum ePositionTarget : int32_t {
    POSITIONTARGET_NONE = 0,
    POSITIONTARGET_WORLDPOSITION = 1,
    POSITIONTARGET_WORLDOBJECT = 2,
};
PQ_ENUM_TABLE(ePositionTarget);

// The special modes of every kind of entity together; no property holds one, the kinds each
// keep their own list (the bugs' first five names are these).
enum eAISpecialMode : int32_t {
    AISM_NONE = 0,
    AISM_PLAYANIM = 1,
    AISM_OUTOFGROUND = 2,
    AISM_JUMP = 3,
    AISM_BEENHIT = 4,
    AISM_TANKERBUGL2 = 5,
    AISM_VEHICLELAND = 6,
    AISM_VEHICLETAKEOFF = 7,
    AISM_DROPSHIPFLYTOHOVER = 8,
    AISM_DROPSHIPHOVER = 9,
    AISM_DROPSHIPHOVERTOLAND = 10,
    AISM_MANSTATICGUN = 11,
};
PQ_ENUM_TABLE(eAISpecialMode);

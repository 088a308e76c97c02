// The weapons' modes and the kinds of ammunition.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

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

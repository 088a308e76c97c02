// The states every AI entity carries: its alertness and its movement mode, each written by name
// in scripts ("AlertState", "MovementMode") and kept in quick saves.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

enum eAIAlert : int32_t {
    AIALERT_IDLE = 0,
    AIALERT_ALERT = 1,
    AIALERT_ATTACK = 2,
    AIALERT_IGNORE = 3,
};
PQ_ENUM_TABLE(eAIAlert);

enum eAIMode : int32_t {
    AIMODE_STILL = 0,
    AIMODE_MOVING = 1,
    AIMODE_FIGHTING = 2,
    AIMODE_IMMOBILE = 3,
    AIMODE_DYING = 4,
    AIMODE_RAGDOLL = 5,
    AIMODE_DEAD = 6,
    AIMODE_DESTROYED = 7,
};
PQ_ENUM_TABLE(eAIMode);

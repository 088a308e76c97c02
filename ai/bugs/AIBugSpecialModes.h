// The special modes of the bugs, each kind with its own list as its scripts name them.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

// The special modes of the cliff mites and the warriors ("Special_Mode"). The names are the
// first five of eAISpecialMode, with the same values.
enum eAIBugSpecialMode : int32_t {
    AIBUGSM_NONE = 0,
    AIBUGSM_PLAYANIM = 1,
    AIBUGSM_OUTOFGROUND = 2,
    AIBUGSM_JUMP = 3,
    AIBUGSM_BEENHIT = 4,
};
PQ_ENUM_TABLE(eAIBugSpecialMode);

// The baby plasma bug's special modes ("Special_Mode").
enum eAIBabyPlasmaBugSpecialMode : int32_t {
    AIBPBSM_NONE = 0,
    AIBPBSM_OUTOFGROUND = 1,
    AIBPBSM_MULTIWAYPOINT_NETWORK = 2,
};
PQ_ENUM_TABLE(eAIBabyPlasmaBugSpecialMode);

// The baby tanker bug's special modes ("Special_Mode").
enum eAIBabyTankerBugSpecialMode : int32_t {
    AIBTBSM_NONE = 0,
    AIBTBSM_MULTIWAYPOINT_NETWORK = 1,
};
PQ_ENUM_TABLE(eAIBabyTankerBugSpecialMode);

// The plasma bug's special modes ("Special_Mode", "SpecialMode").
enum eAIPlasmaBugSpecialMode : int32_t {
    AIPBSM_COWER = 0,
    AIPBSM_FIREPROJECTILE = 1,
    AIPBSM_TRACKPLAYER = 2,
};
PQ_ENUM_TABLE(eAIPlasmaBugSpecialMode);

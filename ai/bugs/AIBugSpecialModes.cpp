/*
 * Names stand in the order of the enum values, which run from 0 without gaps: "AISM_JUMP", fourth
 * in its list, is value 3.
 */
#include "ai/bugs/AIBugSpecialModes.h"

#include "core/PQVariableEnum.h"

PQ_ENUM_NAMES(eAIBugSpecialMode, "AISM_NONE", "AISM_PLAYANIM", "AISM_OUTOFGROUND", "AISM_JUMP",
              "AISM_BEENHIT");

PQ_ENUM_NAMES(eAIBabyPlasmaBugSpecialMode, "NONE", "OUTOFGROUND", "MULTIWAYPOINT_NETWORK");

PQ_ENUM_NAMES(eAIBabyTankerBugSpecialMode, "NONE", "MULTIWAYPOINT_NETWORK");

PQ_ENUM_NAMES(eAIPlasmaBugSpecialMode, "AIPBSM_COWER", "AIPBSM_FIREPROJECTILE",
              "AIPBSM_TRACKPLAYER");

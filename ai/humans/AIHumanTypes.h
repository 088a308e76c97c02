// The soldiers', squads' and flying vehicles' enumerations that scripts and quick saves
// write by name.
#pragma once

#include <cstdint>

#include "audio/HumanSpeechSet.h"  // eAIHumanType: the speech banks pick lines by it
#include "core/PQEnumTable.h"

// A soldier's special modes, kept in its quick save.
enum eAIHumanSpecialMode : int32_t {
    AIHSM_NONE = 0,
    AIHSM_PLAYANIM = 1,
    AIHSM_PLAYANIMLOOP = 2,
    AIHSM_THROWGRENADE = 3,
    AIHSM_MANSTATICGUN = 4,
    AIHSM_FLYING = 5,
    AIHSM_DROPSHIP = 6,
    AIHSM_SENTRY = 7,
    AIHSM_TURN = 8,
    AIHSM_LOOKPLAYER = 9,
};
PQ_ENUM_TABLE(eAIHumanSpecialMode);

// The fastest a soldier may move ("Speed").
enum eAIHumanSpeed : int32_t {
    AIHS_STATIONARY = 0,
    AIHS_WALK = 1,
    AIHS_RUN = 2,
};
PQ_ENUM_TABLE(eAIHumanSpeed);

// The poses a soldier's looped animation stands in ("Standard_Pose").
enum eAIHumanStandardPose : int32_t {
    STANDARD_POSE_NONE = 0,
    STANDARD_POSE_OUTOFPLACE_DO_NOT_USE = 1,
    STANDARD_POSE_IDLE = 2,
    STANDARD_POSE_IDLE_BLIND = 3,
    STANDARD_POSE_ALERT = 4,
    STANDARD_POSE_ALERT_BLIND = 5,
    STANDARD_POSE_ALERT_KNEELING = 6,
    STANDARD_POSE_KNEELING_BLIND = 7,
    STANDARD_POSE_FIRE_STOOD = 8,
    STANDARD_POSE_FIRE_TURN = 9,
    STANDARD_POSE_FIRE_STOOD_ATTRACT = 10,
    STANDARD_POSE_FIRE_STOOD_GRENADE = 11,
    STANDARD_POSE_FIRE_KNEELING = 12,
    STANDARD_POSE_FIRE_KNEELING_TURN = 13,
    STANDARD_POSE_FIRE_KNEELING_ATTRACT = 14,
    STANDARD_POSE_FIRE_KNEELING_GRENADE = 15,
    STANDARD_POSE_STATICGUN_FIRE = 16,
    STANDARD_POSE_DUCK = 17,
    STANDARD_POSE_HURT_STAND = 18,
    STANDARD_POSE_HURT_KNEEL = 19,
    STANDARD_POSE_DIE = 20,
    STANDARD_POSE_DIE_FLYING = 21,
    STANDARD_POSE_DROPSHIPFALL = 22,
    STANDARD_POSE_ANIMLOOP = 23,
};
PQ_ENUM_TABLE(eAIHumanStandardPose);

// What a squad is doing ("Squad_Mode", "Mode").
enum eAISquadMode : int32_t {
    AISQUADMODE_STILL = 0,
    AISQUADMODE_MOVING = 1,
    AISQUADMODE_FOLLOWONPATH = 2,
    AISQUADMODE_FOLLOWFREE = 3,
    AISQUADMODE_MEMBERSFOLLOWPATHS = 4,
    AISQUADMODE_GOTOHOTSPOTS_DONTUSE = 5,
    AISQUADMODE_DISEMBARK = 6,
};
PQ_ENUM_TABLE(eAISquadMode);

// How a squad's members stand ("Squad_Formation", "Formation").
enum eAISquadFormation : int32_t {
    AISQUADFORMATION_ARROWHEAD = 0,
    AISQUADFORMATION_DIAMOND = 1,
    AISQUADFORMATION_SINGLEFILE = 2,
    AISQUADFORMATION_LINE = 3,
    AISQUADFORMATION_GRUNTDROPSHIP_ON = 4,
    AISQUADFORMATION_GRUNTDROPSHIP_OFF = 5,
    AISQUADFORMATION_NUMTYPES__DO_NOT_USE = 6,
};
PQ_ENUM_TABLE(eAISquadFormation);

// A flying vehicle's special modes, kept in its quick save.
enum eAIFlyingVehicleSpecialMode : int32_t {
    AIFVSM_NONE = 0,
    AIFVSM_OLDLANDING = 1,
    AIFVSM_OLDLANDED = 2,
    AIFVSM_OLDTAKEOFF = 3,
    AIFVSM_OLDFLYTOHOVER = 4,
    AIFVSM_OLDHOVER = 5,
    AIFVSM_OLDHOVERTOLAND = 6,
    AIFVSM_DECEL = 7,
    AIFVSM_DESCEND = 8,
    AIFVSM_LOITER = 9,
    AIFVSM_LOITERMOVE = 10,
    AIFVSM_ASCEND = 11,
    AIFVSM_ACCEL = 12,
};
PQ_ENUM_TABLE(eAIFlyingVehicleSpecialMode);

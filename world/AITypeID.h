// The kinds of AI entity. An entity answers IsA for its own kind and for every kind it derives
// from; every entity answers AITYPEID_ENTITY. The kinds sit with the world rather than with the
// AI because the world's queries already select entities by kind; scripts name them in triggers,
// waypoints, doors and kill tallies.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

enum eAITypeID : int32_t {
    AITYPEID_NULL = 0,
    AITYPEID_ENTITY = 1,
    AITYPEID_CAMERA = 2,
    AITYPEID_HUMAN = 3,
    AITYPEID_PLAYER = 4,
    AITYPEID_VEHICLE = 5,
    AITYPEID_FLYINGVEHICLE = 6,
    AITYPEID_BOMBER = 7,
    AITYPEID_DROPSHIP = 8,
    AITYPEID_DROPSHIPGRUNT = 9,
    AITYPEID_DROPSHIPMARAUDER = 10,
    AITYPEID_DROPSHIPCARGO = 11,
    AITYPEID_BUG = 12,
    AITYPEID_BUGWALKER = 13,
    AITYPEID_BUGWARRIORBASE = 14,
    AITYPEID_BUGWARRIOR = 15,
    AITYPEID_BUGTIGER = 16,
    AITYPEID_BUGTIGERSHARD = 17,
    AITYPEID_BUGTIGERSPIT = 18,
    AITYPEID_BUGROYAL = 19,
    AITYPEID_BUGROYALX = 20,
    AITYPEID_BUGRHINO = 21,
    AITYPEID_BUGBABYTANKER = 22,
    AITYPEID_BUGBABYPLASMA = 23,
    AITYPEID_BUGBLASTER = 24,
    AITYPEID_BUGCHARIOT = 25,
    AITYPEID_BUGFLYER = 26,
    AITYPEID_BUGHOPPER = 27,
    AITYPEID_BUGHOPPERFIREFLY = 28,
    AITYPEID_BUGHOPPERRIPPLER = 29,
    AITYPEID_BUGTANKER = 30,
    AITYPEID_BUGPLASMA = 31,
    AITYPEID_BUGCLIFFMITE = 32,
    AITYPEID_BUGSENTINEL = 33,
    AITYPEID_BUGMIND = 34,
    AITYPEID_FAKETARGET = 35,
    AITYPEID_ENTITYGENERIC = 36,
    AITYPEID_NONPHYSICALENTITY = 37,
    AITYPEID_NUM = 38,  // the count, no kind; it has a name all the same
};
PQ_ENUM_TABLE(eAITypeID);

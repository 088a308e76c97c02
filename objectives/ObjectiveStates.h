// The states of objectives and of the mechanisms (doors, lifts, switches) that scripts set and
// quick saves keep, by name.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

// The states of an objective ("FailState", "EndStateToProcess").
enum eObjectiveState : int32_t {
    OBJECTIVESTATE_NOSTATE = 0,
    OBJECTIVESTATE_PREAMBLE = 1,
    OBJECTIVESTATE_MAIN = 2,
    OBJECTIVESTATE_SUCCESS = 3,
    OBJECTIVESTATE_PARTIALFAILURE = 4,
    OBJECTIVESTATE_TOTALFAILURE = 5,
    OBJECTIVESTATE_COMPLETE = 6,
};
PQ_ENUM_TABLE(eObjectiveState);

// Where a door is in its cycle ("DoorState").
enum eDoorState : int32_t {
    DOORSTATE_CLOSED = 0,
    DOORSTATE_OPENING = 1,
    DOORSTATE_OPENED = 2,
    DOORSTATE_CLOSING = 3,
    DOORSTATE_NUM = 4,
};
PQ_ENUM_TABLE(eDoorState);

// Where a lift is in its cycle ("LiftState").
enum eLiftState : int32_t {
    LIFTSTATE_AT_BOTTOM = 0,
    LIFTSTATE_GOING_UP = 1,
    LIFTSTATE_AT_TOP = 2,
    LIFTSTATE_GOING_DOWN = 3,
    LIFTSTATE_NUM = 4,
};
PQ_ENUM_TABLE(eLiftState);

// Where a switch is in its cycle ("SwitchState").
enum eSwitchState : int32_t {
    SWITCHSTATE_OFF = 0,
    SWITCHSTATE_SWITCHINGON = 1,
    SWITCHSTATE_ON = 2,
    SWITCHSTATE_SWITCHINGOFF = 3,
    SWITCHSTATE_NUM = 4,
};
PQ_ENUM_TABLE(eSwitchState);

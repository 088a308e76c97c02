/*
 * Names for the header's four enums, listed in value order from 0, so a door's 2 is
 * "DOORSTATE_OPENED". The objective names differ from the GetName texts: "Partial failure" here,
 * "Partial Fail" there.
 */
#include "objectives/ObjectiveStates.h"

#include "core/PQVariableEnum.h"

PQ_ENUM_NAMES(eObjectiveState, "No state", "Preamble", "Main", "Success", "Partial failure",
              "Total failure", "Complete");

PQ_ENUM_NAMES(eDoorState, "DOORSTATE_CLOSED", "DOORSTATE_OPENING", "DOORSTATE_OPENED",
              "DOORSTATE_CLOSING", "DOORSTATE_NUM");

PQ_ENUM_NAMES(eLiftState, "LIFTSTATE_AT_BOTTOM", "LIFTSTATE_GOING_UP", "LIFTSTATE_AT_TOP",
              "LIFTSTATE_GOING_DOWN", "LIFTSTATE_NUM");

PQ_ENUM_NAMES(eSwitchState, "SWITCHSTATE_OFF", "SWITCHSTATE_SWITCHINGON", "SWITCHSTATE_ON",
              "SWITCHSTATE_SWITCHINGOFF", "SWITCHSTATE_NUM");

// The states of objectives (their phases) and of the mechanisms (doors, lifts, switches) that
// scripts set and quick saves keep, by name.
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

class Objective;

// One phase of an objective. The phases hold no data: one instance of each serves every
// objective, made on first use and kept for the whole run.
class ObjectiveState {
public:
    // The phase's step of the objective; true while the objective runs.
    virtual bool Process(Objective& objective) = 0;
    // The phase's start for the objective.
    virtual void Enter(Objective& objective) = 0;
    virtual int GetId() const = 0;  // its eObjectiveState value
    virtual const char* GetName() const = 0;

protected:
    ~ObjectiveState() = default;
};

class ObjectiveState_Preamble : public ObjectiveState {
public:
    static ObjectiveState_Preamble* Instance();
    bool Process(Objective& objective) override;
    void Enter(Objective& objective) override;
    int GetId() const override { return OBJECTIVESTATE_PREAMBLE; }
    const char* GetName() const override { return "Preamble"; }
};

class ObjectiveState_Main : public ObjectiveState {
public:
    static ObjectiveState_Main* Instance();
    bool Process(Objective& objective) override;
    void Enter(Objective& objective) override;
    int GetId() const override { return OBJECTIVESTATE_MAIN; }
    const char* GetName() const override { return "Main"; }
};

class ObjectiveState_Success : public ObjectiveState {
public:
    static ObjectiveState_Success* Instance();
    bool Process(Objective& objective) override;
    void Enter(Objective& objective) override;
    int GetId() const override { return OBJECTIVESTATE_SUCCESS; }
    const char* GetName() const override { return "Success"; }
};

class ObjectiveState_PartialFail : public ObjectiveState {
public:
    static ObjectiveState_PartialFail* Instance();
    bool Process(Objective& objective) override;
    void Enter(Objective& objective) override;
    int GetId() const override { return OBJECTIVESTATE_PARTIALFAILURE; }
    const char* GetName() const override { return "Partial Fail"; }
};

class ObjectiveState_TotalFail : public ObjectiveState {
public:
    static ObjectiveState_TotalFail* Instance();
    bool Process(Objective& objective) override;
    void Enter(Objective& objective) override;
    int GetId() const override { return OBJECTIVESTATE_TOTALFAILURE; }
    const char* GetName() const override { return "TotalFail"; }
};

// A finished objective: nothing to start, and it ends at its first step.
class ObjectiveState_Complete : public ObjectiveState {
public:
    static ObjectiveState_Complete* Instance();
    bool Process(Objective&) override { return false; }
    void Enter(Objective&) override {}
    int GetId() const override { return OBJECTIVESTATE_COMPLETE; }
    const char* GetName() const override { return "Complete"; }
};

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

// Script actions on the level's mechanisms: doors, lifts, switches, counters, lights, portals and
// anything that switches on and off. Each names its mechanism in "Target" (the triggerer is never
// used) and asks it one thing; the mechanism decides whether it takes the request (an open door
// ignores a request to open, a locked one every request).
//
// AIA_Door_Open / _Close           the door opens (closes) unless locked or already there
// AIA_Door_LockOpen / _LockClosed  the same request, then the door is locked whatever it said
//                                  (its "Lock" sound): it finishes a move under way and refuses
//                                  every request until something unlocks it
// AIA_Lift_Up / _Down              from the bottom (top) only, while unlocked
// AIA_Switch_SwitchOn / _Off       from OFF (ON) only; also made as "class_AIA_Switch_SetStateOn"
//                                  and "class_AIA_Switch_SetStateOff" by older levels
// AIA_Counter_SetValue / _IncrementValue / _DecrementValue   ("Value", 0): plain whole numbers,
//                                  a negative step turns an increment into a decrement
// AIA_Light_On / _Off              the light on (off); reading the action makes its light dynamic
//                                  at once, so every light a script switches lights as one
// AIA_SwitchOnOff                  ("Switch", true) the object's switched-on flag, and its hook
//                                  runs even when the flag does not change
// AIA_PortalOnOff                  ("Switch", true) the portal's "Active"
// AIA_LightUpdateContexts          the light works out anew which zones it lights
//
// Every action is kept in quick saves (storage class 1) whether it names a target or not. A target
// that is missing, gone or of another class than the action works on makes the run do nothing.
#pragma once

#include <cstdint>

#include "ai/AIActionTarget.h"

class AICounter;

// The shape of the family: the target by the reference pattern, storage class 1 always.
class AIActionMechanism : public AIActionOnTarget {
public:
    void ReadVariables() override;

protected:
    AIActionMechanism() = default;
    template <class T>
    T* Resolve() const {
        return ResolveTarget<T>(GetTarget(), nullptr);
    }
};

#define PQ_MECHANISM_ACTION(ClassName)                   \
    class ClassName : public AIActionMechanism {         \
        PQ_DECLARE_CLASS(ClassName)                      \
    public:                                              \
        void Execute(Abstract* triggerer) override;      \
    }

PQ_MECHANISM_ACTION(AIA_Door_Open);
PQ_MECHANISM_ACTION(AIA_Door_Close);
PQ_MECHANISM_ACTION(AIA_Door_LockOpen);
PQ_MECHANISM_ACTION(AIA_Door_LockClosed);
PQ_MECHANISM_ACTION(AIA_Lift_Up);
PQ_MECHANISM_ACTION(AIA_Lift_Down);
PQ_MECHANISM_ACTION(AIA_Switch_SwitchOn);
PQ_MECHANISM_ACTION(AIA_Switch_SwitchOff);
PQ_MECHANISM_ACTION(AIA_LightUpdateContexts);

#undef PQ_MECHANISM_ACTION

// The two light switches make their light dynamic whenever they are read.
class AIActionLightSwitch : public AIActionMechanism {
public:
    void ReadVariables() override;
    void Execute(Abstract* triggerer) override;

protected:
    explicit AIActionLightSwitch(bool on) : m_On(on) {}

private:
    bool m_On;
};

class AIA_Light_On : public AIActionLightSwitch {
    PQ_DECLARE_CLASS(AIA_Light_On)
public:
    AIA_Light_On() : AIActionLightSwitch(true) {}
};

class AIA_Light_Off : public AIActionLightSwitch {
    PQ_DECLARE_CLASS(AIA_Light_Off)
public:
    AIA_Light_Off() : AIActionLightSwitch(false) {}
};

// "Switch" after the target.
class AIActionMechanismSwitch : public AIActionMechanism {
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    bool GetSwitch() const { return m_Switch; }
    void SetSwitch(bool on) { m_Switch = on; }

protected:
    AIActionMechanismSwitch() = default;

private:
    bool m_Switch = true;
};

class AIA_SwitchOnOff : public AIActionMechanismSwitch {
    PQ_DECLARE_CLASS(AIA_SwitchOnOff)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_PortalOnOff : public AIActionMechanismSwitch {
    PQ_DECLARE_CLASS(AIA_PortalOnOff)
public:
    void Execute(Abstract* triggerer) override;
};

// "Value" after the target.
class AIActionCounter : public AIActionMechanism {
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    int32_t GetValue() const { return m_Value; }
    void SetValue(int32_t value) { m_Value = value; }

protected:
    AIActionCounter() = default;
    AICounter* GetCounter() const;

private:
    int32_t m_Value = 0;
};

class AIA_Counter_SetValue : public AIActionCounter {
    PQ_DECLARE_CLASS(AIA_Counter_SetValue)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_Counter_IncrementValue : public AIActionCounter {
    PQ_DECLARE_CLASS(AIA_Counter_IncrementValue)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_Counter_DecrementValue : public AIActionCounter {
    PQ_DECLARE_CLASS(AIA_Counter_DecrementValue)
public:
    void Execute(Abstract* triggerer) override;
};

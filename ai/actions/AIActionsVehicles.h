// Script actions that fly the dropships and the bomber. Each names its craft in "Target" (the
// bomber's drop in "Bomber") and, when that is empty, acts on the object the action is run for;
// a craft that is missing, gone or of another class makes the run do nothing. The flight
// commands only set the craft's pending manoeuvre; the craft flies it in its own frames.
//
// AIA_Dropship_SetFlightSpeed ("Speed__1_Slow__2_Medium__3_Fast", 2)  any flying vehicle
// AIA_Dropship_Takeoff                  a dropship: takes off at once
// AIA_Dropship_Landing ("FlyToHover", "HoverToLand")  a dropship; FlyToHover wins over both
// AIA_Dropship_Descend / _Ascend / _HoverMoveWP       any flying vehicle
// AIA_Dropship_Disembark                a dropship lets its load go
// AIA_Bomber_DropBomb ("Bomber", "Target", "Napalm")  a bomber drops a bomb at "Target" when that
//                                       is a live world object, otherwise where the fall ends
//
// Storage class 1 with a reference set, 0 without (the bomber's drop: either reference).
#pragma once

#include <cstdint>

#include "ai/AIActionTarget.h"

class AIDropship;
class AIFlyingVehicle;

// The shape of the family: the craft by the reference pattern, the triggerer without one.
class AIActionVehicle : public AIActionOnTarget {
protected:
    AIActionVehicle() = default;
    template <class T>
    T* Resolve(Abstract* triggerer) const {
        return ResolveTarget<T>(GetTarget(), triggerer, eTargetFallback::Triggerer);
    }
};

class AIA_Dropship_SetFlightSpeed : public AIActionVehicle {
    PQ_DECLARE_CLASS(AIA_Dropship_SetFlightSpeed)
public:
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetSpeed(int32_t speed) { m_Speed = speed; }

private:
    int32_t m_Speed = 2;
};

class AIA_Dropship_Landing : public AIActionVehicle {
    PQ_DECLARE_CLASS(AIA_Dropship_Landing)
public:
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetSwitches(bool flyToHover, bool hoverToLand) {
        m_FlyToHover = flyToHover;
        m_HoverToLand = hoverToLand;
    }

private:
    bool m_FlyToHover = false;
    bool m_HoverToLand = false;
};

#define PQ_VEHICLE_ACTION(ClassName)                \
    class ClassName : public AIActionVehicle {      \
        PQ_DECLARE_CLASS(ClassName)                 \
    public:                                         \
        void Execute(Abstract* triggerer) override; \
    }

PQ_VEHICLE_ACTION(AIA_Dropship_Takeoff);
PQ_VEHICLE_ACTION(AIA_Dropship_HoverMoveWP);
PQ_VEHICLE_ACTION(AIA_Dropship_Descend);
PQ_VEHICLE_ACTION(AIA_Dropship_Ascend);
PQ_VEHICLE_ACTION(AIA_Dropship_Disembark);

#undef PQ_VEHICLE_ACTION

class AIA_Bomber_DropBomb : public AIAction {
    PQ_DECLARE_CLASS(AIA_Bomber_DropBomb)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetBomber(Abstract* bomber) { m_Bomber.SetPointer(bomber); }
    void SetTarget(Abstract* target) { m_Target.SetPointer(target); }
    void SetNapalm(bool napalm) { m_Napalm = napalm; }

private:
    AIActionTarget m_Bomber{"Bomber"};
    AIActionTarget m_Target{"Target"};
    bool m_Napalm = false;
};

// Script conditions: the tests AIA_Script branches on. A condition is a level object of its own,
// so one condition can serve several scripts; it is tested afresh at every run and keeps no
// state. A condition whose target is missing, gone or of the wrong kind answers false.
//
// AIC_Entity_IsAlive ("Target", an AI entity): the target, or without one (or with a target that
// is no entity) the triggerer, is a living entity whose "Health" is above 0.
// AIC_Counter_Equals, AIC_Counter_LessThan, AIC_Counter_MoreThan ("Target", a counter; "Value",
// a whole number, 0 by default): the counter's value compared with "Value".
#pragma once

#include <cstdint>

#include "game/objects/GameObject.h"

class AIConditional : public GameObject {
    PQ_DECLARE_CLASS(AIConditional)
public:
    AIConditional();  // storage class 1
    ~AIConditional() override = default;

    // The base answers false.
    virtual bool Test(Abstract* triggerer);
};

class AIC_Entity_IsAlive : public AIConditional {
    PQ_DECLARE_CLASS(AIC_Entity_IsAlive)
public:
    AIC_Entity_IsAlive() = default;

    void DeclareVariables() override;
    // The target only when it is an AI entity; anything else reads as none.
    void ReadVariables() override;
    void WriteVariables() override;
    bool Test(Abstract* triggerer) override;

    void SetTarget(Abstract* target) { m_Target = target; }

private:
    Abstract* m_Target = nullptr;  // checked live and of its class before use
};

// The three counter conditions differ only in their comparison.
class AIConditionalCounter : public AIConditional {
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // False when the counter is missing, pending, gone or no counter.
    bool Test(Abstract* triggerer) override;

    void SetCounter(Abstract* counter) { m_Counter = counter; }
    void SetValue(int32_t value) { m_Value = value; }
    int32_t GetValue() const { return m_Value; }

protected:
    AIConditionalCounter() = default;
    virtual bool Compare(int32_t counter, int32_t value) const = 0;

private:
    Abstract* m_Counter = nullptr;  // may be the pending marker; checked live before use
    int32_t m_Value = 0;
};

class AIC_Counter_Equals : public AIConditionalCounter {
    PQ_DECLARE_CLASS(AIC_Counter_Equals)
protected:
    bool Compare(int32_t counter, int32_t value) const override { return counter == value; }
};

class AIC_Counter_LessThan : public AIConditionalCounter {
    PQ_DECLARE_CLASS(AIC_Counter_LessThan)
protected:
    bool Compare(int32_t counter, int32_t value) const override { return counter < value; }
};

class AIC_Counter_MoreThan : public AIConditionalCounter {
    PQ_DECLARE_CLASS(AIC_Counter_MoreThan)
protected:
    bool Compare(int32_t counter, int32_t value) const override { return counter > value; }
};

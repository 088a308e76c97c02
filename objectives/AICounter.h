// AICounter: a named whole number that level scripts set, step and test ("Value", 0 at first).
// Kept in saved states (storage class 2). A negative value or step is allowed.
#pragma once

#include <cstdint>

#include "game/objects/GameObject.h"

class AICounter : public GameObject {
    PQ_DECLARE_CLASS(AICounter)
public:
    AICounter();  // storage class 2
    ~AICounter() override = default;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void SetValue(int32_t value) { m_Value = value; }
    // Wraps around at the ends of the range rather than overflowing.
    void Increment(int32_t step);
    void Decrement(int32_t step);
    int32_t GetValue() const { return m_Value; }

private:
    int32_t m_Value = 0;
};

/*
 * Steps one whole number and binds it to a property, so that reading stores the property into the
 * member and writing fetches the member back.
 */
#include "objectives/AICounter.h"

#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(AICounter);

namespace {

const char* const kValue = "Value";

}  // namespace

AICounter::AICounter() {
    SetStorageClass(STORAGE_INSTANCE);
}

void AICounter::Increment(int32_t step) {
    // Unsigned arithmetic wraps, where signed overflow would be undefined: 2147483647 plus 1 gives
    // -2147483648.
    m_Value = static_cast<int32_t>(static_cast<uint32_t>(m_Value) + static_cast<uint32_t>(step));
}

void AICounter::Decrement(int32_t step) {
    m_Value = static_cast<int32_t>(static_cast<uint32_t>(m_Value) - static_cast<uint32_t>(step));
}

void AICounter::DeclareVariables() {
    GameObject::DeclareVariables();
    AddBoundVariableAs<PQVariableInt>(GetVariableSet(), kValue, &m_Value);
}

void AICounter::ReadVariables() {
    GameObject::ReadVariables();
    if (PQVariableSet* set = FindVariableSet()) set->StoreAll();
}

void AICounter::WriteVariables() {
    GameObject::WriteVariables();
    GetVariableSet()->FetchAll();
}

#include "ai/actions/AIConditional.h"

#include "ai/AIActionTarget.h"
#include "ai/AIEntity.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "objectives/AICounter.h"

namespace {

const char* const kTarget = "Target";
const char* const kConditionalValue = "Value";

}  // namespace

// ---- AIConditional ----------------------------------------------------------------------------

AIConditional::AIConditional() {
    SetStorageClass(STORAGE_STATIC_REREAD);
}

bool AIConditional::Test(Abstract*) {
    return false;
}

// ---- AIC_Entity_IsAlive -----------------------------------------------------------------------

void AIC_Entity_IsAlive::DeclareVariables() {
    AIConditional::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kTarget));
}

void AIC_Entity_IsAlive::ReadVariables() {
    AIConditional::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* reference = set->FindAs<PQVariableAbstractRef>(kTarget);
    m_Target = reference ? reference->GetTargetAs<AIEntity>() : nullptr;
}

void AIC_Entity_IsAlive::WriteVariables() {
    AIConditional::WriteVariables();
    if (auto* reference = GetVariableSet()->FindAs<PQVariableAbstractRef>(kTarget))
        reference->Set(ObjectRegistry::Instance().FindLive(m_Target), true);
}

bool AIC_Entity_IsAlive::Test(Abstract* triggerer) {
    // A target read as none (missing, or no entity) gives way to the triggerer; one that died
    // does not.
    const AIEntity* entity = ResolveTarget<AIEntity>(m_Target, triggerer, eTargetFallback::Triggerer);
    return entity && entity->GetHealth() > 0.0f;
}

// ---- The counter conditions -------------------------------------------------------------------

void AIConditionalCounter::DeclareVariables() {
    AIConditional::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kTarget));
    GetVariableSet()->Add(new PQVariableInt(kConditionalValue, m_Value));
}

void AIConditionalCounter::ReadVariables() {
    AIConditional::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kTarget)) m_Counter = reference->GetTarget();
    if (auto* value = set->FindAs<PQVariableInt>(kConditionalValue)) m_Value = value->Get();
}

void AIConditionalCounter::WriteVariables() {
    AIConditional::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kTarget))
        reference->Set(ObjectRegistry::Instance().FindLive(m_Counter), true);
    if (auto* value = set->FindAs<PQVariableInt>(kConditionalValue)) value->SetValue(m_Value);
}

bool AIConditionalCounter::Test(Abstract*) {
    const AICounter* counter = ResolveTarget<AICounter>(m_Counter, nullptr);
    return counter && Compare(counter->GetValue(), m_Value);
}

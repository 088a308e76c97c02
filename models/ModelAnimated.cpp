#include "models/ModelAnimated.h"

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(ModelAnimated);

namespace {
const char* const kSpeed = "AnimationSpeed";
const char* const kLoop = "Loop";
}  // namespace

ModelAnimated::ModelAnimated() { m_Movable = false; }

void ModelAnimated::DeclareVariables() {
    ModelDetailDynamic::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableFloat(kSpeed, m_Speed));
    set->Add(new PQVariableBool(kLoop, m_Loop));
}

void ModelAnimated::ReadVariables() {
    ModelDetailDynamic::ReadVariables();
    // An animated model is never knocked loose, whatever its text says.
    m_Movable = false;
    PQVariableSet* set = GetVariableSet();
    if (auto* speed = set->FindAs<PQVariableFloat>(kSpeed)) m_Speed = speed->Get();
    if (auto* loop = set->FindAs<PQVariableBool>(kLoop)) m_Loop = loop->Get();
}

void ModelAnimated::WriteVariables() {
    ModelDetailDynamic::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* speed = set->FindAs<PQVariableFloat>(kSpeed)) speed->SetValue(m_Speed);
    if (auto* loop = set->FindAs<PQVariableBool>(kLoop)) loop->SetValue(m_Loop);
}

void ModelAnimated::Advance(double seconds) { m_Time += seconds * double(m_Speed); }

void ModelAnimated::PlayAnimation() {
    if (HasBeenControlled()) return;
    m_Time = 0.0;
}

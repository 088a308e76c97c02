#include "ai/AIActionTarget.h"

#include "core/PQVariableAbstractRef.h"
#include "game/objects/GameObject.h"

void AIActionTarget::Declare(PQVariableSet& set) const {
    set.Add(new PQVariableAbstractRef(m_Property));
}

void AIActionTarget::Read(GameObject& owner, const PQVariableSet& set) {
    // Every action reads its target twice at each load: the class test is the kept one.
    auto* reference = KeptCast<PQVariableAbstractRef>(set.Find(m_Property));
    if (!reference) return;
    m_Target = reference->GetTarget();
    owner.SetStorageClass(m_Target ? GameObject::STORAGE_STATIC_REREAD : GameObject::STORAGE_STATIC_KEPT);
    // Copied into the kept string, which keeps its room: no new string at each read.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) m_KeptName = reference->GetKeptName();
}

void AIActionTarget::Write(PQVariableSet& set) const {
    auto* reference = set.FindAs<PQVariableAbstractRef>(m_Property);
    if (!reference) return;
    // The reference tests the pointer itself: a dead one or the pending marker leaves it empty.
    reference->SetKeepDeletedName(m_Target, true);
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE)
        reference->FromString(m_KeptName.empty() ? "_NULL_" : m_KeptName, true);
}

// ---- AIActionOnTarget -------------------------------------------------------------------------

void AIActionOnTarget::DeclareVariables() {
    AIAction::DeclareVariables();
    m_Target.Declare(*GetVariableSet());
}

void AIActionOnTarget::ReadVariables() {
    AIAction::ReadVariables();
    if (PQVariableSet* set = FindVariableSet()) m_Target.Read(*this, *set);
}

void AIActionOnTarget::WriteVariables() {
    AIAction::WriteVariables();
    m_Target.Write(*GetVariableSet());
}

/*
 * Fades a zone's light blend linearly from its value at activation to a target, with one running
 * fade per zone. Each modifier enters a shared set on construction, and from that set RebuildPeers
 * caches the others of the same zone. Activation captures the start time and value and stops those
 * peers; Process then derives the blend from the elapsed game time and deactivates the modifier at
 * the end. The peer caches are worked out again when a modifier reads its variables or is
 * destroyed.
 */
#include "world/ContextModifier.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "world/WorldObjectContext.h"

PQ_REGISTER_BUILDER(ContextModifier, 1);

namespace {

const char* const kContextModifierActive = "Active";
const char* const kContext = "Context";
const char* const kTargetValue = "TargetValue";
const char* const kTransitionPeriod = "TransitionPeriod";
const char* const kQuickSave = "QUICKSAVE_ContextModifier";
const char* const kStartValue = "m_StartValue";
const char* const kStartTime = "m_StartTime";

ContextModifier::ModifierSet& AllModifiers() {
    // Allocated once and never deleted, so a modifier destroyed during program exit can still take
    // itself out of the set.
    static auto* modifiers = new ContextModifier::ModifierSet;
    return *modifiers;
}

}  // namespace

const ContextModifier::ModifierSet& ContextModifier::GetAll() {
    return AllModifiers();
}

ContextModifier::ContextModifier() {
    AllModifiers().insert(this);
    SetStorageClass(STORAGE_INSTANCE);
}

ContextModifier::~ContextModifier() {
    // Leaving the set comes first; otherwise the rebuild below would put this modifier back among
    // the peers of the others.
    AllModifiers().erase(this);
    for (ContextModifier* other : AllModifiers()) other->RebuildPeers();
}

WorldObjectContext* ContextModifier::GetContext() const {
    return ObjectRegistry::Instance().FindLiveAs<WorldObjectContext>(m_Context);
}

void ContextModifier::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableBool(kContextModifierActive, true));
    set->Add(new PQVariableAbstractRef(kContext));
    set->Add(new PQVariableFloat(kTargetValue, m_TargetValue));
    set->Add(new PQVariableFloat(kTransitionPeriod, m_TransitionPeriod));
    auto* group = new PQVariableSet(kQuickSave);
    group->Add(new PQVariableFloat(kStartValue));
    group->Add(new PQVariableDouble(kStartTime));
    set->Add(group);
    // Locked once its members are in place; WriteVariables lifts the lock around its own writes.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void ContextModifier::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableBool>(set, kContextModifierActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kContext))
        m_Context = v->GetTargetAs<WorldObjectContext>();
    if (auto* v = FindMember<PQVariableFloat>(set, kTargetValue)) m_TargetValue = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kTransitionPeriod)) m_TransitionPeriod = v->Get();
    // Peers are mutual, so a zone read here can change the lists of other modifiers too, and all
    // of them are rebuilt.
    for (ContextModifier* modifier : AllModifiers()) modifier->RebuildPeers();
    // The saved start value and time are read last, so that they replace whatever an activation
    // through SetActive above has captured. Without that order a resumed fade would begin again
    // from the moment of loading.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    auto* group = FindMember<PQVariableSet>(set, kQuickSave);
    if (auto* v = FindMember<PQVariableFloat>(group, kStartValue)) m_StartValue = v->Get();
    if (auto* v = FindMember<PQVariableDouble>(group, kStartTime)) m_StartTime = v->Get();
}

void ContextModifier::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableBool>(set, kContextModifierActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kContext)) v->Set(GetContext(), true);
    if (auto* v = FindMember<PQVariableFloat>(set, kTargetValue)) v->SetValue(m_TargetValue);
    if (auto* v = FindMember<PQVariableFloat>(set, kTransitionPeriod)) v->SetValue(m_TransitionPeriod);
    // The start value and time matter only to a fade in progress, so other kinds of save leave
    // them alone.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kStartValue)) v->SetValue(m_StartValue);
    if (auto* v = FindMember<PQVariableDouble>(m_QuickSave, kStartTime)) v->SetValue(m_StartTime);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

void ContextModifier::RebuildPeers() {
    m_Peers.clear();
    WorldObjectContext* context = GetContext();
    // A modifier without a live zone has no peers, so two modifiers that both lack a zone do not
    // stop each other.
    if (!context) return;
    for (ContextModifier* other : AllModifiers())
        if (other != this && other->GetContext() == context) m_Peers.insert(other);
}

void ContextModifier::OnProcessActiveChanged(bool active) {
    Processable::OnProcessActiveChanged(active);
    if (!active) return;
    // Process measures the fade from this moment and this blend. Without a zone the earlier start
    // value stays.
    m_StartTime = GameTime::GetSessionGameTime();
    if (WorldObjectContext* context = GetContext()) m_StartValue = context->GetLightBlend();
    // A copy: a peer that stops may not change the set walked.
    const ModifierSet peers = m_Peers;
    // A peer may be destroyed while another one stops. The lookup compares the pointer without
    // following it, so a peer that has gone is skipped.
    for (ContextModifier* peer : peers)
        if (AllModifiers().count(peer)) peer->SetActive(false);
}

void ContextModifier::Process() {
    WorldObjectContext* context = GetContext();
    if (!context) {
        SetActive(false);
        return;
    }
    const double elapsed = GameTime::GetSessionGameTime() - m_StartTime;
    // A period of 0 goes straight to the target once elapsed is 0 or more, without reaching the
    // division. Fading from 0.2 to 1 over 4, an elapsed time of 1 gives 0.2 + 0.8 / 4 * 1 = 0.4.
    if (elapsed < m_TransitionPeriod) {
        context->SetLightBlend(static_cast<float>(
            m_StartValue + (m_TargetValue - m_StartValue) / m_TransitionPeriod * elapsed));
        return;
    }
    // The last step before the end usually falls short of the target, so the exact value is set
    // before stopping.
    context->SetLightBlend(m_TargetValue);
    SetActive(false);
}

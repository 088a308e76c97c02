#include "ai/AIPickupItem.h"

#include <utility>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIEntity.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"

PQ_ENUM_NAMES(ePickupType, "PICKUP_HEALTH", "PICKUP_POWERCELL", "PICKUP_KEYCARD", "PICKUP_MINELAYERS",
              "PICKUP_EXPLOSIVES");

namespace {

const char* const kReActivateTime = "ReActivateTime";
const char* const kActive = "Active";
const char* const kTimeHidden = "TimeHidden";
const char* const kNeverHide = "NeverHide";
const char* const kOnceOnly = "OnceOnly";
const char* const kPickupRadius = "PickupRadius";
const char* const kType = "Type";
const char* const kNextPickupTime = "m_NextPickupTime";
const char* const kHiddenFlag = "m_bHidden";
constexpr int kLockedAgainstValidation = 2;

AIPickupItem::CollectedItemRemover& Remover() {
    static AIPickupItem::CollectedItemRemover remover;
    return remover;
}

const HookDeclaration kRemoverHook("ai/AIPickupItem.h:SetCollectedItemRemover",
                                   [] { return AIPickupItem::HasCollectedItemRemover(); });

template <class T>
T* Member(PQVariableSet* set, const char* name) {
    return set ? set->FindAs<T>(name) : nullptr;
}

}  // namespace

AIPickupItem* AIPickupCarrier::GetCarriedItem() const {
    return ObjectRegistry::Instance().FindLiveAs<AIPickupItem>(m_CarriedItem);
}

void AIPickupItem::SetCollectedItemRemover(CollectedItemRemover remover) {
    Remover() = std::move(remover);
}

bool AIPickupItem::HasCollectedItemRemover() {
    return static_cast<bool>(Remover());
}

AIPickupItem::AIPickupItem() {
    SetStorageClass(STORAGE_INSTANCE);
}

AIPickupItem::~AIPickupItem() = default;

void AIPickupItem::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableDouble(kReActivateTime, m_ReActivateTime));
    set->Add(new PQVariableBool(kActive, IsActive()));
    set->Add(new PQVariableDouble(kTimeHidden, m_TimeHidden));
    set->Add(new PQVariableBool(kNeverHide, m_NeverHide));
    set->Add(new PQVariableBool(kOnceOnly, m_OnceOnly));
    set->Add(new PQVariableFloat(kPickupRadius, m_PickupRadius));
    set->Add(new PQVariableEnum<ePickupType>(kType, m_Type));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableDouble(kNextPickupTime, m_NextPickupTime));
    group->Add(new PQVariableBool(kHiddenFlag, m_Hidden));
    set->Add(group);
    group->SetLocked(kLockedAgainstValidation);
    m_QuickSave = group;
}

void AIPickupItem::ReadVariables() {
    WorldObjectModel::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = Member<PQVariableDouble>(set, kReActivateTime)) m_ReActivateTime = v->Get();
    if (auto* v = Member<PQVariableBool>(set, kActive)) SetActive(v->Get());
    if (auto* v = Member<PQVariableDouble>(set, kTimeHidden)) m_TimeHidden = v->Get();
    if (auto* v = Member<PQVariableBool>(set, kNeverHide)) m_NeverHide = v->Get();
    if (auto* v = Member<PQVariableBool>(set, kOnceOnly)) m_OnceOnly = v->Get();
    if (auto* v = Member<PQVariableFloat>(set, kPickupRadius)) m_PickupRadius = v->Get();
    if (auto* v = Member<PQVariableEnum<ePickupType>>(set, kType)) m_Type = static_cast<ePickupType>(v->GetIndex());
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = Member<PQVariableSet>(set, kQuickSaveGroup);
    if (auto* v = Member<PQVariableDouble>(group, kNextPickupTime)) m_NextPickupTime = v->Get();
    if (auto* v = Member<PQVariableBool>(group, kHiddenFlag)) m_Hidden = v->Get();
}

void AIPickupItem::WriteVariables() {
    WorldObjectModel::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // A hidden item saves its comeback time here.
    if (auto* v = Member<PQVariableDouble>(set, kReActivateTime)) v->SetValue(m_ReActivateTime);
    if (auto* v = Member<PQVariableBool>(set, kActive)) v->SetValue(IsActive());
    if (auto* v = Member<PQVariableDouble>(set, kTimeHidden)) v->SetValue(m_TimeHidden);
    if (auto* v = Member<PQVariableBool>(set, kNeverHide)) v->SetValue(m_NeverHide);
    if (auto* v = Member<PQVariableBool>(set, kOnceOnly)) v->SetValue(m_OnceOnly);
    if (auto* v = Member<PQVariableFloat>(set, kPickupRadius)) v->SetValue(m_PickupRadius);
    if (auto* v = Member<PQVariableEnum<ePickupType>>(set, kType)) v->Set(m_Type);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    m_QuickSave->SetLocked(0);
    if (auto* v = Member<PQVariableDouble>(m_QuickSave, kNextPickupTime)) v->SetValue(m_NextPickupTime);
    if (auto* v = Member<PQVariableBool>(m_QuickSave, kHiddenFlag)) v->SetValue(m_Hidden);
    m_QuickSave->SetLocked(kLockedAgainstValidation);
}

void AIPickupItem::Reactivate() {
    if (GetModel()) SetRender(true);
    m_Hidden = false;
}

void AIPickupItem::SetAvailable(bool available) {
    m_Hidden = !available;
    if (available && Remover()) Remover()(GetName());
    SetRender(available);
}

void AIPickupItem::PickUp(AIEntity* player, bool apply) {
    if (apply && MultiplayerGame::GetRunning()) {
        Apply(player);  // the server decided: the answer does not matter
        if (auto* carrier = dynamic_cast<AIPickupCarrier*>(player); carrier && IsCarried())
            carrier->SetCarriedItem(this);
    }
    m_Hidden = true;
    SetRender(false);
}

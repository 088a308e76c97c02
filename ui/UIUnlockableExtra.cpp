/*
 * Exposes an extra's fields as named variables and keeps the object on the interface manager's
 * list from construction to destruction. The numbers and the file name are bound to their members,
 * while the two enums are copied by hand in ReadVariables and WriteVariables. Those look-ups go by
 * name and kind, so both must match what DeclareVariables adds.
 */
#include "ui/UIUnlockableExtra.h"

#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableStringTableEntry.h"
#include "core/PQVariableTemplate.h"
#include "ui/UIManager.h"

PQ_REGISTER_BUILDER(UIUnlockableExtra, 1);

namespace {


}  // namespace

UIUnlockableExtra::UIUnlockableExtra() {
    SetPackageByName(kPackageName);
    SetStorageClass(STORAGE_STATIC_KEPT);
    // The manager gets the pointer while the fields still hold their defaults, such as id -1.
    UIManager::Instance().AddUnlockableExtra(this);
}

UIUnlockableExtra::~UIUnlockableExtra() {
    // The manager may have gone first at the end of the run.
    if (UIManager* ui = UIManager::FindInstance()) ui->RemoveUnlockableExtra(this);
}

void UIUnlockableExtra::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    AddBoundVariable(set, "UnlockableExtraID", &m_Id);
    set->Add(new PQVariableEnum<eUIUnlockableExtraType>("UnlockableExtraType"));
    AddBoundVariable(set, "Filename", &m_FileName);
    set->Add(new PQVariableStringTableEntry("DisplayString"));
    AddBoundVariable(set, "UnlockingLevelID", &m_UnlockingLevelId);
    set->Add(new PQVariableEnum<eUIUnlockableHow>("UnlockableHow"));
    AddBoundVariable(set, "UnlockValue", &m_UnlockValue);
    // Comes last because it looks the enum variables up: they must exist before they can take the
    // members' values.
    WriteVariables();
}

void UIUnlockableExtra::ReadVariables() {
    GameObject::ReadVariables();
    // Whatever package the file named, extras live in theirs.
    SetPackageByName(kPackageName);
    PQVariableSet* set = GetVariableSet();
    // When no variable of that name and kind is found, the member keeps its value.
    if (auto* type = set->FindAs<PQVariableEnum<eUIUnlockableExtraType>>("UnlockableExtraType")) m_Type = type->Get();
    if (auto* how = set->FindAs<PQVariableEnum<eUIUnlockableHow>>("UnlockableHow")) m_How = how->Get();
    set->Store();
    if (auto* text = set->FindAs<PQVariableStringTableEntry>("DisplayString")) m_DisplayString.SetFromEntry(*text);
}

void UIUnlockableExtra::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* type = set->FindAs<PQVariableEnum<eUIUnlockableExtraType>>("UnlockableExtraType")) type->Set(m_Type);
    if (auto* how = set->FindAs<PQVariableEnum<eUIUnlockableHow>>("UnlockableHow")) how->Set(m_How);
    set->Fetch();
}

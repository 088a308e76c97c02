/*
 * Keeps one script's tuning units for one value set, exposes them as float properties in named
 * groups, and enters them into the TuningDataManager. Units are made by AddValue, given their
 * final values by ReadValues, and then registered. Before registration the properties carry a "not
 * given" mark, which lets a read tell the values a script text sets from those it leaves out. The
 * script owns its units and takes them out of the manager's tables when it is destroyed.
 */
#include "packages/tuning/TuningDataScript.h"

#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "packages/tuning/TuningDataManager.h"
#include "packages/tuning/TuningTables.h"

PQ_ENUM_NAMES(eTDScriptType, "TDSTYPE_GLOBALEASY", "TDSTYPE_GLOBALNORMAL", "TDSTYPE_GLOBALHARD",
              "TDSTYPE_GLOBALVHARD", "TDSTYPE_LEVEL", "TDSTYPE_NUM");

namespace {

using TypeVariable = PQVariableEnum<eTDScriptType>;

// The float property of a unit inside its group's set; none when either is missing.
PQVariableFloat* FindValueVariable(PQVariableSet* variables, const TuningDataUnit& unit) {
    auto* group = variables->FindAs<PQVariableSet>(unit.m_Group);
    return group ? group->FindAs<PQVariableFloat>(unit.m_Name) : nullptr;
}

}  // namespace

TuningDataScript::TuningDataScript() {
    // No set is known yet, so the key is the bare prefix; SetValueSet adds the set's name.
    m_KeyName = InternedName(kKeyNamePrefix);
}

TuningDataScript::~TuningDataScript() {
    // Only cells that hold this script's own units are emptied, so a script whose registration
    // stopped half-way leaves nothing dangling and never clears another script's cells.
    TuningDataManager* manager = TuningDataManager::Existing();
    bool inTables = manager && m_Slot != 0 && IsValidTDScriptType(m_Set);
    for (TuningDataUnit* unit : m_Units) {
        if (inTables && manager->GetUnit(m_Set, unit->m_Index) == unit)
            manager->UnregisterUnit(m_Set, unit->m_Index);
        delete unit;
    }
    m_Units.clear();
    if (inTables && manager->GetScript(m_Set, m_Slot) == this)
        manager->UnregisterScript(m_Set, m_Slot);
}

void TuningDataScript::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* variables = GetVariableSet();
    variables->Add(new TypeVariable(kTypeVariable));
    for (const TuningDataUnit* unit : m_Units) {
        auto* group = variables->FindAs<PQVariableSet>(unit->m_Group);
        if (!group) {
            group = new PQVariableSet(unit->m_Group);
            variables->Add(group);
        }
        // Two values of one group and name share this one property.
        group->Add(new PQVariableFloat(unit->m_Name, 0.0f));
    }
    // The current values are written first and the marks laid over them; in the other order the
    // write would wipe out the marks. This write also carries out a pending rename.
    WriteVariables();
    if (!m_bRegistered) {
        for (const TuningDataUnit* unit : m_Units) {
            if (PQVariableFloat* value = FindValueVariable(variables, *unit))
                value->SetValue(kTuningValueNotGiven);
        }
    }
}

// Without a variable set or a type property nothing is read and the script isn't registered.
void TuningDataScript::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* variables = FindVariableSet();
    if (!variables) return;
    auto* type = variables->FindAs<TypeVariable>(kTypeVariable);
    if (!type) return;
    // A set outside the five has no column in the manager's tables: ReadValues refuses it.
    ReadValues(type->GetIndex(), [variables](const TuningDataUnit& unit) {
        const PQVariableFloat* value = FindValueVariable(variables, unit);
        return value ? value->Get() : kTuningValueNotGiven;
    });
}

void TuningDataScript::WriteVariables() {
    // Happens once, on the first write after Init: a base name "X" in the hard set goes from
    // "X_GlobalHard_" to "X_GlobalHard". The set is the one held now, which ReadValues may have
    // changed since Init.
    if (m_bRenamePending) {
        SetName(m_BaseName + TuningDataManager::GetSetName(m_Set));
        m_bRenamePending = false;
    }
    ResourceObject::WriteVariables();
    PQVariableSet* variables = GetVariableSet();
    if (auto* type = variables->FindAs<TypeVariable>(kTypeVariable)) type->SetValue(m_Set);
    for (const TuningDataUnit* unit : m_Units) {
        if (PQVariableFloat* value = FindValueVariable(variables, *unit))
            value->SetValue(unit->m_Value);
    }
}

// A default of 250 stays 250 in the normal set, or while no set is chosen, and becomes the neutral
// multiplier 1.0 in the others. The set counts at the time of the call; SetValueSet doesn't alter
// units already made.
void TuningDataScript::AddValue(int index, const std::string& name, const std::string& group,
                                float defaultValue) {
    float value = defaultValue;
    if (m_Set != TDSTYPE_NUM && m_Set != TDSTYPE_GLOBALNORMAL) value = 1.0f;
    m_Units.push_back(new TuningDataUnit(index, name, group, value));
}

void TuningDataScript::SetValueSet(int set) {
    m_Set = set;
    m_KeyName = InternedName(kKeyNamePrefix + TuningDataManager::GetSetName(set));
}

void TuningDataScript::Init(int set, const std::string& baseName) {
    m_BaseName = baseName;
    SetValueSet(set);
    // The trailing "_" keeps the name clear of a file script's until the first write; a name
    // another object holds is refused and the script keeps the one it had.
    SetName(m_BaseName + TuningDataManager::GetSetName(set) + "_");
    m_bRenamePending = true;
    SetPackageByName((set == TDSTYPE_LEVEL ? "Level_" : "Global_") + m_BaseName);
}

bool TuningDataScript::Register() {
    if (m_bRegistered) return true;
    if (!IsValidTDScriptType(m_Set) || m_Slot < 1 || m_Slot >= TuningDataManager::kSlotCount)
        return false;
    TuningDataManager* manager = TuningDataManager::Instance();
    // The script goes in first, since that deletes the previous script of the slot and frees the
    // cells its units held. If a unit's cell is still taken, RegisterUnit throws and m_bRegistered
    // stays false; the destructor then clears just the cells that were filled.
    manager->RegisterScript(this, m_Set, m_Slot);
    for (TuningDataUnit* unit : m_Units) manager->RegisterUnit(unit, m_Set, unit->m_Index);
    m_bRegistered = true;
    return true;
}

bool TuningDataScript::ReadValues(int set,
                                  const std::function<float(const TuningDataUnit&)>& given) {
    if (!IsValidTDScriptType(set)) return false;
    // Once registered, the units sit in the cells of m_Set, so a move to another set is refused.
    if (m_bRegistered && set != m_Set) return false;
    SetValueSet(set);
    // For the hard set a given 0.8 is stored as 0.8 and a missing value becomes 1.0. In the normal
    // set a missing value leaves the unit as it was, normally at its default. An empty function
    // counts as nothing given.
    for (TuningDataUnit* unit : m_Units) {
        float x = given ? given(*unit) : kTuningValueNotGiven;
        if (!IsTuningValueNotGiven(x))
            unit->SetValue(x);
        else if (set != TDSTYPE_GLOBALNORMAL)
            unit->SetValue(1.0f);
    }
    return Register();
}

// Makes the units only; Register enters them into the manager. Call it once per script, after the
// set is chosen: a second call would add every index again, and Register would then throw on the
// duplicates. An unknown slot adds nothing.
void TuningDataScript::RegisterValues() {
    const tuning::ScriptClassInfo* info = tuning::FindScriptClass(m_Slot);
    if (!info) return;
    for (int i = 0; i < info->count; ++i) {
        // registrationOrder holds positions in kValues, while the unit is filed under the index
        // stored in that record.
        const tuning::ValueInfo& v = tuning::kValues[info->registrationOrder[i]];
        AddValue(v.index, v.name, v.group, v.defaultValue);
    }
}

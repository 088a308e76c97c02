#include "packages/tuning/TuningDataScript.h"

#include "packages/tuning/TuningDataManager.h"
#include "packages/tuning/TuningTables.h"

namespace {
const char kKeyNamePrefix[] = "TuningDataScript_Resource";
}

TuningDataScript::TuningDataScript() : m_KeyName(kKeyNamePrefix) {}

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

void TuningDataScript::AddValue(int index, const std::string& name, const std::string& group,
                                float defaultValue) {
    float value = defaultValue;
    if (m_Set != TDSTYPE_NUM && m_Set != TDSTYPE_GLOBALNORMAL) value = 1.0f;
    m_Units.push_back(new TuningDataUnit(index, name, group, value));
}

void TuningDataScript::SetValueSet(int set) {
    m_Set = set;
    m_KeyName = kKeyNamePrefix + TuningDataManager::GetSetName(set);
}

void TuningDataScript::Init(int set, const std::string& baseName) {
    m_BaseName = baseName;
    SetValueSet(set);
}

bool TuningDataScript::Register() {
    if (m_bRegistered) return true;
    if (!IsValidTDScriptType(m_Set) || m_Slot < 1 || m_Slot >= TuningDataManager::kSlotCount)
        return false;
    TuningDataManager* manager = TuningDataManager::Instance();
    manager->RegisterScript(this, m_Set, m_Slot);
    for (TuningDataUnit* unit : m_Units) manager->RegisterUnit(unit, m_Set, unit->m_Index);
    m_bRegistered = true;
    return true;
}

bool TuningDataScript::ReadValues(int set,
                                  const std::function<float(const TuningDataUnit&)>& given) {
    if (!IsValidTDScriptType(set)) return false;
    if (m_bRegistered && set != m_Set) return false;
    SetValueSet(set);
    for (TuningDataUnit* unit : m_Units) {
        float x = given ? given(*unit) : kTuningValueNotGiven;
        if (!IsTuningValueNotGiven(x))
            unit->m_Value = x;
        else if (set != TDSTYPE_GLOBALNORMAL)
            unit->m_Value = 1.0f;
    }
    return Register();
}

void TuningDataScript::RegisterValues() {
    const tuning::ScriptClassInfo* info = tuning::FindScriptClass(m_Slot);
    if (!info) return;
    for (int i = 0; i < info->count; ++i) {
        const tuning::ValueInfo& v = tuning::kValues[info->registrationOrder[i]];
        AddValue(v.index, v.name, v.group, v.defaultValue);
    }
}

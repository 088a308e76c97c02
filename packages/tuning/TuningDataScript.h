// A tuning-data script: the tuning values of one entity family for one value set. The manager
// builds one of each class per set with the defaults; scripts read from data files take the
// place of the manager's script of their class and set.
//
// Text form: "Package", "TDS_Type" (the value set's name), then one property set per group in
// the order the class first registers a value of that group, each holding its values' float
// properties in registration order. A value property that still holds the not-given value after
// a read stands for a value the file did not give.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "packages/tuning/TuningDataUnit.h"
#include "resources/ResourceObject.h"

// A value that a script read from a file did not give.
constexpr float kTuningValueNotGiven = -99999.8984375f;
inline bool IsTuningValueNotGiven(float x) {
    return x > -99999.90625f && x < -99999.890625f;
}

class TuningDataScript : public ResourceObject {
    PQ_DECLARE_CLASS(TuningDataScript)
public:
    static constexpr const char* kTypeVariable = "TDS_Type";
    static constexpr const char* kKeyNamePrefix = "TuningDataScript_Resource";

    TuningDataScript();
    // A registered script takes its units out of the manager's tables and its own cell there.
    ~TuningDataScript() override;

    // "Package", "TDS_Type" and the group sets. A script that is not registered yet shows every
    // value as not given, so that a read tells given values from the rest.
    void DeclareVariables() override;
    // Takes the set from "TDS_Type" and the values from the group sets, then registers. A set
    // that is not one of the five (missing, unknown or "TDSTYPE_NUM") is refused: the script
    // stays unregistered and the manager keeps its defaults.
    void ReadVariables() override;
    // Gives a pending rename its final name first (base name followed by the set name).
    void WriteVariables() override;
    // Tuning values need no loading: a script is loaded as soon as it exists (a script that
    // said otherwise would be reported as a failed load).
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    void SetSlot(int slot) { m_Slot = slot; }
    int GetSlot() const { return m_Slot; }

    // Outside the base set every value starts at 1.0. The manager is not told yet.
    void AddValue(int index, const std::string& name, const std::string& group, float defaultValue);
    // Stores the set and makes the resource key name "TuningDataScript_Resource" followed by
    // the set's name.
    void SetValueSet(int set);
    // A manager-made script: the base name, the set, the object name base name + set name + "_"
    // (with the rename pending), and the package "Level_" + base name for the level set, else
    // "Global_" + base name.
    void Init(int set, const std::string& baseName);
    // Puts the script into the manager's cell of its set and slot (deleting the script there)
    // and then its units. Runs once; a script without a valid set or slot is refused (false).
    bool Register();

    // Takes the values of a script read from a file: `given` yields, for each unit, the value
    // the file gave or the not-given value. Missing values become 1.0 outside the base set
    // and keep the class default in it. Then registers the script. A set outside the five
    // value sets is refused with nothing changed, and so is a different set for a script
    // that is registered already: its units sit in the manager under their first set.
    bool ReadValues(int set, const std::function<float(const TuningDataUnit&)>& given);

    int GetValueSet() const { return m_Set; }
    bool IsRegistered() const { return m_bRegistered; }
    bool IsRenamePending() const { return m_bRenamePending; }
    const std::string& GetBaseName() const { return m_BaseName; }
    const std::vector<TuningDataUnit*>& GetUnits() const { return m_Units; }

protected:
    // AddValue for every value of the class of the script's slot, in its registration order.
    void RegisterValues();

private:
    std::vector<TuningDataUnit*> m_Units;  // owned, in registration order
    std::string m_BaseName;                // empty in a builder-made script
    int m_Set = TDSTYPE_NUM;
    int m_Slot = 0;  // 0 in a bare script
    bool m_bRegistered = false;
    bool m_bRenamePending = false;
};

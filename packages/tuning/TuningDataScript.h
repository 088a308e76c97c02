// A tuning-data script: the tuning values of one entity family for one value set. The manager
// builds one of each class per set with the defaults; scripts read from data files take the
// place of the manager's script of their class and set.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "packages/tuning/TuningDataUnit.h"

// A value that a script read from a file did not give.
constexpr float kTuningValueNotGiven = -99999.8984375f;
inline bool IsTuningValueNotGiven(float x) {
    return x > -99999.90625f && x < -99999.890625f;
}

class TuningDataScript {
public:
    TuningDataScript();
    virtual ~TuningDataScript();
    TuningDataScript(const TuningDataScript&) = delete;
    TuningDataScript& operator=(const TuningDataScript&) = delete;

    void SetSlot(int slot) { m_Slot = slot; }
    int GetSlot() const { return m_Slot; }

    // Outside the base set every value starts at 1.0. The manager is not told yet.
    void AddValue(int index, const std::string& name, const std::string& group, float defaultValue);
    // Stores the set and makes the resource key name "TuningDataScript_Resource" followed by
    // the set's name.
    void SetValueSet(int set);
    // Stores the base name and the set.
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
    const std::string& GetBaseName() const { return m_BaseName; }
    const std::string& GetKeyName() const { return m_KeyName; }
    const std::vector<TuningDataUnit*>& GetUnits() const { return m_Units; }

protected:
    // AddValue for every value of the class of the script's slot, in its registration order.
    void RegisterValues();

private:
    std::vector<TuningDataUnit*> m_Units;  // owned, in registration order
    std::string m_BaseName;
    std::string m_KeyName;
    int m_Set = TDSTYPE_NUM;
    int m_Slot = 0;
    bool m_bRegistered = false;
};

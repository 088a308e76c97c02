// ObjectiveManager: the level's objectives, made on first use and deleted when the session
// ends. This first slice keeps the per-frame processing with the frame's step, the number of the
// current objective, which a saved state keeps, the steps a saved state's load takes, and the
// bookkeeping of usable objects and items: which usable objects an objective waits for and
// whether they have been used, which objective items have been collected, and the items that
// the level's usable objects require.
#pragma once

#include <map>
#include <set>
#include <string>

#include "core/ProgramSingleton.h"

class PQVariableSet;

class ObjectiveManager : public ProgramSingleton<ObjectiveManager> {
public:
    ObjectiveManager(const ObjectiveManager&) = delete;
    ObjectiveManager& operator=(const ObjectiveManager&) = delete;

    // The per-frame processing of the objectives; the step is the frame's game-time delta.
    void Process(float step) {
        ++m_ProcessCount;
        m_ProcessedTime += step;
    }
    unsigned GetProcessCount() const { return m_ProcessCount; }
    double GetProcessedTime() const { return m_ProcessedTime; }

    // -1 while no objective is current.
    int GetCurrentObjectiveNumber() const { return m_CurrentObjective; }
    void SetCurrentObjectiveNumber(int number) { m_CurrentObjective = number; }

    // ---- Saved state ----------------------------------------------------------------------
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_ObjectiveManager";
    // Adds the group "QUICKSAVE_ObjectiveManager" with the values now (replacing one there) /
    // reads it back when present. A set that is to read the group declares it this way.
    void WriteQuickSave(PQVariableSet& set) const;
    void ReadQuickSave(const PQVariableSet& set);
    // Empties the objective map: no objective is current.
    void Clear();
    // Empties the used-object table and the collected-item set (not the required items).
    void ClearUsedAndCollected();

    // ---- Usable objects and items ----------------------------------------------------------
    // An objective waits for the use of the object: it enters the used-object table as not
    // used (an entry already there is set back to not used).
    void AwaitObjectUse(const std::string& objectName) { m_UsedObjects[objectName] = false; }
    // The object has been used: its entry becomes true. A name that nothing awaits is ignored.
    void SetObjectUsed(const std::string& objectName);
    bool IsObjectUsed(const std::string& objectName) const;
    void ForgetObjectUse(const std::string& objectName) { m_UsedObjects.erase(objectName); }
    const std::map<std::string, bool>& GetUsedObjects() const { return m_UsedObjects; }

    void AddCollectedItem(const std::string& itemName) { m_CollectedItems.insert(itemName); }
    void RemoveCollectedItem(const std::string& itemName) { m_CollectedItems.erase(itemName); }
    bool IsItemCollected(const std::string& itemName) const { return m_CollectedItems.count(itemName) != 0; }

    // The items that the level's usable objects require ("InvItem"), by name, in name order.
    void AddRequiredItem(const std::string& itemName) { m_RequiredItems.insert(itemName); }
    const std::set<std::string>& GetRequiredItems() const { return m_RequiredItems; }
    // After a load: the objectives in their order, the saved current one resumed, the global
    // objective list rebuilt.
    void OrderObjectives() { ++m_OrderCount; }
    void ResumeCurrentObjective() { m_ResumedObjective = m_CurrentObjective; }
    void RebuildGlobalObjectiveList() { ++m_GlobalListBuilds; }

    unsigned GetClearCount() const { return m_ClearCount; }
    unsigned GetUsedAndCollectedClearCount() const { return m_UsedAndCollectedClears; }
    unsigned GetOrderCount() const { return m_OrderCount; }
    int GetResumedObjective() const { return m_ResumedObjective; }
    unsigned GetGlobalListBuildCount() const { return m_GlobalListBuilds; }

private:
    friend class ProgramSingleton<ObjectiveManager>;
    ObjectiveManager() = default;
    ~ObjectiveManager() = default;

    unsigned m_ProcessCount = 0;
    double m_ProcessedTime = 0.0;
    int m_CurrentObjective = -1;
    int m_ResumedObjective = -1;
    unsigned m_ClearCount = 0;
    unsigned m_UsedAndCollectedClears = 0;
    unsigned m_OrderCount = 0;
    unsigned m_GlobalListBuilds = 0;
    std::map<std::string, bool> m_UsedObjects;   // byte-wise name order
    std::set<std::string> m_CollectedItems;
    std::set<std::string> m_RequiredItems;
};

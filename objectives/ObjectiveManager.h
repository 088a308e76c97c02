// ObjectiveManager: plays a level to its objectives. It knows every Objective of the level,
// keeps them in ascending order of their "Number", runs exactly one of them, the current one,
// once per frame, and when that one ends chooses the next: a requested jump first, then the
// ended objective's "NextObjective", then the next in Number order. It is made on first use
// and deleted when the session ends, so every level session starts with an empty manager.
//
// Besides the progression it keeps the shared bookkeeping of objectives, usable objects and
// items: the time objectives have run, the descriptions of completed objectives, which usable
// objects an objective waits for and whether they have been used, which objective items have
// been collected, and the items that the level's usable objects require.
//
// The manager owns no objective: they are level objects. Each registers itself when built and
// leaves the registration list when destroyed; the objective table may still hold a destroyed
// one until Clear, so every objective is checked alive before use.
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ProgramSingleton.h"
#include "resources/ResourceStringTable.h"

class Objective;
class PQVariableSet;

class ObjectiveManager : public ProgramSingleton<ObjectiveManager> {
public:
    using ObjectiveTable = std::map<float, Objective*>;
    using TablePosition = ObjectiveTable::iterator;
    using RegistrationList = std::list<Objective*>;
    using RegistrationPosition = RegistrationList::iterator;

    static constexpr float kNoObjective = -1.0f;

    ObjectiveManager(const ObjectiveManager&) = delete;
    ObjectiveManager& operator=(const ObjectiveManager&) = delete;

    // ---- Registration and order --------------------------------------------------------------
    // Called by the Objective constructor and destructor; the objective keeps the position.
    RegistrationPosition RegisterObjective(Objective* objective);
    void UnregisterObjective(RegistrationPosition position);
    // Each manager has its own serial, so an objective can tell whether the manager that holds
    // its registration is still the one in use.
    unsigned GetSerial() const { return m_Serial; }
    const RegistrationList& GetRegisteredObjectives() const { return m_Registered; }
    // Enters the registered objectives into the table by Number (a later one replaces an
    // earlier one of the same Number). The table is not emptied and the current one stays.
    void OrderObjectives();
    // The first objective in Number order becomes current (none for an empty table).
    void ResetCurrentObjective();
    // At the start of a level (session game time exactly 0): triggers the current objective.
    void Initialise();

    // ---- Progression -------------------------------------------------------------------------
    // The per-frame step (the frame's game-time step in seconds): adds it to the time elapsed,
    // runs the current objective and, when it ends, triggers the next one in the same frame.
    void Process(double step);
    // Continue with that objective once the current one ends; unless keepRunning, the current
    // one is triggered again at once. A Number that no objective has changes nothing.
    void JumpToObjective(float number, bool keepRunning);
    float GetJumpTarget() const { return m_JumpTarget; }
    // The current objective while it is alive; none otherwise.
    Objective* GetCurrentObjective() const;
    // The table entry of exactly that Number, else the table's end.
    TablePosition FindObjective(float number);
    const ObjectiveTable& GetObjectives() const { return m_Objectives; }
    double GetTimeElapsed() const { return m_TimeElapsed; }
    // The descriptions of the completed objectives that are not designer phases, in order.
    const std::vector<ResourcePtr<ResourceStringTable>>& GetCompletedTexts() const {
        return m_CompletedTexts;
    }

    // The mission's global objective, the first line of the objectives panel.
    void SetGlobalObjective(const ResourcePtr<ResourceStringTable>& text) { m_GlobalObjective = text; }
    const ResourcePtr<ResourceStringTable>& GetGlobalObjective() const { return m_GlobalObjective; }
    // The objectives panel's texts appended to the list: the global objective, the completed
    // texts in order, then the current objective's description unless it is in its preamble
    // or a designer phase.
    void GetObjectiveTexts(std::vector<ResourcePtr<ResourceStringTable>>& texts) const;

    unsigned GetProcessCount() const { return m_ProcessCount; }
    double GetProcessedTime() const { return m_TimeElapsed; }

    // The Number of the current objective (as an integer); -1 while none is current.
    int GetCurrentObjectiveNumber() const;
    // The objective of that Number becomes current (none when no objective has it).
    void SetCurrentObjectiveNumber(int number);

    // Plays the new-objective announcement: the banner is shown.
    void AnnounceNewObjective();
    unsigned GetAnnouncementCount() const { return m_Announcements; }

    // ---- Saved state ----------------------------------------------------------------------
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_ObjectiveManager";
    // Adds the group "QUICKSAVE_ObjectiveManager" with the values now (replacing one there) /
    // reads it back when present. A set that is to read the group declares it this way.
    void WriteQuickSave(PQVariableSet& set) const;
    void ReadQuickSave(const PQVariableSet& set);
    float GetSavedCurrentNumber() const { return m_SavedCurrentNumber; }
    // Empties the objective table and the registration list: no objective is current.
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
    bool IsItemCollected(const std::string& itemName) const {
        return m_CollectedItems.count(itemName) != 0;
    }

    // The items that the level's usable objects require ("InvItem"), by name, in name order.
    void AddRequiredItem(const std::string& itemName) { m_RequiredItems.insert(itemName); }
    const std::set<std::string>& GetRequiredItems() const { return m_RequiredItems; }
    // After a quick load: the objective of the saved Number becomes current and is triggered
    // (none when no objective has it).
    void ResumeCurrentObjective();
    // After a quick load: the completed descriptions, rebuilt from the objectives before the
    // current one.
    void RebuildGlobalObjectiveList();

    unsigned GetClearCount() const { return m_ClearCount; }
    unsigned GetUsedAndCollectedClearCount() const { return m_UsedAndCollectedClears; }
    unsigned GetOrderCount() const { return m_OrderCount; }
    int GetResumedObjective() const { return m_ResumedObjective; }
    unsigned GetGlobalListBuildCount() const { return m_GlobalListBuilds; }

private:
    friend class ProgramSingleton<ObjectiveManager>;
    ObjectiveManager();
    ~ObjectiveManager() = default;

    Objective* LiveObjective(TablePosition position) const;
    void AppendDescription(const Objective& objective);

    ObjectiveTable m_Objectives;
    TablePosition m_Current;
    float m_JumpTarget = kNoObjective;
    RegistrationList m_Registered;
    std::vector<ResourcePtr<ResourceStringTable>> m_CompletedTexts;
    ResourcePtr<ResourceStringTable> m_GlobalObjective;
    double m_TimeElapsed = 0.0;
    float m_SavedCurrentNumber = 0.0f;
    unsigned m_Serial;
    unsigned m_ProcessCount = 0;
    unsigned m_Announcements = 0;
    int m_ResumedObjective = -1;
    unsigned m_ClearCount = 0;
    unsigned m_UsedAndCollectedClears = 0;
    unsigned m_OrderCount = 0;
    unsigned m_GlobalListBuilds = 0;
    std::map<std::string, bool> m_UsedObjects;  // byte-wise name order
    std::set<std::string> m_CollectedItems;
    std::set<std::string> m_RequiredItems;
};

// ObjectiveManager: plays a level to its objectives. It knows every Objective of the level,
// keeps them in ascending order of their "Number", runs exactly one of them, the current one,
// once per frame, and when that one ends chooses the next: a requested jump first, then the
// ended objective's "NextObjective", then the next in Number order. It is made on first use
// and deleted when the session ends, so every level session starts with an empty manager.
//
// Besides the progression it keeps the shared bookkeeping of objectives, usable objects and
// items: the time objectives have run, the global objective and the descriptions of completed
// objectives for the objectives panel, which usable objects an objective waits for and whether
// they have been used, which objective items have been collected, the inventory items that the
// level's usable objects take and, in a multiplayer game, where each of them was used. It
// announces each new objective with a chime and the HUD's banner, hands deaths to the kill
// tallies while an objective runs, and keeps all of this in the quick save.
//
// The manager owns no objective: they are level objects. Each registers itself when built and
// leaves the registration list when destroyed; the objective table may still hold a destroyed
// one until Clear, so every objective is checked alive before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "ai/KillTally.h"
#include "audio/ResourceSound.h"
#include "audio/WatchedPlayable.h"
#include "core/LivePointer.h"
#include "core/ProgramSingleton.h"
#include "objectives/Objective.h"
#include "resources/ResourceStringTable.h"

class CombatEntity;
class PQVariableSet;

class ObjectiveManager : public ProgramSingleton<ObjectiveManager> {
public:
    using ObjectiveTable = std::map<float, Objective*>;
    using TablePosition = ObjectiveTable::iterator;
    using RegistrationList = std::list<Objective*>;
    using RegistrationPosition = RegistrationList::iterator;

    static constexpr float kNoObjective = -1.0f;
    // The sound of a new objective, a global resource.
    static constexpr const char* kNewObjectiveSound = "SndGameObjectiveAdded";
    // The multiplayer game-state record: the collected byte of inventory item i (in name order)
    // at kCollectedOffset + i and its used byte at kUsedOffset + i, room for kRecordItems items.
    static constexpr size_t kRecordItems = 5;
    static constexpr size_t kCollectedOffset = 20;
    static constexpr size_t kUsedOffset = kCollectedOffset + kRecordItems;
    static constexpr size_t kRecordMinimumSize = kUsedOffset + kRecordItems;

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
    // The current objective while it is alive; none otherwise. Inline: every frame and every
    // death of a battle ask it, and a call to an exported function cost as much as the check.
    Objective* GetCurrentObjective() const {
        if (m_Current == m_Objectives.end()) return nullptr;
        return m_CurrentLive.Find(m_Current->second);
    }
    // The table entry of exactly that Number, else the table's end.
    TablePosition FindObjective(float number);
    const ObjectiveTable& GetObjectives() const { return m_Objectives; }
    double GetTimeElapsed() const { return m_TimeElapsed; }
    // The descriptions of the completed objectives that are not designer phases, in order.
    const std::vector<ResourcePtr<ResourceStringTable>>& GetCompletedTexts() const {
        return m_CompletedTexts;
    }
    // A death reaches every live kill tally while an objective is current. Inline, so that a
    // death goes from its caller straight to the tallies' walk.
    void RegisterDeath(const CombatEntity* victim, const CombatEntity* killer) {
        if (GetCurrentObjective()) KillTallyList::RegisterDeath(victim, killer);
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

    // A new objective: the chime (when its sound is loaded) starts again from its beginning,
    // played now and beside the other sounds, and the HUD shows the banner.
    void AnnounceNewObjective();
    unsigned GetAnnouncementCount() const { return m_Announcements; }
    // The chime's playable, made at the first announcement; none before.
    AudioPlayable* GetNewObjectivePlayable() const { return m_NewObjectivePlayable.Get(); }

    // ---- Saved state ----------------------------------------------------------------------
    // The group "ObjectiveManager" in the quick-save data: "CurrentObjective", the used-object
    // table as two lists ("ObjectUseGUID" with an element "Name" per entry, "ObjectUseFlag" with
    // an element "Flag"), "ObjectsCollected", "m_GlobalObjectives" and "m_TimeElapsed".
    static constexpr const char* kQuickSaveGroup = "ObjectiveManager";
    // The group that saves made before held: only the current objective's Number.
    static constexpr const char* kOlderQuickSaveGroup = "QUICKSAVE_ObjectiveManager";
    // Adds both groups to the quick-save data's set; the older one is read, never written.
    void DeclareQuickSave(PQVariableSet& set) const;
    // The state into the group of the set.
    void WriteQuickSave(PQVariableSet& set) const;
    // The group's values back: the saved current Number always; the used objects, the collected
    // items, the order, the global objective and the time only when the two object-use lists
    // are of one length. A set that holds only the older group gives its Number alone.
    void ReadQuickSave(PQVariableSet& set);
    float GetSavedCurrentNumber() const { return m_SavedCurrentNumber; }
    // Empties the objective table and the registration list: no objective is current.
    void Clear();
    // Empties the used-object table and the collected-item set (not the item-used-at table or
    // the inventory items).
    void ClearUsedAndCollected();
    // After a quick load: the objective of the saved Number becomes current and is triggered
    // (none when no objective has it).
    void ResumeCurrentObjective();
    // After a quick load: the completed descriptions, rebuilt from the objectives before the
    // current one.
    void RebuildGlobalObjectives();

    unsigned GetClearCount() const { return m_ClearCount; }
    unsigned GetUsedAndCollectedClearCount() const { return m_UsedAndCollectedClears; }
    unsigned GetOrderCount() const { return m_OrderCount; }
    unsigned GetGlobalListBuildCount() const { return m_GlobalListBuilds; }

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
    const std::set<std::string>& GetCollectedItems() const { return m_CollectedItems; }

    // The items that the level's usable objects take ("InvItem"), by name, in name order.
    void AddInventoryItem(const std::string& itemName) { m_InventoryItems.insert(itemName); }
    const std::set<std::string>& GetInventoryItems() const { return m_InventoryItems; }
    // Multiplayer: the inventory item was used at that usable object (a later use replaces it).
    void SetItemUsedAt(const std::string& itemName, const std::string& objectName) {
        m_ItemUsedAt[itemName] = objectName;
    }
    const std::map<std::string, std::string>& GetItemUsedAt() const { return m_ItemUsedAt; }

    // The multiplayer server's game-state record: for each of the first kRecordItems inventory
    // items in name order, whether it is collected, and whether the usable object it was used at
    // is used. A record shorter than kRecordMinimumSize is left alone.
    void WriteObjectUseState(std::span<uint8_t> record) const;
    // A client applies the server's record: the collected set becomes the items marked in it
    // (each item's model is hidden while collected, shown otherwise), and an object where a
    // marked item was used counts as used. A record shorter than kRecordMinimumSize is ignored.
    void ReadObjectUseState(std::span<const uint8_t> record);

private:
    friend class ProgramSingleton<ObjectiveManager>;
    ObjectiveManager();
    ~ObjectiveManager();

    Objective* LiveObjective(TablePosition position) const;
    void AppendDescription(const Objective& objective);
    // The inventory items the record has room for, in name order.
    std::vector<const std::string*> RecordItems() const;
    // The object where the item was used, when an objective awaits its use; none otherwise.
    const std::string* UsedAtAwaitedObject(const std::string& itemName) const;

    ObjectiveTable m_Objectives;
    TablePosition m_Current;
    // The current objective's live check, asked every frame and at every death of a battle: it
    // holds until some object is deleted.
    mutable LivePointer<Objective> m_CurrentLive;
    float m_JumpTarget = kNoObjective;
    RegistrationList m_Registered;
    ResourcePtr<ResourceStringTable> m_GlobalObjective;
    std::vector<ResourcePtr<ResourceStringTable>> m_CompletedTexts;
    double m_TimeElapsed = 0.0;
    std::map<std::string, bool> m_UsedObjects;  // byte-wise name order
    std::set<std::string> m_CollectedItems;
    std::map<std::string, std::string> m_ItemUsedAt;
    std::set<std::string> m_InventoryItems;
    ResourcePtr<ResourceSound> m_NewObjectiveSound;
    WatchedPlayable m_NewObjectivePlayable;
    float m_SavedCurrentNumber = 0.0f;

    unsigned m_Serial;
    unsigned m_ProcessCount = 0;
    unsigned m_Announcements = 0;
    unsigned m_ClearCount = 0;
    unsigned m_UsedAndCollectedClears = 0;
    unsigned m_OrderCount = 0;
    unsigned m_GlobalListBuilds = 0;
};

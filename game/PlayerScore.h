// A player's score: the campaign totals and one record per single-player level, each record
// holding the level-attack unlock and bests and one death record per creature kind. All three
// are reflected objects written into the profile's file next to the profile and linked by
// object name; a profile owns its score, a score its level records, a record its death records.
//
// Lists of owned objects keep raw pointers; each is checked alive before use, so a record
// destroyed behind its owner's back is passed over rather than followed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Abstract.h"

class EntityDeathRecord : public Abstract {
    PQ_DECLARE_CLASS(EntityDeathRecord)
public:
    EntityDeathRecord();  // as the builder makes it while a file is read
    // For a level record: nice name = kind, toll 0, a free name "DeathRecord_<level>_<kind>_NNNN".
    EntityDeathRecord(const std::string& kind, const std::string& levelName);
    ~EntityDeathRecord() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    const std::string& GetEntityNiceName() const { return m_EntityNiceName; }
    uint32_t GetDeathToll() const { return m_DeathToll; }
    void SetDeathToll(uint32_t toll) { m_DeathToll = toll; }

    // The level record that holds this one; none while unclaimed.
    const Abstract* GetOwner() const { return m_Owner; }
    void SetOwner(const Abstract* owner) { m_Owner = owner; }

private:
    std::string m_EntityNiceName = "UNNAMED RECORD";
    uint32_t m_DeathToll = 0;
    const Abstract* m_Owner = nullptr;
};

class LevelRecord : public Abstract {
    PQ_DECLARE_CLASS(LevelRecord)
public:
    // The creature kinds a new record gets death records for, in order.
    static constexpr int kCreatureKindCount = 20;
    static const char* const kCreatureKinds[kCreatureKindCount];

    LevelRecord();  // as the builder makes it while a file is read
    // For a score: a free object name "LevelRecord_<level>_NNNN", no death records yet.
    explicit LevelRecord(const std::string& levelName);
    ~LevelRecord() override;  // deletes its death records

    void DeclareVariables() override;
    // Plain values in; the death records named by "EntityDeathRecords" are taken only when the
    // record has none yet (the reflect pass runs twice).
    void ReadVariables() override;
    // Plain values out; "EntityDeathRecords" names the death records held.
    void WriteVariables() override;

    void AddDeathRecords();  // one per creature kind, in the kind order
    void AddDeathRecord(const std::string& kind);
    bool FindDeathRecord(const std::string& name) const;
    // The toll of the first death record of that kind, 0 when there is none.
    uint32_t GetDeathToll(const std::string& kind) const;
    EntityDeathRecord* GetDeathRecordOf(const std::string& kind) const;
    // The live death records, in order.
    std::vector<EntityDeathRecord*> GetDeathRecords() const;

    void ResetLevelAttack();
    // Takes the time when it is lower than the best, or when there is no best yet (below 0.01).
    bool UpdateBestTime(float time);
    // Takes the score when it is greater than the best (signed).
    bool UpdateBestScore(int32_t score);

    const std::string& GetLevelName() const { return m_LevelName; }
    float GetBestTime() const { return m_LevelAttackBestTime; }
    int32_t GetBestScore() const { return m_LevelAttackBestScore; }

    // Flags the screens read and write directly.
    bool m_UnlockedForLevelAttack = false;
    bool m_LevelAttackEasyAvailable = true;
    bool m_LevelAttackNormalAvailable = true;
    bool m_LevelAttackHardAvailable = true;

    // Adds every live death record to the set, each after its WriteVariables.
    void CollectSaveObjects(ObjectSet& objects);

    const Abstract* GetOwner() const { return m_Owner; }
    void SetOwner(const Abstract* owner) { m_Owner = owner; }

private:
    void Adopt(EntityDeathRecord* record);

    std::string m_LevelName = "BAD LEVEL RECORD";
    std::vector<EntityDeathRecord*> m_DeathRecords;  // owned
    float m_LevelAttackBestTime = 0.0f;
    int32_t m_LevelAttackBestScore = 0;
    const Abstract* m_Owner = nullptr;
};

// Records by level name as PlayerScore::FindLevelRecord answers (exact and case-sensitive, the
// first record of a name), for a pass that asks for many names: a menu of a long campaign must
// not walk every record once per level. It answers from the records it was given and those
// added since, so it lasts one pass in which no record is destroyed or renamed.
class LevelRecordIndex {
public:
    LevelRecordIndex() = default;
    explicit LevelRecordIndex(std::vector<LevelRecord*> records);

    // Takes a record after the others; a name already held keeps its first record.
    void Add(LevelRecord* record);
    LevelRecord* Find(std::string_view levelName) const;
    // Every record given, in order, those of a repeated name too.
    const std::vector<LevelRecord*>& GetRecords() const { return m_Records; }

private:
    // One flat table (open addressing, linear probing) of the names' first records: a look-up
    // is one hashed probe, the whole table a single allocation rather than a node per record,
    // and a slot's part of the hash settles most mismatches without reading the record.
    struct Slot {
        uint32_t tag = 0;
        uint32_t place = 0;  // the record's place in m_Records plus one; 0 for an empty slot
    };
    void Enter(size_t place, size_t hash);
    void Grow();

    std::vector<LevelRecord*> m_Records;
    std::vector<Slot> m_Slots;
    size_t m_Entered = 0;  // slots in use
};

class PlayerScore : public Abstract {
    PQ_DECLARE_CLASS(PlayerScore)
public:
    // The directory names of the single-player levels followed by the single-player extras, in
    // level-list order. The level list installs it; without it the list is empty.
    using LevelListProvider = std::vector<std::string> (*)();
    static void SetLevelListProvider(LevelListProvider provider);
    static LevelListProvider GetLevelListProvider();

    PlayerScore();  // as the builder makes it while a file is read: "NO PROFILE"
    // For a profile: totals 0, no records, a free object name "PlayerScore_NNNN".
    explicit PlayerScore(const std::string& profileName);
    ~PlayerScore() override;  // deletes its level records

    void DeclareVariables() override;
    // Plain values in; the records named by "LevelRecords" are taken only when the score has
    // none yet. Names of no live, unclaimed LevelRecord are skipped.
    void ReadVariables() override;
    // Plain values out; "LevelRecords" names the records held.
    void WriteVariables() override;

    // Exact, case-sensitive match; none when missing.
    LevelRecord* FindLevelRecord(const std::string& levelName) const;
    bool IsUnlockedForLevelAttack(const std::string& levelName) const;
    void CollectLevelAttackLevels(std::vector<std::string>& names) const;
    // At least one live record is unlocked for level attack.
    bool AnyUnlockedForLevelAttack() const;
    std::vector<LevelRecord*> GetLevelRecords() const;  // the live records, in order
    // The live records, indexed for a pass that finds many of them by name.
    LevelRecordIndex IndexLevelRecords() const { return LevelRecordIndex(GetLevelRecords()); }

    // Gives every level of the level list a record (new ones appended in list order). Records
    // of levels the list does not hold are kept: a level whose description failed to load this
    // time must not lose its records. An empty list changes nothing.
    void SyncLevelRecords();
    void SyncLevelRecords(const std::vector<std::string>& levelDirectories);

    // SyncLevelRecords, then every record and its death records into the set.
    void CollectSaveObjects(ObjectSet& objects);

    const std::string& GetProfileName() const { return m_ProfileName; }
    int32_t m_TotalCampaignScore = 0;
    int32_t m_TotalCampaignBugsKilled = 0;

    // The profile that holds this score; none while unclaimed.
    const Abstract* GetOwner() const { return m_Owner; }
    void SetOwner(const Abstract* owner) { m_Owner = owner; }

private:
    void Adopt(LevelRecord* record);

    std::vector<LevelRecord*> m_LevelRecords;  // owned
    std::string m_ProfileName = "NO PROFILE";
    const Abstract* m_Owner = nullptr;
};

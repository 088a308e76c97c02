// The tuning-data manager: five value sets of the 1,414 tuning values, and lookup by index
// scaled by the current difficulty and level.
#pragma once

#include <cstdint>
#include <string>

#include "packages/tuning/TuningDataUnit.h"

class TuningDataScript;

class TuningDataManager {
public:
    static constexpr int kSetCount = TDSTYPE_NUM;
    static constexpr int kValueCount = 1414;
    static constexpr int kSlotCount = 40;  // slot 0 is never used

    // The current player's difficulty: 0 easy, 1 normal, 2 hard, 3 very hard. The application
    // layer sets this (it knows the player's profile); without a provider, or when the provider
    // has no profile to ask and answers 1, every lookup is at normal difficulty.
    using DifficultyProvider = int (*)();
    static void SetDifficultyProvider(DifficultyProvider provider);
    static DifficultyProvider GetDifficultyProvider();

    // Creates the manager with every default script on first use.
    static TuningDataManager* Instance();
    // The manager if it exists, without creating one.
    static TuningDataManager* Existing();
    // Deletes the manager with all its scripts; the next Instance builds the defaults again.
    static void DestroyInstance();

    // Base value x the current difficulty's multiplier (none at normal) x the level's.
    // An index outside 0 to 1413 gives 0.
    float GetValue(int index) const;
    // GetValue of each index from `first` on, into out[0] to out[count - 1], with the
    // difficulty asked once: a reader of several values each frame asks the profile once.
    void GetValues(int first, int count, float* out) const;
    // The same of the manager Instance gives, for the rules that read tuning as they run.
    static float Value(int index) { return Instance()->GetValue(index); }
    // Grows with every change of a value, of the tables (a unit registered or gone, the manager
    // made or destroyed) and of the difficulty provider; the profile's own difficulty is the
    // provider's answer and is not counted.
    static uint64_t GetChangeCount() { return TuningDataUnit::s_Changes; }

    // Throws the text "DUPLICATE 'TuningDataUnit' REGISTERED\n" (a std::string, as every broken
    // rule of the data model) when the cell is taken, storing nothing. A set or index out of range
    // is refused (false).
    bool RegisterUnit(TuningDataUnit* unit, int set, int index);
    void UnregisterUnit(int set, int index);
    // Deletes any other script in the cell first. A set or slot out of range is refused.
    bool RegisterScript(TuningDataScript* script, int set, int slot);
    void UnregisterScript(int set, int slot);

    // One script of each class for the set, each replacing the one before it.
    void CreateScripts(int set);
    // Back to default level scripts: every level multiplier is 1.0 again.
    void ResetLevelValues();

    // "_GlobalEasy", "_GlobalNormal", "_GlobalHard", "_GlobalVeryHard", "_Level"; empty for a
    // set outside 0 to 4. Needs no manager.
    static std::string GetSetName(int set);

    // Null for an empty cell or out of range.
    TuningDataUnit* GetUnit(int set, int index) const;
    TuningDataScript* GetScript(int set, int slot) const;

private:
    TuningDataManager();
    ~TuningDataManager();
    TuningDataManager(const TuningDataManager&) = delete;
    TuningDataManager& operator=(const TuningDataManager&) = delete;

    TuningDataUnit* m_Units[kSetCount][kValueCount];
    TuningDataScript* m_Scripts[kSetCount][kSlotCount];

    static TuningDataManager* s_Instance;
};

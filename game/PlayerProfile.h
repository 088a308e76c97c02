// PlayerProfile: one player's persistent identity: the profile name, the key and mouse
// bindings, a few control and HUD preferences, the last levels chosen in the level lists, the
// unlocked extras and, through its PlayerScore, the campaign score and per-level records.
// Profiles live outside any game session, so the class derives from Abstract rather than
// GameObject. The profile list owns the loaded profiles; the one at index 0 is the current
// player.
//
// A stored binding is one signed 32-bit value: not above 0 unbound, 1 to 999 a keyboard scan
// code, 1000 + n mouse button n. Each action has a first and a second binding.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Abstract.h"

class PlayerScore;

class PlayerProfile : public Abstract {
    PQ_DECLARE_CLASS(PlayerProfile)
public:
    enum eDifficulty : int32_t {
        DIFFICULTY_EASY = 0,
        DIFFICULTY_NORMAL = 1,
        DIFFICULTY_HARD = 2,
        DIFFICULTY_VERYHARD = 3,  // understood by the tuning lookup; no screen offers it
    };

    // The actions that carry a pair of bindings, in the order of the binding block.
    enum eBindingPair : int {
        BIND_LOOKUP, BIND_LOOKDOWN, BIND_LOOKLEFT, BIND_LOOKRIGHT,
        BIND_MOVEFORWARD, BIND_MOVEBACKWARD, BIND_STRAFELEFT, BIND_STRAFERIGHT,
        BIND_MOVEUP, BIND_MOVEDOWN, BIND_JUMP, BIND_CROUCH,
        BIND_FIREPRIMARY, BIND_FIRESECONDARY, BIND_RELOAD, BIND_GRENADE,
        BIND_NEXTWEAPON, BIND_PREVWEAPON,
        BIND_TORCH, BIND_SHOWINFO, BIND_USE, BIND_QUICKLOAD, BIND_QUICKSAVE,
        BIND_MPCHAT, BIND_MPTEAMCHAT, BIND_TAKESCREENSHOT,
        BIND_PAIR_COUNT
    };
    struct BindingPairInfo {
        const char* name;            // "MoveForward": the variables are "Bind" + name + "1"/"2"
        const char* group;           // "Look", "Move", "Shoot" or "Interact"
        int32_t defaultFirst;        // the second binding defaults to 0
        const char* action;          // the controller action it drives; empty for the session's keys
    };
    static const BindingPairInfo kBindingPairs[BIND_PAIR_COUNT];

    // The binding block: the four Look pairs, invert-mouse, mouse sensitivity, camera shake,
    // the eight Move pairs, the six Shoot pairs, the eight Interact pairs.
    static constexpr int kBindingValueCount = 55;
    // Position of a pair's first binding in the block (the second follows it).
    static int GetBindingSlot(eBindingPair pair);

    // A stored binding, as the controllers read it.
    struct DecodedBinding {
        enum eKind { UNBOUND, KEY, MOUSE_BUTTON } kind = UNBOUND;
        int32_t code = 0;  // the key's scan code, or the mouse button (0 left, 1 right, 2 middle)
    };
    static DecodedBinding DecodeBinding(int32_t value);

    // The answers of CheckProfileName.
    enum eNameCheck {
        NAME_OK = 0,
        NAME_EMPTY,
        NAME_TOO_LONG,       // longer than a file name may be
        NAME_BAD_CHARACTER,  // a separator, '.', a control character or one a file name refuses
    };
    // A profile name becomes a file name in the user's folder. Only names that stay one plain
    // file there, and that the folder listing gives back as a profile, are accepted.
    static eNameCheck CheckProfileName(const std::string& name);

    static constexpr const char* kDefaultName = "UNKNOWN";

    PlayerProfile();
    ~PlayerProfile() override;  // deletes the score and with it every record

    void DeclareVariables() override;
    // Variables to members; "Score" names the profile's score, or a new one is made when it
    // names no PlayerScore that another profile does not already hold.
    void ReadVariables() override;
    void WriteVariables() override;

    // A different name (case-sensitive) is taken with a new, empty score for it.
    void SetProfileName(const std::string& name);
    std::string GetName() const { return m_Name; }

    int32_t GetLanguage() const { return m_Language; }
    void SetLanguage(int32_t language) { m_Language = language; }
    // Set by the difficulty screen before a level and copied from a loaded save; unchecked.
    // Run-time only: never stored in the profile file.
    int32_t GetDifficulty() const { return m_Difficulty; }
    void SetDifficulty(int32_t difficulty) { m_Difficulty = difficulty; }

    std::string GetLastLevelPlayed() const { return m_LastLevelPlayed; }
    void SetLastLevelPlayed(const std::string& level) { m_LastLevelPlayed = level; }
    std::string GetLastLevelAttackLevelPlayed() const { return m_LastLevelAttackLevelPlayed; }
    void SetLastLevelAttackLevelPlayed(const std::string& level) {
        m_LastLevelAttackLevelPlayed = level;
    }
    float GetHUDAlphaModifier() const { return m_HUDAlphaModifier; }
    void SetHUDAlphaModifier(float value) { m_HUDAlphaModifier = value; }
    float GetHUDCrosshairAlphaModifier() const { return m_HUDCrosshairAlphaModifier; }
    void SetHUDCrosshairAlphaModifier(float value) { m_HUDCrosshairAlphaModifier = value; }

    // Bindings by pair: index 0 the first binding, any other the second.
    int32_t GetBind(eBindingPair pair, int index) const;
    void SetBind(eBindingPair pair, int32_t first, int32_t second);
    // The whole block in its stored order.
    const std::array<int32_t, kBindingValueCount>& GetBindingBlock() const { return m_Bindings; }

#define PQ_PROFILE_BIND_ACCESSORS(Pair, Id)                                              \
    int32_t GetBind##Pair(int index) const { return GetBind(Id, index); }                \
    void SetBind##Pair(int32_t first, int32_t second) { SetBind(Id, first, second); }
    PQ_PROFILE_BIND_ACCESSORS(LookUp, BIND_LOOKUP)
    PQ_PROFILE_BIND_ACCESSORS(LookDown, BIND_LOOKDOWN)
    PQ_PROFILE_BIND_ACCESSORS(LookLeft, BIND_LOOKLEFT)
    PQ_PROFILE_BIND_ACCESSORS(LookRight, BIND_LOOKRIGHT)
    PQ_PROFILE_BIND_ACCESSORS(MoveForward, BIND_MOVEFORWARD)
    PQ_PROFILE_BIND_ACCESSORS(MoveBackward, BIND_MOVEBACKWARD)
    PQ_PROFILE_BIND_ACCESSORS(StrafeLeft, BIND_STRAFELEFT)
    PQ_PROFILE_BIND_ACCESSORS(StrafeRight, BIND_STRAFERIGHT)
    PQ_PROFILE_BIND_ACCESSORS(MoveUp, BIND_MOVEUP)
    PQ_PROFILE_BIND_ACCESSORS(MoveDown, BIND_MOVEDOWN)
    PQ_PROFILE_BIND_ACCESSORS(Jump, BIND_JUMP)
    PQ_PROFILE_BIND_ACCESSORS(Crouch, BIND_CROUCH)
    PQ_PROFILE_BIND_ACCESSORS(FirePrimary, BIND_FIREPRIMARY)
    PQ_PROFILE_BIND_ACCESSORS(FireSecondary, BIND_FIRESECONDARY)
    PQ_PROFILE_BIND_ACCESSORS(Reload, BIND_RELOAD)
    PQ_PROFILE_BIND_ACCESSORS(Grenade, BIND_GRENADE)
    PQ_PROFILE_BIND_ACCESSORS(NextWeapon, BIND_NEXTWEAPON)
    PQ_PROFILE_BIND_ACCESSORS(PrevWeapon, BIND_PREVWEAPON)
    PQ_PROFILE_BIND_ACCESSORS(Torch, BIND_TORCH)
    PQ_PROFILE_BIND_ACCESSORS(ShowInfo, BIND_SHOWINFO)
    PQ_PROFILE_BIND_ACCESSORS(Use, BIND_USE)
    PQ_PROFILE_BIND_ACCESSORS(Quickload, BIND_QUICKLOAD)
    PQ_PROFILE_BIND_ACCESSORS(Quicksave, BIND_QUICKSAVE)
    PQ_PROFILE_BIND_ACCESSORS(MPChat, BIND_MPCHAT)
    PQ_PROFILE_BIND_ACCESSORS(MPTeamChat, BIND_MPTEAMCHAT)
    PQ_PROFILE_BIND_ACCESSORS(TakeScreenshot, BIND_TAKESCREENSHOT)
#undef PQ_PROFILE_BIND_ACCESSORS

    int32_t GetInvertMouse() const { return m_Bindings[kInvertMouseSlot]; }
    void SetInvertMouse(int32_t value) { m_Bindings[kInvertMouseSlot] = value; }
    int32_t GetMouseSensitivity() const { return m_Bindings[kMouseSensitivitySlot]; }
    void SetMouseSensitivity(int32_t value) { m_Bindings[kMouseSensitivitySlot] = value; }
    int32_t GetCameraShake() const { return m_Bindings[kCameraShakeSlot]; }
    void SetCameraShake(int32_t value) { m_Bindings[kCameraShakeSlot] = value; }

    // False, with nothing changed, when the id is already unlocked.
    bool UnlockItem(int32_t id);
    // Appends each id not yet unlocked, in order; the number added.
    int UnlockItems(const std::vector<int32_t>& ids);
    const std::vector<int32_t>& GetUnlockedItemIDs() const { return m_UnlockedItemIDs; }
    // Every unlocked id forgotten.
    void ClearUnlockedItems() {
        m_UnlockedItemIDs.clear();
        m_UnlockedItemSet.clear();
    }

    // The score, none until named or read. Callers read and change its totals directly.
    PlayerScore* GetScore() const;
    // A new, empty score for the profile's name when it has none (a profile created under the
    // default name gets none from SetProfileName).
    void EnsureScore();

    // The score (after its WriteVariables) and its records into the set; the caller adds the
    // profile itself.
    void CollectSaveObjects(ObjectSet& objects);

private:
    static constexpr int kInvertMouseSlot = 8;
    static constexpr int kMouseSensitivitySlot = 9;
    static constexpr int kCameraShakeSlot = 10;

    void TakeScore(PlayerScore* score);

    std::string m_Name = kDefaultName;
    int32_t m_Language = 0;
    int32_t m_Difficulty = DIFFICULTY_NORMAL;
    PlayerScore* m_Score = nullptr;  // owned
    std::string m_LastLevelPlayed;
    std::string m_LastLevelAttackLevelPlayed;
    float m_HUDAlphaModifier = 1.0f;
    float m_HUDCrosshairAlphaModifier = 1.0f;
    // The unlocked identifiers, for the test of a repeat: a booking adds thousands at a time, so
    // they sit in one flat table (open addressing, each slot the id plus one, 0 an empty slot,
    // at most half full) instead of a node per id.
    class IdSet {
    public:
        // False when the id is already held. Inline (defined beside the profile's code, its only
        // user): a booking calls it once an id, and a call through the library's export table
        // cost as much as the insert.
        inline bool insert(int32_t id);
        // Room for that many ids in all, so that a booking's ids go in without a rehash.
        void reserve(size_t ids);
        // Each id not yet held goes in and onto the end of added, in order (room for them all
        // made first); the number added. The table's size and count stay in registers through
        // the walk: the appends could otherwise alias them and reload both at every id.
        int insert_all(const std::vector<int32_t>& ids, std::vector<int32_t>& added);
        void clear() {
            m_Slots.clear();
            m_Count = 0;
        }

    private:
        void Grow(size_t slots);
        std::vector<uint64_t> m_Slots;
        size_t m_Count = 0;
    };

    std::vector<int32_t> m_UnlockedItemIDs;
    IdSet m_UnlockedItemSet;
    std::array<int32_t, kBindingValueCount> m_Bindings{};
};

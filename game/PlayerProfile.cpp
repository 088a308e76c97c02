/*
 * Keeps a player's settings, key bindings, unlocked items and score, and moves them in and out of
 * a variable set. Most values are bound to fields, which Store fills from the variables and Fetch
 * writes back; the unlocked ids and the score reference are copied by hand. Bindings sit in one
 * flat array reached through GetBindingSlot, so the pair enum, the binding table and the slot
 * layout must agree. Unlocked ids are held twice, in a list that keeps their order and in a hash
 * set that answers membership, and a change must reach both. The score is a separate registered
 * object that the profile owns and deletes.
 */
#include "game/PlayerProfile.h"

#include <algorithm>
#include <bit>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/BoundVariable.h"
#include "game/PlayerScore.h"
#include "ai/ScoreValues.h"

PQ_REGISTER_BUILDER(PlayerProfile);

namespace {

constexpr char kProfileGroup[] = "Profile";
constexpr char kScoreVariable[] = "Score";
constexpr char kUnlockedVariable[] = "UnlockedItemIDs";
// Values from this one up are mouse buttons.
constexpr int32_t kMouseButtonBase = 1000;
// The longest file name the user's folder holds.
constexpr size_t kMaxNameBytes = 255;

}  // namespace

// Indexed by eBindingPair. Pairs of one group must stay adjacent, because DeclareVariables starts
// a new variable set whenever the group name changes. The number is the default first binding: 0
// for none, below 1000 a key, from 1000 a mouse button.
const PlayerProfile::BindingPairInfo PlayerProfile::kBindingPairs[BIND_PAIR_COUNT] = {
    {"LookUp", "Look", 0, "ACTION_LOOKUP"},
    {"LookDown", "Look", 0, "ACTION_LOOKDOWN"},
    {"LookLeft", "Look", 0, "ACTION_LOOKLEFT"},
    {"LookRight", "Look", 0, "ACTION_LOOKRIGHT"},
    {"MoveForward", "Move", 17, "ACTION_MOVEFORWARD"},    // W
    {"MoveBackward", "Move", 31, "ACTION_MOVEBACKWARD"},  // S
    {"StrafeLeft", "Move", 30, "ACTION_STRAFELEFT"},      // A
    {"StrafeRight", "Move", 32, "ACTION_STRAFERIGHT"},    // D
    {"MoveUp", "Move", 16, "ACTION_MOVEUP"},              // Q
    {"MoveDown", "Move", 44, "ACTION_MOVEDOWN"},          // Z
    {"Jump", "Move", 57, "ACTION_JUMP"},                  // Space
    {"Crouch", "Move", 46, "ACTION_DUCK"},                 // C
    {"FirePrimary", "Shoot", 1000, "ACTION_FIREPRIMARY"},      // left mouse button
    {"FireSecondary", "Shoot", 1001, "ACTION_FIRESECONDARY"},  // right mouse button
    {"Reload", "Shoot", 19, "ACTION_RELOAD"},                  // R
    {"Grenade", "Shoot", 34, "ACTION_GRENADE"},                // G
    {"NextWeapon", "Shoot", 27, "ACTION_NEXTWEAPON"},          // ]
    {"PrevWeapon", "Shoot", 26, "ACTION_PREVWEAPON"},          // [
    {"Torch", "Interact", 33, "ACTION_TOGGLETORCH"},           // F
    {"ShowInfo", "Interact", 15, "ACTION_SHOWINFO"},           // Tab
    {"Use", "Interact", 18, "ACTION_USEITEM"},                 // E
    {"Quickload", "Interact", 67, ""},                         // F9, read by the session
    {"Quicksave", "Interact", 63, ""},                         // F5, read by the session
    {"MPChat", "Interact", 20, "ACTION_MPCHAT"},               // T
    {"MPTeamChat", "Interact", 21, "ACTION_MPTEAMCHAT"},       // Y
    {"TakeScreenshot", "Interact", 87, "ACTION_TAKESCREENSHOT"},  // F11
};

// Each pair takes two neighbouring slots. LookRight, pair 3, has slots 6 and 7, the single values
// take 8 to 10, and MoveForward, pair 4, starts at 11.
int PlayerProfile::GetBindingSlot(eBindingPair pair) {
    // The three single Look values sit between the Look pairs and the Move pairs.
    return pair <= BIND_LOOKRIGHT ? 2 * pair : 2 * pair + 3;
}

// 1001 decodes to mouse button 1 and 57 to key 57. Zero and negative values leave the result as
// constructed.
PlayerProfile::DecodedBinding PlayerProfile::DecodeBinding(int32_t value) {
    DecodedBinding decoded;
    if (value >= kMouseButtonBase) {
        decoded.kind = DecodedBinding::MOUSE_BUTTON;
        decoded.code = value - kMouseButtonBase;
    } else if (value > 0) {
        decoded.kind = DecodedBinding::KEY;
        decoded.code = value;
    }
    return decoded;
}

PlayerProfile::eNameCheck PlayerProfile::CheckProfileName(const std::string& name) {
    if (name.empty()) return NAME_EMPTY;
    // The length is counted in bytes, so a UTF-8 letter outside ASCII uses up more than one.
    if (name.size() > kMaxNameBytes) return NAME_TOO_LONG;
    // Refusing the dot also rules out the folder names "." and "..".
    static const std::string kRefused = "/\\:*?\"<>|.";
    // The byte is taken as unsigned: as a signed char, 0x80 and above would be negative, count as
    // below 0x20 and refuse every non-ASCII letter.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || kRefused.find(static_cast<char>(c)) != std::string::npos)
            return NAME_BAD_CHARACTER;
    }
    return NAME_OK;
}

PlayerProfile::PlayerProfile() : Abstract(false) {
    for (int pair = 0; pair < BIND_PAIR_COUNT; ++pair)
        m_Bindings[GetBindingSlot(static_cast<eBindingPair>(pair))] = kBindingPairs[pair].defaultFirst;
    m_Bindings[kInvertMouseSlot] = 0;
    m_Bindings[kMouseSensitivitySlot] = 5;
    m_Bindings[kCameraShakeSlot] = 1;
    ScoreValues::Instance();
}

PlayerProfile::~PlayerProfile() {
    // GetScore gives null for a score that is already gone, and deleting null does nothing.
    delete GetScore();
    m_Score = nullptr;
    m_UnlockedItemIDs.clear();
    m_UnlockedItemSet.clear();
}

void PlayerProfile::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();

    auto* profile = new PQVariableSet(kProfileGroup);
    set->Add(profile);
    AddBoundVariable(profile, "Name", &m_Name);
    AddBoundVariable(profile, "Language", &m_Language);
    AddBoundVariable(profile, "LastLevelPlayed", &m_LastLevelPlayed);
    AddBoundVariable(profile, "LastLevelAttackLevelPlayed", &m_LastLevelAttackLevelPlayed);
    AddBoundVariable(profile, "HUDAlphaModifier", &m_HUDAlphaModifier);
    AddBoundVariable(profile, "HUDCrosshairAlphaModifier", &m_HUDCrosshairAlphaModifier);
    profile->Add(new PQVariableAbstractRef(kScoreVariable));
    profile->Add(new PQVariableListInt(kUnlockedVariable));

    PQVariableSet* group = nullptr;
    for (int pair = 0; pair < BIND_PAIR_COUNT; ++pair) {
        const BindingPairInfo& info = kBindingPairs[pair];
        // The first pair opens a group, and so does each change of group name along the table.
        if (!group || group->GetName() != info.group) {
            group = new PQVariableSet(info.group);
            set->Add(group);
        }
        const int slot = GetBindingSlot(static_cast<eBindingPair>(pair));
        const std::string base = std::string("Bind") + info.name;
        // Jump, for example, yields BindJump1 and BindJump2. These names identify the values in a
        // stored profile, so a renamed one no longer matches older data.
        AddBoundVariable(group, base + "1", &m_Bindings[slot]);
        AddBoundVariable(group, base + "2", &m_Bindings[slot + 1]);
        // The group is still Look at this point, so the three single values land there, after its
        // last pair.
        if (pair == BIND_LOOKRIGHT) {
            AddBoundVariable(group, "InvertMouse", &m_Bindings[kInvertMouseSlot]);
            AddBoundVariable(group, "MouseSensitivity", &m_Bindings[kMouseSensitivitySlot]);
            AddBoundVariable(group, "CameraShake", &m_Bindings[kCameraShakeSlot]);
        }
    }
    WriteVariables();
}

void PlayerProfile::ReadVariables() {
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* profile = set->FindAs<PQVariableSet>(kProfileGroup);
    // Without such a list the ids already held are kept; with one they are replaced.
    if (auto* list = profile ? profile->FindAs<PQVariableListInt>(kUnlockedVariable) : nullptr) {
        m_UnlockedItemIDs.clear();
        m_UnlockedItemSet.clear();
        for (size_t i = 0; i < list->GetCount(); ++i) {
            m_UnlockedItemIDs.push_back(list->At(i).Get());
            m_UnlockedItemSet.insert(m_UnlockedItemIDs.back());
        }
    }
    // Must come before the score is handled: it fills m_Name, after which a new score is named.
    set->Store();

    auto* reference = profile ? profile->FindAs<PQVariableAbstractRef>(kScoreVariable) : nullptr;
    PlayerScore* score = nullptr;
    if (reference) {
        score = reference->GetTargetAs<PlayerScore>();
        // An unresolved reference may still carry a name, which is then looked up among the
        // registered objects.
        if (!score)
            score = dynamic_cast<PlayerScore*>(
                ObjectRegistry::Instance().FindByName(reference->GetKeptName()));
    }
    // A score another profile holds is not taken: two owners would both delete it.
    if (score && score->GetOwner() && score->GetOwner() != this) score = nullptr;
    // Reading therefore leaves the profile with a score, whether or not the stored one was found.
    if (!score) {
        score = new PlayerScore(m_Name);
        // The second reflect pass then finds the new score rather than making another.
        if (reference) reference->Set(score, true);
    }
    TakeScore(score);
}

void PlayerProfile::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    auto* profile = set->FindAs<PQVariableSet>(kProfileGroup);
    if (auto* list = profile ? profile->FindAs<PQVariableListInt>(kUnlockedVariable) : nullptr) {
        list->Clear();
        // Append takes text, hence the conversion of each id.
        for (int32_t id : m_UnlockedItemIDs) list->Append(std::to_string(id), true);
    }
    set->Fetch();
    if (auto* reference = profile ? profile->FindAs<PQVariableAbstractRef>(kScoreVariable) : nullptr)
        reference->Set(GetScore(), true);
}

void PlayerProfile::TakeScore(PlayerScore* score) {
    // The old score is fetched before m_Score is overwritten, and deleted last. Passing the score
    // already held deletes nothing; passing null just drops the old one.
    PlayerScore* old = GetScore();
    m_Score = score;
    if (score) score->SetOwner(this);
    if (old && old != score) delete old;
}

PlayerScore* PlayerProfile::GetScore() const {
    // The pointer may outlive its object, so it is looked up among the live objects and must not
    // be used directly.
    return ObjectRegistry::Instance().FindLiveAs<PlayerScore>(m_Score);
}

void PlayerProfile::EnsureScore() {
    if (!GetScore()) TakeScore(new PlayerScore(m_Name));
}

void PlayerProfile::SetProfileName(const std::string& name) {
    // An unchanged name keeps the score. A new name discards it and starts a fresh one.
    if (name == m_Name) return;
    m_Name = name;
    TakeScore(new PlayerScore(name));
}

int32_t PlayerProfile::GetBind(eBindingPair pair, int index) const {
    // An invalid pair reads as 0, the value of an empty binding. Below, index 0 picks the first
    // binding and any other index the second.
    if (pair < 0 || pair >= BIND_PAIR_COUNT) return 0;
    return m_Bindings[GetBindingSlot(pair) + (index == 0 ? 0 : 1)];
}

void PlayerProfile::SetBind(eBindingPair pair, int32_t first, int32_t second) {
    if (pair < 0 || pair >= BIND_PAIR_COUNT) return;
    const int slot = GetBindingSlot(pair);
    m_Bindings[slot] = first;
    m_Bindings[slot + 1] = second;
}

namespace {

// Ids are mostly numbered in runs: neighbours keep neighbouring slots (the table is walked in
// order as a run is added), and the high half is folded in so that ids far apart spread too.
size_t SlotOf(uint64_t key, size_t mask) { return size_t(key ^ (key >> 16) ^ (key >> 32)) & mask; }

}  // namespace

bool PlayerProfile::IdSet::insert(int32_t id) {
    // Keeps the table at most half full: 8 ids fit in 16 slots, and the ninth, 18 being more than
    // 16, doubles it to 32. Sizes stay powers of two, which the mask relies on.
    if ((m_Count + 1) * 2 > m_Slots.size()) Grow(std::max<size_t>(16, m_Slots.size() * 2));
    // Zero marks an empty slot, so keys are shifted by one: id 0 becomes 1. The 64-bit type keeps
    // id -1 from wrapping to zero, as it becomes 4294967296.
    const uint64_t key = uint64_t(uint32_t(id)) + 1;
    const size_t mask = m_Slots.size() - 1;
    // Probing moves to the next slot and wraps at the end. It stops because a half-empty table has
    // a free slot.
    for (size_t slot = SlotOf(key, mask);; slot = (slot + 1) & mask) {
        if (m_Slots[slot] == key) return false;
        if (m_Slots[slot] == 0) {
            m_Slots[slot] = key;
            ++m_Count;
            return true;
        }
    }
}

void PlayerProfile::IdSet::reserve(size_t ids) {
    if (ids * 2 <= m_Slots.size()) return;
    // Rounded up to a power of two: 100 ids need 200 slots and get 256.
    Grow(std::bit_ceil(std::max<size_t>(16, ids * 2)));
}

int PlayerProfile::IdSet::insert_all(const std::vector<int32_t>& ids, std::vector<int32_t>& added) {
    // Room for all ids is made first, so the table does not move and the pointer and mask below
    // stay valid. With no ids and no table the mask wraps around, but the loop never uses it.
    reserve(m_Count + ids.size());
    uint64_t* const slots = m_Slots.data();
    const size_t mask = m_Slots.size() - 1;
    size_t count = m_Count;
    for (int32_t id : ids) {
        const uint64_t key = uint64_t(uint32_t(id)) + 1;
        size_t slot = SlotOf(key, mask);
        while (slots[slot] != 0 && slots[slot] != key) slot = (slot + 1) & mask;
        // Also catches repeats within the input: 5, 5, 7 on an empty set adds 5 and 7 and returns
        // 2.
        if (slots[slot] == key) continue;
        slots[slot] = key;
        ++count;
        added.push_back(id);
    }
    const int inserted = int(count - m_Count);
    m_Count = count;
    return inserted;
}

void PlayerProfile::IdSet::Grow(size_t slots) {
    std::vector<uint64_t> old(slots, 0);
    // After the swap the member is the new empty table and old holds the keys.
    old.swap(m_Slots);
    const size_t mask = m_Slots.size() - 1;
    for (uint64_t key : old) {
        if (key == 0) continue;
        // The home slot depends on the table size, so each key is placed anew: key 17 goes from
        // slot 1 of 16 to slot 17 of 32. Keys are unique, so no comparison is needed.
        size_t slot = SlotOf(key, mask);
        while (m_Slots[slot] != 0) slot = (slot + 1) & mask;
        m_Slots[slot] = key;
    }
}

bool PlayerProfile::UnlockItem(int32_t id) {
    // The set decides first, so an id already unlocked is not listed again.
    if (!m_UnlockedItemSet.insert(id)) return false;
    m_UnlockedItemIDs.push_back(id);
    return true;
}

int PlayerProfile::UnlockItems(const std::vector<int32_t>& ids) {
    // With this room reserved, the appends in insert_all cannot reallocate the list midway, before
    // the set's count is written back.
    m_UnlockedItemIDs.reserve(m_UnlockedItemIDs.size() + ids.size());
    return m_UnlockedItemSet.insert_all(ids, m_UnlockedItemIDs);
}

void PlayerProfile::CollectSaveObjects(ObjectSet& objects) {
    PlayerScore* score = GetScore();
    if (!score) return;
    // Brings the score's variables up to date before it joins the objects to save; the score then
    // adds its own.
    score->WriteVariables();
    objects.Add(score);
    score->CollectSaveObjects(objects);
}

/*
 * Keeps an ordered list of bindings for each action and answers a query with the first non-zero
 * value among them. Bindings built here pass through Adopt, which has them register with the
 * controller and gives up its own hold once they have. Two sources fill the lists: the default
 * table, which skips actions that already have an entry, and a player profile, which adds to
 * whatever is there. The manager keeps its controllers as raw pointers and looks each one up in
 * the object registry before using or deleting it. A static initializer gives the profile list the
 * function that rebuilds controller 0.
 */
#include "app/GameController.h"

#include "app/AppGame.h"
#include "app/ProfileList.h"
#include "app/input/DirectInput.h"
#include "core/Builder.h"
#include "game/PlayerProfile.h"
#include "platform/os/Os.h"

PQ_REGISTER_BUILDER(GameController);

namespace {

// One row of the default table: the action and its input.
struct DefaultRow {
    // The kind decides how the code is read: 1 is the Y axis in an AXIS row but the second mouse
    // button in a BUTTON row.
    eGameAction action;
    enum eKind { AXIS, BUTTON, KEY } kind;
    int32_t code;  // the axis, the button or the scan code
};

// One row per action: SetDefaultBindings skips an action that has an entry, so a second row for
// the same action would be passed over once the first had bound it. ACTION_LOOKDOWN and
// ACTION_LOOKRIGHT have no row; GetDescriptions names the mouse axis for them.
constexpr DefaultRow kDefaultRows[] = {
    {ACTION_LOOKUP, DefaultRow::AXIS, GameController::AXIS_Y},
    {ACTION_LOOKLEFT, DefaultRow::AXIS, GameController::AXIS_X},
    {ACTION_WEAPONSHIFT, DefaultRow::AXIS, GameController::AXIS_Z},
    {ACTION_FIREPRIMARY, DefaultRow::BUTTON, 0},
    {ACTION_FIRESECONDARY, DefaultRow::BUTTON, 1},
    {ACTION_RELOAD, DefaultRow::KEY, 19},        // R
    {ACTION_MOVEFORWARD, DefaultRow::KEY, 17},   // W
    {ACTION_MOVEBACKWARD, DefaultRow::KEY, 31},  // S
    {ACTION_STRAFELEFT, DefaultRow::KEY, 30},    // A
    {ACTION_STRAFERIGHT, DefaultRow::KEY, 32},   // D
    {ACTION_MOVEUP, DefaultRow::KEY, 16},        // Q
    {ACTION_MOVEDOWN, DefaultRow::KEY, 44},      // Z
    {ACTION_JUMP, DefaultRow::KEY, 57},          // Space
    {ACTION_DUCK, DefaultRow::KEY, 46},          // C
    {ACTION_TURBOBOOTS, DefaultRow::KEY, 78},    // keypad plus
    {ACTION_WEAPON1, DefaultRow::KEY, 2},
    {ACTION_WEAPON2, DefaultRow::KEY, 3},
    {ACTION_WEAPON3, DefaultRow::KEY, 4},
    {ACTION_WEAPON4, DefaultRow::KEY, 5},
    {ACTION_WEAPON5, DefaultRow::KEY, 6},
    {ACTION_WEAPON6, DefaultRow::KEY, 7},
    {ACTION_WEAPON7, DefaultRow::KEY, 8},
    {ACTION_WEAPON8, DefaultRow::KEY, 9},
    {ACTION_WEAPON9, DefaultRow::KEY, 10},
    {ACTION_WEAPON0, DefaultRow::KEY, 11},
    {ACTION_PREVWEAPON, DefaultRow::KEY, 26},   // [
    {ACTION_NEXTWEAPON, DefaultRow::KEY, 27},   // ]
    {ACTION_GRENADE, DefaultRow::KEY, 34},      // G
    {ACTION_TOGGLETORCH, DefaultRow::KEY, 20},  // T
    {ACTION_LAUNCHMENU, DefaultRow::KEY, 25},   // P
    {ACTION_USEITEM, DefaultRow::KEY, 18},      // E
    {ACTION_SHOWINFO, DefaultRow::KEY, 15},     // Tab
};

// The profile pairs that become actions, in the order they are applied, split where the fixed
// weapon keys go in.
struct ProfileRow {
    PlayerProfile::eBindingPair pair;
    eGameAction action;
};

// Each pair supplies up to two inputs for its action. An action with no row in either profile
// table, such as ACTION_TURBOBOOTS or ACTION_LAUNCHMENU, gets nothing from a profile.
constexpr ProfileRow kProfileRowsBeforeWeapons[] = {
    {PlayerProfile::BIND_LOOKUP, ACTION_LOOKUP},
    {PlayerProfile::BIND_LOOKDOWN, ACTION_LOOKDOWN},
    {PlayerProfile::BIND_LOOKLEFT, ACTION_LOOKLEFT},
    {PlayerProfile::BIND_LOOKRIGHT, ACTION_LOOKRIGHT},
    {PlayerProfile::BIND_MOVEFORWARD, ACTION_MOVEFORWARD},
    {PlayerProfile::BIND_MOVEBACKWARD, ACTION_MOVEBACKWARD},
    {PlayerProfile::BIND_STRAFELEFT, ACTION_STRAFELEFT},
    {PlayerProfile::BIND_STRAFERIGHT, ACTION_STRAFERIGHT},
    {PlayerProfile::BIND_MOVEUP, ACTION_MOVEUP},
    {PlayerProfile::BIND_MOVEDOWN, ACTION_MOVEDOWN},
    {PlayerProfile::BIND_JUMP, ACTION_JUMP},
    {PlayerProfile::BIND_CROUCH, ACTION_DUCK},
    {PlayerProfile::BIND_FIREPRIMARY, ACTION_FIREPRIMARY},
    {PlayerProfile::BIND_FIRESECONDARY, ACTION_FIRESECONDARY},
    {PlayerProfile::BIND_RELOAD, ACTION_RELOAD},
};

constexpr ProfileRow kProfileRowsAfterWeapons[] = {
    {PlayerProfile::BIND_PREVWEAPON, ACTION_PREVWEAPON},
    {PlayerProfile::BIND_NEXTWEAPON, ACTION_NEXTWEAPON},
    {PlayerProfile::BIND_GRENADE, ACTION_GRENADE},
    {PlayerProfile::BIND_TORCH, ACTION_TOGGLETORCH},
    {PlayerProfile::BIND_USE, ACTION_USEITEM},
    {PlayerProfile::BIND_SHOWINFO, ACTION_SHOWINFO},
    {PlayerProfile::BIND_MPCHAT, ACTION_MPCHAT},
    {PlayerProfile::BIND_MPTEAMCHAT, ACTION_MPTEAMCHAT},
    {PlayerProfile::BIND_TAKESCREENSHOT, ACTION_TAKESCREENSHOT},
};

// The main-row keys 1 to 9 and 0 (scan codes 2 to 11) always choose the weapons.
constexpr int32_t kFirstWeaponKey = 2;
// The last key is 2 + 10 - 1 = 11, the 0 key.
constexpr int kWeaponKeyCount = 10;

}  // namespace

// ---- GameController ----------------------------------------------------------------------------

GameController::GameController(DIDevice* mouse, DIDevice* keyboard)
    : Abstract(false), m_Mouse(mouse), m_Keyboard(keyboard) {}

// Bindings made here were given a pointer to this controller, so they are deleted while its
// members still exist.
GameController::~GameController() {
    ClearBindings();
}

// A controller read from text joins the manager's list here; the flag keeps a repeated read from
// asking for it again.
void GameController::ReadVariables() {
    if (!m_Registered) ControllerManager::Instance().Register(this);
}

// The pointer is into m_Entries, so it is good only until an entry is added or the list is
// cleared. Null means the action has no entry, which differs from an entry whose list has become
// empty.
GameController::ActionEntry* GameController::FindEntry(eGameAction action) {
    for (ActionEntry& entry : m_Entries)
        if (entry.action == action) return &entry;
    return nullptr;
}

const GameController::ActionEntry* GameController::FindEntry(eGameAction action) const {
    for (const ActionEntry& entry : m_Entries)
        if (entry.action == action) return &entry;
    return nullptr;
}

void GameController::AddBinding(eGameAction action, ControllerAction* binding) {
    if (!binding) return;
    ActionEntry* entry = FindEntry(action);
    if (!entry) {
        m_Entries.push_back(ActionEntry{action, {}});
        // Taken again after push_back, which may have moved the entries.
        entry = &m_Entries.back();
    }
    entry->bindings.emplace_back(binding);
}

// Answers are not added up or compared: bindings answering 0, 5 and 9 give 5, and the third is not
// asked. The order in which bindings were added is therefore their priority, and a negative answer
// also ends the search.
int32_t GameController::NotifyAction(eGameAction action, int32_t queryKind) const {
    for (const ActionEntry& entry : m_Entries) {
        if (entry.action != action) continue;
        for (const auto& binding : entry.bindings)
            if (const int32_t value = binding->GetValue(queryKind); value != 0) return value;
    }
    return 0;
}

// While Register runs, the unique_ptr still owns the binding, and a controller that accepts it
// owns it too. The release must therefore follow at once, or the binding would be deleted twice. A
// refused binding is deleted when the parameter goes out of scope.
void GameController::Adopt(std::unique_ptr<ControllerAction> binding) {
    ControllerAction* raw = binding.get();
    raw->Register();
    // Registered, the controller holds it; otherwise nobody does.
    if (raw->IsRegistered()) binding.release();
}

void GameController::AddKeyboardBinding(int32_t scanCode, eGameAction action) {
    if (scanCode < 0 || scanCode > kMaxBindingScanCode) return;
    Adopt(std::make_unique<ControllerActionKeyboard>(scanCode, m_Keyboard, action, this));
}

void GameController::AddMouseButtonBinding(int32_t button, eGameAction action) {
    // The limit comes from the current mouse on each call: with three buttons, 0 to 2 pass and 3
    // is dropped without a message.
    if (button < 0 || button >= ControllerActionMouseButton::ButtonCount(m_Mouse)) return;
    Adopt(std::make_unique<ControllerActionMouseButton>(button, m_Mouse, action, this));
}

void GameController::AddMouseAxisBinding(int32_t axis, eGameAction action) {
    switch (axis) {
        case AXIS_X:
            Adopt(std::make_unique<ControllerActionMouseAxisX>(m_Mouse, action, this, false));
            break;
        case AXIS_Y:
            Adopt(std::make_unique<ControllerActionMouseAxisY>(m_Mouse, action, this, false));
            break;
        case AXIS_Z:
            Adopt(std::make_unique<ControllerActionMouseAxisZ>(m_Mouse, action, this, false));
            break;
        default:
            break;
    }
}

// By the header's code ranges, 17 becomes the key with scan code 17 and 1001 becomes mouse button
// 1. A decoded kind that is neither a key nor a button adds nothing, which is how an unset half of
// a pair passes through.
void GameController::AddProfileCode(int32_t code, eGameAction action) {
    const PlayerProfile::DecodedBinding decoded = PlayerProfile::DecodeBinding(code);
    if (decoded.kind == PlayerProfile::DecodedBinding::KEY)
        AddKeyboardBinding(decoded.code, action);
    if (decoded.kind == PlayerProfile::DecodedBinding::MOUSE_BUTTON)
        AddMouseButtonBinding(decoded.code, action);
}

void GameController::AddProfileBindings(int32_t code1, int32_t code2, eGameAction action) {
    AddProfileCode(code1, action);
    AddProfileCode(code2, action);
}

// Only missing actions are filled in, so bindings already present survive. An entry emptied by one
// of the remove methods still counts as present and gets no default back; ResetBindings clears
// first and so restores the whole table.
void GameController::SetDefaultBindings() {
    for (const DefaultRow& row : kDefaultRows) {
        if (HasAction(row.action)) continue;
        switch (row.kind) {
            case DefaultRow::AXIS:
                AddMouseAxisBinding(row.code, row.action);
                break;
            case DefaultRow::BUTTON:
                AddMouseButtonBinding(row.code, row.action);
                break;
            case DefaultRow::KEY:
                AddKeyboardBinding(row.code, row.action);
                break;
        }
    }
}

void GameController::ApplyProfileBindings(const PlayerProfile& profile) {
    // The axes go in first, so on a cleared controller the mouse is asked before the profile's own
    // inputs for ACTION_LOOKUP and ACTION_LOOKLEFT.
    AddMouseAxisBinding(AXIS_Y, ACTION_LOOKUP);
    AddMouseAxisBinding(AXIS_X, ACTION_LOOKLEFT);
    AddMouseAxisBinding(AXIS_Z, ACTION_WEAPONSHIFT);
    for (const ProfileRow& row : kProfileRowsBeforeWeapons)
        AddProfileBindings(profile.GetBind(row.pair, 0), profile.GetBind(row.pair, 1), row.action);
    // The cast needs ten consecutive action values from ACTION_WEAPON1 on: i = 0 binds key 2 to
    // it, and i = 9 binds key 11 to the value nine higher, which the default table calls
    // ACTION_WEAPON0.
    for (int i = 0; i < kWeaponKeyCount; ++i)
        AddKeyboardBinding(kFirstWeaponKey + i, static_cast<eGameAction>(ACTION_WEAPON1 + i));
    for (const ProfileRow& row : kProfileRowsAfterWeapons)
        AddProfileBindings(profile.GetBind(row.pair, 0), profile.GetBind(row.pair, 1), row.action);
}

// Drops the entries themselves and not just their bindings, so HasAction turns false and the
// default table applies in full again. Pointers to bindings obtained earlier, such as those passed
// on by CollectBindings, dangle afterwards.
void GameController::ClearBindings() {
    m_Entries.clear();
}

void GameController::ResetBindings() {
    ClearBindings();
    SetDefaultBindings();
}

void GameController::RemoveBindingsByCode(int32_t inputCode) {
    for (ActionEntry& entry : m_Entries) {
        for (auto it = entry.bindings.begin(); it != entry.bindings.end(); ++it) {
            if ((*it)->GetInputCode() == inputCode) {
                entry.bindings.erase(it);
                // The erase invalidates the iterator, so the scan of this entry must stop; the
                // outer loop goes on, since one input may serve several actions.
                break;
            }
        }
    }
}

void GameController::RemoveBindingByDescription(const std::string& description,
                                                eGameAction action) {
    // Both directions of an axis are guarded, because GetDescriptions lists the axis text under
    // all four look actions. The refusal comes before the lookup, so the warning appears even if
    // the action has no entry.
    const bool lookY = (action == ACTION_LOOKUP || action == ACTION_LOOKDOWN) &&
                       description == kMouseAxisYDescription;
    const bool lookX = (action == ACTION_LOOKLEFT || action == ACTION_LOOKRIGHT) &&
                       description == kMouseAxisXDescription;
    if (lookY || lookX) {
        plat::ShowMessageBox("Warning", "Cannot remove Mouse Look");
        return;
    }
    if (action == ACTION_WEAPONSHIFT && description == kMouseAxisZDescription) {
        plat::ShowMessageBox("Warning", "Cannot remove Weapon Shift from Mouse Wheel");
        return;
    }
    ActionEntry* entry = FindEntry(action);
    if (!entry) return;
    for (auto it = entry->bindings.begin(); it != entry->bindings.end(); ++it) {
        if ((*it)->GetDescription() == description) {
            entry->bindings.erase(it);
            return;
        }
    }
}

void GameController::GetDescriptions(eGameAction action, std::vector<std::string>& out) const {
    if (const ActionEntry* entry = FindEntry(action))
        for (const auto& binding : entry->bindings) out.push_back(binding->GetDescription());
    if (action == ACTION_LOOKDOWN)
        out.push_back(kMouseAxisYDescription);
    else if (action == ACTION_LOOKRIGHT)
        out.push_back(kMouseAxisXDescription);
    else if (out.empty())
        out.push_back("NONE");
}

// Affects only bindings made from now on. Without an application both devices become null rather
// than keeping the old pointers.
void GameController::RefreshDevices() {
    if (AppGame* app = AppGame::FindInstance()) {
        m_Mouse = app->GetMouse();
        m_Keyboard = app->GetKeyboard();
    } else {
        m_Mouse = m_Keyboard = nullptr;
    }
}

// True for an entry whose bindings have all been removed; GetBindingCount tells the two cases
// apart.
bool GameController::HasAction(eGameAction action) const {
    return FindEntry(action) != nullptr;
}

int32_t GameController::GetBindingCount(eGameAction action) const {
    const ActionEntry* entry = FindEntry(action);
    return entry ? static_cast<int32_t>(entry->bindings.size()) : 0;
}

void GameController::CollectBindings(ObjectSet& objects) {
    for (ActionEntry& entry : m_Entries) {
        for (auto& binding : entry.bindings) {
            // Variables are written before the binding joins the set. The set is given a plain
            // pointer, and the controller stays the owner.
            binding->WriteVariables();
            objects.Add(binding.get());
        }
    }
}

// ---- ControllerManager -------------------------------------------------------------------------

ControllerManager::~ControllerManager() {
    Clear();
}

// A stored pointer may belong to a controller deleted elsewhere, so the registry is asked before
// it is handed out. A dead controller keeps its place in the list, and the positions of the others
// do not shift.
GameController* ControllerManager::GetController(size_t index) const {
    if (index >= m_Controllers.size()) return nullptr;
    return ObjectRegistry::Instance().FindLiveAs<GameController>(m_Controllers[index]);
}

// The flag keeps a controller from being listed twice. The pointer must come from new, because
// Clear deletes it.
void ControllerManager::Register(GameController* controller) {
    if (!controller || controller->IsRegistered()) return;
    m_Controllers.push_back(controller);
    controller->SetRegistered(true);
}

void ControllerManager::Clear() {
    std::vector<GameController*> controllers;
    // The list is emptied before the first delete, so code that runs during a deletion finds no
    // half-deleted controllers in the manager.
    controllers.swap(m_Controllers);
    // A controller someone else already deleted is not deleted twice.
    for (GameController* controller : controllers)
        delete ObjectRegistry::Instance().FindLiveAs<GameController>(controller);
}

void ControllerManager::CreateDefaultControllers() {
    Clear();
    AppGame* app = AppGame::FindInstance();
    DIDevice* mouse = app ? app->GetMouse() : nullptr;
    DIDevice* keyboard = app ? app->GetKeyboard() : nullptr;
    for (int i = 0; i < kDefaultControllerCount; ++i) {
        // All four share the same two devices; each has its own bindings.
        auto* controller = new GameController(mouse, keyboard);
        Register(controller);
        controller->ClearBindings();
        controller->SetDefaultBindings();
    }
}

// Every profile the list adds, loads or saves rebuilds controller 0's bindings.
[[maybe_unused]] static const bool g_AppliesProfileBindings =
    (ProfileListHost::SetBindingsApplier(&ApplyProfileToFirstController), true);

// Without a manager or a live controller 0 the profile is ignored. Clearing first matters because
// ApplyProfileBindings only adds: without it, each save would append the same bindings again.
void ApplyProfileToFirstController(const PlayerProfile& profile) {
    ControllerManager* manager = ControllerManager::FindInstance();
    if (!manager) return;
    if (GameController* controller = manager->GetController(0)) {
        controller->ClearBindings();
        controller->ApplyProfileBindings(profile);
    }
}

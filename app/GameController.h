// GameController: for each game action, the list of its bindings; NotifyAction turns an action
// and a query kind into one integer by asking the bindings in order. The game asks how much of
// an action there is, never which key is down.
//
// Bindings come from the built-in default table, from the player profile's Bind properties
// (after every load or save of the settings and profiles) and from text objects. The
// ControllerManager owns the controllers; every player uses controller 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ControllerAction.h"
#include "core/Abstract.h"
#include "core/ProgramSingleton.h"

class DIDevice;
class PlayerProfile;

class GameController : public Abstract, public GameActionSource {
    PQ_DECLARE_CLASS(GameController)
public:
    // The three mouse axes of AddMouseAxisBinding.
    enum eMouseAxis { AXIS_X = 0, AXIS_Y = 1, AXIS_Z = 2 };

    // Made by the builder: no devices; used only through bindings that register with it.
    GameController() : GameController(nullptr, nullptr) {}
    GameController(DIDevice* mouse, DIDevice* keyboard);
    ~GameController() override;  // deletes every entry with its bindings

    void DeclareVariables() override {}
    // Registers the controller with the manager (once).
    void ReadVariables() override;
    void WriteVariables() override {}

    // Appends the binding to the action's entry, making the entry at the end when the action
    // has none. The controller takes ownership. Null is ignored.
    void AddBinding(eGameAction action, ControllerAction* binding);
    // The first non-zero answer of the action's bindings, asked in order; 0 when every one
    // answers 0 or there is none.
    int32_t NotifyAction(eGameAction action, int32_t queryKind) const override;

    // Each makes the binding on the controller's device, registers it and attaches the device.
    // A scan code outside 0 to 255, a button the mouse does not have and an axis other than
    // 0 to 2 make nothing.
    void AddKeyboardBinding(int32_t scanCode, eGameAction action);
    void AddMouseButtonBinding(int32_t button, eGameAction action);
    void AddMouseAxisBinding(int32_t axis, eGameAction action);
    // One profile input code: nothing when 0 or less, a key below 1000, else mouse button
    // code - 1000.
    void AddProfileCode(int32_t code, eGameAction action);
    void AddProfileBindings(int32_t code1, int32_t code2, eGameAction action);

    // The built-in table; each row only for an action that has no entry yet.
    void SetDefaultBindings();
    // The profile's bindings, added to what the controller holds (callers clear first).
    void ApplyProfileBindings(const PlayerProfile& profile);
    void ClearBindings();
    void ResetBindings();

    // In every entry, deletes the first binding whose input code equals the code.
    void RemoveBindingsByCode(int32_t inputCode);
    // Deletes the first binding of the action's entry with exactly that description; the
    // mouse look and the weapon-shift wheel cannot be removed (a warning box says so).
    void RemoveBindingByDescription(const std::string& description, eGameAction action);
    // Appends the descriptions of the action's bindings, then the fixed mouse-look text of
    // the two look actions the mouse serves, or "NONE" when nothing was appended.
    void GetDescriptions(eGameAction action, std::vector<std::string>& out) const;

    // The application's mouse and keyboard taken again; bindings keep the ones they hold.
    void RefreshDevices();
    bool HasAction(eGameAction action) const;
    int32_t GetBindingCount(eGameAction action) const;
    // WriteVariables on each binding, in order, and each added to the set.
    void CollectBindings(ObjectSet& objects);

    bool IsRegistered() const { return m_Registered; }
    void SetRegistered(bool registered) { m_Registered = registered; }
    DIDevice* GetMouse() const { return m_Mouse; }
    DIDevice* GetKeyboard() const { return m_Keyboard; }

private:
    struct ActionEntry {
        eGameAction action;
        std::vector<std::unique_ptr<ControllerAction>> bindings;
    };
    ActionEntry* FindEntry(eGameAction action);
    const ActionEntry* FindEntry(eGameAction action) const;
    // Registers a new binding made in code; a binding its controller would not take is deleted.
    void Adopt(std::unique_ptr<ControllerAction> binding);

    bool m_Registered = false;
    std::vector<ActionEntry> m_Entries;
    DIDevice* m_Mouse;     // not owned
    DIDevice* m_Keyboard;  // not owned
};

// The owner of the controllers, made on first use; DestroyInstance deletes it and its
// controllers.
class ControllerManager : public ProgramSingleton<ControllerManager> {
public:
    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;

    // The controller at the position; none past the list.
    GameController* GetController(size_t index) const;
    size_t GetControllerCount() const { return m_Controllers.size(); }
    // Appends the controller unless it is registered already, then marks it registered. The
    // manager owns it from then on.
    void Register(GameController* controller);
    void Clear();
    // Clear, then four controllers on the application's mouse and keyboard, each with the
    // default table.
    void CreateDefaultControllers();

    static constexpr int kDefaultControllerCount = 4;

private:
    friend class ProgramSingleton<ControllerManager>;
    ControllerManager() = default;
    ~ControllerManager();
    std::vector<GameController*> m_Controllers;  // owned
};

// Controller 0, when there is one, cleared and given the profile's bindings: what every load
// and save of the settings and profiles does.
void ApplyProfileToFirstController(const PlayerProfile& profile);

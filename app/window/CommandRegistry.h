// Command states and handlers. Menu items and buttons name commands by integer identifiers; a
// command is disabled or enabled, checked or unchecked, and has at most one handler. Registries
// form a chain from a local one (a modal dialog's) to its parent; one global registry serves
// every window without a registry of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace PQW {

// Something that shows a command's state: a window, a control, a menu item.
class StateReciever {
public:
    virtual ~StateReciever() = default;
    virtual void SetDisabled(bool disabled) = 0;
    virtual void SetChecked(bool checked) = 0;
};

// A command handler.
class Event {
public:
    virtual ~Event() = default;
    virtual void Execute() = 0;
};

// A message handler.
class Message {
public:
    virtual ~Message() = default;
    virtual bool Handle(uintptr_t wParam, intptr_t lParam) = 0;
};

}  // namespace PQW

class CommandRegistry {
public:
    CommandRegistry() = default;
    explicit CommandRegistry(CommandRegistry* parent) : m_Parent(parent) {}
    CommandRegistry(const CommandRegistry&) = delete;
    CommandRegistry& operator=(const CommandRegistry&) = delete;

    // Adds the receiver and tells it the command's state: checked first, then disabled. An
    // enabled, unchecked command tells it nothing.
    void AddReceiver(int32_t id, PQW::StateReciever* receiver);
    // The same without telling the receiver anything.
    void InsertReceiver(int32_t id, PQW::StateReciever* receiver);
    // Removes the first registration of the receiver, in identifier order.
    void RemoveReceiver(PQW::StateReciever* receiver);
    // Keeps the first handler of an identifier; a second one is ignored.
    void AddHandler(int32_t id, PQW::Event* handler);
    // Disables the handler's command here, then forgets the handler.
    void RemoveHandler(PQW::Event* handler);
    bool HasHandler(int32_t id) const { return m_Handlers.count(id) != 0; }
    bool HasReceiver(const PQW::StateReciever* receiver) const;
    bool HasHandlerObject(const PQW::Event* handler) const;

    // This registry's state, or any ancestor's.
    bool IsDisabled(int32_t id) const;
    bool IsChecked(int32_t id) const;
    // Tells this registry's receivers of the command (not an ancestor's), then stores the state
    // in the registry that owns the command's handler (this one when none does). A state equal to
    // the current one does nothing.
    void SetDisabled(int32_t id, bool disabled);
    void SetChecked(int32_t id, bool checked);

    CommandRegistry* GetParent() const { return m_Parent; }
    // The first registry of the chain, starting here, with a handler for the command.
    CommandRegistry* FindHandlerOwner(int32_t id);
    // Runs the nearest handler unless the command is disabled; true whenever a handler exists.
    bool ExecuteCommand(int32_t id);

private:
    enum class StateKind { Disabled, Checked };
    void SetState(StateKind kind, int32_t id, bool state);
    bool HasState(StateKind kind, int32_t id) const;
    std::set<int32_t>& States(StateKind kind) {
        return kind == StateKind::Disabled ? m_Disabled : m_Checked;
    }

    std::multimap<int32_t, PQW::StateReciever*> m_Receivers;  // not owned
    std::map<int32_t, PQW::Event*> m_Handlers;                // not owned
    std::set<int32_t> m_Disabled;
    std::set<int32_t> m_Checked;
    CommandRegistry* m_Parent = nullptr;
};

// The registry of every window that has none of its own.
CommandRegistry& GetGlobalCommandRegistry();

namespace PQW {

// A receiver that drives a command: the states it is given become the command's.
class CommandStateControl : public StateReciever {
public:
    CommandStateControl(CommandRegistry* registry, int32_t id) : m_Registry(registry), m_Id(id) {}
    void SetDisabled(bool disabled) override { m_Registry->SetDisabled(m_Id, disabled); }
    void SetChecked(bool checked) override { m_Registry->SetChecked(m_Id, checked); }

private:
    CommandRegistry* m_Registry;
    int32_t m_Id;
};

// Passes states on to several receivers, each held once, in the order they were added.
class StateBroadcaster : public StateReciever {
public:
    // False when the receiver is held already.
    bool Add(StateReciever* receiver);
    void Remove(StateReciever* receiver);
    size_t size() const { return m_Receivers.size(); }
    void SetDisabled(bool disabled) override;
    void SetChecked(bool checked) override;

private:
    std::vector<StateReciever*> m_Receivers;  // not owned
};

// A handler that flips its command's checked state and then runs a follow-up. It registers
// itself; its owner removes it from the registry before deleting it.
class ToggleCommand : public Event {
public:
    ToggleCommand(CommandRegistry* registry, int32_t id, Event* followUp);
    void Execute() override;
    bool IsChecked() const { return m_Registry->IsChecked(m_Id); }
    void SetChecked(bool checked) { m_Registry->SetChecked(m_Id, checked); }
    // Executes (with the follow-up) only when the state changes.
    void SetState(bool checked);

private:
    Event* m_FollowUp;  // not owned
    CommandRegistry* m_Registry;
    int32_t m_Id;
};

// A message handler that runs an event it owns.
class MessageEventPtr : public Message {
public:
    explicit MessageEventPtr(Event* event) : m_Event(event) {}
    ~MessageEventPtr() override { delete m_Event; }
    MessageEventPtr(const MessageEventPtr&) = delete;
    MessageEventPtr& operator=(const MessageEventPtr&) = delete;
    bool Handle(uintptr_t, intptr_t) override;

private:
    Event* m_Event;
};

}  // namespace PQW

// Ties a handler's life to its registration: the binding owns the handler and unregisters it
// (which disables the command) when it goes.
class CommandBinding {
public:
    CommandBinding(CommandRegistry* registry, int32_t id, PQW::Event* handler);
    // Takes the other binding's handler; the other keeps none.
    CommandBinding(CommandBinding&& other) noexcept;
    ~CommandBinding();
    CommandBinding(const CommandBinding&) = delete;
    CommandBinding& operator=(const CommandBinding&) = delete;
    CommandBinding& operator=(CommandBinding&&) = delete;

    void Register();
    void Unregister();
    PQW::Event* GetHandler() const { return m_Handler; }

private:
    PQW::Event* m_Handler;  // owned
    CommandRegistry* m_Registry;
    int32_t m_Id;  // 0: not registered
};

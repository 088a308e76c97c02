/*
 * Connects command ids to the handlers that run them and to the receivers that display their
 * disabled and checked state. Registries form a chain through m_Parent: a command runs at the
 * nearest registry with a handler, and a state set anywhere up the chain counts. SetState tells
 * the receivers and stores the change where the handler lives. Toggle commands and bindings
 * register themselves as handlers, and the registry keeps raw pointers to them.
 */
#include "app/window/CommandRegistry.h"

#include <algorithm>

// Brings a late receiver up to date. Only true states are sent, so the receiver is expected to
// start out enabled and unchecked; InsertReceiver skips this step.
void CommandRegistry::AddReceiver(int32_t id, PQW::StateReciever* receiver) {
    InsertReceiver(id, receiver);
    if (IsChecked(id)) receiver->SetChecked(true);
    if (IsDisabled(id)) receiver->SetDisabled(true);
}

void CommandRegistry::InsertReceiver(int32_t id, PQW::StateReciever* receiver) {
    m_Receivers.emplace(id, receiver);  // after the receivers already there for the id
}

// Removes one registration per call, so a receiver added under two ids needs two calls.
void CommandRegistry::RemoveReceiver(PQW::StateReciever* receiver) {
    for (auto it = m_Receivers.begin(); it != m_Receivers.end(); ++it) {
        if (it->second == receiver) {
            m_Receivers.erase(it);
            return;
        }
    }
}

void CommandRegistry::AddHandler(int32_t id, PQW::Event* handler) {
    m_Handlers.emplace(id, handler);
}

// The id stays disabled after its handler is gone. AddHandler does not lift that, so a later
// handler for the id needs SetDisabled with false.
void CommandRegistry::RemoveHandler(PQW::Event* handler) {
    for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it) {
        if (it->second == handler) {
            // Disabled while the handler is still here, so the state lands in this registry.
            SetDisabled(it->first, true);
            m_Handlers.erase(it->first);
            return;
        }
    }
}

bool CommandRegistry::HasReceiver(const PQW::StateReciever* receiver) const {
    return std::any_of(m_Receivers.begin(), m_Receivers.end(),
                       [receiver](const auto& p) { return p.second == receiver; });
}

bool CommandRegistry::HasHandlerObject(const PQW::Event* handler) const {
    return std::any_of(m_Handlers.begin(), m_Handlers.end(),
                       [handler](const auto& p) { return p.second == handler; });
}

// A state set in a parent cannot be overridden by a child, since the first set that contains the
// id decides.
bool CommandRegistry::HasState(StateKind kind, int32_t id) const {
    for (const CommandRegistry* r = this; r; r = r->m_Parent) {
        const std::set<int32_t>& set = kind == StateKind::Disabled ? r->m_Disabled : r->m_Checked;
        if (set.count(id)) return true;
    }
    return false;
}

bool CommandRegistry::IsDisabled(int32_t id) const {
    return HasState(StateKind::Disabled, id);
}

bool CommandRegistry::IsChecked(int32_t id) const {
    return HasState(StateKind::Checked, id);
}

void CommandRegistry::SetDisabled(int32_t id, bool disabled) {
    SetState(StateKind::Disabled, id, disabled);
}

void CommandRegistry::SetChecked(int32_t id, bool checked) {
    SetState(StateKind::Checked, id, checked);
}

void CommandRegistry::SetState(StateKind kind, int32_t id, bool state) {
    // Compares with the state as seen through the parents, so an unchanged value tells no
    // receiver.
    if (HasState(kind, id) == state) return;
    // A receiver may unregister itself while it is told; walk a copy.
    std::vector<PQW::StateReciever*> told;
    auto [first, last] = m_Receivers.equal_range(id);
    for (auto it = first; it != last; ++it) told.push_back(it->second);
    for (PQW::StateReciever* r : told) {
        if (kind == StateKind::Disabled)
            r->SetDisabled(state);
        else
            r->SetChecked(state);
    }
    // If a child checks id 5 and the handler sits in its parent, the id goes into the parent's set
    // and other children of that parent see it too. The set changes after the receivers are told,
    // so a query from inside their callback still gets the old value.
    CommandRegistry* owner = FindHandlerOwner(id);
    if (!owner) owner = this;
    if (state)
        owner->States(kind).insert(id);
    else
        owner->States(kind).erase(id);
}

CommandRegistry* CommandRegistry::FindHandlerOwner(int32_t id) {
    for (CommandRegistry* r = this; r; r = r->m_Parent)
        if (r->m_Handlers.count(id)) return r;
    return nullptr;
}

// Returns whether a handler was found, not whether it ran: a disabled command is still consumed
// and goes no further up the chain.
bool CommandRegistry::ExecuteCommand(int32_t id) {
    auto it = m_Handlers.find(id);
    if (it == m_Handlers.end()) return m_Parent ? m_Parent->ExecuteCommand(id) : false;
    if (!IsDisabled(id)) it->second->Execute();
    return true;
}

CommandRegistry& GetGlobalCommandRegistry() {
    static CommandRegistry global;
    return global;
}

namespace PQW {

// Refuses a receiver already in the list, so one broadcast never tells it twice.
bool StateBroadcaster::Add(StateReciever* receiver) {
    if (std::find(m_Receivers.begin(), m_Receivers.end(), receiver) != m_Receivers.end())
        return false;
    m_Receivers.push_back(receiver);
    return true;
}

void StateBroadcaster::Remove(StateReciever* receiver) {
    m_Receivers.erase(std::remove(m_Receivers.begin(), m_Receivers.end(), receiver),
                      m_Receivers.end());
}

void StateBroadcaster::SetDisabled(bool disabled) {
    // Walks the live list, so a receiver must not add or remove itself from within this call.
    for (StateReciever* r : m_Receivers) r->SetDisabled(disabled);
}

void StateBroadcaster::SetChecked(bool checked) {
    for (StateReciever* r : m_Receivers) r->SetChecked(checked);
}

// The registry must not be null; the follow-up may be.
ToggleCommand::ToggleCommand(CommandRegistry* registry, int32_t id, Event* followUp)
    : m_FollowUp(followUp), m_Registry(registry), m_Id(id) {
    m_Registry->AddHandler(m_Id, this);
}

void ToggleCommand::Execute() {
    // Flipped first, so the follow-up sees the new checked state.
    SetChecked(!IsChecked());
    if (m_FollowUp) m_FollowUp->Execute();
}

// Does nothing, follow-up included, when the state already matches. It calls Execute directly, so
// the disabled test in ExecuteCommand does not apply.
void ToggleCommand::SetState(bool checked) {
    if (checked != IsChecked()) Execute();
}

bool MessageEventPtr::Handle(uintptr_t, intptr_t) {
    m_Event->Execute();
    return true;
}

}  // namespace PQW

// Takes ownership of the handler. An id of 0 means no registration, though the handler is still
// deleted at the end.
CommandBinding::CommandBinding(CommandRegistry* registry, int32_t id, PQW::Event* handler)
    : m_Handler(handler), m_Registry(registry), m_Id(id) {
    Register();
}

// The registry needs no update, because it knows the handler's address and not the binding's.
CommandBinding::CommandBinding(CommandBinding&& other) noexcept
    : m_Handler(other.m_Handler), m_Registry(other.m_Registry), m_Id(other.m_Id) {
    // The other binding no longer owns the handler, and must not unregister it either.
    other.m_Handler = nullptr;
    other.m_Id = 0;
}

CommandBinding::~CommandBinding() {
    // Must come before the delete, or the registry would keep a pointer to a dead handler. The
    // registry has to outlive the binding.
    Unregister();
    delete m_Handler;
}

void CommandBinding::Register() {
    if (m_Id != 0 && m_Registry && m_Handler) m_Registry->AddHandler(m_Id, m_Handler);
}

void CommandBinding::Unregister() {
    if (m_Id != 0 && m_Registry && m_Handler) m_Registry->RemoveHandler(m_Handler);
}

// AIActionList: the action that runs a list of actions, first to last, each through Run with
// the list's triggerer, so that each applies its own chance and delay (the list's own apply when
// the list itself is run). The same action listed twice runs twice. The list does not own its
// actions. Storage class 0: a list has no state a quick save must keep. Trigger boxes that run
// actions derive from it.
//
// Property: "Actions" (a list of object references). An entry that names no object, or an
// object that is not an action (a trigger box, say), is left out when the list is read; an
// action destroyed after that is never run.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/AIAction.h"
#include "core/ObjectRegistry.h"

class PQVariableSet;

// An ordered list of actions held by reference, the form every list property of the script
// actions takes ("Actions", "THEN_Actions", "ELSE_Actions"). Each entry is checked live and an
// action before each use; the check costs one compare while no object has died.
class AIActionRefList {
public:
    // Adds the list property to the set.
    static void Declare(PQVariableSet& set, const char* property);
    // Empties the list and refills it from the property, in order, leaving out every entry that
    // is not a living action. Without the property the list is only emptied.
    void Read(const PQVariableSet& set, const char* property);
    // The property emptied and refilled with one reference per listed action still alive.
    void Write(PQVariableSet& set, const char* property) const;

    // Run on each listed action still alive, first to last. Every action that runs others runs
    // them here, so that a circle of lists (a list running itself, or a script whose list runs
    // the script) without a delay ends: lists nest only kMaxNesting deep, and a list that would
    // nest deeper runs nothing.
    // Inline: a list's own Execute is this walk, and most lists hold one or two actions, whose
    // run then cost less than the call.
    void RunAll(Abstract* triggerer) const {
        if (s_Nesting >= kMaxNesting) return;
        struct Nested {
            Nested() { ++s_Nesting; }
            ~Nested() { --s_Nesting; }
        } nested;
        // By index, checked at each step: an action may change the list or kill a listed one.
        for (size_t i = 0; i < m_Actions.size(); ++i) {
            if (ObjectRegistry::DeathCount() != m_CheckedAt) Check();
            if (AIAction* action = m_Actions[i]) action->Run(triggerer);
        }
    }
    static constexpr int kMaxNesting = 64;

    void Clear() { m_Actions.clear(); }
    void Append(AIAction* action);
    size_t GetCount() const { return m_Actions.size(); }  // the dead ones too
    // The listed actions still alive, in order.
    std::vector<AIAction*> GetLive() const;

private:
    // Checks every entry again when an object has died since the last check: a dead one
    // becomes null. While nothing dies a run pays one compare an entry.
    void Check() const;

    mutable std::vector<AIAction*> m_Actions;  // null where a listed action has died
    mutable uint64_t m_CheckedAt = 0;           // the registry's death count at the last check
    // How deep lists run inside lists now. Everything runs on the main thread: one count for
    // the program.
    inline static int s_Nesting = 0;
};

class AIActionList : public AIAction {
    PQ_DECLARE_CLASS(AIActionList)
public:
    AIActionList();  // storage class 0
    ~AIActionList() override = default;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Run on every listed action, first to last, with this triggerer.
    void Execute(Abstract* triggerer) override;

    AIActionRefList& GetActions() { return m_Actions; }
    const AIActionRefList& GetActions() const { return m_Actions; }

private:
    AIActionRefList m_Actions;
};

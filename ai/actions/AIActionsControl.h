// Script actions that steer other actions.
//
// AIA_Script ("IF_Conditional", "THEN_Actions", "ELSE_Actions"): the one branch of level scripts.
// When it takes effect (its own chance and delay first) it tests its condition with its
// triggerer and runs the THEN list on true, the ELSE list on false, each action under its own
// chance and delay. Without a usable condition neither list runs. Storage class 0.
//
// AIA_Action_SetChance ("Target", an action; "Percent", 0 to 100, 100 by default): the target's
// "Percent_Chance" becomes "Percent", for every later run, delayed runs already queued included.
//
// AIA_Group_ApplyActions ("Target_Group", "All_Members", "Random_Member", "Member_ID" (-1 by
// default), "Actions"): runs the list once for each chosen member of the group, or of the
// triggering entity's group when there is no target group, the member being the triggerer.
#pragma once

#include <cstdint>

#include "ai/AIActionList.h"
#include "ai/AIActionTarget.h"
#include "core/LivePointer.h"

class AIConditional;
class AIGroup;

class AIA_Script : public AIAction {
    PQ_DECLARE_CLASS(AIA_Script)
public:
    AIA_Script();  // storage class 0
    ~AIA_Script() override = default;

    void DeclareVariables() override;
    // The condition and the two lists; a list entry that is no action is left out.
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetCondition(Abstract* condition) { m_Condition.Reset(condition); }
    AIActionRefList& GetThenActions() { return m_Then; }
    AIActionRefList& GetElseActions() { return m_Else; }

private:
    LivePointer<AIConditional> m_Condition;
    AIActionRefList m_Then;
    AIActionRefList m_Else;
};

class AIA_Action_SetChance : public AIAction {
    PQ_DECLARE_CLASS(AIA_Action_SetChance)
public:
    AIA_Action_SetChance() = default;  // storage class 1, whatever its target

    void DeclareVariables() override;
    // The target as the reference gives it, no class test; "Percent" clamped into 0..100.
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetTarget(Abstract* target) { m_Target = target; }
    void SetPercent(int32_t percent);
    int32_t GetPercent() const { return m_Percent; }

private:
    Abstract* m_Target = nullptr;  // checked live and an action before use
    int32_t m_Percent = 100;
};

class AIA_Group_ApplyActions : public AIAction {
    PQ_DECLARE_CLASS(AIA_Group_ApplyActions)
public:
    AIA_Group_ApplyActions() = default;

    void DeclareVariables() override;
    // "Target_Group" by the target-reference pattern; the list leaves out what is no action.
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetGroup(Abstract* group) { m_Group.SetPointer(group); }
    void SetSelection(bool allMembers, bool randomMember, int32_t memberId) {
        m_AllMembers = allMembers;
        m_RandomMember = randomMember;
        m_MemberId = memberId;
    }
    AIActionRefList& GetActions() { return m_Actions; }

private:
    AIActionTarget m_Group{"Target_Group"};
    bool m_AllMembers = false;
    bool m_RandomMember = false;
    int32_t m_MemberId = -1;
    AIActionRefList m_Actions;
};

// AISquad: up to six human soldiers kept together. This first slice holds the members, in the
// order they joined, and the scripted line a squad member says.
#pragma once

#include <vector>

#include "world/WorldObject.h"

class AIHuman;

class AISquad : public WorldObject {
    PQ_DECLARE_CLASS(AISquad)
public:
    static constexpr size_t kMaxMembers = 6;

    AISquad() = default;

    // Refuses null, a human already dead, one already listed and a seventh member.
    bool AddMember(AIHuman* human);
    void RemoveMember(AIHuman* human);
    // The members still alive, in joining order.
    std::vector<AIHuman*> GetMembers() const;

    // The named member says the speech set when it is in the squad, has a character and is not
    // past dying; otherwise, when anyIfNotHim is set or no member was named, a random member
    // with a character that is not yet dying says it. True when a line was queued.
    bool SaySpeechBank(int32_t speechSet, AIHuman* human, bool anyIfNotHim);

private:
    std::vector<AIHuman*> m_Members;  // not owned, checked live
};

#include "ai/humans/AISquad.h"

#include <algorithm>

#include "ai/humans/AIHuman.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"

PQ_REGISTER_BUILDER(AISquad);

bool AISquad::AddMember(AIHuman* human) {
    if (!ObjectRegistry::Instance().FindLiveAs<AIHuman>(human)) return false;
    if (human->GetMode() >= AIMODE_DEAD) return false;
    const std::vector<AIHuman*> members = GetMembers();
    if (members.size() >= kMaxMembers) return false;
    if (std::find(members.begin(), members.end(), human) != members.end()) return false;
    m_Members = members;
    m_Members.push_back(human);
    return true;
}

void AISquad::RemoveMember(AIHuman* human) {
    m_Members.erase(std::remove(m_Members.begin(), m_Members.end(), human), m_Members.end());
}

std::vector<AIHuman*> AISquad::GetMembers() const {
    std::vector<AIHuman*> live;
    for (AIHuman* member : m_Members)
        if (ObjectRegistry::Instance().FindLiveAs<AIHuman>(member)) live.push_back(member);
    return live;
}

bool AISquad::SaySpeechBank(int32_t speechSet, AIHuman* human, bool anyIfNotHim) {
    const std::vector<AIHuman*> members = GetMembers();
    if (human) {
        // A dying member may still speak.
        const bool listed = std::find(members.begin(), members.end(), human) != members.end();
        if (listed && human->GetMode() <= AIMODE_DYING && human->GetCharacter())
            return human->Say(speechSet);
        if (!anyIfNotHim) return false;
    }
    std::vector<AIHuman*> candidates;
    for (AIHuman* member : members)
        if (member->GetCharacter() && member->GetMode() < AIMODE_DYING) candidates.push_back(member);
    if (candidates.empty()) return false;
    return candidates[RandomR250() % candidates.size()]->Say(speechSet);
}

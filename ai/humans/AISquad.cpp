#include "ai/humans/AISquad.h"

#include <algorithm>

#include <cmath>

#include "ai/AISpawnerBase.h"
#include "ai/humans/AIHuman.h"
#include "platform/math/Math.h"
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
    const int32_t place = int32_t(AIGroup::GetMembers().size());
    AIGroup::AddMember(human);
    human->SetGroupAndMemberId(this, place);
    return true;
}

std::vector<AIHuman*> AISquad::GetMembers() const {
    std::vector<AIHuman*> live;
    for (AIEntity* member : AIGroup::GetMembers())
        if (auto* human = ObjectRegistry::Instance().FindLiveAs<AIHuman>(member)) live.push_back(human);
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

AISquadSpawnable* AISquad::CloneSquad() {
    auto* squad = new AISquad;
    squad->m_Angle = m_Angle;
    squad->m_PrevWaypoint = m_PrevWaypoint;
    squad->m_NextWaypoint = m_NextWaypoint;
    squad->GetWorldBox() = GetWorldBox();
    for (AIHuman* member : GetMembers()) {
        AIEntity* copy = AISpawnerBase::CopyTemplate(member);
        auto* human = dynamic_cast<AIHuman*>(copy);
        if (!human) {
            delete copy;
            continue;
        }
        human->SetDummyEntity(false);
        human->SetActive(true);
        if (!squad->AddMember(human)) delete human;
    }
    return squad;
}

void AISquad::SetDummy(bool dummy) {
    if (dummy == m_Dummy) return;
    m_Dummy = dummy;
    SetActive(!dummy);
    for (AIHuman* member : GetMembers()) {
        member->SetDummyEntity(dummy);
        if (dummy) member->SetActive(false);
    }
}

void AISquad::SetAngle(float /*pitch*/, float heading, float /*roll*/) {
    m_Angle = heading;
}

void AISquad::GetFormationSlot(size_t place, Vec3& position, float& heading) const {
    heading = m_Angle;
    const Vec3 forward{std::sin(m_Angle), 0.0f, std::cos(m_Angle)};
    const Vec3 right{forward.z, 0.0f, -forward.x};
    const float row = float((place + 1) / 2);
    const float side = place == 0 ? 0.0f : (place % 2 ? -1.0f : 1.0f);
    constexpr float kSpacing = 2.0f;
    position = GetPosition() - forward * (kSpacing * row) + right * (kSpacing * row * side);
}

void AISquad::PlaceMembersInFormation() {
    const std::vector<AIHuman*> members = GetMembers();
    for (size_t place = 0; place < members.size(); ++place) {
        Vec3 position;
        float heading = 0.0f;
        GetFormationSlot(place, position, heading);
        members[place]->SetPosition(position);
        members[place]->SetRotation(0.0f, heading, 0.0f);
    }
}

#include "Multiplayer/MultiplayerNetObject.h"

#include <cmath>
#include <utility>

#include "core/Abstract.h"

MultiplayerNetObject::~MultiplayerNetObject() {
    // The entity may be gone already: reach it only through the registry. A ghost flagged dead
    // is still the entity's link, so compare the link itself rather than GetNetGhost.
    Abstract* entity = ObjectRegistry::Instance().FindLive(m_Entity);
    if (entity) entity->ForgetNetGhost(this);
}

void MultiplayerNetObject::rpcAIEntityGeneric_ApplyDamage_S2C(float health) {
    m_SentCalls.push_back({NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C, health});
}

std::vector<NetCallRecord> MultiplayerNetObject::TakeSentCalls() {
    std::vector<NetCallRecord> calls = std::move(m_SentCalls);
    m_SentCalls.clear();
    return calls;
}

void MultiplayerNetObject::Receive(const NetCallRecord& call) {
    auto* entity = dynamic_cast<MultiplayerNetEntity*>(ObjectRegistry::Instance().FindLive(m_Entity));
    if (!entity) return;
    switch (call.call) {
    case NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C:
        if (std::isfinite(call.value)) entity->OnNetApplyDamage(call.value);
        return;
    }
}

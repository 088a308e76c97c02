#include "world/RagDoll.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"

PQ_REGISTER_BUILDER(RagDoll);

namespace {

int32_t s_ActiveCount = 0;

}  // namespace

RagDoll::RagDoll() = default;

RagDoll::RagDoll(GameObject* parent, bool full)
    : m_ParentObject(parent), m_FullRagdoll(full), m_Deletable(full) {}

RagDoll::~RagDoll() {
    s_ActiveCount -= m_bActive;
}

void RagDoll::Update(float step) {
    m_TimeActive += step;
}

void RagDoll::SetActive(uint8_t active) {
    s_ActiveCount += static_cast<int32_t>(active) - static_cast<int32_t>(m_bActive);
    m_bActive = active;
}

int32_t RagDoll::GetActiveCount() {
    return s_ActiveCount;
}

GameObject* RagDoll::GetParentObject() const {
    return ObjectRegistry::Instance().FindLiveAs<GameObject>(m_ParentObject);
}

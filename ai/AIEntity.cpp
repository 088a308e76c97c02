#include "ai/AIEntity.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(AIEntity);

AIEntity::~AIEntity() {
    AIEntity::OnLeaveContext();
}

void AIEntity::OnEnterContext() {
    WorldObjectContext* context = GetContext();
    if (m_Dummy || !context) return;
    m_AIPosition = context->AddAIEntity(this);
    m_ListedIn = context;
}

void AIEntity::OnLeaveContext() {
    if (!m_ListedIn) return;
    m_ListedIn->RemoveAIEntity(m_AIPosition);
    m_ListedIn = nullptr;
}

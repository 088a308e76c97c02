#include "ai/AIEntity.h"

#include "core/Builder.h"
#include "core/PQVariableEnum.h"

PQ_REGISTER_BUILDER(AIEntity);

PQ_ENUM_NAMES(eAIMode, "AIMODE_STILL", "AIMODE_MOVING", "AIMODE_FIGHTING", "AIMODE_IMMOBILE",
              "AIMODE_DYING", "AIMODE_RAGDOLL", "AIMODE_DEAD", "AIMODE_DESTROYED");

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

#include "world/WorldObject.h"

#include "core/Builder.h"
#include "world/WorldObjectContext.h"

PQ_REGISTER_BUILDER(WorldObject);

WorldObject::~WorldObject() {
    RemoveFromContext();
}

void WorldObject::AddToContext(WorldObjectContext* context) {
    RemoveFromContext();
    if (!context) return;
    m_ContextPosition = context->m_Objects.insert(context->m_Objects.end(), this);
    m_Context = context;
}

void WorldObject::RemoveFromContext() {
    if (!m_Context) return;
    m_Context->m_Objects.erase(m_ContextPosition);
    m_Context = nullptr;
}

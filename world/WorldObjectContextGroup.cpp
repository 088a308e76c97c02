#include "world/WorldObjectContextGroup.h"

#include <algorithm>

namespace {

std::list<WorldObjectContextGroup*>& Groups() {
    static auto* groups = new std::list<WorldObjectContextGroup*>;
    return *groups;
}

}  // namespace

WorldObjectContextGroup::WorldObjectContextGroup() {
    m_Position = Groups().insert(Groups().end(), this);
}

WorldObjectContextGroup::~WorldObjectContextGroup() {
    Groups().erase(m_Position);
}

bool WorldObjectContextGroup::Holds(const WorldObjectContext* context) const {
    return std::find(m_Contexts.begin(), m_Contexts.end(), context) != m_Contexts.end();
}

const std::list<WorldObjectContextGroup*>& WorldObjectContextGroup::GetAll() {
    return Groups();
}

void WorldObjectContextGroup::DeleteAll() {
    while (!Groups().empty()) delete Groups().front();
}

void WorldObjectContextGroup::ForgetContext(const WorldObjectContext* context) {
    for (WorldObjectContextGroup* group : Groups()) std::erase(group->m_Contexts, context);
}

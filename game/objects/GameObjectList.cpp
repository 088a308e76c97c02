#include "game/objects/GameObjectList.h"

#include "game/objects/GameObject.h"

namespace {

GameObjectList*& Current() {
    static GameObjectList* list = nullptr;
    return list;
}

}  // namespace

GameObjectList::~GameObjectList() {
    for (GameObject* object : m_Objects) object->ForgetList();
    m_Objects.clear();
    if (Current() == this) Current() = nullptr;
}

void GameObjectList::DestroyAll() {
    // Each destructor unlinks its own node.
    while (!m_Objects.empty()) delete m_Objects.front();
}

GameObjectList* GameObjectList::GetCurrent() {
    return Current();
}

void GameObjectList::SetCurrent(GameObjectList* list) {
    Current() = list;
}

/*
 * Links session objects through pointers kept in the objects themselves. Append and Remove touch
 * only neighbours, ends and count; m_List is set and cleared on the GameObject side, so each call
 * must be paired with that.
 */
#include "game/objects/GameObjectList.h"

#include "game/objects/GameObject.h"

namespace {

GameObjectList*& Current() {
    static GameObjectList* list = nullptr;
    return list;
}

}  // namespace

GameObjectList::ConstIterator& GameObjectList::ConstIterator::operator++() {
    m_Object = m_Object->m_ListNext;
    return *this;
}

GameObjectList::~GameObjectList() {
    for (GameObject* object = m_First; object;) {
        // Read before ForgetList, which clears the link.
        GameObject* next = object->m_ListNext;
        object->ForgetList();
        object = next;
    }
    m_First = m_Last = nullptr;
    m_Count = 0;
    if (Current() == this) Current() = nullptr;
}

void GameObjectList::Append(GameObject* object) {
    object->m_ListPrevious = m_Last;
    object->m_ListNext = nullptr;
    if (m_Last)
        m_Last->m_ListNext = object;
    else
        m_First = object;
    m_Last = object;
    ++m_Count;
}

// The object must be in this list: null neighbours are taken to mean it is the first or last, so
// an unlisted object would empty both ends.
void GameObjectList::Remove(GameObject* object) {
    GameObject* previous = object->m_ListPrevious;
    GameObject* next = object->m_ListNext;
    if (previous)
        previous->m_ListNext = next;
    else
        m_First = next;
    if (next)
        next->m_ListPrevious = previous;
    else
        m_Last = previous;
    --m_Count;
}

void GameObjectList::DestroyAll() {
    // Each destructor unlinks its own object.
    while (m_First) delete m_First;
}

GameObjectList* GameObjectList::GetCurrent() {
    return Current();
}

void GameObjectList::SetCurrent(GameObjectList* list) {
    Current() = list;
}

// The object list of a game session: every GameObject made while the session is current is
// appended here by its constructor and unlinked by its destructor. A doubly linked list with
// an end marker and a count, so appending and removal by a kept position take constant time.
//
// The list does not own the objects, but DestroyAll deletes every one still listed; the
// session does that when it goes. The current list is the one that new objects join; the
// session sets it when it becomes current and clears it when it goes.
#pragma once

#include <cstddef>
#include <list>

class GameObject;

class GameObjectList {
public:
    using Container = std::list<GameObject*>;
    using Position = Container::iterator;
    using ConstIterator = Container::const_iterator;

    GameObjectList() = default;
    // Objects still listed are unlisted (they stay alive); a current list stops being current.
    ~GameObjectList();
    GameObjectList(const GameObjectList&) = delete;
    GameObjectList& operator=(const GameObjectList&) = delete;

    size_t GetCount() const { return m_Objects.size(); }
    bool IsEmpty() const { return m_Objects.empty(); }
    ConstIterator begin() const { return m_Objects.begin(); }
    ConstIterator end() const { return m_Objects.end(); }

    // Deletes the first listed object until none is left; objects made meanwhile go too.
    void DestroyAll();

    // The list new game objects join; none when no session is current.
    static GameObjectList* GetCurrent();
    static void SetCurrent(GameObjectList* list);

private:
    friend class GameObject;
    Position Append(GameObject* object) { return m_Objects.insert(m_Objects.end(), object); }
    void Remove(Position position) { m_Objects.erase(position); }

    Container m_Objects;
};

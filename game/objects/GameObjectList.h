// The object list of a game session: every GameObject made while the session is current is
// appended here by its constructor and unlinked by its destructor. The objects are linked to
// each other (each keeps its neighbours), so appending and removal take constant time and
// allocate nothing; the list keeps its ends and a count.
//
// The list does not own the objects, but DestroyAll deletes every one still listed; the
// session does that when it goes. The current list is the one that new objects join; the
// session sets it when it becomes current and clears it when it goes.
#pragma once

#include <cstddef>
#include <iterator>

class GameObject;

class GameObjectList {
public:
    // Walks the objects in list order; like a list's iterator, it stays valid while other
    // objects join or leave, not when its own object leaves.
    class ConstIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = GameObject*;
        using difference_type = std::ptrdiff_t;
        using pointer = GameObject* const*;
        using reference = GameObject* const&;

        ConstIterator() = default;
        explicit ConstIterator(GameObject* object) : m_Object(object) {}
        reference operator*() const { return m_Object; }
        ConstIterator& operator++();
        ConstIterator operator++(int) {
            ConstIterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const ConstIterator& other) const { return m_Object == other.m_Object; }
        bool operator!=(const ConstIterator& other) const { return m_Object != other.m_Object; }

    private:
        GameObject* m_Object = nullptr;
    };

    GameObjectList() = default;
    // Objects still listed are unlisted (they stay alive); a current list stops being current.
    ~GameObjectList();
    GameObjectList(const GameObjectList&) = delete;
    GameObjectList& operator=(const GameObjectList&) = delete;

    size_t GetCount() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }
    ConstIterator begin() const { return ConstIterator(m_First); }
    ConstIterator end() const { return ConstIterator(); }

    // Deletes the first listed object until none is left; objects made meanwhile go too.
    void DestroyAll();

    // The list new game objects join; none when no session is current.
    static GameObjectList* GetCurrent();
    static void SetCurrent(GameObjectList* list);

private:
    friend class GameObject;
    void Append(GameObject* object);
    void Remove(GameObject* object);

    GameObject* m_First = nullptr;
    GameObject* m_Last = nullptr;
    size_t m_Count = 0;
};

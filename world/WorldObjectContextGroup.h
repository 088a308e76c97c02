// WorldObjectContextGroup: a set of contexts joined to each other through child, parent and
// portal links. Every group is in the program's list of groups until it is deleted.
#pragma once

#include <list>
#include <vector>

class WorldObjectContext;

class WorldObjectContextGroup {
public:
    WorldObjectContextGroup();
    ~WorldObjectContextGroup();
    WorldObjectContextGroup(const WorldObjectContextGroup&) = delete;
    WorldObjectContextGroup& operator=(const WorldObjectContextGroup&) = delete;

    void Add(WorldObjectContext* context) { m_Contexts.push_back(context); }
    const std::vector<WorldObjectContext*>& GetContexts() const { return m_Contexts; }
    bool Holds(const WorldObjectContext* context) const;

    static const std::list<WorldObjectContextGroup*>& GetAll();
    // Deletes every group.
    static void DeleteAll();
    // Takes a context that goes out of every group.
    static void ForgetContext(const WorldObjectContext* context);

private:
    std::vector<WorldObjectContext*> m_Contexts;
    std::list<WorldObjectContextGroup*>::iterator m_Position;
};

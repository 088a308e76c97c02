// The index of object names: each name (case-sensitive) maps to the one living Abstract that
// holds it, which is what makes object names unique. Objects keep the position of their entry,
// so renaming and destruction remove it without a search.
#pragma once

#include <map>
#include <string>

class Abstract;

class ObjectNameIndex {
public:
    using Map = std::map<std::string, Abstract*>;
    using Position = Map::iterator;

    static ObjectNameIndex& Instance();  // made on first use, never destroyed

    // Enters name -> object when the name is free; false (entry untouched) when it is taken.
    bool Add(const std::string& name, Abstract* object);
    // The same, handing back the new entry's position; second is false when the name is taken.
    std::pair<Position, bool> Insert(const std::string& name, Abstract* object);

    // Erases the entry under the object's current name when that entry holds this object. The
    // object keeps its name, unindexed, until it is renamed.
    void Remove(Abstract* object);
    // Erases an entry by the position Insert gave.
    void RemoveAt(Position position) { m_Names.erase(position); }

    Abstract* Find(const std::string& name) const;

    // Gives the object a made-up unique name: seconds since 1970, milliseconds and a try counter
    // from 1, all in decimal with nothing between them; retried until the name is free. The
    // name is written into `name` and the new entry's position is returned.
    Position AssignEmptyName(Abstract* object, std::string& name);

    size_t GetSize() const { return m_Names.size(); }

private:
    Map m_Names;
};

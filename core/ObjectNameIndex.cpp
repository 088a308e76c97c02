#include "core/ObjectNameIndex.h"

#include <chrono>

#include "core/Abstract.h"

ObjectNameIndex& ObjectNameIndex::Instance() {
    static ObjectNameIndex* index = new ObjectNameIndex;
    return *index;
}

bool ObjectNameIndex::Add(const std::string& name, Abstract* object) {
    return Insert(name, object).second;
}

std::pair<ObjectNameIndex::Position, bool> ObjectNameIndex::Insert(const std::string& name,
                                                                   Abstract* object) {
    return m_Names.emplace(name, object);
}

void ObjectNameIndex::Remove(Abstract* object) {
    if (!object || !object->HasName()) return;
    auto found = m_Names.find(object->GetName());
    if (found == m_Names.end() || found->second != object) return;
    m_Names.erase(found);
    object->m_NameIndexed = false;  // it keeps its name, which another object may now take
}

Abstract* ObjectNameIndex::Find(const std::string& name) const {
    auto found = m_Names.find(name);
    return found == m_Names.end() ? nullptr : found->second;
}

ObjectNameIndex::Position ObjectNameIndex::AssignEmptyName(Abstract* object, std::string& name) {
    for (unsigned long long attempt = 1;; ++attempt) {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
        name =
            std::to_string(millis / 1000) + std::to_string(millis % 1000) + std::to_string(attempt);
        auto inserted = Insert(name, object);
        if (inserted.second) return inserted.first;
    }
}

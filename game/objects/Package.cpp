#include "game/objects/Package.h"

#include "game/objects/GameObject.h"
#include "game/objects/PackageManager.h"

bool Package::IsGlobal() const {
    const PackageManager* manager = PackageManager::FindInstance();
    const std::string global = manager ? manager->GetGlobalName() : PackageManager::kGlobalName;
    return m_Name.find(global) != std::string::npos;
}

void Package::AddObject(GameObject* object) {
    if (!object) return;
    m_Changed = true;
    if (m_Clearing) {
        if (m_Objects.Insert(object)) ++m_Joined;
        return;
    }
    for (size_t i = 0; i < m_JoiningCount; ++i)
        if (m_Joining[i] == object) return;
    m_Objects.Prefetch(object);
    m_Joining[m_JoiningCount++] = object;
    if (m_JoiningCount == kJoining) EnterJoiningNow();
}

void Package::EnterJoiningNow() const {
    for (size_t i = 0; i < m_JoiningCount; ++i)
        if (m_Objects.Insert(m_Joining[i])) ++m_Joined;
    m_JoiningCount = 0;
}

void Package::RemoveObject(GameObject* object) {
    // One that joined again while it was here is in both places.
    for (size_t i = 0; i < m_JoiningCount; ++i) {
        if (m_Joining[i] != object) continue;
        m_Joining[i] = m_Joining[--m_JoiningCount];
        break;
    }
    m_Objects.Erase(object);
    m_Changed = true;
}

void Package::SetChanged(bool value, bool force) {
    if (!force && IsGlobal()) return;
    m_Changed = value;
}

void Package::Clear() {
    // The object of the lowest address goes first, then again the lowest of those left, until
    // none is. Each destructor takes its object out of this set and may take others with it,
    // which the walk passes over; an object that joins meanwhile starts a new walk.
    EnterJoining();
    ++m_Clearing;
    while (!m_Objects.Empty()) {
        const uint64_t joined = m_Joined;
        for (GameObject* object : m_Objects.Sorted()) {
            if (m_Joined != joined) break;
            if (m_Objects.Contains(object)) delete object;
        }
    }
    --m_Clearing;
    m_Changed = true;
}

void Package::DetachObjects() {
    EnterJoining();
    for (GameObject* object : m_Objects.Sorted()) object->ForgetPackage();
    m_Objects.Clear();
}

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
    m_Objects.insert(object);
    m_Changed = true;
}

void Package::RemoveObject(GameObject* object) {
    m_Objects.erase(object);
    m_Changed = true;
}

void Package::SetChanged(bool value, bool force) {
    if (!force && IsGlobal()) return;
    m_Changed = value;
}

void Package::Clear() {
    // Each destructor takes its object out of this set, so every pass shrinks it by one.
    while (!m_Objects.empty()) delete *m_Objects.begin();
    m_Changed = true;
}

void Package::DetachObjects() {
    for (GameObject* object : m_Objects) object->ForgetPackage();
    m_Objects.clear();
}

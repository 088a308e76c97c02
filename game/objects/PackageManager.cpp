#include "game/objects/PackageManager.h"

#include "core/ObjectRegistry.h"
#include "core/StringUtil.h"
#include "core/TextObjectReader.h"

namespace {

PackageManager*& ManagerSingleton() {
    static PackageManager* manager = nullptr;
    return manager;
}

// Made through Instance only; the constructor is protected.
struct MadePackageManager : PackageManager {};

void EnterPackagePhase() {
    // Without a manager there is nothing to reset: a new one starts on its default package.
    if (PackageManager* manager = PackageManager::FindInstance()) manager->MakeDefaultCurrent();
}

// The seams into core, installed before main. Each reader hook is set on its own, so the
// loading-progress hook that the application sets later leaves these two in place.
[[maybe_unused]] const bool s_HooksInstalled = [] {
    ObjectRegistry::SetPackagePhaseHook(&EnterPackagePhase);
    SetClearDeletePackageHook(&PackageManager::ClearDeletePackage);
    SetPurgeEmptyPackagesHook(&PackageManager::PurgeIfAny);
    return true;
}();

}  // namespace

PackageManager& PackageManager::Instance() {
    if (!ManagerSingleton()) ManagerSingleton() = new MadePackageManager;
    return *ManagerSingleton();
}

PackageManager* PackageManager::FindInstance() {
    return ManagerSingleton();
}

void PackageManager::DestroyInstance() {
    delete ManagerSingleton();  // the destructor forgets the singleton
}

PackageManager::PackageManager() {
    m_DefaultPackage = GetPackage(kDefaultName);
    m_CurrentPackage = m_DefaultPackage;
}

PackageManager::~PackageManager() {
    // Objects outliving the manager must not reach a freed package.
    for (Package* package : m_Packages) {
        package->DetachObjects();
        delete package;
    }
    m_Packages.clear();
    m_DefaultPackage = m_CurrentPackage = m_LastFound = nullptr;
    if (ManagerSingleton() == this) ManagerSingleton() = nullptr;
}

Package* PackageManager::FindLowered(const std::string& lowered) const {
    for (Package* package : m_Packages) {
        if (package->GetName() == lowered) return package;
    }
    return nullptr;
}

Package* PackageManager::GetPackage(const std::string& name) {
    // A name equal to a package's (lower-case) name is its own lower-case form, and names are
    // unique: that package is the one the search would find.
    if (m_LastFound && name == m_LastFound->GetName()) return m_LastFound;
    std::string lowered = LowercaseAscii(name);
    Package* found = FindLowered(lowered);
    if (!found) {
        found = new Package(std::move(lowered));
        m_Packages.insert(found);
    }
    m_LastFound = found;
    return found;
}

bool PackageManager::HasPackage(const std::string& name) const {
    return FindLowered(LowercaseAscii(name)) != nullptr;
}

void PackageManager::PurgeEmptyPackages() {
    for (auto it = m_Packages.begin(); it != m_Packages.end();) {
        Package* package = *it;
        if (package->IsEmpty() && package != m_DefaultPackage) {
            // Only the default package is ever current, but never leave a freed one there.
            if (m_CurrentPackage == package) m_CurrentPackage = m_DefaultPackage;
            it = m_Packages.erase(it);
            if (m_LastFound == package) m_LastFound = nullptr;
            delete package;
        } else {
            ++it;
        }
    }
}

void PackageManager::SetAllChanged(bool value, bool includeGlobal) {
    for (Package* package : m_Packages) {
        if (includeGlobal || !package->IsGlobal()) package->m_Changed = value;
    }
}

void PackageManager::CollectChangedPackageNames(std::vector<std::string>& names) const {
    for (const Package* package : m_Packages) {
        if (package->IsChanged()) names.push_back(package->GetName());
    }
}

void PackageManager::ClearDeletePackage() {
    PackageManager* manager = FindInstance();
    if (manager && manager->HasPackage(kDeleteName)) manager->GetPackage(kDeleteName)->Clear();
}

void PackageManager::PurgeIfAny() {
    if (PackageManager* manager = FindInstance()) manager->PurgeEmptyPackages();
}

bool PackageManager::IsGlobalName(const std::string& name) const {
    return name.find(m_GlobalName) != std::string::npos;
}

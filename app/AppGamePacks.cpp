// The pack sets the application keeps open (common, demonstration, global and level sets), the
// global scripts and the unloading of packages between levels.
#include <map>
#include <string>
#include <vector>

#include "app/AppGame.h"
#include "core/InternedName.h"
#include "core/Paths.h"
#include "game/GlobalNames.h"
#include "game/PackFileSet.h"
#include "game/objects/Package.h"
#include "game/objects/PackageManager.h"
#include "packages/FileSystem.h"
#include "resources/ResourceManager.h"

namespace {

// Progress kinds of the loading screen: one step done, start a stage, jump within the stage.
constexpr int kProgressStep = 1;
constexpr int kProgressStartStage = 6;
constexpr int kProgressJump = 7;

// The names of the global packages, beside the global scripts.
constexpr const char* kGlobalPackageNames[] = {
    "Global_UIAudio",  // the interface's sounds, "Global_UIAudio.resources"
    "global_uistringtable",
    "global_usestringtable",
    "global_hudstringtable",
};

std::string DataRootPath() {
    return DataRootNode().GetFullPath();
}

// A snapshot of the manager's packages: clearing one may make or drop others.
std::vector<std::string> PackageNames() {
    std::vector<std::string> names;
    for (const Package* package : PackageManager::Instance().GetPackages())
        names.push_back(package->GetName());
    return names;
}

}  // namespace

void AppGame::OpenCommonPackSet() {
    delete m_CommonPackSet;
    m_CommonPackSet =
        OpenPackFileSet(DataRootPath() + gnames::kCommonPackRoot, DataRootPath(), false);
}

void AppGame::OpenDemoPackSet() {
    delete m_DemoPackSet;
    // Named below the data root, not the current folder: the two differ when the game starts
    // from its program folder or the installation is named by the environment.
    m_DemoPackSet = OpenPackFileSet(DataRootPath() + "Demo", DataRootPath(), false);
    // The demonstration reads loose files first.
    if (m_DemoPackSet) FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_FIRST);
}

void AppGame::OpenGlobalPackSets() {
    for (const char* name : kGlobalPackageNames) m_GlobalPackageNames.insert(name);
    for (const std::string& name : m_GlobalPackageNames) {
        if (m_GlobalPackSets.count(name)) continue;
        if (PackFileSet* set =
                OpenPackFileSet(m_PackRootFolder.GetFullPath() + name, DataRootPath(), false))
            m_GlobalPackSets[name] = set;
    }
}

void AppGame::ScanGlobalScripts() {
    m_GlobalScriptFiles.clear();
    const std::string folder = m_GlobalScriptsFolder.GetFullPath();
    for (const char* extension :
         {gnames::kResourcesExt, gnames::kInstancesStaticExt, gnames::kInstancesExt})
        AddGlobalScriptFiles(folder, extension);
}

void AppGame::AddGlobalScriptFiles(const std::string& folderPath, const std::string& extension) {
    FileList files(folderPath + "*" + extension);
    while (files.HasNext()) m_GlobalScriptFiles.insert(GetPathFileName(files.Next(), false));
}

void AppGame::UnloadLevelPackages() {
    PackageManager& manager = PackageManager::Instance();
    // Package names are kept in lower case, so the case-sensitive test meets them so.
    for (const std::string& name : PackageNames()) {
        if (name.find(manager.GetGlobalName()) != std::string::npos) continue;
        if (manager.HasPackage(name)) manager.GetPackage(name)->Clear();
    }
    manager.PurgeEmptyPackages();
}

void AppGame::OpenLevelPackSet(const std::string& levelName) {
    delete m_LevelPackSet;
    m_LevelPackSet = nullptr;
    // OV\<level> below the data root, for the same reason as the demonstration set.
    m_LevelPackSet =
        OpenPackFileSet(m_PackRootFolder.GetFullPath() + levelName, DataRootPath(), false);
}

void AppGame::OpenLevelGlobalPacks(const std::vector<std::string>& excluded) {
    m_LevelGlobalScriptFiles.clear();
    std::map<std::string, std::string, NoCaseLessThan> toOpen;  // base name -> pack base path
    for (const std::string& name : m_GlobalScriptFiles) {
        bool skip = false;
        for (const std::string& out : excluded)
            if (EqualsNoCase(out, name)) skip = true;
        if (skip) continue;
        m_LevelGlobalScriptFiles.insert(name);
        const size_t dot = name.rfind('.');
        const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
        if (!m_GlobalPackSets.count(base))
            toOpen.emplace(base, m_PackRootFolder.GetFullPath() + base);
    }

    SetLoadingProgress("", kProgressStartStage, 4);
    SetLoadingProgress("", kProgressJump, 2);
    SetLoadingProgress("", kProgressStep, 0);

    const size_t count = toOpen.size();
    size_t i = 0;
    for (const auto& [base, path] : toOpen) {
        if (PackFileSet* set = OpenPackFileSet(path, DataRootPath(), false))
            m_GlobalPackSets[base] = set;
        SetLoadingProgress("", kProgressJump, static_cast<int>(100 * i / count));
        SetLoadingProgress("", kProgressStep, 0);
        ++i;
    }
}

void AppGame::UnloadUnusedGlobalPackages() {
    PackageManager& manager = PackageManager::Instance();
    for (const std::string& name : PackageNames()) {
        if (m_LevelGlobalScriptFiles.count(name + gnames::kResourcesExt) ||
            m_GlobalPackageNames.count(name))
            continue;
        // Deleting a resource can free others it held; go on while the count falls.
        if (ResourceManager* resources = ResourceManager::FindInstance()) {
            const InternedName package(name);
            size_t before;
            do {
                before = resources->GetResourceCount();
                resources->DeleteUnreferencedInPackage(package);
            } while (resources->GetResourceCount() < before);
        }
        if (manager.HasPackage(name)) manager.GetPackage(name)->Clear();
    }

    for (auto entry = m_GlobalPackSets.begin(); entry != m_GlobalPackSets.end();) {
        const std::string& name = entry->first;
        const auto next = m_LevelGlobalScriptFiles.upper_bound(name);
        const bool unused = next == m_LevelGlobalScriptFiles.end() ||
                            (!StartsWithNoCase(*next, name) && !m_GlobalPackageNames.count(name));
        if (unused) {
            delete entry->second;
            entry = m_GlobalPackSets.erase(entry);
        } else {
            ++entry;
        }
    }
    manager.PurgeEmptyPackages();
}

void AppGame::DropLoadedGlobalScripts() {
    const PackageManager& manager = PackageManager::Instance();
    for (auto name = m_LevelGlobalScriptFiles.begin(); name != m_LevelGlobalScriptFiles.end();) {
        const std::string package = name->substr(0, name->find('.'));
        if (manager.HasPackage(package))
            name = m_LevelGlobalScriptFiles.erase(name);  // its objects are already loaded
        else
            ++name;
    }
}

void AppGame::FreePreloadedPackData() {
    if (!m_LevelPackSet) return;
    m_LevelPackSet->UnloadPreloaded();
    for (const auto& [name, set] : m_GlobalPackSets) set->UnloadPreloaded();
}

void AppGame::DeleteCommonAndLevelPackSets() {
    delete m_CommonPackSet;
    m_CommonPackSet = nullptr;
    delete m_LevelPackSet;
    m_LevelPackSet = nullptr;
}

void AppGame::ClearGlobalPackSets() {
    for (auto& [name, set] : m_GlobalPackSets) delete set;
    m_GlobalPackSets.clear();
}

// The level's object files: writing each package's objects to the file of its kind, and
// loading every file that matches a pattern.
#include <string>
#include <vector>

#include "core/Abstract.h"
#include "core/StringUtil.h"
#include "core/TextObjectWriter.h"
#include "game/GameSession.h"
#include "game/objects/GameObject.h"
#include "game/objects/Package.h"
#include "game/objects/PackageManager.h"
#include "packages/FileSystem.h"
#include "packages/ScriptLoader.h"
#include "platform/os/Os.h"
#include "resources/ResourceManager.h"

namespace {

bool IsStaticClass(int32_t storageClass) {
    return storageClass == GameObject::STORAGE_STATIC_KEPT ||
           storageClass == GameObject::STORAGE_STATIC_REREAD ||
           storageClass == GameObject::STORAGE_TRANSIENT;
}

// The part of a path after its last backslash or slash.
std::string FilePart(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string FolderPart(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace

void GameSession::CopyObjectList(std::vector<GameObject*>& list) {
    list.clear();
    for (GameObject* object : m_Objects) list.push_back(object);
}

namespace {

// The shared steps of the per-package writers: changed, non-global packages; one file per
// package that has anything of the kind; the default package's file named after the level.
template <class Gather>
void WritePackageFiles(GameSession& session, const std::string& subPath, const char* extension,
                       Gather gather) {
    PackageManager* manager = PackageManager::FindInstance();
    if (!manager) return;
    const std::string base = session.GetLevelScriptFolder() + subPath;
    std::vector<GameObject*> snapshot;
    session.CopyObjectList(snapshot);
    for (Package* package : manager->GetPackages()) {
        if (!package->IsChanged() || package->IsGlobal()) continue;
        ObjectSet set;
        gather(*package, snapshot, set);
        if (set.GetCount() == 0) continue;
        const std::string name =
            package == manager->GetDefaultPackage() ? session.GetLevelName() : package->GetName();
        // Not reported: the next package is written all the same.
        WriteObjectsFile(base + name + extension, set);
    }
}

template <class Keep>
void GatherObjects(Package& package, const std::vector<GameObject*>& snapshot, ObjectSet& set,
                   Keep keep) {
    for (GameObject* object : snapshot)
        if (object->GetPackage() == &package && keep(object->GetStorageClass())) set.Add(object);
}

}  // namespace

void GameSession::WriteResourceFiles(const std::string& subPath) {
    WritePackageFiles(*this, subPath, ".resources",
                      [](Package& package, const std::vector<GameObject*>&, ObjectSet& set) {
                          if (ResourceManager* manager = ResourceManager::FindInstance())
                              manager->GatherPackageResources(set, InternedName(package.GetName()));
                      });
}

void GameSession::WriteStaticObjectFiles(const std::string& subPath) {
    WritePackageFiles(*this, subPath, ".instancesstatic",
                      [](Package& package, const std::vector<GameObject*>& snapshot,
                         ObjectSet& set) { GatherObjects(package, snapshot, set, IsStaticClass); });
}

void GameSession::WriteDynamicObjectFiles(const std::string& subPath) {
    WritePackageFiles(
        *this, subPath, ".instances",
        [](Package& package, const std::vector<GameObject*>& snapshot, ObjectSet& set) {
            GatherObjects(package, snapshot, set, [](int32_t storageClass) {
                return storageClass == GameObject::STORAGE_INSTANCE;
            });
        });
}

void GameSession::WriteGlobalPackageFiles(const std::map<std::string, bool>& packagesToSave) {
    PackageManager* manager = PackageManager::FindInstance();
    if (!manager) return;
    const std::string base = GetGlobalScriptFolder();
    std::vector<GameObject*> snapshot;
    CopyObjectList(snapshot);
    for (Package* package : manager->GetPackages()) {
        if (!package->IsGlobal()) continue;
        auto wanted = packagesToSave.find(package->GetName());
        if (wanted == packagesToSave.end() || !wanted->second) continue;
        ObjectSet set;
        GatherObjects(*package, snapshot, set, [](int32_t) { return true; });
        if (set.GetCount() == 0) continue;
        WriteObjectsFile(base + package->GetName() + ".instances", set);
    }
}

bool GameSession::LoadScriptsMatching(const std::string& pattern) {
    const std::string folder = FolderPart(pattern);
    const std::string filePattern = FilePart(pattern);
    bool allLoaded = true;
    for (FileList files(pattern); files.HasNext();) {
        const std::string name = files.Next();
        // The packs match a '*' across folders and the disk may hold lookalikes: only names in
        // the pattern's own folder whose whole file name matches are taken.
        if (!EqualsNoCase(FolderPart(name), folder) ||
            !plat::WildcardMatch(filePattern, FilePart(name)))
            continue;
        if (!LoadScriptFile(name)) {
            m_FailedFiles.push_back(name);
            allLoaded = false;
        }
    }
    return allLoaded;
}

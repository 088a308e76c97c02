/*
 * Carries out the folder work and the waiting that the services base can do by itself, by handing
 * them to the platform layer and turning its results into true or false.
 */
#include "app/AppServices.h"

#include "platform/os/Os.h"

bool AppServices::FindDocumentsFolder(std::string& path) {
    path = plat::DocumentsFolder();
    if (path.empty()) return false;
    // The shell makes the documents folder when it is missing; so does this.
    return plat::CreateFolderTree(path) != plat::CreateFolderResult::Failed;
}

bool CreateFolderIfMissing(const std::string& folder) {
    // Trailing separators are cut before the path is resolved, so "saves/" is looked up as
    // "saves"; the size test leaves a lone "/" whole instead of emptying it.
    std::string name = folder;
    while (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    const std::string path = plat::ResolvePath(name);
    if (plat::FileExists(path) || plat::FolderExists(path)) return true;
    return plat::CreateFolder(path);
}

bool AppServices::CheckSettingsFolders(const std::string& profiles, const std::string& saves,
                                       const std::string& settings) {
    for (const std::string* folder : {&profiles, &saves, &settings})
        if (!CreateFolderIfMissing(*folder)) return false;
    return true;
}

void AppServices::Sleep(uint32_t milliseconds) {
    plat::SleepMilliseconds(milliseconds);
}

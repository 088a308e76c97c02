// The application's folder trees (the installation's data folders and the user's folders) and
// the paths it hands to the rest of the game.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppGame.h"
#include "core/FileManager.h"
#include "core/Language.h"
#include "core/Paths.h"
#include "game/GlobalNames.h"
#include "packages/CompiledFiles.h"
#include "packages/FileSystem.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"

namespace {

// The one line said when the user's folders cannot be had, with what went wrong.
void SayNoUserFiles(const std::string& what, int error) {
    const std::string reason = error ? std::string(" (") + std::strerror(error) + ")" : "";
    std::fprintf(
        stderr, "User folders: %s%s; no settings, profiles, saves or screenshots will be written\n",
        what.c_str(), reason.c_str());
}

}  // namespace

void AppGame::SetUserFolders() {
    // The data tree.
    m_ProductFolder.SetParent(&DataRootNode());
    m_GlobalsFolder.SetParent(&m_ProductFolder);
    m_GlobalScriptsFolder.SetParent(&m_GlobalsFolder);
    m_LevelFolder.SetParent(&m_ProductFolder);
    m_LevelModelsFolder.SetParent(&m_LevelFolder);
    m_LevelScriptsFolder.SetParent(&m_LevelFolder);
    m_LevelBackupFolder.SetParent(&m_LevelScriptsFolder);
    m_LevelTempFolder.SetParent(&m_LevelScriptsFolder);
    m_NewLevelFolder.SetParent(&m_ProductFolder);
    m_NewLevelScriptsFolder.SetParent(&m_NewLevelFolder);
    m_PackRootFolder.SetParent(&DataRootNode());
    m_QuicksaveFolder.SetParent(&DataRootNode());
    m_ArtAssetsFolder.SetParent(&DataRootNode());
    m_ArtGlobalsFolder.SetParent(&m_ArtAssetsFolder);
    m_UserInterfaceFolder.SetParent(&m_ArtGlobalsFolder);
    m_TexturesFolder.SetParent(&m_ArtGlobalsFolder);
    m_DecalsFolder.SetParent(&m_TexturesFolder);
    m_SettingOverridesFolder.SetParent(&DataRootNode());
    // Compiled assets (models) go below "CompiledAssets" of these two; what a killed run left
    // there of a temporary file goes.
    FileManager::Instance().SetCompiledAssetFolders(&m_GlobalsFolder, &m_LevelFolder);
    compiledfiles::RemoveLeftoverTemporaries(m_GlobalsFolder.GetFullPath() + "CompiledAssets\\");
    // The language folders lie in the product folder.
    Language::Instance().SetProductFolder(m_ProductFolder.GetFullPath());

    std::string documents;
    errno = 0;
    m_HaveUserFolders = false;
    if (!m_Services->FindDocumentsFolder(documents)) {
        SayNoUserFiles(documents.empty() ? "the documents folder is not known"
                                         : "the documents folder " + plat::ResolvePath(documents) +
                                               " cannot be made",
                       errno);
    } else {
        // The user tree.
        m_UserFolder.SetName(documents);
        m_UserFolder.SetParent(nullptr);
        m_PublisherFolder.SetParent(&m_UserFolder);
        m_UserProductFolder.SetParent(&m_PublisherFolder);
        m_ProfilesFolder.SetParent(&m_UserProductFolder);
        m_SavesFolder.SetParent(&m_UserProductFolder);
        m_SettingsFolder.SetParent(&m_UserProductFolder);
        m_ScreenshotsFolder.SetParent(&m_UserProductFolder);
        m_MovieStillsFolder.SetParent(&m_UserProductFolder);

        for (const DirectoryNode* node : {&m_UserFolder, &m_PublisherFolder, &m_UserProductFolder,
                                          &m_ScreenshotsFolder, &m_MovieStillsFolder})
            CreateFolderIfMissing(node->GetFullPath());  // a failure meets its writer later
        m_Services->CheckSettingsFolders(m_ProfilesFolder.GetFullPath(),
                                         m_SavesFolder.GetFullPath(),
                                         m_SettingsFolder.GetFullPath());
        const std::string game = plat::ResolvePath(m_UserProductFolder.GetFullPath());
        errno = 0;
        m_HaveUserFolders = plat::CreateFolderTree(game) != plat::CreateFolderResult::Failed;
        if (!m_HaveUserFolders) {
            SayNoUserFiles(game + " cannot be made", errno);
        } else {
            // Only one instance runs: a temporary file here is what an interrupted write of
            // the last run left behind.
            for (const DirectoryNode* node :
                 {&m_UserProductFolder, &m_ProfilesFolder, &m_SavesFolder, &m_SettingsFolder,
                  &m_ScreenshotsFolder, &m_MovieStillsFolder})
                plat::RemoveLeftoverTemporaries(plat::ResolvePath(node->GetFullPath()));
        }
    }
    // Without the user's folders the user nodes stay folders of the data root, and no user
    // file is written there: GetUserFolderPath answers none for them.
    ReadVersionInfo();
}

std::string AppGame::GetUserFolderPath(const DirectoryNode& node) const {
    return m_HaveUserFolders ? node.GetFullPath() : std::string();
}

std::string AppGame::GetUserInterfaceFolder() const {
    return m_UserInterfaceFolder.GetFullPath();
}

std::string AppGame::GetLanguageFolderName(bool leading, bool trailing) {
    std::string name = Language::GetDefaultName();
    if (leading) name = kPathSeparator + name;
    if (trailing) name += kPathSeparator;
    return name;
}

std::string AppGame::GetStringTableFolder() const {
    return DataRootNode().GetFullPath() + gnames::kStringsFolder +
           GetLanguageFolderName(true, true);
}

std::string AppGame::GetLoadingImageFolder() const {
    return GetUserInterfaceFolder() + GetLanguageFolderName(false, true) + gnames::kLoadingFolder +
           kPathSeparator;
}

std::string AppGame::GetLevelImageFolder() const {
    return GetUserInterfaceFolder() + GetLanguageFolderName(false, true) + gnames::kLevelsFolder +
           kPathSeparator;
}

std::string AppGame::GetMovieFolder() const {
    return GetUserInterfaceFolder() + Language::Instance().GetName() + kPathSeparator +
           gnames::kMoviesFolder + kPathSeparator;
}

std::string AppGame::GetCreditsFolder() const {
    return GetUserInterfaceFolder() + gnames::kCreditsFolder + kPathSeparator;
}

void AppGame::SetDemoExitMovie() {
    if (!m_DemoMode) return;
    m_DemoExitMovie = GetUserInterfaceFolder() + "demo_exit.avi";
    m_LevelFromCommandLine = false;
}

std::string AppGame::GetUserRecordFileName(const std::string& fileName) const {
    return m_HaveUserFolders ? m_UserProductFolder.GetFullPath() + fileName : std::string();
}

std::vector<std::string> AppGame::ListLevelNames() const {
    std::vector<std::string> names;
    FileList entries(m_ProductFolder.GetFullPath() + "*");
    while (entries.HasNext()) {
        const std::string entry = entries.Next();
        const std::string name = GetPathFileName(entry, false);
        if (IsLevelEntry(name)) {
            names.push_back(name);
        } else if (entry.find(gnames::kLevelExt) != std::string::npos && name.size() >= 6) {
            names.push_back(name.substr(0, name.size() - 6));
        }
    }
    return names;
}

bool AppGame::IsLevelEntry(const std::string& entryName) const {
    const std::string folder = m_ProductFolder.GetFullPath() + entryName + kPathSeparator;
    // A packed level: OV\<name>\<name>.brsk on disk.
    if (!plat::FindFiles(folder + entryName + gnames::kPackExt).empty()) return true;
    if (entryName.empty() || entryName[0] == '.' || entryName == gnames::kGlobalsFolder)
        return false;
    // A level in loose files: some OV\<name>\Scripts\*.instances, on disk or in the packs.
    FileList scripts(folder + gnames::kScriptsFolder + kPathSeparator + "*" +
                     gnames::kInstancesExt);
    return scripts.HasNext();
}

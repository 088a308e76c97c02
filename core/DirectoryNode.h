// A folder as a name under a parent folder. The data root of the installation is the root
// node; every other folder of the program hangs below some node. Full paths use backslashes
// and end in one; the root's own name is a Linux path ("/srv/game"), so a full path reads like
// "/srv/game\Profiles\Saves\" and reaches the disk through plat::ResolvePath.
#pragma once

#include <string>

// The path separator of data names.
inline constexpr char kPathSeparator[] = "\\";

class DirectoryNode {
public:
    // Trailing backslashes of the name are dropped. The parent is not owned.
    explicit DirectoryNode(const std::string& name = std::string(),
                           const DirectoryNode* parent = nullptr);

    void SetParent(const DirectoryNode* parent) { m_Parent = parent; }
    void SetName(const std::string& name) { m_Name = name; }  // kept as given
    const std::string& GetName() const { return m_Name; }
    const DirectoryNode* GetParent() const { return m_Parent; }

    // Parent's full path, the name and a backslash; a top node gives its name and a backslash.
    std::string GetFullPath() const;
    // The path below the data root: empty for the root itself.
    std::string GetRelativePath() const;
    // Creates the folder with every missing parent; true when it exists afterwards.
    bool CreateOnDisk() const;

private:
    std::string m_Name;
    const DirectoryNode* m_Parent = nullptr;
};

// The data root of the installation: empty name and no parent until SetRootDirectoryFromBin.
DirectoryNode& DataRootNode();

// Sets the data root from the current folder: when the folder's path contains "/bin" (or
// "\bin"), the root is the path cut before its last separator. TOLVENAR_DATA_ROOT, when set,
// names the installation instead.
void SetRootDirectoryFromBin();
// The rule itself, for a given current folder.
std::string RootFromCurrentFolder(const std::string& currentFolder);

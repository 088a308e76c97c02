#include "core/DirectoryNode.h"

#include "platform/os/Os.h"

DirectoryNode::DirectoryNode(const std::string& name, const DirectoryNode* parent)
    : m_Name(name), m_Parent(parent) {
    while (!m_Name.empty() && m_Name.back() == '\\') m_Name.pop_back();
}

std::string DirectoryNode::GetFullPath() const {
    if (m_Parent) return m_Parent->GetFullPath() + m_Name + kPathSeparator;
    return m_Name + kPathSeparator;
}

std::string DirectoryNode::GetRelativePath() const {
    if (this == &DataRootNode()) return std::string();
    if (m_Parent) return m_Parent->GetRelativePath() + m_Name + kPathSeparator;
    return m_Name + kPathSeparator;
}

bool DirectoryNode::CreateOnDisk() const {
    std::string full = GetFullPath();
    // Without the trailing backslash; the root alone is the file system's root.
    std::string path = full.size() > 1 ? full.substr(0, full.size() - 1) : std::string("/");
    plat::CreateFolderResult result = plat::CreateFolderTree(plat::ResolvePath(path));
    return result != plat::CreateFolderResult::Failed;
}

DirectoryNode& DataRootNode() {
    static DirectoryNode root;
    return root;
}

std::string RootFromCurrentFolder(const std::string& currentFolder) {
    // On Linux the folder comes with '/' separators; "/bin" there is what "\bin" is in a
    // backslash path. The cut is at the last separator of the whole text, not at the match.
    if (currentFolder.find("\\bin") == std::string::npos &&
        currentFolder.find("/bin") == std::string::npos)
        return currentFolder;
    size_t cut = currentFolder.find_last_of("\\/");
    return currentFolder.substr(0, cut);
}

void SetRootDirectoryFromBin() {
    std::string root = plat::DataRootOverride();
    if (root.empty()) {
        std::string current = plat::CurrentFolder();
        // A failed query leaves the root at the current folder's relative name.
        root = current.empty() ? std::string(".") : RootFromCurrentFolder(current);
    }
    DataRootNode().SetName(root);
}

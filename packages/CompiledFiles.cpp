#include "packages/CompiledFiles.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/DirectoryNode.h"
#include "core/Hash.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"

namespace {

bool g_Said = false;

bool SameFolded(char a, char b) {
    auto fold = [](char c) {
        return c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c)));
    };
    return fold(a) == fold(b);
}

// The installation's own folder in the user's cache: its name (the last part of the data
// root's path, kept to letters, digits and a few marks) and a hash of its whole path, so that
// two installations never share their copies.
std::string InstallationFolder(const std::string& root) {
    const std::string resolved = plat::ResolvePath(root);
    std::string name;
    size_t end = resolved.find_last_not_of('/');
    const size_t start = end == std::string::npos ? 0 : resolved.rfind('/', end) + 1;
    for (size_t i = start; end != std::string::npos && i <= end; ++i) {
        const char c = resolved[i];
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    }
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", Hash(resolved).GetValue());
    return (name.empty() ? std::string("data") : name) + "-" + hash;
}

// Writes the file whole, making its folders; false, with the system's error, when any step
// fails (nothing is said: the caller decides what a failure means).
bool TryWrite(const std::string& path, std::string_view bytes, int& error) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) plat::CreateFolderTree(path.substr(0, slash));
    plat::AtomicFileWriter writer(path, plat::Durability::kCache);
    writer.Write(bytes.data(), bytes.size());
    if (!writer.IsOk()) {
        error = writer.GetError();
        writer.Discard();
        return false;
    }
    if (writer.Commit()) return true;
    error = writer.GetError();
    return false;
}

}  // namespace

namespace compiledfiles {

std::string UserCopyPath(const std::string& installedName) {
    const std::string root = DataRootNode().GetFullPath();
    if (root.empty() || installedName.size() <= root.size()) return std::string();
    for (size_t i = 0; i < root.size(); ++i)
        if (!SameFolded(installedName[i], root[i])) return std::string();
    std::string relative = installedName.substr(root.size());
    for (char& c : relative)
        if (c == '\\') c = '/';
    // A name that climbs out of its folders has no copy.
    if (relative.empty() || relative[0] == '/' || relative.find("..") != std::string::npos)
        return std::string();
    return plat::UserCacheFolder() + "/compiled/" + InstallationFolder(root) + "/" + relative;
}

std::string PathToRead(const std::string& installedName) {
    const std::string copy = UserCopyPath(installedName);
    return !copy.empty() && plat::FileExists(copy) ? copy : installedName;
}

WrittenTo Write(const std::string& installedName, std::string_view bytes) {
    const std::string installed = plat::ResolvePath(installedName);
    const std::string copy = UserCopyPath(installedName);
    int installedError = 0;
    if (!installedName.empty() && TryWrite(installed, bytes, installedError)) {
        // The installation's file is the current one now: a copy from before would be read first.
        if (!copy.empty() && plat::FileExists(copy)) plat::DeleteFile(copy);
        return WrittenTo::kInstallation;
    }
    int copyError = 0;
    if (!copy.empty() && TryWrite(copy, bytes, copyError)) return WrittenTo::kUserCopy;
    if (!g_Said) {
        g_Said = true;
        std::fprintf(
            stderr,
            "Compiled files cannot be written: %s (%s), nor %s (%s); they are made in memory "
            "while the game runs\n",
            installed.c_str(),
            installedError ? std::strerror(installedError) : "not below the data root",
            copy.empty() ? "the user's cache" : copy.c_str(),
            copyError ? std::strerror(copyError) : "no copy for this name");
    }
    return WrittenTo::kNowhere;
}

void Delete(const std::string& installedName) {
    const std::string installed = plat::ResolvePath(installedName);
    if (plat::FileExists(installed)) plat::DeleteFile(installed);
    const std::string copy = UserCopyPath(installedName);
    if (!copy.empty() && plat::FileExists(copy)) plat::DeleteFile(copy);
}

void ForgetSaid() {
    g_Said = false;
}

}  // namespace compiledfiles

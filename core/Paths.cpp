/*
 * Cuts and classifies path strings, and reaches real disk locations through the platform layer.
 * The cutting helpers look only at the text, so the path need not exist. The write-path mapping
 * strips the data root first, then uses the absolute-path test to refuse what does not lie below
 * it.
 */
#include "core/Paths.h"

#include <fstream>

#include "core/DirectoryNode.h"
#include "platform/os/Os.h"

std::string GetPathFileName(const std::string& path, bool stripExtension) {
    size_t sep = path.find_last_of("\\/");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    if (stripExtension) {
        size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
    }
    return name;
}

std::string StripExtension(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

void CollapseDoubleBackslashes(std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        // Compares with the last character kept, so a run of any length shrinks to one backslash.
        if (c == '\\' && !out.empty() && out.back() == '\\') continue;
        out.push_back(c);
    }
    path.swap(out);
}

bool FileExistsOnDisk(const std::string& path) {
    if (path.empty()) return false;
    std::string resolved = plat::ResolvePath(path);
    if (!plat::FileExists(resolved)) return false;  // missing, or a folder
    // Opening the file also rules out one that exists but cannot be read.
    std::ifstream stream(resolved, std::ios::binary);
    return stream.is_open();
}

bool IsAbsolutePath(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '\\' || path[0] == '/') return true;
    // A drive letter, a colon and at least one more character: "1:x" or a bare "C:" is a
    // name below the current folder, not a path of its own.
    const unsigned char drive = static_cast<unsigned char>(path[0]);
    const bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    return letter && path.size() >= 3 && path[1] == ':';
}

bool ResolveWritePathUnderDataRoot(const std::string& path, std::string& out) {
    std::string rootFull = DataRootNode().GetFullPath();
    std::string relative;
    if (path.compare(0, rootFull.size(), rootFull) == 0) {
        relative = path.substr(rootFull.size());
    } else if (!IsAbsolutePath(path)) {
        relative = path;
    } else {
        return false;
    }
    // The remainder can itself look absolute: with root C:\Game\, the path C:\Game\\x leaves \x,
    // which is refused.
    if (IsAbsolutePath(relative)) return false;
    // Drops the root's closing separator; a root of just "/" becomes empty here and is put back
    // below.
    std::string root = rootFull.substr(0, rootFull.size() - 1);
    return plat::ResolveUnder(plat::ResolvePath(root.empty() ? std::string("/") : root), relative,
                              out);
}

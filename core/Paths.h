// Operations on path strings. Data paths use backslashes; '/' is accepted where a path may
// come from the Linux side.
#pragma once

#include <string>

// The file-name part: the text after the last '\' or '/', or the whole path. With
// stripExtension the part is cut before its last '.' (a '.' in a folder name never counts).
std::string GetPathFileName(const std::string& path, bool stripExtension);
// Other subsystems know the same operation under this name.
inline std::string JoinPath(const std::string& path, bool stripExtension) {
    return GetPathFileName(path, stripExtension);
}

// The text before the last '.' of the whole path; empty when there is no '.'.
std::string StripExtension(const std::string& path);

// Turns every run of backslashes into one.
void CollapseDoubleBackslashes(std::string& path);

// True when the file opens for reading on disk (never in a pack); a folder does not count.
bool FileExistsOnDisk(const std::string& path);

// An absolute path: a drive letter, a colon and more ("C:\Game"), or a leading '\' or '/'
// (a Linux path).
bool IsAbsolutePath(const std::string& path);

// For paths that come from data and are about to be written: maps the path to a Linux path
// below the data root. The path must begin with the data root's full path or be relative to
// it; an absolute path elsewhere, or a ".." that climbs above the root, is refused (false).
bool ResolveWritePathUnderDataRoot(const std::string& path, std::string& out);

// Where compiled files live. A compiled file (a model's, an animation's, the level's terrain)
// is a cache of its source, kept below the installation beside the source's folders. An
// installation that cannot be written (a packaged game, a read-only data folder) keeps them in
// the user's cache folder instead (plat::UserCacheFolder), under the same folders below a folder
// of the installation's own, and later runs read them from there first. When neither can be
// written, the caller uses what it compiled in memory, and the program says so once.
#pragma once

#include <string>
#include <string_view>

namespace compiledfiles {

// The user's copy of a compiled file of the installation (a data name below the data root), as
// a path of this system; empty for a name outside the data root.
std::string UserCopyPath(const std::string& installedName);

// The compiled file to read: the user's copy when there is one, else the installation's own
// name.
std::string PathToRead(const std::string& installedName);

enum class WrittenTo { kInstallation, kUserCopy, kNowhere };

// Writes the bytes whole (never a cut file): into the installation when it takes them, which
// also removes a user's copy left from an earlier run; else into the user's copy. Nowhere is
// said once per run, naming the file and both reasons; the caller then goes on with its bytes.
WrittenTo Write(const std::string& installedName, std::string_view bytes);

// Deletes the installation's file and the user's copy (the source changed, or a compiled file
// was refused).
void Delete(const std::string& installedName);

// Whether the line of a compiled file that nothing could take has been said in this run; tests
// say it again.
void ForgetSaid();

}  // namespace compiledfiles

// Where compiled files live. A compiled file (a model's, an animation's, the level's terrain)
// is a cache of its source, kept below the installation beside the source's folders. An
// installation that cannot be written (a packaged game, a read-only data folder) keeps them in
// the user's cache folder instead (plat::UserCacheFolder), under the same folders below a folder
// of the installation's own, and later runs read them from there first. When neither can be
// written, the caller uses what it compiled in memory, and the program says so once.
//
// Every compiled file has a record beside it ("<file>.rec", written after the file, so that a
// file is never taken without one): the sources it was made from, each as it stood (its path
// on this system, size and modification time, or that it was missing), a signature of source
// data that is no file (the terrain's), and the size and checksum of the compiled bytes. A
// compiled file is used only when its record names the sources as they stand now and its bytes
// give the checksum: damaged bytes, a cut or grown file, another object's file put in its
// place, a source replaced by an older copy, all mean a rebuild from the source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace compiledfiles {

// What a compiled file is made from: source files (data names), and a signature of source data
// that is no file, when there is one.
struct Sources {
    std::vector<std::string> files;
    bool hasSignature = false;
    uint32_t signature = 0;
};

// The checksum of compiled bytes kept in a record (CRC-32).
uint32_t Checksum(std::string_view bytes);

// The user's copy of a compiled file of the installation (a data name below the data root), as
// a path of this system; empty for a name outside the data root.
std::string UserCopyPath(const std::string& installedName);

// The compiled file to read: the user's copy when there is one, else the installation's own
// name.
std::string PathToRead(const std::string& installedName);

enum class WrittenTo { kInstallation, kUserCopy, kNowhere };

// Writes the bytes whole (never a cut file), then their record: into the installation when it
// takes them, which also removes a user's copy left from an earlier run; else into the user's
// copy. Nowhere is said once per run, naming the file and both reasons; the caller then goes on
// with its bytes.
WrittenTo Write(const std::string& installedName, std::string_view bytes, const Sources& sources);

enum class Found {
    kCurrent,  // the bytes of a compiled file whose record matches
    kMissing,  // no compiled file at all
    kStale,    // a compiled file that does not match its record or its sources (`why` says how)
};
// The bytes of the compiled file that matches the sources: the user's copy first, else the
// installation's.
Found ReadCurrent(const std::string& installedName, const Sources& sources,
                  std::vector<uint8_t>& bytes, std::string* why = nullptr);

// Deletes the installation's file and the user's copy (the source changed, or a compiled file
// was refused).
void Delete(const std::string& installedName);

// Deletes the temporary files a killed run left below a folder of the installation (a data
// name) and below its user's copy, in every folder below them (only one instance runs: they
// are nobody's). Answers how many went.
int RemoveLeftoverTemporaries(const std::string& installedFolder);

// Whether the line of a compiled file that nothing could take has been said in this run; tests
// say it again.
void ForgetSaid();

}  // namespace compiledfiles

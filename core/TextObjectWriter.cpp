/*
 * Renders an object set to text in memory and only then hands the complete string to the atomic
 * file write, so no target is touched while objects are still being written out. The public
 * functions differ in how they turn a name into a path.
 */
#include "core/TextObjectWriter.h"

#include <sstream>

#include "core/Abstract.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"

void WriteObjectsText(std::ostream& out, const ObjectSet& objects) {
    objects.WriteAll(out);
}

namespace {

// Whole or not at all: a failure or a crash mid-write leaves the old file as it was.
bool WriteToLinuxPath(const std::string& linuxPath, const ObjectSet& objects) {
    std::ostringstream text;
    WriteObjectsText(text, objects);
    return plat::WriteFileAtomically(linuxPath, text.str());
}

}  // namespace

bool WriteObjectsFile(const std::string& path, const ObjectSet& objects) {
    if (path.empty()) return false;
    return WriteToLinuxPath(plat::ResolvePath(path), objects);
}

bool WriteObjectsFileAtomic(const std::string& path, const ObjectSet& objects) {
    return WriteObjectsFile(path, objects);
}

bool WriteObjectsFileUnder(const std::string& folder, const std::string& name,
                           const ObjectSet& objects) {
    // Filled by ResolveUnder and used only once that call has returned true; an empty name is
    // refused before it.
    std::string linuxPath;
    if (name.empty() || !plat::ResolveUnder(plat::ResolvePath(folder), name, linuxPath))
        return false;
    return WriteToLinuxPath(linuxPath, objects);
}

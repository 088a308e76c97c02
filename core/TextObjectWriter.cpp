#include "core/TextObjectWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/Abstract.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"

void WriteObjectsText(std::ostream& out, const ObjectSet& objects) {
    objects.WriteAll(out);
}

namespace {

bool WriteToLinuxPath(const std::string& linuxPath, const ObjectSet& objects) {
    // Binary: the format's line ends are single line feeds on every platform.
    std::ofstream out(linuxPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    WriteObjectsText(out, objects);
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

bool WriteObjectsFile(const std::string& path, const ObjectSet& objects) {
    if (path.empty()) return false;
    return WriteToLinuxPath(plat::ResolvePath(path), objects);
}

bool WriteObjectsFileAtomic(const std::string& path, const ObjectSet& objects) {
    if (path.empty()) return false;
    std::ostringstream text;
    WriteObjectsText(text, objects);
    return plat::WriteFileAtomically(plat::ResolvePath(path), text.str());
}

bool WriteObjectsFileUnder(const std::string& folder, const std::string& name,
                           const ObjectSet& objects) {
    std::string linuxPath;
    if (name.empty() || !plat::ResolveUnder(plat::ResolvePath(folder), name, linuxPath))
        return false;
    return WriteToLinuxPath(linuxPath, objects);
}

// Replacing a whole file so that a crash or a full disk mid-write leaves either the old file or
// the new one, never a cut one: the bytes go to a temporary file beside it (".<name>.tmp-" and
// six characters), are flushed to disk, and the temporary file is then renamed over the target.
// Every file the program writes whole goes through here, so a failed write is always said the
// same way: one line on the error output naming the file and the system's reason.
//
// A cache (a file the program makes again whenever it is missing or does not read, as the
// compiled terrain) may skip the flush: it is still renamed over the old one, so a crash of the
// program leaves the old file or the new one; after a crash of the whole system it may be found
// empty or cut, which its reader refuses, and it is made again. A load need not wait for the
// disk for it.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

// Whether the bytes reach the disk before the file is put in place (see above).
enum class Durability {
    kFlushed,  // every file the user would miss
    kCache,    // a file made again when it is missing or does not read
};

// The streaming form, for writers that hand over their bytes in parts.
class AtomicFileWriter {
public:
    // Opens the temporary file beside the target, a Linux path whose folder exists.
    explicit AtomicFileWriter(std::string path, Durability durability = Durability::kFlushed);
    // Without a successful Commit the temporary file goes and the target stays as it was.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once any step has failed; later writes are then ignored.
    bool Write(const void* bytes, size_t size);
    // Flushes the bytes to disk (not for a cache) and puts the file in place; false, with the
    // failure said in one line, when any step since the opening failed.
    bool Commit();
    // Gives up: the temporary file goes, nothing is said.
    void Discard();

    bool IsOk() const { return m_Error == 0; }
    // The system error number of the first failed step, 0 when none failed.
    int GetError() const { return m_Error; }
    const std::string& GetPath() const { return m_Path; }

private:
    void Fail(int error);

    std::string m_Path;
    std::string m_Temporary;
    int m_Fd = -1;
    int m_Error = 0;
    Durability m_Durability;
};

// The whole file at once. False, with the target untouched, no temporary file left behind and
// the failure said in one line, when any step fails.
bool WriteFileAtomically(const std::string& path, const std::string& content,
                         Durability durability = Durability::kFlushed);

// The line of a failed write: "Cannot write <path>: <reason>; <what became of the file>", the
// reason being the system's text for the error number, or the writer's own words.
void ReportFailedWrite(const std::string& path, int error);
void ReportFailedWrite(const std::string& path, const std::string& reason);

// Moves a file that does not read out of the way of the next write, so that the user's bytes
// are never overwritten by defaults: the first free name of "<path>.bad", "<path>.bad2", ...
// "<path>.bad100" is taken (when all are taken, "<path>.bad" gives way). Answers the new path,
// or empty when the file could not be moved.
std::string KeepFileAside(const std::string& path);

// A test seam: told just before and just after every rename that puts a whole file in place,
// with the target's path, so that a test can stop the program at exactly those points (as a
// kill would) and see what it leaves. None by default.
enum class RenameStep { kBefore, kAfter };
using RenameObserver = void (*)(RenameStep step, const std::string& path);
void SetRenameObserver(RenameObserver observer);

// Whether a file name is one of a temporary file of this writer, for any target.
bool IsAtomicTemporaryName(const std::string& name);
// Deletes the temporary files an interrupted write left in a folder (a Linux path); answers
// how many went.
int RemoveLeftoverTemporaries(const std::string& folder);

}  // namespace plat

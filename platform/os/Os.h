// Operating-system layer: folders, files, names, time, memory, messages and text code pages.
// The game asks for these the way it would of its original platform; this layer answers on Linux.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// ---- Single-instance guard ------------------------------------------------------------------
// A named lock the operating system drops when the holder dies, so a crash never blocks the
// next start. The lock file lives in the user's own runtime folder (RuntimeFolder), made when
// missing.
enum class LockOutcome {
    Taken,          // this process now holds the lock
    HeldElsewhere,  // another process holds it
    Failed,         // the lock file could not be made or locked: GetFailure says why
};

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    LockOutcome Acquire(const std::string& name);
    void Release();
    bool IsHeld() const { return m_Fd >= 0; }
    // After a failed Acquire: the lock file's path and the system's reason, in one line.
    const std::string& GetFailure() const { return m_Failure; }

private:
    int m_Fd = -1;
    std::string m_Failure;
};

// TOLVENAR_RUNTIME_DIR, else XDG_RUNTIME_DIR, else the program's folder in the user's cache
// (UserCacheFolder): always a folder of this user, never one that other users share, so that
// nobody else's file can stand in the way.
std::string RuntimeFolder();
// The program's folder in the user's cache: TOLVENAR_CACHE_DIR, else "tolvenar" in
// XDG_CACHE_HOME, else in ~/.cache. What the installation cannot keep (its compiled files, when
// it cannot be written) is kept here.
std::string UserCacheFolder();

// ---- Library output --------------------------------------------------------------------------
// While one lives, what is written on the error output goes nowhere: the start-up chatter of the
// libraries the game opens (sound, display and OpenGL drivers), so that the game's own line is
// the first a user reads. TOLVENAR_VERBOSE set to anything but empty or "0" lets it through. The
// game writes its own lines once the guard is gone.
inline constexpr char kVerboseVariable[] = "TOLVENAR_VERBOSE";
class QuietLibraryOutput {
public:
    QuietLibraryOutput();
    ~QuietLibraryOutput();
    QuietLibraryOutput(const QuietLibraryOutput&) = delete;
    QuietLibraryOutput& operator=(const QuietLibraryOutput&) = delete;

private:
    int m_Saved = -1;  // the error output while the guard lives; -1 when nothing was moved
};

// ---- Folders ------------------------------------------------------------------------------
// All results use '/' and carry no trailing separator.
// TOLVENAR_DOCUMENTS, else the XDG documents folder, else ~/Documents.
std::string DocumentsFolder();
std::string ProgramFolder();  // the folder of the running executable
std::string CurrentFolder();
inline constexpr char kDataRootVariable[] = "TOLVENAR_DATA_ROOT";
std::string DataRootOverride();  // TOLVENAR_DATA_ROOT, or empty

enum class CreateFolderResult { Created, AlreadyExists, Failed };
// Creates the folder with every missing parent.
CreateFolderResult CreateFolderTree(const std::string& path);
// Creates one folder whose parent exists; false when it exists already or cannot be made.
bool CreateFolder(const std::string& path);

bool FileExists(const std::string& path);    // a regular file
bool FolderExists(const std::string& path);  // a folder
bool DeleteFile(const std::string& path);
// Seconds since the epoch of the last modification; false when the file is missing.
bool ModificationTime(const std::string& path, int64_t& seconds);
// The same as a file time of the original platform: 100-ns units since 1601-01-01 (UTC).
bool ModificationFileTime(const std::string& path, uint64_t& fileTime);
uint64_t ToFileTime(int64_t seconds, int64_t nanoseconds);

struct FoundFile {
    std::string name;  // the name as it is on disk, without its folder
    bool isFolder = false;
    bool isSystem = false;  // neither a file nor a folder: a device, pipe or socket
    uint64_t size = 0;
    uint64_t writeTime = 0;  // last modification, as ModificationFileTime gives it
};
// Wildcard search in one folder ('*' and '?', matched case-insensitively), e.g. "data\\*.brsk".
// The folder part is resolved like any name. The result is sorted by name and never holds
// "." or "..". A last part without wildcards names one entry, resolved as ResolvePath does.
std::vector<FoundFile> FindFiles(const std::string& pattern);
bool WildcardMatch(const std::string& pattern, const std::string& name);

// ---- Names ---------------------------------------------------------------------------------
// Data names use backslashes and ignore letter case. Resolve maps such a name to the Linux
// path of the file: separators become '/', and each component that does not exist exactly is
// matched case-insensitively against its folder. Components that match nothing are kept as
// given, so the result can also name a file about to be created.
std::string ResolvePath(const std::string& name);

// The same below a root folder, for names that come from data: an absolute name, or one
// whose ".." would climb above the root, is refused (false).
bool ResolveUnder(const std::string& root, const std::string& name, std::string& out);

// Lexical normalisation: '\' to '/', "." and doubled separators removed, ".." folded.
std::string NormalisePath(const std::string& name);

// ---- Time ----------------------------------------------------------------------------------
int64_t QueryCounter();      // the program's counter: the system's, or the frame clock's
int64_t CounterFrequency();  // counts per second
int64_t QueryWallCounter();  // the system's monotonic counter, whatever the program's follows

// The frame clock of a run without a player: once started, QueryCounter (and every stopwatch,
// the game clock and the headless mixer over it) moves only when StepFrameClock is called, by
// the same step each time, so that the same input gives the same run, picture for picture and
// sample for sample, however busy the machine. It starts at the system's present reading.
void StartFrameClock(int64_t stepCounts);
void StepFrameClock();
bool FrameClockRunning();
void SleepMilliseconds(uint32_t ms);

// ---- Process -------------------------------------------------------------------------------
struct MemoryInfo {
    uint64_t workingSetBytes = 0;      // VmRSS
    uint64_t peakWorkingSetBytes = 0;  // VmHWM
    uint64_t privateBytes = 0;         // VmData
    uint64_t virtualBytes = 0;         // VmSize
};
bool ProcessMemory(MemoryInfo& out);

// A message box: written to standard error (the window backend shows a real dialog) and kept,
// so tests can see what the user would have been shown.
struct ShownMessage {
    std::string caption;
    std::string text;
};
void ShowMessageBox(const std::string& caption, const std::string& text);
// A warning question answered Yes, No or Cancel, shown and kept as ShowMessageBox does. With no
// one to ask, the answer is the one set last for the program; Cancel, which leaves everything
// as it was, until one is set.
constexpr int kMessageAnswerCancel = 2;
constexpr int kMessageAnswerYes = 6;
constexpr int kMessageAnswerNo = 7;
int AskYesNoCancel(const std::string& caption, const std::string& text);
void SetMessageBoxAnswer(int answer);

// A data file that was skipped, cut short or replaced by defaults, said in one line on the error
// output: "<subject>: <path> <problem>; <what was done>". The name may be a data name: the line
// shows the file's path on this system.
void ReportDamagedFile(const std::string& subject, const std::string& name,
                       const std::string& problem, const std::string& whatWasDone);
const std::vector<ShownMessage>& ShownMessages();
void ClearShownMessages();

// ---- Text ----------------------------------------------------------------------------------
// Code page 1252 between narrow bytes and wide characters. wchar_t is 32-bit here: a wide
// character outside the code page becomes '?'.
std::wstring NarrowToWide1252(const std::string& text);
std::string WideToNarrow1252(const std::wstring& text);
wchar_t CharToWide1252(unsigned char c);
bool WideToChar1252(wchar_t w, unsigned char& out);

}  // namespace plat

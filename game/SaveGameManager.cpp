/*
 * Stores saved-game records as fixed 160-byte blocks and looks after the files that belong to
 * them. A file name becomes a path only through SavesPath, which refuses names that could leave
 * the folder. Reading goes from the raw bytes through Problem to FromBytes, and EnumerateSaves
 * collects the accepted records into the list that DeleteAllSaves works from. SweepUnrecordedFiles
 * starts from the folder instead and removes what no record claims. The saves folder must be set
 * first; until then nothing is listed, read or written.
 */
#include "game/SaveGameManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <tuple>

#include "core/ByteOrder.h"
#include "packages/CompressedScript.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"

namespace {

SaveGameManager* s_Instance = nullptr;
SaveGameManager::LocalTimeSource s_TimeSource = nullptr;

// The texts take 48 + 48 + 16 = 112 bytes, and twelve 4-byte numbers fill the rest up to 160. A
// changed field size moves every offset after it.
constexpr size_t kDisplayNameOffset = 0;
constexpr size_t kFileNameOffset = 48;
constexpr size_t kProfileNameOffset = 96;
constexpr size_t kKindOffset = 112;

// Writes no terminator of its own: the caller must have zeroed the field. A text of 60 characters
// in a 48-byte field is cut to 47, which leaves the last byte zero.
void PutText(uint8_t* field, size_t size, const std::string& text) {
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
}

// The field's last byte is its terminator, whatever a file holds there: a text read is one that
// writes back unchanged.
std::string GetText(const uint8_t* field, size_t size) {
    size_t length = 0;
    while (length + 1 < size && field[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(field), length);
}

// Copying the bytes keeps the exact bit pattern, and avoids the undefined behaviour of reading a
// float through an integer pointer.
uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::set<std::string>& NoProfileSaid() {
    static std::set<std::string> said;
    return said;
}

}  // namespace

void SayNoProfile(const std::string& operation) {
    // The second member of the insert result is false when the operation was already in the set,
    // so its message is not printed again.
    if (!NoProfileSaid().insert(operation).second) return;
    std::fprintf(stderr, "%s: no player profile is selected\n", operation.c_str());
}

void ResetNoProfileMessages() {
    NoProfileSaid().clear();
}

void SaveGameInfo::ToBytes(uint8_t (&bytes)[kSize]) const {
    // Clearing first supplies the terminators and the zero filling that Problem demands when the
    // record is read back.
    std::memset(bytes, 0, kSize);
    PutText(bytes + kDisplayNameOffset, kDisplayNameSize, displayName);
    PutText(bytes + kFileNameOffset, kFileNameSize, fileName);
    PutText(bytes + kProfileNameOffset, kProfileNameSize, profileName);
    // The order here is the file format, and FromBytes reads by the same indexes. Health, at index
    // 3, lands at byte 112 + 4 * 3 = 124.
    const uint32_t values[] = {
        uint32_t(kind), uint32_t(levelId), uint32_t(difficulty), FloatBits(health),
        uint32_t(totalCampaignScore), uint32_t(totalCampaignBugsKilled), uint32_t(day),
        uint32_t(month), uint32_t(year), uint32_t(hour), uint32_t(minute), uint32_t(second),
    };
    for (size_t i = 0; i < std::size(values); ++i) PutLE32(bytes + kKindOffset + 4 * i, values[i]);
}

// Leaves writtenAt alone, since it is not in the bytes; ReadSaveInfo fills it from the file.
void SaveGameInfo::FromBytes(const uint8_t (&bytes)[kSize]) {
    displayName = GetText(bytes + kDisplayNameOffset, kDisplayNameSize);
    fileName = GetText(bytes + kFileNameOffset, kFileNameSize);
    profileName = GetText(bytes + kProfileNameOffset, kProfileNameSize);
    auto at = [&](size_t i) { return GetLE32(bytes + kKindOffset + 4 * i); };
    kind = int32_t(at(0));
    levelId = int32_t(at(1));
    difficulty = int32_t(at(2));
    health = BitsFloat(at(3));
    totalCampaignScore = int32_t(at(4));
    totalCampaignBugsKilled = int32_t(at(5));
    day = int32_t(at(6));
    month = int32_t(at(7));
    year = int32_t(at(8));
    hour = int32_t(at(9));
    minute = int32_t(at(10));
    second = int32_t(at(11));
}

// Checks the raw bytes before decoding them, because GetText would silently cut an unterminated
// text and drop whatever follows the first zero. The first problem found is the one returned.
std::string SaveGameInfo::Problem(const uint8_t (&bytes)[kSize]) {
    static const struct {
        const char* name;
        size_t offset, size;
    } kTexts[] = {{"display name", kDisplayNameOffset, kDisplayNameSize},
                  {"file name", kFileNameOffset, kFileNameSize},
                  {"profile name", kProfileNameOffset, kProfileNameSize}};
    for (const auto& text : kTexts) {
        const uint8_t* field = bytes + text.offset;
        size_t end = 0;
        while (end < text.size && field[end] != 0) ++end;
        if (end == text.size) return std::string("its ") + text.name + " has no end";
        for (size_t i = end; i < text.size; ++i)
            if (field[i] != 0) return std::string("its ") + text.name + " field holds bytes after the name";
    }
    SaveGameInfo info;
    info.FromBytes(bytes);
    if (info.fileName.empty()) return "its file name is empty";
    // A record without a date (every field of it zero) is one of a writer that had no clock.
    const bool dated = info.day || info.month || info.year || info.hour || info.minute || info.second;
    // The flag marks the date fields, whose ranges count only for a dated record. One non-zero
    // date field makes the record dated, so a day of 5 with month 0 is refused. Second 60 allows
    // for a leap second.
    const struct {
        const char* name;
        int64_t value, low, high;
        bool date;
    } kNumbers[] = {
        {"kind", info.kind, 0, 1, false},
        {"level", info.levelId, -1, 0xFFFF, false},
        {"difficulty", info.difficulty, 0, 3, false},
        {"day", info.day, 1, 31, true},
        {"month", info.month, 1, 12, true},
        {"year", info.year, 1970, 9999, true},
        {"hour", info.hour, 0, 23, true},
        {"minute", info.minute, 0, 59, true},
        {"second", info.second, 0, 60, true},
    };
    for (const auto& number : kNumbers)
        if ((dated || !number.date) && (number.value < number.low || number.value > number.high))
            return std::string("its ") + number.name + " " + std::to_string(number.value) + " is out of range";
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(info.health >= 0.0f && info.health <= 1.0f)) return "its health is out of range";
    return std::string();
}

SaveGameManager* SaveGameManager::Instance() {
    if (!s_Instance) s_Instance = new SaveGameManager();
    return s_Instance;
}

SaveGameManager* SaveGameManager::Existing() {
    return s_Instance;
}

void SaveGameManager::DestroyInstance() {
    // The destructor resets s_Instance, so a later Instance call makes a new manager.
    delete s_Instance;
}

SaveGameManager::~SaveGameManager() {
    m_Records.clear();
    if (s_Instance == this) s_Instance = nullptr;
}

// Sets out only on success; after a refusal the caller's string is unchanged.
bool SaveGameManager::SavesPath(const std::string& fileName, std::string& out) const {
    // The explicit length of 4 makes the zero byte part of the set; without it the literal would
    // end before that byte.
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of(std::string("/\\:\0", 4)) != std::string::npos)
        return false;
    if (m_SavesFolder.empty()) return false;
    std::string folder = plat::ResolvePath(m_SavesFolder);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The name is joined as it is: another save whose name differs only in letter case is a
    // different save.
    out = folder + "/" + fileName;
    return true;
}

// Fills info only when every check has passed, so a refused file leaves the caller's record as it
// was. The reason is optional.
bool SaveGameManager::ReadSaveInfo(SaveGameInfo& info, const std::string& fileName, std::string* why) const {
    auto refuse = [why](const std::string& problem) {
        if (why) *why = problem;
        return false;
    };
    std::string path;
    if (!SavesPath(fileName, path)) return refuse("its name is not a file of the saves folder");
    // Asked separately so that a missing file and a short one give different reasons.
    if (!plat::FileExists(path)) return refuse("it is missing");
    std::ifstream in(path, std::ios::binary);
    uint8_t bytes[SaveGameInfo::kSize];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return refuse("it is shorter than a record");
    if (std::string problem = SaveGameInfo::Problem(bytes); !problem.empty()) return refuse(problem);
    SaveGameInfo read;
    read.FromBytes(bytes);
    // The record's file name builds the paths that loading and deleting use: one that would
    // lead out of the folder makes the record unusable.
    std::string statePath;
    if (!SavesPath(read.fileName, statePath)) return refuse("its file name leads out of the saves folder");
    // The time only helps to order records, so its result is not checked and a failure does not
    // refuse the record.
    plat::ModificationFileTime(path, read.writtenAt);
    info = read;
    return true;
}

bool SaveGameManager::WriteSaveInfo(const SaveGameInfo& info, const std::string& fileName) const {
    std::string path;
    if (!SavesPath(fileName, path)) return false;
    uint8_t bytes[SaveGameInfo::kSize];
    info.ToBytes(bytes);
    // The length is passed explicitly because the block contains zero bytes, which would otherwise
    // end the string early.
    return plat::WriteFileAtomically(
        path, std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

size_t SaveGameManager::EnumerateSaves(const std::string& profileName) {
    // Cleared before the folder check, so a call without a folder also leaves an empty list.
    m_Records.clear();
    if (m_SavesFolder.empty()) return 0;
    std::string pattern = m_SavesFolder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += std::string("*") + kRecordExtension;
    for (const plat::FoundFile& found : plat::FindFiles(pattern)) {
        if (found.isFolder || found.isSystem) continue;
        SaveGameInfo info;
        if (std::string why; !ReadSaveInfo(info, found.name, &why)) {
            std::string path;
            SavesPath(found.name, path);
            // Remembered by full path, so the same file name in another folder is still reported.
            if (std::find(m_RefusalsSaid.begin(), m_RefusalsSaid.end(), path) == m_RefusalsSaid.end()) {
                m_RefusalsSaid.push_back(path);
                std::fprintf(stderr, "Saved game record %s is left out: %s\n", path.c_str(), why.c_str());
            }
            continue;
        }
        if (!m_DeveloperUser && info.profileName != profileName) continue;
        m_Records.push_back(info);
    }
    // Compared from the year down to the second, then by file time: of two records from the same
    // second, the one written later comes first. Undated records hold zeros and end up last.
    auto key = [](const SaveGameInfo& r) {
        return std::make_tuple(r.year, r.month, r.day, r.hour, r.minute, r.second, r.writtenAt, r.levelId,
                               r.difficulty);
    };
    // The strict comparison treats equal keys as equivalent, and the stable sort keeps those in
    // the order they were found.
    std::stable_sort(m_Records.begin(), m_Records.end(),
                     [&](const SaveGameInfo& a, const SaveGameInfo& b) { return key(a) > key(b); });
    return m_Records.size();
}

// Works in two passes over one listing: the first collects the names that records claim, the
// second removes states and pictures that nobody claims.
size_t SaveGameManager::SweepUnrecordedFiles() {
    if (m_SavesFolder.empty()) return 0;
    std::string pattern = m_SavesFolder;
    if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    const std::vector<plat::FoundFile> files = plat::FindFiles(pattern + "*");
    auto endsWith = [](const std::string& name, const std::string& end) {
        // The name must be longer than the ending, so a file called just by the extension does not
        // count.
        return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    const std::string record = kRecordExtension, picture = kThumbnailExtension;
    // A save's files are the record's own name and the file name it holds.
    std::set<std::string> recorded;
    for (const plat::FoundFile& found : files) {
        if (found.isFolder || found.isSystem || !endsWith(found.name, record)) continue;
        // Added before the record is read, so even an unreadable record protects the files that
        // share its name.
        recorded.insert(found.name.substr(0, found.name.size() - record.size()));
        SaveGameInfo info;
        if (ReadSaveInfo(info, found.name)) recorded.insert(info.fileName);
    }
    size_t swept = 0;
    for (const plat::FoundFile& found : files) {
        // Records, the thumbnail source and the temporary files of atomic writes have no record of
        // their own by design, so they are passed over.
        if (found.isFolder || found.isSystem || endsWith(found.name, record) || found.name == kThumbnailSource ||
            plat::IsAtomicTemporaryName(found.name))
            continue;
        const bool isPicture = endsWith(found.name, picture);
        // A picture "Base.DDS" belongs to the save "Base", while a state file has no extension and
        // is looked up by its whole name.
        const std::string base = isPicture ? found.name.substr(0, found.name.size() - picture.size()) : found.name;
        if (recorded.count(base)) continue;
        std::string path;
        if (!SavesPath(found.name, path)) continue;
        // Only what a save writes goes: a picture, or a state (the compressed script's header).
        uint8_t head[8] = {};
        std::ifstream in(path, std::ios::binary);
        // A file shorter than eight bytes cannot be identified and stays.
        if (!in.read(reinterpret_cast<char*>(head), sizeof head)) continue;
        // Closed before the file is deleted below.
        in.close();
        const bool ours = isPicture ? std::memcmp(head, "DDS ", 4) == 0
                                    : GetLE32(head) == CompressedScriptFormat::kVersion &&
                                          GetLE32(head + 4) == CompressedScriptFormat::kMagic;
        // Only a file that was really deleted is reported and counted.
        if (!ours || !plat::DeleteFile(path)) continue;
        std::fprintf(stderr, "Saved games: %s has no record (a save that stopped before its record was written); it is removed\n",
                     path.c_str());
        ++swept;
    }
    return swept;
}

bool SaveGameManager::DeleteSaveFiles(const std::string& fileName) {
    // The record goes first: if deletion stops halfway, the state and picture left behind have no
    // record and SweepUnrecordedFiles can remove them. The empty extension stands for the state
    // file.
    for (const char* extension : {kRecordExtension, "", kThumbnailExtension}) {
        std::string path;
        if (SavesPath(fileName + extension, path)) plat::DeleteFile(path);
    }
    return true;
}

bool SaveGameManager::DeleteAllSaves(const std::string& profileName) {
    // Lists the folder afresh instead of relying on an earlier list. Records refused while listing
    // are not in it, so their files stay.
    if (EnumerateSaves(profileName) == 0) return true;
    const std::vector<SaveGameInfo> records = m_Records;
    for (const SaveGameInfo& record : records) {
        // In developer-user mode the list holds every profile's records; only this profile's
        // saves go with it.
        if (record.profileName == profileName) DeleteSaveFiles(record.fileName);
    }
    m_Records.clear();
    return true;
}

// ---- Names and times -------------------------------------------------------------------------

void SaveGameManager::SetLocalTimeSource(LocalTimeSource source) {
    s_TimeSource = source;
}

std::tm SaveGameManager::Now() {
    // An installed source replaces the system clock entirely.
    if (s_TimeSource) return s_TimeSource();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void SaveGameManager::Stamp(SaveGameInfo& info) {
    const std::tm now = Now();
    info.day = now.tm_mday;
    // The C library counts months from 0 and years from 1900, so a tm_mon of 11 becomes 12 and a
    // tm_year of 100 becomes 2000.
    info.month = now.tm_mon + 1;
    info.year = now.tm_year + 1900;
    info.hour = now.tm_hour;
    info.minute = now.tm_min;
    info.second = now.tm_sec;
}

// Filters character by character, then trims the ends. " ..My: save " loses its second dot and the
// colon, giving " .My save ", and trimming leaves "My save".
std::string SaveGameManager::CleanFileName(const std::string& name) {
    std::string clean;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Dropped, not replaced, and before the dot check: "a./.b" therefore becomes "a.b",
        // because the two dots meet once the slash is gone.
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') continue;
        // ".." (and longer runs) become one dot, so no part of the name can climb.
        if (c == '.' && !clean.empty() && clean.back() == '.') continue;
        clean += c;
    }
    // Leading dots would hide the file; blanks at either end are easily mistyped.
    const size_t first = clean.find_first_not_of(" .");
    // Nothing but blanks and dots remained; callers must expect an empty name.
    if (first == std::string::npos) return std::string();
    // Only blanks are trimmed at this end, so a trailing dot stays.
    const size_t last = clean.find_last_not_of(' ');
    clean = clean.substr(first, last - first + 1);
    return clean;
}

std::string SaveGameManager::GetThumbnailSourcePath() const {
    std::string path;
    return SavesPath(kThumbnailSource, path) ? path : std::string();
}

void SaveGameManager::DeleteThumbnailSource() const {
    const std::string path = GetThumbnailSourcePath();
    // An empty path means that no folder is set; a missing picture is not an error.
    if (!path.empty() && plat::FileExists(path)) plat::DeleteFile(path);
}

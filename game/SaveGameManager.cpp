#include "game/SaveGameManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <tuple>

#include "core/ByteOrder.h"
#include "platform/os/Os.h"

namespace {

SaveGameManager* s_Instance = nullptr;
SaveGameManager::LocalTimeSource s_TimeSource = nullptr;

constexpr size_t kDisplayNameOffset = 0;
constexpr size_t kFileNameOffset = 48;
constexpr size_t kProfileNameOffset = 96;
constexpr size_t kKindOffset = 112;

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
    if (!NoProfileSaid().insert(operation).second) return;
    std::fprintf(stderr, "%s: no player profile is selected\n", operation.c_str());
}

void ResetNoProfileMessages() {
    NoProfileSaid().clear();
}

void SaveGameInfo::ToBytes(uint8_t (&bytes)[kSize]) const {
    std::memset(bytes, 0, kSize);
    PutText(bytes + kDisplayNameOffset, kDisplayNameSize, displayName);
    PutText(bytes + kFileNameOffset, kFileNameSize, fileName);
    PutText(bytes + kProfileNameOffset, kProfileNameSize, profileName);
    const uint32_t values[] = {
        uint32_t(kind), uint32_t(levelId), uint32_t(difficulty), FloatBits(health),
        uint32_t(totalCampaignScore), uint32_t(totalCampaignBugsKilled), uint32_t(day),
        uint32_t(month), uint32_t(year), uint32_t(hour), uint32_t(minute), uint32_t(second),
    };
    for (size_t i = 0; i < std::size(values); ++i) PutLE32(bytes + kKindOffset + 4 * i, values[i]);
}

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

SaveGameManager* SaveGameManager::Instance() {
    if (!s_Instance) s_Instance = new SaveGameManager();
    return s_Instance;
}

void SaveGameManager::DestroyInstance() {
    delete s_Instance;
}

SaveGameManager::~SaveGameManager() {
    m_Records.clear();
    if (s_Instance == this) s_Instance = nullptr;
}

bool SaveGameManager::SavesPath(const std::string& fileName, std::string& out) const {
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

bool SaveGameManager::ReadSaveInfo(SaveGameInfo& info, const std::string& fileName) const {
    std::string path;
    if (!SavesPath(fileName, path) || !plat::FileExists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    uint8_t bytes[SaveGameInfo::kSize];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
    SaveGameInfo read;
    read.FromBytes(bytes);
    // The record's file name builds the paths that loading and deleting use: one that would
    // lead out of the folder makes the record unusable.
    std::string statePath;
    if (!SavesPath(read.fileName, statePath)) return false;
    info = read;
    return true;
}

bool SaveGameManager::WriteSaveInfo(const SaveGameInfo& info, const std::string& fileName) const {
    std::string path;
    if (!SavesPath(fileName, path)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    uint8_t bytes[SaveGameInfo::kSize];
    info.ToBytes(bytes);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    out.flush();
    return static_cast<bool>(out);
}

size_t SaveGameManager::EnumerateSaves(const std::string& profileName) {
    m_Records.clear();
    if (m_SavesFolder.empty()) return 0;
    std::string pattern = m_SavesFolder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += std::string("*") + kRecordExtension;
    for (const plat::FoundFile& found : plat::FindFiles(pattern)) {
        if (found.isFolder || found.isSystem) continue;
        SaveGameInfo info;
        if (!ReadSaveInfo(info, found.name)) continue;
        if (!m_DeveloperUser && info.profileName != profileName) continue;
        m_Records.push_back(info);
    }
    auto key = [](const SaveGameInfo& r) {
        return std::make_tuple(r.year, r.month, r.day, r.hour, r.minute, r.second, r.levelId,
                               r.difficulty);
    };
    std::stable_sort(m_Records.begin(), m_Records.end(),
                     [&](const SaveGameInfo& a, const SaveGameInfo& b) { return key(a) > key(b); });
    return m_Records.size();
}

bool SaveGameManager::DeleteSaveFiles(const std::string& fileName) {
    for (const char* extension : {kRecordExtension, "", kThumbnailExtension}) {
        std::string path;
        if (SavesPath(fileName + extension, path)) plat::DeleteFile(path);
    }
    return true;
}

bool SaveGameManager::DeleteAllSaves(const std::string& profileName) {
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
    if (s_TimeSource) return s_TimeSource();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void SaveGameManager::Stamp(SaveGameInfo& info) {
    const std::tm now = Now();
    info.day = now.tm_mday;
    info.month = now.tm_mon + 1;
    info.year = now.tm_year + 1900;
    info.hour = now.tm_hour;
    info.minute = now.tm_min;
    info.second = now.tm_sec;
}

std::string SaveGameManager::CleanFileName(const std::string& name) {
    std::string clean;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') continue;
        // ".." (and longer runs) become one dot, so no part of the name can climb.
        if (c == '.' && !clean.empty() && clean.back() == '.') continue;
        clean += c;
    }
    // Leading dots would hide the file; blanks at either end are easily mistyped.
    const size_t first = clean.find_first_not_of(" .");
    if (first == std::string::npos) return std::string();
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
    if (!path.empty() && plat::FileExists(path)) plat::DeleteFile(path);
}

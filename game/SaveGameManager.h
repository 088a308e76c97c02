// Save games: each is a 160-byte ".SAV" record, the session's state file and a thumbnail in the
// user's "Saves" folder. The manager lists, reads and deletes them.
//
// This first slice holds what the profile list needs when a profile is deleted: the record,
// reading and writing it, listing a profile's records newest first and deleting their files.
// Saving, loading and the level-start records come with the save games themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The in-memory record and the exact content of a ".SAV" file: integers 32-bit little-endian,
// texts zero-filled and zero-terminated within their fields.
struct SaveGameInfo {
    static constexpr size_t kSize = 160;
    static constexpr size_t kDisplayNameSize = 48;
    static constexpr size_t kFileNameSize = 48;
    static constexpr size_t kProfileNameSize = 16;

    std::string displayName;  // at most 47 characters are kept
    std::string fileName;     // the base name of the save's files, at most 47 characters kept
    std::string profileName;  // at most 15 characters kept
    int32_t kind = 0;         // 1 a full save, 0 a level-start record
    int32_t levelId = 0;
    int32_t difficulty = 0;
    float health = 0.0f;
    int32_t totalCampaignScore = 0;
    int32_t totalCampaignBugsKilled = 0;
    int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;

    void ToBytes(uint8_t (&bytes)[kSize]) const;  // texts cut to their fields
    void FromBytes(const uint8_t (&bytes)[kSize]);
};

class SaveGameManager {
public:
    static constexpr const char* kRecordExtension = ".SAV";
    static constexpr const char* kThumbnailExtension = ".DDS";

    static SaveGameManager* Instance();  // made on first use
    static void DestroyInstance();
    virtual ~SaveGameManager();  // empties the record list

    // The "Saves" folder (a data name), set by the application with its user folders.
    void SetSavesFolder(const std::string& folder) { m_SavesFolder = folder; }
    const std::string& GetSavesFolder() const { return m_SavesFolder; }
    // In developer-user mode every profile's records are listed.
    void SetDeveloperUser(bool developer) { m_DeveloperUser = developer; }

    // Exactly one 160-byte block from or to the named file in the "Saves" folder; false when
    // the file cannot be opened, the block not moved whole, or the name is not a plain file
    // name of that folder.
    bool ReadSaveInfo(SaveGameInfo& info, const std::string& fileName) const;
    bool WriteSaveInfo(const SaveGameInfo& info, const std::string& fileName) const;

    // Rebuilds the record list from the ".SAV" files of the folder: the profile's records
    // (every record in developer-user mode), newest first; unreadable files are left out.
    size_t EnumerateSaves(const std::string& profileName);
    const std::vector<SaveGameInfo>& GetRecords() const { return m_Records; }

    // Deletes the record, the state file and the thumbnail of that name; failures are
    // ignored. A name that is not a plain file name of the folder touches nothing.
    bool DeleteSaveFiles(const std::string& fileName);
    // Every save of the profile (never another profile's, also in developer-user mode), then
    // the record list is emptied.
    bool DeleteAllSaves(const std::string& profileName);

    // The Linux path of a file of the folder; false for a name that is empty, ".", "..", or
    // holds a separator or a zero byte (record names come from files and must not steer a
    // deletion elsewhere).
    bool SavesPath(const std::string& fileName, std::string& out) const;

private:
    SaveGameManager() = default;

    std::string m_SavesFolder;
    bool m_DeveloperUser = false;
    std::vector<SaveGameInfo> m_Records;
};

// Save games: each is a 160-byte ".SAV" record, the session's state file and a thumbnail in the
// user's "Saves" folder. The manager lists, reads and deletes them.
//
// Two kinds exist: a full save (kind 1: record, state file and thumbnail) made by the quick-save
// key and the save screen, and a level-start record (kind 0: the record alone) noting that a
// profile may start a level at a difficulty with its score so far.
//
// Every file name the manager builds stays a plain name of the "Saves" folder: names typed by
// the player or taken from a level's text are cleaned first, and a record whose file name would
// lead elsewhere is refused as unreadable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/StartupConstants.h"

class GameInfo;
class PlayerProfile;

// Says, on the error output, that a save operation needs a current player profile and there is
// none: "<operation>: no player profile is selected". Each operation says so once, until a
// profile becomes current again (ResetNoProfileMessages).
void SayNoProfile(const std::string& operation);
void ResetNoProfileMessages();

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
    // Not part of the record: when its file was last written (as ModificationFileTime gives it),
    // which orders records stamped with the same second.
    uint64_t writtenAt = 0;

    void ToBytes(uint8_t (&bytes)[kSize]) const;  // texts cut to their fields
    void FromBytes(const uint8_t (&bytes)[kSize]);
    // What makes the bytes no record this game writes, empty when nothing does: a text with
    // other than zero bytes after its end in its field (records are written zero-filled), or a
    // number out of its range (kind, level, difficulty, health, date and time).
    static std::string Problem(const uint8_t (&bytes)[kSize]);
};

class SaveGameManager {
public:
    static constexpr const char* kRecordExtension = startup::kSaveExtension;
    static constexpr const char* kThumbnailExtension = ".DDS";
    // The picture the application renders when the game pauses for saving.
    static constexpr const char* kThumbnailSource = startup::kSaveThumbnailName;
    static constexpr uint32_t kThumbnailWidth = 512;
    static constexpr uint32_t kThumbnailHeight = 256;
    // Level-start records are numbered 001 to 998.
    static constexpr int kLastLevelStartNumber = 998;

    enum eSaveResult { SAVE_OK = 0, SAVE_FAILED = 1, SAVE_EXISTS = 2 };
    // Whether a save's state file is there and reads whole.
    static bool IsStateSound(const std::string& statePath);
    // Why a state file cannot be loaded ("is missing", "does not read"), empty when it can.
    static std::string StateProblem(const std::string& statePath);
    // INFO_STATE_UNREADABLE: a sound record of a full save whose state is missing or damaged.
    enum eInfoResult {
        INFO_OK = 0,
        INFO_UNREADABLE = 1,
        INFO_MISSING = 3,
        INFO_OTHER_PROFILE = 4,
        INFO_STATE_UNREADABLE = 5
    };

    static SaveGameManager* Instance();  // made on first use
    static SaveGameManager* Existing();  // none before the first use
    static void DestroyInstance();
    virtual ~SaveGameManager();  // empties the record list

    // The "Saves" folder (a data name), set by the application with its user folders.
    void SetSavesFolder(const std::string& folder) { m_SavesFolder = folder; }
    const std::string& GetSavesFolder() const { return m_SavesFolder; }
    // In developer-user mode every profile's records are listed.
    void SetDeveloperUser(bool developer) { m_DeveloperUser = developer; }

    // The local date and time records are stamped with; tests install a fixed one. None
    // restores the system's local time.
    using LocalTimeSource = std::tm (*)();
    static void SetLocalTimeSource(LocalTimeSource source);

    // Writes a full save of the running level, the state and the picture first and the record
    // last (the record is what lists a save): 0 saved, 1 a write failed (nothing is left of the
    // files written so far), 2 a whole save of that file name exists already. A record whose
    // state is gone or does not read is said in one line and replaced. An empty name makes
    // both names from the level's text and the time. Needs a current profile and a running
    // session.
    int Save(const std::string& name);
    // Reads the record "<fileName>.SAV": 0 read, 3 no such file, 1 unreadable (or naming a file
    // outside the folder), 4 another profile's record (accepted in developer-user mode).
    int GetSaveInfo(const std::string& fileName, SaveGameInfo& info) const;
    // Restores the newest full save of the current level at the current profile's difficulty;
    // false when there is none or its state could not be read, which is said in one line on
    // the error output (the game is left as it was).
    bool LoadLatestSave();
    // A level-start record under the first free name "<level text> NNN" (001 to 998); false
    // when the level is unknown, every number is taken or the write failed.
    bool CreateLevelStartSave(const std::string& profileName, int32_t levelId, int32_t totalScore,
                              int32_t totalBugsKilled, int32_t difficulty);

    // The Linux path of "_SAVTMP_.DDS" in the folder (empty without a folder), which the
    // application renders when the game pauses for saving and deletes when it resumes.
    std::string GetThumbnailSourcePath() const;
    // Renders the frame now shown into "_SAVTMP_.DDS" (512 by 256, X8R8G8B8) from the back
    // buffer; false without a folder or a render device, or when the picture was not written.
    bool WriteThumbnailSource() const;
    void DeleteThumbnailSource() const;

    // A name fit to become a file name of the folder: separators, ':', control characters and
    // runs of dots become one dot, and leading dots and blanks at either end go. Empty when
    // nothing is left.
    static std::string CleanFileName(const std::string& name);
    // The level's display text in the narrow code page, cleaned; the directory when it has none.
    static std::string LevelFileText(const GameInfo& level);

    // Exactly one 160-byte block from or to the named file in the "Saves" folder; false when
    // the file cannot be opened, the block not moved whole, or the name is not a plain file
    // name of that folder. A record whose own file name is not such a plain name, or whose
    // bytes are no record this game writes (SaveGameInfo::Problem), is refused; `why` is then
    // told what is wrong.
    bool ReadSaveInfo(SaveGameInfo& info, const std::string& fileName, std::string* why = nullptr) const;
    bool WriteSaveInfo(const SaveGameInfo& info, const std::string& fileName) const;

    // Rebuilds the record list from the ".SAV" files of the folder: the profile's records
    // (every record in developer-user mode), newest first (records of the same second in the
    // order their files were written); unreadable files are left out, each said once in a
    // line on the error output.
    size_t EnumerateSaves(const std::string& profileName);
    const std::vector<SaveGameInfo>& GetRecords() const { return m_Records; }
    // The file name of the save last written or tried by Save, or restored by LoadLatestSave
    // (empty when neither got as far as a name).
    const std::string& GetLastFileName() const { return m_LastFileName; }

    // What a write that stopped between a save's state and its record left: a state file or
    // a picture whose record is not there. Each such file of the folder is removed and said
    // in one line on the error output; files that are neither a state nor a picture are left
    // alone. How many went.
    size_t SweepUnrecordedFiles();

    // Deletes the record, the state file and the thumbnail of that name; failures are
    // ignored. A name that is not a plain file name of the folder touches nothing.
    bool DeleteSaveFiles(const std::string& fileName);
    // Every save of the profile (never another profile's, also in developer-user mode), then
    // the record list is emptied.
    bool DeleteAllSaves(const std::string& profileName);

    // The Linux path of a file of the folder; false for a name that is empty, ".", "..", or
    // holds a separator, ':' or a zero byte (record names come from files and must not steer a
    // deletion elsewhere).
    bool SavesPath(const std::string& fileName, std::string& out) const;

private:
    SaveGameManager() = default;
    // The running level's game info; none between levels or for an unknown level.
    static const GameInfo* CurrentLevel();
    static std::tm Now();
    // The record's date and time: now, local time.
    static void Stamp(SaveGameInfo& info);

    std::string m_SavesFolder;
    bool m_DeveloperUser = false;
    std::vector<SaveGameInfo> m_Records;
    std::string m_LastFileName;
    // Refused records already said, so a list read again does not say them again.
    mutable std::vector<std::string> m_RefusalsSaid;
};

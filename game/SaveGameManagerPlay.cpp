// The save games' operations on the running game: writing a full save of the session,
// reading a record for the current profile, loading the newest save of the level, and the
// level-start records. Apart from the record files, so that the readers of records and profiles
// stand without a session.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ai/AIEntity.h"
#include "ai/AIManager.h"
#include "ai/CombatEntity.h"
#include "core/StringUtil.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "game/SaveGameManager.h"
#include "packages/CompressedScript.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "render/post/PostProcessManager.h"

namespace {

// The longest base name a record holds; files are named only after what the record can keep.
constexpr size_t kMaxFileName = SaveGameInfo::kFileNameSize - 1;

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The text cut so that the suffix still fits a record's file name after it.
std::string FitBefore(const std::string& text, size_t suffixLength) {
    const size_t room = suffixLength < kMaxFileName ? kMaxFileName - suffixLength : 0;
    std::string cut = text.substr(0, std::min(text.size(), room));
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut;
}

bool CopyWholeFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return false;
    return plat::WriteFileAtomically(to, bytes.str());
}

}  // namespace

std::string SaveGameManager::LevelFileText(const GameInfo& level) {
    std::string text = CleanFileName(WideToNarrow(level.GetDisplayString()));
    if (text.empty()) text = CleanFileName(level.GetDirectory());
    return text;
}

const GameInfo* SaveGameManager::CurrentLevel() {
    std::string levelName;
    if (!GameSession::GetHost().GetCurrentLevelName(levelName)) {
        GameSession* session = GameSession::GetCurrent();
        if (!session) return nullptr;
        levelName = session->GetLevelName();
    }
    if (levelName.empty()) return nullptr;
    return GameInfoManager::Instance()->FindByName(levelName);
}

int SaveGameManager::Save(const std::string& name) {
    m_LastFileName.clear();
    SaveGameInfo info;
    Stamp(info);

    GameSession* session = GameSession::GetCurrent();
    PlayerProfile* profile = GameSession::GetHost().GetCurrentProfile();
    const GameInfo* level = CurrentLevel();
    if (!profile) SayNoProfile("Saving the game");
    if (!session || !profile) return SAVE_FAILED;

    if (!name.empty()) {
        info.displayName = name;
        info.fileName = CleanFileName(name);
    } else {
        const std::string text = level ? LevelFileText(*level) : CleanFileName(session->GetLevelName());
        const std::string time =
            TwoDigits(info.hour) + "_" + TwoDigits(info.minute) + "_" + TwoDigits(info.second);
        const std::string date =
            TwoDigits(info.day) + "_" + TwoDigits(info.month) + "_" + std::to_string(info.year);
        const std::string suffix = " " + time + " " + date;
        info.fileName = FitBefore(text, suffix.size()) + suffix;
        info.displayName = "*" + text + " " + TwoDigits(info.hour) + ":" + TwoDigits(info.minute) +
                           ":" + TwoDigits(info.second) + " " + TwoDigits(info.day) + "/" +
                           TwoDigits(info.month) + "/" + std::to_string(info.year);
    }
    // The files carry exactly the name the record keeps, so the record always finds them.
    info.fileName = CleanFileName(info.fileName.substr(0, std::min(info.fileName.size(), kMaxFileName)));
    std::string recordPath, statePath, thumbnailPath;
    if (!SavesPath(info.fileName + kRecordExtension, recordPath) ||
        !SavesPath(info.fileName, statePath) ||
        !SavesPath(info.fileName + kThumbnailExtension, thumbnailPath))
        return SAVE_FAILED;
    if (name.empty() && plat::FileExists(recordPath) && IsStateSound(statePath)) {
        // A name made from the time carries only its second: a second quick save within the
        // same second is a save of its own, numbered after the first.
        const std::string base = info.fileName, shown = info.displayName;
        for (int number = 2; plat::FileExists(recordPath) && IsStateSound(statePath); ++number) {
            if (number > kLastLevelStartNumber) return SAVE_EXISTS;
            const std::string suffix = " " + std::to_string(number);
            info.fileName = FitBefore(base, suffix.size()) + suffix;
            info.displayName = shown + " (" + std::to_string(number) + ")";
            if (!SavesPath(info.fileName + kRecordExtension, recordPath) ||
                !SavesPath(info.fileName, statePath) ||
                !SavesPath(info.fileName + kThumbnailExtension, thumbnailPath))
                return SAVE_FAILED;
        }
    }
    m_LastFileName = info.fileName;
    if (plat::FileExists(recordPath)) {
        // A save exists only when it is whole: a record whose state is gone or does not read
        // (left by a kill, or damaged) blocks its name no longer.
        if (IsStateSound(statePath)) return SAVE_EXISTS;
        std::fprintf(stderr, "Saved game \"%s\": %s has no state that reads (%s); it is replaced\n",
                     info.fileName.c_str(), recordPath.c_str(), statePath.c_str());
        DeleteSaveFiles(info.fileName);
    }

    info.profileName = profile->GetName();
    info.difficulty = profile->GetDifficulty();
    if (const PlayerScore* score = profile->GetScore()) {
        info.totalCampaignScore = score->m_TotalCampaignScore;
        info.totalCampaignBugsKilled = score->m_TotalCampaignBugsKilled;
    }
    info.kind = 1;
    info.levelId = level ? level->GetID() : -1;
    info.health = 1.0f;
    if (AIManager* ai = session->GetAIManager()) {
        if (auto* soldier = dynamic_cast<AIEntity*>(ai->GetPlayer(0)))
            info.health = std::min(soldier->GetHealth(), 1.0f);
        else if (auto* player = dynamic_cast<CombatEntity*>(ai->GetPlayer(0)))
            info.health = std::min(player->GetHealth(), 1.0f);
    }

    // The state and the picture first, the record last: the record is what makes a save, so
    // a save is listed only once it is whole, whenever the writing stops.
    if (!session->SaveState(statePath)) return SAVE_FAILED;
    const std::string source = GetThumbnailSourcePath();
    if (source.empty() || !CopyWholeFile(source, thumbnailPath) ||
        !WriteSaveInfo(info, info.fileName + kRecordExtension)) {
        // Without its record the rest is no save: it goes, and the name stays free.
        plat::DeleteFile(statePath);
        plat::DeleteFile(thumbnailPath);
        return SAVE_FAILED;
    }
    return SAVE_OK;
}

bool SaveGameManager::IsStateSound(const std::string& statePath) {
    return plat::FileExists(statePath) && static_cast<bool>(OpenCompressedScript(statePath));
}

std::string SaveGameManager::StateProblem(const std::string& statePath) {
    if (!plat::FileExists(statePath)) return "is missing";
    return IsStateSound(statePath) ? std::string() : "does not read";
}

bool SaveGameManager::WriteThumbnailSource() const {
    const std::string path = GetThumbnailSourcePath();
    if (path.empty()) return false;
    // The picture is taken from the back buffer, whatever target the frame last drew into.
    if (RenderDevice* device = RenderDevice::Existing()) device->RestoreBackBuffer();
    return PostProcessManager::Instance().SaveToFile(path, kThumbnailWidth, kThumbnailHeight,
                                                     gfx::kFmtX8R8G8B8,
                                                     PostProcessManager::IMAGE_FILE_DDS);
}

int SaveGameManager::GetSaveInfo(const std::string& fileName, SaveGameInfo& info) const {
    std::string path;
    if (!SavesPath(fileName + kRecordExtension, path) || !plat::FileExists(path))
        return INFO_MISSING;
    SaveGameInfo read;
    if (!ReadSaveInfo(read, fileName + kRecordExtension)) return INFO_UNREADABLE;
    if (!m_DeveloperUser) {
        PlayerProfile* profile = GameSession::GetHost().GetCurrentProfile();
        if (!profile) SayNoProfile("Reading a saved game");
        if (!profile || read.profileName != profile->GetName()) return INFO_OTHER_PROFILE;
    }
    info = read;
    return INFO_OK;
}

bool SaveGameManager::LoadLatestSave() {
    m_LastFileName.clear();
    PlayerProfile* profile = GameSession::GetHost().GetCurrentProfile();
    GameSession* session = GameSession::GetCurrent();
    const GameInfo* level = CurrentLevel();
    if (!profile) SayNoProfile("Loading the latest saved game");
    if (!profile || !session || !level) return false;
    EnumerateSaves(profile->GetName());
    for (const SaveGameInfo& record : m_Records) {
        if (record.kind != 1 || record.levelId != level->GetID() ||
            record.difficulty != profile->GetDifficulty())
            continue;
        std::string statePath;
        if (!SavesPath(record.fileName, statePath)) return false;
        // Refused before anything of the running game is touched: the game goes on as it was.
        if (const std::string problem = StateProblem(statePath); !problem.empty()) {
            std::fprintf(stderr, "Saved game \"%s\" cannot be loaded: its state %s %s; the game goes on\n",
                         record.fileName.c_str(), statePath.c_str(), problem.c_str());
            return false;
        }
        if (session->ReadStateFile(statePath)) {
            m_LastFileName = record.fileName;
            return true;
        }
        std::fprintf(stderr, "Saved game \"%s\" could not be restored from %s\n", record.fileName.c_str(),
                     statePath.c_str());
        return false;
    }
    std::fprintf(stderr, "Quick load: no saved game of this level at this difficulty to load\n");
    return false;
}

bool SaveGameManager::CreateLevelStartSave(const std::string& profileName, int32_t levelId,
                                           int32_t totalScore, int32_t totalBugsKilled,
                                           int32_t difficulty) {
    const GameInfo* level = GameInfoManager::Instance()->FindByID(levelId);
    if (!level) return false;
    // Room for " NNN" after the text, so the numbers survive the record's cut.
    const std::string text = FitBefore(LevelFileText(*level), 4);
    std::string name;
    int number = 1;
    for (;; ++number) {
        if (number > kLastLevelStartNumber) return false;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, " %03d", number);
        name = text + suffix;
        std::string path;
        if (!SavesPath(name + kRecordExtension, path)) return false;
        if (!plat::FileExists(path)) break;
    }
    SaveGameInfo info;
    info.displayName = name;
    info.fileName = name;
    info.profileName = profileName;
    info.levelId = levelId;
    info.totalCampaignScore = totalScore;
    info.totalCampaignBugsKilled = totalBugsKilled;
    info.difficulty = difficulty;
    info.kind = 0;
    info.health = 1.0f;
    Stamp(info);
    return WriteSaveInfo(info, name + kRecordExtension);
}

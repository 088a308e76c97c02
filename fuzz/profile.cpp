// Player profiles and save-game records. The input is a profile's file; after a line
// "--- record ---" come the bytes of a ".SAV" record file.
//
// Promises: a profile file that is refused adds no profile and leaves no object behind. An
// accepted one gives the profile of the file's name; written and loaded again it writes the same
// text. A record file shorter than a record is refused and the record passed in is left as it
// was; a longer one gives exactly its first 160 bytes as the format lays them out (worked out
// here independently), and the record written and read again is the same record.
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/ProfileList.h"
#include "core/ByteOrder.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "fuzz/FuzzSupport.h"
#include "game/PlayerProfile.h"
#include "game/SaveGameManager.h"
#include "ai/ScoreValues.h"
#include "packages/tuning/TuningDataManager.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRecordLine = "\n--- record ---\n";
constexpr char kProfileName[] = "Fennick";

bool SameRecord(const SaveGameInfo& a, const SaveGameInfo& b) {
    return a.displayName == b.displayName && a.fileName == b.fileName &&
           a.profileName == b.profileName && a.kind == b.kind && a.levelId == b.levelId &&
           a.difficulty == b.difficulty &&
           std::memcmp(&a.health, &b.health, sizeof a.health) == 0 &&
           a.totalCampaignScore == b.totalCampaignScore &&
           a.totalCampaignBugsKilled == b.totalCampaignBugsKilled && a.day == b.day &&
           a.month == b.month && a.year == b.year && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

// A text field: its characters up to the first zero, never the field's last byte.
std::string Field(const uint8_t* bytes, size_t offset, size_t size) {
    std::string text;
    for (size_t i = 0; i + 1 < size && bytes[offset + i] != 0; ++i)
        text.push_back(char(bytes[offset + i]));
    return text;
}

void Profiles(const fs::path& folder, std::string_view text) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    LoadedObjectList().clear();
    const size_t liveBefore = registry.GetLiveCount();
    fuzz::FreshFolder(folder.string());
    fuzz::WriteFile(folder / kProfileName, text);

    std::string once;
    {
        ProfileList list;
        list.SetProfilesFolder(folder.string());
        if (!list.LoadProfile(kProfileName)) {
            FUZZ_CHECK(list.GetProfileCount() == 0);
            FUZZ_CHECK(registry.GetLiveCount() == liveBefore);
            FUZZ_CHECK(fuzz::ReadFile(folder / kProfileName) == text);
            return;
        }
        FUZZ_CHECK(list.GetProfileCount() == 1);
        PlayerProfile* profile = list.GetProfile(0);
        FUZZ_CHECK(profile->GetName() == kProfileName);
        FUZZ_CHECK(list.SaveProfile(profile));
        once = fuzz::ReadFile(folder / kProfileName);
    }
    FUZZ_CHECK(registry.GetLiveCount() == liveBefore);
    {
        ProfileList list;
        list.SetProfilesFolder(folder.string());
        FUZZ_CHECK(list.LoadProfile(kProfileName));
        FUZZ_CHECK(list.SaveProfile(list.GetProfile(0)));
        FUZZ_CHECK(fuzz::ReadFile(folder / kProfileName) == once);
    }
    LoadedObjectList().clear();
    FUZZ_CHECK(registry.GetLiveCount() == liveBefore);
}

void Records(const fs::path& folder, std::string_view bytes) {
    fuzz::FreshFolder(folder.string());
    SaveGameManager* saves = SaveGameManager::Instance();
    saves->SetSavesFolder(folder.string());
    fuzz::WriteFile(folder / "slot.SAV", bytes);

    SaveGameInfo sentinel;
    sentinel.displayName = "untouched";
    sentinel.levelId = -7;
    SaveGameInfo info = sentinel;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    if (!saves->ReadSaveInfo(info, "slot.SAV")) {
        // Short, no record this game writes (a text without its zeros, a field out of its
        // range), or a record whose file name is not a plain name of the folder (refused, so
        // that loading and deleting never follow it elsewhere).
        std::string path;
        const bool whole = bytes.size() >= SaveGameInfo::kSize;
        FUZZ_CHECK(!whole || !SaveGameInfo::Problem(*reinterpret_cast<const uint8_t(*)[SaveGameInfo::kSize]>(b)).empty() ||
                   !saves->SavesPath(Field(b, 48, 48), path));
        FUZZ_CHECK(SameRecord(info, sentinel));
        return;
    }
    FUZZ_CHECK(bytes.size() >= SaveGameInfo::kSize);
    FUZZ_CHECK(info.displayName == Field(b, 0, 48));
    FUZZ_CHECK(info.fileName == Field(b, 48, 48));
    FUZZ_CHECK(info.profileName == Field(b, 96, 16));
    const int32_t numbers[] = {info.kind, info.levelId, info.difficulty, 0,
                               info.totalCampaignScore, info.totalCampaignBugsKilled,
                               info.day, info.month, info.year, info.hour, info.minute, info.second};
    for (size_t i = 0; i < std::size(numbers); ++i) {
        if (i == 3) continue;
        FUZZ_CHECK(uint32_t(numbers[i]) == GetLE32(b + 112 + 4 * i));
    }
    FUZZ_CHECK(std::memcmp(&info.health, b + 124, 4) == 0);

    FUZZ_CHECK(saves->WriteSaveInfo(info, "copy.SAV"));
    SaveGameInfo back;
    FUZZ_CHECK(saves->ReadSaveInfo(back, "copy.SAV"));
    FUZZ_CHECK(SameRecord(back, info));
    FUZZ_CHECK(fs::file_size(folder / "copy.SAV") == SaveGameInfo::kSize);

    // Listed under its own profile only, and once per file.
    FUZZ_CHECK(saves->EnumerateSaves(info.profileName) == 2);
    FUZZ_CHECK(saves->EnumerateSaves(info.profileName + "x") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = [] {
        const fs::path path = fuzz::Scratch();
        DataRootNode().SetName(path.string());
        ScoreValues::Instance();  // made with the first profile and kept: not the input's doing
        // The tuning tables, made with their default scripts by the first object that reads
        // tuning (a world object in the input does) and kept for the program.
        TuningDataManager::Instance();
        return path;
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find(kRecordLine);
    Profiles(root / "Profiles", input.substr(0, split));
    if (split != std::string_view::npos)
        Records(root / "Saves", input.substr(split + kRecordLine.size()));
    return 0;
}

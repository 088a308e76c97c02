// Save-game records: a ".SAV" file of any bytes. Reading it answers one of its codes; a record
// that is accepted or listed names a plain file of the "Saves" folder, and deleting the saves
// it names never reaches outside that folder. The texts the load screen shows of a record stay
// within their widths: the date as a model of its clamped fields writes it, the health a whole
// per cent of 0 to 100, the name at most its field's 47 characters.
#include <algorithm>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/SaveGameFuzz.h"
#include "game/SaveGameManager.h"
#include "platform/os/Os.h"
#include "ui/screens/UIScreenSaveTexts.h"

namespace {

bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= 47 &&
           name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

// Digits of the field held to 0..last, zero-filled to the width.
std::wstring Field(int32_t value, int32_t last, size_t width) {
    std::wstring digits = std::to_wstring(std::clamp(value, 0, last));
    return std::wstring(width - digits.size(), L'0') + digits;
}

void CheckTexts(const SaveGameInfo& info) {
    const std::wstring date = uiscreens::SaveDateText(info);
    FUZZ_CHECK(date == Field(info.day, 99, 2) + L"/" + Field(info.month, 99, 2) + L"/" + Field(info.year, 9999, 4) +
                           L" - " + Field(info.hour, 99, 2) + L":" + Field(info.minute, 99, 2));
    FUZZ_CHECK(date.size() == uiscreens::kSaveDateLength);
    const int32_t percent = uiscreens::HealthPercent(info.health);
    FUZZ_CHECK(percent >= 0 && percent <= 100);
    FUZZ_CHECK(uiscreens::SaveListName(info).size() <= SaveGameInfo::kDisplayNameSize - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SaveGameWorld& world = fuzz::SaveGameWorld::Get();
    SaveGameManager* saves = SaveGameManager::Instance();
    saves->SetDeveloperUser(true);
    const std::string record = world.saves + "/Fuzz.SAV";
    if (std::FILE* f = std::fopen(record.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    SaveGameInfo info;
    const int code = saves->GetSaveInfo("Fuzz", info);
    FUZZ_CHECK(code == SaveGameManager::INFO_OK || code == SaveGameManager::INFO_UNREADABLE);
    if (size < SaveGameInfo::kSize) FUZZ_CHECK(code == SaveGameManager::INFO_UNREADABLE);
    if (code == SaveGameManager::INFO_OK) {
        FUZZ_CHECK(PlainName(info.fileName));
        FUZZ_CHECK(info.displayName.size() <= 47 && info.profileName.size() <= 15);
        CheckTexts(info);
    }
    saves->EnumerateSaves(info.profileName);
    for (const SaveGameInfo& listed : saves->GetRecords()) {
        FUZZ_CHECK(PlainName(listed.fileName));
        CheckTexts(listed);
    }
    saves->LoadLatestSave();
    saves->DeleteAllSaves(info.profileName);
    FUZZ_CHECK(plat::FileExists(world.outside));
    FUZZ_CHECK(plat::FileExists(world.outside + ".SAV"));
    plat::DeleteFile(record);
    return 0;
}

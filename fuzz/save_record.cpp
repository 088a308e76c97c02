// Save-game records: a ".SAV" file of any bytes. Reading it answers one of its codes; a record
// that is accepted or listed names a plain file of the "Saves" folder, and deleting the saves
// it names never reaches outside that folder.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/SaveGameFuzz.h"
#include "game/SaveGameManager.h"
#include "platform/os/Os.h"

namespace {

bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= 47 &&
           name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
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
    }
    saves->EnumerateSaves(info.profileName);
    for (const SaveGameInfo& listed : saves->GetRecords()) FUZZ_CHECK(PlainName(listed.fileName));
    saves->LoadLatestSave();
    saves->DeleteAllSaves(info.profileName);
    FUZZ_CHECK(plat::FileExists(world.outside));
    FUZZ_CHECK(plat::FileExists(world.outside + ".SAV"));
    plat::DeleteFile(record);
    return 0;
}

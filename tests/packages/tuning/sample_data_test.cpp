// The sample installation's global tuning scripts read as the game reads them.
#include <gtest/gtest.h>

#include <string>

#include "core/TextObjectReader.h"
#include "game/objects/PackageManager.h"
#include "packages/ScriptLoader.h"
#include "packages/tuning/TuningDataManager.h"
#include "packages/tuning/TuningTables.h"
#include "resources/ResourceManager.h"

namespace {

int g_Difficulty = 2;  // hard
int Hard() {
    return g_Difficulty;
}

TEST(SampleData, GlobalTuningScriptReplacesTheHardMultiplier) {
    TuningDataManager::DestroyInstance();
    TuningDataManager::SetDifficultyProvider(&Hard);
    LoadedObjectList().clear();

    // A backslash name in other letter case, as data names come.
    const std::string name =
        std::string(ENGINE_SOURCE_DIR) + "/data\\ov\\GLOBALS\\scripts\\misc_global_tds.instances";
    ASSERT_TRUE(LoadScriptFile(name));
    ReflectLoadedObjects(true);
    LoadedObjectList().clear();

    const int missileDamage = 412;  // the cliff mite's "Missile" "Damage"
    EXPECT_FLOAT_EQ(TuningDataManager::Instance()->GetValue(missileDamage),
                    tuning::kValues[missileDamage].defaultValue * 1.25f);

    TuningDataManager::DestroyInstance();
    TuningDataManager::SetDifficultyProvider(nullptr);
    ResourceManager::DestroyInstance();
    PackageManager::DestroyInstance();
}

}  // namespace

// The ammunition pickups and the electric fence in the running program: headless runs of copies
// of the sample level whose save at the end shows what they did to the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "packages/CompressedScript.h"
#include "packages/File.h"
#include "tests/entry/GameProcess.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const char* const kInstances = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";

// The text of one object of a saved state, from its name to the next object.
std::string SavedObject(const std::string& state, const std::string& name) {
    const size_t at = state.find("__GUID: { \"" + name + "\" }");
    if (at == std::string::npos) return {};
    const size_t end = state.find("\nclass_", at);
    return state.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The whole number a property of the object's text holds; -1 when it has none.
long SavedNumber(const std::string& object, const std::string& property) {
    const std::string key = property + ": { \"";
    const size_t at = object.find(key);
    return at == std::string::npos ? -1 : std::stol(object.substr(at + key.size()));
}

class PickupsRunTest : public ::testing::Test {
protected:
    // The level of the copy played by the program on its own (its 120 frames, no input); the
    // state it saved as it left.
    std::string PlayAndSave(const SampleDataCopy& data) {
        const std::string home = m_Home.Path();
        fs::create_directories(home + "/home");
        const GameRun run = RunGameProcess(data.Path(), {"--headless", "-l", "Level_Cinderholt"},
                                           {{"HOME", home + "/home"},
                                            {"TOLVENAR_DATA_ROOT", data.Path()},
                                            {"TOLVENAR_DOCUMENTS", home + "/Documents"},
                                            {"TOLVENAR_RUNTIME_DIR", home},
                                            {"TOLVENAR_GFX", "recording"},
                                            {"TOLVENAR_AUDIO", "headless"},
                                            {"TOLVENAR_SAVE_GAME", "AtTheEnd"}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        FileDataRef state = OpenCompressedScript(home + "/Documents/Tolvenar/OVS/Saves/AtTheEnd");
        if (!state) return {};
        return std::string(reinterpret_cast<const char*>(state->GetData()), state->GetSize());
    }
    TempFolder m_Home{"pickupsrun"};
};

// The crate moved onto the player's start: every serving moves "PickupNumber" bullets from the
// crate's stock of 300 into the player's reserve of 300, until the player is full or the crate
// empty.
TEST_F(PickupsRunTest, TheSupplyCrateAtThePlayersFeetServesItsStockIntoTheSave) {
    SampleDataCopy data("cratecopy");
    data.Replace(kInstances,
                 "\t__GUID: { \"Cinderholt_SupplyCrate\" }\n\tResourceRef: { \"AIModel_AmmoBox\" }\n\tPosition:\n\t{\n"
                 "\t\tx: { \"20\" }",
                 "\t__GUID: { \"Cinderholt_SupplyCrate\" }\n\tResourceRef: { \"AIModel_AmmoBox\" }\n\tPosition:\n\t{\n"
                 "\t\tx: { \"16\" }");
    const std::string state = PlayAndSave(data);
    const std::string crate = SavedObject(state, "Cinderholt_SupplyCrate");
    const std::string player = SavedObject(state, "AIPlayer_0001");
    ASSERT_FALSE(crate.empty()) << state.size();
    ASSERT_FALSE(player.empty());
    const long left = SavedNumber(crate, "TotalAmmo");
    const long bullets = SavedNumber(player, "Bullet");
    std::printf("[ crate   ] the crate kept %ld of 300 bullets, the player holds %ld\n", left, bullets);
    ASSERT_GE(left, 0);
    EXPECT_LT(left, 300) << "the crate served";
    EXPECT_EQ(bullets - 300, 300 - left) << "what the crate gave, the player holds";
}

}  // namespace

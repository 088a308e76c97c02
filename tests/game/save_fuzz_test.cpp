// The save-game readers over a corpus of seeds on every test run: sound files, cut and flipped
// ones, and texts that a state file should never hold, with this folder's object kinds (the
// fuzz targets save_record and saved_state explore further from their own seeds).
#include <algorithm>

#include "core/ByteOrder.h"
#include "save_fuzz_body.h"
#include "save_support.h"

namespace {

using save_test::SaveTest;
namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

class SaveFuzzTest : public SaveTest {
protected:
    void Run(const std::vector<uint8_t>& input) {
        RunSaveFuzzBody(m_Saves, "Mara", input.data(), input.size());
        ASSERT_NE(GameSession::GetCurrent(), nullptr);
        EXPECT_EQ(ObjectRegistry::Instance().GetPhase(), PHASE_RUNNING);
        EXPECT_TRUE(fs::exists(m_Outside));
    }
    std::string m_Outside = m_Folder.Path() + "/Outside";
};

TEST_F(SaveFuzzTest, SeedsAndTheirMutationsAreReadSafely) {
    std::ofstream(m_Outside) << "keep";
    Session().CreateRootContext();
    MakeThumbnailSource();
    RegisterManager::Instance()->AddDestroyedObject();
    ASSERT_EQ(Manager()->Save("Seed"), 0);
    const std::vector<uint8_t> record = ReadAll(m_Saves + "/Seed.SAV");
    const std::vector<uint8_t> state = ReadAll(m_Saves + "/Seed");
    ASSERT_EQ(record.size(), 160u);
    std::vector<uint8_t> both = record;
    both.insert(both.end(), state.begin(), state.end());

    std::vector<std::vector<uint8_t>> seeds = {{}, record, state, both};
    // A record whose names run to the end of their fields, and one naming a path outside.
    std::vector<uint8_t> unterminated(160, 'A');
    PutLE32(unterminated.data() + 112, 1);
    seeds.push_back(unterminated);
    std::vector<uint8_t> escaping = record;
    const char outside[] = "../Outside";
    std::fill(escaping.begin() + 48, escaping.begin() + 96, 0);
    std::copy(outside, outside + sizeof outside - 1, escaping.begin() + 48);
    seeds.push_back(escaping);
    // Texts a state file should never hold.
    const char* texts[] = {
        "class_QuickSaveData:\n{\n\t__GUID: { \"A\" }\n}\nclass_QuickSaveData:\n{\n\t__GUID: { \"B\" }\n"
        "\tGameTime: { \"nan\" }\n}\n",
        "class_QuickSaveData:\n{\n\t__GUID: { \"C\" }\n\tGameTime: { \"1e39\" }\n"
        "\tMasterViewportOwner: { \"NoSuchObject\" }\n\tCurrentlyPlayingMusic: { \"C\" }\n"
        "\tRegisterManager:\n\t{\n\t\tNumDestroyedObjects: { \"-5\" }\n\t}\n}\n",
        "class_SavedOwner:\n{\n\t__GUID: { \"Loop\" }\n\tm_PartName: { \"Loop\" }\n}\n",
        "class_SavedCrate:\n{\n\t__GUID: { \"DELETEME_X\" }\n\tPackage: { \"DELETEME\" }\n}\n",
        "class_SavedCrate:\n{\n\t__GUID: { \"Mara\" }\n",
        "{{{{{{{{",
    };
    for (const char* text : texts) seeds.push_back(Bytes(text));

    for (const std::vector<uint8_t>& seed : seeds) {
        SCOPED_TRACE(seed.size());
        Run(seed);
        // Cut at a few places and flipped at a few bytes.
        for (size_t cut : {size_t{1}, seed.size() / 2, seed.size() > 0 ? seed.size() - 1 : 0})
            Run(std::vector<uint8_t>(seed.begin(), seed.begin() + std::min(cut, seed.size())));
        for (size_t at = 0; at < seed.size(); at += std::max<size_t>(1, seed.size() / 7)) {
            std::vector<uint8_t> flipped = seed;
            flipped[at] ^= 0xA5;
            Run(flipped);
        }
    }
}

}  // namespace

// The player's effect resource: its three nested sets read from and written to level text by
// member name, references to what is not a sound reading as none, and the hit colours packed
// by the rounding rule.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/PQVariableAbstractRef.h"
#include "packages/ScriptLoader.h"
#include "particles/effects/ResourceObjectSFXPlayer.h"
#include "tests/models/ModelsSupport.h"

namespace {

using namespace models_test;

// Besides the fixture's loading and finding by name, the tests need a way into the nested sets,
// because sounds and colours are not direct variables of the resource.
class PlayerEffectsTest : public ModelsTest {
protected:
    static PQVariableSet* Set(Abstract& object, const char* name) {
        return object.GetVariableSet()->FindAs<PQVariableSet>(name);
    }
};

TEST_F(PlayerEffectsTest, TheNestedSetsReadByMemberNameAndOnlySoundsAreTaken) {
    // The references cover four outcomes: a sound, a sound under the member marked as not used, an
    // object that exists but is a model, and a name that nothing bears. The first two must be
    // taken and the last two must read as none. The colour 4282672895 is 0xFF4466FF.
    Load(ScriptObject("QuietSound", "Snd_Landing", "") + ScriptObject("QuietSound", "Snd_Unused", "") +
         ScriptObject("ResourceObjectModel", "Model_Crate", "") +
         ScriptObject("ResourceObjectSFXPlayer", "AIResourceObjectSFXPlayer",
                      "\tSoundEffects:\n\t{\n\t\tPSFXT_JUMPLAND: { \"Snd_Landing\" }\n"
                      "\t\tPSFXT_SHIELDREGENEND___NOT_USED___: { \"Snd_Unused\" }\n"
                      "\t\tPSFXT_JUMPTAKEOFF: { \"Model_Crate\" }\n\t}\n"
                      "\tHitEffectColours:\n\t{\n\t\tShield: { \"4282672895\" }\n\t}\n"
                      "\tDamageSoundEffects:\n\t{\n\t\tSfxSonic: { \"Snd_Landing\" }\n"
                      "\t\tSfxBlast: { \"No_Such_Sound\" }\n\t}\n"));
    auto* effects = Find<ResourceObjectSFXPlayer>("AIResourceObjectSFXPlayer");
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(ResourceObjectSFXPlayer::GetInstance(), effects);
    EXPECT_EQ(effects->GetPackageName(), "global_aiplayer");
    auto* landing = Find<ResourceSound>("Snd_Landing");
    // Every index is checked, not just the three named in the text, so a sound that landed under
    // the wrong member would show up as well.
    for (int i = 0; i < ResourceObjectSFXPlayer::kSoundEffectCount; ++i) {
        ResourceSound* expected = i == PSFXT_JUMPLAND                       ? landing
                                  : i == PSFXT_SHIELDREGENEND___NOT_USED___ ? Find<ResourceSound>("Snd_Unused")
                                                                            : nullptr;
        EXPECT_EQ(effects->GetSoundEffect(i), expected) << ResourceObjectSFXPlayer::GetSoundEffectName(i);
    }
    // SfxSonic is index 10, the only one filled. SfxBlast was given a name that does not exist and
    // must be null like the members the text leaves out.
    for (int i = 0; i < ResourceObjectSFXPlayer::kDamageSoundCount; ++i)
        EXPECT_EQ(effects->GetDamageSound(i), i == 10 ? landing : nullptr) << ResourceObjectSFXPlayer::GetDamageSoundName(i);
    // 0xFF4466FF: opaque, red 0x44, green 0x66, blue 0xFF; the others no value yet.
    const Vec4& shield = effects->GetHitColourFloats(ResourceObjectSFXPlayer::HIT_SHIELD);
    // Each channel is held as its byte divided by 255: 0x44 is 68, so red is 68/255, and blue 0xFF
    // is exactly 1.
    EXPECT_FLOAT_EQ(shield.x, 0x44 / 255.0f);
    EXPECT_FLOAT_EQ(shield.z, 1.0f);
    EXPECT_EQ(effects->GetShieldHitColour(), 0xFF4466FFu);
    // A colour the text does not give packs to 0 in all four channels, alpha included, so it is
    // fully transparent rather than opaque black.
    EXPECT_EQ(effects->GetHealthHitColour(), 0u);
    // An index below or past the range yields null instead of reading outside the table.
    EXPECT_EQ(effects->GetSoundEffect(-1), nullptr);
    EXPECT_EQ(effects->GetDamageSound(11), nullptr);

    // Written back, the members hold what the references hold.
    effects->WriteVariables();
    auto* written = Set(*effects, "SoundEffects")->FindAs<PQVariableAbstractRef>("PSFXT_SHIELDREGENEND___NOT_USED___");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->ToString(), "Snd_Unused");
    auto* cleared = Set(*effects, "SoundEffects")->FindAs<PQVariableAbstractRef>("PSFXT_JUMPTAKEOFF");
    // The rejected model's name must not be written back. The check asks only that it is gone and
    // leaves open which text stands for no reference.
    EXPECT_NE(cleared->ToString(), "Model_Crate");
}

TEST_F(PlayerEffectsTest, HitColoursPackByRoundingAndClampEachChannel) {
    ResourceObjectSFXPlayer effects;
    // 1.2 is held to 1 and packs as 0xFF, 0.5 gives 127.5 and rounds up to 128 (0x80), and -1 is
    // held to 0. Alpha takes the top byte, then red, green and blue.
    effects.SetHitColourFloats(ResourceObjectSFXPlayer::HIT_SHIELD, {1.2f, 0.5f, -1.0f, 1.0f});
    EXPECT_EQ(effects.GetShieldHitColour(), 0xFFFF8000u);
    // Written and read back, each channel is the nearest multiple of 1/255.
    effects.DeclareVariables();
    // Each of these falls midway between two bytes: 25.5, 229.5, 76.5 and 178.5 round up to 26,
    // 230, 77 and 179. Truncation would give a byte less in every channel.
    effects.SetHitColourFloats(ResourceObjectSFXPlayer::HIT_GREEN, {0.1f, 0.9f, 0.3f, 0.7f});
    effects.WriteVariables();
    // The floats are overwritten between the write and the read, so the values found below can
    // only have come from the variables.
    effects.SetHitColourFloats(ResourceObjectSFXPlayer::HIT_GREEN, {});
    effects.ReadVariables();
    const Vec4& green = effects.GetHitColourFloats(ResourceObjectSFXPlayer::HIT_GREEN);
    EXPECT_FLOAT_EQ(green.x, 26 / 255.0f);
    EXPECT_FLOAT_EQ(green.y, 230 / 255.0f);
    EXPECT_FLOAT_EQ(green.z, 77 / 255.0f);
    EXPECT_FLOAT_EQ(green.w, 179 / 255.0f);
    // The shield colour made the same round trip. Its 1.2 and -1 passed through bytes, so they
    // come back as exactly 1 and 0.
    const Vec4& shield = effects.GetHitColourFloats(ResourceObjectSFXPlayer::HIT_SHIELD);
    EXPECT_FLOAT_EQ(shield.x, 1.0f);
    EXPECT_FLOAT_EQ(shield.z, 0.0f);
    // The same four bytes packed: 179 is 0xB3, 26 is 0x1A, 230 is 0xE6 and 77 is 0x4D.
    EXPECT_EQ(effects.GetGreenHitColour(), 0xB31AE64Du);
}

// This test reads real data from the source tree, so it depends on the data folder being there and
// fails at the first assertion without it.
TEST_F(PlayerEffectsTest, TheSampleInstallationsPlayerEffectsNameEverySoundAndTint) {
    const std::string data = std::string(ENGINE_SOURCE_DIR) + "/data/";
    ASSERT_TRUE(LoadScriptFile(data + "OV/Globals/Scripts/Global_SFXPlayer.resources"));
    ReflectLoadedObjects(true);
    LoadedObjectList().clear();
    ResourceObjectSFXPlayer* effects = ResourceObjectSFXPlayer::GetInstance();
    ASSERT_NE(effects, nullptr);
    // Sound file names are relative to the data folder and may use backslashes, which are turned
    // into slashes so that the lookup also works where a backslash is no separator.
    const auto fileOf = [&](ResourceSound* sound) {
        std::string name = sound->GetFileName();
        for (char& c : name)
            if (c == '\\') c = '/';
        return data + name;
    };
    for (int i = 0; i < ResourceObjectSFXPlayer::kSoundEffectCount; ++i) {
        ResourceSound* sound = effects->GetSoundEffect(i);
        // This must be an assertion that stops the test, because fileOf dereferences the sound on
        // the next line. The name in the message tells which member is empty.
        ASSERT_NE(sound, nullptr) << ResourceObjectSFXPlayer::GetSoundEffectName(i);
        EXPECT_TRUE(std::filesystem::exists(fileOf(sound))) << fileOf(sound);
    }
    for (int i = 0; i < ResourceObjectSFXPlayer::kDamageSoundCount; ++i) {
        ResourceSound* sound = effects->GetDamageSound(i);
        ASSERT_NE(sound, nullptr) << ResourceObjectSFXPlayer::GetDamageSoundName(i);
        EXPECT_TRUE(std::filesystem::exists(fileOf(sound))) << fileOf(sound);
    }
    // Opaque tints: the shield's blue, the health's red, the spit's green.
    EXPECT_EQ(effects->GetShieldHitColour() >> 24, 0xFFu);
    // Only the balance of the channels is tested, so the exact tints can be tuned freely. The low
    // byte is blue, the next green and the one from bit 16 red.
    EXPECT_GT(effects->GetShieldHitColour() & 0xFF, (effects->GetShieldHitColour() >> 16) & 0xFF);
    EXPECT_GT((effects->GetHealthHitColour() >> 16) & 0xFF, effects->GetHealthHitColour() & 0xFF);
    EXPECT_GT((effects->GetGreenHitColour() >> 8) & 0xFF, (effects->GetGreenHitColour() >> 16) & 0xFF);
}

}  // namespace

// The audio tweaks: the defaults, the one in force, and files written before the properties were
// grouped.
#include <sstream>

#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "tests/audio/AudioTestSupport.h"

namespace {

using audiotest::AudioTest;

// Loads the text and answers the tweaks it made (the latest made is in force).
AudioTweaks* Load(const std::string& text) {
    EXPECT_TRUE(LoadScriptText("tweaks", text));
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
    return AudioTweaks::FindInstance();
}

std::string Written(AudioTweaks& tweaks) {
    std::ostringstream out;
    tweaks.WriteText(out, 0);
    return out.str();
}

TEST_F(AudioTest, WithNoneMadeInstanceGivesTheDefaults) {
    ASSERT_EQ(AudioTweaks::FindInstance(), nullptr);
    const AudioTweaks& tweaks = AudioTweaks::Instance();
    EXPECT_EQ(&tweaks, AudioTweaks::FindInstance());
    EXPECT_EQ(tweaks.GetRolloff(), 1.0f);
    EXPECT_EQ(tweaks.GetDistanceFactor(), 1.0f);
    EXPECT_EQ(tweaks.GetDopplerFactor(), 1.0f);
    EXPECT_EQ(tweaks.GetCullDistance(), 10000.0f);
    EXPECT_EQ(tweaks.GetVolumeScalingNonPositional(), 1.0f);
    EXPECT_EQ(tweaks.GetMusicVolume(), 1.0f);
    EXPECT_EQ(tweaks.GetPrioritySoundScalingFactor(), 0.5f);
    EXPECT_EQ(tweaks.GetBulletRicochetSoundProbability(), 0.75f);
    EXPECT_EQ(tweaks.GetSandBulletImpactSoundProbability(), 1.0f);
}

TEST_F(AudioTest, TheLatestMadeIsInForceAndAfterItGoesInstanceMakesADefaultOne) {
    auto* first = new AudioTweaks;
    auto* second = new AudioTweaks;
    second->SetRolloff(0.3f);
    EXPECT_EQ(&AudioTweaks::Instance(), second);
    delete first;  // not in force: nothing changes
    EXPECT_EQ(AudioTweaks::FindInstance(), second);
    delete second;
    EXPECT_EQ(AudioTweaks::FindInstance(), nullptr);
    EXPECT_EQ(AudioTweaks::Instance().GetRolloff(), 1.0f);
}

TEST_F(AudioTest, AnUngroupedPropertyOfAnOlderFileIsReadIntoItsGroupAndWrittenThere) {
    AudioTweaks* tweaks = Load(
        "class_AudioTweaks: { __GUID: { \"OldTweaks\" } Rolloff: { \"0.5\" } MusicVolume: { \"0.25\" } "
        "BulletRicochetSoundProbability: { \"0\" } }");
    ASSERT_NE(tweaks, nullptr);
    EXPECT_EQ(tweaks->GetRolloff(), 0.5f);
    EXPECT_EQ(tweaks->GetMusicVolume(), 0.25f);
    // The two "Tweaks" properties have no such fallback.
    EXPECT_EQ(tweaks->GetBulletRicochetSoundProbability(), 0.75f);
    PQVariableSet* set = tweaks->GetVariableSet();
    EXPECT_EQ(set->Find("Rolloff"), nullptr);
    EXPECT_EQ(set->Find("MusicVolume"), nullptr);
    auto* group = set->FindAs<PQVariableSet>("Positional3DSettings");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->FindAs<PQVariableFloat>("Rolloff"), nullptr);
    EXPECT_EQ(group->FindAs<PQVariableFloat>("Rolloff")->Get(), 0.5f);

    const std::string text = Written(*tweaks);
    const size_t groupAt = text.find("Positional3DSettings");
    const size_t rolloffAt = text.find("Rolloff: { \"0.5\" }");
    ASSERT_NE(groupAt, std::string::npos);
    ASSERT_NE(rolloffAt, std::string::npos);
    EXPECT_LT(groupAt, rolloffAt);
    EXPECT_EQ(text.find("Rolloff", rolloffAt + 1), std::string::npos);  // written once
    delete tweaks;

    // What it wrote reads back to the same values.
    AudioTweaks* again = Load(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetRolloff(), 0.5f);
    EXPECT_EQ(again->GetMusicVolume(), 0.25f);
    EXPECT_EQ(Written(*again), text);
}

// A grouped file, bad numbers among its values: what does not read as a number keeps the value
// it had; an older ungrouped property wins over the grouped one.
TEST_F(AudioTest, AGroupedFileReadsItsValuesAndKeepsTheDefaultsOfWhatDoesNotRead) {
    AudioTweaks* tweaks = Load(
        "class_AudioTweaks: { __GUID: { \"GroupedTweaks\" }\n"
        "  Positional3DSettings: { Rolloff: { \"0.7\" } DistanceFactor: { \"abc\" } DopplerFactor: { \"2\" } }\n"
        "  VolumeSettings: { MusicVolume: { \"\" } }\n"
        "  Tweaks: { BulletRicochetSoundProbability: { \"1\" } SandBulletImpactSoundProbability: { \"0.5x\" } }\n"
        "  CullDistance: { \"250\" }\n"
        "}");
    ASSERT_NE(tweaks, nullptr);
    EXPECT_EQ(tweaks->GetRolloff(), 0.7f);
    EXPECT_EQ(tweaks->GetDistanceFactor(), 1.0f);
    EXPECT_EQ(tweaks->GetDopplerFactor(), 2.0f);
    EXPECT_EQ(tweaks->GetMusicVolume(), 1.0f);
    EXPECT_EQ(tweaks->GetBulletRicochetSoundProbability(), 1.0f);
    EXPECT_EQ(tweaks->GetSandBulletImpactSoundProbability(), 0.5f);
    EXPECT_EQ(tweaks->GetCullDistance(), 250.0f);
}

}  // namespace

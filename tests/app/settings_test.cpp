// The global settings object: its keys and defaults, partial and unknown keys in files, the
// getters that consult other layers, and the folder check.
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "game/PlayerProfile.h"
#include "tests/support/TempFolder.h"

namespace {

// Settings object, installed queries and loaded-object list are all static state that outlives a
// test, so the fixture resets the three of them on both sides of each test. Tests can therefore
// count on default values and on queries that nobody has installed.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::DestroyInstance();
        Settings::SetQueries(SettingsQueries());
        LoadedObjectList().clear();
    }
    void TearDown() override {
        Settings::DestroyInstance();
        Settings::SetQueries(SettingsQueries());
        LoadedObjectList().clear();
    }

    // Reads a text as the settings file is read: build, reflect, free the sets, empty the list.
    static void Read(const std::string& text) {
        // A failed ASSERT here leaves only this helper, not the calling test, so the test goes on
        // with settings that the text never reached.
        ASSERT_TRUE(LoadScriptText("test.settings", text));
        ReflectLoadedObjects(true);
        // Emptying the list lets a test call Read again without the objects of the previous text
        // being reflected a second time.
        LoadedObjectList().clear();
    }

    static std::string WrittenText() {
        std::ostringstream out;
        Settings::Instance()->WriteText(out, 0);
        return out.str();
    }

    // Group, key, type name and value text of every property, in the order of the set.
    static std::vector<std::string> Properties() {
        // A set that already exists can lag behind the members, because plain setters do not touch
        // it. Freeing it first makes GetVariableSet build a new one from the current values.
        std::vector<std::string> rows;
        Settings* settings = Settings::Instance();
        settings->FreeVariableSet();
        for (const PQVariable* member : settings->GetVariableSet()->GetMembers()) {
            // A property that sits outside any group still gets a row, marked with "-/" and
            // without a type name, so a key that slips to the top level shows up as a mismatch
            // instead of vanishing from the list.
            const auto* group = dynamic_cast<const PQVariableSet*>(member);
            if (!group) {
                rows.push_back("-/" + member->GetName() + "=" + member->ToString());
                continue;
            }
            // Example row: group Graphics, key ScreenXRes, type int and value 1024 give
            // "Graphics/ScreenXRes int=1024".
            for (const PQVariable* key : group->GetMembers())
                rows.push_back(group->GetName() + "/" + key->GetName() + " " + key->GetTypeName() +
                               "=" + key->ToString());
        }
        return rows;
    }
};

TEST_F(SettingsTest, TheBuilderHandsBackTheOneSettingsObject) {
    Settings* settings = Settings::Instance();
    // Reading a class_Settings block must update the live object, so creation by type has to
    // return the existing pointer, and must do so on repeated calls too.
    EXPECT_EQ(BuilderRegistry::Instance().CreateByType<Settings>(), settings);
    EXPECT_EQ(BuilderRegistry::Instance().CreateByType<Settings>(), settings);
    EXPECT_EQ(settings->GetName(), "GlobalSettings");
}

TEST_F(SettingsTest, EveryKeyInItsGroupInOrderWithItsDefault) {
    // The comparison covers order as well as content, so a key that is added, moved, retyped or
    // given another default needs the matching change at the same position here. Bools appear as 0
    // or 1, and an empty string leaves nothing after the equals sign.
    const std::vector<std::string> expected = {
        "Graphics/ScreenXRes int=1024",
        "Graphics/ScreenYRes int=768",
        "Graphics/ScreenRefreshRate int=0",
        "Graphics/ScreenFormat int=0",
        "Graphics/ShaderQuality int=2",
        "Graphics/TextureQuality int=2",
        "Graphics/AAQuality int=0",
        "Graphics/Shadows int=1",
        "Graphics/SoftShadows bool=0",
        "Graphics/GraphicsPipeline int=1",
        "Graphics/GraphicsDynamicLights int=4",
        "Graphics/EffectQuality int=1",
        "Graphics/GraphicsClipPlanes int=0",
        "Graphics/DisableSM2 bool=0",
        "Audio/MusicVolume float=0.2",
        "Audio/SoundFXVolume float=0.8",
        "Audio/SpeechVolume float=0.8",
        "Audio/AudioQuality int=0",
        "Audio/AudioProvider int=0",
        "Audio/Subtitles int=0",
        "Performance/WallDecals int=2",
        "Performance/ModelDetail int=1",
        "Performance/SmallObjectCullDistance int=0",
        "Performance/AdaptivePerformance int=2",
        "Performance/BatchedAnims int=0",
        "Gameplay/HUDRadar int=1",
        "Gameplay/HUDWeaponName int=1",
        "Gameplay/AutoReload int=1",
        "Other/InstalledLanguage int=0",
        "Other/ShadowDependencies int=1",
        "Other/ForcedFSAA int=0",
        "Other/Glow int=1",
        "Other/GlowTrail int=1",
        "Other/GlobalGlow int=0",
        "Other/ParticleGlow int=0",
        "Other/Distort int=1",
        "Other/Compile int=0",
        "Other/DisplayTimer int=0",
        "Other/HUD int=1",
        "Other/UIMouseSensitivity int=5",
        "Other/LastUsedPlayerProfile string=",
        "Other/DebugOutput int=1",
        "Other/InfoStreamOutput int=1",
        "Other/WarningStreamOutput int=1",
        "Other/DebugStreamOutput int=1",
        "Other/ErrorStreamOutput int=1",
        "Other/InfoStreamLog int=1",
        "Other/WarningStreamLog int=1",
        "Other/DebugStreamLog int=0",
        "Other/ErrorStreamLog int=1",
        "Other/PostProcessing int=1",
        "Other/GunVisibility int=1",
        "Other/TweakerMenus int=0",
        "Editor/EditorVisibilityMode int=1",
        "Editor/EditorRotationSnap int=1",
        "Editor/EditorRotationSnapAngle float=15",
        "Editor/EditorObjectSnap int=0",
        "Editor/EditorObjectSnapDistance float=10",
        "Editor/EditorGroundSnap int=0",
        "Editor/EditorMoveSnap int=0",
        "Editor/EditorMoveSnapDistance float=1",
        "Editor/EditorNudgeValue float=1",
        "Editor/EditorScreenshotOverlays int=0",
        "Editor/EditorRotationCentre int=0",
        "Editor/EditorBackgroundColour unsigned int=0",
        "Editor/EditControlsVisible bool=1",
        "Editor/EditorAnimationMethod int=0",
        "Editor/EditorInterpolationMethod int=0",
        "Editor/EditorSampleRate float=60",
        "Editor/EditorAnimationLooped bool=1",
        "Editor/EditorShowSolidAABB bool=0",
        "Editor/RenderAllLights bool=1",
        "Editor/SaveAllPackages bool=1",
        "Editor/EditorUseCompiled int=0",
        "Editor/UseOggSound int=1",
        "Editor/EditorLIWWidth float=0.5",
        "Editor/EditorLIWHeight float=0.9",
    };
    EXPECT_EQ(Properties(), expected);

    // These values have no row in the list above, so they are checked through their getters.
    const Settings* settings = Settings::Instance();
    EXPECT_TRUE(settings->GetAudioEnabled());
    EXPECT_FALSE(settings->GetGenericEntitiesIgnoreDamage());
    EXPECT_EQ(settings->GetWarriorNetRangeFar(), 75.0f);
    EXPECT_EQ(settings->GetWarriorNetRangeNear(), 50.0f);
    EXPECT_EQ(settings->GetProfileCount(), 0);
}

TEST_F(SettingsTest, AFileThatNamesSomeKeysLeavesTheRestAlone) {
    Settings* settings = Settings::Instance();
    // Zero differs from the default of 1, so the later check can tell a value that was kept from
    // one that was reset.
    settings->SetHUDRadar(0);  // not in the file: a value set earlier stays too
    Read(R"(class_Settings:
{
	__GUID: { "GlobalSettings" }
	Graphics:
	{
		ScreenXRes: { "1280" }
		SoftShadows: { "1" }
	}
	Other:
	{
		LastUsedPlayerProfile: { "Brann Oskarvel" }
	}
}
)");
    EXPECT_EQ(Settings::Instance(), settings);
    EXPECT_EQ(settings->GetScreenXRes(), 1280);
    EXPECT_TRUE(settings->GetSoftShadows());
    EXPECT_EQ(settings->GetLastUsedPlayerProfile(), "Brann Oskarvel");
    EXPECT_EQ(settings->GetScreenYRes(), 768);
    EXPECT_EQ(settings->GetMusicVolume(), 0.2f);
    EXPECT_EQ(settings->GetHUDRadar(), 0);
    EXPECT_EQ(settings->GetEditorLIWHeight(), 0.9f);
    // FindVariableSet only looks, while GetVariableSet would build a set on demand and hide
    // whether the read had freed it.
    EXPECT_EQ(settings->FindVariableSet(), nullptr);  // freed by the read, as at start-up
}

TEST_F(SettingsTest, UnknownKeysSurviveAReadAndAWrite) {
    // Unknown names occur at three levels: keys inside a known group, a whole unknown group, and a
    // key outside any group.
    Read(R"(class_Settings:
{
	__GUID: { "GlobalSettings" }
	Graphics:
	{
		ScreenXRes: { "1600" }
		HorizonHaze: { "3" }
		HorizonTint: { "dusk" }
	}
	Network:
	{
		Port: { "28100" }
	}
	LegacyFlag: { "1" }
}
)");
    // A second file that does not name them does not lose them; one that does updates them.
    Read(R"(class_Settings:
{
	Graphics:
	{
		HorizonHaze: { "4" }
	}
}
)");
    const std::string text = WrittenText();
    // The 4 comes from the second text, which has no __GUID line, while HorizonTint below can only
    // come from the first.
    EXPECT_NE(text.find("HorizonHaze: { \"4\" }"), std::string::npos) << text;
    EXPECT_NE(text.find("HorizonTint: { \"dusk\" }"), std::string::npos) << text;
    EXPECT_NE(text.find("Port: { \"28100\" }"), std::string::npos) << text;
    EXPECT_NE(text.find("LegacyFlag: { \"1\" }"), std::string::npos) << text;
    // In the file's order, after the known keys of their group.
    EXPECT_LT(text.find("HorizonHaze"), text.find("HorizonTint"));
    // DisableSM2 is the last known key of Graphics, so following it means following them all. For
    // missing text find returns npos, the largest value, so this order check relies on the
    // presence checks above.
    EXPECT_LT(text.find("DisableSM2"), text.find("HorizonHaze"));

    // What was written reads back to the same text.
    Settings::DestroyInstance();
    // The old object is gone together with its unknown keys, so whatever the second write contains
    // must have come from this text.
    Read(text);
    EXPECT_EQ(Settings::Instance()->GetScreenXRes(), 1600);
    EXPECT_EQ(WrittenText(), text);
}

TEST_F(SettingsTest, ABlockUnderAnotherLiveObjectsNameLeavesTheSettingsWhole) {
    Settings* settings = Settings::Instance();
    auto* profile = new PlayerProfile();
    // The case depends on the name really being taken; otherwise the block below would count as
    // having a free name.
    ASSERT_TRUE(profile->SetName("Wenna Tarrock"));
    settings->AddProfile(profile);
    Read(R"(class_Settings:
{
	__GUID: { "Wenna Tarrock" }
	Graphics:
	{
		ScreenXRes: { "640" }
	}
}
)");
    // The builder hands out the live settings object itself, so dropping the rejected block must
    // not destroy that object or the profiles it holds.
    EXPECT_EQ(Settings::Instance(), settings);
    EXPECT_EQ(settings->GetProfile(0), profile);  // not deleted with a dropped object
    EXPECT_EQ(settings->GetScreenXRes(), 1024);   // the dropped block changed nothing

    // A block under a free name of its own still updates the settings, which keep their name.
    Read(
        "class_Settings:\n{\n\t__GUID: { \"SomeOtherName\" }\n\tGameplay:\n\t{\n"
        "\t\tAutoReload: { \"0\" }\n\t}\n}\n");
    EXPECT_EQ(settings->GetAutoReload(), 0);
    EXPECT_EQ(settings->GetName(), "GlobalSettings");
}

TEST_F(SettingsTest, AdaptivePerformanceOverridesTheDetailGetters) {
    // Static storage lets the lambda read the factor without a capture, and lets the loop change
    // it after the queries are installed.
    static float s_Factor = 0.0f;
    SettingsQueries queries;
    queries.adaptiveFactor = [] { return s_Factor; };
    Settings::SetQueries(queries);
    struct Case {
        int32_t adaptive, modelDetail, effectQuality;
        float factor;
        int32_t effect, detail, threshold;
    };
    // With adaptive at 0 the stored qualities are returned, and details 0, 1 and 2 give fixed
    // thresholds of 30, 10 and 2 whatever the factor. Other details give 2 plus 30 times the
    // factor, cut to an integer. A nonzero adaptive value, negative included, makes both qualities
    // 3. The threshold follows that overridden detail: the row with stored detail 0 and factor
    // 0.25 expects 2 + 7 = 9, not 30.
    const Case cases[] = {
        {0, 0, 1, 0.5f, 1, 0, 30},    {0, 1, 0, 0.5f, 0, 1, 10},
        {0, 2, 2, 0.5f, 2, 2, 2},     {0, 5, 2, 0.5f, 2, 5, 17},  // 2 + 15
        {0, 5, 2, 0.99f, 2, 5, 31},                               // 29.7 cut to 29
        {0, -1, 2, -0.05f, 2, -1, 1},                             // -1.5 cut toward zero to -1
        {2, 0, 1, 0.25f, 3, 3, 9},                                // 7.5 cut to 7
        {-1, 2, 0, 0.0f, 3, 3, 2},
    };
    Settings* settings = Settings::Instance();
    for (const Case& c : cases) {
        // Names the failing row, since the checks below share the same lines for every case.
        SCOPED_TRACE(testing::Message() << c.adaptive << " " << c.modelDetail << " " << c.factor);
        // One settings object serves all rows, so each pass sets all four inputs before it asks a
        // getter.
        settings->SetAdaptivePerformance(c.adaptive);
        settings->SetModelDetail(c.modelDetail);
        settings->SetEffectQuality(c.effectQuality);
        s_Factor = c.factor;
        EXPECT_EQ(settings->GetEffectQuality(), c.effect);
        EXPECT_EQ(settings->GetModelDetail(), c.detail);
        EXPECT_EQ(settings->GetDetailThreshold(), c.threshold);
    }
}

TEST_F(SettingsTest, SubtitlesAndClipPlanesAskTheirLayers) {
    static bool s_Demo = false;
    static int s_Planes = 0;
    Settings* settings = Settings::Instance();
    // Both stored values are 1, so a 0 from either getter must come from the layer it consults.
    settings->SetSubtitles(1);
    settings->SetGraphicsClipPlanes(1);
    // Nothing installed: not in demonstration mode, no clip planes.
    EXPECT_EQ(settings->GetSubtitles(), 1);
    EXPECT_EQ(settings->GetGraphicsClipPlanes(), 0);

    SettingsQueries queries;
    queries.demoMode = [] { return s_Demo; };
    queries.userClipPlanes = [] { return s_Planes; };
    Settings::SetQueries(queries);
    s_Demo = true;
    EXPECT_EQ(settings->GetSubtitles(), 0);
    s_Demo = false;
    // Demonstration mode only masks the stored value; once it ends, the 1 set earlier shows again.
    EXPECT_EQ(settings->GetSubtitles(), 1);
    // Five and six sit on either side of the limit: the stored 1 is reported only with at least
    // six planes.
    for (int planes : {0, 5, 6, 8}) {
        s_Planes = planes;
        EXPECT_EQ(settings->GetGraphicsClipPlanes(), planes >= 6 ? 1 : 0) << planes;
    }
}

TEST_F(SettingsTest, LayoutWidthAndHeightKeepThePropertyCurrent) {
    Settings* settings = Settings::Instance();
    settings->SetEditorLIWWidth(0.25f);  // no set yet: only the member
    // Building the set here picks up the 0.25 stored before it existed. The pointer is used to the
    // end of the test, so nothing below may free the set.
    PQVariableSet* editor = settings->GetVariableSet()->FindAs<PQVariableSet>("Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Find("EditorLIWWidth")->ToString(), "0.25");
    // From here the set exists, so these two setters must update its property as well as the
    // member.
    settings->SetEditorLIWWidth(0.75f);
    settings->SetEditorLIWHeight(0.5f);
    EXPECT_EQ(editor->Find("EditorLIWWidth")->ToString(), "0.75");
    EXPECT_EQ(editor->Find("EditorLIWHeight")->ToString(), "0.5");
    // A plain setter leaves the property for WriteVariables.
    settings->SetEditorNudgeValue(4.0f);
    // Still the default of 1, although the setter was given 4.
    EXPECT_EQ(editor->Find("EditorNudgeValue")->ToString(), "1");
}

TEST_F(SettingsTest, CreateFoldersStopsAtTheFirstFolderItCannotMake) {
    TempFolder root("settings_folders");
    const std::filesystem::path dir = root.Path();
    // The temporary stream closes at the end of the statement, so the file exists before the first
    // CreateFolders call.
    std::ofstream(dir / "blocker") << "a file, not a folder";
    // Paths go in with backslashes but are checked through std::filesystem, so where a backslash
    // is no native separator the checks hold only if CreateFolders treats it as one.
    const std::string base = root.Path() + "\\";

    // A folder cannot be made beneath a plain file, so the first path fails and the other two must
    // not be attempted.
    EXPECT_FALSE(
        Settings::CreateFolders(base + "blocker\\Profiles", base + "Saves", base + "Settings"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Saves"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Settings"));

    // A file where a folder should be counts as there; missing folders are made.
    EXPECT_TRUE(Settings::CreateFolders(base + "blocker", base + "Saves", base + "Settings"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Saves"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Settings"));
    // Everything named here already exists, and Saves is passed twice; neither counts as a
    // failure.
    EXPECT_TRUE(Settings::CreateFolders(base + "Saves", base + "Saves", base + "Settings"));
}

}  // namespace

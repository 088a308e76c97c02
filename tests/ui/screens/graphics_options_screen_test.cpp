// The graphics options screen on a recording adapter of a few modes, some outside the window
// the screen offers: the rows show the stored settings, most steps take effect at once, the video
// mode, the texture quality and a step to or from the high shaders wait for "UI_APPLY", and
// leaving with such a step pending asks first.
#include <gtest/gtest.h>

#include "render/device/RenderDevice.h"
#include "render/pipelines/RenPipelineManager.h"
#include "tests/render/FakePipeline.h"
#include "tests/ui/screens/OptionsFixture.h"
#include "ui/hud/HUDManager.h"
#include "ui/screens/UIScreenOptionsGraphics.h"

namespace {

using G = UIScreenOptionsGraphics;

// The fixture gives the adapter its own list of modes, three shader pipelines and a profile with
// known opacities. StepTo and Apply drive the screen through clicks as a player would, so the
// tests see a change only by the way it really takes.
class GraphicsOptionsScreenTest : public OptionsFixture {
protected:
    // Virtual so that a derived fixture can swap the list. SetUp calls it, not the constructor, so
    // the override is the one that runs.
    virtual std::vector<gfx::DisplayMode> Modes() const {
        // The device lists the 32-bit modes of at least 640 x 480.
        return {
            {640, 480, 60, gfx::kFmtX8R8G8B8},    // 0
            {800, 600, 60, gfx::kFmtX8R8G8B8},    // 1
            {800, 600, 100, gfx::kFmtX8R8G8B8},   // 2: too fast
            {1024, 768, 60, gfx::kFmtX8R8G8B8},   // 3: the desktop
            {1600, 1200, 85, gfx::kFmtX8R8G8B8},  // 4
            {1920, 1200, 60, gfx::kFmtX8R8G8B8},  // 5: too wide
            {1280, 1280, 60, gfx::kFmtX8R8G8B8},  // 6: too tall
            {1024, 768, 50, gfx::kFmtX8R8G8B8},   // 7: too slow
        };
    }
    void SetUp() override {
        gfx::RecordingConfig config = gfx::DefaultRecordingConfig();
        config.adapters.front().modes = Modes();
        // The system with these modes has to stand before the base SetUp runs, as the modes are
        // part of the configuration it is created from.
        system = gfx::Ref<gfx::RecordingSystem>(new gfx::RecordingSystem(config));
        OptionsFixture::SetUp();
        RenPipelineManager& manager = RenPipelineManager::Instance();
        for (const char* name : {"sm1", "sm15", "sm2"}) manager.AddPipeline(new FakePipeline(name, pipelineLog));
        // The stored size is that of mode 3, the desktop, so the video row opens with nothing
        // pending. No refresh rate or format is stored here; a mode switch has to add them.
        settings = {{"Shadows", 1},          {"SoftShadows", 0},   {"AdaptivePerformance", 0},
                    {"ModelDetail", 1},      {"EffectQuality", 2}, {"GraphicsDynamicLights", 4},
                    {"TextureQuality", 2},   {"ShaderQuality", 2}, {"ScreenXRes", 1024},
                    {"ScreenYRes", 768}};
        PlayerProfile& current = MakeProfile("KESTREL");
        // The opacity rows count in fifths: 0.6 is key 3 and 1.0 is key 5.
        current.SetHUDAlphaModifier(0.6f);
        current.SetHUDCrosshairAlphaModifier(1.0f);
    }
    void TearDown() override {
        // The fake pipelines were given pipelineLog, a member of this fixture, so the manager goes
        // while the fixture still exists, and before the base takes down the rest.
        RenPipelineManager::DestroyInstance();
        // The HUD's opacities are static and outlive the test, so one that changed them would
        // otherwise pass its values on to the next.
        HUDManager::SetHUDAlphaModifier(1.0f);
        HUDManager::SetCrosshairAlphaModifier(1.0f);
        OptionsFixture::TearDown();
    }
    G& Graphics() { return Screen<G>(G::kScreenId); }
    UIWidgetRadioButton& Row(G::Row row) { return *Graphics().GetRow(row); }
    int32_t Key(G::Row row) { return Row(row).GetSelectedKey(); }
    void OpenGraphics() { Open(UIScreenOptions::kGraphics, G::kScreenId); }
    // Steps the row right (or left) until it shows the key.
    void StepTo(G::Row row, int32_t key) {
        // The limit of eight steps turns a row that does not move, a disabled one for instance,
        // into a failed assertion instead of an endless loop.
        for (int i = 0; i < 8 && Key(row) != key; ++i) {
            const uint32_t before = Row(row).GetSelection();
            // If no option has the key this stays 0, the steps go left, and the assertion at the
            // end reports the miss.
            uint32_t wanted = 0;
            for (uint32_t j = 0; j < Row(row).options.size(); ++j)
                if (Row(row).options[j].first == key) wanted = j;
            // The direction comes from the positions in the row, not from the keys, since keys may
            // have gaps. In the video row key 3 is at position 2 and key 1 at position 1, so going
            // from 3 to 1 steps left.
            Step(Row(row), wanted > before);
        }
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(Key(row), key);
    }
    // The tests run a frame between a step and this question where they expect the button to have
    // followed the step.
    bool ApplyShown() { return Graphics().GetApplyButton()->visible && !Graphics().GetApplyButton()->disabled; }
    // Applying takes two clicks: the button first opens a warning, and the change is made once
    // that is confirmed. The dialog must be gone afterwards, so a further dialog would fail here.
    void Apply() {
        ASSERT_TRUE(ApplyShown());
        Click(*Graphics().GetApplyButton());
        // The cast gives null both when no dialog is open and when it is of another kind, so one
        // assertion covers the two.
        auto* warning = dynamic_cast<UIDialogContinue*>(UI().GetDialog());
        ASSERT_NE(warning, nullptr);
        Click(*warning->GetButton());
        ASSERT_EQ(UI().GetDialog(), nullptr);
    }

    std::vector<std::string> pipelineLog;
};

// Each mode breaks one limit of the window: 50 Hz is too slow, 100 Hz too fast and 1920 too wide.
// The adapter thus has modes, but the screen has none to offer.
class GraphicsOptionsWithoutModesTest : public GraphicsOptionsScreenTest {
protected:
    std::vector<gfx::DisplayMode> Modes() const override {
        return {{800, 600, 50, gfx::kFmtX8R8G8B8}, {1024, 768, 100, gfx::kFmtX8R8G8B8},
                {1920, 1200, 60, gfx::kFmtX8R8G8B8}};
    }
};

}  // namespace

TEST_F(GraphicsOptionsScreenTest, TheRowsShowTheStoredSettingsAndOfferOnlyTheModesInTheWindow) {
    OpenGraphics();
    std::vector<int32_t> ids = WidgetIds(Graphics());
    // Only the fifteen widgets in front are compared; those that follow are not part of this
    // check.
    ids.resize(15);
    std::vector<int32_t> expected;
    for (int32_t id = 1001; id <= 1015; ++id) expected.push_back(id);
    EXPECT_EQ(ids, expected);
    // Four of the eight modes remain, in the adapter's order: 0, 1, 3 and 4.
    EXPECT_EQ(OptionTexts(Row(G::kVideoMode)),
              (std::vector<std::wstring>{L"640 x 480 (32-bit) @ 60Hz", L"800 x 600 (32-bit) @ 60Hz",
                                         L"1024 x 768 (32-bit) @ 60Hz", L"1600 x 1200 (32-bit) @ 85Hz"}));
    // The key is the mode's index in the adapter's list, not its place in the row: 1024 x 768 is
    // the third option but has key 3, because mode 2 was left out.
    EXPECT_EQ(Key(G::kVideoMode), 3);
    EXPECT_EQ(Row(G::kVideoMode).optionText.text, L"1024 x 768 (32-bit) @ 60Hz");
    // The row holds no 16-bit mode, so that wording is checked directly.
    EXPECT_EQ(G::ModeText(640, 480, 75, gfx::kFmtR5G6B5), L"640 x 480 (16-bit) @ 75Hz");
    EXPECT_EQ(Key(G::kTextureQuality), 2);
    EXPECT_EQ(Key(G::kShaderQuality), 2);
    EXPECT_EQ(Row(G::kShaderQuality).options.size(), 3u);
    EXPECT_EQ(Key(G::kHUDOpacity), 3);
    EXPECT_EQ(Key(G::kCrosshairOpacity), 5);
    EXPECT_EQ(Key(G::kEffectQuality), 2);
    EXPECT_EQ(Key(G::kDynamicLights), 4);
    FloatRect frame;
    Row(G::kShaderQuality).frame->GetBounds(frame);
    EXPECT_FLOAT_EQ(frame.top, 450.0f - 0.5f);
    EXPECT_FALSE(Graphics().GetApplyButton()->visible);
    EXPECT_FALSE(Graphics().GetApplyPrompt()->visible);

    Escape();
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    EXPECT_EQ(TakeSaves(), 0);
}

TEST_F(GraphicsOptionsWithoutModesTest, AnAdapterWithoutModesInTheWindowShowsAnEmptyVideoRow) {
    OpenGraphics();
    EXPECT_TRUE(Row(G::kVideoMode).options.empty());
    EXPECT_EQ(Key(G::kVideoMode), -1);
    // The key of -1 must not be taken for a mode that differs from the applied one, or the apply
    // button would show with nothing to apply.
    Frame(0.05f);
    EXPECT_FALSE(ApplyShown());
}

TEST_F(GraphicsOptionsScreenTest, OneSettingHoldsBothShadowRows) {
    struct Case {
        double stored;
        int32_t terrain, model;
        bool modelDisabled;
    };
    // The setting is the sum of the two keys, terrain 0 to 2 and model 0 or 3: 5 is 2 + 3. With
    // terrain at 0 the model row is disabled, but a stored 3 still shows its model part. 6 is past
    // the range and shows both as off.
    for (const Case& c : {Case{0, 0, 0, true}, Case{1, 1, 0, false}, Case{2, 2, 0, false}, Case{3, 0, 3, true},
                          Case{4, 1, 3, false}, Case{5, 2, 3, false}, Case{6, 0, 0, true}}) {
        SCOPED_TRACE(c.stored);
        settings["Shadows"] = c.stored;
        OpenGraphics();
        EXPECT_EQ(Key(G::kTerrainShadows), c.terrain);
        EXPECT_EQ(Key(G::kModelShadows), c.model);
        EXPECT_EQ(Row(G::kModelShadows).disabled, c.modelDisabled);
        // Stored until a shadow row is stepped.
        EXPECT_EQ(settings["Shadows"], c.stored);
        Escape();
        FollowTo();
    }
}

TEST_F(GraphicsOptionsScreenTest, ModelShadowsNeedTerrainShadows) {
    settings["Shadows"] = 4;
    OpenGraphics();
    StepTo(G::kTerrainShadows, 0);
    // Stored was 4, terrain 1 and model 3. Switching terrain off drops the model part as well, so
    // the result is 0 and not 3.
    EXPECT_EQ(settings["Shadows"], 0.0);
    EXPECT_TRUE(Row(G::kModelShadows).disabled);
    EXPECT_EQ(Key(G::kModelShadows), 0);
    // A click on the disabled row changes nothing.
    Step(Row(G::kModelShadows), true);
    EXPECT_EQ(Key(G::kModelShadows), 0);
    StepTo(G::kTerrainShadows, 2);
    EXPECT_FALSE(Row(G::kModelShadows).disabled);
    // The model shadows do not come back by themselves: the row is enabled again but still at 0,
    // so terrain 2 gives 2. Stepping the model row then makes it 2 + 3 = 5.
    EXPECT_EQ(settings["Shadows"], 2.0);
    StepTo(G::kModelShadows, 3);
    EXPECT_EQ(settings["Shadows"], 5.0);
    Step(Row(G::kSoftShadows), true);
    EXPECT_EQ(settings["SoftShadows"], 1.0);
    EXPECT_FALSE(ApplyShown());
    Escape();
    FollowTo();
    // All the steps of one visit lead to a single write.
    EXPECT_EQ(TakeSaves(), 1);
}

TEST_F(GraphicsOptionsScreenTest, ShadersBetweenLowAndMediumApplyAtOnceAndToOrFromHighWaitForApply) {
    OpenGraphics();
    StepTo(G::kShaderQuality, 1);
    EXPECT_EQ(settings["ShaderQuality"], 1.0);
    Frame(0.05f);
    EXPECT_FALSE(ApplyShown());
    // The way from 1 to 3 passes 2, which applies at once. That makes 2 the applied quality, the
    // one the step back below returns to.
    StepTo(G::kShaderQuality, 3);
    Frame(0.05f);
    EXPECT_TRUE(ApplyShown());
    EXPECT_TRUE(Graphics().GetApplyPrompt()->visible);
    // Back to the applied one: nothing is pending.
    StepTo(G::kShaderQuality, 2);
    Frame(0.05f);
    EXPECT_FALSE(ApplyShown());
    StepTo(G::kShaderQuality, 3);
    Frame(0.05f);
    Apply();
    EXPECT_EQ(Graphics().GetAppliedShaderQuality(), 3);
    Frame(0.05f);
    EXPECT_FALSE(ApplyShown());
}

TEST_F(GraphicsOptionsScreenTest, EscapeWithAChangePendingAsksAndYesLeavesWithoutApplying) {
    OpenGraphics();
    StepTo(G::kVideoMode, 1);
    Frame(0.05f);
    ASSERT_TRUE(ApplyShown());
    Escape();
    // The screen has to stay while the question is open; only the answer decides about leaving.
    EXPECT_EQ(UI().GetCurrentScreenId(), G::kScreenId);
    EXPECT_EQ(DialogTexts(), (std::vector<std::wstring>{GetUIText("UI_OPTIONS_GRAPHICS"),
                                                         GetUIText("UI_DLG_WARNCHANGESNOTAPPLIED1"),
                                                         GetUIText("UI_DLG_WARNCHANGESNOTAPPLIED2"),
                                                         GetUIText("UI_WISH_TO_CONTINUE")}));
    auto* question = dynamic_cast<UIDialogYesNo*>(UI().GetDialog());
    ASSERT_NE(question, nullptr);
    Click(*question->GetNoButton());
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    EXPECT_EQ(UI().GetCurrentScreenId(), G::kScreenId);

    Click(*Graphics().GetBackButton());
    // The first question has been answered, so the dialog is fetched again instead of using the
    // old pointer. The back button must ask just as Escape does.
    question = dynamic_cast<UIDialogYesNo*>(UI().GetDialog());
    ASSERT_NE(question, nullptr);
    Click(*question->GetYesButton());
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    // Yes gives the pending step up: neither the device nor the settings take the 800 x 600 that
    // the row showed.
    EXPECT_EQ(RenderDevice::Instance().GetCurrentMode().width, 1024u);
    EXPECT_EQ(settings["ScreenXRes"], 1024.0);
}

TEST_F(GraphicsOptionsScreenTest, ApplySwitchesTheModeAndAFailedSwitchKeepsTheOldOne) {
    OpenGraphics();
    StepTo(G::kVideoMode, 1);
    Frame(0.05f);
    Apply();
    const gfx::DisplayMode mode = RenderDevice::Instance().GetCurrentMode();
    EXPECT_EQ(mode, (gfx::DisplayMode{800, 600, 60, gfx::kFmtX8R8G8B8}));
    EXPECT_EQ(settings["ScreenXRes"], 800.0);
    EXPECT_EQ(settings["ScreenYRes"], 600.0);
    // Refresh rate and format were not among the stored settings; the switch writes them along
    // with the size.
    EXPECT_EQ(settings["ScreenRefreshRate"], 60.0);
    EXPECT_EQ(settings["ScreenFormat"], double(gfx::kFmtX8R8G8B8));
    EXPECT_EQ(Key(G::kVideoMode), 1);
    EXPECT_EQ(Graphics().GetAppliedVideoMode(), 1);
    // The textures let go of during the switch were kept; the switch leaves purging as it was.
    EXPECT_TRUE(TextureManager::Instance().IsPurgeUnreferenced());

    StepTo(G::kVideoMode, 4);
    Frame(0.05f);
    // Only the next reset of the device fails. Mode, settings and row must then all stand at 800 x
    // 600 again, key 1, so that nothing is left pending.
    Rec().FailNextResets(1);
    Apply();
    EXPECT_EQ(RenderDevice::Instance().GetCurrentMode().width, 800u);
    EXPECT_EQ(settings["ScreenXRes"], 800.0);
    EXPECT_EQ(Key(G::kVideoMode), 1);
    Frame(0.05f);
    EXPECT_FALSE(ApplyShown());
    Escape();
    FollowTo();
    EXPECT_EQ(TakeSaves(), 1);
}

TEST_F(GraphicsOptionsScreenTest, ATextureStepAppliedWithAModeSwitchIsWrittenAndShown) {
    OpenGraphics();
    StepTo(G::kTextureQuality, 8);
    // The step has reached the row but not the setting, which holds the old quality until apply.
    EXPECT_EQ(settings["TextureQuality"], 2.0);
    StepTo(G::kVideoMode, 1);
    Frame(0.05f);
    // Both steps are pending, and one confirmation has to take the two together; the mode switch
    // must not lose the texture step.
    Apply();
    EXPECT_EQ(RenderDevice::Instance().GetCurrentMode().width, 800u);
    EXPECT_EQ(settings["TextureQuality"], 8.0);
    EXPECT_EQ(Graphics().GetAppliedTextureQuality(), 8);
    Escape();
    FollowTo();
    OpenGraphics();
    // A new visit shows whether the row follows what was written, not just what the screen
    // remembered.
    EXPECT_EQ(Key(G::kTextureQuality), 8);
}

TEST_F(GraphicsOptionsScreenTest, TheOpacityRowsReachTheProfileAndTheHUDAtOnce) {
    OpenGraphics();
    StepTo(G::kHUDOpacity, 1);
    EXPECT_FLOAT_EQ(profile->GetHUDAlphaModifier(), 0.2f);
    // The value has to arrive in two places: the profile, which keeps it, and the HUD, which draws
    // with it. Key 1 is one fifth, 0.2.
    EXPECT_FLOAT_EQ(HUDManager::GetHUDAlphaModifier(), 0.2f);
    StepTo(G::kCrosshairOpacity, 0);
    EXPECT_FLOAT_EQ(profile->GetHUDCrosshairAlphaModifier(), 0.0f);
    EXPECT_FLOAT_EQ(HUDManager::GetCrosshairAlphaModifier(), 0.0f);
    Escape();
    FollowTo();
    // No setting was changed here, only the profile, and that alone must be enough for a write on
    // leaving.
    EXPECT_EQ(TakeSaves(), 1);
}

TEST_F(GraphicsOptionsScreenTest, AdaptiveQualityTakesTheDetailRowsAway) {
    OpenGraphics();
    EXPECT_FALSE(Row(G::kModelDetail).disabled);
    StepTo(G::kAdaptiveQuality, 1);
    EXPECT_EQ(settings["AdaptivePerformance"], 1.0);
    // The detail rows are disabled, not removed, and they can be stepped again as soon as adaptive
    // quality is off.
    EXPECT_TRUE(Row(G::kModelDetail).disabled);
    EXPECT_TRUE(Row(G::kEffectQuality).disabled);
    StepTo(G::kAdaptiveQuality, 0);
    EXPECT_FALSE(Row(G::kModelDetail).disabled);
    StepTo(G::kModelDetail, 2);
    EXPECT_EQ(settings["ModelDetail"], 2.0);
    StepTo(G::kEffectQuality, 0);
    EXPECT_EQ(settings["EffectQuality"], 0.0);
    StepTo(G::kDynamicLights, 1);
    EXPECT_EQ(settings["GraphicsDynamicLights"], 1.0);
    EXPECT_FALSE(ApplyShown());
}

// The interface and environment actions: the HUD's fade in, the result screens and flags of the
// three game modes (names in any letter case, whole texts only), the open-interface guard and
// its exception in a joined multiplayer game; the stampede rumble kept out of multiplayer and
// silent without bugs, the scripted ramp of its loudness on game time, and the dust storm taking
// the settings of the last resource it was given.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIManager.h"
#include "ai/actions/AIActionsEnvironment.h"
#include "ai/actions/AIActionsInterface.h"
#include "audio/BugStampedeRumble.h"
#include "core/GameMode.h"
#include "ai/RegisterManager.h"
#include "particles/systems/ParticleSystemDustStorm.h"
#include "tests/ai/actions/action_support.h"
#include "ui/UIScreen.h"

namespace {

using action_test::Load;
using action_test::Named;
using action_test::Object;
using action_test::Property;

// Fixture for the interface and environment actions. Much of what they touch lives outside any one
// test (the storm's instance, resource and switch, the game mode, the UI manager), so the fixture
// resets the storm and the mode and each test builds a new interface when it needs one.
class InterfaceActionTest : public action_test::ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        GameSession::SetHost(&host);
        // The storm's resource and instance are static, so both are dropped before a test as well
        // as after it; a leftover storm would otherwise be reused with its old settings.
        ParticleSystemDustStorm::SharedResource().Set(nullptr);
        ParticleSystemDustStorm::DestroyInstance();
    }
    void TearDown() override {
        ParticleSystemDustStorm::SharedResource().Set(nullptr);
        ParticleSystemDustStorm::DestroyInstance();
        ParticleSystemDustStorm::SetStormActive(false);
        // Put back because the tests switch the mode, even to a value that names none. The base
        // class is torn down last, mirroring SetUp.
        SetGameMode(GAMEMODE_CAMPAIGN);
        ActionTest::TearDown();
    }
    // A fresh interface with the three result screens and the pause screen built.
    static UIManager& FreshUI() {
        // Destroying first closes whatever an earlier run left open, so the current screen id
        // starts at 0. A reference from an earlier call is dead after this.
        UIManager::DestroyInstance();
        UIManager& ui = UIManager::Instance();
        for (int id : {UIManager::kMissionEndScreen, UIManager::kCoopResultsScreen, UIManager::kLevelAttackScoreScreen,
                       UIManager::kPauseScreen})
            ui.AddScreen(std::make_unique<UIScreen>(id));
        return ui;
    }
    template <class T>
    T* Action(const std::string& name, const std::string& properties = "") {
        // The action is built from text, as a level would supply it, then looked up by name, so
        // names must be unique within a test. A property left out keeps its default, which several
        // tests rely on.
        Load(Object(T::StaticClassName(), name, properties));
        return Named<T>(name);
    }

    // A member, not a local, because SetHost keeps being pointed at it through the whole test and
    // its teardown.
    GameSessionHost host;
};

TEST_F(InterfaceActionTest, TheHUDFadesInOverFourSecondsOrHides) {
    auto* show = Action<AIA_HUDDisplay>("Hud_On", Property("Show", "1"));
    // Without the Show property the action hides.
    auto* hide = Action<AIA_HUDDisplay>("Hud_Off");
    EXPECT_EQ(show->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    hide->Run(nullptr);
    EXPECT_FALSE(HUDManager::Instance().IsEnabled());
    show->Run(nullptr);
    EXPECT_TRUE(HUDManager::Instance().IsEnabled());
    EXPECT_TRUE(HUDManager::IsFading());
    // Running the action only starts the fade: no frame has passed, so the modifier is still 0.
    // The step is 0.25, and four of them make the full 1.
    EXPECT_EQ(HUDManager::GetFadeModifier(), 0.0f);
    EXPECT_EQ(HUDManager::GetFadeStep() * 4.0f, 1.0f);
}

TEST_F(InterfaceActionTest, TheResultOfEachModeAndName) {
    using Flag = std::optional<bool>;  // none: unchanged
    struct Case {
        int mode;
        const char* name;
        // Expected campaign-won, mode-won and failed flags after the run.
        Flag won, modeWon, failed;
        int screen;  // 0: none opens
    };
    const Flag T = true, F = false, U = std::nullopt;
    // Mode 0 opens screen 29 whatever the name, but a name missing " Menu" or with a trailing
    // space changes no flag. Mode 1 opens screen 13 for success and failure only and leaves the
    // failed flag alone. Mode 2 opens screen 5 even for an empty name, and there death clears the
    // failed flag while failure sets it.
    const Case cases[] = {
        {0, "GameOverSuccess Menu", T, U, F, 29},
        {0, "gameoversuccess menu", T, U, F, 29},
        {0, "GAMEOVERDEATH MENU", F, U, F, 29},
        {0, "GameOverFailure Menu", F, U, T, 29},
        {0, "GameOverSuccess", U, U, U, 29},
        {0, "GameOverSuccess Menu ", U, U, U, 29},
        {1, "GameOverSuccess Menu", U, T, U, 13},
        {1, "GameOverDeath Menu", U, U, U, 0},
        {1, "gameoverfailure menu", U, F, U, 13},
        {1, "Menu", U, U, U, 0},
        {2, "GameOverSuccess Menu", U, T, U, 5},
        {2, "GameOverDeath Menu", U, F, F, 5},
        {2, "GameOverFailure Menu", U, F, T, 5},
        {2, "", U, U, U, 5},
        {3, "GameOverSuccess Menu", U, U, U, 0},
    };
    RegisterManager& results = *RegisterManager::Instance();
    int made = 0;
    for (const Case& c : cases) {
        // Both starting values are needed to tell "unchanged" from "set": started only from false,
        // a flag wrongly cleared would look untouched.
        for (bool before : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " '" << c.name << "' from " << before);
            SetGameMode(static_cast<eGameMode>(c.mode));  // 3 names no mode
            // Rebuilt for every run, since the screen opened by the previous row would stop this
            // launch.
            UIManager& ui = FreshUI();
            results.SetCampaignWon(before);
            results.SetModeWon(before);
            results.SetFailed(before);
            // The counter gives each of the 30 runs its own name, so the lookup cannot find an
            // earlier row's action.
            auto* launch = Action<AIA_LaunchMenu>("Launch_" + std::to_string(++made), Property("MenuName", c.name));
            EXPECT_EQ(launch->GetMenuName(), c.name);
            launch->Run(nullptr);
            // An empty expectation falls back to the starting value: mode 0 with "GameOverSuccess"
            // started from true must still read true.
            EXPECT_EQ(results.GetCampaignWon(), c.won.value_or(before));
            EXPECT_EQ(results.GetModeWon(), c.modeWon.value_or(before));
            EXPECT_EQ(results.GetFailed(), c.failed.value_or(before));
            EXPECT_EQ(ui.GetCurrentScreenId(), c.screen);
        }
    }
    // The flags outlive the test and the fixture's teardown does not touch them.
    results.SetCampaignWon(false);
    results.SetModeWon(false);
    results.SetFailed(false);
}

TEST_F(InterfaceActionTest, AnOpenInterfaceStopsTheLaunchOutsideAJoinedMultiplayerGame) {
    auto* launch = Action<AIA_LaunchMenu>("Launch_Paused", Property("MenuName", AIA_LaunchMenu::kSuccess));
    UIManager& ui = FreshUI();
    ui.ShowScreen(UIManager::kPauseScreen);
    ui.Update(0.1f);
    // The guard acts on a visible interface, so without this the refusals below would prove
    // nothing.
    ASSERT_TRUE(ui.IsVisible());
    RegisterManager::Instance()->SetCampaignWon(false);
    launch->Run(nullptr);
    EXPECT_FALSE(RegisterManager::Instance()->GetCampaignWon());
    EXPECT_EQ(ui.GetCurrentScreenId(), UIManager::kPauseScreen);
    {
        MultiplayerClientGame joined;
        EXPECT_FALSE(IsMultiplayerJoined());  // running, but not yet accepted
        launch->Run(nullptr);
        EXPECT_FALSE(RegisterManager::Instance()->GetCampaignWon());
        SetMultiplayerJoined(true);
        EXPECT_TRUE(IsMultiplayerJoined());
        // The two earlier launches left the flag false, so the win and the change from the pause
        // screen checked below can only come from this one.
        launch->Run(nullptr);
    }
    // The joined flag is set apart from the game object, so it is cleared by hand as well.
    SetMultiplayerJoined(false);
    EXPECT_FALSE(IsMultiplayerJoined());
    EXPECT_TRUE(RegisterManager::Instance()->GetCampaignWon());
    EXPECT_EQ(ui.GetCurrentScreenId(), UIManager::kMissionEndScreen);
    RegisterManager::Instance()->SetCampaignWon(false);
}

TEST_F(InterfaceActionTest, TheStampedeRumbleStaysOutOfMultiplayerAndIsSilentWithoutBugs) {
    auto* on = Action<AIA_StampedeRumble>("Rumble_On", Property("Enable", "1"));
    {
        // The game counts as multiplayer while this object lives, hence the inner scope.
        // FindInstance is used to look, as the point is that the action did not even create the
        // rumble.
        MultiplayerServerGame server;
        on->Run(nullptr);
        EXPECT_EQ(BugStampedeRumble::FindInstance(), nullptr);
    }
    on->Run(nullptr);
    ASSERT_NE(BugStampedeRumble::FindInstance(), nullptr);
    EXPECT_TRUE(BugStampedeRumble::Instance().IsActive());
    for (int frame = 0; frame < 30; ++frame) Frame();  // half a second: two looks at the bugs
    // Active and audible are separate: the rumble stays switched on while it has nothing to play.
    EXPECT_EQ(BugStampedeRumble::Instance().GetVolume(), 0.0f);
    EXPECT_FALSE(BugStampedeRumble::Instance().IsPlaying());
    Action<AIA_StampedeRumble>("Rumble_Off")->Run(nullptr);
    EXPECT_FALSE(BugStampedeRumble::Instance().IsActive());
}

TEST_F(InterfaceActionTest, TheRumblesRampRunsOnGameTime) {
    AIManager* manager = AIManager::GetCurrent();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetRumbleRampMultiplier(), 1.0f);
    Action<AIA_StampedeRumbleReqVolModifier>("Ramp_Down", Property("RequestVolume", "0.0") + Property("BlendTime", "2.0"))
        ->Run(nullptr);
    // Sixty frames are one second, half the blend time, so the ramp from 1 to 0 stands at 0.5. The
    // tolerance absorbs the rounding of sixty added steps.
    for (int frame = 0; frame < 60; ++frame) Frame();
    EXPECT_NEAR(manager->GetRumbleRampMultiplier(), 0.5f, 1e-3f);
    // With no BlendTime the new request replaces the unfinished ramp and is reached in a single
    // frame.
    Action<AIA_StampedeRumbleReqVolModifier>("Ramp_Snap", Property("RequestVolume", "0.8"))->Run(nullptr);
    Frame();
    EXPECT_NEAR(manager->GetRumbleRampMultiplier(), 0.8f, 1e-6f);
}

TEST_F(InterfaceActionTest, TwoStormsLeaveOneStormWithTheSecondResourcesSettings) {
    // Storm_Grey leaves out the dust colour on purpose, and gives its size outside the rain block,
    // to show what a second resource resets and what the rain shares.
    Load(Object("ResourceParticleDustStorm", "Storm_Ochre", Property("Colour", "4291611852") + Property("StartSize", "0.5")) +
         Object("ResourceParticleDustStorm", "Storm_Grey", Property("StartSize", "2") +
                "\tRain Data:\n\t{\n" + Property("ColourStart", "4286611584") + "\t}\n"));
    auto* first = Action<AIA_DustStorm>("Storm_First", Property("ParticleResource", "Storm_Ochre"));
    auto* second = Action<AIA_DustStorm>("Storm_Second", Property("ParticleResource", "Storm_Grey"));
    ASSERT_NE(first->GetResource(), nullptr);
    first->Run(nullptr);
    ParticleSystemDustStorm* storm = ParticleSystemDustStorm::FindInstance();
    ASSERT_NE(storm, nullptr);
    EXPECT_TRUE(ParticleSystemDustStorm::IsStormActive());
    EXPECT_EQ(storm->GetDustTemplate().m_Colour, 4291611852u);
    EXPECT_EQ(storm->GetDustTemplate().m_Width, 0.5f);
    second->Run(nullptr);
    // The second run reuses the same storm object and only swaps its settings.
    EXPECT_EQ(ParticleSystemDustStorm::FindInstance(), storm);
    EXPECT_EQ(ParticleSystemDustStorm::SharedResource().Get(), second->GetResource());
    // Back to the default white rather than the first storm's 0xFFCCCCCC: settings are replaced,
    // not merged.
    EXPECT_EQ(storm->GetDustTemplate().m_Colour, 0xFFFFFFFFu);
    EXPECT_EQ(storm->GetDustTemplate().m_Height, 2.0f);
    EXPECT_EQ(storm->GetRainTemplate().m_Colour, 4286611584u);
    // The rain takes the resource's StartSize of 2, though its own block gave only a colour.
    EXPECT_EQ(storm->GetRainTemplate().m_Width, 2.0f);
    // A storm action naming something else: the reference is empty, the settings stay, it blows.
    ParticleSystemDustStorm::SetStormActive(false);
    // Storm_First is an action, not a particle resource, so the reference resolves to nothing. The
    // storm was switched off just before, so being active afterwards is this run's doing.
    Action<AIA_DustStorm>("Storm_Odd", Property("ParticleResource", "Storm_First"))->Run(nullptr);
    EXPECT_EQ(ParticleSystemDustStorm::SharedResource().Get(), nullptr);
    EXPECT_EQ(storm->GetDustTemplate().m_Height, 2.0f);
    EXPECT_TRUE(ParticleSystemDustStorm::IsStormActive());
}

}  // namespace

// The tweakers and their manager, driven by key presses through Update as a test calls it (the
// game never does).
#include "audio/AudioListenerDirectSound3D.h"
#include "audio/Tweakers.h"
#include "core/PQVariableTemplate.h"
#include "render/screen/OverlayText.h"
#include "tests/audio/AudioTestSupport.h"

namespace {

using audiotest::AudioTest;

enum Key { U = 0x16, J = 0x24, K = 0x25, H = 0x23, M = 0x32, N = 0x31, B = 0x30, I = 0x17, Y = 0x15 };

class TweakerTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        answers.tweakerMenus = 1;
        Audio();
        m_Listener = std::make_unique<AudioListenerDirectSound3D>();
        Audio().SetListener(m_Listener.get());
    }
    void TearDown() override {
        m_Listener.reset();
        AudioTest::TearDown();
    }
    // One frame with these keys pressed.
    void Press(std::initializer_list<int> keys) {
        answers.pressed = keys;
        TweakerManager::Instance().Update();
        answers.pressed.clear();
    }
    TweakerBase& Current() { return *TweakerManager::Instance().GetCurrent(); }
    float Value(const char* name) { return Current().FindElement(name)->value; }

    std::unique_ptr<AudioListenerDirectSound3D> m_Listener;
};

TEST_F(TweakerTest, KeysMoveBetweenValuesAndStepThemWithinTheirBounds) {
    struct Step {
        std::initializer_list<int> keys;
        size_t current;  // after the frame
        float value;     // of the current element
    };
    // The misc tweaker: DistanceFactor 0, RollOff 1, DopplerFactor 0, CullDistance 0.
    const Step steps[] = {
        {{}, 0, 0.0f},          // nothing pressed: shown as it is
        {{U}, 0, 0.0f},         // already at the first
        {{H}, 0, 0.0f},         // at the minimum
        {{K}, 0, 0.01f},
        {{J}, 1, 1.0f},
        {{K}, 1, 1.0f},         // at the maximum
        {{H}, 1, 0.99f},
        {{J}, 2, 0.0f},
        {{J}, 3, 0.0f},
        {{J}, 3, 0.0f},         // already at the last
        {{U, K}, 2, 0.01f},     // both, in table order: back, then up
    };
    const char* const names[] = {"DistanceFactor", "RollOff", "DopplerFactor", "CullDistance"};
    for (const Step& step : steps) {
        Press(step.keys);
        ASSERT_EQ(Current().GetCurrentIndex(), step.current);
        EXPECT_FLOAT_EQ(Value(names[step.current]), step.value);
        EXPECT_TRUE(TweakerManager::Instance().IsShown());
        EXPECT_TRUE(Current().GetOverlay()->visible);
    }
}

TEST_F(TweakerTest, ShowListsTheNameABlankLineAndTheValuesWithTheCurrentOneMarked) {
    Press({J});
    EXPECT_EQ(Current().GetOverlay()->GetText(),
              "AudioTweaksTweaker\n\nDistanceFactor 0\n-> RollOff 1\nDopplerFactor 0\nCullDistance 0\n");
    EXPECT_EQ(Current().GetOverlay()->format, 256u);
}

TEST_F(TweakerTest, SwitchingTweakersHidesTheOldOverlayAndStopsAtTheEnds) {
    Press({});
    TweakerBase* misc = &Current();
    Press({I});  // already at the first
    EXPECT_EQ(&Current(), misc);
    Press({Y, K});  // a switch takes the whole frame: nothing is stepped
    TweakerBase* rumble = &Current();
    EXPECT_EQ(rumble->GetName(), "BugRumbleTweaker");
    EXPECT_FALSE(misc->GetOverlay()->visible);
    EXPECT_TRUE(rumble->GetOverlay()->visible);
    EXPECT_EQ(rumble->FindElement("MaximumDist")->value, 100.0f);
    Press({Y});  // already at the last
    EXPECT_EQ(&Current(), rumble);
    Press({I});
    EXPECT_EQ(&Current(), misc);
    EXPECT_FALSE(rumble->GetOverlay()->visible);
}

TEST_F(TweakerTest, TurningTheSettingOffHidesTheShownTweakerOnce) {
    Press({});
    TweakerBase* shown = &Current();
    answers.tweakerMenus = 0;
    Press({K});
    EXPECT_FALSE(shown->GetOverlay()->visible);
    EXPECT_FALSE(TweakerManager::Instance().IsShown());
    EXPECT_EQ(Value("DistanceFactor"), 0.0f);  // keys are not read while off
    // Shown again by hand: a later frame with the setting off leaves it.
    shown->Show(true);
    Press({});
    EXPECT_TRUE(shown->GetOverlay()->visible);
}

TEST_F(TweakerTest, WithNoTweakerOrNoKeyTableUpdateTouchesNothing) {
    TweakerManager& manager = TweakerManager::Instance();
    manager.Clear();
    Press({J, K, M});
    EXPECT_FALSE(manager.IsShown());
    manager.Register(std::make_unique<MiscSoundTweaker>());
    Press({K});  // no key table
    EXPECT_FALSE(manager.IsShown());
    EXPECT_EQ(Value("DistanceFactor"), 0.0f);
}

TEST_F(TweakerTest, ApplyWritesTheListenerFactorsAndTheRolloffOnlyWithinItsRange) {
    Press({K, M});  // DistanceFactor 0.01, then applied
    AudioTweaks& tweaks = AudioTweaks::Instance();
    EXPECT_FLOAT_EQ(tweaks.GetDistanceFactor(), 0.01f);
    EXPECT_EQ(tweaks.GetRolloff(), 1.0f);
    EXPECT_EQ(tweaks.GetDopplerFactor(), 0.0f);
    EXPECT_EQ(tweaks.GetCullDistance(), 10000.0f);  // the fourth value is not applied

    const struct {
        float rolloff;
        float applied;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {-0.25f, 1.0f}};
    for (const auto& c : cases) {
        tweaks.SetRolloff(1.0f);
        Current().FindElement("RollOff")->value = c.rolloff;
        Current().Apply();
        EXPECT_EQ(tweaks.GetRolloff(), c.applied) << c.rolloff;
    }
}

TEST_F(TweakerTest, CommitWritesTheTweaksPropertiesBack) {
    AudioTweaks& tweaks = AudioTweaks::Instance();
    auto* rolloff = tweaks.GetVariableSet()->FindAs<PQVariableSet>("Positional3DSettings")->FindAs<PQVariableFloat>("Rolloff");
    ASSERT_NE(rolloff, nullptr);
    Press({J, H, M});
    EXPECT_EQ(rolloff->Get(), 1.0f);  // applied to the field only
    Press({N});
    EXPECT_FLOAT_EQ(rolloff->Get(), 0.99f);
}

TEST_F(TweakerTest, TheRumbleTweakerFetchesAndAppliesThroughTheHooks) {
    Press({Y});
    answers.rumbleVolume = 4.0f;
    answers.bugRumbleMaxDistance = 200.0f;
    answers.bugRumbleCutoffDistance = 1.0f;
    Press({B});
    EXPECT_EQ(Value("MaximumDist"), 200.0f);
    EXPECT_EQ(Value("CutOffDist"), 1.0f);
    EXPECT_EQ(Value("GeneralRumbleVol"), 4.0f);
    for (int key : {K, J, J, K, M}) Press({key});  // MaximumDist 201, GeneralRumbleVol 5, applied
    EXPECT_EQ(answers.bugRumbleMaxDistance, 201.0f);
    EXPECT_EQ(answers.bugRumbleCutoffDistance, 1.0f);
    EXPECT_EQ(answers.rumbleVolume, 5.0f);
    answers.rumbleVolume = 0.0f;
    Press({N});  // its commit applies
    EXPECT_EQ(answers.rumbleVolume, 5.0f);
}

// J to "RollOff", H to 0.99, M to apply: the next frame's listener tweaks lower a source four
// units away from 1/4 to 1 / (1 + 0.99 x 3). The applied distance and Doppler factors of 0 are
// kept by the listener; the device refuses the distance factor and keeps 1.
TEST_F(TweakerTest, AnAppliedRolloffIsHeardAfterTheNextFrame) {
    snd::Ref<snd::Buffer> buffer = MakeBuffer(true, 4.0f);
    Audio().ApplyListenerTweaks();
    EXPECT_NEAR(HeardGain(), 0.25, 1e-3);
    Press({J});
    Press({H});
    Press({M});
    EXPECT_NEAR(HeardGain(), 0.25, 1e-3);
    Audio().ApplyListenerTweaks();
    EXPECT_NEAR(HeardGain(), 1.0 / (1.0 + 0.99 * 3.0), 1e-3);
    EXPECT_EQ(m_Listener->GetDistanceFactor(), 0.0f);
    snd::ListenerParams params;
    m_Listener->GetDeviceListener()->GetAllParameters(params);
    EXPECT_EQ(params.distanceFactor, 1.0f);
}

}  // namespace

// The camera, view, speech-bank and conversation actions: the shake's angles in degrees, a fade's
// rate shown as its duration (legacy "Delta" texts and lengths that would make it endless
// included), what the fade lays over the current view, the camera speed's triggerer, and the
// switches of speech banks and conversations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/AICamera.h"
#include "ai/actions/AIActionsView.h"
#include "ai/humans/AIConversation.h"
#include "audio/ResourceSpeechBank.h"
#include "render/post/PostProcessFilters.h"
#include "render/post/PostProcessManager.h"
#include "render/post/ViewScreenEffect.h"
#include "render/scene/View.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::Load;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;
using action_test::TestEntity;

class PlainView : public View {
public:
    void UpdateCamera() override {}
};

class ViewActionsKindsTest : public ActionTest {
protected:
    void TearDown() override {
        m_View.SetScreenEffect(nullptr);
        m_View.GetRenCamera().ClearShakers();
        PostProcessManager::DestroyInstance();
        ActionTest::TearDown();
    }
    template <class T>
    T* Action(const std::string& className, const std::string& properties) {
        const std::string name = "Act_" + std::to_string(++m_Made);
        Load(Object(className, name, properties));
        return Named<T>(name);
    }
    static float Float(const AIAction& action, const char* name) {
        auto* variable = action.FindVariableSet()->FindAs<PQVariableTemplate<float>>(name);
        return variable ? variable->Get() : NAN;
    }
    ViewScreenEffect* Fade() { return dynamic_cast<ViewScreenEffect*>(m_View.GetScreenEffect()); }

    PlainView m_View;
    int m_Made = 0;
};

}  // namespace

TEST_F(ViewActionsKindsTest, ShakeAnglesAreDegreesInTheTextAndRadiansInTheAction) {
    auto* shake = Action<AIA_CameraShake>("AIA_CameraShake", "\tAngle:\n\t{\n\t\tRoll: { \"5\" }\n\t\tPitch: { \"-90\" }\n\t}\n");
    ASSERT_NE(shake, nullptr);
    EXPECT_FLOAT_EQ(shake->GetAngles().z, 0.08726004f);
    EXPECT_FLOAT_EQ(shake->GetAngles().x, -90.0f * 0.017452007f);
    EXPECT_FLOAT_EQ(shake->GetAngles().y, 0.0f);
    EXPECT_FLOAT_EQ(shake->GetFrequencies().y, 5.0f);  // not named: the default
    EXPECT_EQ(shake->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    shake->WriteVariables();
    const PQVariableSet* angle = shake->FindVariableSet()->FindAs<PQVariableSet>("Angle");
    ASSERT_NE(angle, nullptr);
    EXPECT_NEAR(angle->FindAs<PQVariableTemplate<float>>("Roll")->Get(), 5.0f, 1e-5f);
    EXPECT_NEAR(angle->FindAs<PQVariableTemplate<float>>("Pitch")->Get(), -90.0f, 1e-4f);
    // A new action's defaults: five degrees of roll.
    AIA_CameraShake fresh;
    EXPECT_FLOAT_EQ(fresh.GetAngles().z, 0.08726004f);
}

// Three runs within the length: three shakes on the current camera at once; no view, none.
TEST_F(ViewActionsKindsTest, EachShakeRunAddsAShakerToTheCurrentCamera) {
    auto* shake = Action<AIA_CameraShake>("AIA_CameraShake", Property("Length", "2"));
    shake->Run(nullptr);
    EXPECT_EQ(m_View.GetRenCamera().GetShakerCount(), 0u);  // no current view yet
    m_View.MakeCurrent();
    for (int i = 0; i < 3; ++i) shake->Run(nullptr);
    EXPECT_EQ(m_View.GetRenCamera().GetShakerCount(), 3u);
}

// The duration shown is 4.25 / rate; a rate that gives no finite length is the default 3.
TEST_F(ViewActionsKindsTest, TheFadesRateIsShownAsItsDurationAndNeverEndless) {
    const struct {
        std::string text;
        float wantRate;
        float wantDuration;
    } cases[] = {
        {Property("Delta", "2.0"), 2.0f, 2.125f},
        {Property("Delta", "0"), 3.0f, 4.25f / 3.0f},
        {Property("Delta", "-1"), 3.0f, 4.25f / 3.0f},
        {Property("Delta", "fast"), 3.0f, 4.25f / 3.0f},
        {Property("Duration", "2") + Property("Delta", "4.25"), 4.25f, 1.0f},  // the legacy rate wins
        {Property("Duration", "2"), 2.125f, 2.0f},
        {Property("Duration", "0"), INFINITY, 0.0f},
        {Property("Duration", "-3"), 3.0f, 4.25f / 3.0f},
        {Property("Duration", "1e-39"), INFINITY, 0.0f},  // as good as none
        {Property("Delta", "1e-39"), 3.0f, 4.25f / 3.0f},    // a length past the float's range
        {"", 3.0f, 4.25f / 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto* fade = Action<AIA_SetViewFade>("AIA_SetViewFade", c.text);
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->FindVariableSet()->Find("Delta"), nullptr);
        EXPECT_FLOAT_EQ(fade->GetRate(), c.wantRate);
        EXPECT_FLOAT_EQ(Float(*fade, "Duration"), c.wantDuration);
        fade->WriteVariables();
        EXPECT_TRUE(std::isfinite(Float(*fade, "Duration")));
        EXPECT_FLOAT_EQ(Float(*fade, "Duration"), c.wantDuration);
    }
}

TEST_F(ViewActionsKindsTest, AFadeTintsTheCurrentViewAndASecondReplacesIt) {
    auto* fade = Action<AIA_SetViewFade>("AIA_SetViewFade", Property("StartColour", "4278190080") +
                                                                Property("EndColour", "4294967295") +
                                                                Property("Duration", "2"));
    auto* off = Action<AIA_SetViewFade>("AIA_SetViewFade", Property("Active", "0"));
    fade->Run(nullptr);  // no current view
    off->Run(nullptr);
    m_View.MakeCurrent();
    off->Run(nullptr);  // no effect to stop
    EXPECT_EQ(m_View.GetScreenEffect(), nullptr);

    fade->Run(nullptr);
    ViewScreenEffect* first = Fade();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->GetDuration(), 2.0f);
    first->Step(0.5f);
    ASSERT_NE(first->GetBlur(), nullptr);
    EXPECT_NEAR(first->GetBlur()->colour.x, 0.25f, 1e-5f);  // black to white, a quarter through
    EXPECT_NEAR(first->GetBlur()->colour.w, 1.0f, 1e-5f);
    fade->Run(nullptr);
    ViewScreenEffect* second = Fade();
    ASSERT_NE(second, nullptr);
    second->Step(0.1f);
    EXPECT_EQ(PostProcessManager::Instance().GetList(PostProcessManager::kFinal).size(), 1u);  // the first went
    off->Run(nullptr);
    EXPECT_FALSE(second->IsActive());
    EXPECT_EQ(Fade(), second);  // stopped where it is, not taken away
}

// "Duration" 0: no fade at all, the start colour at the "Blur" amount for the hold.
TEST_F(ViewActionsKindsTest, AFadeOfNoLengthHoldsTheStartColourAtItsBlur) {
    m_View.MakeCurrent();
    auto* fade = Action<AIA_SetViewFade>("AIA_SetViewFade", Property("StartColour", "4278190335") +
                                                                Property("Duration", "0") + Property("Blur", "0.4") +
                                                                Property("HoldDuration", "1"));
    fade->Run(nullptr);
    ViewScreenEffect* effect = Fade();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetDuration(), 0.0f);
    for (int i = 0; i < 5; ++i) {
        effect->Step(0.1f);
        ASSERT_NE(effect->GetBlur(), nullptr);
        EXPECT_FLOAT_EQ(effect->GetBlur()->colour.z, 1.0f);  // 0xFF0000FF: blue, opaque
        EXPECT_FLOAT_EQ(effect->GetBlur()->colour.x, 0.0f);
        EXPECT_NEAR(effect->GetBlur()->centreWeights.x, 0.6f, 1e-5f);
    }
    for (int i = 0; i < 10; ++i) effect->Step(0.1f);
    EXPECT_TRUE(effect->IsFinished());
}

TEST_F(ViewActionsKindsTest, TheCameraSpeedTakesATriggeringCameraButNoCreature) {
    auto* camera = Make<AICamera>("Camera_Wendle");
    auto* named = Make<AICamera>("Camera_Ostry");
    auto* creature = Make<TestEntity>("Hound_Barrow");
    auto* speed = Action<AIAction>("AIA_Camera_SetSpeed", Property("Speed", "2.5"));
    speed->Run(creature);
    EXPECT_FLOAT_EQ(camera->GetMovementSpeed(), AICamera::kDefaultMovementSpeed);
    speed->Run(camera);
    EXPECT_FLOAT_EQ(camera->GetMovementSpeed(), 2.5f);
    auto* targeted = Action<AIAction>("AIA_Camera_SetSpeed", Property("Target", "Camera_Ostry") + Property("Speed", "9"));
    targeted->Run(camera);  // the target, not the triggerer
    EXPECT_FLOAT_EQ(named->GetMovementSpeed(), 9.0f);
    EXPECT_FLOAT_EQ(camera->GetMovementSpeed(), 2.5f);
    Action<AIAction>("AIA_Camera_SetSpeed", Property("Target", "Hound_Barrow") + Property("Speed", "4"))->Run(camera);
    EXPECT_FLOAT_EQ(camera->GetMovementSpeed(), 2.5f);
}

TEST_F(ViewActionsKindsTest, SpeechBanksComeBackWithEveryNewSession) {
    ResourceSpeechBank::SetSpeechBanksEnabled(true);
    auto* silence = Action<AIAction>("AIA_EnableSpeechBank", Property("Enable", "0"));
    EXPECT_EQ(silence->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
    silence->Run(nullptr);
    EXPECT_FALSE(ResourceSpeechBank::AreSpeechBanksEnabled());
    Action<AIAction>("AIA_EnableSpeechBank", "")->Run(nullptr);  // "Enable" false by default
    EXPECT_FALSE(ResourceSpeechBank::AreSpeechBanksEnabled());
    GameSession::DestroyCurrent();
    Start();
    EXPECT_TRUE(ResourceSpeechBank::AreSpeechBanksEnabled());
}

TEST_F(ViewActionsKindsTest, AConversationStartsAndStopsWhileItLives) {
    auto* chatter = Make<AIConversation>("Chatter_Millrace");
    auto* start = Action<AIAction>("AIA_Conversation_Start", Property("Target", "Chatter_Millrace"));
    auto* stop = Action<AIAction>("AIA_Conversation_Stop", Property("Target", "Chatter_Millrace"));
    EXPECT_EQ(start->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
    EXPECT_EQ(Action<AIAction>("AIA_Conversation_Start", "")->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    start->Run(nullptr);
    EXPECT_TRUE(chatter->IsActive());
    stop->Run(nullptr);
    EXPECT_FALSE(chatter->IsActive());
    // Aimed at something that is no conversation, and at one deleted since: nothing.
    Make<TestEntity>("Hound_Vell");
    Action<AIAction>("AIA_Conversation_Start", Property("Target", "Hound_Vell"))->Run(nullptr);
    delete chatter;
    start->Run(nullptr);
}

// Staged scenes: an animation played on the triggerer or the target, by the kinds that play
// scripted animations (not the player), a model restarted with it, the generic entity's
// vulnerability during and after its clip, a name that is no animation; and an object put at
// another's place plus an offset, shown or hidden, switched off, never when either has gone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/AIFakeTarget.h"
#include "ai/actions/AIActionsPlacement.h"
#include "ai/humans/AIHuman.h"
#include "models/ModelAnimated.h"
#include "platform/math/Math.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::Fixture;
using action_test::Load;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;

// An entity of the kinds it is given, that remembers its scripted animations.
class Performer : public AITestEntity {
public:
    // The kinds are taken by value and moved in, so a case of a table can be used again for
    // another performer.
    explicit Performer(std::vector<eAITypeID> kinds) : m_Kinds(std::move(kinds)) {}
    // Answers yes for a listed kind and for the plain entity kind, no for the rest. Nothing is
    // derived from another kind, so a case has to list the whole chain: the player is {human,
    // player}, a rhino {bug, rhino}.
    bool IsA(eAITypeID type) const override {
        for (eAITypeID kind : m_Kinds)
            if (kind == type) return true;
        return type == AITYPEID_ENTITY;
    }
    // Nothing is played: the call is only recorded. The vulnerability is read at the moment of the
    // call, which lets a test tell a value set before the start from one set after it.
    void PlayScriptedAnimation(AIAnimation* animation, bool keepAngle) override {
        ++plays;
        played = animation;
        keptAngle = keepAngle;
        vulnerabilityAtStart = GetVulnerability();
    }
    int plays = 0;
    AIAnimation* played = nullptr;
    bool keptAngle = false;
    // Starts at -1, a value the tests do not ask for, so a check against 0 cannot pass unless the
    // animation was started.
    float vulnerabilityAtStart = -1;

private:
    std::vector<eAITypeID> m_Kinds;
};

class PlacementActionsTest : public ActionTest {
protected:
    // The hooks go in before the load, and the first test relies on the playback of a loaded
    // animation being an AIAnimation.
    void SetUp() override {
        ActionTest::SetUp();
        SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks());
        // Heave has length 2 and Shrug length 1; the timed test below counts on the 2. Only Shrug
        // is in the model's default set, so Heave on an object can be told from its default
        // animation.
        Load(Object("ResourceObjectModel", "Anvil_Model") +
             Object("ResourceObjectAnimation", "Anvil_Heave", Property("Length", "2")) +
             Object("ResourceObjectAnimation", "Anvil_Shrug", Property("Length", "1")) +
             "class_ResourceObjectAnimationSet:\n{\n\t__GUID: { \"Anvil_Default\" }\n"
             "\tAnimation Type: { \"Default\" }\n\tAnimations: { [ \"Anvil_Shrug\" ] }\n"
             "\tRef_Model: { \"Anvil_Model\" }\n}\n" +
             Object("AIA_PlayAnim", "Anvil_Play", Property("Animation", "Anvil_Heave")));
        m_Play = Named<AIA_PlayAnim>("Anvil_Play");
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_Play and
        // its animation without checking them again.
        ASSERT_NE(m_Play, nullptr);
        ASSERT_NE(m_Play->GetAnimation(), nullptr);
    }
    // Undone in the reverse order of SetUp. The hooks outlive the fixture object, so they are
    // cleared here to keep them from reaching the next test.
    void TearDown() override {
        ActionTest::TearDown();
        SetPlaybackAnimationHooks({});
    }
    AIA_PlayAnim* m_Play = nullptr;
};

}  // namespace

TEST_F(PlacementActionsTest, TheKindsThatPlayScriptedAnimationsPlayItButThePlayerDoesNot) {
    // The action must hand over this very playback object, so the cases below compare pointers,
    // not names or lengths.
    AIAnimation* heave = dynamic_cast<AIAnimation*>(&m_Play->GetAnimation()->GetPlayback());
    ASSERT_NE(heave, nullptr);
    // Two rows show that a general kind does not decide alone: the player is also a human and is
    // refused, and the baby plasma bug is also a bug and is refused, while the warrior, the rhino
    // and the baby tanker play.
    const struct {
        const char* what;
        std::vector<eAITypeID> kinds;
        bool plays;
    } cases[] = {
        {"a soldier", {AITYPEID_HUMAN}, true},
        {"the player", {AITYPEID_HUMAN, AITYPEID_PLAYER}, false},
        {"a warrior", {AITYPEID_BUG, AITYPEID_BUGWARRIORBASE, AITYPEID_BUGTIGER}, true},
        {"a rhino", {AITYPEID_BUG, AITYPEID_BUGRHINO}, true},
        {"a baby tanker", {AITYPEID_BUG, AITYPEID_BUGBABYTANKER}, true},
        {"a generic entity", {AITYPEID_ENTITYGENERIC}, true},
        {"a baby plasma bug", {AITYPEID_BUG, AITYPEID_BUGBABYPLASMA}, false},
        {"a camera", {AITYPEID_CAMERA}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* performer = new Performer(c.kinds);
        // Two pairs of a switch and a value: the first for the time of the clip, the second for
        // afterwards. Here only the first is on, so a performer that plays must end at 0.
        m_Play->SetVulnerabilities(true, 0.0f, false, 1.0f);
        m_Play->Run(performer);  // no target: the triggerer
        EXPECT_EQ(performer->plays, c.plays ? 1 : 0);
        // A refused performer keeps the 1 it was made with: the action must not change the
        // vulnerability of something it does not animate.
        EXPECT_EQ(performer->GetVulnerability(), c.plays ? 0.0f : 1.0f);
        if (c.plays) {
            EXPECT_EQ(performer->played, heave);
            EXPECT_EQ(performer->vulnerabilityAtStart, 0.0f);  // set before it starts
        }
        delete performer;
    }
    // A named target wins over the triggerer; a gone one does nothing.
    auto* named = new Performer({AITYPEID_HUMAN});
    auto* bystander = new Performer({AITYPEID_HUMAN});
    m_Play->SetTarget(named);
    m_Play->Run(bystander);
    EXPECT_EQ(named->plays, 1);
    EXPECT_EQ(bystander->plays, 0);
    delete named;
    // The target was set and has since been deleted, which differs from no target at all: the
    // action must not fall back to the triggerer, so the bystander stays at 0 plays.
    m_Play->Run(bystander);
    EXPECT_EQ(bystander->plays, 0);
}

TEST_F(PlacementActionsTest, AModelRestartsWithTheAnimationAndIgnoresTheVulnerability) {
    auto* model = Make<ModelAnimated>("Anvil_Crane");
    // Shrug is put on first, so finding Heave afterwards shows that the action replaced a running
    // animation.
    model->PlayAnimation(Named<ResourceObjectAnimation>("Anvil_Shrug"));
    m_Play->SetVulnerabilities(true, 0.0f, true, 0.5f);
    m_Play->SetTarget(model);
    m_Play->Run(nullptr);
    EXPECT_EQ(model->GetAnimation(), m_Play->GetAnimation());
    EXPECT_TRUE(model->IsActive());
}

TEST_F(PlacementActionsTest, AGenericEntityIsVulnerableAsAskedDuringItsClipAndAfterIt) {
    Load(Object("AIEntityGeneric", "Anvil_Bellows", Property("ResourceRef", "Anvil_Model")));
    auto* bellows = Named<AIEntityGeneric>("Anvil_Bellows");
    ASSERT_NE(bellows, nullptr);
    bellows->StartInPlay();
    m_Play->SetVulnerabilities(true, 0.0f, true, 1.0f);
    m_Play->SetTarget(bellows);
    // The session's clock need not stand at 0 here, so the later times are offsets from this
    // reading.
    const double start = Session().GetClock().GetGameTime();
    m_Play->Run(nullptr);
    EXPECT_EQ(bellows->GetGenMode(), AIEntityGeneric::GENMODE_SCRIPTED);
    EXPECT_EQ(bellows->GetVulnerability(), 0.0f);
    // The clock is set by hand and the entity processed directly, without whole frames. With a
    // clip of 2 s, 1.5 s is inside it and 2.1 s is just past its end.
    Session().GetClock().Reset(start + 1.5);
    bellows->Process();
    EXPECT_EQ(bellows->GetVulnerability(), 0.0f);  // still in its 2 s clip
    Session().GetClock().Reset(start + 2.1);
    // This one call has to notice the end of the clip, return the entity to its default mode and
    // apply the second pair's value of 1.
    bellows->Process();
    EXPECT_EQ(bellows->GetGenMode(), AIEntityGeneric::GENMODE_DEFAULT);
    EXPECT_EQ(bellows->GetVulnerability(), 1.0f);
}

TEST_F(PlacementActionsTest, ANameThatIsNoAnimationHoldsNothing) {
    // Two ways to miss: Anvil_Default exists but is an animation set, and Anvil_Nowhere is not the
    // name of anything loaded. Both must leave the action holding null.
    Load(Object("AIA_PlayAnim", "Anvil_Wrong", Property("Animation", "Anvil_Default")) +
         Object("AIA_PlayAnim", "Anvil_Nobody", Property("Animation", "Anvil_Nowhere")));
    for (const char* name : {"Anvil_Wrong", "Anvil_Nobody"}) {
        SCOPED_TRACE(name);
        auto* play = Named<AIA_PlayAnim>(name);
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->GetAnimation(), nullptr);
        auto* performer = new Performer({AITYPEID_HUMAN});
        play->Run(performer);
        EXPECT_EQ(performer->plays, 0);
        delete performer;
        // The variable is written from the held pointer, not from the text that was read, so a
        // name that did not resolve comes out as "_NULL_".
        play->WriteVariables();
        EXPECT_EQ(play->GetVariableSet()->Find("Animation")->ToString(), "_NULL_");
    }
    // The held animation is written back by its name.
    m_Play->WriteVariables();
    EXPECT_EQ(m_Play->GetVariableSet()->Find("Animation")->ToString(), "Anvil_Heave");
}

TEST_F(PlacementActionsTest, AnObjectGoesAboveItsReferenceWhateverItsTurnAndIsSwitchedAsAsked) {
    auto* post = Make<ModelAnimated>("Anvil_Post");
    Matrix44 turned = MatrixRotationZ(1.1f) * MatrixRotationY(0.6f);
    // Row 3 holds the position. It is set after the rotations are multiplied, so the post stands
    // exactly at (3, 1, -2) and keeps its turn.
    turned.m[3][0] = 3, turned.m[3][1] = 1, turned.m[3][2] = -2;
    post->SetMatrix(turned);
    auto* lamp = Make<ModelAnimated>("Anvil_Lamp");
    lamp->SetActive(true);
    auto* place = Make<AIA_SetPosFromObject>("Anvil_Place");
    place->SetObjects(lamp, post);
    // The offset is added along the world's axes: (3, 1, -2) + (0, 2, 0) = (3, 3, -2). Turned with
    // the post, it would end somewhere else and the check would fail.
    place->SetOffset({0, 2, 0});
    // Again pairs of a switch and a value: both changes are asked for, and both values are off.
    place->SetSwitches(true, false, true, false);
    // The second run must give the same place. An action that added the offset to the lamp's own
    // position would move it further on each run.
    for (int run = 0; run < 2; ++run) {
        place->Run(nullptr);
        EXPECT_LT(Vec3LengthSq(lamp->GetPosition() - Vec3{3, 3, -2}), 1e-10f) << run;
    }
    EXPECT_FALSE(lamp->IsActive());
    EXPECT_FALSE(lamp->GetRenderInstance()->IsVisible());
    EXPECT_EQ(place->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);

    // A dying soldier is placed too; an object that is no model is still moved.
    auto* dying = Make<AIHuman>("Anvil_Dying");
    dying->SetMode(AIMODE_DYING);
    place->SetObjects(dying, post);
    place->Run(nullptr);
    EXPECT_LT(Vec3LengthSq(dying->GetPosition() - Vec3{3, 3, -2}), 1e-10f);

    // A gone reference, or one that is no world object: nothing, not even the switches.
    lamp->SetActive(true);
    // Both are put back on because the action's switches still say off: a run that got through by
    // mistake would show here.
    lamp->SetRender(true);
    auto* gone = Make<ModelAnimated>("Anvil_Gone");
    place->SetObjects(lamp, gone);
    // Deleted after the action was given it, so the action holds a reference to an object that has
    // gone.
    delete gone;
    place->Run(nullptr);
    place->SetObjects(lamp, Make<action_test::LogAction>("Anvil_Note"));
    place->Run(nullptr);
    place->SetObjects(lamp, post);
    // An offset that is not a number must stop the run as a whole. If it reached the position, the
    // distance below would be NaN, and EXPECT_LT fails on NaN.
    place->SetOffset({0, std::nanf(""), 0});
    place->Run(nullptr);
    // Checked once for the three runs above: the lamp is still on, still visible and still where
    // the earlier runs put it.
    EXPECT_TRUE(lamp->IsActive());
    EXPECT_TRUE(lamp->GetRenderInstance()->IsVisible());
    EXPECT_LT(Vec3LengthSq(lamp->GetPosition() - Vec3{3, 3, -2}), 1e-10f);
}

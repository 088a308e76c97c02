// The objective actions that tell the player something and finish at once: a message, the
// global objective and a sub-objective's marker.
#include <gtest/gtest.h>

#include <string>

#include "objective_kinds_support.h"
#include "objectives/ObjectiveActionTell.h"
#include "objectives/SubObjective.h"
#include "render/screen/TextElement.h"
#include "ui/TextBox.h"

namespace {

using namespace objective_test;

// Each test loads actions from object text, finds them by name, triggers them and reads the result
// back from shared state: the HUD's message box, the objective manager's global objective or a
// sub-objective's location. The effect and the completion are expected straight after Trigger,
// before any Process call. State carries over between the steps of a test, so their order matters.
class TellActionTest : public ObjectiveKindsTest {
protected:
    static size_t MessageCount() {
        return HUDManager::Instance().GetElements().messagesBox->GetLines().size();
    }
};

TEST_F(TellActionTest, AMessageShowsOnceInWhiteForTenSeconds) {
    Load(Object("ResourceStringTable", "Texts_Cinder") +
         Object("ObjectiveActionTextMessage", "Tell_Gate", "\tString: { \"Texts_Cinder:MSG_GATE\" }\n"));
    auto* message = Find<ObjectiveActionTextMessage>("Tell_Gate");
    EXPECT_EQ(message->GetText().GetKey().GetText(), "MSG_GATE");
    EXPECT_EQ(message->GetText().Get(), Find<ResourceStringTable>("Texts_Cinder"));
    // Counted before the trigger, so the check holds whatever lines the box already has.
    const size_t before = MessageCount();
    message->Trigger();
    EXPECT_TRUE(message->IsComplete());
    EXPECT_FALSE(message->IsTriggered());
    // A completed action ignores this second trigger: the count ends at before + 1, not before +
    // 2.
    message->Trigger();
    // An assertion that stops the test, because back() on an empty list is undefined.
    ASSERT_EQ(MessageCount(), before + 1);
    const TextBoxLine* line = HUDManager::Instance().GetElements().messagesBox->GetLines().back().get();
    EXPECT_FLOAT_EQ(line->lifetime, 10.0f);
    EXPECT_FLOAT_EQ(line->GetElement()->green, 1.0f);
    EXPECT_FALSE(message->Process());

    // Writing turns the resolved reference back into its "table:key" text.
    message->WriteVariables();
    EXPECT_EQ(message->GetVariableSet()->Find("String")->ToString(), "Texts_Cinder:MSG_GATE");
}

TEST_F(TellActionTest, TheGlobalObjectiveIsSetOnce) {
    Load(Object("ResourceStringTable", "Texts_Cinder") +
         Object("ObjectiveActionUpdateGlobalObjective", "Tell_Goal", "\tDescription: { \"Texts_Cinder:GOAL_HOLD\" }\n"));
    auto* goal = Find<ObjectiveActionUpdateGlobalObjective>("Tell_Goal");
    ObjectiveManager& manager = ObjectiveManager::Instance();
    goal->Trigger();
    EXPECT_EQ(manager.GetGlobalObjective().GetKey().GetText(), "GOAL_HOLD");
    EXPECT_TRUE(goal->IsComplete());
    // A different key makes a repeat visible: if the second trigger took effect, GOAL_HOLD would
    // be back.
    manager.SetGlobalObjective(ResourcePtr<ResourceStringTable>(nullptr, InternedName("GOAL_LATER")));
    goal->Trigger();
    EXPECT_EQ(manager.GetGlobalObjective().GetKey().GetText(), "GOAL_LATER");
}

TEST_F(TellActionTest, ALocationUpdateMovesOrTakesAwayTheMarker) {
    // The crate serves twice: Follow_Crate tracks it, and Move_Nothing names it as a
    // sub-objective, which it is not.
    auto* crate = Make<WorldObject>("Crate_Ore");
    crate->GetWorldBox().Set(Vec3(9, 0, 9), Vec3(11, 2, 11));
    Load(Object("SubObjective", "Sub_Well",
                "\tPosition:\n\t{\n\t\tx: { \"24\" }\n\t\ty: { \"0\" }\n\t\tz: { \"30\" }\n\t}\n") +
         Object("ObjectiveActionUpdateObjectiveLocation", "Move_Well",
                "\tSubObjective: { \"Sub_Well\" }\n\tPositionValid: { \"1\" }\n\tRadius: { \"3\" }\n"
                "\tHideMarkerWhenThere: { \"0\" }\n"
                "\tPosition:\n\t{\n\t\tx: { \"5\" }\n\t\ty: { \"1\" }\n\t\tz: { \"6\" }\n\t}\n") +
         Object("ObjectiveActionUpdateObjectiveLocation", "Follow_Crate",
                "\tSubObjective: { \"Sub_Well\" }\n\tPositionType: { \"WorldObject\" }\n"
                "\tTrackableObject: { \"Crate_Ore\" }\n") +
         Object("ObjectiveActionUpdateObjectiveLocation", "Hide_Well",
                "\tSubObjective: { \"Sub_Well\" }\n\tPositionValid: { \"0\" }\n") +
         Object("ObjectiveActionUpdateObjectiveLocation", "Move_Nothing", "\tSubObjective: { \"Crate_Ore\" }\n"));
    auto* sub = Find<SubObjective>("Sub_Well");
    // Without a marker at the start, the later check that hiding brings the id back to -1 would
    // prove nothing.
    sub->RegisterMarker();
    ASSERT_NE(sub->GetLocation().markerId, -1);

    Find<ObjectiveActionUpdateObjectiveLocation>("Move_Well")->Trigger();
    EXPECT_EQ(sub->GetLocation().kind, POSITIONTARGET_WORLDPOSITION);
    // The sub-objective was loaded with x at 24, so 5 can only come from the action.
    EXPECT_EQ(sub->GetLocation().position.x, 5.0f);
    EXPECT_EQ(sub->GetLocation().markerRadius, 3.0f);
    EXPECT_FALSE(sub->GetLocation().hideMarkerWhenThere);
    EXPECT_NE(sub->GetLocation().markerId, -1);

    // This replaces the fixed position left by Move_Well, and the marker has to survive the change
    // of kind.
    Find<ObjectiveActionUpdateObjectiveLocation>("Follow_Crate")->Trigger();
    EXPECT_EQ(sub->GetLocation().kind, POSITIONTARGET_WORLDOBJECT);
    EXPECT_EQ(sub->GetLocation().GetTrackable(), crate);
    EXPECT_NE(sub->GetLocation().markerId, -1);

    // Runs after the two moves because it takes the marker away: PositionValid 0 leaves kind NONE
    // and id -1.
    auto* hide = Find<ObjectiveActionUpdateObjectiveLocation>("Hide_Well");
    hide->Trigger();
    EXPECT_EQ(sub->GetLocation().kind, POSITIONTARGET_NONE);
    EXPECT_EQ(sub->GetLocation().markerId, -1);
    EXPECT_TRUE(hide->IsComplete());
    EXPECT_FALSE(hide->Process());

    // A reference to something that is no sub-objective completes without effect.
    auto* nothing = Find<ObjectiveActionUpdateObjectiveLocation>("Move_Nothing");
    // Crate_Ore does exist, so the null comes from its type and not from an unknown name.
    EXPECT_EQ(nothing->GetSubObjective(), nullptr);
    nothing->Trigger();
    EXPECT_TRUE(nothing->IsComplete());
}

}  // namespace

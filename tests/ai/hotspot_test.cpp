// Hot spots: the heading read from degrees (or an older file's radians), the occupant and its
// actions, the ground below and the world's search by type.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/AIHotspot.h"
#include "core/PQVariableTemplate.h"
#include "tests/ai/PlannerWorld.h"
#include "tests/ai/actions/action_support.h"

namespace {

using namespace action_test;

// A soldier that can kneel.
class Kneeler : public TestEntity, public AIKneelingEntity {
public:
    Kneeler() : TestEntity(AITYPEID_HUMAN) {}
    // Counts calls as well as keeping the last value, so a second order to kneel shows in told
    // even though knelt would look the same.
    void SetKneeling(bool kneeling) override {
        ++told;
        knelt = kneeling;
    }
    int told = 0;
    bool knelt = false;
};

class HotspotTest : public ActionTest {};

TEST_F(HotspotTest, TheHeadingIsReadInDegreesOrAnOlderFilesRadians) {
    // angle is the expected heading in memory, in radians; written is the expected AngleDegrees
    // after saving.
    struct Case {
        const char* property;
        const char* value;
        float angle, written;
    };
    // Headings wrap into -pi to pi: 270 degrees is 4.712 radians, less a full turn -1.571, saved
    // as -90. The radian row gives 4.0 - 6.283 = -2.283, saved as -130.8 degrees.
    const Case cases[] = {
        {"AngleDegrees", "270", -1.5707964f, -90.0f},
        {"AngleDegrees", "-180", -3.1415927f, -180.0f},
        {"Angle", "4.0", 4.0f - 6.2831855f, -130.8f},
        {"AngleDegrees", "1e30", 0.0f, 0.0f},  // huge: one remainder, within the range
        {"AngleDegrees", "nan", 0.0f, 0.0f},   // not a number reads 0
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + c.value);
        // Gives each row its own object name, so the lookup by name finds the spot this row
        // loaded.
        const std::string name = "Orlen_Spot" + std::to_string(++n);
        Load(Object("AIHotspot", name, Property(c.property, c.value)));
        auto* spot = Named<AIHotspot>(name);
        ASSERT_NE(spot, nullptr);
        const float angle = spot->GetAngle();
        // Both comparisons are false for a NaN, so this also fails if one gets through. The ends
        // are included because -180 degrees sits on the lower one.
        EXPECT_TRUE(angle >= -3.1415927f && angle <= 3.1415927f) << angle;
        spot->WriteVariables();
        PQVariableSet* set = spot->GetVariableSet();
        // Neighbouring floats near 1e30 lie far more than a full turn apart, so no exact heading
        // is expected; the zeros in that row are not compared, only the range is.
        if (std::string(c.value) != "1e30") {
            EXPECT_NEAR(angle, c.angle, 1e-5);
            EXPECT_NEAR(set->FindAs<PQVariableFloat>("AngleDegrees")->Get(), c.written, 0.05f);
        }
        // Holds for the row that loaded Angle too: after a save the heading exists in degrees
        // alone, so two properties cannot disagree.
        EXPECT_EQ(set->Find("Angle"), nullptr);  // the older property is gone
        delete spot;
    }
}

TEST_F(HotspotTest, TheActionsRunOnceForEachOccupantAndOnlyASoldierKneels) {
    auto* log = Make<LogAction>("Orlen_Log");
    Load(Object("AIHotspot", "Orlen_Post",
                Property("Kneeling", "1") + "\tActions: { [ \"Orlen_Log\" , \"Orlen_Nothing\" ] }\n"));
    auto* spot = Named<AIHotspot>("Orlen_Post");
    ASSERT_EQ(spot->GetActions(), std::vector<AIAction*>{log});  // the unknown entry is skipped
    auto* soldier = Make<Kneeler>("Orlen_Sergeant");
    spot->OnOccupantArrived();  // nobody holds it: nothing
    EXPECT_TRUE(g_Log.empty());
    spot->SetOccupant(soldier);
    // The first arrival runs the actions and gives the order to kneel; the second finds them done
    // for this occupant. Hence one log entry, in the form action<occupant, and told at 1.
    spot->OnOccupantArrived();
    spot->OnOccupantArrived();
    EXPECT_EQ(g_Log, std::vector<std::string>{"Orlen_Log<Orlen_Sergeant"});
    EXPECT_EQ(soldier->told, 1);
    EXPECT_TRUE(soldier->knelt);
    // Another occupant, not a soldier: the actions run again, nobody is told to kneel.
    auto* beast = Make<TestEntity>("Orlen_Hound");
    // Changing the occupant resets the done flag, which is what lets the actions run a second
    // time. The log grows to 2 while the sergeant, no longer the occupant, is not told again.
    spot->SetOccupant(beast);
    EXPECT_FALSE(spot->GetActionsDone());
    spot->OnOccupantArrived();
    EXPECT_EQ(g_Log.size(), 2u);
    EXPECT_EQ(soldier->told, 1);
    // The occupant's death frees the hot spot.
    delete beast;
    // The test does not release the spot itself: deleting the entity is enough to make the
    // occupant read as null and to reset the flag for whoever comes next.
    EXPECT_EQ(spot->GetOccupant(), nullptr);
    EXPECT_FALSE(spot->GetActionsDone());
}

TEST_F(HotspotTest, AQuickSaveKeepsTheOccupantAndWhetherItsActionsRan) {
    auto* spot = Make<AIHotspot>("Orlen_Gate");
    auto* soldier = Make<Kneeler>("Orlen_Warden");
    spot->SetOccupant(soldier);
    spot->OnOccupantArrived();
    // The phase is global to the registry and selects quick-save behaviour, so it is set before
    // the write, switched before the read, and put back to running afterwards.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    spot->WriteVariables();
    auto* copy = Make<AIHotspot>("Orlen_GateCopy");
    copy->GetVariableSet();
    auto* saved = spot->GetVariableSet()->FindAs<PQVariableSet>(AIHotspot::kQuickSaveGroup);
    auto* into = copy->GetVariableSet()->FindAs<PQVariableSet>(AIHotspot::kQuickSaveGroup);
    into->SetLocked(0);
    // Carries both values across as text. The occupant therefore has to be found again from its
    // string, which is why the soldier must still exist when the copy reads it.
    into->Find("m_pOccupier")->FromString(saved->Find("m_pOccupier")->ToString(), true);
    into->Find("m_bActionsDone")->FromString(saved->Find("m_bActionsDone")->ToString(), true);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    copy->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(copy->GetOccupant(), soldier);
    EXPECT_TRUE(copy->GetActionsDone());
    // Read outside a quick save the group is not looked at.
    auto* fresh = Make<AIHotspot>("Orlen_GateFresh");
    fresh->GetVariableSet();
    fresh->ReadVariables();
    EXPECT_EQ(fresh->GetOccupant(), nullptr);
}

// The ground test needs Floor, which comes with the planner world's fixture.
class HotspotWorldTest : public planner_world::PlannerWorldTest {};

TEST_F(HotspotWorldTest, AHotSpotRestsOnTheGroundWithinOneUnitBelowIt) {
    Floor(2.0f);
    struct Case {
        float y;
        bool drop;
        float rests;
    };
    // With the floor at 2, a spot at 2.8 is 0.8 above it and drops; one at 3.5 is 1.5 above, out
    // of reach, and keeps its height. The last row has the ground within reach but the drop
    // switched off.
    for (const Case& c : {Case{2.8f, true, 2.0f}, Case{3.5f, true, 3.5f}, Case{2.8f, false, 2.8f}}) {
        AIHotspot spot;
        spot.SetDropToGround(c.drop);
        spot.SetPosition({1, c.y, 1});
        // The drop setting and the position are given first, since the resting height is read
        // right after this call.
        spot.StartInPlay();
        EXPECT_NEAR(spot.GetPosition().y, c.rests, 1e-4) << c.y << " " << c.drop;
        EXPECT_EQ(spot.GetPosition().x, 1.0f);
    }
}

TEST_F(HotspotWorldTest, TheSearchOffersSwitchedOnSpotsOfTheTypeAndAnyOffersAll) {
    AIHotspot none, defend, off;
    none.SetType(AIHST_NONE);
    defend.SetType(AIHST_KELTANDEFEND);
    off.SetType(AIHST_KELTANDEFEND);
    off.SetSwitchedOn(false);
    // Puts all three 2 units from the centre of a search of radius 5, so only type and switch
    // decide who is found.
    for (AIHotspot* spot : {&none, &defend, &off}) spot->SetPosition({2, 0, 0});
    std::vector<HotSpotEntry*> found;
    WorldQueryManager& world = WorldQueryManager::Instance();
    world.FindHotSpotsInSphere(found, AIHST_KELTANDEFEND, {0, 0, 0}, 5);
    EXPECT_EQ(found, std::vector<HotSpotEntry*>{&defend});
    // Reuses the filled vector: a count of 2 also shows that the search replaces old results, as
    // appending to the earlier hit would give 3.
    world.FindHotSpotsInSphere(found, AIHST_ANY, {0, 0, 0}, 5);
    EXPECT_EQ(found.size(), 2u);  // type 0 too, never the switched-off one
    EXPECT_TRUE(std::find(found.begin(), found.end(), &none) != found.end());
}

}  // namespace

// The squad's frame: the walk of its reference point along the waypoints with the triggers on
// the way, waiting for members that fall behind, following an entity, hot spots taken while it
// stands, the dropship exit, and the dummy state.
#include <cmath>
#include <fstream>
#include <iterator>

#include "ai/AIAction.h"
#include "ai/AIHotspot.h"
#include "ai/AITrigger.h"
#include "tests/ai/humans/squad_support.h"

namespace {

using namespace squad_test;

// Drives squads along short waypoint chains and checks where the reference point, mode, angle and
// members end up. Point links each new waypoint behind the one passed to it, and Moving stands a
// squad on the first. From there a test either runs Frame, where the distance comes from speed and
// seconds, or calls MoveAlongPath with the distance itself. SetWaypoint also records the path
// walked so far, so a test that calls it by hand after Moving makes the earlier waypoint the start
// of the current stretch. Later tests put their own times on the clock, because waiting and
// disembarking depend on it.
class Tally : public AIAction {
public:
    void Execute(Abstract* triggerer) override {
        ++runs;
        last = triggerer;
    }
    int runs = 0;
    // Kept only to compare with the expected triggerer; it is not owned.
    Abstract* last = nullptr;
};

class SquadMovementTest : public SquadTest {
protected:
    // A squad of the members standing at the points, moving from the first waypoint.
    AISquad* Moving(AIWaypoint* start, const std::vector<Vec3>& members) {
        AISquad* squad = Squad();
        for (const Vec3& at : members) squad->AddMember(Soldier(at));
        // The squad stands exactly on its next waypoint, so the first stretch has length 0: a move
        // reaches the start at once and spends its whole distance on what follows.
        squad->SetPosition(start->GetPosition());
        squad->SetWaypoint(start);
        squad->SetMode(AISQUADMODE_MOVING);
        return squad;
    }
};

// One frame has to cross a waypoint in the middle of its move. The distance left over must carry
// on towards the following waypoint, not be dropped at the reached one.
TEST_F(SquadMovementTest, AReachedWaypointFiresItsTriggersAndTheRestOfTheStepGoesOn) {
    AIWaypoint* a = Point({0, 0, 0});
    AIWaypoint* b = Point({0, 0, 0.2f}, a);
    AIWaypoint* c = Point({0, 0, 5}, b);
    auto* tally = Keep(new Tally);
    auto* trigger = Keep(new AITrigger);
    trigger->AddAction(tally);
    b->AddTrigger(trigger);
    AISquad* squad = Moving(a, {{0, 0, 0}, {1, 0, 0}});
    // Makes a the previous waypoint and b the next, so b is the first one this frame can reach.
    squad->SetWaypoint(b);
    squad->SetSpeed(3.0f);
    // Of the 0.3, 0.2 reaches b and fires its trigger, and the remaining 0.1 goes towards c, which
    // leaves z at 0.3.
    Frame(*squad, 0.1);  // 0.3 this frame
    EXPECT_EQ(squad->GetPrevWaypoint(), b);
    EXPECT_EQ(squad->GetWaypoint(), c);
    EXPECT_EQ(tally->runs, 1);
    // The first member is passed on as the triggerer, which is why a squad without members has
    // nobody to fire for.
    EXPECT_EQ(tally->last, squad->GetMember(0));
    // The entries are a, b and c: the history ends with the waypoint being walked to, not with the
    // last one reached.
    ASSERT_EQ(squad->GetHistory().size(), 3u);
    EXPECT_EQ(squad->GetHistory().back(), c);
    EXPECT_NEAR(squad->GetPosition().z, 0.3f, 1e-4f);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_MOVING);

    // Without members, the triggers are passed by.
    AIWaypoint* d = Point({0, 0, 0});
    AIWaypoint* e = Point({0, 0, 0.1f}, d);
    Point({0, 0, 9}, e);
    e->AddTrigger(trigger);
    AISquad* empty = Moving(d, {});
    // The move passes e at 0.1 with 0.4 to spare, yet the count stays at 1 from the first squad.
    empty->MoveAlongPath(0.5f);
    EXPECT_EQ(tally->runs, 1);
}

// The stretch from a to b is 5 long with a heading of atan2(3, 4), about 0.64 radians, so both the
// turn and the stop can be checked against plain numbers.
TEST_F(SquadMovementTest, AChainEndsStillOnItsLastWaypointFacingTheLastStretch) {
    AIWaypoint* a = Point({0, 0, 0});
    AIWaypoint* b = Point({3, 0, 4}, a);
    AISquad* squad = Moving(a, {{0, 0, 0}});
    squad->MoveAlongPath(0.0f);  // a move of 0 still turns towards the next waypoint
    squad->SetWaypoint(b);
    squad->MoveAlongPath(0.0f);
    EXPECT_NEAR(squad->GetAngle(), std::atan2(3.0f, 4.0f), 1e-6f);
    // 100 is far more than the 5 left. The surplus is discarded and the position is compared
    // exactly, since the squad must land on the waypoint itself and not near it.
    squad->MoveAlongPath(100.0f);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_STILL);
    EXPECT_EQ(squad->GetPosition(), (Vec3{3, 0, 4}));
    EXPECT_NEAR(squad->GetAngle(), std::atan2(3.0f, 4.0f), 1e-6f);
    EXPECT_EQ(squad->GetWaypoint(), nullptr);
    // Moving without a next waypoint stops the squad.
    squad->SetMode(AISQUADMODE_MOVING);
    Frame(*squad, 0.1);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_STILL);
}

// Every stretch here has length 0, so no step uses up any of the 5 and following the links alone
// would go round for ever. A stretch without length has no direction either, so the angle of 1 set
// beforehand must survive.
TEST_F(SquadMovementTest, ACycleOfWaypointsOnOnePointEndsTheStepAndKeepsTheAngle) {
    AIWaypoint* a = Point({2, 0, 2});
    AIWaypoint* b = Point({2, 0, 2}, a);
    b->SetNextWaypoint(a);
    AISquad* squad = Moving(a, {{0, 0, 0}});
    squad->SetRotation(0, 1.0f, 0);
    squad->MoveAlongPath(5.0f);  // returns
    EXPECT_EQ(squad->GetPosition(), (Vec3{2, 0, 2}));
    EXPECT_EQ(squad->GetAngle(), 1.0f);
    // Going round the cycle must not pile up entries in the history.
    EXPECT_LE(squad->GetHistoryLength(), 3u);
}

// The check answers with a speed: 0 while the squad waits and 3 when it may go on. The times
// passed in matter as much as the positions, because a result of 0 is held until the next check is
// due.
TEST_F(SquadMovementTest, TheSquadWaitsUntilEnoughMembersKeepUp) {
    AIWaypoint* a = Point({0, 0, 0});
    Point({0, 0, 100}, a);
    // Three members: one at its slot, two far behind.
    AISquad* squad = Moving(a, {{-1, 0, 0}, {1, 0, -50}, {-1, 0, -52}});
    // One member is near its slot and two are needed, so the first check must answer 0.
    squad->SetMembersToWaitFor(2);
    At(10.0);
    EXPECT_EQ(squad->CheckMembersCaughtUp(Now()), 0.0f);
    EXPECT_TRUE(squad->IsMemberNearSlot(0));
    EXPECT_FALSE(squad->IsMemberNearSlot(1));
    // Before the next check it stays waiting, even with the member back.
    squad->GetMember(1)->SetPosition({1, 0, -1});
    // Half a second later the old answer still stands; at 1.5 seconds the check runs anew, finds
    // two members near and lets the squad go.
    EXPECT_EQ(squad->CheckMembersCaughtUp(Now() + 0.5), 0.0f);
    EXPECT_EQ(squad->CheckMembersCaughtUp(Now() + 1.5), 3.0f);

    // More to wait for than there are members: all of them.
    squad->SetMembersToWaitFor(10);
    // Ten is cut down to the three members there are. Two are near, so the squad waits; without
    // the cut it could never move again.
    EXPECT_EQ(squad->CheckMembersCaughtUp(Now() + 3.0), 0.0f);
    squad->GetMember(2)->SetPosition({-1, 0, -2});
    EXPECT_EQ(squad->CheckMembersCaughtUp(Now() + 4.5), 3.0f);
    // A member ahead of its slot counts at once.
    squad->GetMember(2)->SetPosition({-1, 0, 40});
    // At 40 the member is much farther from the squad than a straggler may be, so nearness is not
    // a plain distance: only falling behind holds the squad up.
    EXPECT_EQ(squad->CheckMembersCaughtUp(Now() + 6.0), 3.0f);
}

// The entity's place along the path limits each move: a squad may close up to it but neither
// overtakes it nor walks backwards to it.
TEST_F(SquadMovementTest, AFollowingSquadNeverPassesTheEntity) {
    AIWaypoint* a = Point({0, 0, 0});
    AIWaypoint* b = Point({0, 0, 10}, a);
    AISquad* squad = Moving(a, {{0, 0, 0}});
    squad->SetWaypoint(b);
    squad->SetPrevWaypoint(a);
    // A wrong angle on purpose, so that the 0 expected below proves a turn even in a frame without
    // movement.
    squad->SetRotation(0, 2.0f, 0);
    auto* leader = Keep(new AITestEntity);
    leader->SetPosition({0, 0, -3});  // behind
    squad->AttachOnPath(leader, AISQUADMODE_FOLLOWONPATH);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_FOLLOWONPATH);
    Frame(*squad, 0.1);
    EXPECT_EQ(squad->GetPosition(), (Vec3{0, 0, 0}));
    EXPECT_NEAR(squad->GetAngle(), 0.0f, 1e-6f) << "it turns to its next waypoint";
    leader->SetPosition({0, 0, 0.05f});
    Frame(*squad, 0.1);  // 0.3 possible
    // The frame allows 0.3 but the entity is only 0.05 ahead, so the squad stops level with it.
    // With the entity at 9 the full 0.3 is walked, giving 0.35.
    EXPECT_NEAR(squad->GetPosition().z, 0.05f, 1e-5f);
    leader->SetPosition({0, 0, 9});
    Frame(*squad, 0.1);
    EXPECT_NEAR(squad->GetPosition().z, 0.35f, 1e-4f);

    // Detaching stops the squad; a gone entity too.
    squad->Detach();
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_STILL);
    squad->AttachOnPath(leader, AISQUADMODE_FOLLOWONPATH);
    squad->AttachOnPath(nullptr, AISQUADMODE_MOVING);  // not the current mode: nothing
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_FOLLOWONPATH);
    // The squad must not keep using the deleted entity; its next frame finds it gone and stands
    // still.
    delete leader;
    Frame(*squad, 0.1);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_STILL);
}

TEST_F(SquadMovementTest, AStandingSquadTakesHotSpotsOnceAndReleasesThemWhenItMoves) {
    auto spot = [this](const Vec3& at) {
        auto* hotspot = Keep(new AIHotspot);
        hotspot->SetType(AIHST_ANY);
        hotspot->SetPosition(at);
        return hotspot;
    };
    // Two hot spots lie within the range of 100 for three members, so one member has to go
    // without.
    AIHotspot* near0 = spot({-2, 0, 0});
    AIHotspot* near1 = spot({2, 0, 0});
    spot({500, 0, 0});  // out of range
    AIWaypoint* a = Point({0, 0, 0});
    Point({0, 0, 50}, a);
    AISquad* squad = Moving(a, {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}});
    squad->SetSearchHotspots(AIHST_ANY, 100.0f);
    // A move of 0 counts as standing, which is what starts the search.
    squad->MoveAlongPath(0.0f);
    EXPECT_TRUE(squad->AreMembersAtTempHotspots());
    EXPECT_EQ(squad->GetMemberHotSpot(0), near0);
    EXPECT_EQ(squad->GetMemberHotSpot(1), near1);
    EXPECT_EQ(squad->GetMemberHotSpot(2), nullptr) << "no free hot spot left";
    EXPECT_EQ(near0->GetOccupant(), squad->GetMember(0));
    Vec3 place;
    float heading = 0;
    squad->GetFormationSlot(squad->GetMember(1), place, heading, false, false);
    EXPECT_EQ(place, near1->GetPosition()) << "near its slot at the last check: its hot spot";
    // Emptied by hand as a probe: a second search would fill it again, so its staying empty shows
    // that the search ran once.
    near1->SetOccupant(nullptr);
    squad->MoveAlongPath(0.0f);  // once: the hot spots are not searched again
    EXPECT_EQ(near1->GetOccupant(), nullptr);
    // Any real movement gives the hot spots back on both sides, the member's entry and the spot's
    // occupant.
    squad->MoveAlongPath(0.5f);
    EXPECT_FALSE(squad->AreMembersAtTempHotspots());
    EXPECT_EQ(squad->GetMemberHotSpot(0), nullptr);
    EXPECT_EQ(near0->GetOccupant(), nullptr);

    // Sent to hot spots and leaving that mode: released.
    squad->GoToHotSpots(AIHST_ANY, 100.0f);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_GOTOHOTSPOTS_DONTUSE);
    EXPECT_NE(near0->GetOccupant(), nullptr);
    squad->SetMode(AISQUADMODE_STILL);
    EXPECT_EQ(near0->GetOccupant(), nullptr);
}

TEST_F(SquadMovementTest, MembersLeaveADropshipOneEveryOneAndAHalfSeconds) {
    AISquad* squad = Squad();
    std::vector<AIHuman*> four;
    for (int i = 0; i < 4; ++i) {
        four.push_back(Soldier());
        squad->AddMember(four.back());
    }
    squad->StowMembers(true);
    EXPECT_FALSE(squad->IsActive());
    for (AIHuman* h : four) EXPECT_FALSE(h->IsActive());
    auto* dropship = Keep(new AITestEntity);
    dropship->SetPosition({10, 30, 10});
    // The mode set before disembarking is the one the squad returns to once everybody is out.
    squad->SetMode(AISQUADMODE_FOLLOWFREE);
    squad->StartDisembark(dropship, AISQUADFORMATION_GRUNTDROPSHIP_OFF);
    EXPECT_TRUE(squad->IsActive());
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_DISEMBARK);
    EXPECT_EQ(squad->GetFormation(), AISQUADFORMATION_GRUNTDROPSHIP_OFF);
    EXPECT_EQ(squad->GetPosition(), (Vec3{10, 30, 10})) << "no ground below";
    EXPECT_EQ(four[1]->GetDropshipSide(), 1);
    EXPECT_EQ(four[2]->GetAttachOffset(), (Vec3{-2.63f, 0, 1.4f}));
    EXPECT_EQ(four[0]->GetAttachMatrixObject(), dropship);

    // Exits fall at 10.0, 11.5, 13.0 and 14.5, with times just before some of them to show that
    // nobody leaves early. The old mode comes back one more interval after the last exit, at 16.0.
    // Halves are exact in a double, so testing right on the boundary is reliable.
    const struct {
        double at;
        int out;  // members out after the frame
        eAISquadMode mode;
    } frames[] = {
        {10.0, 1, AISQUADMODE_DISEMBARK}, {11.4, 1, AISQUADMODE_DISEMBARK}, {11.5, 2, AISQUADMODE_DISEMBARK},
        {12.9, 2, AISQUADMODE_DISEMBARK}, {13.0, 3, AISQUADMODE_DISEMBARK}, {14.5, 4, AISQUADMODE_DISEMBARK},
        {15.9, 4, AISQUADMODE_DISEMBARK}, {16.0, 4, AISQUADMODE_FOLLOWFREE},
    };
    for (const auto& f : frames) {
        At(f.at);
        squad->Process();
        int out = 0;
        for (AIHuman* h : four) out += h->IsActive();
        EXPECT_EQ(out, f.out) << f.at;
        EXPECT_EQ(squad->GetMode(), f.mode) << f.at;
    }
    EXPECT_EQ(four[0]->GetSpecialMode(), AIHSM_DROPSHIP);
    // A member on its way out cannot be hurt; its former value of 1 is kept aside as the backup.
    EXPECT_EQ(four[0]->GetVulnerability(), 0.0f);
    EXPECT_EQ(four[0]->GetBackupVulnerability(), 1.0f);
}

// The dummy state must hold against a stray activation: the frame itself switches the squad off
// again, and only SetDummy(false) brings back activity and storage class, members included.
TEST_F(SquadMovementTest, ADummySquadSwitchesItsProcessingOffOnItsFirstFrame) {
    AISquad* squad = Squad();
    AIHuman* member = Soldier();
    squad->AddMember(member);
    squad->SetDummy(true);
    EXPECT_TRUE(member->IsDummy());
    EXPECT_FALSE(squad->IsActive());
    EXPECT_EQ(squad->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    squad->SetActive(true);  // something switched it on again
    Frame(*squad, 0.1);
    EXPECT_FALSE(squad->IsActive());
    squad->SetDummy(false);
    EXPECT_TRUE(squad->IsActive());
    EXPECT_FALSE(member->IsDummy());
    EXPECT_EQ(squad->GetStorageClass(), GameObject::STORAGE_INSTANCE);
}

TEST_F(SquadMovementTest, StuckMembersWalkThePathAndMembersAdvanceAlongIt) {
    AIWaypoint* a = Point({0, 0, 0});
    AIWaypoint* b = Point({0, 0, 10}, a);
    AIWaypoint* c = Point({10, 0, 10}, b);
    AISquad* squad = Moving(a, {{0, 0, 0}, {-1, 0, -1}});
    // Fills the history with a, b and c, which gives two stretches: segment 0 from a to b and
    // segment 1 from b to c.
    squad->SetWaypoint(b);
    squad->SetWaypoint(c);
    AIHuman* member = squad->GetMember(1);
    EXPECT_EQ(squad->AdvanceMemberPathSegment(member), 0);
    member->SetPosition({1, 0, 11});  // past a towards b, and past b towards c
    EXPECT_EQ(squad->AdvanceMemberPathSegment(member), 2);
    // Puts the member back on the first stretch, since the advance above left it at 2 and the
    // slots below depend on the segment.
    member->SetSquadPathSegment(0);
    member->SetPosition({3, 0, 1});
    Vec3 p;
    float h = 0;
    squad->GetFormationSlot(member, p, h, true, false);
    // The projection is taken with the stretch itself (length 10): ten times the distance along.
    EXPECT_NEAR(p.z, 10.0f, 1e-4f);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    // Three or more entries from the newest: its row behind the next history entry.
    squad->GetFormationSlot(member, p, h, false, false);
    EXPECT_EQ(p, (Vec3{1, 0, 10}));
}

}  // namespace

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string and no error,
// so callers have to check the size.
std::string Seed(const std::string& target, const std::string& name) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/fuzz/corpus/" + target + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fuzzers' squad seeds (seven members, a cycle of waypoints on one point, formation 6, a
// quick save with numbers out of range) read, start and run their frames.
TEST_F(SquadMovementTest, TheFuzzersSquadSeedsReadAndRunSafely) {
    const std::string level = Seed("level", "instances-squads");
    const std::string state = Seed("saved_state", "hand_5");
    ASSERT_GT(level.size(), 100u);
    ASSERT_GT(state.size(), 100u);
    Load(level);
    Load(state);
    auto* column = Find<AISquad>("Marrow_Column");
    auto* guard = Find<AISquad>("Marl_Guard");
    ASSERT_TRUE(column && guard);
    EXPECT_EQ(column->GetMemberCount(), AISquad::kMaxMembers);
    EXPECT_EQ(column->GetFormation(), AISQUADFORMATION_DIAMOND);
    // The phase makes ReadVariables take the values as a quick save's, and it is put back before
    // the squads run. The out of range number for the next member to disembark must come out as
    // -1, meaning none.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    guard->ReadVariables();
    ObjectRegistry::Instance().SetPhase(m_Phase);
    EXPECT_EQ(guard->GetNextToDisembark(), -1);
    for (AISquad* squad : {column, guard, Find<AISquad>("Marrow_Rear")}) {
        ASSERT_NE(squad, nullptr);
        // A dummy squad would switch itself off in its first frame and leave the movement code
        // unexercised.
        squad->SetDummy(false);
        squad->StartInPlay();
        squad->SetMode(AISQUADMODE_MOVING);
        // Nothing is compared in these frames or in the slot calls after them; the test passes by
        // getting through them with the seeds' extreme values.
        for (int frame = 0; frame < 5; ++frame) Frame(*squad, 0.1);
        for (AIHuman* member : squad->GetMembers()) {
            Vec3 p;
            float h = 0;
            squad->GetFormationSlot(member, p, h, false, false);
            squad->GetFormationSlot(member, p, h, true, false);
            squad->AdvanceMemberPathSegment(member);
        }
    }
    // The loads created these objects without Keep, so they are looked up by name and added to the
    // fixture's list. A name that is not found is passed over.
    for (const char* name : {"Marrow_Column", "Marrow_Rear", "Marl_Guard", "Marrow_Chatter", "Marrow_1", "Marrow_2",
                             "Marrow_3", "Marrow_4", "Marrow_5", "Marrow_6", "Marrow_7", "Marl_Sentry",
                             "Marrow_Loop_A", "Marrow_Loop_B", "Marrow_Trigger", "Marl_Post", "Marl_Spot"})
        if (Abstract* object = ObjectRegistry::Instance().FindByName(name)) m_Made.push_back(object);
}

}  // namespace

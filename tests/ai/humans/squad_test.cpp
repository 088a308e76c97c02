// The squad: where members belong (the formation table turned by the angle, bent along the
// path behind the leader), joining, leaving and renumbering, the man-down, open-fire and
// cease-fire calls, the death actions, and the properties and quick-save group.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AIHotspot.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "tests/ai/humans/squad_support.h"

namespace {

using namespace squad_test;

constexpr float kQuarter = 1.5707964f;

void ExpectNear(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_F(SquadTest, SlotsFollowTheTurnedTableScaledExceptOnDropships) {
    const struct {
        const char* what;
        eAISquadFormation formation;
        float spacing, angle;
        int member;
        Vec3 offset;
        float heading;
    } cases[] = {
        {"diamond, angle 0", AISQUADFORMATION_DIAMOND, 2.0f, 0.0f, 4, {-6, 0, -2}, 0.0f},
        {"diamond, forward +x", AISQUADFORMATION_DIAMOND, 2.0f, kQuarter, 4, {-2, 0, 6}, kQuarter},
        {"line", AISQUADFORMATION_LINE, 1.0f, 0.0f, 2, {-5, 0, 0}, 0.0f},
        {"arrowhead", AISQUADFORMATION_ARROWHEAD, 0.5f, 0.0f, 3, {2, 0, -2}, 0.0f},
        {"on a dropship: unscaled, facing out", AISQUADFORMATION_GRUNTDROPSHIP_ON, 3.0f, 0.0f, 1, {1, 0, 1.5f},
         kQuarter},
        {"on a dropship, turned", AISQUADFORMATION_GRUNTDROPSHIP_ON, 3.0f, kQuarter, 1, {1.5f, 0, -1}, 2 * kQuarter},
        {"off a dropship", AISQUADFORMATION_GRUNTDROPSHIP_OFF, 3.0f, 0.0f, 5, {6, 0, 2}, 0.0f},
    };
    for (const auto& c : cases) {
        AISquad squad;
        squad.SetPosition({10, 1, 20});
        squad.SetFormation(c.formation);
        squad.SetFormationSpacing(c.spacing);
        squad.SetRotation(0.3f, c.angle, -0.2f);  // only the heading counts
        Vec3 p;
        float h = -1;
        squad.GetSlotPosition(c.member, p, h);
        ExpectNear(p, Vec3{10, 1, 20} + c.offset, c.what);
        EXPECT_NEAR(h, c.heading, 1e-6f) << c.what;
        EXPECT_EQ(squad.GetKneelChanceScale(c.member), 1.0f);
    }
    AISquad squad;
    squad.SetFormation(AISQUADFORMATION_NUMTYPES__DO_NOT_USE);  // the count is no formation
    EXPECT_EQ(squad.GetFormation(), AISQUADFORMATION_DIAMOND);
}

TEST_F(SquadTest, BehindATurnTheSlotLiesOnTheLastStretchShiftedToItsSide) {
    // The path turned at the previous waypoint towards +x; the squad stands on the turn.
    AIWaypoint* bend = Point({0, 0, 0});
    AIWaypoint* ahead = Point({10, 0, 0}, bend);
    AISquad* squad = Squad();
    squad->SetWaypoint(bend);
    squad->SetWaypoint(ahead);
    ASSERT_EQ(squad->GetHistoryLength(), 2u);
    squad->SetPosition({0, 0, 0});
    squad->SetRotation(0, kQuarter, 0);
    squad->SetFormationSpacing(2.0f);
    Vec3 p;
    float h = 0;
    squad->GetSlotPosition(2, p, h);  // (-2, -4): four behind, two to the left
    // Four back from the newest waypoint along the stretch, the left of +x being +z, as on a
    // straight path.
    ExpectNear(p, {6, 0, 2}, "bent");
    Vec3 straight;
    squad->SetWaypoint(nullptr);
    AISquad plain;
    plain.SetRotation(0, kQuarter, 0);
    plain.SetFormationSpacing(2.0f);
    plain.GetSlotPosition(2, straight, h);
    EXPECT_GT(p.z * straight.z, 0.0f) << "the same side on a bent path as on a straight one";

    // Far enough along the stretch, the plain turned slot.
    squad->SetPosition({5, 0, 0});
    squad->GetSlotPosition(2, p, h);
    ExpectNear(p, Vec3{5, 0, 0} + straight, "along the stretch");
    // Waypoints on one point give no direction: the plain slot, nothing normalised.
    AIWaypoint* same = Point({0, 0, 0});
    AISquad* still = Squad();
    still->SetWaypoint(same);
    still->SetWaypoint(Point({0, 0, 0}));
    still->GetSlotPosition(2, p, h);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
}

TEST_F(SquadTest, BehindSeveralStretchesTheSlotWalksBackAlongTheHistory) {
    // The path runs up +z to a corner and on along +x: (0,0,0), (0,0,4), (3,0,4), (5,0,4), the
    // squad a little past the second last waypoint. Member 2 of the diamond stands two rows back
    // (times the spacing) and one to the left; the slot's side is that of the last stretch it
    // was measured on, its x to the right of that stretch's direction.
    const struct {
        const char* what;
        bool fromTheCorner;  // the history starts at the corner, (0,0,4)
        float squadX, spacing;
        Vec3 slot;
    } cases[] = {
        {"on the newest stretch", true, 3.1f, 0.75f, {3.5f, 0, 4.75f}},
        {"past the newest stretch, on the one before", false, 3.5f, 2.0f, {1, 0, 6}},
        {"past the whole history: on along the oldest stretch walked", false, 3.5f, 4.0f, {-3, 0, 8}},
        {"close enough to the newest waypoint: the plain slot", false, 5.0f, 2.0f, {3, 0, 0}},
    };
    for (const auto& c : cases) {
        AISquad* squad = Squad();
        if (!c.fromTheCorner) squad->SetWaypoint(Point({0, 0, 0}));
        squad->SetWaypoint(Point({0, 0, 4}));
        squad->SetWaypoint(Point({3, 0, 4}));
        squad->SetWaypoint(Point({5, 0, 4}));
        squad->SetPosition({c.squadX, 0, 4});
        squad->SetFormationSpacing(c.spacing);
        Vec3 p;
        float h = -1;
        squad->GetSlotPosition(2, p, h);
        ExpectNear(p, c.slot, c.what);
        EXPECT_EQ(h, 0.0f) << c.what;
    }
}

TEST_F(SquadTest, TheSlotFollowsHistoryWaypointsMovedOrDeletedAfterTheyJoined) {
    // The corner path of the test above, the squad past the second last waypoint; after a first
    // slot has read the history, one of its waypoints moves or goes. A moved one: the slot of a
    // squad that met the path as it now is. Without the newest stretch: the plain slot.
    const struct {
        const char* what;
        size_t changed;  // oldest first
        bool deleted;
        Vec3 movedTo;
    } cases[] = {
        {"the newest moved", 3, false, {6, 0, 5}},
        {"the one before moved", 2, false, {3, 0, 2}},
        {"the one walked back to moved", 1, false, {-1, 0, 3}},
        {"the newest deleted", 3, true, {}},
        {"the one before deleted", 2, true, {}},
    };
    const Vec3 path[] = {{0, 0, 0}, {0, 0, 4}, {3, 0, 4}, {5, 0, 4}};
    const auto place = [](AISquad& squad) {
        squad.SetPosition({3.5f, 0, 4});
        squad.SetFormationSpacing(2.0f);
    };
    for (const auto& c : cases) {
        AISquad* squad = Squad();
        std::vector<AIWaypoint*> points;
        for (const Vec3& at : path) {
            points.push_back(Point(at));
            squad->SetWaypoint(points.back());
        }
        place(*squad);
        Vec3 before, p, want;
        float h = -1;
        squad->GetSlotPosition(2, before, h);
        ExpectNear(before, {1, 0, 6}, c.what);

        AISquad other;
        place(other);
        if (c.deleted) {
            delete points[c.changed];
        } else {
            points[c.changed]->SetPosition(c.movedTo);
            for (AIWaypoint* point : points) other.SetWaypoint(point);
        }
        squad->GetSlotPosition(2, p, h);
        other.GetSlotPosition(2, want, h);
        ExpectNear(p, want, c.what);
        EXPECT_GT(std::fabs(p.x - before.x) + std::fabs(p.z - before.z), 0.1f) << c.what;
    }
}

TEST_F(SquadTest, MembersJoinUpToSixAndAreRenumberedAfterEveryDeparture) {
    AISquad* squad = Squad();
    std::vector<AIHuman*> six;
    for (int i = 0; i < 6; ++i) {
        six.push_back(Soldier());
        ASSERT_TRUE(squad->AddMember(six.back()));
        EXPECT_EQ(six.back()->GetSquadMemberId(), i);
        EXPECT_EQ(six.back()->GetSquad(), squad);
    }
    AIHuman* seventh = Soldier();
    EXPECT_FALSE(squad->AddMember(seventh));
    EXPECT_EQ(seventh->GetSquad(), nullptr);
    EXPECT_FALSE(squad->AddMember(nullptr));
    AIHuman* dead = Soldier();
    dead->SetMode(AIMODE_DYING);
    dead->SetMode(AIMODE_DEAD);
    auto* other = Keep(new AITestEntity(AITYPEID_HUMAN));  // no soldier
    AISquad* small = Squad();
    EXPECT_FALSE(small->AddMember(dead));
    EXPECT_FALSE(small->AddMember(other));

    // A member of another squad moves, and the old squad closes up.
    ASSERT_TRUE(small->AddMember(six[2]));
    EXPECT_EQ(squad->GetMemberCount(), 5);
    EXPECT_EQ(six[2]->GetSquad(), small);
    EXPECT_EQ(six[2]->GetSquadMemberId(), 0);
    EXPECT_EQ(six[3]->GetSquadMemberId(), 2);
    EXPECT_EQ(six[5]->GetSquadMemberId(), 4);
    EXPECT_EQ(six[5]->GetMemberId(), 4);
    EXPECT_TRUE(squad->AddMember(seventh));  // room again

    // Removing member 1 of three: the old member 2 takes its number and its row.
    AISquad* trio = Squad();
    std::vector<AIHuman*> three = {Soldier(), Soldier(), Soldier()};
    for (AIHuman* h : three) trio->AddMember(h);
    trio->SetFormationSpacing(1.0f);
    trio->RemoveMember(three[1]);
    EXPECT_EQ(three[1]->GetSquad(), nullptr);
    EXPECT_EQ(three[1]->GetMemberId(), -1);
    EXPECT_EQ(trio->GetMemberCount(), 2);
    EXPECT_EQ(three[2]->GetSquadMemberId(), 1);
    Vec3 slot;
    float h = 0;
    trio->GetFormationSlot(three[2], slot, h, false, false);
    ExpectNear(slot, {1, 0, 0}, "member 1 of the diamond");
    trio->RemoveMember(three[1]);  // no member: nothing
    EXPECT_EQ(trio->GetMemberCount(), 2);
    // A member that is deleted leaves through the group.
    delete three[0];
    EXPECT_EQ(trio->GetMemberCount(), 1);
    EXPECT_EQ(three[2]->GetSquadMemberId(), 0);
    // Neither numbered nor listed: the outputs stay.
    Vec3 untouched{7, 7, 7};
    trio->GetFormationSlot(three[1], untouched, h, false, false);
    ExpectNear(untouched, {7, 7, 7}, "no member");
}

TEST_F(SquadTest, TheLastMemberDyingRunsTheDeathActionsOnce) {
    struct Count : AIAction {
        void Execute(Abstract* triggerer) override {
            ++runs;
            last = triggerer;
        }
        int runs = 0;
        Abstract* last = nullptr;
    };
    auto* count = Keep(new Count);
    AISquad* squad = Squad();
    squad->GetGroupDeathActions().Append(count);
    AIHuman* first = Soldier();
    AIHuman* last = Soldier();
    squad->AddMember(first);
    squad->AddMember(last);
    squad->RemoveMember(first);  // alive: a removal, no death
    EXPECT_EQ(count->runs, 0);
    squad->AddMember(first);
    first->SetMode(AIMODE_DYING);
    squad->RemoveIfMember(first);
    EXPECT_EQ(count->runs, 0) << "one member left";
    last->SetMode(AIMODE_DYING);
    last->SetMode(AIMODE_DEAD);
    squad->RemoveIfMember(last);
    EXPECT_EQ(count->runs, 1);
    EXPECT_EQ(count->last, last);
    AIHuman* again = Soldier();
    squad->AddMember(again);
    again->SetMode(AIMODE_DYING);
    squad->RemoveIfMember(again);
    EXPECT_EQ(count->runs, 1) << "once";
}

TEST_F(SquadTest, ADeathActionNamedAloneIsAListOfOneWrittenBackAsAList) {
    Load(ScriptObject("AIActionList", "Fen_Toll", "") +
         ScriptObject("AISquad", "Fen_Rearguard", "\tGroupDeathAction: { \"Fen_Toll\" }\n"));
    auto* squad = Find<AISquad>("Fen_Rearguard");
    ASSERT_NE(squad, nullptr);
    const std::vector<AIAction*> listed = squad->GetGroupDeathActions().GetLive();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], Find<AIAction>("Fen_Toll"));
    squad->WriteVariables();
    std::ostringstream written;
    squad->GetVariableSet()->Find("GroupDeathAction")->WriteText(written, 0);
    EXPECT_EQ(written.str(), "GroupDeathAction: { [ \"Fen_Toll\" ] }\n");
}

TEST_F(SquadTest, ManDownIsCalledByAnotherLivingMemberOnly) {
    MakeVoice({{SPEECHSET_GRUNT_MANDOWN, "GRUNT_MANDOWN"}});
    AISquad* alone = Squad();
    AIHuman* solo = Soldier();
    alone->AddMember(solo);
    At(100.0);
    alone->OnMemberDown(0);
    EXPECT_TRUE(Said(solo).empty()) << "one member never calls";

    AISquad* squad = Squad();
    AIHuman* fallen = Soldier();
    AIHuman* caller = Soldier();
    squad->AddMember(fallen);
    squad->AddMember(caller);
    squad->OnMemberDown(0);
    EXPECT_EQ(Said(caller), std::vector<int32_t>{SPEECHSET_GRUNT_MANDOWN});
    EXPECT_TRUE(Said(fallen).empty());
    EXPECT_EQ(caller->GetLastManDownTime(), 100.0);
    EXPECT_GE(AIHuman::GetNextManDownTime(), 105.0);
    EXPECT_LE(AIHuman::GetNextManDownTime(), 110.0);
    // Until the shared time has passed nobody calls again.
    squad->OnMemberDown(0);
    EXPECT_EQ(Said(caller).size(), 1u);
}

TEST_F(SquadTest, OneOpenFireForTheFirstAttackerAndACeaseFireAfterTheLast) {
    MakeVoice({{SPEECHSET_GRUNT_OPENFIRE, "GRUNT_OPENFIRE"}, {SPEECHSET_GRUNT_CEASEFIRE, "GRUNT_CEASEFIRE"}});
    AISquad* squad = Squad();
    AIHuman* a = Soldier();
    AIHuman* b = Soldier();
    squad->AddMember(a);
    squad->AddMember(b);
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    a->SetAlertState(AIALERT_ATTACK);  // outside play: nothing
    EXPECT_EQ(squad->GetCachedAlert(0), AIALERT_IDLE);
    a->SetAlertState(AIALERT_IDLE);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    At(200.0);
    a->SetAlertState(AIALERT_ATTACK);
    b->SetAlertState(AIALERT_ATTACK);
    EXPECT_EQ(SaidCount({a, b}, SPEECHSET_GRUNT_OPENFIRE), 1u);
    EXPECT_EQ(Said(a), std::vector<int32_t>{SPEECHSET_GRUNT_OPENFIRE});
    a->SetAlertState(AIALERT_ALERT);
    EXPECT_EQ(squad->GetCeaseFireTime(), -1.0) << "one still attacks";
    b->SetAlertState(AIALERT_ALERT);
    EXPECT_EQ(squad->GetCeaseFireTime(), 10.0);
    b->SetAlertState(AIALERT_ATTACK);  // a new fight before the call: cancelled
    EXPECT_EQ(squad->GetCeaseFireTime(), -1.0);
    EXPECT_EQ(SaidCount({a, b}, SPEECHSET_GRUNT_OPENFIRE), 2u);
    b->SetAlertState(AIALERT_IDLE);
    for (int i = 0; i < 95; ++i) Frame(*squad, 0.1);
    EXPECT_GT(squad->GetCeaseFireTime(), 0.0);
    EXPECT_EQ(SaidCount({a, b}, SPEECHSET_GRUNT_CEASEFIRE), 0u);
    for (int i = 0; i < 10; ++i) Frame(*squad, 0.1);
    EXPECT_EQ(squad->GetCeaseFireTime(), -1.0);
    EXPECT_EQ(SaidCount({a, b}, SPEECHSET_GRUNT_CEASEFIRE), 1u);

    // A chance of 100 holds against the largest draw too.
    a->SetAlertState(AIALERT_IDLE);
    NextDrawsAre({0xFFFFFFFFu});
    a->SetAlertState(AIALERT_ATTACK);
    EXPECT_EQ(SaidCount({a, b}, SPEECHSET_GRUNT_OPENFIRE), 3u);
}

TEST_F(SquadTest, ScriptedLinesComeFromANamedDyingMemberOrAnyLivingOne) {
    MakeVoice({{SPEECHSET_GRUNT_SALUTE, "GRUNT_SALUTE"}});
    AISquad* squad = Squad();
    AIHuman* dying = Soldier();
    AIHuman* dead = Soldier();
    AIHuman* living = Soldier();
    for (AIHuman* h : {dying, dead, living}) squad->AddMember(h);
    dying->SetMode(AIMODE_DYING);
    dead->SetMode(AIMODE_DYING);
    dead->SetMode(AIMODE_DEAD);
    EXPECT_TRUE(squad->SaySpeechBank(SPEECHSET_GRUNT_SALUTE, dying, false));
    EXPECT_EQ(Said(dying).size(), 1u);
    EXPECT_FALSE(squad->SaySpeechBank(SPEECHSET_GRUNT_SALUTE, dead, false));
    EXPECT_TRUE(squad->SaySpeechBank(SPEECHSET_GRUNT_SALUTE, dead, true));
    EXPECT_EQ(Said(living).size(), 1u) << "the only living member";
    EXPECT_TRUE(Said(dead).empty());
}

TEST_F(SquadTest, PropertiesAndTheQuickSaveGroupRoundTrip) {
    Load(ScriptObject("AIWaypoint", "Fen_A", "") + ScriptObject("AIWaypoint", "Fen_B", "") +
         ScriptObject("AIHotspot", "Fen_Spot", "") + ScriptObject("AIHuman", "Fen_Warden", "") +
         ScriptObject("AISquad", "Fen_Squad",
                      "\tMembers: { [ \"Fen_Warden\" ] }\n\tPosition:\n\t{\n\t\tx: { \"1\" }\n\t\ty: { \"2\" }\n"
                      "\t\tz: { \"3\" }\n\t}\n\tAngle: { \"0.5\" }\n\tSquad_Mode: { \"AISQUADMODE_MOVING\" }\n"
                      "\tSquad_Formation: { \"AISQUADFORMATION_LINE\" }\n\tSquad_Formation_Spacing: { \"2.5\" }\n"
                      "\tNext_Waypoint: { \"Fen_B\" }\n\tPrev_Waypoint: { \"Fen_A\" }\n\tActive: { \"0\" }\n"
                      "\tMembersToWaitFor: { \"2\" }\n\tSearchHotspotType: { \"AIHST_ANY\" }\n"
                      "\tSearchHotspotRadius: { \"40\" }\n"));
    auto* squad = Find<AISquad>("Fen_Squad");
    ASSERT_NE(squad, nullptr);
    m_Made.push_back(Find<AIHuman>("Fen_Warden"));
    ExpectNear(squad->GetPosition(), {1, 2, 3}, "position");
    EXPECT_EQ(squad->GetAngle(), 0.5f);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_MOVING);
    EXPECT_EQ(squad->GetFormation(), AISQUADFORMATION_LINE);
    EXPECT_EQ(squad->GetFormationSpacing(), 2.5f);
    EXPECT_EQ(squad->GetWaypoint(), Find<AIWaypoint>("Fen_B"));
    EXPECT_EQ(squad->GetPrevWaypoint(), Find<AIWaypoint>("Fen_A"));
    EXPECT_FALSE(squad->IsActive());
    EXPECT_EQ(squad->GetMembersToWaitFor(), 2);
    EXPECT_EQ(squad->GetMemberCount(), 1);
    EXPECT_EQ(squad->GetHistoryLength(), 1u);

    // A quick save keeps the run-time members.
    squad->SetWaypoint(Find<AIWaypoint>("Fen_A"));
    squad->SetSpeed(1.25f);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    squad->WriteVariables();
    PQVariableSet* quick = squad->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_AISquad");
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->GetLockState(), 2);
    auto* history = quick->FindAs<PQVariableListAbstractRef>("m_pWayPointHistory");
    ASSERT_EQ(history->GetCount(), 2u);
    EXPECT_EQ(history->GetElementText(0), "Fen_B");
    squad->SetSpeed(9.0f);
    squad->ResetPathHistory();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    squad->ReadVariables();
    EXPECT_EQ(squad->GetSpeed(), 1.25f);
    ASSERT_EQ(squad->GetHistory().size(), 2u);
    EXPECT_EQ(squad->GetHistory()[0], Find<AIWaypoint>("Fen_B"));
    EXPECT_EQ(squad->GetHistory()[1], Find<AIWaypoint>("Fen_A"));

    // Out-of-range numbers and too many entries from a save are checked.
    quick->FindAs<PQVariableInt>("m_nNextToDisembark")->SetValue(99);
    auto* spots = quick->FindAs<PQVariableListAbstractRef>("m_MemberHotSpots");
    spots->Clear();
    for (int i = 0; i < 8; ++i) spots->AppendFromString(std::string(), "Fen_Spot", true);
    squad->ReadVariables();
    EXPECT_EQ(squad->GetNextToDisembark(), -1);
    for (int i = 0; i < AISquad::kMaxMembers; ++i) EXPECT_EQ(squad->GetMemberHotSpot(i), Find<AIHotspot>("Fen_Spot"));
    EXPECT_EQ(squad->GetMemberHotSpot(6), nullptr);
    ObjectRegistry::Instance().SetPhase(m_Phase);

    // Formation 6 is refused; more than six members keep the first six.
    squad->GetVariableSet()->Find("Squad_Formation")->FromString("AISQUADFORMATION_NUMTYPES__DO_NOT_USE", true);
    auto* members = squad->GetVariableSet()->FindAs<PQVariableListAbstractRef>("Members");
    members->Clear();
    for (int i = 0; i < 7; ++i) {
        AIHuman* extra = Soldier();
        extra->SetName("Fen_Extra_" + std::to_string(i));
        members->AppendFromString(std::string(), extra->GetName(), true);
    }
    squad->ReadVariables();
    EXPECT_EQ(squad->GetFormation(), AISQUADFORMATION_LINE);
    EXPECT_EQ(squad->GetMemberCount(), 6);
}

}  // namespace

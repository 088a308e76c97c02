// Waypoint paths and the triggers on them: how waypoints and multi-link waypoints read their
// links, how a trigger filters the entities offered to it and counts its uses, and how an
// entity passes its waypoints, steers along them and fits itself to a segment; and the switch
// of the objects scripts switch on and off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "ai/AIEntityHealthAction.h"
#include "ai/AIGroup.h"
#include "ai/AISwitchOnOffable.h"
#include "ai/AITrigger.h"
#include "ai/AIWaypoint.h"
#include "ai/humans/AIHuman.h"
#include "core/PQVariableAbstractRef.h"
#include "core/RandomR250.h"
#include "tests/ai/AITestEntity.h"
#include "tests/models/ModelsSupport.h"

namespace {

using namespace models_test;

// An action that records who ran it.
class Tally : public AIAction {
    PQ_DECLARE_CLASS(Tally)
public:
    explicit Tally(std::vector<std::string>* log = nullptr, std::string mark = "")
        : m_Log(log), m_Mark(std::move(mark)) {}
    void Execute(Abstract* triggerer) override {
        ++runs;
        last = triggerer;
        if (m_Log) m_Log->push_back(m_Mark);
    }
    int runs = 0;
    Abstract* last = nullptr;

private:
    std::vector<std::string>* m_Log;
    std::string m_Mark;
};

// A bug kind answers for the bug base too.
class Crawler : public AITestEntity {
public:
    explicit Crawler(eAITypeID kind) : AITestEntity(kind) {}
    bool IsA(eAITypeID type) const override {
        return type == AITYPEID_BUG || AITestEntity::IsA(type);
    }
};

class WaypointTest : public ModelsTest {
protected:
    static AIWaypoint* Point(const Vec3& at, AIWaypoint* previous = nullptr) {
        return MakeWaypoint(at, previous);
    }
    static AITestEntity* Walker(const Vec3& at) {
        auto* entity = new AITestEntity;
        entity->SetModelBox([] {
            AABoundingBox box;
            box.Set({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
            return box;
        }());
        entity->SetPosition(at);
        return entity;
    }
    // A trigger that runs a tally once per firing.
    static AITrigger* Trigger(Tally* tally, int times = -1) {
        auto* trigger = new AITrigger;
        trigger->SetTimesToTrigger(times);
        if (tally) trigger->AddAction(tally);
        return trigger;
    }
};

// ---- Waypoints ------------------------------------------------------------------------------

TEST_F(WaypointTest, ANextWaypointMustBeAnotherWaypoint) {
    Load(
        "class_AIWaypoint:\n{\n\t__GUID: { \"Reed_1\" }\n\tNextWaypoint: { \"Reed_1\" }\n}\n"
        "class_AIWaypoint:\n{\n\t__GUID: { \"Reed_2\" }\n\tNextWaypoint: { \"Reed_Box\" }\n}\n"
        "class_AIWaypoint:\n{\n\t__GUID: { \"Reed_3\" }\n\tNextWaypoint: { \"Reed_Fork\" }\n}\n"
        "class_AIWaypoint:\n{\n\t__GUID: { \"Reed_4\" }\n\tNextWaypoint: { \"Reed_Gone\" }\n}\n"
        "class_AIMultiLinkWaypoint:\n{\n\t__GUID: { \"Reed_Fork\" }\n}\n"
        "class_AITrigger:\n{\n\t__GUID: { \"Reed_Box\" }\n}\n");
    const struct {
        const char* name;
        const char* next;  // none: the path ends
    } cases[] = {
        {"Reed_1", nullptr}, {"Reed_2", nullptr}, {"Reed_3", "Reed_Fork"}, {"Reed_4", nullptr}};
    for (const auto& c : cases) {
        auto* waypoint = Find<AIWaypoint>(c.name);
        ASSERT_NE(waypoint, nullptr);
        EXPECT_EQ(waypoint->GetNextWaypoint(), c.next ? Find<AIWaypoint>(c.next) : nullptr)
            << c.name;
    }
    // A waypoint deleted in play ends the path of those that named it.
    delete Find<AIWaypoint>("Reed_Fork");
    EXPECT_EQ(Find<AIWaypoint>("Reed_3")->GetNextWaypoint(), nullptr);
}

TEST_F(WaypointTest, AWaypointIsAUnitCubeAtItsPosition) {
    AIWaypoint* waypoint = Point({10, 0, -4});
    waypoint->UpdateBounds();
    EXPECT_EQ(waypoint->GetWorldBox().GetMin(), (Vec3{9.5f, -0.5f, -4.5f}));
    EXPECT_EQ(waypoint->GetWorldBox().GetMax(), (Vec3{10.5f, 0.5f, -3.5f}));
    EXPECT_EQ(waypoint->GetContext(), m_Root);
    EXPECT_EQ(waypoint->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
}

// Links are symmetric, each held once; the one read later decides a one-sided link.
TEST_F(WaypointTest, MultiLinkWaypointsLinkBothWaysOnceAsTheirListsSay) {
    const std::string a =
        "class_AIMultiLinkWaypoint:\n{\n\t__GUID: { \"Dune_A\" }\n"
        "\tLinkedWaypoints: { [ \"Dune_B\" , \"Dune_B\" , \"Dune_A\" ] }\n}\n";
    const std::string b = "class_AIMultiLinkWaypoint:\n{\n\t__GUID: { \"Dune_B\" }\n}\n";
    for (bool aFirst : {true, false}) {
        Load(aFirst ? a + b : b + a);
        auto* first = Find<AIMultiLinkWaypoint>("Dune_A");
        auto* second = Find<AIMultiLinkWaypoint>("Dune_B");
        ASSERT_TRUE(first && second);
        const bool linked = !aFirst;
        EXPECT_EQ(second->GetLinks().size(), linked ? 1u : 0u) << aFirst;
        // Itself once, and B once when linked.
        EXPECT_EQ(first->GetLinks().size(), linked ? 2u : 1u) << aFirst;
        EXPECT_EQ(first->GetLinks()[0] == first || first->GetLinks().back() == first, true);
        delete first;
        EXPECT_TRUE(second->GetLinks().empty());
        delete second;
    }
}

TEST_F(WaypointTest, ARandomNeighbourIsOneOfTheLinks) {
    SeedRandomR250();
    AIWaypoint plain;
    EXPECT_EQ(plain.GetRandomLinkedWaypoint(), nullptr);
    AIMultiLinkWaypoint alone, left, right;
    EXPECT_EQ(alone.GetRandomLinkedWaypoint(), nullptr);
    alone.Link(&alone);
    EXPECT_EQ(alone.GetRandomLinkedWaypoint(), &alone);
    left.Link(&right);
    right.Link(&alone);
    for (int i = 0; i < 20; ++i) {
        AIWaypoint* picked = right.GetRandomLinkedWaypoint();
        EXPECT_TRUE(picked == &left || picked == &alone);
    }
}

// ---- Triggers -------------------------------------------------------------------------------

TEST_F(WaypointTest, TheTriggerCountDecidesHowOftenItFires) {
    const struct {
        int times;
        int wantRuns;  // of three entities offered
        int wantLeft;
        int wantStorage;
    } cases[] = {{0, 0, 0, 2}, {2, 2, 0, 2}, {1, 1, 0, 2}, {-1, 3, -1, 0}};
    for (const auto& c : cases) {
        Load("class_AITrigger:\n{\n\t__GUID: { \"Gate_Trigger\" }\n\tTimesToTrigger: { \"" +
             std::to_string(c.times) + "\" }\n}\n");
        auto* trigger = Find<AITrigger>("Gate_Trigger");
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->GetStorageClass(), c.wantStorage) << c.times;
        auto* tally = new Tally;
        trigger->AddAction(tally);
        int fired = 0;
        for (int i = 0; i < 3; ++i) {
            AITestEntity entity;
            fired += trigger->TryFire(&entity) ? 1 : 0;
        }
        EXPECT_EQ(fired, c.wantRuns) << c.times;
        EXPECT_EQ(tally->runs, c.wantRuns) << c.times;
        EXPECT_EQ(trigger->GetTimesToTrigger(), c.wantLeft) << c.times;
        delete trigger;
        delete tally;
    }
    // An empty action list still counts its uses.
    AITrigger empty;
    empty.SetTimesToTrigger(2);
    AITestEntity entity;
    empty.Fire(&entity);
    EXPECT_EQ(empty.GetTimesToTrigger(), 1);
}

TEST_F(WaypointTest, TheFiltersCombineAndAnInactiveEntityIsRefused) {
    AIGroup squad;
    AITestEntity member;
    member.SetGroupAndMemberId(&squad, 0);
    AITestEntity other;  // no group, member id -1
    Crawler walker(AITYPEID_BUGWALKER);
    Crawler hopper(AITYPEID_BUGHOPPER);
    AIHuman human;
    AITestEntity player(AITYPEID_PLAYER);
    AITestEntity resting;
    resting.SetActive(false);

    struct Filter {
        Abstract* entity = nullptr;
        Abstract* group = nullptr;
        int32_t id = -1;
        eAITypeID type = AITYPEID_NULL;
    };
    const struct {
        Filter filter;
        AIEntity* offered;
        bool want;
    } cases[] = {
        {{}, &other, true},
        {{}, &resting, false},
        {{nullptr, nullptr, 0}, &member, true},
        {{nullptr, nullptr, 0}, &other, false},
        {{nullptr, nullptr, -1}, &other, true},
        {{nullptr, &squad}, &member, true},
        {{nullptr, &squad}, &other, false},
        {{&member}, &member, true},
        {{&member}, &other, false},
        {{&member, &squad, 1}, &member, false},
        {{nullptr, nullptr, -1, AITYPEID_BUG}, &walker, true},
        {{nullptr, nullptr, -1, AITYPEID_BUG}, &hopper, true},
        {{nullptr, nullptr, -1, AITYPEID_BUG}, &human, false},
        {{nullptr, nullptr, -1, AITYPEID_BUG}, &player, false},
        {{nullptr, nullptr, -1, AITYPEID_HUMAN}, &human, true},
    };
    int i = 0;
    for (const auto& c : cases) {
        AITrigger trigger;
        trigger.SetEntityFilter(c.filter.entity);
        trigger.SetGroupFilter(c.filter.group);
        trigger.SetMemberIdFilter(c.filter.id);
        trigger.SetTypeFilter(c.filter.type);
        EXPECT_EQ(trigger.Accepts(c.offered), c.want) << "case " << i;
        ++i;
    }
}

// A filter object that died never matches again, not even a new entity made where it was.
TEST_F(WaypointTest, ADeadFilterMatchesNothingMadeAtItsAddress) {
    alignas(AITestEntity) static unsigned char place[sizeof(AITestEntity)];
    auto* first = ::new (place) AITestEntity;
    AITrigger trigger;
    trigger.SetEntityFilter(first);
    EXPECT_TRUE(trigger.Accepts(first));
    first->~AITestEntity();
    auto* second = ::new (place) AITestEntity;
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_FALSE(trigger.Accepts(second));
    second->~AITestEntity();
}

TEST_F(WaypointTest, TheStorageClassFollowsTheCountAndTheFilters) {
    Load(
        "class_AITestEntity:\n{\n\t__GUID: { \"Mill_Keeper\" }\n}\n"
        "class_AITrigger:\n{\n\t__GUID: { \"Mill_Any\" }\n}\n"
        "class_AITrigger:\n{\n\t__GUID: { \"Mill_Keeper_Only\" }\n\tTriggerer:\n\t{\n"
        "\t\tTriggererEntity_Ref: { \"Mill_Keeper\" }\n\t}\n"
        "\tActions: { [ \"Mill_Keeper\" ] }\n}\n");
    EXPECT_EQ(Find<AITrigger>("Mill_Any")->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    auto* keeperOnly = Find<AITrigger>("Mill_Keeper_Only");
    EXPECT_EQ(keeperOnly->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
    // An entity is no action: skipped.
    EXPECT_TRUE(keeperOnly->GetActions().empty());
    EXPECT_TRUE(keeperOnly->Accepts(Find<AIEntity>("Mill_Keeper")));
}

TEST_F(WaypointTest, ADeletedActionIsPassedOver) {
    auto* kept = new Tally;
    auto* gone = new Tally;
    AITrigger trigger;
    trigger.AddAction(gone);
    trigger.AddAction(kept);
    delete gone;
    AITestEntity entity;
    EXPECT_TRUE(trigger.TryFire(&entity));
    EXPECT_EQ(kept->runs, 1);
    EXPECT_EQ(kept->last, &entity);
    delete kept;
}

// ---- Passing waypoints ----------------------------------------------------------------------

TEST_F(WaypointTest, PassingTwoWaypointsFiresBothTriggersInPathOrder) {
    std::vector<std::string> log;
    AIWaypoint* start = Point({0, 0, 0});
    AIWaypoint* first = Point({2, 0, 0}, start);
    AIWaypoint* second = Point({4, 0, 0}, first);
    AIWaypoint* third = Point({10, 0, 0}, second);
    auto* tallyFirst = new Tally(&log, "first");
    auto* tallySecond = new Tally(&log, "second");
    first->AddTrigger(Trigger(tallyFirst));
    second->AddTrigger(Trigger(tallySecond));
    AITestEntity* walker = Walker({5, 0, 0});
    walker->SetPrevWaypoint(start);
    walker->SetNextWaypoint(first);
    EXPECT_TRUE(walker->PassWaypoints());
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(walker->GetPrevWaypoint(), second);
    EXPECT_EQ(walker->GetNextWaypoint(), third);
    EXPECT_EQ(tallyFirst->last, walker);
    EXPECT_EQ(walker->GetPosition(), (Vec3{5, 0, 0}));  // the path advances, not the entity
    EXPECT_FALSE(walker->PassWaypoints());
}

TEST_F(WaypointTest, PassingNeedsASegment) {
    AITestEntity* walker = Walker({0, 0, 0});
    EXPECT_FALSE(walker->PassWaypoints());  // no next waypoint
    AIWaypoint* end = Point({0, 0, 0});
    walker->SetNextWaypoint(end);
    EXPECT_FALSE(walker->PassWaypoints());  // no previous one and the chain ends: standing on it
    EXPECT_EQ(walker->GetNextWaypoint(), end);
    // Exactly on the waypoint's plane counts as passed.
    AIWaypoint* after = Point({0, 0, 5}, end);
    (void)after;
    EXPECT_TRUE(walker->PassWaypoints());
    EXPECT_EQ(walker->GetPrevWaypoint(), end);
}

// A loop of coincident waypoints would be passed for ever: one call stops after 256.
TEST_F(WaypointTest, ALoopOfCoincidentWaypointsEndsTheCall) {
    AIWaypoint* a = Point({1, 0, 1});
    AIWaypoint* b = Point({1, 0, 1}, a);
    b->SetNextWaypoint(a);
    auto* tally = new Tally;
    a->AddTrigger(Trigger(tally));
    AITestEntity* walker = Walker({1, 0, 1});
    walker->SetNextWaypoint(a);
    EXPECT_TRUE(walker->PassWaypoints());
    EXPECT_EQ(tally->runs, AIEntity::kMaxWaypointsPassed / 2);
}

TEST_F(WaypointTest, TheSteerPointLooksAheadAlongThePath) {
    // Along x to the next waypoint, a bend, then a leg at right angles to the first.
    AIWaypoint* start = Point({0, 0, 0});
    AIWaypoint* next = Point({10, 0, 0}, start);
    AIWaypoint* bend = Point({13, 0, 4}, next);
    Point({10, 0, 8}, bend);
    AITestEntity* walker = Walker({0, 0, 0});
    walker->SetPrevWaypoint(start);
    walker->SetNextWaypoint(next);
    const struct {
        float lookAhead;
        bool follow;
        Vec3 want;
        bool wantEnd;
    } cases[] = {
        {4, false, {4, 0, 0}, false},          // short of the next waypoint, on the straight line
        {4, true, {4, 0, 0}, false},           // along the segment
        {12, false, {11.2f, 0, 1.6f}, false},  // on into the bend
        {30, false, {13, 0, 4}, true},         // the last leg turns back by a right angle
    };
    for (const auto& c : cases) {
        const Vec3 at = walker->GetWaypointSteerPoint(c.lookAhead, c.follow);
        EXPECT_NEAR(at.x, c.want.x, 1e-5f) << c.lookAhead;
        EXPECT_NEAR(at.z, c.want.z, 1e-5f) << c.lookAhead;
        EXPECT_EQ(walker->IsEndOfWaypointChain(), c.wantEnd) << c.lookAhead;
    }
    // Past the last waypoint of a straight path: its position, and the chain's end.
    AIWaypoint* last = Point({20, 0, 0});
    AITestEntity* runner = Walker({0, 0, 0});
    runner->SetNextWaypoint(last);
    const Vec3 at = runner->GetWaypointSteerPoint(50, false);
    EXPECT_EQ(at, (Vec3{20, 0, 0}));
    EXPECT_TRUE(runner->IsEndOfWaypointChain());
}

TEST_F(WaypointTest, SnappingFitsTheMatrixToTheSegment) {
    AITestEntity* walker = Walker({0, 3, 0});
    Matrix44 out;
    const Matrix44 in = walker->GetMatrix();
    AIWaypoint* next = Point({10, 0, 0});
    walker->SetNextWaypoint(next);
    EXPECT_FALSE(walker->SnapToWaypointSegment(out, &in));  // only a next waypoint
    EXPECT_EQ(std::memcmp(&out, &in, sizeof out), 0);

    // A rising segment along z: the right axis stays, up tilts, the position drops onto it.
    AIWaypoint* previous = Point({0, 0, 0});
    next->SetPosition({0, 10, 10});
    walker->SetPrevWaypoint(previous);
    ASSERT_TRUE(walker->SnapToWaypointSegment(out));
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(out.m[0][0], 1, 1e-6f);
    EXPECT_NEAR(out.m[1][1], h, 1e-6f);
    EXPECT_NEAR(out.m[1][2], -h, 1e-6f);
    EXPECT_NEAR(out.m[2][1], h, 1e-6f);
    EXPECT_NEAR(out.m[2][2], h, 1e-6f);
    // (0, 3, 0) moved along up onto the plane through the segment: (0, 1.5, 1.5).
    EXPECT_NEAR(out.m[3][1], 1.5f, 1e-5f);
    EXPECT_NEAR(out.m[3][2], 1.5f, 1e-5f);
    EXPECT_EQ(out.m[3][3], 1.0f);
}

TEST_F(WaypointTest, TheChaseViewStandsFourDiagonalsBehind) {
    AITestEntity* walker = Walker({0, 0, 0});
    walker->SetModelBox([] {
        AABoundingBox box;
        box.Set({0, 0, 0}, {2 / std::sqrt(3.0f), 2 / std::sqrt(3.0f), 2 / std::sqrt(3.0f)});
        return box;
    }());
    walker->SetHeading(kPi / 2);  // facing +x
    walker->UpdateContext();
    const Matrix44 chase = walker->GetViewMatrix(true);
    const Matrix44 eye = walker->GetViewMatrix(false);
    EXPECT_NEAR(chase.m[3][0], eye.m[3][0] - 8.0f, 1e-4f);
    EXPECT_NEAR(chase.m[3][2], eye.m[3][2], 1e-4f);
}

// A clone keeps its own health actions and takes the original's after them.
TEST_F(WaypointTest, CopyingTheStateAppendsTheHealthActions) {
    auto* own = new AIEntityHealthAction;
    auto* copied = new AIEntityHealthAction;
    AITestEntity* original = Walker({3, 0, 4});
    original->AddHealthAction(copied);
    original->SetHealth(0.4f);
    original->SetNextWaypoint(Point({9, 0, 9}));
    AITestEntity* clone = Walker({0, 0, 0});
    clone->AddHealthAction(own);
    original->CopyStateTo(clone);
    EXPECT_EQ(clone->GetHealthActions(), (std::vector<AIEntityHealthAction*>{own, copied}));
    EXPECT_EQ(clone->GetHealth(), 0.4f);
    EXPECT_EQ(clone->GetPosition(), (Vec3{3, 0, 4}));
    EXPECT_EQ(clone->GetNextWaypoint(), original->GetNextWaypoint());
}

}  // namespace

namespace {

// The switch every switchable object carries: on when made, and each setting tells the object.
class Lamp : public AISwitchOnOffable {
public:
    void OnSwitchedChanged() override { ++changes; }
    int changes = 0;
};

TEST(AISwitchOnOffableTest, EverySettingTellsTheObjectEvenWithoutAChange) {
    Lamp lamp;
    EXPECT_TRUE(lamp.IsSwitchedOn());
    lamp.SetSwitchedOn(true);
    EXPECT_EQ(lamp.changes, 1);
    lamp.SetSwitchedOn(false);
    lamp.SetSwitchedOn(false);
    EXPECT_FALSE(lamp.IsSwitchedOn());
    EXPECT_EQ(lamp.changes, 3);
}

}  // namespace

// Trigger boxes: entering, intersect and exiting firings as an entity walks in, stays and leaves
// (or dies inside, or is deleted), checks every "CheckTime" or every frame, a count spent on the
// first entity of the query's order, absence triggers that fire until spent, a box without
// triggers that switches itself off, sight that the whole ray up to the range must have clear,
// triggers deleted in play; and the older boxes that run one queued action list per check.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/AITrigger.h"
#include "ai/AITriggerBox.h"
#include "ai/AITriggerBoxOLD.h"
#include "core/Builder.h"
#include "game/objects/GameTime.h"
#include "tests/ai/AITestEntity.h"
#include "tests/ai/actions/action_support.h"
#include "tests/models/ModelsSupport.h"
#include "world/Collidable.h"
#include "world/CollisionInfo.h"

namespace {

using action_test::g_Log;
using action_test::LogAction;
using action_test::Make;
using namespace models_test;

// A solid block of the world: a wall in the way of a look.
class Block : public WorldObject {
public:
    explicit Block(const Vec3& minimum, const Vec3& maximum) {
        GetWorldBox().Set(minimum, maximum);
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
        AddToContext(WorldObjectContext::GetRoot());
    }
};

class TriggerBoxTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        g_Log.clear();
        GameTime::SetSessionClock(&m_Clock);
        m_Clock.Reset(0.0);
    }
    void TearDown() override {
        GameTime::SetSessionClock(nullptr);
        ModelsTest::TearDown();
    }
    void At(double time) { m_Clock.Reset(time); }

    // An entity of the world, one unit wide, standing at the point.
    AITestEntity* Walker(const char* name, const Vec3& at) {
        auto* entity = Make<AITestEntity>(name);
        AABoundingBox box;
        box.Set({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
        entity->SetModelBox(box);
        entity->GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
        entity->AddToContext(WorldObjectContext::GetRoot());
        entity->SetPosition(at);
        return entity;
    }
    // A trigger whose one action logs its name with the triggerer's.
    AITrigger* Trigger(const char* name, int32_t times = -1) {
        auto* trigger = Make<AITrigger>(std::string(name) + "_Trigger");
        trigger->SetTimesToTrigger(times);
        trigger->AddAction(Make<LogAction>(name));
        return trigger;
    }
    // A box over (-5, 0, -5) to (5, 4, 5), started as the level starts it.
    AITriggerBox* Box(double checkTime, const std::vector<std::pair<AITriggerBox::eList, AITrigger*>>& triggers) {
        auto* box = Make<AITriggerBox>("Square_Watch");
        box->SetBox({-5, 0, -5}, {5, 4, 5});
        box->SetCheckTime(checkTime);
        for (const auto& [list, trigger] : triggers) box->AddTrigger(list, trigger);
        box->BuildCollidables();
        box->StartInPlay();
        return box;
    }
    // The log since the last call.
    static std::vector<std::string> Fired() {
        std::vector<std::string> out = g_Log;
        g_Log.clear();
        return out;
    }

    GameTime m_Clock;
};

const Vec3 kInside{0, 0, 0};
const Vec3 kOutside{20, 0, 20};

}  // namespace

TEST_F(TriggerBoxTest, AnEntityThatWalksInStaysAndLeavesFiresEachListInTurn) {
    AITestEntity* walker = Walker("Brannoc", kOutside);
    AITriggerBox* box = Box(1.0, {{AITriggerBox::LIST_ENTERING, Trigger("In")},
                                  {AITriggerBox::LIST_INTERSECT, Trigger("Here")},
                                  {AITriggerBox::LIST_EXITING, Trigger("Out")}});
    const struct {
        const char* what;
        Vec3 at;
        eAIMode mode;
        std::vector<std::string> want;
    } steps[] = {
        {"outside", kOutside, AIMODE_MOVING, {}},
        {"walks in", kInside, AIMODE_MOVING, {"In<Brannoc", "Here<Brannoc"}},
        {"stays", kInside, AIMODE_MOVING, {"Here<Brannoc"}},
        {"stays still", kInside, AIMODE_STILL, {"Here<Brannoc"}},
        {"leaves", kOutside, AIMODE_STILL, {"Out<Brannoc"}},
        {"stays out", kOutside, AIMODE_STILL, {}},
        {"back in", kInside, AIMODE_STILL, {"In<Brannoc", "Here<Brannoc"}},
        {"dies inside", kInside, AIMODE_DYING, {"Out<Brannoc"}},
        {"lies dead inside", kInside, AIMODE_DEAD, {}},
    };
    double time = 0.0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        walker->SetPosition(step.at);
        walker->SetMode(step.mode);
        At(time);
        box->Check();
        EXPECT_EQ(Fired(), step.want);
        time += 1.0;
    }
    // Deleted inside between two checks: no exit.
    AITestEntity* other = Walker("Ysolde", kInside);
    At(time);
    box->Check();
    EXPECT_EQ(Fired(), (std::vector<std::string>{"In<Ysolde", "Here<Ysolde"}));
    delete other;
    At(time + 1.0);
    box->Check();
    EXPECT_TRUE(Fired().empty());
}

// Newcomers and leavers at the same check, over several checks: each check compares with the
// one before it only (the table of the last check's entities is left empty each time).
TEST_F(TriggerBoxTest, ACrowdCrossingBothWaysAtOnceFiresEachNewcomerAndEachLeaverOnce) {
    AITestEntity* walkers[] = {Walker("Tamsa", kOutside), Walker("Orrin", kOutside), Walker("Weylin", kOutside)};
    AITriggerBox* box = Box(1.0, {{AITriggerBox::LIST_ENTERING, Trigger("Arrives")},
                                  {AITriggerBox::LIST_EXITING, Trigger("Departs")}});
    const struct {
        bool inside[3];
        std::vector<std::string> want;
    } steps[] = {
        {{true, true, false}, {"Arrives<Tamsa", "Arrives<Orrin"}},
        {{true, false, true}, {"Arrives<Weylin", "Departs<Orrin"}},
        {{false, true, false}, {"Arrives<Orrin", "Departs<Tamsa", "Departs<Weylin"}},
        {{false, true, false}, {}},
        {{true, false, true}, {"Arrives<Tamsa", "Arrives<Weylin", "Departs<Orrin"}},
        {{false, false, false}, {"Departs<Tamsa", "Departs<Weylin"}},
        {{true, true, true}, {"Arrives<Tamsa", "Arrives<Weylin", "Arrives<Orrin"}},
    };
    double time = 0.0;
    for (const auto& step : steps) {
        SCOPED_TRACE(time);
        for (int i = 0; i < 3; ++i) walkers[i]->SetPosition(step.inside[i] ? kInside : kOutside);
        At(time);
        box->Check();
        // Within a list the order is the query's: only which firings happen counts here.
        std::vector<std::string> fired = Fired(), want = step.want;
        std::sort(fired.begin(), fired.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(fired, want);
        time += 1.0;
    }
}

TEST_F(TriggerBoxTest, ACheckRunsEveryCheckTimeAdvancedFromTheLastOrEveryFrameAtZero) {
    const struct {
        double checkTime;
        std::vector<double> frames;
        int checks;
    } cases[] = {
        {1.0, {0.0, 0.5, 0.99, 1.0, 1.5, 2.2}, 3},
        {0.0, {0.0, 0.016, 0.033, 0.05}, 4},
        // Fallen behind, the box checks once a frame until it has caught up.
        {1.0, {0.0, 3.5, 3.5, 3.5, 3.5, 3.5}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkTime);
        AITestEntity* walker = Walker("Hadrel", kInside);
        At(0.0);
        AITriggerBox* box = Box(c.checkTime, {{AITriggerBox::LIST_INTERSECT, Trigger("Here")}});
        for (double frame : c.frames) {
            At(frame);
            box->Check();
        }
        EXPECT_EQ(int(Fired().size()), c.checks);
        delete box;
        delete walker;
    }
}

TEST_F(TriggerBoxTest, ACountOfOneIsSpentOnTheFirstEntityOfTheQuerysOrder) {
    std::vector<AITestEntity*> walkers = {Walker("Orla", {-2, 0, 0}), Walker("Pim", {0, 0, 0}),
                                          Walker("Quenby", {2, 0, 0})};
    AITrigger* once = Trigger("Once", 1);
    AITriggerBox* box = Box(1.0, {{AITriggerBox::LIST_INTERSECT, once}});
    std::vector<AIEntity*> inside;
    box->CollectEntitiesInside(inside);
    ASSERT_EQ(inside.size(), 3u);
    box->Check();
    EXPECT_EQ(Fired(), std::vector<std::string>{"Once<" + inside[0]->GetName()});
    EXPECT_EQ(once->GetTimesToTrigger(), 0);
    At(1.0);
    box->Check();
    EXPECT_TRUE(Fired().empty());
}

TEST_F(TriggerBoxTest, AnAbsenceTriggerFiresAtEveryCheckWithoutAnAcceptedEntityUntilSpent) {
    AITestEntity* stranger = Walker("Tamsin", kInside);
    AITestEntity* awaited = Walker("Ulric", kOutside);
    AITrigger* missing = Trigger("Missing", 3);
    missing->SetEntityFilter(awaited);
    AITriggerBox* box = Box(1.0, {{AITriggerBox::LIST_NOTINTERSECT, missing}});
    const struct {
        Vec3 awaitedAt;
        std::vector<std::string> want;
    } steps[] = {
        {kOutside, {"Missing<Ulric"}},
        {kInside, {}},  // accepted inside: nothing
        {kOutside, {"Missing<Ulric"}},
        {kOutside, {"Missing<Ulric"}},
        {kOutside, {}},  // spent
    };
    double time = 0.0;
    for (const auto& step : steps) {
        awaited->SetPosition(step.awaitedAt);
        At(time);
        box->Check();
        EXPECT_EQ(Fired(), step.want) << time;
        time += 1.0;
    }
    EXPECT_NE(stranger, nullptr);
}

TEST_F(TriggerBoxTest, AnActiveBoxWithoutTriggersSwitchesItselfOffAtTheStart) {
    AITriggerBox* empty = Box(1.0, {});
    EXPECT_FALSE(empty->IsActive());
    AITriggerBox* armed = Box(1.0, {{AITriggerBox::LIST_EXITING, Trigger("Out")}});
    EXPECT_TRUE(armed->IsActive());
    // Switched on again, it checks in its next frame.
    At(5.0);
    empty->SetActive(true);
    EXPECT_LT(empty->GetNextCheckTime(), 5.0);
}

TEST_F(TriggerBoxTest, ALookNeedsTheWholeRayUpToTheRangeClear) {
    const struct {
        const char* what;
        float range;
        bool wall;
        float heading;  // of the viewer, radians
        bool looking;
    } cases[] = {
        {"a wall 50 behind, range 1000", 1000.0f, true, 0.0f, false},
        {"a wall 50 behind, range 20", 20.0f, true, 0.0f, true},
        {"no wall, range 1000", 1000.0f, false, 0.0f, true},
        {"short of the box", 8.0f, false, 0.0f, false},
        {"looking away", 1000.0f, false, 3.14159265f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AITestEntity* viewer = Walker("Wenna", {0, 1.5f, -15});
        viewer->SetRotation(0.0f, c.heading, 0.0f);
        Block* wall = c.wall ? new Block({-20, -20, 44}, {20, 20, 46}) : nullptr;
        AITrigger* look = Trigger("Look");
        look->SetEntityFilter(viewer);
        AITrigger* away = Trigger("Away");
        away->SetEntityFilter(viewer);
        auto* box = Make<AITriggerBox>("Gate_Watch");
        box->SetBox({-5, -4, -5}, {5, 4, 5});
        box->SetLookAtRange(c.range);
        box->AddTrigger(AITriggerBox::LIST_LOOKINGAT, look);
        box->AddTrigger(AITriggerBox::LIST_NOTLOOKINGAT, away);
        box->BuildCollidables();
        box->StartInPlay();
        box->Check();
        EXPECT_EQ(Fired(), std::vector<std::string>{c.looking ? "Look<Wenna" : "Away<Wenna"});
        // A viewer that is dying looks at nothing.
        viewer->SetMode(AIMODE_DYING);
        At(1.0);
        box->Check();
        EXPECT_TRUE(Fired().empty());
        At(0.0);
        delete box;
        for (AITrigger* trigger : {look, away}) {
            for (AIAction* action : trigger->GetActions()) delete action;
            delete trigger;
        }
        delete wall;
        delete viewer;
    }
}

TEST_F(TriggerBoxTest, TriggersAndEntitiesDeletedInPlayAreDroppedAndNeverOffered) {
    std::vector<AITestEntity*> walkers = {Walker("Aldous", {-2, 0, 0}), Walker("Berwyn", {2, 0, 0})};
    AITrigger* doomed = Trigger("Doomed");
    AITrigger* keeper = Trigger("Keeper");
    AITriggerBox* box = Box(1.0, {{AITriggerBox::LIST_INTERSECT, doomed}, {AITriggerBox::LIST_INTERSECT, keeper}});
    delete doomed;
    box->Check();
    EXPECT_EQ(box->GetTriggers(AITriggerBox::LIST_INTERSECT), std::vector<AITrigger*>{keeper});
    EXPECT_EQ(Fired().size(), 2u);

    // An action deleting the second entity: the list goes on without offering it.
    std::vector<AIEntity*> inside;
    box->CollectEntitiesInside(inside);
    class Remove : public AIAction {
    public:
        void Execute(Abstract*) override { delete ObjectRegistry::Instance().FindLive(victim); }
        Abstract* victim = nullptr;
    };
    auto* remove = new Remove;
    remove->victim = inside[1];
    auto* culling = Make<AITrigger>("Culling");
    culling->AddAction(remove);
    culling->AddAction(Make<LogAction>("Culled"));
    box->AddTrigger(AITriggerBox::LIST_INTERSECT, culling);
    At(1.0);
    box->Check();
    const std::vector<std::string> fired = Fired();
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "Culled<" + inside[0]->GetName()), 1);
    EXPECT_EQ(fired.size(), 3u);  // keeper, then the culling trigger for the first only
    delete remove;
}

// An action of the entering list deleting the box itself: the list goes on over the check's own
// copy of the entering entities, and the check ends after it, offering nothing more.
TEST_F(TriggerBoxTest, ABoxDeletedByAnEnteringActionEndsItsCheckAfterThatList) {
    Walker("Aldous", {-2, 0, 0});
    Walker("Berwyn", {2, 0, 0});
    class Demolish : public AIAction {
    public:
        void Execute(Abstract*) override { delete ObjectRegistry::Instance().FindLive(box); }
        Abstract* box = nullptr;
    };
    auto* demolish = new Demolish;
    AITrigger* entering = Trigger("Razing");
    entering->AddAction(demolish);
    AITriggerBox* box = Box(1.0, {{AITriggerBox::LIST_ENTERING, entering},
                                  {AITriggerBox::LIST_INTERSECT, Trigger("Here")}});
    demolish->box = box;
    box->Check();
    std::vector<std::string> fired = Fired();
    std::sort(fired.begin(), fired.end());
    EXPECT_EQ(fired, (std::vector<std::string>{"Razing<Aldous", "Razing<Berwyn"}));
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(box), nullptr);
    delete demolish;
}

TEST_F(TriggerBoxTest, TheTriggerBoxesAreRegisteredWithTheirFlags) {
    const struct {
        const char* key;
        int flag;
    } cases[] = {{"class_AITriggerBox", 1}, {"class_AITriggerBoxOLD", 1}, {"class_AITriggerBoxActions", 0}};
    for (const auto& c : cases) {
        const Builder* builder = BuilderRegistry::Instance().Find(InternedName(c.key));
        ASSERT_NE(builder, nullptr) << c.key;
        EXPECT_EQ(builder->GetFlag(), c.flag) << c.key;
    }
}

// ---- The older boxes -------------------------------------------------------------------------

namespace {

class OldBoxTest : public TriggerBoxTest {
protected:
    AITriggerBoxActions* Actions(const char* name, double delay) {
        auto* actions = Make<AITriggerBoxActions>(std::string(name) + "_List");
        actions->SetDelay(delay);
        actions->GetActions().Append(Make<LogAction>(name));
        return actions;
    }
    AITriggerBoxOLD* OldBox(std::vector<AITriggerBoxActions*> lists, std::vector<AIEntity*> entities) {
        auto* box = Make<AITriggerBoxOLD>("Smithy_Watch");
        box->SetBox({-5, 0, -5}, {5, 4, 5});
        for (AITriggerBoxActions* list : lists) box->AddActionList(list);
        for (AIEntity* entity : entities) box->AddCheckEntity(entity);
        box->StartInPlay();
        return box;
    }
    // Frames every half second from `from` to `to`, the box processed while active; the times
    // at which each list ran.
    std::vector<std::pair<std::string, double>> Run(AITriggerBoxOLD* box, double from, double to) {
        std::vector<std::pair<std::string, double>> ran;
        for (double t = from; t <= to + 1e-9; t += 0.5) {
            At(t);
            if (box->IsActive()) box->Process();
            for (const std::string& entry : Fired()) ran.emplace_back(entry, t);
        }
        return ran;
    }
};

}  // namespace

TEST_F(OldBoxTest, QueuedListsRunOnePerCheckEachAfterThePreviousListsDelay) {
    AITestEntity* bellows = Walker("Forge_Bellows", kOutside);
    AITriggerBoxOLD* box = OldBox({Actions("First", 5.0), Actions("Second", 0.0)}, {bellows});
    EXPECT_TRUE(Run(box, 0.0, 9.5).empty());
    bellows->SetPosition(kInside);
    const auto ran = Run(box, 10.0, 25.0);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0], (std::pair<std::string, double>{"First", 10.5}));
    // Due 5 s after the check that ran the first list (at its check time 10), seen at the
    // first frame past it.
    EXPECT_EQ(ran[1].first, "Second");
    EXPECT_DOUBLE_EQ(ran[1].second, 15.5);
    EXPECT_FALSE(box->IsActive());
}

TEST_F(OldBoxTest, AFaceSharedWithTheBoxIsNotInsideAndNobodyInsideOnlyAdvancesTheTime) {
    AITestEntity* leaning = Walker("Gorse", {5.5f, 0, 0});  // its face on the box's side
    AITriggerBoxOLD* box = OldBox({Actions("Never", 0.0)}, {leaning});
    EXPECT_TRUE(Run(box, 0.0, 6.0).empty());
    EXPECT_TRUE(box->IsActive());
    EXPECT_NEAR(box->GetNextCheckTime(), 6.0, 1e-9);
}

TEST_F(OldBoxTest, ADeletedListedEntityLeavesTheListAtTheNextCheck) {
    AITestEntity* first = Walker("Heddle", kOutside);
    AITestEntity* second = Walker("Ibbot", kOutside);
    AITriggerBoxOLD* box = OldBox({Actions("Held", 0.0)}, {first, second});
    delete first;
    Run(box, 0.5, 0.5);
    EXPECT_EQ(box->GetCheckEntityCount(), 1u);
    delete second;
    Run(box, 1.5, 1.5);
    EXPECT_EQ(box->GetCheckEntityCount(), 0u);
    const double next = box->GetNextCheckTime();
    Run(box, 2.5, 2.5);
    EXPECT_DOUBLE_EQ(box->GetNextCheckTime(), next + 1.0);
}

TEST_F(OldBoxTest, AnActiveBoxWithAnEmptyQueueIsOffAfterTheStart) {
    AITriggerBoxOLD* box = OldBox({}, {Walker("Jessamy", kInside)});
    EXPECT_FALSE(box->IsActive());
}

TEST_F(OldBoxTest, AnEntryThatIsNoActionListIsPassedOverWhenItsTurnComes) {
    AITestEntity* bellows = Walker("Kettle_Bellows", kInside);
    AITriggerBoxActions* gone = Actions("Gone", 0.0);
    AITriggerBoxOLD* box = OldBox({gone, Actions("Kept", 0.0)}, {bellows});
    delete gone;
    const auto ran = Run(box, 0.5, 3.0);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, "Kept");
    EXPECT_FALSE(box->IsActive());
}

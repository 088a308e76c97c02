// The session's passes over the world tree: gathering, context groups, visible contexts with
// their decal densities, shadow dependencies, and the safe tear-down of the tree.
#include <algorithm>

#include "core/Geometry.h"
#include "platform/math/Math.h"
#include "session_support.h"
#include "world/CollisionCellStore.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectPortal.h"
#include "world/WorldObjectContextGroup.h"

namespace {

using session_test::SessionTest;

// Filled by Prop's destructor in the order objects die. It outlives each test, and the session
// teardown can add to it, so SetUp has to empty it.
std::vector<std::string> g_Gone;

AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

class Prop : public WorldObject {
    PQ_DECLARE_CLASS(Prop)
public:
    explicit Prop(std::string tag) : m_Tag(std::move(tag)) {}
    // The tag is logged before the victims are deleted, so an object appears in g_Gone ahead of
    // those it takes. FindLive guards the delete: a victim may already be gone by then, and its
    // stored pointer must not be deleted a second time.
    ~Prop() override {
        g_Gone.push_back(m_Tag);
        // Some objects take others with them.
        for (Abstract* other : m_Takes)
            if (auto* live = ObjectRegistry::Instance().FindLive(other)) delete live;
    }
    std::string m_Tag;
    // Not owned, and possibly stale by the time the destructor reads them; they serve only as keys
    // for FindLive.
    std::vector<Abstract*> m_Takes;
};

class SessionWorldTest : public SessionTest {
protected:
    // The order matters: the base sets clock and phase before a session exists, and Session() has
    // nothing to return until Start has made one.
    void SetUp() override {
        SessionTest::SetUp();
        g_Gone.clear();
        Start();
        m_Root = Session().CreateRootContext();
        // Large enough to hold every box the tests place, while the point (500, 0, 0) stays
        // outside every context.
        m_Root->GetWorldBox().Set({-100, -100, -100}, {100, 100, 100});
    }
    // Context groups sit in a program-wide list that the base teardown does not clear, so they go
    // here, while the session still exists.
    void TearDown() override {
        WorldObjectContextGroup::DeleteAll();
        SessionTest::TearDown();
    }
    // With a null parent the context stays outside the session's tree and can be reached only by a
    // portal.
    WorldObjectContext* Context(WorldObjectContext* parent, AABoundingBox box,
                                const std::string& name) {
        auto* context = new WorldObjectContext;
        context->SetName(name);
        context->GetWorldBox() = box;
        if (parent) parent->AddChild(context);
        return context;
    }
    // The tag is what g_Gone logs on deletion; Names reads the object's name, which the caller
    // sets separately. The box is set before the prop joins its context.
    Prop* Place(WorldObjectContext* context, const std::string& tag, AABoundingBox box = {}) {
        auto* prop = new Prop(tag);
        prop->GetWorldBox() = box;
        prop->AddToContext(context);
        return prop;
    }
    // Takes any list of object pointers, so the same helper checks both world objects and
    // contexts, in list order.
    static std::vector<std::string> Names(const auto& list) {
        std::vector<std::string> names;
        for (auto* object : list) names.push_back(object->GetName());
        return names;
    }
    // Belongs to the session and is not reset here: after DestroyLevelObjects the pointer must not
    // be followed.
    WorldObjectContext* m_Root = nullptr;
};

// Each context lists its own contents in the order they were added, then descends into its child
// contexts. So "b", though placed first, comes after everything under A.
TEST_F(SessionWorldTest, GathersObjectsDepthFirstAndTheRootLast) {
    WorldObjectContext* a = Context(m_Root, Box({0, 0, 0}, {10, 10, 10}), "A");
    WorldObjectContext* b = Context(m_Root, Box({20, 0, 0}, {30, 10, 10}), "B");
    WorldObjectContext* a1 = Context(a, Box({0, 0, 0}, {5, 5, 5}), "A1");
    Place(b, "b")->SetName("b");
    Place(m_Root, "r")->SetName("r");
    Place(a1, "a1")->SetName("a1");
    Place(a, "a")->SetName("a");
    std::vector<WorldObject*> objects;
    Session().CollectWorldObjects(objects, true);
    // Contexts are world objects of their parents.
    EXPECT_EQ(Names(objects), (std::vector<std::string>{"A", "B", "r", "A1", "a", "a1", "b",
                                                        "RootWorldObjectContext"}));
    Session().CollectWorldObjects(objects, false);
    // The same eight without the root. Seven also shows that the list is refilled, as appending
    // would give fifteen.
    EXPECT_EQ(objects.size(), 7u);

    std::vector<WorldObjectContext*> contexts;
    GameSession::CollectContexts(contexts, m_Root);
    // Here the starting context comes first and each child is followed by its own subtree, unlike
    // the object pass, which puts the root last.
    EXPECT_EQ(Names(contexts),
              (std::vector<std::string>{"RootWorldObjectContext", "A", "A1", "B"}));

    // Touching is no overlap.
    Session().CollectObjectsInBox(objects, Box({0, 0, 0}, {1, 1, 1}));
    // The root's box covers the query too, but the root itself is not reported, and neither are
    // the props left with a default box.
    EXPECT_EQ(Names(objects), (std::vector<std::string>{"A", "A1"}));
    a->FindContaining(Box({1, 1, 1}, {2, 2, 2}), false);
    Place(a, "near", Box({0.5f, 0.5f, 0.5f}, {2, 2, 2}))->SetName("near");
    Place(a, "touch", Box({1, 1, 1}, {3, 3, 3}))->SetName("touch");
    Session().CollectObjectsInBox(objects, Box({0, 0, 0}, {1, 1, 1}));
    // "near" shares the span 0.5 to 1 with the query on each axis; "touch" begins at 1, exactly
    // where the query ends.
    EXPECT_EQ(Names(objects), (std::vector<std::string>{"A", "A1", "near"}));
}

TEST_F(SessionWorldTest, ContextGroupsJoinConnectedQualifyingContexts) {
    WorldObjectContext* a = Context(m_Root, Box({0, 0, 0}, {10, 10, 10}), "A");
    WorldObjectContext* b = Context(nullptr, Box({20, 0, 0}, {30, 10, 10}), "B");
    WorldObjectContext* inherits = Context(m_Root, Box({40, 0, 0}, {50, 10, 10}), "I");
    WorldObjectContext* transition = Context(inherits, Box({40, 0, 0}, {45, 10, 10}), "T");
    WorldObjectContext* excluded = Context(nullptr, Box({60, 0, 0}, {70, 10, 10}), "X");
    inherits->SetInheritLights(true);
    transition->SetInheritLights(true);
    transition->SetTransition(true);
    excluded->SetExcluded(true);
    // Contexts inherit lights unless told otherwise, so these are closed explicitly. X is closed
    // as well, which leaves its excluded flag as the only reason to keep it out.
    for (WorldObjectContext* closed : {m_Root, a, b, excluded}) closed->SetInheritLights(false);
    WorldObjectPortal* portal = a->AddPortal(b, Box({10, 0, 0}, {20, 10, 10}));  // joined only through a portal

    Session().BuildContextGroups();
    // Held by reference so that groupOf and the size checks see the list as it stands after the
    // rebuild and after the deletion of B.
    const auto& groups = WorldObjectContextGroup::GetAll();
    auto groupOf = [&](WorldObjectContext* context) -> WorldObjectContextGroup* {
        for (WorldObjectContextGroup* group : groups)
            if (group->Holds(context)) return group;
        return nullptr;
    };
    ASSERT_NE(groupOf(a), nullptr);
    EXPECT_EQ(groupOf(a), groupOf(b));
    EXPECT_EQ(groupOf(a), groupOf(m_Root));
    EXPECT_EQ(groupOf(inherits), nullptr);  // inherits lights, no transition
    EXPECT_NE(groupOf(transition), nullptr);
    EXPECT_NE(groupOf(transition), groupOf(a));  // its parent does not qualify
    EXPECT_EQ(groupOf(excluded), nullptr);
    // One group holds the root, A and B, the other only T. T's sole link to the rest runs through
    // I, which belongs to no group.
    EXPECT_EQ(groups.size(), 2u);

    // Building again replaces the groups; a context that goes leaves its group.
    Session().BuildContextGroups();
    EXPECT_EQ(groups.size(), 2u);
    // B has no parent, so the test can delete it without the session's tree being involved.
    delete b;
    EXPECT_EQ(groupOf(b), nullptr);
    EXPECT_EQ(portal->GetDestination(), nullptr);  // the portal into it leads nowhere now
}

// A camera at (0, 0, -50) that sees everything in front of it along +z.
const Matrix44 kWideView = MatrixLookAtLH({0, 0, -50}, {0, 0, 0}, {0, 1, 0});
// 3 radians is about 172 degrees, so a portal in front of the camera is in view almost wherever it
// lies, and one behind it is not.
const Matrix44 kWideProjection = MatrixPerspectiveFovLH(3.0f, 1.0f, 0.1f, 1000.0f);

class Host : public GameSessionHost {
public:
    int GetEffectQuality() override { return m_Quality; }
    float GetAdaptiveFactor() override { return 0.5f; }
    // Read through the registered host on each call, so changing it between rows takes effect
    // without setting the host again.
    int m_Quality = 2;
};

// The camera at z = -50 stands in Room, whose box spans z -60 to -20. Hall is seen through the
// portal at z -20, while the one to Back lies at z -95, behind the eye. Room, Hall and the root
// make the three visible contexts.
TEST_F(SessionWorldTest, VisibleContextsAndTheirDecalDensities) {
    Host host;
    GameSession::SetHost(&host);
    WorldObjectContext* room = Context(m_Root, Box({-10, -10, -60}, {10, 10, -20}), "Room");
    WorldObjectContext* hall = Context(m_Root, Box({-10, -10, 0}, {10, 10, 20}), "Hall");
    WorldObjectContext* behind = Context(m_Root, Box({-10, -10, -99}, {10, 10, -90}), "Back");
    room->AddPortal(hall, Box({-2, -2, -20}, {2, 2, -19}));
    room->AddPortal(behind, Box({-2, -2, -95}, {2, 2, -94}));  // behind the camera
    // The expected densities are multiples of the tuning values in force, so the table below holds
    // only scales.
    const float drawn = TuningDataManager::Instance()->GetValue(3);
    const float notDrawn = TuningDataManager::Instance()->GetValue(4);

    struct Row {
        int quality;
        float drawnScale;
        float notDrawnScale;
    };
    // Example: at quality 0 Room and Hall get half the drawn value and Back a fifth of the other.
    // Quality 7, beyond the listed steps, behaves like 2.
    const Row rows[] = {
        {0, 0.5f, 0.2f}, {1, 0.75f, 0.45f}, {2, 1, 1}, {3, 0.625f, 0.625f}, {7, 1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.quality);
        host.m_Quality = row.quality;
        Session().FindVisibleContexts({0, 0, -50}, kWideView, kWideProjection);
        EXPECT_EQ(Session().GetCameraContext(), room);
        EXPECT_EQ(Session().GetVisibleContextCount(), 3u);  // the climb ends at the root
        EXPECT_FLOAT_EQ(room->GetDecalDensity(), drawn * row.drawnScale);
        EXPECT_FLOAT_EQ(hall->GetDecalDensity(), drawn * row.drawnScale);
        EXPECT_FLOAT_EQ(behind->GetDecalDensity(), notDrawn * row.notDrawnScale);
        EXPECT_FALSE(room->IsDrawn());  // reset for the next view
    }
    EXPECT_FLOAT_EQ(Session().GetCameraContextLightFactor(), 0.0f);  // contexts inherit lights
    room->SetInheritLights(false);
    // The factor follows the flag at once, without another visibility pass.
    EXPECT_FLOAT_EQ(Session().GetCameraContextLightFactor(), 1.0f);

    // Outside every context: no context, nothing collected, no density changed.
    room->SetDecalLimits(-1, -1, -1);
    Session().FindVisibleContexts({500, 0, 0}, kWideView, kWideProjection);
    EXPECT_EQ(Session().GetCameraContext(), nullptr);
    // The -1 set above serves as a marker: had the pass reached the densities, it would have been
    // overwritten.
    EXPECT_EQ(room->GetDecalDensity(), -1.0f);
    EXPECT_EQ(Session().GetCameraContextLightFactor(), 0.0f);
}

TEST_F(SessionWorldTest, BoxCornersAlongADirection) {
    const AABoundingBox box = Box({-1, -2, -3}, {1, 2, 3});
    const Vec3 dir{1, 0, -1};
    // On each axis a positive direction takes the minimum for the nearest corner, and a zero or
    // negative one the maximum. Hence x = -1, y = 2, z = 3; the furthest corner is the opposite
    // choice.
    EXPECT_EQ(box.GetNearestCorner(dir), (Vec3{-1, 2, 3}));
    EXPECT_EQ(box.GetFurthestCorner(dir), (Vec3{1, -2, -3}));
    AABoundingBox infinite;
    infinite.SetInfinite();
    EXPECT_TRUE(infinite.Contains(box));
    EXPECT_TRUE(CompareNearestCornersAlong({1, 0, 0}, box, Box({5, 0, 0}, {6, 1, 1})));
    // Equal distances compare as false, the strict ordering that a standard sort requires.
    EXPECT_FALSE(CompareNearestCornersAlong({1, 0, 0}, box, box));
}

TEST_F(SessionWorldTest, ShadowDependenciesFollowTheSun) {
    // Light falling down and along +x: the high context shades the low one further along.
    WorldObjectContext* high = Context(m_Root, Box({0, 10, 0}, {4, 14, 4}), "High");
    // Moved 8 along +x and 8 down, High covers x 8 to 12 and y 2 to 6, which overlaps Low. Aside
    // lies 26 away in z, and the light has no z part to carry a shadow there.
    WorldObjectContext* low = Context(m_Root, Box({6, 0, 0}, {10, 4, 4}), "Low");
    WorldObjectContext* aside = Context(m_Root, Box({0, 0, 30}, {4, 4, 34}), "Aside");
    Session().BuildShadowDependencies(Vec3Normalize({1, -1, 0}));
    EXPECT_EQ(high->GetShadowDependencies(), (std::vector<WorldObjectContext*>{low}));
    EXPECT_TRUE(low->GetShadowDependencies().empty());
    EXPECT_TRUE(aside->GetShadowDependencies().empty());
    // Nearly vertical light changes nothing.
    Session().BuildShadowDependencies({0, -1, 0});
    // High has nothing straight below it, so a rebuild would have emptied the list; the one entry
    // is the earlier result, left in place.
    EXPECT_EQ(high->GetShadowDependencies().size(), 1u);
}

// The tear-down deletes the tree's objects, children first, while objects delete others;
// afterwards the session holds no objects, contexts or managers.
TEST_F(SessionWorldTest, TheSessionsRootAndCellStoreAreTheWorldsUntilTheyGo) {
    EXPECT_EQ(WorldObjectContext::GetRoot(), m_Root);
    ASSERT_NE(Session().GetCollisionCellStore(), nullptr);
    EXPECT_EQ(CollisionCellStore::GetCurrent(), Session().GetCollisionCellStore());
    // An object placed in no context finds its way in from the root.
    auto* loose = new Prop("loose prop");
    loose->GetWorldBox() = Box({1, 1, 1}, {2, 2, 2});
    loose->UpdateContext();
    // The box lies within the root's and there is no child context to go deeper into.
    EXPECT_EQ(loose->GetContext(), m_Root);

    Session().DestroyLevelObjects();
    EXPECT_EQ(WorldObjectContext::GetRoot(), nullptr);
    EXPECT_EQ(CollisionCellStore::GetCurrent(), nullptr);
}

TEST_F(SessionWorldTest, TearDownWalksSafelyWhileObjectsDeleteOthers) {
    WorldObjectContext* a = Context(m_Root, Box({0, 0, 0}, {10, 10, 10}), "A");
    WorldObjectContext* b = Context(m_Root, Box({20, 0, 0}, {30, 10, 10}), "B");
    Prop* first = Place(a, "a first");
    Prop* second = Place(a, "a second");
    Prop* other = Place(b, "b other");
    // The victims are chosen to upset the walk: the next object in the same context, one in a
    // context not yet visited, and that context itself.
    first->m_Takes = {second, other, b};  // another object, one in another context, a context
    Place(m_Root, "root prop");

    Session().DestroyLevelObjects();
    // Deleting "a first" logs it, then takes the second prop, the other one and B. Each tag
    // appears once, so the walk did not return to anything already deleted, and the root's own
    // prop goes last.
    EXPECT_EQ(session_test::Joined(g_Gone), "a first, a second, b other, root prop");
    EXPECT_EQ(Session().GetRootContext(), nullptr);
    EXPECT_EQ(Session().GetAIManager(), nullptr);
    EXPECT_EQ(Session().GetCollisionCellStore(), nullptr);
    EXPECT_EQ(Session().GetAudioListener(), nullptr);
    EXPECT_EQ(AudioManager::Instance().GetListener(), nullptr);
    EXPECT_EQ(Session().GetObjectList().GetCount(), 0u);
    // Covers B too, which was deleted by a prop and not by the walk.
    EXPECT_TRUE(WorldObjectContext::GetAllContexts().empty());
    EXPECT_EQ(EventQueue::FindInstance(), nullptr);
}

}  // namespace

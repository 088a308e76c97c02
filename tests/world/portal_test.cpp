// Portals and the walk that finds the contexts seen from a camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/ObjectRegistry.h"
#include "platform/math/Math.h"
#include "world/WorldObjectPortal.h"
#include "world_support.h"

using namespace world_test;

namespace {

// A camera at the eye looking along +z (row vectors, left-handed).
Matrix44 ViewFrom(const Vec3& eye, const Vec3& at = {0, 0, 0}) {
    Vec3 target = at;
    if (Vec3LengthSq(target - eye) == 0) target = eye + Vec3{0, 0, 1};
    return MatrixLookAtLH(eye, target, {0, 1, 0});
}
const Matrix44 kProjection = MatrixPerspectiveFovLH(1.5f, 1.0f, 0.1f, 5000.0f);

struct PortalWalk {
    std::vector<WorldObjectContext*> out;
    Frustum world;
    Frustum camera;
};

// The walk from start for a camera at the eye looking at a point.
std::vector<WorldObjectContext*> See(WorldObjectContext* start, const Vec3& eye, const Vec3& at,
                                     bool walk = true) {
    const Matrix44 view = ViewFrom(eye, at);
    PortalWalk w;
    w.world.SetFromMatrix(view * kProjection);
    w.camera.SetFromMatrix(kProjection);
    WorldObjectContext::CollectVisibleContexts(start, w.out, view, walk, w.world, w.camera);
    for (WorldObjectContext* c : w.out) c->ResetVisibility();
    return w.out;
}

bool Lists(const std::vector<WorldObjectContext*>& out, const WorldObjectContext* c) {
    return std::find(out.begin(), out.end(), c) != out.end();
}

class PortalTest : public WorldTest {
protected:
    // A portal with the default corners (the plane z = 0, normal -z) from observer to
    // destination.
    WorldObjectPortal* Portal(WorldObjectContext* observer, WorldObjectContext* destination) {
        auto* portal = new WorldObjectPortal;
        portal->SetObserver(observer);
        portal->SetDestination(destination);
        portal->UpdateContext();
        return portal;
    }
};

TEST_F(PortalTest, DefaultCornersFaceMinusZ) {
    WorldObjectPortal* portal = Portal(nullptr, nullptr);
    EXPECT_TRUE(portal->HasPlane());
    EXPECT_FLOAT_EQ(portal->GetPlane().normal.z, -1.0f);
    EXPECT_FLOAT_EQ(portal->GetPosition().x, 0.0f);
    EXPECT_EQ(portal->GetStorageClass(), GameObject::STORAGE_INSTANCE);
}

// One portal from a closed room "Near" (z < 0) into a closed room "Far" (z > 0), seen from
// different places and in different states.
TEST_F(PortalTest, WhichViewsPassAPortal) {
    struct Case {
        const char* what;
        Vec3 eye;
        Vec3 at;
        bool active;
        bool destination;
        bool seen;
    };
    const Case cases[] = {
        {"from the -z side, facing it", {0, 0, -5}, {0, 0, 0}, true, true, true},
        {"from the +z side", {0, 0, 5}, {0, 0, 0}, true, true, false},
        {"inactive", {0, 0, -5}, {0, 0, 0}, false, true, false},
        {"without destination", {0, 0, -5}, {0, 0, 0}, true, false, false},
        {"every corner behind the eye", {0, 0, -5}, {0, 0, -10}, true, true, false},
        {"outside the camera's frustum", {0, 0, -5}, {-100, 0, -5}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldObjectContext* near = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 0}), "Near");
        WorldObjectContext* far = MakeContext(m_Root, Box({-10, -10, 0.5f}, {10, 10, 10}), "Far");
        near->SetInheritLights(false);
        far->SetInheritLights(false);
        WorldObjectPortal* portal = Portal(near, c.destination ? far : nullptr);
        portal->SetActive(c.active);
        const auto out = See(near, c.eye, c.at);
        EXPECT_EQ(Lists(out, far), c.seen);
        EXPECT_TRUE(Lists(out, near));
        delete far;
        delete near;
    }
}

TEST_F(PortalTest, PropagateVisibilityFalseListsTheDestinationOnly) {
    WorldObjectContext* a = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 0}), "A");
    WorldObjectContext* b = MakeContext(m_Root, Box({-10, -10, 0.5f}, {10, 10, 10}), "B");
    WorldObjectContext* c = MakeContext(m_Root, Box({-10, -10, 10.5f}, {10, 10, 20}), "C");
    for (WorldObjectContext* x : {a, b, c}) x->SetInheritLights(false);
    WorldObjectPortal* ab = Portal(a, b);
    WorldObjectPortal* bc = Portal(b, c);
    for (int i = 0; i < 4; ++i) bc->SetVertex(i, bc->GetVertex(i) + Vec3{0, 0, 10});
    EXPECT_TRUE(Lists(See(a, {0, 0, -5}, {0, 0, 0}), c));
    ab->SetPropagateVisibility(false);
    const auto out = See(a, {0, 0, -5}, {0, 0, 0});
    EXPECT_TRUE(Lists(out, b));
    EXPECT_FALSE(Lists(out, c));
}

TEST_F(PortalTest, NarrowedPlanesFollowTheEdgesOrCopyTheTop) {
    WorldObjectContext* a = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 0}), "A");
    WorldObjectContext* b = MakeContext(m_Root, Box({-10, -10, 0.5f}, {10, 10, 10}), "B");
    a->SetInheritLights(false);
    b->SetInheritLights(false);
    WorldObjectPortal* portal = Portal(a, b);
    // Eye at (0, 0, -5) looking along +z: view space is world space moved by 5 along z.
    const Matrix44 view = ViewFrom({0, 0, -5}, {0, 0, 0});
    Frustum world;
    world.SetFromMatrix(view * kProjection);
    // A top frustum that lets everything through, except plane 2, which the bottom corners
    // (view y = -1) lie behind.
    Frustum top;
    for (int i = 0; i < Frustum::kPlaneCount; ++i) top.GetPlane(i).FromNormalDistance({0, 0, 1}, 100);
    top.GetPlane(2).FromNormalDistance({0, 1, 0}, 0.5f);
    std::vector<WorldObjectContext*> out;
    WorldObjectContext::CollectVisibleContexts(a, out, view, true, world, top);
    for (WorldObjectContext* c : out) c->ResetVisibility();
    ASSERT_TRUE(Lists(out, b));

    const Frustum& f = portal->GetFrustum();
    EXPECT_EQ(f.GetPlane(0).normal.z, 1.0f);
    EXPECT_EQ(f.GetPlane(0).distance, 0.0f);
    EXPECT_EQ(f.GetPlane(1).normal.z, -1.0f);
    EXPECT_EQ(f.GetPlane(1).distance, 2500.0f);
    // View-space corners.
    Vec3 q[4];
    for (int i = 0; i < 4; ++i) TransformPoint(portal->GetVertex(i), view, q[i]);
    // Plane 2 belongs to the edge (Q0, Q3), whose corners lie behind the top's plane 2: copied.
    EXPECT_EQ(f.GetPlane(2).normal.y, 1.0f);
    EXPECT_EQ(f.GetPlane(2).distance, 0.5f);
    // The others go through the eye and their edges, in the order (Q2, Q1), (Q1, Q0), (Q3, Q2).
    const int edges[3][2] = {{2, 1}, {1, 0}, {3, 2}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 3);
        Plane expected;
        expected.FromPoints({0, 0, 0}, q[edges[i][0]], q[edges[i][1]]);
        const Plane& got = f.GetPlane(i + 3);
        EXPECT_NEAR(got.normal.x, expected.normal.x, 1e-6f);
        EXPECT_NEAR(got.normal.y, expected.normal.y, 1e-6f);
        EXPECT_NEAR(got.normal.z, expected.normal.z, 1e-6f);
        // Every plane faces into the opening: the portal's centre lies in front.
        EXPECT_GT(Vec3Dot(got.normal, Vec3{0, 0, 5}) + got.distance, 0.0f);
    }
}

TEST_F(PortalTest, StartsAndClimbs) {
    // Root > Open (inherits) > Closed (does not); Open also holds a second open child.
    m_Root->SetInheritLights(true);
    WorldObjectContext* open = MakeContext(m_Root, Box({-100, -100, -100}, {100, 100, 100}), "Open");
    WorldObjectContext* closed = MakeContext(open, Box({-10, -10, -10}, {10, 10, 10}), "Closed");
    WorldObjectContext* side = MakeContext(open, Box({20, -10, -10}, {30, 10, 10}), "Side");
    closed->SetInheritLights(false);

    // In the closed context: it alone (no portal leads to its parent).
    std::vector<WorldObjectContext*> out = See(closed, {0, 0, -5}, {0, 0, 0});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], closed);

    // In the open one: its open child through the walk, itself, the root in front; each once.
    out = See(open, {0, 0, -50}, {0, 0, 0});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), m_Root);
    EXPECT_TRUE(Lists(out, open));
    EXPECT_TRUE(Lists(out, side));
    EXPECT_FALSE(Lists(out, closed));  // a child of another inheritance is not walked
    for (WorldObjectContext* c : out) EXPECT_EQ(std::count(out.begin(), out.end(), c), 1);

    // The climb stops at the first closed ancestor whose parent is open, listing it.
    WorldObjectContext* inner = MakeContext(closed, Box({-5, -5, -5}, {5, 5, 5}), "Inner");
    out = See(inner, {0, 0, -2}, {0, 0, 0});
    EXPECT_TRUE(Lists(out, inner));
    EXPECT_TRUE(Lists(out, closed));
    EXPECT_FALSE(Lists(out, open));
}

TEST_F(PortalTest, CyclesOfPortalsEnd) {
    WorldObjectContext* a = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 0}), "A");
    WorldObjectContext* b = MakeContext(m_Root, Box({-10, -10, 0.5f}, {10, 10, 10}), "B");
    a->SetInheritLights(false);
    b->SetInheritLights(false);
    Portal(a, b);
    WorldObjectPortal* back = Portal(b, a);
    // Facing +z as well: the walk would go round forever without its guard.
    for (int i = 0; i < 4; ++i) back->SetVertex(i, back->GetVertex(i) + Vec3{0, 0, 5});
    const auto out = See(a, {0, 0, -5}, {0, 0, 0});
    EXPECT_EQ(out.size(), 2u);
}

TEST_F(PortalTest, BoxIsThickenedByOnePercentOfTheObserversDiagonal) {
    WorldObjectContext* room = MakeContext(m_Root, Box({-30, -40, -100}, {30, 40, 100}), "Room");
    WorldObjectPortal* portal = Portal(room, nullptr);
    portal->UpdateContext();
    const float diagonal = std::sqrt(60.0f * 60 + 80 * 80 + 200 * 200);
    EXPECT_FLOAT_EQ(portal->GetWorldBox().GetMin().z, -diagonal * 0.01f);
    EXPECT_FLOAT_EQ(portal->GetWorldBox().GetMax().z, 0.0f);
    EXPECT_FLOAT_EQ(portal->GetWorldBox().GetMin().x, -1.0f);
    // Without observer the diagonal counts as 1.
    portal->SetObserver(nullptr);
    portal->UpdateContext();
    EXPECT_FLOAT_EQ(portal->GetWorldBox().GetMin().z, -0.01f);
}

// Corners that span no plane make a portal that no walk passes, and no NaN in its plane.
TEST_F(PortalTest, DegenerateCornersAreSkipped) {
    WorldObjectContext* a = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 0}), "A");
    WorldObjectContext* b = MakeContext(m_Root, Box({-10, -10, 0.5f}, {10, 10, 10}), "B");
    a->SetInheritLights(false);
    b->SetInheritLights(false);
    WorldObjectPortal* portal = Portal(a, b);
    const Vec3 shapes[][4] = {
        {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}},      // one point
        {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}},     // on a line
    };
    for (const auto& shape : shapes) {
        for (int i = 0; i < 4; ++i) portal->SetVertex(i, shape[i]);
        EXPECT_FALSE(portal->HasPlane());
        EXPECT_FALSE(portal->IsPassable());
        EXPECT_FALSE(std::isnan(portal->GetPlane().normal.x));
        EXPECT_FALSE(std::isnan(portal->GetWorldBox().GetMin().z));
        EXPECT_FALSE(Lists(See(a, {0, 0, -5}, {0, 0, 0}), b));
    }
}

TEST_F(PortalTest, APortalSavedWithoutObserverReadsBackObservedByItsContext) {
    WorldObjectContext* room = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 10}), "PortalRoom");
    WorldObjectContext* hall = MakeContext(m_Root, Box({20, -10, -10}, {30, 10, 10}), "PortalHall");
    WorldObjectPortal* portal = Portal(nullptr, hall);
    ASSERT_EQ(portal->GetContext(), room);
    portal->WriteVariables();
    portal->ReadVariables();
    EXPECT_EQ(portal->GetObserver(), room);
    ASSERT_EQ(room->GetPortals().size(), 1u);
    EXPECT_EQ(room->GetPortals().front(), portal);
    EXPECT_EQ(portal->GetDestination(), hall);
    // Read again: it leaves the list before it joins it, so it is listed once.
    portal->ReadVariables();
    EXPECT_EQ(room->GetPortals().size(), 1u);
}

TEST_F(PortalTest, ADyingContextDeletesItsPortalsAndEmptiesThoseIntoIt) {
    WorldObjectContext* a = MakeContext(m_Root, Box({-10, -10, -10}, {10, 10, 0}), "A");
    WorldObjectContext* b = MakeContext(m_Root, Box({20, -10, -10}, {30, 10, 10}), "B");
    WorldObjectPortal* into = Portal(b, a);
    into->SetPosition({25, 0, 0});  // filed in b
    ASSERT_EQ(into->GetContext(), b);
    Portal(a, b);
    const size_t before = WorldObjectPortal::GetAll().size();
    delete a;
    EXPECT_EQ(WorldObjectPortal::GetAll().size(), before - 1);
    EXPECT_EQ(into->GetDestination(), nullptr);
    EXPECT_EQ(b->GetPortals().size(), 1u);
}

}  // namespace

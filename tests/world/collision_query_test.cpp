/*
 * Runs CollisionQuery::TestAABB on rays and on static, swept and scaled spheres, and checks both
 * the answer and what a recorded hit writes into the query. A recorded ray hit pulls the query's
 * end back to the contact, so the same query then reaches less far; the table and the nearer-box
 * test both depend on that order of calls. The last test reuses a query through Set, to show which
 * results of an earlier hit survive.
 */
#include <gtest/gtest.h>

#include "platform/math/Math.h"
#include "tests/support/MathExpect.h"
#include "world/CollisionQuery.h"

namespace {

AABoundingBox QueryBox(Vec3 mn, Vec3 mx) {
    AABoundingBox b;
    b.Set(mn, mx);
    return b;
}

const AABoundingBox kUnit = QueryBox({0, 0, 0}, {1, 1, 1});

struct BoxCase {
    const char* name;
    Vec3 start, end;
    float radius;
    bool hit;
    Vec3 contact;  // checked when hit
    Vec3 normal;
    Vec3 endAfter;  // the end after a recorded hit
};

}  // namespace

// Every query against the unit box, recorded: hits, the contact, the normal, and the end
// that a recorded ray leaves behind.
TEST(CollisionQuery, TestAABBTable) {
    // Touching is a miss: the static sphere's centre lies 0.5 from the face x = 1, so radius 0.6
    // hits and radius 0.5 does not. A static sphere's hit leaves the end where it was, while a
    // ray's end moves to the contact.
    const BoxCase cases[] = {
        {"ray through the x min face", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, 0, true, {0, 0.5f, 0.5f}, {-1, 0, 0}, {0, 0.5f, 0.5f}},
        {"ray down through the y max face", {0.5f, 3, 0.25f}, {0.5f, -3, 0.25f}, 0, true, {0.5f, 1, 0.25f}, {0, 1, 0}, {0.5f, 1, 0.25f}},
        {"ray stopping short", {-1, 0.5f, 0.5f}, {-0.01f, 0.5f, 0.5f}, 0, false, {}, {}, {}},
        {"ray starting inside hits 0.001 along with the opposite normal", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 3}, 0, true, {0.5f, 0.5f, 0.501f}, {0, 0, -1}, {0.5f, 0.5f, 0.501f}},
        {"ray along an edge", {-1, 0, 0}, {2, 0, 0}, 0, false, {}, {}, {}},
        {"ray through an edge", {-1, 2, 0.5f}, {1, 0, 0.5f}, 0, false, {}, {}, {}},
        {"ray through a corner", {-1, -1, -1}, {2, 2, 2}, 0, false, {}, {}, {}},
        {"ray in the plane of a face", {-1, 1, 0.5f}, {2, 1, 0.5f}, 0, false, {}, {}, {}},
        {"zero-length ray outside", {2, 2, 2}, {2, 2, 2}, 0, false, {}, {}, {}},
        {"zero-length ray inside hits at the start with no normal", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 0, true, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
        {"static sphere overlapping", {1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, 0.6f, true, {1, 0.5f, 0.5f}, {1, 0, 0}, {1.5f, 0.5f, 0.5f}},
        {"static sphere touching", {1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, 0.5f, false, {}, {}, {}},
        {"static sphere inside: the start, away from the centre", {0.5f, 0.9f, 0.5f}, {0.5f, 0.9f, 0.5f}, 0.1f, true, {0.5f, 0.9f, 0.5f}, {0, 1, 0}, {0.5f, 0.9f, 0.5f}},
        {"swept sphere holding both ends", {0.4f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.5f}, 0.1f, false, {}, {}, {}},
        {"box only touched by the swept box", {-1, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, 0, false, {}, {}, {}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionQuery q(c.start, c.end, c.radius, {1, 1, 1});
        // The unrecorded call comes first because recording moves m_End: the first row's end goes
        // from x = 2 to x = 0, and the last row expects a ray that stops there to miss.
        EXPECT_EQ(q.TestAABB(kUnit, false), c.hit);
        EXPECT_EQ(q.m_End, c.end);  // not recording moves nothing
        EXPECT_EQ(q.TestAABB(kUnit, true), c.hit);
        if (!c.hit) continue;
        ExpectNear(q.m_Contact, c.contact);
        ExpectNear(q.m_Normal, c.normal);
        ExpectNear(q.m_End, c.endAfter);
    }
}

TEST(CollisionQuery, ScaledStaticSphereUsesQueryUnits) {
    // Two world units per query unit along x: 0.3 query units away is 0.6 world units.
    CollisionQuery q({1.3f, 0.5f, 0.5f}, {1.3f, 0.5f, 0.5f}, 0.5f, {2, 1, 1});
    // Compared without the scale, 0.3 would be within the radius of 0.5 and hit.
    EXPECT_FALSE(q.TestAABB(kUnit, true));
    // Now the gap is 0.2 query units, so 0.4 world units, which is under the radius.
    q.Set({1.2f, 0.5f, 0.5f}, {1.2f, 0.5f, 0.5f}, 0.5f, 2, 1, 1);
    EXPECT_TRUE(q.TestAABB(kUnit, true));
    // The swept box grows by radius / scale per axis.
    EXPECT_FLOAT_EQ(q.m_SweptBox.GetMin().x, 1.2f - 0.25f);
    EXPECT_FLOAT_EQ(q.m_SweptBox.GetMin().y, 0.0f);
}

TEST(CollisionQuery, RecordedRayRejectsBoxesBehindAndTakesNearerOnes) {
    CollisionQuery q({-10, 0.5f, 0.5f}, {10, 0.5f, 0.5f}, 0, {1, 1, 1});
    ASSERT_TRUE(q.TestAABB(QueryBox({0, 0, 0}, {1, 1, 1}), true));
    EXPECT_EQ(q.m_End, (Vec3{0, 0.5f, 0.5f}));
    // The first hit cut the ray to x from -10 to 0, so a box from 3 to 4 is out of reach.
    EXPECT_FALSE(q.TestAABB(QueryBox({3, 0, 0}, {4, 1, 1}), true));  // behind
    ASSERT_TRUE(q.TestAABB(QueryBox({-5, 0, 0}, {-4, 1, 1}), true));  // nearer
    EXPECT_EQ(q.m_End, (Vec3{-5, 0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(q.m_Length, 5.0f);
}

TEST(CollisionQuery, SetResetsOnlyTheContactPoint) {
    CollisionQuery q;
    EXPECT_EQ(q.m_TypeMask, kCollisionTypeAll);
    const auto* material = reinterpret_cast<const ResourceMaterial*>(&q);  // any non-null mark
    q.m_TypeMask = COLTYPE_BULLET;
    q.m_HitMaterial = material;
    q.SetContact({1, 2, 3}, {0, 1, 0});
    q.Set({0, 0, 0}, {0, 0, 4}, 0, 1, 1, 1);
    // Set clears the contact but leaves the normal, the type mask and the material, so a reused
    // query still carries them from before.
    EXPECT_EQ(q.m_Contact, (Vec3{}));
    EXPECT_EQ(q.m_Normal, (Vec3{0, 1, 0}));
    EXPECT_EQ(q.m_TypeMask, uint32_t(COLTYPE_BULLET));
    EXPECT_EQ(q.m_HitMaterial, material);
    EXPECT_FLOAT_EQ(q.m_Length, 4.0f);
    // A zero-length segment keeps the last length and direction but is static.
    q.Set({1, 1, 1}, {1, 1, 1}, 0, 1, 1, 1);
    EXPECT_FLOAT_EQ(q.m_Length, 0.0f);
    EXPECT_EQ(q.m_Direction, (Vec3{0, 0, 1}));
    // Zero is stored here, as 1 / 0 has no finite value; the direction is still that of the
    // segment to z = 4.
    EXPECT_EQ(q.m_InvLengthSq, 0.0f);
}

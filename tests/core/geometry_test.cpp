/*
 * Checks the geometry library against values that can be worked out by hand: transforms and their
 * inverses, planes, frustums, overlap tests and angle extraction. Points are row vectors, so in a
 * product the leftmost matrix acts first and the translation sits in the fourth row. Many of the
 * functions fill an output argument and also return it, which lets a call be nested straight
 * inside ExpectNear. The tests share no state, only the helpers at the top, and BoxFrustum hands a
 * fresh frustum to each test that asks for it. Much of the value lies in the edge cases, since
 * touching counts as a hit in some functions and not in others.
 */
#include "core/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Default tolerance for results near 1. Round trips through an inverse pass a looser 1e-4, because
// their rounding errors add up over several products.
constexpr float kEps = 1e-5f;

// Bounds the error of each axis on its own, not the length of the difference. The checks are
// non-fatal, so one call can report all three axes.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A placement with axes at right angles, scaled by 2, 3 and 4.
Matrix44 ScaledPlacement() {
    // Scaling has to come first: rows of a rotation scaled by 2, 3 and 4 stay at right angles.
    // Scaling unevenly after the rotation would shear them.
    return MatrixScaling(2, 3, 4) * MatrixRotationYawPitchRoll(0.4f, 0.9f, -0.3f) *
           MatrixTranslation(3, -1, 8);
}

// A box-shaped frustum: 1 <= z <= 10, -5 <= x, y <= 5, planes facing inward.
Frustum BoxFrustum() {
    Frustum f;
    // A point is inside where dot(normal, p) + distance is not negative. Near gives z - 1 >= 0,
    // far gives -z + 10 >= 0, and left gives x + 5 >= 0.
    f.GetPlane(Frustum::kNear).FromNormalDistance({0, 0, 1}, -1);
    f.GetPlane(Frustum::kFar).FromNormalDistance({0, 0, -1}, 10);
    f.GetPlane(Frustum::kLeft).FromNormalDistance({1, 0, 0}, 5);
    f.GetPlane(Frustum::kRight).FromNormalDistance({-1, 0, 0}, 5);
    f.GetPlane(Frustum::kTop).FromNormalDistance({0, -1, 0}, 5);
    f.GetPlane(Frustum::kBottom).FromNormalDistance({0, 1, 0}, 5);
    return f;
}

TEST(GeometryTest, TransformsAndTheirInverses) {
    Matrix44 m = ScaledPlacement();
    Vec3 out;
    ExpectNear(TransformPoint({0, 0, 0}, m, out), {m.m[3][0], m.m[3][1], m.m[3][2]});
    // A vector is a direction, so the translation by (7, 8, 9) must leave it alone.
    ExpectNear(TransformVector({1, 2, 3}, MatrixTranslation(7, 8, 9), out), {1, 2, 3});

    Matrix44 prepared;
    // The prepared matrix is made once from m and then serves all points in the loop. It takes the
    // place of m in the prepared call and goes before the point, unlike in the plain inverse.
    MatrixOrthonormalise(prepared, m);
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, -2, 3}, Vec3{-5, 0.5f, 2}}) {
        Vec3 world, back, backPrepared;
        TransformPoint(p, m, world);
        ExpectNear(InverseTransformPoint(world, m, back), p, 1e-4f);
        ExpectNear(InverseTransformPointPrepared(prepared, world, backPrepared), p, 1e-4f);
        // This overwrites world, so both checks of the point's inverse have to come before it.
        TransformVector(p, m, world);
        ExpectNear(InverseTransformVectorScaled(world, m, back), p, 1e-4f);
    }
    Vec3 same = {1, 2, 3};  // input and output may be one vector
    TransformPoint(same, MatrixTranslation(1, 1, 1), same);
    ExpectNear(same, {2, 3, 4});

    // A box of half extents (1, 2, 3) at (4, 5, 6), taken into m's space and back.
    Matrix44 box = MatrixScaling(1, 2, 3) * MatrixTranslation(4, 5, 6), local;
    InverseTransformBox(box, m, local);
    Vec3 centre;
    // Row four of the local box is its centre as seen from m, so sending it forward through m must
    // give back (4, 5, 6).
    ExpectNear(TransformPoint({local.m[3][0], local.m[3][1], local.m[3][2]}, m, centre), {4, 5, 6},
               1e-4f);
    // Compared exactly: the fourth column must be precisely 0, 0, 0, 1 for later products to stay
    // affine, with no rounding left in it.
    EXPECT_EQ(local.m[0][3], 0.0f);
    EXPECT_EQ(local.m[3][3], 1.0f);
}

TEST(GeometryTest, BuildingPlacements) {
    Matrix44 m = MatrixTranslation(7, 8, 9);
    MatrixFromAxes(m, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    EXPECT_EQ(m.m[3][0], 7.0f);  // row 4 untouched
    MatrixSetTranslation(m, {1, 2, 3});
    Vec3 out;
    // The x axis was set to (0, 0, 1), so (1, 0, 0) turns into (0, 0, 1) and the translation makes
    // it (1, 2, 4).
    ExpectNear(TransformPoint({1, 0, 0}, m, out), {1, 2, 4});

    MatrixLookAlong(m, {1, 2, 3}, {1, 2, 13});
    ExpectNear(TransformPoint({1, 1, 1}, m, out), {2, 3, 4});  // looking down +z: identity axes
    // Forward becomes +x while up stays +y, so the right axis is up x forward = (0, 1, 0) x (1, 0,
    // 0) = (0, 0, -1).
    MatrixLookAlong(m, {0, 0, 0}, {5, 0, 0});
    ExpectNear({m.m[2][0], m.m[2][1], m.m[2][2]}, {1, 0, 0});
    ExpectNear({m.m[1][0], m.m[1][1], m.m[1][2]}, {0, 1, 0});
    ExpectNear({m.m[0][0], m.m[0][1], m.m[0][2]}, {0, 0, -1});

    // Repairing keeps the forward direction exactly and makes the axes orthonormal.
    Matrix44 skewed;
    MatrixFromAxes(skewed, {1, 0.2f, 0}, {0.3f, 2, 0.1f}, {0, 0, 3});
    MatrixSetTranslation(skewed, {5, 5, 5});
    MatrixOrthogonalise(skewed);
    ExpectNear({skewed.m[2][0], skewed.m[2][1], skewed.m[2][2]}, {0, 0, 1});
    Vec3 x = {skewed.m[0][0], skewed.m[0][1], skewed.m[0][2]};
    Vec3 y = {skewed.m[1][0], skewed.m[1][1], skewed.m[1][2]};
    EXPECT_NEAR(Vec3Dot(x, y), 0.0f, kEps);
    EXPECT_NEAR(Vec3Length(x), 1.0f, kEps);
    EXPECT_EQ(skewed.m[3][0], 5.0f);
}

TEST(GeometryTest, SplitScale) {
    Matrix44 unscaled, scale;
    // The scale output holds reciprocals, not the factors: 2 gives 0.5. The mirrored axis keeps
    // its sign there, so -2 gives -0.5.
    MatrixBlend(&unscaled, &scale, MatrixScaling(2, 2, -2));
    EXPECT_FLOAT_EQ(scale.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(scale.m[1][1], 0.5f);
    EXPECT_FLOAT_EQ(scale.m[2][2], -0.5f);
    EXPECT_FLOAT_EQ(scale.m[3][3], 1.0f);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(Vec3Length({unscaled.m[0][k], unscaled.m[1][k], unscaled.m[2][k]}), 1.0f, kEps);
    MatrixSplitScale(nullptr, &scale, MatrixScaling(4, 1, 1));  // either output may be absent
    EXPECT_FLOAT_EQ(scale.m[0][0], 0.25f);
}

TEST(GeometryTest, Hermite) {
    // The curve runs from time 2 to time 4, and the tangents are per unit of time. Halfway, the
    // mean (5, 10, 15) is shifted by 2 / 8 * (1, -1, 0), which gives (5.25, 9.75, 15).
    Vec3 p0 = {0, 0, 0}, p1 = {10, 20, 30}, m0 = {1, 0, 0}, m1 = {0, 1, 0}, out;
    ExpectNear(HermiteInterpolate(out, 2.0, 2.0, 4.0, p0, p1, m0, m1), p0);
    ExpectNear(HermiteInterpolate(out, 4.0, 2.0, 4.0, p0, p1, m0, m1), p1);
    // Halfway: (p0 + p1) / 2 + dt / 8 * (m0 - m1).
    ExpectNear(HermiteInterpolate(out, 3.0, 2.0, 4.0, p0, p1, m0, m1), {5.25f, 9.75f, 15});
}

TEST(GeometryTest, Planes) {
    Plane plane;
    // The order of the points decides the side the normal faces: (b - a) x (c - a) is x cross y,
    // so +z. Swapping two points would turn it round.
    plane.FromPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    ExpectNear(plane.normal, {0, 0, 1});
    EXPECT_EQ(plane.distance, 0.0f);
    EXPECT_EQ(plane.equation.c, plane.normal.z);

    plane.FromPointNormal({0, 0, 2}, {0, 0, 1});
    // -1 is the answer for a ray that never meets the plane, so it can't be read as a distance. A
    // start on the plane gives 0, which is a hit.
    EXPECT_EQ(plane.IntersectRay({0, 0, 5}, {1, 0, 0}), -1.0f);  // parallel
    EXPECT_EQ(plane.IntersectRay({3, 4, 2}, {0, 0, 1}), 0.0f);   // starting on the plane
    // The result counts lengths of the direction vector, not world units: the plane is 2 away and
    // the direction is 2 long, so the answer is 1.
    EXPECT_FLOAT_EQ(plane.IntersectRay({0, 0, 0}, {0, 0, 2}), 1.0f);
    EXPECT_FLOAT_EQ(plane.DistanceAlongNormal({9, 9, 5}), 3.0f);
    EXPECT_FLOAT_EQ(plane.DistanceAlongNormal({9, 9, -1}), -3.0f);
    Vec3 foot;
    ExpectNear(plane.ProjectPoint(foot, {9, 8, 5}), {9, 8, 2});

    // The normal need not have unit length. The plane is 2y - 4 = 0, and its point is 4 * (0, 2,
    // 0) / |n|^2 = (0, 2, 0); without the division it would be (0, 8, 0).
    plane.FromNormalDistance({0, 2, 0}, -4);
    ExpectNear(plane.point, {0, 2, 0});
    plane.Clear();
    EXPECT_EQ(plane.equation.d, 0.0f);

    struct Case {
        float offset;  // along the unit normal from the plane's point
        int expected;
    } cases[] = {{0.000005f, kPointOnPlane},
                 {0.00002f, kPointInFront},
                 {-0.00002f, kPointBehind},
                 {0, kPointOnPlane}};
    // The offsets bracket the tolerance: 0.000005 still counts as on the plane, 0.00002 no longer
    // does. The x and z of the tested points run along the plane and must not matter.
    plane.FromPointNormal({0, 0, 0}, {0, 1, 0});
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyPoint({3, c.offset, 4}, plane.point, plane), c.expected) << c.offset;
}

TEST(GeometryTest, PointInTriangleAlongDirection) {
    // The direction is z, so height has no say: (1, 1, 7) and (1, 1, 0) are both inside. (5, 5) is
    // out because x + y = 10 lies past the edge x + y = 4.
    Vec3 a = {0, 0, 0}, b = {4, 0, 0}, c = {0, 4, 0}, d = {0, 0, 1};
    struct Case {
        Vec3 o;
        bool inside;
    } cases[] = {{{1, 1, 7}, true}, {{5, 5, -3}, false}, {{-1, 1, 0}, false}, {{1, 1, 0}, true}};
    for (const Case& c2 : cases) {
        EXPECT_EQ(PointInTriangleAlongDirection(c2.o, a, b, c, d, 0.001f), c2.inside);
        EXPECT_EQ(SegmentCrossesTriangle(c2.o, a, c, b, d, 0.001f), c2.inside);  // either winding
    }
}

TEST(GeometryTest, FrustumFromMatrixFacesInwardWithClipZFromZeroToW) {
    Matrix44 view = MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    Matrix44 projection = MatrixPerspectiveFovLH(kPi / 2, 1, 1, 100);
    Frustum f;
    // The function gets a bare pointer and writes the planes through it, so the frustum must
    // already hold them.
    TriangleNormalsAndEdges(f.GetPlanes().data(), view * projection);
    for (const Plane& p : f.GetPlanes()) EXPECT_NEAR(Vec3Length(p.normal), 1.0f, kEps);
    // The near plane lies 1 in front of the eye (z = -4), the far plane at z = 95. Only the
    // normal and the distance are set: the point keeps what it held.
    auto at = [&](int i, Vec3 p) {
        return Vec3Dot(f.GetPlane(i).normal, p) + f.GetPlane(i).distance;
    };
    EXPECT_NEAR(at(Frustum::kNear, {0, 0, -4}), 0.0f, 1e-4f);
    EXPECT_NEAR(at(Frustum::kFar, {0, 0, 95}), 0.0f, 1e-3f);
    ExpectNear(f.GetPlane(Frustum::kNear).point, {0, 0, 0});

    // With radius 0 the sphere test is a point test. The field of view is 90 degrees and z = 0 is
    // 5 in front of the eye, so the view reaches 5 to each side there: 4.9 is seen and 20 is not.
    struct Case {
        Vec3 centre;
        bool visible;
    } cases[] = {{{0, 0, 0}, true},    {{0, 0, -4.5f}, false}, {{0, 0, 96}, false},
                 {{20, 0, 0}, false},  {{-20, 0, 0}, false},   {{0, 20, 0}, false},
                 {{0, -20, 0}, false}, {{4.9f, 0, 0}, true}};
    for (const Case& c : cases) EXPECT_EQ(f.TestSphere(c.centre, 0), c.visible);
}

TEST(GeometryTest, FrustumTests) {
    Frustum f = BoxFrustum();
    // A sphere touching the near plane from behind counts as visible; a hair further does not.
    EXPECT_TRUE(f.TestSphere({0, 0, 0.5f}, 0.5f));
    // The distance to the near plane is 0.4999 - 1 = -0.5001, just below -radius. In the check
    // above it is exactly -0.5, a value that float holds without rounding.
    EXPECT_FALSE(f.TestSphere({0, 0, 0.4999f}, 0.5f));

    // Classification gives 0 for outside, 1 for wholly inside and 2 for straddling, so a non-zero
    // result alone does not mean fully inside.
    struct BoxCase {
        Vec3 minimum, maximum;
        bool visible;
        int classified;
    } boxes[] = {
        {{-1, -1, 2}, {1, 1, 3}, true, 1},       // inside
        {{4, -1, 2}, {6, 1, 3}, true, 2},        // straddling a side plane
        {{6, -1, 2}, {8, 1, 3}, false, 0},       // beyond a side plane
        {{-1, -1, -3}, {1, 1, 0.5f}, false, 0},  // behind the near plane
    };
    for (const BoxCase& c : boxes) {
        EXPECT_EQ(f.TestBox(c.minimum, c.maximum), c.visible);
        EXPECT_EQ(f.ClassifyBox(c.minimum, c.maximum, nullptr), c.classified);
    }
    // The matrix moves the box before the test: x from -11 to -9 becomes -1 to 1. Unmoved, the box
    // would lie beyond the left plane at -5.
    Matrix44 shift = MatrixTranslation(10, 0, 0);
    EXPECT_EQ(f.ClassifyBox({-11, -1, 2}, {-9, 1, 3}, &shift), 1);

    struct SphereCase {
        Vec3 centre;
        float radius;
        int classified;
    } spheres[] = {{{0, 0, 5}, 1, 1}, {{0, 0, 1.5f}, 1, 2}, {{0, 0, -1}, 1, 0}};
    for (const SphereCase& c : spheres)
        EXPECT_EQ(f.ClassifySphere(c.centre, c.radius), c.classified);

    EXPECT_EQ(f.ClassifyCube({0, 0, 5}, 1), 1);
    EXPECT_EQ(f.ClassifyCube({5, 0, 5}, 1), 2);
    EXPECT_EQ(f.ClassifyCube({0, 0, 0}, 0.5f), 0);  // touching the near plane: not strictly in
    // The size is half an edge, so this cube starts at x = 4.9 and crosses the plane at 5. The
    // next one starts at 5 and only touches, which for cubes counts as outside, unlike for
    // spheres.
    EXPECT_TRUE(f.TestCube({5.9f, 0, 5}, 1));
    EXPECT_FALSE(f.TestCube({6, 0, 5}, 1));

    Frustum forward;
    for (int i = 0; i < Frustum::kPlaneCount; ++i)
        forward.GetPlane(i).FromNormalDistance({0.1f * (i - 2), 0, 1}, 0);
    EXPECT_TRUE(forward.TestDirection({0, 0, 1}));
    EXPECT_FALSE(forward.TestDirection({0, 0, -1}));

    Vec3 centre;
    float radius = 0;
    // This changes the near plane of f, which no longer matches the box from here on, so checks
    // that rely on the box belong above. The expected radius is the distance from (0, 0, 5.5) to
    // (9, 9, 9).
    f.GetPlane(Frustum::kNear).distance = 1;  // n = 1, f = 10: L = 9, mid = 5.5
    Vec3 at = {0, 0, 0};
    f.ComputeBoundingSphere(MatrixIdentity(), &at, centre, radius);
    ExpectNear(centre, {0, 0, 5.5f});
    EXPECT_NEAR(radius, std::sqrt(3.5f * 3.5f + 2 * 81.0f), 1e-3f);
}

TEST(GeometryTest, ShortPlaneListsAreNotOverrun) {
    // Only two planes exist here, so a loop that ran to kPlaneCount would read past the end of the
    // list.
    Frustum two(2);
    two.GetPlane(0).FromNormalDistance({0, 0, 1}, 0);
    two.GetPlane(1).FromNormalDistance({0, 0, -1}, 10);
    EXPECT_TRUE(two.TestSphere({0, 0, 5}, 0));
    EXPECT_FALSE(two.TestSphere({0, 0, 11}, 0));
}

TEST(GeometryTest, QuadAgainstPlanes) {
    Frustum f = BoxFrustum();
    const std::vector<Plane>& planes = f.GetPlanes();
    Vec3 inside[4] = {{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}};
    Vec3 straddling[4] = {{-1, -1, 5}, {9, -1, 5}, {9, 1, 5}, {-1, 1, 5}};
    Vec3 behindNear[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    EXPECT_EQ(ClassifyQuadAgainstPlanes(planes, inside, nullptr), 1);
    EXPECT_EQ(ClassifyQuadAgainstPlanes(planes, straddling, nullptr), 2);
    // All four corners are at z = 0, a distance of -1 from the near plane. One plane with the
    // whole quad behind it is enough for 0.
    EXPECT_EQ(TransformOrientedBox(planes, behindNear, nullptr), 0);  // other planes hold it
    Matrix44 push = MatrixTranslation(0, 0, 5);
    EXPECT_EQ(ClassifyQuadAgainstPlanes(planes, behindNear, &push), 1);
    EXPECT_EQ(f.ClassifyQuad(straddling, nullptr), 2);
    // With no planes nothing can reject the quad, so it counts as inside; the direction test below
    // treats an empty list the same way.
    EXPECT_EQ(ClassifyQuadAgainstPlanes({}, inside, nullptr), 1);

    // The direction has to be in front of all the planes, and the far plane's normal (0, 0, -1)
    // gives -1 against it.
    EXPECT_FALSE(DirectionInFrontOfPlanes(planes, {0, 0, 1}));
    EXPECT_TRUE(DirectionInFrontOfPlanes({}, {0, 0, 1}));
}

TEST(GeometryTest, BoxesSpheresAndSegments) {
    EXPECT_TRUE(BoxesOverlap({0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 1, 1}));  // touching overlaps
    EXPECT_FALSE(BoxesOverlap({0, 0, 0}, {1, 1, 1}, {1.1f, 0, 0}, {2, 1, 1}));
    EXPECT_TRUE(PointInBox({1, 1, 1}, {0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(PointInBox({1, 1, 1.01f}, {0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(SpheresOverlap({0, 0, 0}, 1, {2, 0, 0}, 1));  // touching does not overlap
    EXPECT_TRUE(SpheresOverlap({0, 0, 0}, 1, {1.9f, 0, 0}, 1));
    // The limit fits a ball with the segment as its diameter: (1, 1, 0) is exactly 1 from the
    // middle and counts, while 1.1 away does not.
    EXPECT_TRUE(PointBetween({0, 0, 0}, {2, 0, 0}, {1, 1, 0}));
    EXPECT_FALSE(PointBetween({0, 0, 0}, {2, 0, 0}, {1, 1.1f, 0}));

    struct SegmentCase {
        Vec3 p, closest;
        int inside;
    } segments[] = {
        {{-3, 1, 0}, {0, 0, 0}, 0}, {{7, 1, 0}, {4, 0, 0}, 0}, {{1, 5, 0}, {1, 0, 0}, 1}};
    for (const SegmentCase& c : segments) {
        Vec3 out;
        // Starts at a value that is neither answer, so a call that forgets to set it fails. 1
        // means the perpendicular foot falls within the segment, 0 that the result was clamped to
        // an end.
        int inside = -1;
        ExpectNear(ClosestPointOnSegment(out, {0, 0, 0}, {4, 0, 0}, c.p, inside), c.closest);
        EXPECT_EQ(inside, c.inside);
    }

    // Nearest to a point beside edge b->c, then to the corner a.
    Vec3 a = {0, 0, 0}, b = {4, 0, 0}, c = {0, 4, 0}, out, start, end;
    int inside = -1;
    ClosestPointOnTriangleEdges(out, a, b, c, {3, 3, 0}, start, end, inside);
    ExpectNear(out, {2, 2, 0});
    EXPECT_EQ(inside, 1);
    ExpectNear(start, b);
    ExpectNear(end, c);
    // Edges a->b and c->a both reach the corner a at the same distance, and a->b is expected to
    // win. Changing the edge order or how ties are compared would change start and end.
    ClosestPointOnTriangleEdges(out, a, b, c, {-1, -1, 0}, start, end, inside);
    ExpectNear(out, a);
    EXPECT_EQ(inside, 0);
    ExpectNear(start, c);  // the vertex off the winning edge a->b, then its end
    ExpectNear(end, b);

    // Set to something other than 0 to show that a miss still resets it.
    float t = 5;
    EXPECT_FALSE(RayPlaneIntersect({0, 0, 0}, {1, 0, 0}, {0, 0, 3}, {0, 0, 1}, t));
    EXPECT_EQ(t, 0.0f);
    // A plane behind the start is still a hit: from z = 5 to z = 3 along +z gives t = -2. A caller
    // that wants only hits ahead has to check the sign.
    EXPECT_TRUE(RayPlaneIntersect({0, 0, 5}, {0, 0, 1}, {0, 0, 3}, {0, 0, 1}, t));
    EXPECT_FLOAT_EQ(t, -2.0f);
    // The nearer crossing is reported: the centre is 5 away and the radius 1, so 4.
    EXPECT_TRUE(RaySphereIntersect({0, 0, 0}, {1, 0, 0}, {5, 0, 0}, 1, t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_FALSE(RaySphereIntersect({0, 0, 0}, {1, 0, 0}, {5, 2, 0}, 1, t));

    const float angle = kPi / 6;
    EXPECT_TRUE(SphereTouchesCone({0, 0, 0}, {0, 0, 1}, angle, {0, 0, 10}, 1));
    EXPECT_FALSE(SphereTouchesCone({0, 0, 0}, {0, 0, 1}, angle, {20, 0, 10}, 1));
    // The centre is 0.5 behind the apex, but radius 1 still covers the apex. At 3 behind, the
    // sphere falls short of it.
    EXPECT_TRUE(SphereTouchesCone({0, 0, 0}, {0, 0, 1}, angle, {0, 0, -0.5f}, 1));
    EXPECT_FALSE(SphereTouchesCone({0, 0, 0}, {0, 0, 1}, angle, {0, 0, -3}, 1));
}

TEST(GeometryTest, TriangleAgainstBox) {
    Vec3 minimum = {0, 0, 0}, maximum = {2, 2, 2};
    // The large triangle has no vertex in the box and no edge through it: at y = 0 its sides are
    // near x = -6.7 and 6.7. Only its interior meets the box, so testing vertices and edges alone
    // would miss it.
    struct Case {
        const char* what;
        Vec3 a, b, c;
        bool crosses;
    } cases[] = {
        {"a vertex inside", {1, 1, 1}, {5, 5, 5}, {5, 6, 5}, true},
        {"all beyond one face", {3, 0, 0}, {4, 2, 0}, {3, 2, 2}, false},
        {"an edge through the box", {-1, 1, 1}, {3, 1, 1}, {3, 9, 9}, true},
        {"a large triangle cutting the box", {-10, -10, 1}, {10, -10, 1}, {0, 20, 1}, true},
        {"beside a corner", {2.9f, 2.9f, -1}, {2.9f, 2.9f, 3}, {4, 4, 1}, false},
        {"a diagonal through a skewed face", {-5, 1, 8}, {7, 1, -4}, {1, 9, 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriangleCrossesBox(minimum, maximum, c.a, c.b, c.c), c.crosses) << c.what;
    // The cube has unit edges and is centred on the origin, so 0.6 is past a face at 0.5, and two
    // faces give two bits. The edge and corner codes number their bits separately, so bit 1 means
    // something else in each.
    EXPECT_EQ(CubeFaceOutcode(0.6f, -0.6f, 0), 1u | 8u);
    EXPECT_EQ(CubeEdgeOutcode(0.6f, 0.6f, 0), 1u);
    EXPECT_EQ(CubeCornerOutcode(0.6f, 0.6f, 0.6f), 1u);
}

TEST(GeometryTest, ScreenGridAndAngles) {
    float x = 600, y = 100;
    // The middle of the screen is the origin and y points up: (600 - 400) / 400 = 0.5 and (300 -
    // 100) / 300 = 2/3.
    ScreenToUnit(x, y, 800, 600);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 2.0f / 3);
    // The way back takes half the screen size, 400 by 300, where ScreenToUnit took the full size.
    UnitToScreen(x, y, 400, 300);
    EXPECT_FLOAT_EQ(x, 600);
    EXPECT_FLOAT_EQ(y, 100);
    Vec3 point;
    EXPECT_FLOAT_EQ(ScreenToUnitPoint(point, 400, 300, 800, 600).z, 1.12f);

    float whole = 0;
    // Both parts keep the sign: -2.75 splits into -2 and -0.75, not into -3 and 0.25.
    EXPECT_FLOAT_EQ(SplitFloat(-2.75f, &whole), -0.75f);
    EXPECT_EQ(whole, -2.0f);

    Vec3 v = {2.7f, -2.7f, 0.4f};
    SnapToGrid(v, 1);
    ExpectNear(v, {2, -2, 0});  // toward zero

    // Yaws beyond a quarter turn need the right quadrant, not just a ratio. With a quarter-turn
    // roll cos(roll) is almost 0, so a formula that divides by it would break down.
    struct Angles {
        float pitch, yaw, roll;
    } angles[] = {{0.3f, 0.5f, 0.2f},    {-0.6f, 2.5f, -1.0f},      {0, -3.0f, 0},
                  {0, -2.997f, kPi / 2}, {0.4f, -2.997f, -kPi / 2},  // rolled a quarter turn
                  {0.4f, 1.0f, kPi / 2}};
    for (const Angles& a : angles) {
        Vec3 out;
        // The matrix is built from yaw, pitch, roll, but the angles come back as pitch, yaw, roll.
        MatrixToAngles(out, MatrixRotationYawPitchRoll(a.yaw, a.pitch, a.roll));
        ExpectNear(out, {a.pitch, a.yaw, a.roll}, 1e-4f);
    }

    Matrix44 out;
    float l1 = 0, l2 = 0, l3 = 0;
    // The result tells whether the axes needed normalising: unit axes give false, a scale of 2
    // gives true. A length that isn't wanted may be null, and the translation is carried over.
    EXPECT_FALSE(MatrixNormaliseAxes(MatrixTranslation(1, 2, 3), out, &l1, &l2, &l3));
    EXPECT_TRUE(MatrixNormaliseAxes(MatrixScaling(2, 1, 1) * MatrixTranslation(1, 2, 3), out, &l1,
                                    nullptr, &l3));
    EXPECT_FLOAT_EQ(l1, 2.0f);
    EXPECT_FLOAT_EQ(out.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(out.m[3][2], 3.0f);
}

}  // namespace

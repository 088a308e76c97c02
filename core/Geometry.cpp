/*
 * Moves points into and out of matrix spaces, builds planes and view frustums, and tests points,
 * boxes, spheres, triangles and rays against each other. Matrices are used with row vectors: rows
 * 0 to 2 hold the axes and row 3 the position. A plane's front is where dot(normal, p) + distance
 * is positive, and frustum planes face inwards, so a negative distance means outside. The
 * transforms finish their result in a local before writing it, so the output may be one of the
 * inputs.
 */
#include "core/Geometry.h"

#include <cmath>

namespace {

Vec3 Axis(const Matrix44& m, int k) {
    return {m.m[k][0], m.m[k][1], m.m[k][2]};
}

void SetAxis(Matrix44& m, int k, const Vec3& v) {
    m.m[k][0] = v.x;
    m.m[k][1] = v.y;
    m.m[k][2] = v.z;
}

float Component(const Vec3& v, int k) {
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

float SignedDistance(const Plane& plane, const Vec3& p) {
    return Vec3Dot(plane.normal, p) + plane.distance;
}

// Bit 0 of the index picks x, bit 1 y and bit 2 z, a set bit taking the maximum: corner 5 is
// (maximum.x, minimum.y, maximum.z).
void BoxCorners(const Vec3& minimum, const Vec3& maximum, Vec3 corners[8]) {
    for (int i = 0; i < 8; ++i)
        corners[i] = {(i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                      (i & 4) ? maximum.z : minimum.z};
}

// 0 at the first plane with no point inside; 1 when every plane had every point inside; else 2.
template <class Inside>
int ClassifyPoints(const Plane* planes, size_t planeCount, const Vec3* points, int pointCount,
                   Inside inside) {
    // Stays true when there are no planes at all, so an empty set answers 1.
    bool allInside = true;
    for (size_t i = 0; i < planeCount; ++i) {
        int count = 0;
        for (int k = 0; k < pointCount; ++k)
            if (inside(SignedDistance(planes[i], points[k]))) ++count;
        // One plane with all the points outside settles the matter. Points that are outside
        // different planes still give 2, even when the shape between them misses the volume.
        if (count == 0) return 0;
        if (count != pointCount) allInside = false;
    }
    return allInside ? 1 : 2;
}

}  // namespace

// ---- Transforms -----------------------------------------------------------------------------
Vec3& TransformPoint(const Vec3& p, const Matrix44& m, Vec3& out) {
    Vec3 r = Axis(m, 0) * p.x + Axis(m, 1) * p.y + Axis(m, 2) * p.z + Axis(m, 3);
    return out = r;
}

Vec3& TransformVector(const Vec3& v, const Matrix44& m, Vec3& out) {
    Vec3 r = Axis(m, 0) * v.x + Axis(m, 1) * v.y + Axis(m, 2) * v.z;
    return out = r;
}

// Undoes rotation and scale without a matrix inverse, which holds while the three axes are
// perpendicular and none has length zero. Dividing by the squared length removes the scale twice,
// once for the axis in the dot product and once for the scale itself: axis (2, 0, 0) and v (6, 0,
// 0) give 12 / 4 = 3.
Vec3& InverseTransformVectorScaled(const Vec3& v, const Matrix44& m, Vec3& out) {
    Vec3 a1 = Axis(m, 0), a2 = Axis(m, 1), a3 = Axis(m, 2);
    Vec3 r = {Vec3Dot(v, a1) / Vec3Dot(a1, a1), Vec3Dot(v, a2) / Vec3Dot(a2, a2),
              Vec3Dot(v, a3) / Vec3Dot(a3, a3)};
    return out = r;
}

Vec3& InverseTransformPoint(const Vec3& p, const Matrix44& m, Vec3& out) {
    return InverseTransformVectorScaled(p - Axis(m, 3), m, out);
}

Matrix44& MatrixFromAxes(Matrix44& out, const Vec3& x, const Vec3& y, const Vec3& z) {
    const Vec3 axes[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        SetAxis(out, k, axes[k]);
        out.m[k][3] = 0;
    }
    return out;
}

Matrix44& MatrixSetTranslation(Matrix44& out, const Vec3& position) {
    SetAxis(out, 3, position);
    out.m[3][3] = 1;
    return out;
}

// Builds a frame at from whose third axis points to to, with world y as the up hint. The two
// points must differ in x or z: straight up or down, right has length zero and the division fails.
// A target at from + (0, 0, 5) gives the axes (1, 0, 0), (0, 1, 0) and (0, 0, 1).
void MatrixLookAlong(Matrix44& out, const Vec3& from, const Vec3& to) {
    Vec3 delta = to - from;
    Vec3 forward = delta / Vec3Length(delta);
    Vec3 right = {forward.z, 0, -forward.x};  // world up x forward
    right = right / Vec3Length(right);
    Vec3 up = Vec3Cross(forward, right);
    Matrix44 m;
    MatrixFromAxes(m, right, up, forward);
    MatrixSetTranslation(m, from);
    out = m;
}

// Forward keeps its direction, up is only a hint and the old right axis is ignored, so a mirrored
// matrix comes out unmirrored. Scale is lost; the position and the fourth column stay.
void MatrixOrthogonalise(Matrix44& m) {
    Vec3 forward = Vec3Normalize(Axis(m, 2));
    Vec3 right = Vec3Normalize(Vec3Cross(Axis(m, 1), forward));
    Vec3 up = Vec3Cross(forward, right);
    SetAxis(m, 0, right);
    SetAxis(m, 1, up);
    SetAxis(m, 2, forward);
}

// Stores each axis divided by its squared length, so that InverseTransformPointPrepared needs dot
// products and no divisions: axis (2, 0, 0) is kept as (0.5, 0, 0), and an offset of (6, 0, 0)
// gives 3. The fourth column is not written, so the result is meant for that function and not for
// an ordinary transform.
void MatrixPrepareInverse(Matrix44& prepared, const Matrix44& m) {
    Vec3 axes[3] = {Axis(m, 0), Axis(m, 1), Axis(m, 2)};
    Vec3 position = Axis(m, 3);
    for (int k = 0; k < 3; ++k) SetAxis(prepared, k, axes[k] / Vec3Dot(axes[k], axes[k]));
    SetAxis(prepared, 3, position);
}

Vec3& InverseTransformPointPrepared(const Matrix44& prepared, const Vec3& p, Vec3& out) {
    Vec3 q = p - Axis(prepared, 3);
    Vec3 r = {Vec3Dot(q, Axis(prepared, 0)), Vec3Dot(q, Axis(prepared, 1)),
              Vec3Dot(q, Axis(prepared, 2))};
    return out = r;
}

// The box is a matrix whose rows are its axes and centre. The axes go through as directions,
// without m's position, and the centre goes through as a point.
void InverseTransformBox(const Matrix44& box, const Matrix44& m, Matrix44& out) {
    Matrix44 r;
    for (int k = 0; k < 3; ++k) {
        Vec3 axis;
        InverseTransformVectorScaled(Axis(box, k), m, axis);
        SetAxis(r, k, axis);
        r.m[k][3] = 0;
    }
    Vec3 centre;
    InverseTransformPoint(Axis(box, 3), m, centre);
    MatrixSetTranslation(r, centre);
    out = r;
}

void MatrixSplitScale(Matrix44* unscaled, Matrix44* scale, const Matrix44& m) {
    Vec3 columns[3];
    for (int k = 0; k < 3; ++k) columns[k] = {m.m[0][k], m.m[1][k], m.m[2][k]};
    Matrix44 s;
    for (int k = 0; k < 3; ++k) s.m[k][k] = 1.0f / Vec3Length(columns[k]);
    if (Vec3Dot(Vec3Cross(columns[0], columns[1]), columns[2]) < 0) s.m[2][2] = -s.m[2][2];
    if (unscaled) *unscaled = MatrixMultiply(s, m);
    if (scale) *scale = s;
}

// A cubic curve through p0 at t0 and p1 at t1, with tangents m0 and m1 per unit of t, hence the
// factor dt on their weights. Halfway with dt = 2 the weights are 0.5, 0.5, 0.25 and -0.25. The
// times t0 and t1 must differ; t is not clamped, so outside them the curve runs on.
Vec3& HermiteInterpolate(Vec3& out, double t, double t0, double t1, const Vec3& p0, const Vec3& p1,
                         const Vec3& m0, const Vec3& m1) {
    double dt = t1 - t0;
    double s = (t - t0) / dt;
    double s2 = s * s, s3 = s2 * s;
    double h00 = 2 * s3 - 3 * s2 + 1;
    double h01 = 1 - h00;
    double h10 = (s3 - 2 * s2 + s) * dt;
    double h11 = (s3 - s2) * dt;
    auto blend = [&](float a, float b, float ta, float tb) {
        return static_cast<float>(h00 * a + h01 * b + h10 * ta + h11 * tb);
    };
    Vec3 r = {blend(p0.x, p1.x, m0.x, m1.x), blend(p0.y, p1.y, m0.y, m1.y),
              blend(p0.z, p1.z, m0.z, m1.z)};
    return out = r;
}

// ---- Planes ---------------------------------------------------------------------------------
void Plane::FromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    // The order of the points decides the front: (0, 0, 0), (1, 0, 0), (0, 1, 0) give the normal
    // (0, 0, 1). Points on one line span no plane.
    Vec3 n = Vec3Normalize(Vec3Cross(p1 - p0, p2 - p0));
    FromPointNormal(p0, n);
}

void Plane::FromPointNormal(const Vec3& p, const Vec3& n) {
    normal = n;
    point = p;
    // Makes dot(normal, x) + distance zero on the plane: the point (0, 5, 0) with the normal (0,
    // 1, 0) gives -5.
    distance = -Vec3Dot(p, n);
    equation = {n.x, n.y, n.z, distance};
}

Plane& Plane::FromNormalDistance(const Vec3& n, float d) {
    normal = n;
    distance = d;
    equation = {n.x, n.y, n.z, d};
    // A point on the plane is found on the first coordinate axis that the normal has a part in:
    // normal (0, 2, 0) with d = -6 gives (0, 3, 0). A zero normal has no such axis.
    if (n.x != 0)
        point = {-d / n.x, 0, 0};
    else if (n.y != 0)
        point = {0, -d / n.y, 0};
    else if (n.z != 0)
        point = {0, 0, -d / n.z};
    else
        point = {};
    return *this;
}

// The result counts in lengths of direction, negative for a plane behind the origin. It is worked
// out from point and not from distance, so the two have to describe the same plane. A parallel ray
// gives -1, a value that a plane one length behind gives as well.
float Plane::IntersectRay(const Vec3& origin, const Vec3& direction) const {
    float facing = Vec3Dot(normal, direction);
    if (facing == 0.0f) return -1.0f;
    return -(Vec3Dot(normal, origin) - Vec3Dot(normal, point)) / facing;
}

float Plane::DistanceAlongNormal(const Vec3& p) const {
    // Going against the normal turns the sign round: a point in front gets a positive result. For
    // the plane y = 5, the point (0, 7, 0) gives 2, and ProjectPoint steps back by that much to
    // (0, 5, 0).
    return IntersectRay(p, -normal);
}

Vec3& Plane::ProjectPoint(Vec3& out, const Vec3& p) const {
    Vec3 r = p - normal * DistanceAlongNormal(p);
    return out = r;
}

int ClassifyPoint(const Vec3& p, const Vec3& c, const Plane& plane) {
    // c stands for a point on the plane; the plane's own point and distance are not looked at. A
    // negative value means that p lies further along the normal than c.
    float s = Vec3Dot(c - p, plane.normal);
    if (s < -0.00001f) return kPointInFront;
    if (s > 0.00001f) return kPointBehind;
    return kPointOnPlane;
}

// Lays a plane through each edge and the direction d and asks on which side of it o lies. Only a
// mixture of sides rejects the point, so both windings of the triangle are accepted.
bool PointInTriangleAlongDirection(const Vec3& o, const Vec3& a, const Vec3& b, const Vec3& c,
                                   const Vec3& d, float e) {
    const Vec3* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    int positive = 0, negative = 0;
    for (auto& edge : edges) {
        const Vec3& s = *edge[0];
        Vec3 n = Vec3Cross(*edge[1] - s, d);
        float side = Vec3Dot(n, o) - Vec3Dot(n, s);
        if (side > e) ++positive;
        if (side < e) ++negative;
    }
    return !(positive > 0 && negative > 0);
}

// ---- Frustum --------------------------------------------------------------------------------
Frustum::Frustum(int count) {
    m_Planes.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i) m_Planes.emplace_back();
}

// The tests below look at the first kPlaneCount planes at most. A frustum with no planes rejects
// nothing.
size_t Frustum::TestedCount() const {
    return m_Planes.size() < kPlaneCount ? m_Planes.size() : size_t(kPlaneCount);
}

void Frustum::SetFromMatrix(const Matrix44& viewProjection) {
    if (m_Planes.size() < kPlaneCount) m_Planes.resize(kPlaneCount);
    FrustumFromMatrix(m_Planes.data(), viewProjection);
}

// Writes kPlaneCount planes, so the array needs room for that many. A point transforms to clip
// values by dot products with the matrix columns, and the planes restate the conditions 0 <= z <=
// w, -w <= x <= w and -w <= y <= w. Only normal and distance are set; point and equation keep what
// they held.
Plane* FrustumFromMatrix(Plane* planes, const Matrix44& v) {
    const auto& m = v.m;
    auto column = [&](int c) { return Vec4{m[0][c], m[1][c], m[2][c], m[3][c]}; };
    Vec4 c1 = column(0), c2 = column(1), c3 = column(2), c4 = column(3);
    const Vec4 equations[Frustum::kPlaneCount] = {c3, c4 - c3, c4 + c1, c4 - c1, c4 - c2, c4 + c2};
    for (int i = 0; i < Frustum::kPlaneCount; ++i) {
        const Vec4& q = equations[i];
        Vec3 n = {q.x, q.y, q.z};
        float length = Vec3Length(n);
        // Divided by the same length as the normal, so that signed distances come out in world
        // units and can be compared with a radius.
        planes[i].distance = length > 0 ? q.w / length : q.w;
        planes[i].normal = Vec3Normalize(n);
    }
    return planes;
}

// Rejects a sphere that lies wholly behind one plane. One that is outside near a corner of the
// volume, yet behind no single plane by its full radius, still passes.
bool Frustum::TestSphere(const Vec3& centre, float radius) const {
    for (size_t i = 0; i < TestedCount(); ++i)
        if (SignedDistance(m_Planes[i], centre) < -radius) return false;
    return true;
}

bool Frustum::TestBox(const Vec3& minimum, const Vec3& maximum) const {
    for (size_t i = 0; i < TestedCount(); ++i) {
        const Vec3& n = m_Planes[i].normal;
        // The corner furthest along the normal: if even that one is behind the plane, the whole
        // box is. A normal of (1, 0, 0) picks maximum.x.
        Vec3 corner = {n.x > 0 ? maximum.x : minimum.x, n.y > 0 ? maximum.y : minimum.y,
                       n.z > 0 ? maximum.z : minimum.z};
        if (SignedDistance(m_Planes[i], corner) < 0) return false;
    }
    return true;
}

int Frustum::ClassifyCube(const Vec3& centre, float halfSize) const {
    Vec3 corners[8];
    Vec3 half = {halfSize, halfSize, halfSize};
    BoxCorners(centre - half, centre + half, corners);
    // A corner exactly on a plane counts as outside here, while ClassifyBox and ClassifyQuad count
    // it as inside.
    return ClassifyPoints(m_Planes.data(), TestedCount(), corners, 8,
                          [](float s) { return s > 0; });
}

// Gives the same verdict as a nonzero ClassifyCube, but leaves each plane at the first corner in
// front of it.
bool Frustum::TestCube(const Vec3& centre, float halfSize) const {
    Vec3 corners[8];
    Vec3 half = {halfSize, halfSize, halfSize};
    BoxCorners(centre - half, centre + half, corners);
    for (size_t i = 0; i < TestedCount(); ++i) {
        bool passed = false;
        for (const Vec3& corner : corners)
            if (SignedDistance(m_Planes[i], corner) > 0) {
                passed = true;
                break;
            }
        if (!passed) return false;
    }
    return true;
}

bool Frustum::TestDirection(const Vec3& direction) const {
    for (size_t i = 0; i < TestedCount(); ++i)
        if (Vec3Dot(m_Planes[i].normal, direction) < 0) return false;
    return true;
}

int Frustum::ClassifySphere(const Vec3& centre, float radius) const {
    for (size_t i = 0; i < TestedCount(); ++i) {
        float s = SignedDistance(m_Planes[i], centre);
        if (s < -radius) return 0;
        // The first plane that cuts the sphere decides for 2; the planes after it are not asked.
        if (std::fabs(s) < radius) return 2;
    }
    return 1;
}

// The matrix, when given, takes the box into the space of the planes; null means that it is there
// already. All eight corners are moved, since a turned box no longer has its extremes at minimum
// and maximum.
int Frustum::ClassifyBox(const Vec3& minimum, const Vec3& maximum, const Matrix44* m) const {
    Vec3 corners[8];
    BoxCorners(minimum, maximum, corners);
    if (m)
        for (Vec3& corner : corners) corner = Vec3TransformCoord(corner, *m);
    return ClassifyPoints(m_Planes.data(), TestedCount(), corners, 8,
                          [](float s) { return s >= 0; });
}

int Frustum::ClassifyQuad(const Vec3 quad[4], const Matrix44* m) const {
    Vec3 points[4];
    for (int k = 0; k < 4; ++k) {
        if (m)
            TransformPoint(quad[k], *m, points[k]);
        else
            points[k] = quad[k];
    }
    return ClassifyPoints(m_Planes.data(), TestedCount(), points, 4,
                          [](float s) { return s >= 0; });
}

void Frustum::ComputeBoundingSphere(const Matrix44& m, const Vec3* position, Vec3& centre,
                                    float& radius) const {
    // With fewer than two planes nothing is written, and the caller's centre and radius stay as
    // they were.
    if (TestedCount() < 2) return;
    float n = m_Planes[kNear].distance, f = m_Planes[kFar].distance;
    float length = f - n;
    float mid = n + length / 2;
    float k = std::tan(static_cast<float>(kPi / 4));
    Vec3 from = position ? *position : Axis(m, 3);
    centre = from + Axis(m, 2) * mid;
    radius = std::sqrt((mid - length) * (mid - length) + 2 * (k * length) * (k * length));
}

int ClassifyQuadAgainstPlanes(const std::vector<Plane>& planes, const Vec3 quad[4],
                              const Matrix44* m) {
    Vec3 points[4];
    for (int k = 0; k < 4; ++k) {
        if (m)
            TransformPoint(quad[k], *m, points[k]);
        else
            points[k] = quad[k];
    }
    // Uses the whole list, without the frustum's limit on planes. An empty list gives 1.
    return ClassifyPoints(planes.data(), planes.size(), points, 4, [](float s) { return s >= 0; });
}

bool DirectionInFrontOfPlanes(const std::vector<Plane>& planes, const Vec3& d) {
    // A direction parallel to a plane does not count as in front of it. An empty list gives true.
    for (const Plane& plane : planes)
        if (Vec3Dot(plane.normal, d) <= 0) return false;
    return true;
}

// ---- Boxes, spheres, segments ---------------------------------------------------------------
bool BoxesOverlap(const Vec3& minA, const Vec3& maxA, const Vec3& minB, const Vec3& maxB) {
    return maxA.x >= minB.x && minA.x <= maxB.x && maxA.y >= minB.y && minA.y <= maxB.y &&
           maxA.z >= minB.z && minA.z <= maxB.z;
}

bool PointInBox(const Vec3& p, const Vec3& minimum, const Vec3& maximum) {
    return minimum.x <= p.x && p.x <= maximum.x && minimum.y <= p.y && p.y <= maximum.y &&
           minimum.z <= p.z && p.z <= maximum.z;
}

// True inside the ball that has a and b at the ends of a diameter, so c need not lie on the line.
// For a = (0, 0, 0) and b = (4, 0, 0), c = (2, 1, 0) gives -3 and passes, while c = (2, 3, 0)
// gives 5 and fails.
bool PointBetween(const Vec3& a, const Vec3& b, const Vec3& c) {
    return Vec3Dot(a - c, b - c) <= 0;
}

// The direction has length 1, so t is a distance from a. On the segment from (0, 0, 0) to (4, 0,
// 0), p = (1, 3, 0) gives t = 1 and the point (1, 0, 0) with inside 1; p = (6, 0, 0) gives t = 6,
// past the length 4, so b with inside 0. Landing exactly on an end still counts as inside.
Vec3& ClosestPointOnSegment(Vec3& out, const Vec3& a, const Vec3& b, const Vec3& p, int& inside) {
    Vec3 direction = Vec3Normalize(b - a);
    float t = Vec3Dot(p - a, direction);
    inside = 0;
    if (t < 0) return out = a;
    if (t > Vec3Length(b - a)) return out = b;
    inside = 1;
    return out = a + direction * t;
}

Vec3& ClosestPointOnSegment(Vec3& out, const Vec3& a, const Vec3& b, const Vec3& p) {
    int inside;
    return ClosestPointOnSegment(out, a, b, p, inside);
}

Vec3& ClosestPointOnTriangleEdges(Vec3& out, const Vec3& a, const Vec3& b, const Vec3& c,
                                  const Vec3& p, Vec3& edgeStart, Vec3& edgeEnd, int& inside) {
    // Each edge with the vertex off it: reported when the nearest point is an end point.
    const Vec3 edges[3][3] = {{a, b, c}, {b, c, a}, {c, a, b}};
    int best = -1;
    float bestDistance = 0;
    Vec3 bestPoint;
    int bestInside = 0;
    for (int i = 0; i < 3; ++i) {
        Vec3 point;
        int flag;
        ClosestPointOnSegment(point, edges[i][0], edges[i][1], p, flag);
        float distance = Vec3LengthSq(point - p);
        // Squared distances are enough for the comparison. On a tie the earlier edge stays, so a
        // point nearest to the shared vertex b is credited to the edge from a to b.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            bestPoint = point;
            bestInside = flag;
        }
    }
    // Copied before the outputs are written, so that writing one output cannot change what the
    // next one takes.
    const Vec3 start = bestInside ? edges[best][0] : edges[best][2];
    const Vec3 end = edges[best][1];
    edgeStart = start;
    edgeEnd = end;
    inside = bestInside;
    return out = bestPoint;
}

// t counts in lengths of d: from the origin along (0, 0, 2) to the plane z = 6 it is 6 / 2 = 3. A
// plane behind the origin still returns true, with a negative t.
bool RayPlaneIntersect(const Vec3& o, const Vec3& d, const Vec3& q, const Vec3& n, float& t) {
    t = 0;
    float facing = Vec3Dot(d, n);
    if (facing == 0.0f) return false;
    t = Vec3Dot(q - o, n) / facing;
    return true;
}

// Needs a d of length 1. p is the distance along the ray to its closest approach, and the bracket
// is the squared distance by which it misses the centre. With the origin at zero, d = (0, 0, 1), c
// = (0, 3, 10) and r = 5, disc is 25 - 9 = 16 and t is 10 - 4 = 6. The nearer crossing is
// returned, negative when the origin is inside the sphere or past it.
bool RaySphereIntersect(const Vec3& o, const Vec3& d, const Vec3& c, float r, float& t) {
    Vec3 v = c - o;
    float p = Vec3Dot(v, d);
    float disc = r * r - (Vec3Dot(v, v) - p * p);
    if (disc < 0) {
        t = 0;
        return false;
    }
    t = p - std::sqrt(disc);
    return true;
}

bool SpheresOverlap(const Vec3& centreA, float radiusA, const Vec3& centreB, float radiusB) {
    float sum = radiusA + radiusB;
    // The strict comparison leaves out spheres that just touch.
    return Vec3LengthSq(centreA - centreB) < sum * sum;
}

bool SphereTouchesCone(const Vec3& apex, const Vec3& axis, float halfAngle, const Vec3& centre,
                       float radius) {
    float sine = std::sin(halfAngle), cosine = std::cos(halfAngle);
    // Moving the apex back by radius / sine pushes the cone's surface outwards by the radius, so
    // the sphere can be tested as a point: radius 1 with a half angle of 30 degrees moves it back
    // by 2. The axis must have length 1 and the half angle must be above zero.
    Vec3 u = apex - axis * (radius / sine);
    Vec3 cu = centre - u;
    if (Vec3Dot(axis, cu) < Vec3Length(cu) * cosine) return false;
    Vec3 w = centre - apex;
    float length = Vec3Length(w);
    // The widened cone is pointed where the true reach around the apex is round. Only centres
    // behind the apex are affected, and for those the plain distance decides.
    if (-Vec3Dot(axis, w) < length * sine) return true;
    return length < radius;  // the centre lies behind the apex
}

// ---- Triangle against a box -----------------------------------------------------------------
unsigned CubeFaceOutcode(float x, float y, float z) {
    unsigned bits = 0;
    if (x > 0.5f) bits |= 1;
    if (x < -0.5f) bits |= 2;
    if (y > 0.5f) bits |= 4;
    if (y < -0.5f) bits |= 8;
    if (z > 0.5f) bits |= 16;
    if (z < -0.5f) bits |= 32;
    return bits;
}

// One bit for each plane that touches a cube edge at 45 degrees; on such an edge two coordinates
// reach 0.5, hence the limit 1. The point (0.8, 0.4, 0) has x + y = 1.2 and sets bit 0.
unsigned CubeEdgeOutcode(float x, float y, float z) {
    const float sums[12] = {x + y,  x - y,  -x + y, -x - y, x + z,  x - z,
                            -x + z, -x - z, y + z,  y - z,  -y + z, -y - z};
    unsigned bits = 0;
    for (int i = 0; i < 12; ++i)
        if (sums[i] > 1.0f) bits |= 1u << i;
    return bits;
}

// The same for the planes that touch a corner, where three coordinates of 0.5 add up to 1.5.
unsigned CubeCornerOutcode(float x, float y, float z) {
    const float sums[8] = {x + y + z,  x + y - z,  x - y + z,  x - y - z,
                           -x + y + z, -x + y - z, -x - y + z, -x - y - z};
    unsigned bits = 0;
    for (int i = 0; i < 8; ++i)
        if (sums[i] > 1.5f) bits |= 1u << i;
    return bits;
}

unsigned CubeCheckPoint(const Vec3& p1, const Vec3& p2, float alpha, unsigned mask) {
    Vec3 p = p1 + (p2 - p1) * alpha;
    return CubeFaceOutcode(p.x, p.y, p.z) & mask;
}

// Returns 0 when the segment meets the cube and 1 when it does not. The caller passes faces that
// exactly one end is beyond, so the two ends differ on that axis and the division holds. From (-1,
// 0, 0) to (1, 0, 0), face 0 gives alpha = 1.5 / 2 = 0.75 and the point (0.5, 0, 0), which is a
// hit.
int CubeCheckSegment(const Vec3& p1, const Vec3& p2, unsigned outcode) {
    for (int face = 0; face < 6; ++face) {
        unsigned bit = 1u << face;
        if (!(outcode & bit)) continue;
        int axis = face / 2;
        float edge = (face % 2 == 0) ? 0.5f : -0.5f;
        float alpha = (edge - Component(p1, axis)) / (Component(p2, axis) - Component(p1, axis));
        // The crossed face is masked out, because rounding may put the crossing point a little
        // beyond it.
        if (CubeCheckPoint(p1, p2, alpha, 63u & ~bit) == 0) return 0;
    }
    return 1;
}

int CubePointInTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 low = Vec3Minimize(Vec3Minimize(a, b), c), high = Vec3Maximize(Vec3Maximize(a, b), c);
    // A point outside the triangle's bounding box is turned away before the cross products.
    if (p.x > high.x || p.y > high.y || p.z > high.z || p.x < low.x || p.y < low.y || p.z < low.z)
        return 1;
    auto signs = [&](const Vec3& first, const Vec3& second) {
        Vec3 n = Vec3Cross(first - second, first - p);
        unsigned bits = 0;
        if (n.x < 0.0001f) bits |= 4;
        if (n.x > -0.0001f) bits |= 32;
        if (n.y < 0.0001f) bits |= 2;
        if (n.y > -0.0001f) bits |= 16;
        if (n.z < 0.0001f) bits |= 1;
        if (n.z > -0.0001f) bits |= 8;
        return bits;
    };
    return (signs(a, b) & signs(b, c) & signs(c, a)) == 0 ? 1 : 0;
}

// Returns 0 for a crossing and 1 for none, and goes from cheap tests to dear ones. Each outcode
// gathers face bits from bit 0, edge bits from bit 8 and corner bits from bit 24; a bit shared by
// all three vertices means that the whole triangle lies beyond that plane. What is left is decided
// by the triangle's edges against the cube's faces and then the cube's diagonals against the
// triangle.
int TriangleCrossesUnitCube(const Vec3& a, const Vec3& b, const Vec3& c) {
    unsigned va = CubeFaceOutcode(a.x, a.y, a.z);
    unsigned vb = CubeFaceOutcode(b.x, b.y, b.z);
    unsigned vc = CubeFaceOutcode(c.x, c.y, c.z);
    if (va == 0 || vb == 0 || vc == 0) return 0;  // a vertex inside the cube
    if (va & vb & vc) return 1;                   // all beyond one face

    va |= CubeEdgeOutcode(a.x, a.y, a.z) << 8;
    vb |= CubeEdgeOutcode(b.x, b.y, b.z) << 8;
    vc |= CubeEdgeOutcode(c.x, c.y, c.z) << 8;
    if (va & vb & vc) return 1;

    va |= CubeCornerOutcode(a.x, a.y, a.z) << 24;
    vb |= CubeCornerOutcode(b.x, b.y, b.z) << 24;
    vc |= CubeCornerOutcode(c.x, c.y, c.z) << 24;
    if (va & vb & vc) return 1;

    // An edge of the triangle piercing a face of the cube.
    if (!(va & vb) && CubeCheckSegment(a, b, (va | vb) & 63u) == 0) return 0;
    // Skipped when both ends are beyond one plane. That also gives CubeCheckSegment the faces it
    // needs, with just one end beyond each; the mask keeps the face bits alone.
    if (!(va & vc) && CubeCheckSegment(a, c, (va | vc) & 63u) == 0) return 0;
    if (!(vb & vc) && CubeCheckSegment(b, c, (vb | vc) & 63u) == 0) return 0;

    // A diagonal of the cube piercing the triangle.
    Vec3 n = Vec3Cross(a - b, a - c);
    float d = Vec3Dot(n, a);
    const Vec3 diagonals[4] = {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
    for (const Vec3& diagonal : diagonals) {
        // The diagonal meets the triangle's plane at diagonal * t, and its part within the cube
        // runs from -0.5 to 0.5. A diagonal parallel to the plane gives an infinity or NaN, which
        // fails the comparison below.
        float t = d / Vec3Dot(n, diagonal);
        if (std::fabs(t) <= 0.5f && CubePointInTriangle(diagonal * t, a, b, c) == 0) return 0;
    }
    return 1;
}

bool TriangleCrossesBox(const Vec3& minimum, const Vec3& maximum, const Vec3& a, const Vec3& b,
                        const Vec3& c) {
    Vec3 centre = (minimum + maximum) * 0.5f;
    Vec3 half = maximum - centre;
    Vec3 scale = {half.x != 0 ? 0.5f / half.x : 0, half.y != 0 ? 0.5f / half.y : 0,
                  half.z != 0 ? 0.5f / half.z : 0};
    // Maps the box onto the unit cube: for a box from (0, 0, 0) to (4, 2, 2) the scale is (0.25,
    // 0.5, 0.5), and the corner (4, 2, 2) becomes (0.5, 0.5, 0.5).
    auto toCube = [&](const Vec3& v) {
        Vec3 q = v - centre;
        return Vec3{q.x * scale.x, q.y * scale.y, q.z * scale.z};
    };
    return TriangleCrossesUnitCube(toCube(a), toCube(b), toCube(c)) == 0;
}

// ---- Screen and small helpers ---------------------------------------------------------------
void ScreenToUnit(float& x, float& y, int width, int height) {
    // Halved as integers, so an odd width of 641 has its centre at 320. Both sizes must be at
    // least 2, or the half is zero.
    float w2 = static_cast<float>(width / 2), h2 = static_cast<float>(height / 2);
    x = (x - w2) / w2;
    // Screen y grows downwards and unit y upwards: row 0 becomes 1.
    y = -(y - h2) / h2;
}

// The way back from ScreenToUnit, but it takes half sizes: x = 0.5 with a half width of 320 gives
// 480.
void UnitToScreen(float& x, float& y, float halfWidth, float halfHeight) {
    x = halfWidth * (x + 1);
    y = halfHeight * (1 - y);
}

Vec3& ScreenToUnitPoint(Vec3& out, float x, float y, int width, int height) {
    ScreenToUnit(x, y, width, height);
    out = {x, y, 1.12f};
    return out;
}

float SplitFloat(float x, float* integerPart) {
    // Both parts carry the sign of x: -2.75 gives -2 and returns -0.75.
    return std::modf(x, integerPart);
}
double SplitFloat(double x, double* integerPart) {
    return std::modf(x, integerPart);
}

// Returns whether the axes had to be rescaled. The lengths that were asked for are written in both
// cases. Axes within 0.001 of length 1 are copied untouched, fourth column included; otherwise
// that column is rewritten as 0, 0, 0, 1. No axis may have length zero.
bool MatrixNormaliseAxes(const Matrix44& m, Matrix44& out, float* length1, float* length2,
                         float* length3) {
    float lengths[3] = {Vec3Length(Axis(m, 0)), Vec3Length(Axis(m, 1)), Vec3Length(Axis(m, 2))};
    float* outputs[3] = {length1, length2, length3};
    bool unit = true;
    for (int k = 0; k < 3; ++k) {
        if (outputs[k]) *outputs[k] = lengths[k];
        if (lengths[k] < 0.999f || lengths[k] > 1.001f) unit = false;
    }
    if (unit) {
        out = m;
        return false;
    }
    Matrix44 r;
    for (int k = 0; k < 3; ++k) {
        SetAxis(r, k, Axis(m, k) * (1.0f / lengths[k]));
        r.m[k][3] = 0;
    }
    MatrixSetTranslation(r, Axis(m, 3));
    out = r;
    return true;
}

// Rounds towards zero: with step 0.5, 1.3 becomes 1.0 and -1.3 becomes -1.0. The step must not be
// zero.
void SnapToGrid(Vec3& v, float step) {
    float inverse = 1.0f / step;
    v = {step * std::trunc(v.x * inverse), step * std::trunc(v.y * inverse),
         step * std::trunc(v.z * inverse)};
}

void SnapToGridDegrees(Vec3& v, float stepDegrees) {
    // The factor turns degrees into radians, so the angles in v are radians.
    SnapToGrid(v, stepDegrees * 0.017453292f);
}

Vec3& MatrixToAngles(Vec3& out, const Matrix44& matrix) {
    const auto& m = matrix.m;
    // Rounding puts the sines of quarter turns a hair beyond 1; asin of those would be NaN.
    auto safeAsin = [](float sine) { return std::asin(std::fmax(-1.0f, std::fmin(1.0f, sine))); };
    // The length of the forward axis in the horizontal plane, which is the cosine of the angle in
    // x. Dividing by it frees the sine of the z angle from that tilt; with forward straight up or
    // down it is zero and the z angle is set to 0.
    float across = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
    Vec3 r;
    r.x = -safeAsin(m[2][1]);
    r.y = std::atan2(m[2][0], m[2][2]);
    r.z = safeAsin(across > 0 ? m[0][1] / across : 0.0f);
    // The arcsine reaches only a quarter turn each way. An up axis that points downwards means the
    // angle lies beyond that: 30 degrees becomes 150, and -30 becomes -150.
    if (m[1][1] < 0) r.z = r.z > 0 ? kPi - r.z : -kPi - r.z;
    return out = r;
}

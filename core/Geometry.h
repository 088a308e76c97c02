// Geometry on top of the platform maths: placement transforms and their inverses, building and
// repairing placement matrices, Hermite interpolation, planes, the view frustum and its culling
// tests, and a few box, sphere and triangle tests.
//
// Matrices are used with row vectors (p x M): rows 1 to 3 are an object's right, up and forward
// axes, row 4 its position. Operations that take an input and an output read the whole input
// first, so the two may be the same object.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/math/Math.h"

// ---- Transforms -----------------------------------------------------------------------------
Vec3& TransformPoint(const Vec3& p, const Matrix44& m, Vec3& out);
Vec3& TransformVector(const Vec3& v, const Matrix44& m, Vec3& out);  // no translation
// Back through a matrix whose axes are at right angles, scaled or not.
Vec3& InverseTransformPoint(const Vec3& p, const Matrix44& m, Vec3& out);
Vec3& InverseTransformVectorScaled(const Vec3& v, const Matrix44& m, Vec3& out);

// Rows 1 to 3 = the axes with column 4 = 0; row 4 untouched.
Matrix44& MatrixFromAxes(Matrix44& out, const Vec3& x, const Vec3& y, const Vec3& z);
// Row 4 = (position, 1); rows 1 to 3 untouched.
Matrix44& MatrixSetTranslation(Matrix44& out, const Vec3& position);
// A placement at from, looking at to, with the world's up kept as well as possible.
void MatrixLookAlong(Matrix44& out, const Vec3& from, const Vec3& to);
// Rebuilds the axes around the forward axis; row 4 and column 4 untouched.
void MatrixOrthogonalise(Matrix44& m);

// Inverse transforms in two steps: prepare a matrix once, then take many points back.
// Column 4 of the prepared matrix is not written.
void MatrixPrepareInverse(Matrix44& prepared, const Matrix44& m);
inline void MatrixOrthonormalise(Matrix44& prepared, const Matrix44& m) {
    MatrixPrepareInverse(prepared, m);
}
Vec3& InverseTransformPointPrepared(const Matrix44& prepared, const Vec3& p, Vec3& out);

// An oriented box (rows 1 to 3 its half-extent axes, row 4 its centre) taken into M's space.
void InverseTransformBox(const Matrix44& box, const Matrix44& m, Matrix44& out);

// Splits the column scale off M: scale = diag(1/L1, 1/L2, +-1/L3, 1) (negative for a mirrored
// matrix) and unscaled = scale x M. Either output may be null.
void MatrixSplitScale(Matrix44* unscaled, Matrix44* scale, const Matrix44& m);
inline void MatrixBlend(Matrix44* unscaled, Matrix44* scale, const Matrix44& m) {
    MatrixSplitScale(unscaled, scale, m);
}

// The cubic Hermite curve from p0 at t0 to p1 at t1, tangents per unit of time; t is not
// clamped.
Vec3& HermiteInterpolate(Vec3& out, double t, double t0, double t1, const Vec3& p0, const Vec3& p1,
                         const Vec3& m0, const Vec3& m1);

// ---- Planes ---------------------------------------------------------------------------------
// Front is the side the normal points to: normal . p + distance > 0.
struct Plane {
    Vec3 normal;
    Vec3 point;  // a point on the plane
    float distance = 0;
    PlaneEquation equation;  // (normal, distance) after FromPoints and FromPointNormal

    void Clear() { *this = Plane{}; }
    void FromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2);
    void FromPointNormal(const Vec3& point, const Vec3& normal);  // normal kept as given
    Plane& FromNormalDistance(const Vec3& normal, float distance);
    // The ray parameter where origin + t * direction meets the plane; -1 for a parallel ray.
    float IntersectRay(const Vec3& origin, const Vec3& direction) const;
    // Signed distance from the plane for a unit normal, positive in front.
    float DistanceAlongNormal(const Vec3& p) const;
    Vec3& ProjectPoint(Vec3& out, const Vec3& p) const;
};

inline constexpr int kPointInFront = 1001;
inline constexpr int kPointBehind = 1002;
inline constexpr int kPointOnPlane = 1003;
// Where p lies against the plane through c with the plane's normal, within 0.00001.
int ClassifyPoint(const Vec3& p, const Vec3& c, const Plane& plane);

// Whether o lies inside the triangle a, b, c when looked at along d; tolerance e.
bool PointInTriangleAlongDirection(const Vec3& o, const Vec3& a, const Vec3& b, const Vec3& c,
                                   const Vec3& d, float e);
inline bool SegmentCrossesTriangle(const Vec3& o, const Vec3& a, const Vec3& b, const Vec3& c,
                                   const Vec3& d, float e) {
    return PointInTriangleAlongDirection(o, a, b, c, d, e);
}

// ---- Frustum --------------------------------------------------------------------------------
// Six inward-facing planes: near, far, left, right, top, bottom. Inside means in front of all.
class Frustum {
public:
    static constexpr int kPlaneCount = 6;
    enum { kNear, kFar, kLeft, kRight, kTop, kBottom };

    Frustum() : Frustum(kPlaneCount) {}
    explicit Frustum(int count);

    std::vector<Plane>& GetPlanes() { return m_Planes; }
    const std::vector<Plane>& GetPlanes() const { return m_Planes; }
    Plane& GetPlane(int i) { return m_Planes[static_cast<std::size_t>(i)]; }
    const Plane& GetPlane(int i) const { return m_Planes[static_cast<std::size_t>(i)]; }

    // The planes from a matrix that maps into clip space with 0 <= z <= w (view x projection
    // gives world-space planes).
    void SetFromMatrix(const Matrix44& viewProjection);

    // A sphere touching a plane from behind still counts as visible.
    bool TestSphere(const Vec3& centre, float radius) const;
    // Needs minimum <= maximum on every axis.
    bool TestBox(const Vec3& minimum, const Vec3& maximum) const;
    // Any box with GetMin and GetMax (the world's axis-aligned box).
    template <class Box>
    bool TestBox(const Box& box) const {
        return TestBox(box.GetMin(), box.GetMax());
    }
    // 0 outside, 1 wholly inside, 2 partly inside.
    int ClassifyCube(const Vec3& centre, float halfSize) const;
    bool TestCube(const Vec3& centre, float halfSize) const;
    bool TestDirection(const Vec3& direction) const;
    int ClassifySphere(const Vec3& centre, float radius) const;
    int ClassifyBox(const Vec3& minimum, const Vec3& maximum, const Matrix44* m) const;
    int ClassifyQuad(const Vec3 quad[4], const Matrix44* m) const;
    // A sphere around the slab between the near and far planes' distances along M's forward
    // axis, from position (or M's row 4 when none is given).
    void ComputeBoundingSphere(const Matrix44& m, const Vec3* position, Vec3& centre,
                               float& radius) const;

private:
    std::size_t TestedCount() const;  // six, or fewer when the list is shorter
    std::vector<Plane> m_Planes;
};

// Sets six planes from a matrix; the list must hold at least six.
Plane* FrustumFromMatrix(Plane* planes, const Matrix44& v);
inline Plane* TriangleNormalsAndEdges(Plane* planes, const Matrix44& v) {
    return FrustumFromMatrix(planes, v);
}

// A quad (four points, taken through m when given) against a plane list: 0 outside some plane,
// 1 on or in front of every plane, 2 otherwise.
int ClassifyQuadAgainstPlanes(const std::vector<Plane>& planes, const Vec3 quad[4],
                              const Matrix44* m);
inline int TransformOrientedBox(const std::vector<Plane>& planes, const Vec3 quad[4],
                                const Matrix44* m) {
    return ClassifyQuadAgainstPlanes(planes, quad, m);
}
// True when the direction points to the front of every plane of the list.
bool DirectionInFrontOfPlanes(const std::vector<Plane>& planes, const Vec3& d);

// ---- Boxes, spheres, segments ---------------------------------------------------------------
bool BoxesOverlap(const Vec3& minA, const Vec3& maxA, const Vec3& minB, const Vec3& maxB);
bool PointInBox(const Vec3& p, const Vec3& minimum, const Vec3& maximum);
// c lies in the closed ball whose diameter is the segment a-b.
bool PointBetween(const Vec3& a, const Vec3& b, const Vec3& c);
Vec3& ClosestPointOnSegment(Vec3& out, const Vec3& a, const Vec3& b, const Vec3& p);
// inside: 1 when the point lies strictly within the segment, else 0.
Vec3& ClosestPointOnSegment(Vec3& out, const Vec3& a, const Vec3& b, const Vec3& p, int& inside);
Vec3& ClosestPointOnTriangleEdges(Vec3& out, const Vec3& a, const Vec3& b, const Vec3& c,
                                  const Vec3& p, Vec3& edgeStart, Vec3& edgeEnd, int& inside);
bool RayPlaneIntersect(const Vec3& o, const Vec3& d, const Vec3& q, const Vec3& n, float& t);
bool RaySphereIntersect(const Vec3& o, const Vec3& d, const Vec3& c, float r, float& t);
bool SpheresOverlap(const Vec3& centreA, float radiusA, const Vec3& centreB, float radiusB);
bool SphereTouchesCone(const Vec3& apex, const Vec3& axis, float halfAngle, const Vec3& centre,
                       float radius);

// Triangle against a box, by way of the cube of edge 1 centred at the origin.
unsigned CubeFaceOutcode(float x, float y, float z);
unsigned CubeEdgeOutcode(float x, float y, float z);
unsigned CubeCornerOutcode(float x, float y, float z);
unsigned CubeCheckPoint(const Vec3& p1, const Vec3& p2, float alpha, unsigned mask);
int CubeCheckSegment(const Vec3& p1, const Vec3& p2, unsigned outcode);
int CubePointInTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);
int TriangleCrossesUnitCube(const Vec3& a, const Vec3& b, const Vec3& c);  // 0 when they meet
bool TriangleCrossesBox(const Vec3& minimum, const Vec3& maximum, const Vec3& a, const Vec3& b,
                        const Vec3& c);

// ---- Screen and small helpers ---------------------------------------------------------------
void ScreenToUnit(float& x, float& y, int width, int height);
void UnitToScreen(float& x, float& y, float halfWidth, float halfHeight);
Vec3& ScreenToUnitPoint(Vec3& out, float x, float y, int width, int height);
float SplitFloat(float x, float* integerPart);
double SplitFloat(double x, double* integerPart);
// Normalises the axes unless each is already within [0.999, 1.001] long; true when it did.
bool MatrixNormaliseAxes(const Matrix44& m, Matrix44& out, float* length1, float* length2,
                         float* length3);
void SnapToGrid(Vec3& v, float step);
void SnapToGridDegrees(Vec3& v, float stepDegrees);
// Pitch (x), yaw (y) and roll (z) of a placement.
Vec3& MatrixToAngles(Vec3& out, const Matrix44& m);

// The geometry of one collision test: a segment from a start to an end point swept by a radius,
// measured in a frame whose units may differ per axis, limited to a set of collision types, and
// carrying the best contact found so far.
//
// Radius 0 or below is a ray; a positive radius with start equal to end a static sphere; a
// positive radius with start and end apart a swept sphere. A ray test that records a contact
// moves the end to it, so later tests only accept nearer contacts.
#pragma once

#include <cstdint>

#include "platform/math/MathTypes.h"
#include "world/AABoundingBox.h"

class ResourceMaterial;

// Collision-type flags, shared by objects, materials and queries.
enum : uint32_t {
    COLTYPE_TERRAIN = 1,
    COLTYPE_BULLET = 2,
    COLTYPE_OBJECT = 4,
    COLTYPE_AIWALK = 8,
    COLTYPE_PLAYER = 16,
    COLTYPE_SIGHT = 64,
    COLTYPE_EFENCE = 128,
    COLTYPE_PARTICLE = 256,
};
// Accepts every type.
constexpr uint32_t kCollisionTypeAll = 511;

class CollisionQuery {
public:
    // An empty query: see Init. Start, end, radius and scale are filled by Set.
    CollisionQuery() { Init(); }
    CollisionQuery(const Vec3& start, const Vec3& end, float radius, const Vec3& scale);

    // Swept box zeroed and stale, type mask 511, no hit material.
    void Init();
    // Length 0, the given segment, radius and scale, Update, contact point at the origin. The
    // type mask, contact normal and hit material keep their values.
    void Set(const Vec3& start, const Vec3& end, float radius, float scaleX, float scaleY,
             float scaleZ);
    void SetEnd(const Vec3& end);
    // Recomputes the swept box, delta, length, direction and inverse squared length.
    void Update();
    void SetContact(const Vec3& point, const Vec3& normal) {
        m_Contact = point;
        m_Normal = normal;
    }
    // Tests against a box in query units; with record a hit stores the contact and a ray hit
    // also moves the end to it.
    bool TestAABB(const AABoundingBox& box, bool record);

    Vec3 m_Start;
    Vec3 m_End;
    Vec3 m_Direction;
    float m_Length = 0;
    float m_Radius = 0;
    Vec3 m_Scale{1, 1, 1};
    AABoundingBox m_SweptBox;
    uint32_t m_TypeMask = kCollisionTypeAll;
    Vec3 m_Contact;
    Vec3 m_Normal;
    Vec3 m_Delta;
    float m_InvLengthSq = 0;
    const ResourceMaterial* m_HitMaterial = nullptr;
};

// Strict overlap on all three axes: touching boxes do not overlap.
bool BoxesOverlap(const AABoundingBox& a, const AABoundingBox& b);

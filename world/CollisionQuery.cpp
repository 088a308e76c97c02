/*
 * Keeps the derived values of a moving point or sphere in step with its end points and tests it
 * against axis-aligned boxes. Set and SetEnd store their input and call Update, which derives the
 * swept box, delta and inverse squared length that TestAABB reads. TestAABB rejects by swept box
 * first, then handles a static sphere by its closest point and a ray by the faces it enters. Code
 * that writes the public fields directly has to call Update before testing.
 */
#include "world/CollisionQuery.h"

#include <cmath>
#include <initializer_list>

#include "platform/math/Math.h"

CollisionQuery::CollisionQuery(const Vec3& start, const Vec3& end, float radius, const Vec3& scale)
    : m_Start(start), m_End(end), m_Radius(radius), m_Scale(scale) {
    m_SweptBox.Set({}, {});
    Update();
}

void CollisionQuery::Init() {
    m_SweptBox.Set({}, {});
    m_TypeMask = kCollisionTypeAll;
    m_HitMaterial = nullptr;
}

void CollisionQuery::Set(const Vec3& start, const Vec3& end, float radius, float scaleX,
                         float scaleY, float scaleZ) {
    // Update writes the length only when start and end differ, so a static query gets its length
    // of 0 from here.
    m_Length = 0;
    m_Start = start;
    m_End = end;
    m_Radius = radius;
    m_Scale = {scaleX, scaleY, scaleZ};
    Update();
    m_Contact = {};
}

void CollisionQuery::SetEnd(const Vec3& end) {
    m_End = end;
    Update();
}

void CollisionQuery::Update() {
    const float s[3] = {m_Start.x, m_Start.y, m_Start.z};
    const float e[3] = {m_End.x, m_End.y, m_End.z};
    const float scale[3] = {m_Scale.x, m_Scale.y, m_Scale.z};
    float mn[3], mx[3];
    for (int k = 0; k < 3; ++k) {
        // The radius is measured in scaled units and the box in query units, so each axis divides
        // by its own scale: radius 2 at scale 4 pads by 0.5.
        const float pad = m_Radius / scale[k];
        mn[k] = (s[k] < e[k] ? s[k] : e[k]) - pad;
        mx[k] = (s[k] > e[k] ? s[k] : e[k]) + pad;
    }
    m_SweptBox.Set({mn[0], mn[1], mn[2]}, {mx[0], mx[1], mx[2]});
    m_Delta = m_End - m_Start;
    const float lengthSq = Vec3LengthSq(m_Delta);
    // Staying 0 marks a query without movement; TestAABB tells a static sphere from a swept one by
    // it.
    m_InvLengthSq = 0;
    if (lengthSq > 0) {
        m_Length = std::sqrt(lengthSq);
        m_Direction = m_Delta / m_Length;
        m_InvLengthSq = 1.0f / lengthSq;
    }
}

bool BoxesOverlap(const AABoundingBox& a, const AABoundingBox& b) {
    return a.Overlaps(b);
}

bool CollisionQuery::TestAABB(const AABoundingBox& box, bool record) {
    const Vec3& mn = box.GetMin();
    const Vec3& mx = box.GetMax();
    const Vec3& sn = m_SweptBox.GetMin();
    const Vec3& sx = m_SweptBox.GetMax();
    // The comparisons are strict, so touching boxes miss, and negated, so a NaN coordinate also
    // counts as a miss. A flat swept box still passes: a ray at y = 1 overlaps a box from 0 to 2.
    if (!(mn.x < sx.x) || !(sn.x < mx.x)) return false;
    if (!(mn.y < sx.y) || !(sn.y < mx.y)) return false;
    if (!(mn.z < sx.z) || !(sn.z < mx.z)) return false;

    if (m_Radius > 0) {
        if (m_InvLengthSq > 0) return false;  // swept spheres never hit a box here
        const Vec3 c{m_Start.x < mn.x ? mn.x : (m_Start.x > mx.x ? mx.x : m_Start.x),
                     m_Start.y < mn.y ? mn.y : (m_Start.y > mx.y ? mx.y : m_Start.y),
                     m_Start.z < mn.z ? mn.z : (m_Start.z > mx.z ? mx.z : m_Start.z)};
        // The offset is scaled before it is compared, because the radius is in scaled units.
        Vec3 d{(m_Start.x - c.x) * m_Scale.x, (m_Start.y - c.y) * m_Scale.y,
               (m_Start.z - c.z) * m_Scale.z};
        if (!(Vec3LengthSq(d) < m_Radius * m_Radius)) return false;
        if (record) {
            // Within about 0.001 of the box, or inside it, the offset is too short to give a
            // direction, so the normal points away from the box's centre instead.
            if (Vec3LengthSq(d) < 1.0000001e-6f) {
                const Vec3 centre = (mn + mx) * 0.5f;
                d = m_Start - centre;
                // The centre itself gives no direction: any unit vector will do.
                if (Vec3LengthSq(d) == 0) d = {0, 1, 0};
            }
            SetContact(c, d / Vec3Length(d));
        }
        return true;
    }

    Vec3 contact, normal;
    const bool inside = m_Start.x > mn.x && m_Start.x < mx.x && m_Start.y > mn.y &&
                        m_Start.y < mx.y && m_Start.z > mn.z && m_Start.z < mx.z;
    if (inside) {
        // A ray that starts inside enters through no face. It hits at once, with its reversed
        // direction as normal.
        normal = -(m_Delta * std::sqrt(m_InvLengthSq));
        contact = m_Start - normal * 0.001f;
    } else {
        const float s[3] = {m_Start.x, m_Start.y, m_Start.z};
        const float e[3] = {m_End.x, m_End.y, m_End.z};
        const float d[3] = {m_Delta.x, m_Delta.y, m_Delta.z};
        const float lo[3] = {mn.x, mn.y, mn.z};
        const float hi[3] = {mx.x, mx.y, mx.z};
        bool found = false;
        for (int a : {0, 2, 1}) {
            float plane, sign;
            if (d[a] > 0) {
                // A face counts only when the segment starts outside it and ends beyond it. Moving
                // from x = 0 to 10 towards a face at 4 gives t = 0.4.
                if (!(s[a] < lo[a] && e[a] > lo[a])) continue;
                plane = lo[a];
                sign = -1;
            } else {
                if (!(s[a] > hi[a] && e[a] < hi[a])) continue;
                plane = hi[a];
                sign = 1;
            }
            const float t = (plane - s[a]) / d[a];
            if (!(t > 0)) continue;
            float p[3] = {s[0] + t * d[0], s[1] + t * d[1], s[2] + t * d[2]};
            bool within = true;
            for (int k = 0; k < 3; ++k)
                if (k != a && !(p[k] > lo[k] && p[k] < hi[k])) within = false;
            if (!within) continue;
            contact = {p[0], p[1], p[2]};
            float n[3] = {0, 0, 0};
            n[a] = sign;
            normal = {n[0], n[1], n[2]};
            found = true;
            break;
        }
        if (!found) return false;
    }
    if (record) {
        SetContact(contact, normal);
        // Shortening the ray also shrinks the swept box, so boxes beyond this contact already fail
        // the overlap test.
        SetEnd(contact);
    }
    return true;
}

/*
 * Keeps transform pointers and finds how near the closest one's position lies to a box. Entries
 * are std::list iterators, so each stays valid while others are added or removed.
 */
#include "world/PlayerTransformList.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "world/AABoundingBox.h"

PlayerTransformList::Entry PlayerTransformList::AddTransform(const Matrix44* transform) {
    return m_Transforms.insert(m_Transforms.begin(), transform);
}

void PlayerTransformList::RemoveEntry(Entry entry) {
    if (entry != m_Transforms.end()) m_Transforms.erase(entry);
}

float PlayerTransformList::MinDistanceToBox(const AABoundingBox& box) const {
    if (m_Transforms.empty()) return 0.0f;
    const Vec3& mn = box.GetMin();
    const Vec3& mx = box.GetMax();
    float best = FLT_MAX;
    for (const Matrix44* transform : m_Transforms) {
        const float p[3] = {transform->m[3][0], transform->m[3][1], transform->m[3][2]};
        const float lo[3] = {mn.x, mn.y, mn.z};
        const float hi[3] = {mx.x, mx.y, mx.z};
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k) {
            // With a box from 0 to 2 on this axis, 5 clamps to 2 and adds 9, while 1 lies within
            // and adds nothing.
            const float clamped = p[k] < lo[k] ? lo[k] : (p[k] > hi[k] ? hi[k] : p[k]);
            const float d = p[k] - clamped;
            sum += d * d;
        }
        best = std::min(best, sum);
    }
    return std::sqrt(best);
}

/*
 * Moves a missile to its place at a given time and stops it at the first thing on the way.
 */
#include "ai/bugs/BugMissileFlight.h"

#include "platform/math/Math.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

BugMissileFlight::Hit BugMissileFlight::StepTo(double now, WorldObject* spared) {
    Hit result;
    const float flown = float(now - launchTime);
    // Computed from the launch and not added up per frame, so rounding does not accumulate: 20 per
    // second for 0.5 seconds is start plus 10.
    const Vec3 next = start + velocity * (flown > 0.0f ? flown : 0.0f);
    // A second step at the same time has no segment to test.
    if (Vec3LengthSq(next - position) <= 0.0f) return result;
    ray.m_Query.Set(position, next, 0.0f, 1.0f, 1.0f, 1.0f);
    ray.m_Query.m_TypeMask = COLTYPE_TERRAIN | COLTYPE_OBJECT | COLTYPE_PLAYER | COLTYPE_BULLET;
    if (WorldObject* struck = WorldQueryManager::Instance().Collide(ray, spared)) {
        result.hit = true;
        result.object = struck;
        result.point = position = ray.m_Query.m_Contact;
        result.normal = ray.m_Query.m_Normal;
        return result;
    }
    position = next;
    return result;
}

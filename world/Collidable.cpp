#include "world/Collidable.h"

#include <cmath>

#include "core/PQVariableEnum.h"
#include "platform/math/Math.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionInfo.h"
#include "world/CollisionPolygonData.h"
#include "world/CollisionQuery.h"
#include "world/PQColCell.h"
#include "world/WorldObject.h"

PQ_ENUM_NAMES(eCollidableType, "COLLIDABLE_NONE", "COLLIDABLE_BOUNDINGBOX", "COLLIDABLE_BONEBOXES",
              "COLLIDABLE_POLYGON");

bool Collidable::Test(CollisionQuery&) {
    return false;
}

bool CollidableAABB::Test(CollisionQuery& query) {
    return query.TestAABB(m_Owner->GetWorldBox(), true);
}

namespace {

Vec3 Row(const Matrix44& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

// The point in the bone's frame: the translation removed, then each axis row divided by its
// squared length. A degenerate axis gives 0 on it rather than a division by zero.
Vec3 IntoFrame(const Matrix44& m, const Vec3& point) {
    const Vec3 d = point - Row(m, 3);
    float out[3];
    for (int k = 0; k < 3; ++k) {
        const Vec3 axis = Row(m, k);
        const float lengthSq = Vec3LengthSq(axis);
        out[k] = lengthSq > 0 ? Vec3Dot(d, axis) / lengthSq : 0.0f;
    }
    return {out[0], out[1], out[2]};
}

}  // namespace

bool CollidableAnimatedOABB::Test(CollisionQuery& query) {
    const AnimatedBoneBoxes* bones = m_Owner->GetAnimatedBoneBoxes();
    if (!bones || !bones->enabled) return false;
    if (!query.TestAABB(m_Owner->GetWorldBox(), false)) return false;
    // A bone without a matrix cannot be placed: only bones that have both are tested.
    const size_t n = std::min(bones->boxes.size(), bones->matrices.size());
    const size_t first = bones->boxes.size() > 1 ? 1 : 0;
    const float s = (1.0f - m_BoxScale) * 0.5f;
    bool result = false;
    for (size_t i = first; i < n; ++i) {
        if (!m_Owner->IsPartCollidable(query, static_cast<int>(i))) continue;
        const Matrix44& M = bones->matrices[i];
        const Vec3& bmin = bones->boxes[i].GetMin();
        const Vec3& bmax = bones->boxes[i].GetMax();
        AABoundingBox local;
        local.Set(bmin * (1 - s) + bmax * s, bmax * (1 - s) + bmin * s);
        Vec3 scale{1, 1, 1};
        if (query.m_Radius > 0.001f)
            scale = {Vec3Length(Row(M, 0)), Vec3Length(Row(M, 1)), Vec3Length(Row(M, 2))};
        CollisionQuery localQuery(IntoFrame(M, query.m_Start), IntoFrame(M, query.m_End),
                                  query.m_Radius, scale);
        if (!localQuery.TestAABB(local, true)) continue;
        m_Owner->GetCollisionInfo().SetHitPart(static_cast<int32_t>(i));
        result = true;
        const Vec3 contact = Vec3TransformCoord(localQuery.m_Contact, M);
        const Vec3 normal = Vec3Normalize(Vec3TransformNormal(localQuery.m_Normal, M));
        query.SetContact(contact, normal);
        // Later bones must be nearer than this one.
        if (query.m_InvLengthSq > 0) query.SetEnd(Vec3TransformCoord(localQuery.m_End, M));
    }
    return result;
}

CollidablePolygon::CollidablePolygon(WorldObject* owner) : Collidable(owner) {
    if (CollisionCellStore* store = CollisionCellStore::GetCurrent()) m_Cell = store->AddCell();
}

CollidablePolygon::~CollidablePolygon() {
    if (CollisionCellStore* store = CollisionCellStore::GetCurrent()) store->RemoveCell(m_Cell);
}

bool CollidablePolygon::Test(CollisionQuery& query) {
    CollisionCellStore* store = CollisionCellStore::GetCurrent();
    // The store may have dropped its cells (a new level) while the shape lived.
    if (!store || !store->HoldsCell(m_Cell)) return false;
    if (!m_Cell->Test(query, false, store->GetQueries())) return false;
    m_Owner->OnPolygonContact(query.m_Contact, query.m_Normal);
    m_Owner->GetCollisionInfo().SetHitMaterial(query.m_HitMaterial);
    return true;
}

CollidablePolygonMoving::CollidablePolygonMoving(WorldObject* owner) : Collidable(owner) {
    if (m_Owner) m_Owner->GetCollisionPolygonData();
}

bool CollidablePolygonMoving::Test(CollisionQuery& query) {
    const CollisionPolygonData* data = m_Owner->GetCollisionPolygonData();
    if (!data || data->GetCellCount() == 0) return false;
    const AnimatedBoneBoxes* bones = m_Owner->GetAnimatedBoneBoxes();
    if (!bones || !bones->enabled) return false;
    if (!query.TestAABB(m_Owner->GetWorldBox(), false)) return false;
    bool result = false;
    for (size_t i = 0; i < bones->matrices.size(); ++i) {
        const PQColCell* cell = data->GetCell(static_cast<uint32_t>(i));
        if (!cell || !m_Owner->IsPartCollidable(query, static_cast<int>(i))) continue;
        // Each bone accepts only contacts nearer than the one the query holds.
        if (!cell->TestInFrame(query, bones->matrices[i])) continue;
        m_Owner->GetCollisionInfo().SetHitPart(static_cast<int32_t>(i));
        m_Owner->GetCollisionInfo().SetHitMaterial(query.m_HitMaterial);
        result = true;
    }
    return result;
}

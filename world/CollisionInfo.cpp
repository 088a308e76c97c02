/*
 * Holds an object's shapes per level of detail and picks one by distance. The setters that replace
 * shapes first take the owner out of its context and put it back once the new shapes are in place.
 * Far distances are kept apart from the shapes, so a selected level may have an empty slot.
 */
#include "world/CollisionInfo.h"

#include <cfloat>
#include <cmath>

#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"

namespace {

// Tuning values "AutoRangeFactor0" to "AutoRangeFactor2" of the group "Collisions".
constexpr int kAutoRangeFactor0 = 9;


// Takes the owner out of its context for the time a change of shapes takes, so that the
// collision-list membership follows the new shapes.
class ContextPause {
public:
    explicit ContextPause(WorldObject* owner) : m_Owner(owner), m_Context(owner->GetContext()) {
        if (m_Context) m_Owner->RemoveFromContext();
    }
    // Runs when the setter returns, after the new shape is stored, so the context sees the
    // finished set. An owner that had no context is left without one.
    ~ContextPause() {
        if (m_Context) m_Owner->AddToContext(m_Context);
    }

private:
    WorldObject* m_Owner;
    WorldObjectContext* m_Context;
};

}  // namespace

CollisionInfo::CollisionInfo(WorldObject* owner) : m_Owner(owner) {
    // Provisional ranges that do not look at the owner's box: a factor of 2 gives 20.
    // SetAutoRanges replaces them with ranges from its real size.
    for (int i = 0; i < 3; ++i) m_FarDistance[i] = TuningDataManager::Value(kAutoRangeFactor0 + i) * 10.0f;
    m_FarDistance[3] = FLT_MAX;
}

CollisionInfo::~CollisionInfo() = default;

void CollisionInfo::SetCollidable(int level, int kind, float boxScale) {
    if (level < 0 || level >= kLevelCount) return;
    ContextPause pause(m_Owner);
    m_Shapes[level].reset();
    switch (kind) {
        case COLLIDABLE_NONE:
            m_Shapes[level] = std::make_unique<Collidable>(m_Owner);
            break;
        case COLLIDABLE_BOUNDINGBOX:
            m_Shapes[level] = std::make_unique<CollidableAABB>(m_Owner);
            break;
        case COLLIDABLE_BONEBOXES: {
            auto shape = std::make_unique<CollidableAnimatedOABB>(m_Owner);
            shape->m_BoxScale = boxScale;
            m_Shapes[level] = std::move(shape);
            break;
        }
        case COLLIDABLE_POLYGON:
            // Moving polygon data comes with model resources; without one the shape is plain.
            if (m_Owner && m_Owner->HasCollisionPolygonSource()) {
                m_Shapes[level] = std::make_unique<CollidablePolygonMoving>(m_Owner);
                // Replaces the flags of the whole record, not just of this level, including any
                // set earlier through SetFlags.
                m_Flags = m_Owner->GetCollisionPolygonFlags();
            } else
                m_Shapes[level] = std::make_unique<Collidable>(m_Owner);
            break;
        default:
            break;
    }
}

void CollisionInfo::SetSinglePolygon() {
    ContextPause pause(m_Owner);
    for (auto& shape : m_Shapes) shape.reset();
    for (float& distance : m_FarDistance) distance = FLT_MAX;
    m_Shapes[0] = std::make_unique<CollidablePolygon>(m_Owner);
    m_Single = true;
}

void CollisionInfo::SetAutoRanges() {
    // Uses the world box as it is now; a later change of size needs another call. A box of 3 by 4
    // by 12 has a diagonal of 13, so a factor of 2 gives 26.
    const Vec3 diagonal = m_Owner->GetWorldBox().GetMax() - m_Owner->GetWorldBox().GetMin();
    const float length = Vec3Length(diagonal);
    for (int i = 0; i < 3; ++i) m_FarDistance[i] = length * TuningDataManager::Value(kAutoRangeFactor0 + i);
    m_FarDistance[3] = FLT_MAX;
}

void CollisionInfo::SetFarDistance(int level, float distance) {
    if (level < 0 || level > 2) return;
    // The comparison is false for not-a-number, which therefore becomes 0. No distance of 0 or
    // more selects such a level before the bias is applied.
    m_FarDistance[level] = distance > 0 ? distance : 0.0f;
}

float CollisionInfo::GetFarDistance(int level) const {
    return level >= 0 && level < kLevelCount ? m_FarDistance[level] : 0.0f;
}

Collidable* CollisionInfo::SelectCollidable(float distance, int levelBias) const {
    if (m_Single) return m_Shapes[0].get();
    // With far distances 10, 20 and 40, a distance of 15 stops at 1; bias 1 then gives level 0 and
    // bias -1 gives level 2. A distance equal to a limit belongs to the next level. Not-a-number
    // passes every limit and ends at 4, which the clamp brings back to 3 without a bias.
    int i = 0;
    while (i < kLevelCount && !(m_FarDistance[i] > distance)) ++i;
    // Wide arithmetic: an extreme bias cannot overflow.
    const int64_t level = int64_t(i) - levelBias;
    if (level < 0) return m_Shapes[0].get();
    if (level > 3) return m_Shapes[3].get();
    return m_Shapes[level].get();
}

Collidable* CollisionInfo::GetCollidable(int level) const {
    return level >= 0 && level < kLevelCount ? m_Shapes[level].get() : nullptr;
}

bool CollisionInfo::HasCollidables() const {
    for (const auto& shape : m_Shapes)
        if (shape) return true;
    return false;
}

PQColCell* CollisionInfo::GetCollisionCell() const {
    // An empty slot or another kind of shape makes the cast yield null, and so the result.
    auto* polygon = dynamic_cast<CollidablePolygon*>(m_Shapes[0].get());
    return polygon ? polygon->GetCell() : nullptr;
}

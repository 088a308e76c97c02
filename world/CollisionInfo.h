// CollisionInfo: the collision record of a world object: its collision-type flags, its surface
// material and up to four shapes, one per level of detail, chosen by the object's distance
// from the nearest player.
#pragma once

#include <cstdint>
#include <memory>

#include "world/Collidable.h"

class ResourceMaterial;
class WorldObject;

class CollisionInfo {
public:
    static constexpr int kLevelCount = 4;
    // BULLET, OBJECT, AIWALK, PLAYER and SIGHT.
    static constexpr uint32_t kDefaultFlags = 94;

    // Far distances from the "Collisions" tuning factors times 10, the last the largest float.
    explicit CollisionInfo(WorldObject* owner);
    ~CollisionInfo();
    CollisionInfo(const CollisionInfo&) = delete;
    CollisionInfo& operator=(const CollisionInfo&) = delete;

    // Replaces the shape of a level (0 to 3) by a new one of the kind; the owner leaves its
    // context meanwhile so that its collision-list membership follows. Other levels and kinds
    // leave the slot empty.
    void SetCollidable(int level, int kind, float boxScale);
    // One terrain polygon shape at every distance.
    void SetSinglePolygon();
    // Far distances 0 to 2 from the owner's box diagonal times the tuning factors.
    void SetAutoRanges();
    // Levels 0 to 2; others are ignored. Negative or not-a-number distances count as 0.
    void SetFarDistance(int level, float distance);
    float GetFarDistance(int level) const;

    // The shape for a distance: the first level whose far distance exceeds it, moved towards
    // level 0 by the bias and clamped to 0..3; level 0 when single. Null for an empty slot.
    Collidable* SelectCollidable(float distance, int levelBias) const;
    Collidable* GetCollidable(int level) const;
    bool HasCollidables() const;
    bool IsSingle() const { return m_Single; }

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    int GetLevel() const { return m_Level; }
    void SetLevel(int level) { m_Level = level; }

    const ResourceMaterial* GetOwnMaterial() const { return m_OwnMaterial; }
    void SetOwnMaterial(const ResourceMaterial* material) { m_OwnMaterial = material; }
    // The material of the last hit surface.
    const ResourceMaterial* GetMaterial() const { return m_HitMaterial; }
    void SetHitMaterial(const ResourceMaterial* material) { m_HitMaterial = material; }
    int32_t GetHitPart() const { return m_HitPart; }
    void SetHitPart(int32_t part) { m_HitPart = part; }

    // The cell of level 0 when it holds a terrain polygon shape.
    PQColCell* GetCollisionCell() const;
    WorldObject* GetOwner() const { return m_Owner; }

private:
    WorldObject* m_Owner;
    std::unique_ptr<Collidable> m_Shapes[kLevelCount];
    float m_FarDistance[kLevelCount];
    bool m_Single = false;
    uint32_t m_Flags = kDefaultFlags;
    const ResourceMaterial* m_OwnMaterial = nullptr;
    const ResourceMaterial* m_HitMaterial = nullptr;
    int32_t m_HitPart = -1;
    int m_Level = -1;
};

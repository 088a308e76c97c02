// A small world for tests: a root context that the query manager walks, and blocks whose
// collision shape is their box and which record the damage they take.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldQueryManager.h"

namespace world_test {

inline AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

class Block : public WorldObject {
    PQ_DECLARE_CLASS(Block)
public:
    // A block with its box as its one shape; without a shape it is in no collision list.
    explicit Block(const AABoundingBox& box, bool solid = true, bool terrain = false)
        : m_Terrain(terrain) {
        m_Box = box;
        if (solid) GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
    }
    void ApplyDamage(DamageInfo& damage) override {
        m_Damage.push_back(damage);
        if (m_DieOnDamage) delete this;
    }
    bool IsTerrainModel() const override { return m_Terrain; }
    void MoveTo(const AABoundingBox& box) {
        m_Box = box;
        UpdateContext();
    }

    std::vector<DamageInfo> m_Damage;
    bool m_Terrain;
    bool m_DieOnDamage = false;
};

inline WorldObjectContext* MakeContext(WorldObjectContext* parent, const AABoundingBox& box,
                                       const std::string& name) {
    auto* context = new WorldObjectContext;
    context->SetName(name);
    context->GetWorldBox() = box;
    if (parent) parent->AddChild(context);
    return context;
}

// A root context over (-1000, -1000, -1000) to (1000, 1000, 1000), made the root.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Root = MakeContext(nullptr, Box({-1000, -1000, -1000}, {1000, 1000, 1000}), "Root");
        WorldObjectContext::SetRoot(m_Root);
    }
    void TearDown() override {
        WorldObjectContextGroup::DeleteAll();
        m_Root->DeleteAllObjects();
        delete m_Root;
        WorldQueryManager::DestroyInstance();
    }
    Block* Place(const AABoundingBox& box, bool solid = true) {
        auto* block = new Block(box, solid);
        block->UpdateContext();
        return block;
    }
    WorldObjectContext* m_Root = nullptr;
};

}  // namespace world_test

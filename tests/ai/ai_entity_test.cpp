#include <gtest/gtest.h>

#include "ai/AIEntity.h"
#include "world/Collider.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

TEST(AIEntityTest, StandsInItsContextsEntityListUnlessDummy) {
    auto* root = new WorldObjectContext;
    root->GetWorldBox() = Box({-100, -100, -100}, {100, 100, 100});
    WorldObjectContext::SetRoot(root);
    auto* room = new WorldObjectContext;
    room->GetWorldBox() = Box({0, 0, 0}, {10, 10, 10});
    root->AddChild(room);

    // An entity's box is its model box where its matrix places it.
    auto* scout = new AIEntity;
    scout->SetModelBox(Box({0, 0, 0}, {1, 1, 1}));
    scout->SetPosition({1, 1, 1});
    auto* dummy = new AIEntity;
    dummy->SetDummy(true);
    dummy->SetModelBox(Box({0, 0, 0}, {1, 1, 1}));
    dummy->SetPosition({3, 3, 3});
    EXPECT_EQ(room->GetAIEntities().size(), 1u);

    std::vector<WorldObject*> out;
    EXPECT_TRUE(WorldQueryManager::Instance().GenerateObjectList(out, Box({0, 0, 0}, {5, 5, 5}), 1));
    EXPECT_EQ(out, std::vector<WorldObject*>{scout});

    // Moving out of the room moves it to the root's list; destruction leaves it.
    scout->SetPosition({20, 1, 1});
    EXPECT_TRUE(room->GetAIEntities().empty());
    EXPECT_EQ(root->GetAIEntities().size(), 1u);
    delete scout;
    EXPECT_TRUE(root->GetAIEntities().empty());

    root->DeleteAllObjects();
    delete root;
    WorldQueryManager::DestroyInstance();
}

}  // namespace

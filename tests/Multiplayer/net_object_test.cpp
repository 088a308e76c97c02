// An object's network objects: made, flagged dead, replaced, and forgotten by the running game.
#include <gtest/gtest.h>

#include <memory>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Abstract.h"

namespace {

class Entity : public Abstract {
    PQ_DECLARE_CLASS(Entity)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};

TEST(NetObject, CreatedOnceAndIdentified) {
    Entity entity;
    EXPECT_EQ(entity.GetNetObject(), nullptr);
    entity.CreateNetObject(3, 77, 5, 9);
    MultiplayerNetObject* net = entity.GetNetObject();
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->GetEntity(), &entity);
    EXPECT_EQ(net->GetKind(), 3);
    EXPECT_EQ(net->GetId(), 77u);
    EXPECT_EQ(net->GetValue(), 5u);
    EXPECT_EQ(net->GetSerial(), entity.GetSerialNumber());
    EXPECT_EQ(net->GetStateByte(), 9);
    entity.CreateNetObject(1, 1, 1, 1);  // a living one stays
    EXPECT_EQ(entity.GetNetObject(), net);

    MultiplayerNetObject fresh;
    EXPECT_FALSE(fresh.IsDead());
    EXPECT_EQ(fresh.GetEntity(), nullptr);
    EXPECT_EQ(fresh.GetValue(), 0xFFFFFFFFu);
    EXPECT_EQ(fresh.GetStateByte(), 1);
}

TEST(NetObject, DeadObjectsAreNoneAndReplaced) {
    Entity entity;
    entity.CreateNetObject(1, 1, 1, 1);
    entity.GetNetObject()->SetDead(true);
    EXPECT_EQ(entity.GetNetObject(), nullptr);

    MultiplayerGame game;  // a running game drops the dead object's entity links first
    auto* ghost = new MultiplayerNetObject;
    ghost->SetEntity(&entity);
    entity.SetNetGhost(ghost);
    entity.CreateNetObject(2, 2, 2, 2);
    EXPECT_EQ(entity.GetNetGhost(), nullptr);  // deleted by RemovePlayerEntity
    ASSERT_NE(entity.GetNetObject(), nullptr);
    EXPECT_EQ(entity.GetNetObject()->GetKind(), 2);

    entity.GetNetObject()->SetDead(true);  // without a game the dead one is simply replaced
}

TEST(NetObject, GhostClearsItsLinkAndOutlivesItsEntity) {
    auto entity = std::make_unique<Entity>();
    auto ghost = std::make_unique<MultiplayerNetObject>();
    ghost->SetEntity(entity.get());
    entity->SetNetGhost(ghost.get());
    EXPECT_EQ(entity->GetNetGhost(), ghost.get());
    ghost->SetDead(true);
    EXPECT_EQ(entity->GetNetGhost(), nullptr);
    ghost.reset();  // the destructor clears the entity's link, dead or not
    // A new network object may take the freed one's memory; the entity must not answer it.
    auto unrelated = std::make_unique<MultiplayerNetObject>();
    EXPECT_EQ(entity->GetNetGhost(), nullptr);
    unrelated.reset();

    auto late = std::make_unique<MultiplayerNetObject>();
    late->SetEntity(entity.get());
    entity.reset();
    late.reset();  // its entity is gone: reached only through the registry
}

TEST(MultiplayerGame, RunningPointerAndNetEntities) {
    EXPECT_EQ(MultiplayerGame::GetRunning(), nullptr);
    auto entity = std::make_unique<Entity>();
    Entity other;
    {
        MultiplayerGame game;
        EXPECT_EQ(MultiplayerGame::GetRunning(), &game);
        game.AddNetEntity(entity.get());
        game.AddNetEntity(&other);
        game.RemoveNetEntity(nullptr);
        EXPECT_EQ(game.GetNetEntityCount(), 2u);
        entity.reset();  // the destructor tells the running game
        EXPECT_EQ(game.GetNetEntityCount(), 1u);
        EXPECT_TRUE(game.HasNetEntity(&other));
        game.RemovePlayerEntity(nullptr);
    }
    EXPECT_EQ(MultiplayerGame::GetRunning(), nullptr);
}

}  // namespace

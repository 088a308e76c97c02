// The running game's table of playback animations by identifier, and which kind of game runs.
#include <gtest/gtest.h>

#include "Multiplayer/MultiplayerGame.h"
#include "models/animation/Animation.h"

TEST(MultiplayerAnimationTable, AddFindRemoveByIdentifier) {
    EXPECT_EQ(MultiplayerServerGame::Get(), nullptr);
    EXPECT_EQ(MultiplayerClientGame::Get(), nullptr);
    Animation first, second;
    {
        MultiplayerServerGame server;
        EXPECT_EQ(MultiplayerServerGame::Get(), &server);
        EXPECT_EQ(MultiplayerClientGame::Get(), nullptr);
        server.AddAnimation(7, &first);
        server.AddAnimation(9, nullptr);  // nothing to enter
        EXPECT_EQ(server.GetAnimationCount(), 1u);
        EXPECT_EQ(server.FindAnimation(7), &first);
        EXPECT_EQ(server.FindAnimation(8), nullptr);
        // Another animation under the key takes its place; the first's removal leaves it there.
        server.AddAnimation(7, &second);
        server.RemoveAnimation(7, &first);
        EXPECT_EQ(server.FindAnimation(7), &second);
        server.RemoveAnimation(7, &second);
        EXPECT_EQ(server.GetAnimationCount(), 0u);
    }
    MultiplayerClientGame client;
    EXPECT_EQ(MultiplayerClientGame::Get(), &client);
    EXPECT_EQ(MultiplayerServerGame::Get(), nullptr);
}

// The start of play puts the animations the level loaded in the registry's order, through the
// application's game-session host.
#include <gtest/gtest.h>

#include <memory>

#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "models/animation/Animation.h"
#include "tests/app/AppHooksSupport.h"

TEST(AppAnimationRegistry, TheStartOfPlayOrdersTheRegistry) {
    AppHooks hooks;
    auto late = std::make_unique<Animation>();
    late->SetName("Zz");  // name hash 3224
    auto early = std::make_unique<Animation>();
    early->SetName("AB");  // name hash 1293
    ASSERT_LT(late->GetId(), early->GetId());
    auto* session = new GameSession;  // current from now on; the fixture deletes it
    GameSession::GetHost().PrepareStartOfPlay(*session);
    EXPECT_LT(early->GetId(), late->GetId());
}

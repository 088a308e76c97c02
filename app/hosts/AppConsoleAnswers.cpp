// What the console's cheats ask of the player's soldier, and the answers to an input script's
// waits.

#include <memory>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "app/AppScriptWaits.h"
#include "app/ConsoleCommand.h"
#include "app/hosts/AppHookList.h"
#include "core/ObjectRegistry.h"
#include "player/AIPlayer.h"

namespace {

class ConsoleAnswers : public ConsoleGameHooks {
public:
    bool IsEntity(const Abstract* object) override { return dynamic_cast<const AIEntity*>(object) != nullptr; }
    bool IsPlayer(const Abstract* object) override { return dynamic_cast<const AIPlayer*>(object) != nullptr; }
    int GetMultiplayerMode() override { return ::GetMultiplayerMode(); }
    Abstract* GetLocalPlayerEntity() override {
        const MultiplayerGame* game = MultiplayerGame::GetRunning();
        // The game keeps the entity for comparison only: it is followed once found alive.
        return game ? ObjectRegistry::Instance().FindLive(const_cast<Abstract*>(game->GetLocalPlayerEntity())) : nullptr;
    }
    int32_t AddAmmo(Abstract* player, int32_t type, int32_t amount) override {
        auto* soldier = ObjectRegistry::Instance().FindLiveAs<AIPlayer>(player);
        return soldier ? soldier->AddAmmo(type, amount) : 0;
    }
    bool IsEvilEyeOn(const Abstract* player) override {
        const auto* soldier = dynamic_cast<const AIPlayer*>(player);
        return soldier && soldier->m_bEvilEyeOn;
    }
    void SetEvilEyeOn(Abstract* player, bool on) override {
        if (auto* soldier = ObjectRegistry::Instance().FindLiveAs<AIPlayer>(player)) soldier->m_bEvilEyeOn = on;
    }
};

std::unique_ptr<ConsoleAnswers> s_Answers;

}  // namespace

std::span<const AppHook> apphooks::Console() {
    static const AppHook hooks[] = {
        {[](AppGame&) {
             s_Answers = std::make_unique<ConsoleAnswers>();
             SetConsoleGameHooks(s_Answers.get());
         },
         [](AppGame&) {
             SetConsoleGameHooks(nullptr);
             s_Answers.reset();
         }},
        // An input script's waits are answered from the game's state.
        {[](AppGame&) { appwaits::Install(); }, [](AppGame&) { appwaits::Uninstall(); }},
    };
    return hooks;
}

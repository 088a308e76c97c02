// What the multiplayer games read of the application: the player table, the profile and the
// objectives' record.

#include <span>

#include "Multiplayer/MultiplayerHost.h"
#include "player/AIPlayer.h"
#include "app/AppGame.h"
#include "app/Settings.h"
#include "app/hosts/AppHookList.h"
#include "core/ObjectRegistry.h"
#include "game/Player.h"
#include "objectives/ObjectiveManager.h"
#include "world/WorldObject.h"

namespace {

MultiplayerHost MakeMultiplayerHost(AppGame& app) {
    MultiplayerHost host;
    host.findPlayerEntity = [&app](int32_t id) -> Abstract* {
        const Player* player = app.FindPlayer(id);
        return player ? static_cast<Abstract*>(player->GetEntity()) : nullptr;
    };
    host.entityPosition = [](const Abstract* entity, float out[3]) {
        const auto* object = dynamic_cast<const WorldObject*>(entity);
        if (!object) return false;
        const Vec3 at = object->GetPosition();
        out[0] = at.x;
        out[1] = at.y;
        out[2] = at.z;
        return true;
    };
    host.lastUsedProfile = [] { return Settings::Instance()->GetLastUsedPlayerProfile(); };
    host.writeCoopObjectives = [](uint8_t* message, size_t size) {
        ObjectiveManager::Instance().WriteObjectUseState(std::span<uint8_t>(message, size));
    };
    return host;
}

}  // namespace

std::span<const AppHook> apphooks::Multiplayer() {
    static const AppHook hooks[] = {
        {[](AppGame& app) { SetMultiplayerHost(MakeMultiplayerHost(app)); },
         [](AppGame&) { SetMultiplayerHost({}); }},
    };
    return hooks;
}

#include "player/weapons/ProjectileNetCalls.h"

#include <algorithm>
#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "core/ObjectRegistry.h"
#include "player/weapons/AIMissileHandGrenade.h"

namespace projectile_calls {

namespace {

bool Finite(const float v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

Vec3 ToVec(const float v[3]) {
    return {v[0], v[1], v[2]};
}

bool ValidPlayer(int32_t id) {
    return id >= 0 && id < ProjectileTable::kPlayerIds;
}

void FiredHandGrenade(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game) {
    if (!Finite(call.position) || !Finite(call.velocity) || !std::isfinite(call.value)) return;
    if (!ValidPlayer(call.playerId)) return;
    // A machine never launches a copy of its own throw.
    if (call.playerId == game.GetLocalPlayerNumber()) return;
    const float fuse = std::clamp(call.value, 0.0f, kMostFuse);
    auto* owner = through ? ObjectRegistry::Instance().FindLiveAs<AIEntity>(through->GetEntity()) : nullptr;
    auto* grenade = new AIMissileHandGrenade;
    grenade->SetNetPlayerId(call.playerId);
    grenade->LaunchFromNet(ToVec(call.position), ToVec(call.velocity), fuse, owner);
    // The server shows a client's throw to the other clients.
    if (call.call == NETCALL_CLIENT_FIRED_HANDGRENADE && game.IsServer() && owner)
        if (MultiplayerNetObject* object = owner->GetNetObject())
            object->rpcServerFiredHandGrenade(call.position, call.velocity, fuse, 0, call.playerId);
}

}  // namespace

void Receive(const NetCallRecord& call, MultiplayerNetObject* through) {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return;
    switch (call.call) {
    case NETCALL_CLIENT_FIRED_HANDGRENADE:
        if (game->IsServer()) FiredHandGrenade(call, through, *game);
        return;
    case NETCALL_SERVER_FIRED_HANDGRENADE:
        if (!game->IsServer()) FiredHandGrenade(call, through, *game);
        return;
    default:
        return;
    }
}

}  // namespace projectile_calls

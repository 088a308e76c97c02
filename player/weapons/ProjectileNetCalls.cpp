#include "player/weapons/ProjectileNetCalls.h"

#include <algorithm>
#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "core/ObjectRegistry.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIMissileMoritiaMk4Grenade.h"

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

void FiredLauncherGrenade(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game) {
    if (!Finite(call.position) || !Finite(call.velocity) || !ValidPlayer(call.playerId)) return;
    if (call.index < 0 || call.index >= ProjectileTable::kEntriesPerPlayer) return;
    if (call.playerId == game.GetLocalPlayerNumber()) return;
    auto* grenade = new AIMissileMoritiaMk4Grenade;
    grenade->LaunchRemote(ToVec(call.position), ToVec(call.velocity), call.index, call.playerId);
    game.GetProjectileTable().Put(call.playerId, call.index, AIMissileMoritiaMk4Grenade::kTableKind, grenade);
    auto* owner = through ? ObjectRegistry::Instance().FindLiveAs<AIEntity>(through->GetEntity()) : nullptr;
    if (call.call == NETCALL_CLIENT_FIRED_GRENADELAUNCHER && game.IsServer() && owner)
        if (MultiplayerNetObject* object = owner->GetNetObject())
            object->rpcServerFiredGrenadeLauncher(call.position, call.velocity, call.index, call.playerId);
}

void DeletedLauncherGrenade(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game) {
    if (!Finite(call.position)) return;
    ProjectileTable& table = game.GetProjectileTable();
    // An entry this machine does not hold (or of another kind) is ignored.
    auto* grenade = dynamic_cast<AIMissileMoritiaMk4Grenade*>(table.Get(call.playerId, call.index));
    if (!grenade || table.GetKind(call.playerId, call.index) != AIMissileMoritiaMk4Grenade::kTableKind) return;
    grenade->Remove(ToVec(call.position), (call.flags & 1) != 0);
    table.Remove(call.playerId, call.index);
    auto* owner = through ? ObjectRegistry::Instance().FindLiveAs<AIEntity>(through->GetEntity()) : nullptr;
    if (call.call == NETCALL_CLIENT_DELETE_GRENADELAUNCHER && game.IsServer() && owner)
        if (MultiplayerNetObject* object = owner->GetNetObject())
            object->rpcServerDeleteGrenadeLauncher(call.position, call.index, call.playerId, (call.flags & 1) != 0);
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
    case NETCALL_CLIENT_FIRED_GRENADELAUNCHER:
        if (game->IsServer()) FiredLauncherGrenade(call, through, *game);
        return;
    case NETCALL_SERVER_FIRED_GRENADELAUNCHER:
        if (!game->IsServer()) FiredLauncherGrenade(call, through, *game);
        return;
    case NETCALL_CLIENT_DELETE_GRENADELAUNCHER:
        if (game->IsServer()) DeletedLauncherGrenade(call, through, *game);
        return;
    case NETCALL_SERVER_DELETE_GRENADELAUNCHER:
        if (!game->IsServer()) DeletedLauncherGrenade(call, through, *game);
        return;
    default:
        return;
    }
}

}  // namespace projectile_calls

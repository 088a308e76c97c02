#include "player/weapons/ProjectileNetCalls.h"

#include <algorithm>
#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "core/ObjectRegistry.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIMissileMissile.h"
#include "player/weapons/AIMissileMoritiaMk4Grenade.h"
#include "player/weapons/AIMissileRocket.h"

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

void FiredMissile(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game) {
    if (!Finite(call.position) || !Finite(call.velocity) || !ValidPlayer(call.playerId)) return;
    if (call.index < 0 || call.index >= ProjectileTable::kEntriesPerPlayer) return;
    if (call.playerId == game.GetLocalPlayerNumber()) return;
    // The call gives the direction: the mirror flies it at the missile's flight speed.
    const Vec3 direction = Vec3Normalize(ToVec(call.velocity));
    auto* missile = new AIMissileMissile;
    missile->LaunchRemote(ToVec(call.position), direction * AIMissileMissile::GetTuning().flightSpeed);
    missile->SetNetEntry(call.index, call.playerId);
    game.GetProjectileTable().Put(call.playerId, call.index, AIMissileMissile::kTableKind, missile);
    auto* owner = through ? ObjectRegistry::Instance().FindLiveAs<AIEntity>(through->GetEntity()) : nullptr;
    if (call.call == NETCALL_CLIENT_FIRED_MISSILE && game.IsServer() && owner)
        if (MultiplayerNetObject* object = owner->GetNetObject())
            object->rpcServerFiredMissile(call.position, call.velocity, call.index, call.playerId);
}

void DeletedMissile(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game) {
    if (!Finite(call.position)) return;
    ProjectileTable& table = game.GetProjectileTable();
    auto* missile = dynamic_cast<AIMissileMissile*>(table.Get(call.playerId, call.index));
    if (!missile || table.GetKind(call.playerId, call.index) != AIMissileMissile::kTableKind) return;
    missile->Remove(ToVec(call.position), (call.flags & 1) != 0);
    table.Remove(call.playerId, call.index);
    auto* owner = through ? ObjectRegistry::Instance().FindLiveAs<AIEntity>(through->GetEntity()) : nullptr;
    if (call.call == NETCALL_CLIENT_DELETE_MISSILE && game.IsServer() && owner)
        if (MultiplayerNetObject* object = owner->GetNetObject())
            object->rpcServerDeleteMissile(call.position, call.index, call.playerId, (call.flags & 1) != 0);
}

void FiredRocket(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game) {
    if (!Finite(call.position) || !Finite(call.velocity) || !ValidPlayer(call.playerId)) return;
    if (call.playerId == game.GetLocalPlayerNumber()) return;
    // Another machine's rocket flies unguided here: its lock is not sent.
    auto* rocket = new AIMissileRocket;
    rocket->LaunchAtTarget(ToVec(call.position), ToVec(call.velocity), AIRocketTargetInfo(), call.playerId);
    auto* owner = through ? ObjectRegistry::Instance().FindLiveAs<AIEntity>(through->GetEntity()) : nullptr;
    if (call.call == NETCALL_CLIENT_FIRED_ROCKET && game.IsServer() && owner)
        if (MultiplayerNetObject* object = owner->GetNetObject())
            object->rpcServerFiredRocket(call.position, call.velocity, 0, call.playerId);
}

void DeletedRocket(const NetCallRecord& call, MultiplayerGame& game) {
    if (!Finite(call.position)) return;
    ProjectileTable& table = game.GetProjectileTable();
    auto* rocket = dynamic_cast<AIMissileRocket*>(table.Get(call.playerId, call.index));
    if (!rocket || table.GetKind(call.playerId, call.index) != AIMissileRocket::kTableKind) return;
    rocket->Remove(ToVec(call.position), (call.flags & 1) != 0);
    table.Remove(call.playerId, call.index);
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
    case NETCALL_CLIENT_FIRED_MISSILE:
        if (game->IsServer()) FiredMissile(call, through, *game);
        return;
    case NETCALL_SERVER_FIRED_MISSILE:
        if (!game->IsServer()) FiredMissile(call, through, *game);
        return;
    case NETCALL_CLIENT_DELETE_MISSILE:
        if (game->IsServer()) DeletedMissile(call, through, *game);
        return;
    case NETCALL_SERVER_DELETE_MISSILE:
        if (!game->IsServer()) DeletedMissile(call, through, *game);
        return;
    case NETCALL_CLIENT_FIRED_ROCKET:
        if (game->IsServer()) FiredRocket(call, through, *game);
        return;
    case NETCALL_SERVER_FIRED_ROCKET:
        if (!game->IsServer()) FiredRocket(call, through, *game);
        return;
    case NETCALL_CLIENT_DELETE_ROCKET:
        if (game->IsServer()) DeletedRocket(call, *game);
        return;
    case NETCALL_SERVER_DELETE_ROCKET:
        if (!game->IsServer()) DeletedRocket(call, *game);
        return;
    default:
        return;
    }
}

}  // namespace projectile_calls

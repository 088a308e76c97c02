#include "player/weapons/ProjectileNetCalls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <type_traits>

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

std::deque<std::string>& Notes() {
    static std::deque<std::string> notes;
    return notes;
}
size_t& Copies() {
    static size_t copies = 0;
    return copies;
}

// A copy made here of another machine's projectile, named by its kind and its pair.
void NoteCopy(const char* kind, const NetCallRecord& call) {
    ++Copies();
    char line[128];
    std::snprintf(line, sizeof line, "Network: made a %s of player %d here (index %d)", kind, int(call.playerId),
                  int(call.index));
    Note(line);
}

// The kind an end call names, as the stage line says it.
template <class T>
constexpr const char* KindName() {
    if constexpr (std::is_same_v<T, AIMissileMissile>) return "missile";
    if constexpr (std::is_same_v<T, AIMissileRocket>) return "rocket";
    return "sticky grenade";
}

bool Finite(const float v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

Vec3 ToVec(const float v[3]) {
    return {v[0], v[1], v[2]};
}

AIEntity* EntityOf(MultiplayerNetObject* through) {
    return through ? ObjectRegistry::Instance().FindLiveAs<AIEntity>(through->GetEntity()) : nullptr;
}

// Whether a call may act on this machine: its values are numbers, its player id names a player,
// it is not this machine's own projectile coming back, and on the host it speaks for the player
// whose object it came on (a client names no other player's projectiles). The call must arrive
// on an object linked to its entity: the host's own object, or a client's ghost.
bool Acceptable(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game, bool vector) {
    if (!Finite(call.position) || (vector && !Finite(call.velocity))) return false;
    if (!ProjectileTable::IsValidPlayer(call.playerId)) return false;
    if (!game.IsServer() && call.playerId == game.GetLocalPlayerNumber()) return false;
    if (game.IsServer() && through && through->GetPlayerId() != 0 && through->GetPlayerId() != call.playerId)
        return false;
    return EntityOf(through) != nullptr;
}

// The host passes a client's call on, with the same values, on the object it came through.
bool Relays(const NetCallRecord& call, eNetCall clientCall, MultiplayerGame& game, MultiplayerNetObject* through) {
    return call.call == clientCall && game.IsServer() && through && !through->isGhost();
}

void FiredHandGrenade(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game) {
    if (!std::isfinite(call.value) || !Acceptable(call, through, game, true)) return;
    const float fuse = std::clamp(call.value, 0.0f, kMostFuse);
    AIEntity* owner = EntityOf(through);
    auto* grenade = new AIMissileHandGrenade;
    grenade->SetNetPlayerId(call.playerId);
    grenade->LaunchFromNet(ToVec(call.position), ToVec(call.velocity), fuse, owner);
    NoteCopy("hand grenade", call);
    if (Relays(call, NETCALL_CLIENT_FIRED_HANDGRENADE, game, through))
        through->rpcServerFiredHandGrenade(call.position, call.velocity, fuse, 0, call.playerId);
    // The thrower's body on this machine throws too.
    if (auto* thrower = dynamic_cast<MultiplayerNetEntity*>(owner)) thrower->OnNetStartThrow();
}

void FiredLauncherGrenade(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game) {
    if (!Acceptable(call, through, game, true)) return;
    // Whichever grenade the firer launched, its copy here is a mine that ends by its own flight:
    // receivers enter no grenade in the table.
    auto* grenade = new AIMissileMoritiaMk4Grenade;
    grenade->LaunchRemote(ToVec(call.position), ToVec(call.velocity), call.index, call.playerId);
    NoteCopy("sticky grenade", call);
    if (Relays(call, NETCALL_CLIENT_FIRED_GRENADELAUNCHER, game, through))
        through->rpcServerFiredGrenadeLauncher(call.position, call.velocity, call.index, call.playerId);
}

void FiredMissile(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game) {
    if (!Acceptable(call, through, game, true)) return;
    // The call gives the direction: the copy flies it at the missile's flight speed, with no
    // owner. An index the table refuses (-1 from a full table, or one past 149) leaves the copy
    // flying unregistered: its end is never matched.
    const Vec3 direction = Vec3Normalize(ToVec(call.velocity));
    auto* missile = new AIMissileMissile;
    missile->SetNetEntry(call.index, call.playerId);
    game.GetProjectileTable().AddAt(call.playerId, AIMissileMissile::kTableValue, call.index, missile,
                                    AIMissileMissile::kTableKind);
    missile->LaunchRemote(ToVec(call.position), direction * AIMissileMissile::GetTuning().flightSpeed);
    NoteCopy("missile", call);
    if (Relays(call, NETCALL_CLIENT_FIRED_MISSILE, game, through))
        through->rpcServerFiredMissile(call.position, call.velocity, call.index, call.playerId);
}

void FiredRocket(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game) {
    if (!Acceptable(call, through, game, true)) return;
    // Another machine's rocket flies unguided here (its lock is not sent), owned by the firer's
    // entity.
    auto* rocket = new AIMissileRocket;
    rocket->LaunchAtTarget(ToVec(call.position), ToVec(call.velocity), AIRocketTargetInfo(), call.playerId);
    NoteCopy("rocket", call);
    if (Relays(call, NETCALL_CLIENT_FIRED_ROCKET, game, through))
        through->rpcServerFiredRocket(call.position, call.velocity, 0, call.playerId);
}

// An end call: the copy entered under (player id, index) with the kind's own entry ends at the
// position; the host passes it on only when it found one. Only missiles are ever found: the
// other kinds take no entry on a receiver (a launcher grenade's own entry has the value 0), so
// their copies end by their own flight.
template <class T>
void Deleted(const NetCallRecord& call, MultiplayerNetObject* through, MultiplayerGame& game, eNetCall clientCall) {
    if (!Acceptable(call, through, game, false)) return;
    ProjectileTable& table = game.GetProjectileTable();
    auto* copy = dynamic_cast<T*>(table.Get(call.playerId, call.index, T::kTableKind));
    if (!copy) return;
    table.Remove(call.playerId, call.index);
    const bool explode = (call.flags & 1) != 0;
    copy->Remove(ToVec(call.position), explode);
    char line[160];
    std::snprintf(line, sizeof line, "Network: ended the %s of player %d here (index %d) at %.1f %.1f %.1f",
                  KindName<T>(), int(call.playerId), int(call.index), double(call.position[0]),
                  double(call.position[1]), double(call.position[2]));
    Note(line);
    if (Relays(call, clientCall, game, through)) {
        if constexpr (std::is_same_v<T, AIMissileMissile>)
            through->rpcServerDeleteMissile(call.position, call.index, call.playerId, explode);
        else if constexpr (std::is_same_v<T, AIMissileRocket>)
            through->rpcServerDeleteRocket(call.position, call.index, call.playerId, explode);
        else if constexpr (std::is_same_v<T, AIMissileMoritiaMk4Grenade>)
            through->rpcServerDeleteGrenadeLauncher(call.position, call.index, call.playerId, explode);
    }
}

}  // namespace

void Note(std::string line) {
    std::deque<std::string>& notes = Notes();
    notes.push_back(std::move(line));
    while (notes.size() > kMostNotes) notes.pop_front();
}

std::vector<std::string> TakeNotes() {
    std::deque<std::string>& notes = Notes();
    std::vector<std::string> out(notes.begin(), notes.end());
    notes.clear();
    return out;
}

void NoteAnnounced(const char* kind, int32_t playerId, int32_t index, bool end) {
    char line[128];
    std::snprintf(line, sizeof line, "Network: announced %s%s of player %d (index %d)", end ? "the end of the " : "a ",
                  kind, int(playerId), int(index));
    Note(line);
}

size_t CopiesMade() {
    return Copies();
}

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
        if (game->IsServer())
            Deleted<AIMissileMoritiaMk4Grenade>(call, through, *game, NETCALL_CLIENT_DELETE_GRENADELAUNCHER);
        return;
    case NETCALL_SERVER_DELETE_GRENADELAUNCHER:
        if (!game->IsServer())
            Deleted<AIMissileMoritiaMk4Grenade>(call, through, *game, NETCALL_CLIENT_DELETE_GRENADELAUNCHER);
        return;
    case NETCALL_CLIENT_FIRED_MISSILE:
        if (game->IsServer()) FiredMissile(call, through, *game);
        return;
    case NETCALL_SERVER_FIRED_MISSILE:
        if (!game->IsServer()) FiredMissile(call, through, *game);
        return;
    case NETCALL_CLIENT_DELETE_MISSILE:
        if (game->IsServer()) Deleted<AIMissileMissile>(call, through, *game, NETCALL_CLIENT_DELETE_MISSILE);
        return;
    case NETCALL_SERVER_DELETE_MISSILE:
        if (!game->IsServer()) Deleted<AIMissileMissile>(call, through, *game, NETCALL_CLIENT_DELETE_MISSILE);
        return;
    case NETCALL_CLIENT_FIRED_ROCKET:
        if (game->IsServer()) FiredRocket(call, through, *game);
        return;
    case NETCALL_SERVER_FIRED_ROCKET:
        if (!game->IsServer()) FiredRocket(call, through, *game);
        return;
    case NETCALL_CLIENT_DELETE_ROCKET:
        if (game->IsServer()) Deleted<AIMissileRocket>(call, through, *game, NETCALL_CLIENT_DELETE_ROCKET);
        return;
    case NETCALL_SERVER_DELETE_ROCKET:
        if (!game->IsServer()) Deleted<AIMissileRocket>(call, through, *game, NETCALL_CLIENT_DELETE_ROCKET);
        return;
    default:
        return;
    }
}

}  // namespace projectile_calls

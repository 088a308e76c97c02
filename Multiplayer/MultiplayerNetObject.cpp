#include "Multiplayer/MultiplayerNetObject.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <variant>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/NetUsable.h"
#include "core/Abstract.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "platform/net/BitStream.h"
#include "platform/net/NetLog.h"
#include "platform/os/RefCounted.h"

NET_IMPLEMENT_NETOBJECT(MultiplayerNetObject);

namespace {

// The ghost of the host's player on this client; cleared as that ghost goes.
MultiplayerNetObject* s_ServerPlayerGhost = nullptr;

Abstract* PlayerEntityOfId(int32_t id) {
    const auto& find = GetMultiplayerHost().findPlayerEntity;
    return find && id >= 1 ? ObjectRegistry::Instance().FindLive(find(id)) : nullptr;
}

}  // namespace

MultiplayerNetObject::MultiplayerNetObject() {
    setGhostable(true);
}

uint8_t MultiplayerNetObject::GetNetKind() {
    if (m_NetKind != NETKIND_UNCLASSIFIED || isGhost()) return m_NetKind;
    Abstract* owner = ObjectRegistry::Instance().FindLive(m_Entity);
    const auto& classify = GetMultiplayerHost().classifyNetEntity;
    const uint8_t kind = owner && classify ? classify(owner) : uint8_t(NETKIND_NONE);
    m_NetKind = kind >= NETKIND_WARRIOR && kind <= NETKIND_GENERIC ? kind : uint8_t(NETKIND_NONE);
    return m_NetKind;
}

namespace {

// The same as sent: the update writes every float whole, so a change of any bit is one the
// copies would show (compared as bits, a value that is not a number does not count as a change
// at every look).
bool SameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

}  // namespace

void MultiplayerNetObject::NoteChanges() {
    Abstract* owner = ObjectRegistry::Instance().FindLive(m_Entity);
    const auto& where = GetMultiplayerHost().entityPosition;
    float at[3];
    if (owner && where && where(owner, at) &&
        !(m_HasPosition && at[0] == m_LastPosition[0] && at[1] == m_LastPosition[1] && at[2] == m_LastPosition[2]))
        setMaskBits(kPositionBit);
    if (!owner || GetNetKind() != NETKIND_HUMAN) return;
    // Flagged on every connection, the change reaches each at its own send, whichever packed the
    // motion first.
    const Motion now = CurrentMotion();
    bool same = now.flags == m_LastMotion.flags && SameBits(now.heading, m_LastMotion.heading) &&
                SameBits(now.pitch, m_LastMotion.pitch);
    for (int i = 0; i < 3; ++i) same = same && SameBits(now.velocity[i], m_LastMotion.velocity[i]);
    if (!same) setMaskBits(kMotionBit);
}

void MultiplayerNetObject::onGhostAvailable(net::GhostConnection*) {
    // Every connection is flagged (the kit flags no single one): one more motion record each, at
    // a join.
    if (m_NetKind == NETKIND_HUMAN) setMaskBits(kMotionBit);
}

void MultiplayerNetObject::PackPosition(net::BitStream* s) {
    Abstract* owner = ObjectRegistry::Instance().FindLive(m_Entity);
    const auto& where = GetMultiplayerHost().entityPosition;
    float at[3] = {m_LastPosition[0], m_LastPosition[1], m_LastPosition[2]};
    if (owner && where && where(owner, at)) {
        for (int i = 0; i < 3; ++i) m_LastPosition[i] = at[i];
        m_HasPosition = true;
    }
    for (float v : at) s->writeFloat(v);
}

void MultiplayerNetObject::PackInitial(net::BitStream* s) {
    Abstract* owner = ObjectRegistry::Instance().FindLive(m_Entity);
    if (owner) m_Serial = owner->GetSerialNumber();
    s->writeString(owner ? owner->GetName() : std::string());
    s->writeInt(m_NetKind, 8);
    s->writeU32(m_Serial);
    // The spawner and template go with every warrior, so that the reader always reads them.
    if (m_NetKind == NETKIND_WARRIOR) {
        s->writeSignedInt(m_SpawnerIndex, 32);
        s->writeSignedInt(m_TemplateIndex, 32);
    }
    if (m_NetKind == NETKIND_HUMAN) {
        // A player whose slot is gone sends a record of the same form naming player 0.
        MultiplayerServerGame* game = MultiplayerServerGame::Get();
        const PlayerSlot* slot = game ? game->FindPlayerSlot(m_PlayerId) : nullptr;
        s->writeSignedInt(slot ? m_PlayerId : 0, 32);
        s->writeString(slot ? slot->name : std::string());
        s->writeSignedInt(slot ? slot->playerId : 0, 32);
        s->writeInt(slot ? slot->flags : 0, 8);
        s->writeSignedInt(slot ? slot->frags : 0, 32);
        s->writeSignedInt(slot ? slot->deaths : 0, 32);
        s->writeInt(slot ? uint8_t(slot->team) : 0, 8);
        s->writeSignedInt(slot ? slot->ping : 0, 32);
        s->writeSignedInt(slot ? slot->counter : 0, 32);
    }
}

uint32_t MultiplayerNetObject::packUpdate(net::GhostConnection*, uint32_t mask, net::BitStream* s) {
    if (GetNetKind() == NETKIND_NONE) return 0;
    if (s->writeFlag(mask & kInitialBit)) {
        PackInitial(s);
        if (s->writeFlag(mask & kPositionBit)) PackPosition(s);
        return 0;
    }
    if (m_NetKind == NETKIND_WEAPON) mask = 0;
    if (m_NetKind == NETKIND_HUMAN) mask |= kMotionBit;
    if (s->writeFlag(mask & kPositionBit)) PackPosition(s);
    if (s->writeFlag(mask & kMotionBit)) PackMotion(s);
    return 0;
}

MultiplayerNetObject::Motion MultiplayerNetObject::CurrentMotion() const {
    // The host's player moves by its own controls, another player by what its machine reported
    // (its body); the record is the same: flags (bit 1: ducking), heading, view pitch, velocity.
    Motion motion;
    MultiplayerNetEntity* entity = LiveNetEntity();
    if (!entity || !entity->OnNetGetMotion(motion.flags, motion.heading, motion.pitch, motion.velocity))
        motion.flags = 0;
    motion.flags &= 2u;
    return motion;
}

void MultiplayerNetObject::PackMotion(net::BitStream* s) {
    const Motion motion = CurrentMotion();
    m_LastMotion = motion;
    s->writeInt(motion.flags, 8);
    s->writeFloat(motion.heading);
    s->writeFloat(motion.pitch);
    for (float v : motion.velocity) s->writeFloat(v);
}

void MultiplayerNetObject::UnpackMotion(net::BitStream* s, bool apply) {
    const uint8_t flags = static_cast<uint8_t>(s->readInt(8));
    const float heading = s->readFloat();
    const float pitch = s->readFloat();
    float velocity[3];
    for (float& v : velocity) v = s->readFloat();
    if (!apply || !s->isValid()) return;
    MultiplayerNetEntity* entity = LiveNetEntity();
    PlayerRemoteBody* body = entity ? entity->GetNetRemoteBody() : nullptr;
    if (!body) return;
    // Each value is checked by the body: one that is not finite leaves its field as it was.
    body->SetHeading(heading);
    body->SetPitch(pitch);
    body->SetVelocity(velocity);
    body->SetDucking((flags & 2u) != 0);
}

void MultiplayerNetObject::UnpackInitial(net::BitStream* s) {
    m_Received = true;
    m_ReceivedName = s->readString();
    const uint8_t kind = static_cast<uint8_t>(s->readInt(8));
    m_Serial = s->readU32();
    m_PlayerId = 0;
    m_NetKind = kind >= NETKIND_WARRIOR && kind <= NETKIND_GENERIC ? kind : uint8_t(NETKIND_NONE);
    if (m_NetKind == NETKIND_WARRIOR) {
        m_SpawnerIndex = s->readSignedInt(32);
        m_TemplateIndex = s->readSignedInt(32);
    }
    int32_t playerId = 0;
    PlayerSlot record;
    if (m_NetKind == NETKIND_HUMAN) {
        playerId = s->readSignedInt(32);
        record.name = s->readString();
        record.playerId = s->readSignedInt(32);
        record.flags = static_cast<uint8_t>(s->readInt(8));
        record.frags = s->readSignedInt(32);
        record.deaths = s->readSignedInt(32);
        record.team = static_cast<int8_t>(s->readInt(8));
        record.ping = s->readSignedInt(32);
        record.counter = s->readSignedInt(32);
    }
    if (!s->isValid()) return;
    Abstract* found = m_ReceivedName.empty() ? nullptr : ObjectRegistry::Instance().FindByName(m_ReceivedName);
    // A warrior spawned after this client loaded the level: its spawner makes the copy under the
    // server's name, from the same template.
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    if (!found && m_NetKind == NETKIND_WARRIOR && client && !m_ReceivedName.empty()) {
        Abstract* spawner = client->GetSpawnerById(m_SpawnerIndex);
        const auto& clone = GetMultiplayerHost().cloneFromSpawner;
        if (spawner && clone && clone(spawner, m_TemplateIndex, m_ReceivedName))
            found = ObjectRegistry::Instance().FindByName(m_ReceivedName);
    }
    // A player's ghost takes the body of its number's record: the names are the host's, and on
    // a client the host's player and this machine's own swap records, so the name the host gave
    // player 1 is this client's own player here and its own number's name is the host's body.
    if (m_NetKind == NETKIND_HUMAN && client && playerId >= 1 && playerId <= int32_t(MultiplayerGame::kPlayerSlots))
        if (Abstract* body = PlayerEntityOfId(playerId)) found = body;
    // A player's ghost never takes this machine's own player unless it names this machine's number.
    if (m_NetKind == NETKIND_HUMAN && found && client) {
        const int32_t local = client->GetLocalPlayerNumber();
        const bool own = found == client->GetLocalPlayerEntity() || found == PlayerEntityOfId(local);
        if (!PlayerGhostMayTake(playerId, local, own)) found = nullptr;
    }
    // The host's player's ghost carries a client's calls while its own player has no ghost.
    if (m_NetKind == NETKIND_HUMAN && playerId == 1 && client) s_ServerPlayerGhost = this;
    // A second initial record moves the link: the entity linked before lets go of this ghost.
    if (Abstract* before = ObjectRegistry::Instance().FindLive(m_Entity); before && before != found)
        before->ForgetNetGhost(this);
    m_Entity = found;
    if (found) found->SetNetGhost(this);
    // A player id outside the slots addresses none: the record is read and dropped.
    if (m_NetKind != NETKIND_HUMAN || playerId < 1 || playerId > int32_t(MultiplayerGame::kPlayerSlots)) return;
    m_PlayerId = playerId;
    if (MultiplayerClientGame* game = MultiplayerClientGame::Get()) {
        PlayerSlot& slot = game->GetPlayerSlot(size_t(playerId - 1));
        slot.name = record.name;
        slot.playerId = record.playerId;
        slot.flags = record.flags;
        slot.frags = record.frags;
        slot.deaths = record.deaths;
        slot.team = record.team;
        slot.ping = record.ping;
        slot.counter = record.counter;
        if (found && playerId == game->GetLocalPlayerNumber()) game->SetLocalPlayerEntity(found);
        // This machine's player keeps its first-person set-up; any other becomes a body.
        if (auto* player = dynamic_cast<MultiplayerNetEntity*>(found)) player->OnNetSetUpPlayerBody();
    }
}

void MultiplayerNetObject::UnpackPosition(net::BitStream* s, bool apply) {
    float at[3];
    for (float& v : at) v = s->readFloat();
    if (!apply || !s->isValid() || !std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2])) return;
    // A player's position belongs to its body, which carries it on between updates.
    if (m_NetKind == NETKIND_HUMAN) {
        MultiplayerNetEntity* player = LiveNetEntity();
        if (PlayerRemoteBody* body = player ? player->GetNetRemoteBody() : nullptr) body->SetNetPosition(at);
        return;
    }
    Abstract* entity = ObjectRegistry::Instance().FindLive(m_Entity);
    const auto& move = GetMultiplayerHost().setEntityPosition;
    if (entity && move) move(entity, at);
}

void MultiplayerNetObject::unpackUpdate(net::GhostConnection*, net::BitStream* s) {
    if (s->readFlag()) {
        UnpackInitial(s);
        if (s->readFlag()) UnpackPosition(s, true);
        return;
    }
    bool apply = true;
    if (MultiplayerClientGame* game = MultiplayerClientGame::Get()) {
        if (m_Serial != 0 && m_Serial == game->GetLocalEntitySerial()) apply = false;  // our own player
        // The frame this update lands in shows the sent position, not one carried on from it.
        if (m_NetKind == NETKIND_HUMAN && apply)
            if (MultiplayerNetEntity* player = LiveNetEntity())
                if (PlayerRemoteBody* body = player->GetNetRemoteBody()) body->MarkFresh();
    }
    if (s->readFlag()) UnpackPosition(s, apply);
    if (s->readFlag()) UnpackMotion(s, apply);
}

namespace {

// Whether the player's entity on the host stands within the item's reach. An item whose reach
// the application does not tell is not judged by distance.
bool WithinReach(const MultiplayerGame& game, int32_t playerId, const Abstract* item) {
    const auto& reachOf = GetMultiplayerHost().itemReach;
    float at[3];
    float reach = 0.0f;
    if (!reachOf || !reachOf(item, at, &reach) || !(reach >= 0.0f)) return true;
    const float limit = reach + MultiplayerGame::kPickupReachSlack;
    return game.IsPlayerInRange(playerId, at, limit * limit, nullptr);
}

// A client's pick-up request the host cannot grant (a category other than 0 to 2, an index
// outside its list, an item already taken, an item out of the player's reach) is answered with a refusal to that client alone and
// goes no further.
bool RefusedPickupRequest(size_t call, const NetCallArgs& args, MultiplayerNetObject* through) {
    static const size_t request = size_t(FindNetCall("rpcPlayerPickedup_C2S"));
    static const size_t answer = size_t(FindNetCall("rpcPlayerPickedup_S2C"));
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    if (call != request || !game || through->isGhost() || args.size() != 2) return false;
    const auto* index = std::get_if<uint8_t>(&args[0]);
    const auto* category = std::get_if<uint8_t>(&args[1]);
    if (!index || !category) return true;
    const Abstract* present = *category == 0   ? game->GetWeaponById(*index)
                              : *category == 1 ? game->GetPickupById(*index)
                              : *category == 2 ? game->GetUsableById(*index)
                                               : nullptr;
    if (present && WithinReach(*game, through->GetPlayerId(), present)) return false;
    const PlayerSlot* slot = game->FindPlayerSlot(through->GetPlayerId());
    if (slot && slot->connection) {
        plat::Ref<NetCallEvent> refusal(through->ConstructCall(answer, {*index, *category, uint8_t(0)}));
        if (refusal) slot->connection->postNetEvent(refusal.Get());
    }
    return true;
}

// A usable object's pick-up calls (category 2). On the host a request that was not refused (the
// object is present and within the player's reach) is granted to every client on the asker's
// object and the object is reported used there; on a client the answer reports it used, giving
// it to this machine's player when the grant names it.
void ReceiveUsableCall(size_t call, const NetCallArgs& args, MultiplayerNetObject* through) {
    static const size_t request = size_t(FindNetCall("rpcPlayerPickedup_C2S"));
    static const size_t answer = size_t(FindNetCall("rpcPlayerPickedup_S2C"));
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game || (call != request && call != answer) || !NetCallArgsFit(call, args)) return;
    if (std::get<uint8_t>(args[1]) != 2) return;
    const int32_t index = std::get<uint8_t>(args[0]);
    if (call == request) {
        if (!game->IsServer() || through->isGhost()) return;
        auto* usable = dynamic_cast<MultiplayerNetUsable*>(game->GetUsableById(index));
        if (!usable) return;
        through->Call(answer, {uint8_t(index), uint8_t(2), uint8_t(1)});
        game->GetUsableList().NoteUse(index);
        usable->OnNetUsed(GetLocalPlayerEntity(), false);
        return;
    }
    if (game->IsServer()) return;
    auto* usable = dynamic_cast<MultiplayerNetUsable*>(game->GetUsableEntry(index));
    if (!usable) return;
    const bool give = std::get<uint8_t>(args[2]) == 1 && through->GetPlayerId() == game->GetLocalPlayerNumber();
    game->GetUsableList().NoteUse(index);
    usable->OnNetUsed(GetLocalPlayerEntity(), give);
}

}  // namespace

void MultiplayerNetObject::ReceiveCall(size_t call, const NetCallArgs& args, net::NetConnection* connection) {
    // A client speaks only for its own player: a call to the server on another player's (or
    // any other entity's) object is dropped, except the warrior's damage report, which goes on
    // the warrior (the server takes its aggressor from the connection), and a shield report,
    // which goes on the victim's object from the machine whose player struck and must name that
    // player as the attacker.
    const NetCallInfo* info = GetNetCallInfo(call);
    static const size_t shieldUp = size_t(FindNetCall("rpcAIPlayer_ApplyShieldDamage2Server"));
    if (call == shieldUp) {
        const auto* link = dynamic_cast<const MultiplayerLink*>(connection);
        if (!link || link->GetPlayerId() == 0) return;
        const auto* attacker = args.size() > 2 ? std::get_if<int32_t>(&args[2]) : nullptr;
        if (!attacker || *attacker != link->GetPlayerId()) {
            net::Log("shield report of player " + std::to_string(link->GetPlayerId()) + " naming attacker " +
                     std::to_string(attacker ? *attacker : 0) + " refused");
            return;
        }
    } else if (info && info->direction == net::ObjectDirection::ToGhostParent &&
               call != size_t(FindNetCall("rpcAIBugWarriorBase_ApplyDamage2Server"))) {
        const auto* link = dynamic_cast<const MultiplayerLink*>(connection);
        if (!link || link->GetPlayerId() == 0) return;
        // A chat line names no player's object: a client whose own player has none yet speaks
        // on the host's player's, and the server knows the sender by its connection.
        static const size_t chatUp = size_t(FindNetCall("rpcPlayerChat_C2S"));
        static const size_t teamChatUp = size_t(FindNetCall("rpcPlayerChatTEAM_C2S"));
        const bool chat = call == chatUp || call == teamChatUp;
        if (link->GetPlayerId() != m_PlayerId && !(chat && m_PlayerId == 1)) return;
    }
    if (MultiplayerGame* game = MultiplayerGame::GetRunning()) game->HandleMatchCall(call, args, this, connection);
    if (RefusedPickupRequest(call, args, this)) return;
    ReceiveUsableCall(call, args, this);
    ReceivePlayerCall(call, args);
    ReceiveEntityCall(call, args, connection);
    // The landed calls run their handlers as a received record does.
    NetCallRecord record;
    if (NetCallRecordFromArgs(call, args, record)) Receive(record);
    auto* entity = dynamic_cast<MultiplayerNetEntity*>(ObjectRegistry::Instance().FindLive(m_Entity));
    if (entity) entity->OnNetCall(call, args, this, connection);
}

MultiplayerNetObject* MultiplayerNetObject::ServerPlayerGhost() {
    return s_ServerPlayerGhost;
}

MultiplayerNetObject::~MultiplayerNetObject() {
    if (s_ServerPlayerGhost == this) s_ServerPlayerGhost = nullptr;
    // The entity may be gone already: reach it only through the registry. A ghost flagged dead
    // is still the entity's link, so compare the link itself rather than GetNetGhost.
    Abstract* entity = ObjectRegistry::Instance().FindLive(m_Entity);
    if (!entity) return;
    // A warrior's copy leaves with its ghost, faded out by the AI manager.
    if (m_NetKind == NETKIND_WARRIOR && m_Received)
        if (const auto& fade = GetMultiplayerHost().fadeOutAndDelete) fade(entity);
    entity = ObjectRegistry::Instance().FindLive(m_Entity);
    if (entity) entity->ForgetNetGhost(this);
}

void MultiplayerNetObject::rpcAIEntityGeneric_ApplyDamage_S2C(float health) {
    Record(NetCallRecord(NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C, health));
}

void MultiplayerNetObject::SendStateMatrix(uint8_t flags, std::vector<int16_t> ages, std::vector<int16_t> poses,
                                           uint32_t connections) {
    NetCallRecord call;
    call.call = NETCALL_4STATEMATRIX_SETSTATES;
    call.flags = flags;
    call.ages = std::move(ages);
    call.poses = std::move(poses);
    call.connections = connections;
    Record(std::move(call));
}

namespace {

NetCallRecord PlayerCall(eNetCall kind, uint8_t a, uint8_t b) {
    NetCallRecord call;
    call.call = kind;
    call.bytes[0] = a;
    call.bytes[1] = b;
    return call;
}

ProjectileCallHandler& Handler() {
    static ProjectileCallHandler handler = nullptr;
    return handler;
}

const HookDeclaration kProjectileHook("Multiplayer/MultiplayerNetObject.h:SetProjectileCallHandler",
                                      [] { return GetProjectileCallHandler() != nullptr; },
    &CountPointerHook<[]() -> auto& { return Handler(); }>);

NetCallRecord ProjectileCall(eNetCall kind, const float position[3], const float* velocity, int32_t index,
                             int32_t playerId) {
    NetCallRecord call;
    call.call = kind;
    for (int i = 0; i < 3; ++i) {
        call.position[i] = position[i];
        call.velocity[i] = velocity ? velocity[i] : 0.0f;
    }
    call.index = index;
    call.playerId = playerId;
    return call;
}

}  // namespace

void SetProjectileCallHandler(ProjectileCallHandler handler) {
    Handler() = handler;
}

ProjectileCallHandler GetProjectileCallHandler() {
    return Handler();
}

void MultiplayerNetObject::rpcClientFiredHandGrenade(const float position[3], const float velocity[3], float fuse,
                                                     int32_t zero, int32_t playerId) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_FIRED_HANDGRENADE, position, velocity, zero, playerId);
    call.value = fuse;
    call.connections = 1u;  // the server's connection
    Record(call);
}

void MultiplayerNetObject::rpcServerFiredHandGrenade(const float position[3], const float velocity[3], float fuse,
                                                     int32_t zero, int32_t playerId) {
    NetCallRecord call = ProjectileCall(NETCALL_SERVER_FIRED_HANDGRENADE, position, velocity, zero, playerId);
    call.value = fuse;
    Record(call);
}

void MultiplayerNetObject::rpcClientFiredGrenadeLauncher(const float position[3], const float velocity[3],
                                                         int32_t index, int32_t playerId) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_FIRED_GRENADELAUNCHER, position, velocity, index, playerId);
    call.connections = 1u;
    Record(call);
}

void MultiplayerNetObject::rpcServerFiredGrenadeLauncher(const float position[3], const float velocity[3],
                                                         int32_t index, int32_t playerId) {
    Record(ProjectileCall(NETCALL_SERVER_FIRED_GRENADELAUNCHER, position, velocity, index, playerId));
}

void MultiplayerNetObject::rpcClientDeleteGrenadeLauncher(const float position[3], int32_t index, int32_t playerId,
                                                          bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_DELETE_GRENADELAUNCHER, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    call.connections = 1u;
    Record(call);
}

void MultiplayerNetObject::rpcServerDeleteGrenadeLauncher(const float position[3], int32_t index, int32_t playerId,
                                                          bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_SERVER_DELETE_GRENADELAUNCHER, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    Record(call);
}

// A client's call goes to the server's connection alone; the server's to every client.
void MultiplayerNetObject::rpcClientFiredMissile(const float position[3], const float direction[3], int32_t index,
                                                 int32_t playerId) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_FIRED_MISSILE, position, direction, index, playerId);
    call.connections = 1u;
    Record(call);
}

void MultiplayerNetObject::rpcServerFiredMissile(const float position[3], const float direction[3], int32_t index,
                                                 int32_t playerId) {
    Record(ProjectileCall(NETCALL_SERVER_FIRED_MISSILE, position, direction, index, playerId));
}

void MultiplayerNetObject::rpcClientDeleteMissile(const float position[3], int32_t index, int32_t playerId,
                                                  bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_DELETE_MISSILE, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    call.connections = 1u;
    Record(call);
}

void MultiplayerNetObject::rpcServerDeleteMissile(const float position[3], int32_t index, int32_t playerId,
                                                  bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_SERVER_DELETE_MISSILE, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    Record(call);
}

void MultiplayerNetObject::rpcClientFiredRocket(const float position[3], const float direction[3], int32_t zero,
                                                int32_t playerId) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_FIRED_ROCKET, position, direction, zero, playerId);
    call.connections = 1u;
    Record(call);
}

void MultiplayerNetObject::rpcServerFiredRocket(const float position[3], const float direction[3], int32_t zero,
                                                int32_t playerId) {
    Record(ProjectileCall(NETCALL_SERVER_FIRED_ROCKET, position, direction, zero, playerId));
}

void MultiplayerNetObject::rpcClientDeleteRocket(const float position[3], int32_t index, int32_t playerId,
                                                 bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_DELETE_ROCKET, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    call.connections = 1u;
    Record(call);
}

void MultiplayerNetObject::rpcServerDeleteRocket(const float position[3], int32_t index, int32_t playerId,
                                                 bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_SERVER_DELETE_ROCKET, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    Record(call);
}

void MultiplayerNetObject::rpcPlayerFireToServer(uint8_t flags, uint8_t weaponType) {
    Record(PlayerCall(NETCALL_PLAYERFIRE_TO_SERVER, flags, weaponType));
}

void MultiplayerNetObject::rpcPlayerFireToClient(uint8_t flags, uint8_t weaponType) {
    Record(PlayerCall(NETCALL_PLAYERFIRE_TO_CLIENT, flags, weaponType));
}

bool MultiplayerNetObject::RebuildStateRecord(uint8_t flags, const std::vector<int16_t>& ages,
                                              const std::vector<int16_t>& poses,
                                              FourStateNetRecord& out) {
    constexpr int kKeys = FourStateNetRecord::kKeyCount;
    if (ages.size() != size_t(kKeys) || poses.size() != size_t(FourStateNetCompact::kValueCount))
        return false;
    const float unit = FourStateNetCompact::kUnitsPerSecond;
    FourStateNetRecord record;
    for (int i = 0; i < kKeys; ++i) {
        record.moving[i] = (flags >> i) & 1;
        record.age[i] = float(ages[size_t(i)]) / unit;
        const int16_t* v = &poses[size_t(i * FourStateNetCompact::kValuesPerKey)];
        // Rows right, up, forward, position: an upright pose turned about the vertical axis.
        const float pose[FourStateNetRecord::kPoseValues] = {
            v[0] / unit, 0.0f, v[1] / unit, 0.0f,        1.0f,        0.0f,
            v[2] / unit, 0.0f, v[3] / unit, v[4] / unit, v[5] / unit, v[6] / unit};
        for (int k = 0; k < FourStateNetRecord::kPoseValues; ++k) record.pose[i][k] = pose[k];
    }
    out = record;
    return true;
}

// ---- The landed calls through the kit -------------------------------------------------------

namespace {

struct LegacyCall {
    eNetCall legacy;
    const char* name;
};
const LegacyCall kLegacyCalls[] = {
    {NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C, "rpcAIEntityGeneric_ApplyDamage_S2C"},
    {NETCALL_4STATEMATRIX_SETSTATES, "rpc4StateMatrix_SetStates"},
    {NETCALL_PLAYERFIRE_TO_SERVER, "rpcPlayerFireToServer"},
    {NETCALL_PLAYERFIRE_TO_CLIENT, "rpcPlayerFireToClient"},
    {NETCALL_PLAYERPICKEDUP_C2S, "rpcPlayerPickedup_C2S"},
    {NETCALL_PLAYERPICKEDUP_S2C, "rpcPlayerPickedup_S2C"},
    {NETCALL_CLIENT_FIRED_HANDGRENADE, "rpcClientFiredHandGrenade"},
    {NETCALL_SERVER_FIRED_HANDGRENADE, "rpcServerFiredHandGrenade"},
    {NETCALL_CLIENT_FIRED_GRENADELAUNCHER, "rpcClientFiredGrenadeLauncher"},
    {NETCALL_SERVER_FIRED_GRENADELAUNCHER, "rpcServerFiredGrenadeLauncher"},
    {NETCALL_CLIENT_DELETE_GRENADELAUNCHER, "rpcClientDeleteGrenadeLauncher"},
    {NETCALL_SERVER_DELETE_GRENADELAUNCHER, "rpcServerDeleteGrenadeLauncher"},
    {NETCALL_CLIENT_FIRED_MISSILE, "rpcClientFiredMissile"},
    {NETCALL_SERVER_FIRED_MISSILE, "rpcServerFiredMissile"},
    {NETCALL_CLIENT_DELETE_MISSILE, "rpcClientDeleteMissile"},
    {NETCALL_SERVER_DELETE_MISSILE, "rpcServerDeleteMissile"},
    {NETCALL_CLIENT_FIRED_ROCKET, "rpcClientFiredRocket"},
    {NETCALL_SERVER_FIRED_ROCKET, "rpcServerFiredRocket"},
    {NETCALL_CLIENT_DELETE_ROCKET, "rpcClientDeleteRocket"},
    {NETCALL_SERVER_DELETE_ROCKET, "rpcServerDeleteRocket"},
};

int32_t CatalogueIndexOf(eNetCall legacy) {
    // Each landed call's catalogue index, found by its name once: every call sent asks, and the
    // search by name makes a string and compares it with every name of the catalogue.
    static const std::array<int32_t, 256> indexes = [] {
        std::array<int32_t, 256> found;
        found.fill(-1);
        for (const LegacyCall& c : kLegacyCalls) found[c.legacy] = FindNetCall(c.name);
        return found;
    }();
    return indexes[legacy];
}

bool LegacyOf(size_t call, eNetCall& out) {
    const NetCallInfo* info = GetNetCallInfo(call);
    if (!info) return false;
    for (const LegacyCall& c : kLegacyCalls)
        if (std::strcmp(c.name, info->name) == 0) {
            out = c.legacy;
            return true;
        }
    return false;
}

std::vector<float> Vec3Of(const float v[3]) {
    return {v[0], v[1], v[2]};
}

bool Vec3From(const NetArgValue& value, float out[3]) {
    const auto* v = std::get_if<std::vector<float>>(&value);
    if (!v || v->size() != 3) return false;
    for (int i = 0; i < 3; ++i) out[i] = (*v)[size_t(i)];
    return true;
}

template <class T>
T Get(const NetCallArgs& args, size_t i) {
    const T* v = i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
    return v ? *v : T{};
}

bool IsFire(eNetCall c) {
    return c == NETCALL_CLIENT_FIRED_HANDGRENADE || c == NETCALL_SERVER_FIRED_HANDGRENADE ||
           c == NETCALL_CLIENT_FIRED_GRENADELAUNCHER || c == NETCALL_SERVER_FIRED_GRENADELAUNCHER ||
           c == NETCALL_CLIENT_FIRED_MISSILE || c == NETCALL_SERVER_FIRED_MISSILE ||
           c == NETCALL_CLIENT_FIRED_ROCKET || c == NETCALL_SERVER_FIRED_ROCKET;
}

bool IsHandGrenade(eNetCall c) {
    return c == NETCALL_CLIENT_FIRED_HANDGRENADE || c == NETCALL_SERVER_FIRED_HANDGRENADE;
}

}  // namespace

bool NetCallRecordToArgs(const NetCallRecord& record, size_t& call, NetCallArgs& args) {
    const int32_t index = CatalogueIndexOf(record.call);
    if (index < 0) return false;
    call = size_t(index);
    args.clear();
    switch (record.call) {
    case NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C: args = {record.value}; break;
    case NETCALL_4STATEMATRIX_SETSTATES:
        // Each vector copied once (a braced list would copy it twice): every warrior sends this
        // call at every think step.
        args.reserve(3);
        args.emplace_back(record.flags);
        args.emplace_back(record.ages);
        args.emplace_back(record.poses);
        break;
    case NETCALL_PLAYERFIRE_TO_SERVER:
    case NETCALL_PLAYERFIRE_TO_CLIENT: args = {record.bytes[0], record.bytes[1]}; break;
    case NETCALL_PLAYERPICKEDUP_C2S: args = {uint8_t(record.index), uint8_t(record.kind)}; break;
    case NETCALL_PLAYERPICKEDUP_S2C:
        args = {uint8_t(record.index), uint8_t(record.kind), uint8_t(record.flags & 1)};
        break;
    default:
        if (!MultiplayerNetObject::IsProjectileCall(record.call)) return false;
        args.emplace_back(Vec3Of(record.position));
        if (IsFire(record.call)) {
            args.emplace_back(Vec3Of(record.velocity));
            if (IsHandGrenade(record.call)) args.emplace_back(record.value);
            args.emplace_back(uint32_t(record.index));
            args.emplace_back(uint32_t(record.playerId));
        } else {
            args.emplace_back(uint32_t(record.index));
            args.emplace_back(uint32_t(record.playerId));
            args.emplace_back(uint32_t(record.flags & 1));
        }
        break;
    }
    return NetCallArgsFit(call, args);
}

bool NetCallRecordFromArgs(size_t call, const NetCallArgs& args, NetCallRecord& out) {
    eNetCall legacy;
    if (!LegacyOf(call, legacy) || !NetCallArgsFit(call, args)) return false;
    NetCallRecord record;
    record.call = legacy;
    switch (legacy) {
    case NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C: record.value = Get<float>(args, 0); break;
    case NETCALL_4STATEMATRIX_SETSTATES:
        record.flags = Get<uint8_t>(args, 0);
        record.ages = Get<std::vector<int16_t>>(args, 1);
        record.poses = Get<std::vector<int16_t>>(args, 2);
        break;
    case NETCALL_PLAYERFIRE_TO_SERVER:
    case NETCALL_PLAYERFIRE_TO_CLIENT:
        record.bytes[0] = Get<uint8_t>(args, 0);
        record.bytes[1] = Get<uint8_t>(args, 1);
        break;
    case NETCALL_PLAYERPICKEDUP_C2S:
    case NETCALL_PLAYERPICKEDUP_S2C:
        record.index = Get<uint8_t>(args, 0);
        record.kind = Get<uint8_t>(args, 1);
        record.flags = legacy == NETCALL_PLAYERPICKEDUP_S2C ? Get<uint8_t>(args, 2) & 1 : 0;
        break;
    default: {
        // A position (or direction) that is not three values is not a projectile's.
        if (!Vec3From(args[0], record.position)) return false;
        size_t next = 1;
        if (IsFire(legacy)) {
            if (!Vec3From(args[1], record.velocity)) return false;
            next = 2;
            if (IsHandGrenade(legacy)) record.value = Get<float>(args, next++);
            record.index = int32_t(Get<uint32_t>(args, next++));
            record.playerId = int32_t(Get<uint32_t>(args, next));
        } else {
            record.index = int32_t(Get<uint32_t>(args, next++));
            record.playerId = int32_t(Get<uint32_t>(args, next++));
            record.flags = Get<uint32_t>(args, next) & 1;
        }
        break;
    }
    }
    out = std::move(record);
    return true;
}

NetCallEvent* MultiplayerNetObject::ConstructCall(size_t call, NetCallArgs args) {
    if (!NetCallArgsFit(call, args)) return nullptr;
    return new NetCallEvent(call, this, std::move(args));
}

bool MultiplayerNetObject::Call(size_t call, NetCallArgs args) {
    if (!NetCallArgsFit(call, args)) return false;
    LogCall(call, args, 0);
    NetCallEvent* event = ConstructCall(call, std::move(args));
    if (!event) return false;
    postNetEvent(event);  // freed at once when no connection holds a ghost of this object
    return true;
}

void MultiplayerNetObject::PostToChosenPlayers(NetCallEvent* made, uint32_t targets) {
    plat::Ref<NetCallEvent> event(made);  // the kit frees an event no connection took
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    if (!event || !game || isGhost()) return;
    // Flag i names player id i: flag 0 matches nobody and player 32 has no flag. One pass over
    // the slots (not a search for each flag): the first slot in use of an id takes it.
    uint32_t left = targets & ~1u;
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots && left; ++i) {
        const PlayerSlot& slot = game->GetPlayerSlot(i);
        if (!(slot.flags & PlayerSlot::kInUse) || slot.playerId < 1 || slot.playerId > 31) continue;
        const uint32_t bit = 1u << slot.playerId;
        if (!(left & bit)) continue;
        left &= ~bit;
        if (slot.connection) slot.connection->postNetEvent(event.Get());
    }
}

void MultiplayerNetObject::Record(NetCallRecord call) {
    size_t index = 0;
    NetCallArgs args;
    if (NetCallRecordToArgs(call, index, args)) {
        if (!isGhost() && call.connections != 0xFFFFFFFFu)
            PostToChosenPlayers(ConstructCall(index, std::move(args)), call.connections);
        else
            Call(index, std::move(args));
    }
    // Kept for the local readers of what was sent, at most the latest kSentCallsKept.
    if (m_SentCalls.size() >= kSentCallsKept) m_SentCalls.pop_front();
    m_SentCalls.push_back(std::move(call));
}

void MultiplayerNetObject::SendWarriorAnims(const WarriorAnimRecord& record, uint32_t targets) {
    if (record.entries.empty()) return;
    std::vector<float> floats;
    std::vector<uint32_t> values{uint32_t(record.entries.size())};
    for (const WarriorAnimRecord::Entry& e : record.entries) {
        floats.insert(floats.end(), e.values, e.values + 6);
        values.push_back(e.small);
        values.push_back(e.value);
    }
    static const size_t call = size_t(FindNetCall("rpcAIBugWarriorBase_SetAnims"));
    PostToChosenPlayers(ConstructCall(call, {std::move(floats), std::move(values)}), targets);
}

std::vector<NetCallRecord> MultiplayerNetObject::TakeSentCalls() {
    std::vector<NetCallRecord> calls(std::make_move_iterator(m_SentCalls.begin()),
                                     std::make_move_iterator(m_SentCalls.end()));
    m_SentCalls.clear();
    return calls;
}

void MultiplayerNetObject::rpcPlayerPickedup_C2S(int32_t index, int32_t kind) {
    NetCallRecord call(NETCALL_PLAYERPICKEDUP_C2S, 0.0f);
    call.index = index;
    call.kind = kind;
    call.connections = 1u;  // the server's connection
    Record(std::move(call));
}

void MultiplayerNetObject::rpcPlayerPickedup_S2C(int32_t index, int32_t kind, bool apply) {
    NetCallRecord call(NETCALL_PLAYERPICKEDUP_S2C, 0.0f);
    call.index = index;
    call.kind = kind;
    call.flags = apply ? 1 : 0;
    Record(std::move(call));
}

void MultiplayerNetObject::Receive(const NetCallRecord& call) {
    if (IsProjectileCall(call.call)) {
        if (ProjectileCallHandler handler = Handler()) handler(call, this);
        return;
    }
    auto* entity = dynamic_cast<MultiplayerNetEntity*>(ObjectRegistry::Instance().FindLive(m_Entity));
    if (!entity) return;
    switch (call.call) {
    case NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C:
        if (std::isfinite(call.value)) entity->OnNetApplyDamage(call.value);
        return;
    case NETCALL_PLAYERPICKEDUP_C2S:
    case NETCALL_PLAYERPICKEDUP_S2C:
        entity->OnNetPickedUp(call.index, call.kind, (call.flags & 1) != 0, call.call == NETCALL_PLAYERPICKEDUP_C2S);
        return;
    case NETCALL_4STATEMATRIX_SETSTATES: {
        FourStateNetRecord record;
        if (RebuildStateRecord(call.flags, call.ages, call.poses, record))
            entity->OnNetSetStates(record);
        return;
    }
    case NETCALL_PLAYERFIRE_TO_SERVER: rpcPlayerFireToServer_remote(call.bytes[0], call.bytes[1]); return;
    case NETCALL_PLAYERFIRE_TO_CLIENT: rpcPlayerFireToClient_remote(call.bytes[0], call.bytes[1]); return;
    default:
        return;
    }
}

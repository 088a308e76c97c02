#include "Multiplayer/MultiplayerNetObject.h"

#include <cmath>
#include <utility>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "core/Abstract.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "platform/net/BitStream.h"

NET_IMPLEMENT_NETOBJECT(MultiplayerNetObject);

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

void MultiplayerNetObject::NotePosition() {
    Abstract* owner = ObjectRegistry::Instance().FindLive(m_Entity);
    const auto& where = GetMultiplayerHost().entityPosition;
    float at[3];
    if (!owner || !where || !where(owner, at)) return;
    if (m_HasPosition && at[0] == m_LastPosition[0] && at[1] == m_LastPosition[1] && at[2] == m_LastPosition[2])
        return;
    setMaskBits(kPositionBit);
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
    if (s->writeFlag(mask & kMotionBit)) {
        // The motion of a player's remote body: flags, heading, view pitch, velocity. The body
        // is not carried yet; the record keeps its form.
        s->writeInt(0, 8);
        for (int i = 0; i < 5; ++i) s->writeFloat(0.0f);
    }
    return 0;
}

void MultiplayerNetObject::UnpackInitial(net::BitStream* s) {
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
    }
}

void MultiplayerNetObject::UnpackPosition(net::BitStream* s, bool apply) {
    float at[3];
    for (float& v : at) v = s->readFloat();
    if (!apply || !s->isValid() || !std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2])) return;
    // A player's position belongs to its remote body, which is not carried yet.
    if (m_NetKind == NETKIND_HUMAN) return;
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
    if (MultiplayerClientGame* game = MultiplayerClientGame::Get())
        if (m_Serial != 0 && m_Serial == game->GetLocalEntitySerial()) apply = false;  // our own player
    if (s->readFlag()) UnpackPosition(s, apply);
    if (s->readFlag()) {
        s->readInt(8);
        for (int i = 0; i < 5; ++i) s->readFloat();
    }
}

void MultiplayerNetObject::ReceiveCall(size_t call, const NetCallArgs& args, net::NetConnection* connection) {
    // A client speaks only for its own player: a call to the server on another player's (or
    // any other entity's) object is dropped, except the warrior's damage report, which goes on
    // the warrior (the server takes its aggressor from the connection).
    const NetCallInfo* info = GetNetCallInfo(call);
    if (info && info->direction == net::ObjectDirection::ToGhostParent &&
        call != size_t(FindNetCall("rpcAIBugWarriorBase_ApplyDamage2Server"))) {
        const auto* link = dynamic_cast<const MultiplayerLink*>(connection);
        if (!link || link->GetPlayerId() == 0 || link->GetPlayerId() != m_PlayerId) return;
    }
    if (MultiplayerGame* game = MultiplayerGame::GetRunning()) game->HandleMatchCall(call, args, this, connection);
    auto* entity = dynamic_cast<MultiplayerNetEntity*>(ObjectRegistry::Instance().FindLive(m_Entity));
    if (entity) entity->OnNetCall(call, args, this, connection);
}

MultiplayerNetObject::~MultiplayerNetObject() {
    // The entity may be gone already: reach it only through the registry. A ghost flagged dead
    // is still the entity's link, so compare the link itself rather than GetNetGhost.
    Abstract* entity = ObjectRegistry::Instance().FindLive(m_Entity);
    if (entity) entity->ForgetNetGhost(this);
}

void MultiplayerNetObject::rpcAIEntityGeneric_ApplyDamage_S2C(float health) {
    m_SentCalls.emplace_back(NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C, health);
}

void MultiplayerNetObject::SendStateMatrix(uint8_t flags, const std::vector<int16_t>& ages,
                                           const std::vector<int16_t>& poses,
                                           uint32_t connections) {
    NetCallRecord call;
    call.call = NETCALL_4STATEMATRIX_SETSTATES;
    call.flags = flags;
    call.ages = ages;
    call.poses = poses;
    call.connections = connections;
    m_SentCalls.push_back(std::move(call));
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
                                      [] { return GetProjectileCallHandler() != nullptr; });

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
    m_SentCalls.push_back(call);
}

void MultiplayerNetObject::rpcServerFiredHandGrenade(const float position[3], const float velocity[3], float fuse,
                                                     int32_t zero, int32_t playerId) {
    NetCallRecord call = ProjectileCall(NETCALL_SERVER_FIRED_HANDGRENADE, position, velocity, zero, playerId);
    call.value = fuse;
    m_SentCalls.push_back(call);
}

void MultiplayerNetObject::rpcClientFiredGrenadeLauncher(const float position[3], const float velocity[3],
                                                         int32_t index, int32_t playerId) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_FIRED_GRENADELAUNCHER, position, velocity, index, playerId);
    call.connections = 1u;
    m_SentCalls.push_back(call);
}

void MultiplayerNetObject::rpcServerFiredGrenadeLauncher(const float position[3], const float velocity[3],
                                                         int32_t index, int32_t playerId) {
    m_SentCalls.push_back(ProjectileCall(NETCALL_SERVER_FIRED_GRENADELAUNCHER, position, velocity, index, playerId));
}

void MultiplayerNetObject::rpcClientDeleteGrenadeLauncher(const float position[3], int32_t index, int32_t playerId,
                                                          bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_DELETE_GRENADELAUNCHER, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    call.connections = 1u;
    m_SentCalls.push_back(call);
}

void MultiplayerNetObject::rpcServerDeleteGrenadeLauncher(const float position[3], int32_t index, int32_t playerId,
                                                          bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_SERVER_DELETE_GRENADELAUNCHER, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    m_SentCalls.push_back(call);
}

// A client's call goes to the server's connection alone; the server's to every client.
void MultiplayerNetObject::rpcClientFiredMissile(const float position[3], const float direction[3], int32_t index,
                                                 int32_t playerId) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_FIRED_MISSILE, position, direction, index, playerId);
    call.connections = 1u;
    m_SentCalls.push_back(call);
}

void MultiplayerNetObject::rpcServerFiredMissile(const float position[3], const float direction[3], int32_t index,
                                                 int32_t playerId) {
    m_SentCalls.push_back(ProjectileCall(NETCALL_SERVER_FIRED_MISSILE, position, direction, index, playerId));
}

void MultiplayerNetObject::rpcClientDeleteMissile(const float position[3], int32_t index, int32_t playerId,
                                                  bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_DELETE_MISSILE, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    call.connections = 1u;
    m_SentCalls.push_back(call);
}

void MultiplayerNetObject::rpcServerDeleteMissile(const float position[3], int32_t index, int32_t playerId,
                                                  bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_SERVER_DELETE_MISSILE, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    m_SentCalls.push_back(call);
}

void MultiplayerNetObject::rpcClientFiredRocket(const float position[3], const float direction[3], int32_t zero,
                                                int32_t playerId) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_FIRED_ROCKET, position, direction, zero, playerId);
    call.connections = 1u;
    m_SentCalls.push_back(call);
}

void MultiplayerNetObject::rpcServerFiredRocket(const float position[3], const float direction[3], int32_t zero,
                                                int32_t playerId) {
    m_SentCalls.push_back(ProjectileCall(NETCALL_SERVER_FIRED_ROCKET, position, direction, zero, playerId));
}

void MultiplayerNetObject::rpcClientDeleteRocket(const float position[3], int32_t index, int32_t playerId,
                                                 bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_CLIENT_DELETE_ROCKET, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    call.connections = 1u;
    m_SentCalls.push_back(call);
}

void MultiplayerNetObject::rpcServerDeleteRocket(const float position[3], int32_t index, int32_t playerId,
                                                 bool explode) {
    NetCallRecord call = ProjectileCall(NETCALL_SERVER_DELETE_ROCKET, position, nullptr, index, playerId);
    call.flags = explode ? 1 : 0;
    m_SentCalls.push_back(call);
}

void MultiplayerNetObject::rpcPlayerFireToServer(uint8_t flags, uint8_t weaponType) {
    m_SentCalls.push_back(PlayerCall(NETCALL_PLAYERFIRE_TO_SERVER, flags, weaponType));
}

void MultiplayerNetObject::rpcPlayerFireToClient(uint8_t flags, uint8_t weaponType) {
    m_SentCalls.push_back(PlayerCall(NETCALL_PLAYERFIRE_TO_CLIENT, flags, weaponType));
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

std::vector<NetCallRecord> MultiplayerNetObject::TakeSentCalls() {
    std::vector<NetCallRecord> calls = std::move(m_SentCalls);
    m_SentCalls.clear();
    return calls;
}

void MultiplayerNetObject::rpcPlayerPickedup_C2S(int32_t index, int32_t kind) {
    NetCallRecord call(NETCALL_PLAYERPICKEDUP_C2S, 0.0f);
    call.index = index;
    call.kind = kind;
    call.connections = 1u;  // the server's connection
    m_SentCalls.push_back(std::move(call));
}

void MultiplayerNetObject::rpcPlayerPickedup_S2C(int32_t index, int32_t kind, bool apply) {
    NetCallRecord call(NETCALL_PLAYERPICKEDUP_S2C, 0.0f);
    call.index = index;
    call.kind = kind;
    call.flags = apply ? 1 : 0;
    m_SentCalls.push_back(std::move(call));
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
    case NETCALL_PLAYERFIRE_TO_SERVER:
    case NETCALL_PLAYERFIRE_TO_CLIENT:
        entity->OnNetPlayerFire(call.bytes[0], call.bytes[1], call.call == NETCALL_PLAYERFIRE_TO_SERVER);
        return;
    default:
        return;
    }
}

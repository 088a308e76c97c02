#include "Multiplayer/MultiplayerNetObject.h"

#include <cmath>
#include <utility>

#include "core/Abstract.h"
#include "core/HookRegistry.h"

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

// The warriors' calls of the networked object: their animation channels from the host, and their
// damage both ways. The host alone decides a warrior's health: a client reports the hits its own
// player scores and changes nothing, the host applies them (and its own player's), credits a
// kill to the player who made it, and tells every client the health that results.
//
// Everything here arrives from a peer: vectors shorter than their records drop the call, counts
// past either vector or past ten channels read nothing beyond, values that are not finite are
// refused, and a hit material or detail level the warrior does not have is refused. Each skip
// writes a line.
#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/ObjectRegistry.h"
#include "platform/net/NetConnection.h"
#include "platform/net/NetLog.h"

namespace {

template <class T>
const T* ArgOf(const NetCallArgs& args, size_t i) {
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

void Skip(const std::string& what) {
    net::Log("warrior call skipped: " + what);
}

// The warrior behind the object, with what it tells of itself.
MultiplayerNetEntity* WarriorOf(Abstract* entity, WarriorNetState& state) {
    auto* warrior = dynamic_cast<MultiplayerNetEntity*>(ObjectRegistry::Instance().FindLive(entity));
    return warrior && warrior->OnNetGetWarriorState(state) ? warrior : nullptr;
}

bool FitsWarrior(const WarriorNetState& state, int32_t material, int32_t detail) {
    if (material < -1 || material >= state.materialCount) {
        Skip("hit material " + std::to_string(material));
        return false;
    }
    if (detail < 0 || detail >= std::max(state.detailLevels, 1)) {
        Skip("detail level " + std::to_string(detail));
        return false;
    }
    return true;
}

}  // namespace

std::vector<float> NetDamageRecord::ToValues() const {
    std::vector<float> values;
    values.reserve(kValueCount);
    values.insert(values.end(), position, position + 3);
    values.insert(values.end(), normal, normal + 3);
    values.insert(values.end(), origin, origin + 3);
    values.insert(values.end(), intensity, intensity + kIntensities);
    values.push_back(damage);
    return values;
}

bool NetDamageRecord::FromValues(const std::vector<float>& values, NetDamageRecord& out) {
    if (values.size() < kValueCount) return false;
    for (size_t i = 0; i < kValueCount; ++i)
        if (!std::isfinite(values[i])) return false;
    NetDamageRecord record;
    for (int i = 0; i < 3; ++i) {
        record.position[i] = values[size_t(i)];
        record.normal[i] = values[size_t(3 + i)];
        record.origin[i] = values[size_t(6 + i)];
    }
    for (size_t i = 0; i < kIntensities; ++i) record.intensity[i] = values[9 + i];
    record.damage = values[20];
    out = record;
    return true;
}

void MultiplayerNetObject::rpcAIBugWarriorBase_ApplyDamage2Server(const NetDamageRecord& damage, int32_t material,
                                                                  int32_t detail, int32_t aggressorId) {
    static const size_t call = size_t(FindNetCall("rpcAIBugWarriorBase_ApplyDamage2Server"));
    Call(call, {damage.ToValues(), material, detail, aggressorId});
}

void MultiplayerNetObject::rpcAIBugWarriorBase_ApplyDamage2Client(const NetDamageRecord& damage, float health,
                                                                  int32_t material, int32_t detail,
                                                                  int32_t aggressorId) {
    static const size_t call = size_t(FindNetCall("rpcAIBugWarriorBase_ApplyDamage2Client"));
    Call(call, {damage.ToValues(), health, material, detail, aggressorId});
}

bool MultiplayerNetObject::ReceiveEntityCall(size_t call, const NetCallArgs& args, net::NetConnection* connection) {
    static const size_t anims = size_t(FindNetCall("rpcAIBugWarriorBase_SetAnims"));
    static const size_t up = size_t(FindNetCall("rpcAIBugWarriorBase_ApplyDamage2Server"));
    static const size_t down = size_t(FindNetCall("rpcAIBugWarriorBase_ApplyDamage2Client"));
    if (call != anims && call != up && call != down) return false;
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game || !NetCallArgsFit(call, args)) return true;
    // A report runs on the host's own object; the host's answers on a client's ghost.
    if (call == up ? !game->IsServer() || isGhost() : game->IsServer() && !isGhost()) return true;
    if (call == anims) {
        rpcAIBugWarriorBase_SetAnims_remote(*ArgOf<std::vector<float>>(args, 0), *ArgOf<std::vector<uint32_t>>(args, 1));
    } else if (call == up) {
        // The aggressor is the player whose connection sent the report, whatever it names.
        int32_t aggressor = *ArgOf<int32_t>(args, 3);
        if (const auto* link = dynamic_cast<const MultiplayerLink*>(connection)) aggressor = link->GetPlayerId();
        rpcAIBugWarriorBase_ApplyDamage2Server_remote(*ArgOf<std::vector<float>>(args, 0), *ArgOf<int32_t>(args, 1),
                                                      *ArgOf<int32_t>(args, 2), aggressor);
    } else {
        rpcAIBugWarriorBase_ApplyDamage2Client_remote(*ArgOf<std::vector<float>>(args, 0), *ArgOf<float>(args, 1),
                                                      *ArgOf<int32_t>(args, 2), *ArgOf<int32_t>(args, 3),
                                                      *ArgOf<int32_t>(args, 4));
    }
    return true;
}

void MultiplayerNetObject::rpcAIBugWarriorBase_SetAnims_remote(const std::vector<float>& values,
                                                               const std::vector<uint32_t>& ids) {
    WarriorNetState state;
    MultiplayerNetEntity* warrior = WarriorOf(m_Entity, state);
    if (!warrior || ids.empty()) return;
    // The count never reads past either vector nor past the record's ten channels.
    const size_t count = std::min({size_t(ids[0]), (ids.size() - 1) / 2,
                                   values.size() / WarriorAnimRecord::kValuesPerChannel,
                                   WarriorAnimRecord::kMostChannels});
    if (count < ids[0]) Skip("animation count " + std::to_string(ids[0]) + " cut to " + std::to_string(count));
    WarriorAnimRecord record;
    record.entries.resize(count);
    for (size_t c = 0; c < count; ++c) {
        WarriorAnimRecord::Entry& entry = record.entries[c];
        for (size_t k = 0; k < WarriorAnimRecord::kValuesPerChannel; ++k) {
            entry.values[k] = values[c * WarriorAnimRecord::kValuesPerChannel + k];
            if (!std::isfinite(entry.values[k])) {
                Skip("animation value that is no number");
                return;
            }
        }
        entry.small = uint8_t(ids[1 + 2 * c] & 0xFF);
        entry.value = ids[2 + 2 * c];
    }
    if (!record.entries.empty()) warrior->OnNetApplyAnims(record);
}

void MultiplayerNetObject::rpcAIBugWarriorBase_ApplyDamage2Server_remote(const std::vector<float>& values,
                                                                         int32_t material, int32_t detail,
                                                                         int32_t aggressorId) {
    WarriorNetState state;
    MultiplayerNetEntity* warrior = WarriorOf(m_Entity, state);
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    NetDamageRecord damage;
    if (!warrior || !game) return;
    if (!NetDamageRecord::FromValues(values, damage)) {
        Skip("damage record of " + std::to_string(values.size()) + " values");
        return;
    }
    if (!FitsWarrior(state, material, detail)) return;
    const int32_t saved = state.detailLevel;
    const bool wasAlive = state.mode < 4;
    warrior->OnNetSetDetailLevel(detail);
    warrior->OnNetApplyDamageTypes(damage, material);
    WarriorNetState after;
    if (warrior->OnNetGetWarriorState(after)) {
        if (wasAlive && after.mode >= 4) game->CreditBugKill(aggressorId, this);
        rpcAIBugWarriorBase_ApplyDamage2Client(damage, after.health, material, detail, aggressorId);
    }
    warrior->OnNetSetDetailLevel(saved);
}

void MultiplayerNetObject::rpcAIBugWarriorBase_ApplyDamage2Client_remote(const std::vector<float>& values,
                                                                         float health, int32_t material,
                                                                         int32_t detail, int32_t /*aggressorId*/) {
    WarriorNetState state;
    MultiplayerNetEntity* warrior = WarriorOf(m_Entity, state);
    NetDamageRecord damage;
    if (!warrior) return;
    if (!NetDamageRecord::FromValues(values, damage) || !std::isfinite(health)) {
        Skip("damage answer with values that do not fit");
        return;
    }
    if (!FitsWarrior(state, material, detail)) return;
    warrior->OnNetSetDetailLevel(detail);
    warrior->OnNetSetHealth(health);
    warrior->OnNetApplyDamageTypes(damage, material);
    warrior->OnNetSetDetailLevel(state.detailLevel);
}

void MultiplayerGame::CreditBugKill(int32_t playerId, MultiplayerNetObject* on) {
    PlayerSlot* slot = FindPlayerSlot(playerId);
    if (!slot) return;
    ++slot->score;
    m_ScoresChanged = true;
    // A score change with no victim: B's id 0.
    const int32_t record[8] = {playerId, slot->frags, slot->deaths, slot->score, 0, 0, 0, 0};
    if (on) on->rpcAIPlayerUpdateScores2Client(record);
}

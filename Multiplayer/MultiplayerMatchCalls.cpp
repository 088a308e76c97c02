// The calls about the whole match, which travel on the host player's networked object and are
// answered by the game rather than by the entity they ride on.
#include <variant>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"

namespace {

int32_t ArgI32(const NetCallArgs& args, size_t i) {
    if (i >= args.size()) return -1;
    if (const auto* v = std::get_if<int32_t>(&args[i])) return *v;
    if (const auto* v = std::get_if<uint32_t>(&args[i])) return static_cast<int32_t>(*v);
    if (const auto* v = std::get_if<uint8_t>(&args[i])) return *v;
    return -1;
}

std::string ArgText(const NetCallArgs& args, size_t i) {
    const auto* v = i < args.size() ? std::get_if<net::StringPtr>(&args[i]) : nullptr;
    return v ? v->str() : std::string();
}

std::string MultiplayerMatchCallsUiText(const char* key) {
    const auto& text = GetMultiplayerHost().uiText;
    return text ? text(key) : std::string(key);
}

Abstract* MultiplayerMatchCallsPlayerEntity(int32_t id) {
    const auto& find = GetMultiplayerHost().findPlayerEntity;
    return find ? ObjectRegistry::Instance().FindLive(find(id)) : nullptr;
}

void ShowAgain(Abstract* item) {
    if (item && GetMultiplayerHost().showRespawnedItem) GetMultiplayerHost().showRespawnedItem(item);
}

}  // namespace

void MultiplayerGame::HandleMatchCall(size_t call, const NetCallArgs& args, MultiplayerNetObject* through,
                                      net::NetConnection* connection) {
    static const size_t weaponRespawn = size_t(FindNetCall("rpcWeaponRespawn"));
    static const size_t pickupRespawn = size_t(FindNetCall("rpcPickupRespawn"));
    static const size_t entered = size_t(FindNetCall("rpcPlayerEntered_S2C"));
    static const size_t joined = size_t(FindNetCall("rpcPlayerJoinedGame"));
    static const size_t left = size_t(FindNetCall("rpcPlayerLeftGame"));
    static const size_t droppedUp = size_t(FindNetCall("rpcPlayerDroppedObjective_C2S"));
    static const size_t droppedDown = size_t(FindNetCall("rpcPlayerDroppedObjective_S2C"));
    static const size_t chatUp = size_t(FindNetCall("rpcPlayerChat_C2S"));
    static const size_t chatDown = size_t(FindNetCall("rpcPlayerChat_S2C"));
    static const size_t teamUp = size_t(FindNetCall("rpcPlayerChatTEAM_C2S"));
    static const size_t teamDown = size_t(FindNetCall("rpcPlayerChatTEAM_S2C"));
    static const size_t gameOver = size_t(FindNetCall("rpcGameOver"));
    // The calls from the server arrive on the ghosts of its objects (a client hears nothing else).
    const bool fromServer = !IsServer() || (through && through->isGhost());
    Abstract* entity = through ? ObjectRegistry::Instance().FindLive(through->GetEntity()) : nullptr;
    if ((call == weaponRespawn || call == pickupRespawn) && fromServer) {
        // The server brought it back; the index names the same item on every machine.
        RespawnList& list = call == weaponRespawn ? m_WeaponList : m_PickupList;
        const int32_t index = ArgI32(args, 0);
        if (!list.GetEntry(index) || list.IsPresent(index)) return;
        list.SetPresent(index, true);
        ShowAgain(list.GetEntry(index));
    } else if (call == gameOver && fromServer && !IsServer()) {
        EndRound();
    } else if (call == entered && fromServer) {
        // Heard on any player's ghost, bound or not: the id names the player.
        if (!through) return;
        if (PlayerSlot* slot = FindPlayerSlot(ArgI32(args, 0))) {
            slot->team = int8_t(ArgI32(args, 1) & 0xFF);
            slot->flags |= PlayerSlot::kInRound;
        }
    } else if (call == joined && fromServer && !IsServer()) {
        const int32_t id = ArgI32(args, 0);
        PlayerSlot* slot = FindPlayerSlot(id);
        // A client hears of every other player (and of itself) this way: a player it has not
        // heard of takes the slot of its id, when that slot is free; ids outside the slots name
        // none.
        if (!slot && id >= 2 && id <= int32_t(kPlayerSlots) && m_PlayerSlots[size_t(id - 1)].flags == 0) {
            slot = &m_PlayerSlots[size_t(id - 1)];
            *slot = PlayerSlot{};
            slot->playerId = id;
        }
        if (!slot) return;
        slot->name = ArgText(args, 1).substr(0, 255);
        slot->flags = uint8_t(ArgI32(args, 2)) | PlayerSlot::kInUse;
        slot->connection = nullptr;
        slot->ping = slot->counter = slot->frags = slot->deaths = slot->score = 0;
        ShowCenterMessage(JoinLine(slot->name, MultiplayerMatchCallsUiText("UI_MP_JOINED_GAME")), true);
    } else if (call == left && fromServer && !IsServer()) {
        const int32_t id = ArgI32(args, 0);
        PlayerSlot* slot = FindPlayerSlot(id);
        if (slot) ShowCenterMessage(JoinLine(slot->name, MultiplayerMatchCallsUiText("UI_MP_LEFT_GAME")), true);
        Abstract* player = MultiplayerMatchCallsPlayerEntity(id);
        MultiplayerNetObject* ghost = player ? player->GetNetGhost() : nullptr;
        if (!ghost) return;
        // The slot is free; the player's ghost is no longer used for its calls.
        if (slot) {
            const std::string name = slot->name;
            *slot = PlayerSlot{};
            slot->name = name;
            slot->playerId = id;
        }
        ghost->SetDead(true);
    } else if (call == chatUp && !fromServer) {
        if (!entity) return;
        const std::string line = ChatLineText(ArgText(args, 0));
        ShowCenterMessage(line, false);
        if (auto* server = MultiplayerServerGame::Get()) server->DeliverLine(through, chatDown, line, -1);
    } else if ((call == chatDown || call == teamDown) && fromServer) {
        if (through) ShowCenterMessage(ChatLineText(ArgText(args, 0)), call == teamDown);
    } else if (call == teamUp && !fromServer) {
        // The team is the sender's own, whatever the call names.
        auto* server = MultiplayerServerGame::Get();
        const auto* link = dynamic_cast<const MultiplayerLink*>(connection);
        const PlayerSlot* sender = link && server ? server->FindPlayerSlot(link->GetPlayerId()) : nullptr;
        if (!entity || !sender) return;
        server->DeliverTeamLine(through, ChatLineText(ArgText(args, 1)), sender->team);
    } else if (call == droppedUp && !fromServer) {
        // The client's player dropped its objective: back on the host, and every client is told.
        // The index is the one the host recorded for that player, whatever the client names.
        const auto& drop = GetMultiplayerHost().dropCarriedObjective;
        const int32_t index = entity && drop ? drop(entity) : -1;
        if (index < 0) return;
        DropObjective(index, through);
    } else if (call == droppedDown && fromServer) {
        const int32_t index = ArgI32(args, 0);
        if (!entity || !GetPickupEntry(index) || m_PickupList.IsPresent(index)) return;
        SchedulePickupRespawn(index, true);
        ShowAgain(GetPickupEntry(index));
    }
}

void MultiplayerGame::DropObjective(int32_t index, MultiplayerNetObject* on) {
    static const size_t droppedDown = size_t(FindNetCall("rpcPlayerDroppedObjective_S2C"));
    if (!GetPickupEntry(index)) return;
    SchedulePickupRespawn(index, true);
    ShowAgain(GetPickupEntry(index));
    if (on) on->Call(droppedDown, {uint8_t(index)});
}

void MultiplayerGame::DropObjectiveOnDeath(Abstract* entity) {
    static const size_t droppedUp = size_t(FindNetCall("rpcPlayerDroppedObjective_C2S"));
    const auto& drop = GetMultiplayerHost().dropCarriedObjective;
    entity = ObjectRegistry::Instance().FindLive(entity);
    if (!entity || !drop) return;
    const int32_t index = drop(entity);
    if (index < 0) return;
    if (IsServer()) {
        DropObjective(index, entity->GetNetObject());
    } else if (index <= 0xff) {
        // The host drops the index it recorded for this player; this one only names it.
        if (MultiplayerNetObject* ghost = entity->GetNetGhost()) ghost->Call(droppedUp, {uint8_t(index)});
    }
}

// The calls about the whole match, which travel on the host player's networked object and are
// answered by the game rather than by the entity they ride on.
#include <variant>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetObject.h"

namespace {

int32_t ArgI32(const NetCallArgs& args, size_t i) {
    if (i >= args.size()) return -1;
    if (const auto* v = std::get_if<int32_t>(&args[i])) return *v;
    if (const auto* v = std::get_if<uint32_t>(&args[i])) return static_cast<int32_t>(*v);
    if (const auto* v = std::get_if<uint8_t>(&args[i])) return *v;
    return -1;
}

void ShowAgain(Abstract* item) {
    if (item && GetMultiplayerHost().showRespawnedItem) GetMultiplayerHost().showRespawnedItem(item);
}

}  // namespace

void MultiplayerGame::HandleMatchCall(size_t call, const NetCallArgs& args, MultiplayerNetObject* through,
                                      net::NetConnection*) {
    static const size_t weaponRespawn = size_t(FindNetCall("rpcWeaponRespawn"));
    static const size_t pickupRespawn = size_t(FindNetCall("rpcPickupRespawn"));
    // The calls from the server arrive on the ghosts of its objects (a client hears nothing else).
    const bool fromServer = !IsServer() || (through && through->isGhost());
    if ((call == weaponRespawn || call == pickupRespawn) && fromServer) {
        // The server brought it back; the index names the same item on every machine.
        RespawnList& list = call == weaponRespawn ? m_WeaponList : m_PickupList;
        const int32_t index = ArgI32(args, 0);
        if (!list.GetEntry(index) || list.IsPresent(index)) return;
        list.SetPresent(index, true);
        ShowAgain(list.GetEntry(index));
    }
}

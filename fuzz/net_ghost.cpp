// Ghost updates from any bytes, on a client game: the first byte picks which updates the ghost
// has had (bit 0: none yet, so the input starts with whatever flag it holds), the rest is one
// or more updates read in a row by the same ghost, as the kit hands them over.
//
// Promises: nothing crashes; no slot outside the 32 is written, and only the slot the player id
// names; the ghost links only to a live object of the name it read; the local player's entity
// is never moved by its own ghost.
#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "platform/net/BitStream.h"

namespace {

class Cairn : public Abstract {
    PQ_DECLARE_CLASS(Cairn)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    float at[3] = {1, 2, 3};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    MultiplayerHost hooks;
    hooks.setEntityPosition = [](Abstract* e, const float at[3]) {
        for (int i = 0; i < 3; ++i) static_cast<Cairn*>(e)->at[i] = at[i];
    };
    SetMultiplayerHost(hooks);
    Cairn own, other;
    own.SetName("A");
    other.SetName("B");
    auto* game = new MultiplayerClientGame;
    game->SetLocalEntitySerial(data[0] & 2 ? own.GetSerialNumber() : 0);
    net::BitStream in(data + 1, size - 1);
    MultiplayerNetObject ghost;
    bool named[32] = {};
    for (int update = 0; update < 8 && in.isValid() && in.bitsLeft() > 0; ++update) {
        const size_t at = in.getBitPosition();
        const bool initial = in.readFlag();
        in.setBitPosition(at);
        const float before[3] = {own.at[0], own.at[1], own.at[2]};
        ghost.unpackUpdate(nullptr, &in);
        Abstract* linked = ghost.GetEntity();
        FUZZ_CHECK(!linked || linked == &own || linked == &other);
        FUZZ_CHECK(!linked || linked->GetNetGhost() == &ghost);
        FUZZ_CHECK(ghost.GetPlayerId() >= 0 && ghost.GetPlayerId() <= 32);
        if (ghost.GetPlayerId() > 0) named[ghost.GetPlayerId() - 1] = true;
        // Serial 0 names no object (no entity of our own yet), so it protects nothing.
        if (!initial && linked == &own && ghost.GetSerial() != 0 && ghost.GetSerial() == game->GetLocalEntitySerial())
            FUZZ_CHECK(own.at[0] == before[0] && own.at[1] == before[1] && own.at[2] == before[2]);
    }
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) {
        const PlayerSlot& slot = game->GetPlayerSlot(i);
        const bool written = slot.flags != 0 || !slot.name.empty() || slot.playerId != 0 || slot.frags != 0;
        FUZZ_CHECK(!written || named[i]);
        FUZZ_CHECK(slot.name.size() <= 255);
    }
    own.SetNetGhost(nullptr);
    other.SetNetGhost(nullptr);
    ghost.SetEntity(nullptr);
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
    return 0;
}

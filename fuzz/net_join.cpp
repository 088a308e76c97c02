// The game's fields of the connect handshake: the first byte picks the end (even: a hosting
// server reads a join request's player name; odd: a client game reads the accept's player id
// and entity serial), the second sets the server's player limit, the rest is the fields' bits.
//
// Promises: nothing crashes; a name read is at most 255 characters; a request is taken only
// while the server has room and never changes its slots; the client's local player id stays
// within 1 to 32, and it counts as joined exactly when an accept was read.
#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerLink.h"
#include "fuzz/FuzzSupport.h"
#include "platform/net/BitStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t* fields = data + 2;
    const size_t length = size - 2;
    plat::Ref<MultiplayerLink> link(new MultiplayerLink);
    std::string reason;
    if (data[0] % 2 == 0) {
        auto* game = new MultiplayerServerGame;
        MultiplayerSettings settings;
        settings.maxPlayers = 1 + data[1] % 32;
        game->SetSettings(settings);
        game->AddHostSlot("Fennick");
        for (int i = 0; i < data[1] / 32; ++i) game->BindLinkToSlot(nullptr, "Wyle");
        const int32_t before = game->GetPlayerCount();
        net::BitStream in(fields, length);
        const bool taken = link->readConnectRequest(&in, reason);
        FUZZ_CHECK(link->GetPlayerName().size() <= MultiplayerLink::kMaxNameLength);
        FUZZ_CHECK(!taken || before < game->GetPlayerLimit());
        FUZZ_CHECK(game->GetPlayerCount() == before);
        FUZZ_CHECK(taken || !reason.empty() || !in.isValid());
    } else {
        auto* game = new MultiplayerClientGame;
        net::BitStream in(fields, length);
        const bool taken = link->readConnectAccept(&in, reason);
        FUZZ_CHECK(game->GetLocalPlayerNumber() >= 1 && game->GetLocalPlayerNumber() <= 32);
        FUZZ_CHECK(game->IsJoined() == taken);
        FUZZ_CHECK(game->IsConnectionAccepted() == taken);
        FUZZ_CHECK(link->GetPlayerId() >= 0 && link->GetPlayerId() <= 32);
    }
    link = nullptr;
    DestroyMultiplayerGames();
    return 0;
}

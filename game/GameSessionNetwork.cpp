/*
 * Takes raw multiplayer messages off the running game's network interface and acts on them, and
 * packs and unpacks the fixed-size player state record some of them carry. ProcessNetworkMessages
 * pops each message and passes it to HandleNetworkMessage, which checks the header and then
 * branches on the kind byte and on whether this machine is server or client. Entering a round is
 * an exchange: the server's clock message makes the client set its clock and answer, and that
 * answer makes the server store the team and announce the player. The file keeps no state of its
 * own; changes land in the game, its player slots and the entities.
 */
#include "game/GameSessionNetwork.h"

#include <cmath>
#include <cstring>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/NetCalls.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "platform/math/Math.h"
#include "ai/AIEntity.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIMissileMissile.h"

namespace {

// Reads four bytes, lowest first, so 01 02 00 00 gives 513 on any machine. Each byte is widened to
// unsigned before its shift, because a top byte of 0x80 or more shifted by 24 would not fit a
// signed int.
int32_t GetI32(const uint8_t* at) {
    return static_cast<int32_t>(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
                                uint32_t(at[3]) << 24);
}

// The caller must already have checked that 4 * count bytes are there. Copying each float out
// avoids a misaligned read, as the bytes may start at any address.
bool FiniteFloats(const uint8_t* at, int count) {
    for (int i = 0; i < count; ++i) {
        float f;
        std::memcpy(&f, at + 4 * i, 4);
        if (!std::isfinite(f)) return false;
    }
    return true;
}

// The counterpart of GetI32: -2 is written as FE FF FF FF.
void PutI32(uint8_t* at, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

}  // namespace

// Scales to a 16-bit integer, dropping the fraction: a scaled 12.9 becomes 12 and -12.9 becomes
// -12. Values beyond the range, infinities included, stick at 32767 or -32768, since converting
// them directly would be undefined.
int16_t PlayerStateRecord::Pack(float value) {
    const float scaled = value * kScale;
    // Only NaN differs from itself. It would pass both range tests below, so it is turned into 0
    // here.
    if (!(scaled == scaled)) return 0;
    if (scaled >= 32767.0f) return 32767;
    if (scaled <= -32768.0f) return -32768;
    return static_cast<int16_t>(scaled);
}

void PlayerStateRecord::Encode(uint8_t out[kSize]) const {
    // Bytes 1 to 3 and those after the flags carry no field; clearing first sends them as zero
    // rather than as leftover memory.
    std::memset(out, 0, kSize);
    out[0] = number;
    std::memcpy(out + 4, position, sizeof position);
    const int16_t packed[5] = {velocity[0], velocity[1], velocity[2], heading, viewPitch};
    for (int i = 0; i < 5; ++i) {
        const uint16_t v = static_cast<uint16_t>(packed[i]);
        out[16 + 2 * i] = uint8_t(v);
        out[17 + 2 * i] = uint8_t(v >> 8);
    }
    out[26] = flags;
}

// Reads the layout Encode writes. A short record or a position that is not finite returns false
// before anything is stored, so out is then unchanged. The 16-bit fields need no such test, as
// every bit pattern is a number.
bool PlayerStateRecord::Decode(const uint8_t* bytes, size_t size, PlayerStateRecord& out) {
    if (!bytes || size < kSize || !FiniteFloats(bytes + 4, 3)) return false;
    out.number = bytes[0];
    std::memcpy(out.position, bytes + 4, sizeof out.position);
    int16_t packed[5];
    for (int i = 0; i < 5; ++i)
        packed[i] = static_cast<int16_t>(uint16_t(bytes[16 + 2 * i]) | uint16_t(bytes[17 + 2 * i]) << 8);
    for (int i = 0; i < 3; ++i) out.velocity[i] = packed[i];
    out.heading = packed[3];
    out.viewPitch = packed[4];
    out.flags = bytes[26];
    return true;
}

void ApplyPlayerState(const PlayerStateRecord& state, int32_t sender) {
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    MultiplayerGame* game = server ? static_cast<MultiplayerGame*>(server) : MultiplayerClientGame::Get();
    // Only a player's own machine speaks for it, and this machine's player is its own.
    if (!game || int32_t(state.number) != sender || sender == game->GetLocalPlayerNumber()) return;
    MultiplayerNetObject* object = server ? server->GetPlayerNetObject(sender) : nullptr;
    // The entity is looked up among the living objects before it is used, since the networked
    // object may still name one that has been deleted.
    Abstract* entity = object ? ObjectRegistry::Instance().FindLive(object->GetEntity()) : nullptr;
    auto* player = dynamic_cast<MultiplayerNetEntity*>(entity);
    PlayerRemoteBody* body = player ? player->GetNetRemoteBody() : nullptr;
    if (!body) return;
    // Undoes the scaling of Pack; what comes back can differ from the sent value by up to one step
    // of 1 / kScale, or more where Pack clamped.
    const float scale = 1.0f / PlayerStateRecord::kScale;
    const float velocity[3] = {state.velocity[0] * scale, state.velocity[1] * scale, state.velocity[2] * scale};
    body->MarkFresh();
    body->SetNetPosition(state.position);
    body->SetHeading(state.heading * scale);
    body->SetVelocity(velocity);
    body->SetPitch(state.viewPitch * scale);
    body->SetDucking((state.flags & PlayerStateRecord::kDuckBit) != 0);
}

void ProcessNetworkMessages() {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    MultiplayerNetInterface* in = game ? game->GetNetInterface() : nullptr;
    if (!in) return;
    uint8_t buffer[MultiplayerNetInterface::kRawSlotSize];
    size_t size = 0;
    // Bounded by the queue's slots: a handler's own sends never queue here.
    for (size_t i = 0; i < MultiplayerNetInterface::kRawSlots; ++i) {
        if (!in->PopRawMessage(buffer, sizeof buffer, &size)) break;
        HandleNetworkMessage(buffer, size);
    }
}

void HandleNetworkMessage(const uint8_t* buffer, size_t size) {
    constexpr size_t kHeader = MultiplayerNetInterface::kRawHeader;
    // This test must precede the length test below: with size under kHeader, size - kHeader would
    // wrap to a huge number.
    if (!buffer || size < kHeader) return;
    const uint8_t kind = buffer[1];
    // A negative length turns into a very large unsigned one and is rejected by the next line.
    // With 8 bytes after the header, a length of 8 passes and 9 is dropped.
    const size_t length = static_cast<uint32_t>(GetI32(buffer + 4));
    if (length > size - kHeader) return;
    const int32_t sender = GetI32(buffer + 8);
    const uint8_t* body = buffer + kHeader;
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    MultiplayerGame* game = server ? static_cast<MultiplayerGame*>(server) : client;
    if (!game || !game->GetNetInterface()) return;
    MultiplayerNetInterface& in = *game->GetNetInterface();
    switch (kind) {
        case RAW_ROUND_SYNC: {
            // The server's round clock: a client answers once it asked to enter the round.
            if (!client || length < 32 || sender != 1) return;
            if (!client->GetEnterRoundRequest()) {
                // The server sends its clock until it hears the player entered; an answer lost on
                // the way is sent again, the clock and the player left as they are.
                if (!client->IsInRound()) return;
                const PlayerSlot* own = client->FindPlayerSlot(client->GetLocalPlayerNumber());
                uint8_t again[8];
                PutI32(again, client->GetLocalPlayerNumber());
                PutI32(again + 4, own ? own->team : 0);
                in.SendRawTo(RAW_ROUND_ENTER, sizeof again, again, net::Address());
                return;
            }
            // The body holds the elapsed time as a double in bytes 0 to 7 and the start position
            // as three floats in bytes 8 to 19. Both are tested before the clock, the flag or the
            // player changes, so a bad message leaves no half-entered round.
            if (!FiniteFloats(body + 8, 3)) return;
            double elapsed = 0.0;
            std::memcpy(&elapsed, body, 8);
            if (!std::isfinite(elapsed)) return;
            const MultiplayerHost& host = GetMultiplayerHost();
            if (client->GetSettings().gameType == MultiplayerGame::kCooperative && host.readCoopObjectives)
                host.readCoopObjectives(body, 32);
            client->SetRoundSync(true);
            // The round clock runs from the server's time; the player starts at the point sent.
            PerfTimer& clock = client->GetRoundTimer();
            clock.Start();
            clock.Rebase(elapsed);
            if (Abstract* entity = GetLocalPlayerEntity(); entity && host.setEntityPosition) {
                float at[3];
                std::memcpy(at, body + 8, sizeof at);
                host.setEntityPosition(entity, at);
            }
            const PlayerSlot* slot = client->FindPlayerSlot(client->GetLocalPlayerNumber());
            uint8_t answer[8];
            PutI32(answer, client->GetLocalPlayerNumber());
            PutI32(answer + 4, slot ? slot->team : 0);
            in.SendRawTo(RAW_ROUND_ENTER, sizeof answer, answer, net::Address());
            return;
        }
        case RAW_ROUND_ENTER: {
            if (!server || length < 8) return;
            const int32_t id = GetI32(body);
            const int32_t team = GetI32(body + 4);
            // A client enters only itself, on one of the two teams.
            if (id != sender || id < 2 || (team != 0 && team != 1)) return;
            server->SetPlayerSlotValue(id, team);
            // A player whose entity lost its networked object (a level change) gets it back
            // and is announced again.
            if (!server->GetPlayerNetObject(id))
                if (PlayerSlot* slot = server->FindPlayerSlot(id))
                    if (auto* link = dynamic_cast<MultiplayerLink*>(slot->connection.Get())) link->AnnouncePlayer();
            // Every client learns the player entered, on the player's own object, or on the
            // host player's when the player has none there.
            MultiplayerNetObject* object = server->GetPlayerNetObject(id);
            // Player 1 is the host, so its object serves as the carrier; the call's arguments
            // still name the player who entered.
            if (!object) object = server->GetPlayerNetObject(1);
            if (object) object->Call(size_t(FindNetCall("rpcPlayerEntered_S2C")), {uint32_t(id), uint32_t(team)});
            return;
        }
        case RAW_PROJECTILE_A:
        case RAW_PROJECTILE_B: {
            // Byte 0 is the projectile's index and byte 1 its owner; the position fills bytes 4 to
            // 15 and the velocity bytes 16 to 27, 28 in all.
            if (length < 28 || !FiniteFloats(body + 4, 6)) return;
            const int32_t index = body[0];
            const int32_t owner = body[1];
            if (server && owner != sender) return;
            if (owner == game->GetLocalPlayerNumber()) return;  // our own projectile's echo
            Abstract* projectile = game->GetProjectileTable().Get(owner, index);
            // The correction moves the copy only when it is of the kind the message names.
            Vec3 at, velocity;
            std::memcpy(&at, body + 4, sizeof at);
            std::memcpy(&velocity, body + 16, sizeof velocity);
            if (kind == RAW_PROJECTILE_A) {
                auto* missile = dynamic_cast<AIMissileMissile*>(projectile);
                if (!missile) return;
                missile->SetPositionAndVelocity(at, velocity);
            } else {
                auto* grenade = dynamic_cast<AIMissileHandGrenade*>(projectile);
                if (!grenade) return;
                grenade->SetPositionAndVelocity(at, velocity);
            }
            // Reached only after the server moved its own copy, so a correction for an unknown
            // projectile or one of the other kind is not passed on. The owner may get it back,
            // which the local player test above drops.
            if (server) in.SendRawToAll(kind, 28, body);
            return;
        }
        case RAW_CONTINUE: {
            if (length < 1) return;
            if (client) {
                if (sender != 1) return;
                client->SetContinueRequest(true);
                const uint8_t id = static_cast<uint8_t>(client->GetLocalPlayerNumber());
                in.SendRawTo(RAW_CONTINUE, 1, &id, net::Address());
            } else if (body[0] == sender) {
                server->SetAck(sender);
            }
            return;
        }
        case RAW_PLAYER_INPUT: {
            PlayerStateRecord state;
            if (PlayerStateRecord::Decode(body, length, state)) ApplyPlayerState(state, sender);
            return;
        }
        default:
            // Kinds 22 to 25 and every kind above 30 are not in use.
            return;
    }
}

// The raw network messages of the running multiplayer game, taken each frame by the session
// and on every loading-progress update while a level loads.
#pragma once

#include <cstddef>
#include <cstdint>

// Pops every queued raw message of the running game's interface and handles it; nothing
// without a game or an interface.
void ProcessNetworkMessages();
// One message: its 12-byte header (kind at byte 1, body length at 4, the sender's player id at
// 8) and its body. Unknown kinds, short bodies and messages naming another player than their
// sender are dropped.
void HandleNetworkMessage(const uint8_t* buffer, size_t size);

// The state a client's player reports to the host ten times a second (raw kind 21, 28 bytes,
// little-endian): its number, position, velocity x 64, heading x 64, view pitch x 64 and the
// flags (bit 0 jump held, bit 1 duck held). Scaled values are truncated and saturate in 16 bits;
// one that is not a number travels as 0.
struct PlayerStateRecord {
    static constexpr uint32_t kSize = 28;
    static constexpr float kScale = 64.0f;
    static constexpr uint8_t kJumpBit = 1;
    static constexpr uint8_t kDuckBit = 2;

    uint8_t number = 0;
    float position[3] = {0, 0, 0};
    int16_t velocity[3] = {0, 0, 0};
    int16_t heading = 0;
    int16_t viewPitch = 0;
    uint8_t flags = 0;

    static int16_t Pack(float value);
    void Encode(uint8_t out[kSize]) const;
    // False (nothing written) for fewer than kSize bytes or a position that is not finite.
    static bool Decode(const uint8_t* bytes, size_t size, PlayerStateRecord& out);
};

// The host applies a client's state to that player's body (the record names the sender's own
// player, or it is dropped); a state for this machine's player is read and not applied.
void ApplyPlayerState(const PlayerStateRecord& state, int32_t sender);

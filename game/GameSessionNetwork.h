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

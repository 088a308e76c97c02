// What a machine does with the projectile calls another machine sends. A fired missile makes a
// copy without owner, stored in the projectile table under the firer's id and index (an index
// the table refuses leaves it flying unregistered); a fired rocket flies an unguided copy owned
// by the firer's entity; a fired hand grenade is thrown by the firer's entity, whose body plays
// the throw; a fired launcher grenade becomes a mine that ends by its own flight (receivers
// store no grenade). An end call ends only a copy of its own kind found under its pair, so only
// missiles end by message. The host passes a client's calls on, with the same values, only for
// copies it made or found; a client ignores its own player's calls coming back.
// Everything in a call comes from the network: positions, velocities and fuses that are not
// finite are refused, a fuse is kept to 0-60 s, player ids outside 1 to 32 and, on the host, ids
// of another player than the one whose object the call came on touch nothing. The application
// installs Receive as the network layer's projectile handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NetCallRecord;
class MultiplayerNetObject;

namespace projectile_calls {

inline constexpr float kMostFuse = 60.0f;

// The handler: the call and the net object it came through (whose entity fired).
void Receive(const NetCallRecord& call, MultiplayerNetObject* through);

// What the calls did on this machine, for the program's stage lines: each projectile this
// machine's player announced to the others and each end it announced, each copy made here of
// another machine's projectile and each copy ended here by message. The application takes them
// as they come; at most kMostNotes wait (the oldest go first), so nothing grows while no one reads.
inline constexpr size_t kMostNotes = 64;
void Note(std::string line);
std::vector<std::string> TakeNotes();
// The line of a projectile (or its end) this machine's player announced.
void NoteAnnounced(const char* kind, int32_t playerId, int32_t index, bool end);
// The copies made here of other machines' projectiles, any kind, since the program started.
size_t CopiesMade();

}  // namespace projectile_calls

// What a machine does with the projectile calls another machine sends: a fired hand grenade or
// launcher grenade launches a copy (unless it is this machine's own; the launcher's copy is
// entered in the table under the firer's id and index), a deleted launcher grenade ends its copy
// (exploding it with no damage when asked), a fired missile is mirrored (entered as the launcher
// grenade is) and ended or exploded by its delete, a fired rocket flies an unguided copy and a
// deleted one ends or freezes to explode; the server passes a client's calls on to the others.
// Everything in a call comes from the network: positions, velocities and fuses that are not
// finite are refused, a fuse is kept to 0-60 s, player ids and table indexes are checked, and a
// delete for an entry this machine does not know is ignored. The application installs Receive
// as the network layer's projectile handler.
#pragma once

#include <cstdint>

struct NetCallRecord;
class MultiplayerNetObject;

namespace projectile_calls {

inline constexpr float kMostFuse = 60.0f;

// The handler: the call and the net object it came through (whose entity fired).
void Receive(const NetCallRecord& call, MultiplayerNetObject* through);

}  // namespace projectile_calls

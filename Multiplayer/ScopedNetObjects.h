// The networked objects a server update ghosts: gathered once an update, in the same walk that
// notes the moved positions, for every connection's scope query. A handler run during the update
// (as the host reads its packets, before it writes) may delete an entity and its object with it,
// so each object is held by a watch that reads null then.
#pragma once

#include <functional>

class MultiplayerNetObject;
class MultiplayerServerGame;

// Notes each networked entity's moved position and gathers the objects to ghost; the gathered
// list serves the scope queries until EndScopedNetObjects.
void GatherScopedNetObjects(const MultiplayerServerGame& game);
void EndScopedNetObjects();
// Every object to ghost (live, not departing, of a kind that is sent): the gathered list inside
// an update, else a walk of the game's networked entities.
void ForEachScopedNetObject(const MultiplayerServerGame& game, const std::function<void(MultiplayerNetObject*)>& visit);

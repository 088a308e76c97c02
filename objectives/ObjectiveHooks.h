// What the objectives read of the layers above them, through one record the application
// installs: the entity of the first player. A member may be left empty; the objectives then take
// the answer noted beside it.
#pragma once

#include <cstdint>
#include <functional>

class WorldObject;

struct ObjectiveHooks {
    // The first player record's entity as the record holds it, unchecked: it may have gone or be
    // of another kind, and is never followed here; none. FirstPlayerEntity checks it.
    std::function<const void*()> firstPlayerEntity;
};

void SetObjectiveHooks(ObjectiveHooks hooks);
const ObjectiveHooks& GetObjectiveHooks();

// Through the record, with the answers above.
namespace objectivehooks {
// Checked alive: an entity that went is none.
WorldObject* FirstPlayerEntity();
}  // namespace objectivehooks

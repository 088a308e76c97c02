// What the objectives read of the layers above them, through one record the application
// installs: the entity of the first player. A member may be left empty; the objectives then take
// the answer noted beside it.
#pragma once

#include <cstdint>
#include <functional>

class WorldObject;

struct ObjectiveHooks {
    std::function<WorldObject*()> firstPlayerEntity;  // the first player record's entity; none
};

void SetObjectiveHooks(ObjectiveHooks hooks);
const ObjectiveHooks& GetObjectiveHooks();

// Through the record, with the answers above.
namespace objectivehooks {
// Checked alive: an entity that went is none.
WorldObject* FirstPlayerEntity();
}  // namespace objectivehooks

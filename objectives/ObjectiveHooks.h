// What the objectives read and set of the layers above them, through one record the application
// installs: the game mode, the entity of the first player, the register's end-of-level flags and
// the count of objects destroyed in the level. Every member may be left empty; the objectives
// then take the answer noted beside it (nothing is set).
#pragma once

#include <cstdint>
#include <functional>

class WorldObject;

struct ObjectiveHooks {
    std::function<int()> gameMode;                    // 0 campaign, 1 multiplayer, 2 level attack; 0
    std::function<WorldObject*()> firstPlayerEntity;  // the first player record's entity; none
    // The register's flags: a won campaign level, a won game of the other modes, a failed mission.
    std::function<void(bool)> setCampaignWon;
    std::function<void(bool)> setModeWon;
    std::function<void(bool)> setFailed;
    std::function<uint32_t()> numDestroyedObjects;  // "NumDestroyedObjects"; 0
};

void SetObjectiveHooks(ObjectiveHooks hooks);
const ObjectiveHooks& GetObjectiveHooks();

// Through the record, with the answers above.
namespace objectivehooks {
int GameMode();
// Checked alive: an entity that went is none.
WorldObject* FirstPlayerEntity();
void SetCampaignWon(bool won);
void SetModeWon(bool won);
void SetFailed(bool failed);
uint32_t NumDestroyedObjects();
}  // namespace objectivehooks

#include "objectives/ObjectiveHooks.h"

#include "core/HookRegistry.h"
#include "core/LivePointer.h"
#include "core/ObjectRegistry.h"
#include "world/WorldObject.h"

namespace {

ObjectiveHooks& Slot() {
    static ObjectiveHooks hooks;
    return hooks;
}

#define OBJECTIVE_HOOK(member)                                                                \
    const HookDeclaration k_##member{"objectives/ObjectiveHooks.h:SetObjectiveHooks." #member, \
                                     [] { return bool(Slot().member); }}
OBJECTIVE_HOOK(gameMode);
OBJECTIVE_HOOK(firstPlayerEntity);
OBJECTIVE_HOOK(setCampaignWon);
OBJECTIVE_HOOK(setModeWon);
OBJECTIVE_HOOK(setFailed);
OBJECTIVE_HOOK(numDestroyedObjects);
#undef OBJECTIVE_HOOK

}  // namespace

void SetObjectiveHooks(ObjectiveHooks hooks) { Slot() = std::move(hooks); }

const ObjectiveHooks& GetObjectiveHooks() { return Slot(); }

namespace objectivehooks {

int GameMode() { return Slot().gameMode ? Slot().gameMode() : 0; }

WorldObject* FirstPlayerEntity() {
    if (!Slot().firstPlayerEntity) return nullptr;
    // Asked by every sub-objective every frame, and almost always of the same entity.
    static LivePointer<WorldObject> player;
    return player.Find(Slot().firstPlayerEntity());
}

void SetCampaignWon(bool won) {
    if (Slot().setCampaignWon) Slot().setCampaignWon(won);
}

void SetModeWon(bool won) {
    if (Slot().setModeWon) Slot().setModeWon(won);
}

void SetFailed(bool failed) {
    if (Slot().setFailed) Slot().setFailed(failed);
}

uint32_t NumDestroyedObjects() { return Slot().numDestroyedObjects ? Slot().numDestroyedObjects() : 0; }

}  // namespace objectivehooks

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

const HookTableDeclaration<ObjectiveHooks> kObjectiveHooks(
    "objectives/ObjectiveHooks.h:SetObjectiveHooks", []() -> const ObjectiveHooks& { return Slot(); },
    {{"firstPlayerEntity", &ObjectiveHooks::firstPlayerEntity}});

}  // namespace

void SetObjectiveHooks(ObjectiveHooks hooks) { Slot() = std::move(hooks); }

const ObjectiveHooks& GetObjectiveHooks() { return Slot(); }

namespace objectivehooks {

WorldObject* FirstPlayerEntity() {
    if (!Slot().firstPlayerEntity) return nullptr;
    // Asked by every sub-objective every frame, and almost always of the same entity.
    static LivePointer<WorldObject> player;
    return player.Find(Slot().firstPlayerEntity());
}

}  // namespace objectivehooks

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
    // Asked by every sub-objective every frame, and almost always of the same entity: the
    // registry and the type test are asked again only for another entity or after a death.
    static LivePointer<WorldObject> player;
    const void* entity = Slot().firstPlayerEntity();
    if (WorldObject* live = player.Find(entity)) return live;
    // "None" is not kept: an entity made where a dead one was is a birth, which moves no death
    // count, and the record may name it at the same address.
    player.Reset(entity);
    return player.Get();
}

}  // namespace objectivehooks

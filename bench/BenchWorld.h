// What the benchmarks of level objects share: a world of one root context round the ground with
// a session clock of fixed steps and a collider host that tells entities by kind, and soldiers
// scattered over that ground.
#pragma once

#include <cstdint>
#include <functional>

#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "tests/ai/AITestEntity.h"
#include "world/Collider.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace benchdata {

struct World {
    WorldObjectContext* root = new WorldObjectContext;
    GameTime clock{true};
    AITestKindHost host;
    explicit World(float extent) {
        SetColliderHost(&host);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        root->GetWorldBox().Set({-extent, -100, -extent}, {extent, 100, extent});
        WorldObjectContext::SetRoot(root);
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
    }
    ~World() {
        SetColliderHost(nullptr);
        GameTime::SetSessionClock(nullptr);
        root->DeleteAllObjects();
        delete root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
};

// `count` soldiers 1.8 tall standing at random (a fixed sequence) within `half` of the origin on
// both ground axes; `place` may move a drawn position before the soldier stands there.
inline void ScatterSoldiers(int count, float half, const std::function<void(Vec3&)>& place = {}) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        auto* soldier = new AITestEntity(AITYPEID_HUMAN);
        AABoundingBox box;
        box.Set({-0.4f, 0, -0.4f}, {0.4f, 1.8f, 0.4f});
        soldier->SetModelBox(box);
        Vec3 at{(next() * 2.0f - 1.0f) * half, 0, (next() * 2.0f - 1.0f) * half};
        if (place) place(at);
        soldier->SetPosition(at);
        soldier->UpdateBounds();
        soldier->UpdateContext();
    }
}

}  // namespace benchdata

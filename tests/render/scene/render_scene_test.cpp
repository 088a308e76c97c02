// Render scenes: the order of their draw items, their pass sets and the global pass set, the
// frame requests, their light lists, their detail instances, the decals and particle systems they
// register, and the pointers that must not outlive them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/scene/DecalRenderer.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"

namespace {

// Stand-ins for the shader and component objects the items point at: only their addresses count.
RenShader* ShaderAt(uintptr_t address) { return reinterpret_cast<RenShader*>(address); }
RenModelComponent* ComponentAt(uintptr_t address) { return reinterpret_cast<RenModelComponent*>(address); }

// The arguments come in sorting order, the component last, while the struct takes the component
// second. The made-up addresses must never be dereferenced.
RenModelComponentRef Item(uintptr_t shader, uint32_t key, bool mode, uintptr_t buffer, uintptr_t component) {
    return {ShaderAt(shader), ComponentAt(component), key, mode, buffer};
}

// The order is decided by the key, then the true answer, the shader's address, the buffer and at
// last the component's address. A field counts only when all those before it are equal.
TEST(RenderSceneTest, DrawItemsOrderByShaderThenByBuffer) {
    struct Case {
        const char* why;
        RenModelComponentRef a, b;
        bool aFirst, bFirst;
    };
    // In each case but the last, the fields after the deciding one are equal or favour b, so a
    // comparison that looked at them too early would give the wrong answer.
    const Case cases[] = {
        {"the smaller key", Item(0x900, 1, false, 9, 9), Item(0x100, 2, true, 1, 1), true, false},
        {"equal keys, the true answer", Item(0x900, 5, true, 9, 9), Item(0x100, 5, false, 1, 1), true, false},
        {"equal keys and answers, the lower shader", Item(0x100, 5, true, 9, 9), Item(0x900, 5, true, 1, 1), true,
         false},
        {"one shader, the smaller buffer", Item(0x100, 5, false, 2, 9), Item(0x100, 5, false, 3, 1), true, false},
        {"one shader and buffer, the lower component", Item(0x100, 5, false, 2, 1), Item(0x100, 5, false, 2, 9),
         true, false},
        {"the same pair", Item(0x100, 5, false, 2, 1), Item(0x100, 5, false, 2, 1), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DrawItemLess()(&c.a, &c.b), c.aFirst);
        // Asked both ways round, since a set needs a strict order: two items of which neither is
        // less are the same entry, as in the last case.
        EXPECT_EQ(DrawItemLess()(&c.b, &c.a), c.bFirst);
    }
}

TEST(RenderSceneTest, ItemsAreStoredOncePerPassAndPass12IsShared) {
    RenModelComponentRef first = Item(0x100, 1, false, 1, 1), second = Item(0x200, 1, false, 1, 2);
    RenModelComponentRef same = first;  // another object for the same pair
    {
        RenderScene a, b;
        a.AddItem(&first, 1);
        a.AddItem(&first, 1);
        // A different pointer, but neither item is less than the other, so the set takes it for
        // the one it already holds.
        a.AddItem(&same, 1);
        EXPECT_EQ(a.GetPassSet(1).size(), 1u);
        a.RemoveItem(&first, 1);
        EXPECT_TRUE(a.GetPassSet(1).empty());
        a.RemoveItem(&first, 1);  // absent: nothing

        a.AddItem(&first, RenderScene::kGlobalPass);
        b.AddItem(&second, RenderScene::kGlobalPass);
        EXPECT_EQ(GlobalPassSet.size(), 2u);
        EXPECT_TRUE(a.GetPassSet(4).empty());
        // Only the item named leaves the shared set; what the other scene put there stays.
        a.RemoveItem(&first, RenderScene::kGlobalPass);
        EXPECT_EQ(GlobalPassSet.size(), 1u);
        EXPECT_EQ(*GlobalPassSet.begin(), &second);
        a.AddItem(&first, 13);  // no pass
        a.AddItem(&first, -1);
        // Pass 12 is excepted because it is the shared set, which still holds b's item here. The
        // valid passes end at 12, so 13 and -1 must leave no trace in the others.
        for (int pass = 0; pass < RenderScene::kPassCount; ++pass) EXPECT_TRUE(a.GetPassSet(pass).empty() || pass == 12);
        // The item is taken out by hand before the scenes go, as the shared set is a global that
        // outlives both.
        b.RemoveItem(&second, RenderScene::kGlobalPass);
    }
    EXPECT_TRUE(GlobalPassSet.empty());
}

// The argument true asks for shadows only and false for a full drawing. A scene stays shadow-only
// just while every request was, so the expected result is first AND second, whichever order they
// come in.
TEST(RenderSceneTest, OneFullRequestDrawsTheSceneFully) {
    struct Case {
        bool first, second, shadowOnly;
    };
    const Case cases[] = {{true, false, false}, {false, true, false}, {true, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
        RenderScene scene;
        scene.QueueForFrame(c.first);
        // After one request the flag is that request's own: the state before queuing must not
        // count as an earlier full request.
        EXPECT_EQ(scene.IsShadowOnly(), c.first);
        scene.QueueForFrame(c.second);
        EXPECT_TRUE(scene.IsQueued());
        EXPECT_EQ(scene.IsShadowOnly(), c.shadowOnly);
        // Two requests still make one queue entry. The scene is made anew for each case, so an
        // entry left by the case before would show here as a second one.
        EXPECT_EQ(RenderManager::Instance().GetQueue().size(), 1u);
    }
    // Each scene left the queue as it went.
    EXPECT_TRUE(RenderManager::Instance().GetQueue().empty());
    RenderManager::DestroyInstance();
}

TEST(RenderSceneTest, LightListsSuspendAndRestore) {
    RenderScene scene;
    RenLight a(RenLight::kPoint, {0, 0, 1}, {}, 10, 0, {}, {1, 1, 1, 1}, {}, false);
    RenLight b(RenLight::kPoint, {0, 0, 1}, {}, 10, 0, {}, {1, 1, 1, 1}, {}, false);
    RenLight other(RenLight::kPoint, {0, 0, 1}, {}, 10, 0, {}, {1, 1, 1, 1}, {}, false);
    // The dynamic flag gives a point light of low detail the primary mode 3, the vertex list.
    // Without it the primary mode would be 1, which has no list, and there would be nothing to
    // suspend.
    a.SetFlag(true);
    b.SetFlag(true);
    a.AddToScene(&scene);
    b.AddToScene(&scene);
    // A light that was never listed is refused, and neither the count nor the list changes.
    EXPECT_FALSE(scene.SuspendLight(&other));
    EXPECT_EQ(scene.GetSuspendedCount(), 0);
    EXPECT_EQ(scene.GetVertexLights(), (std::vector<RenLight*>{&a, &b}));
    EXPECT_TRUE(scene.SuspendLight(&a));
    // The first call moved the light out of the vertex list, so a second finds nothing to suspend
    // and the count stays at 1.
    EXPECT_FALSE(scene.SuspendLight(&a));
    EXPECT_EQ(scene.GetVertexLights(), (std::vector<RenLight*>{&b}));
    EXPECT_EQ(scene.GetSuspendedCount(), 1);
    scene.RestoreSuspendedLights();
    // Restored lights are added at the end: a stood before b and now follows it.
    EXPECT_EQ(scene.GetVertexLights(), (std::vector<RenLight*>{&b, &a}));
    EXPECT_TRUE(scene.GetSuspendedLights().empty());
    EXPECT_EQ(scene.GetSuspendedCount(), 0);
}

// A model instance that takes itself out of its scene when it leaves.
class CountedInstance final : public RenSceneInstance {
public:
    // Keeps the position the scene hands back, which is the only way out of its list. Call it only
    // while outside a scene: a second call would overwrite the position of the first entry.
    void Enter(RenderScene& scene) {
        m_Scene = &scene;
        m_Position = scene.AddDetailInstance(this);
    }
    const RenBounds& GetWorldBounds() const override { return bounds; }
    void SetDetailLevel(int32_t level, bool immediate) override {
        this->level = level;
        this->immediate = immediate;
    }
    // Works both when the test calls it and when the dying scene does. Clearing the scene pointer
    // makes a repeated call harmless to the list, but the counter goes up on every call, in a
    // scene or not.
    void LeaveScene() override {
        if (m_Scene) m_Scene->RemoveDetailInstance(m_Position);
        m_Scene = nullptr;
        ++left;
    }
    RenBounds bounds;
    int32_t level = -1;
    bool immediate = true;
    int left = 0;

private:
    RenderScene* m_Scene = nullptr;
    // Means something only while m_Scene is set; after leaving, it is stale until the next Enter.
    RenderScene::InstancePosition m_Position;
};

TEST(RenderSceneTest, DetailInstancesGoToTheFrontAndLeaveByTheirPosition) {
    CountedInstance first, second, third;  // they outlive the scene, which sends them away
    RenderScene scene;
    first.Enter(scene);
    second.Enter(scene);
    third.Enter(scene);
    // Copies the list anew at each call, so every check sees its present order.
    const auto listed = [&scene] {
        return std::vector<RenSceneInstance*>(scene.GetDetailInstances().begin(), scene.GetDetailInstances().end());
    };
    EXPECT_EQ(listed(), (std::vector<RenSceneInstance*>{&third, &second, &first}));
    second.LeaveScene();
    scene.RemoveDetailInstance(scene.NoInstancePosition());  // ignored
    EXPECT_EQ(listed(), (std::vector<RenSceneInstance*>{&third, &first}));
}

// Leaving from the front, the middle and the back, entering again into the places left, and
// emptying the scene and filling it again: the list stays newest first.
TEST(RenderSceneTest, DetailInstancesKeepTheirOrderThroughLeavingAndEnteringAgain) {
    // Declared outside the block, so that their counters can still be read once the scene is gone.
    CountedInstance a, b, c, d, e;
    {
        RenderScene scene;
        const auto listed = [&scene] {
            return std::vector<RenSceneInstance*>(scene.GetDetailInstances().begin(),
                                                  scene.GetDetailInstances().end());
        };
        for (CountedInstance* instance : {&a, &b, &c, &d}) instance->Enter(scene);
        d.LeaveScene();  // the front
        b.LeaveScene();  // the middle
        a.LeaveScene();  // the back
        // The list was d, c, b, a, newest first; taking out both ends and the middle leaves c,
        // whose stored position must still hold.
        EXPECT_EQ(listed(), (std::vector<RenSceneInstance*>{&c}));
        e.Enter(scene);
        b.Enter(scene);
        a.Enter(scene);
        EXPECT_EQ(listed(), (std::vector<RenSceneInstance*>{&a, &b, &e, &c}));
        EXPECT_EQ(scene.GetDetailInstances().size(), 4u);
        // Leaving in an order unlike that of the list (a, b, e, c) shows that each stored position
        // still leads to its own instance.
        for (CountedInstance* instance : {&e, &a, &c, &b}) instance->LeaveScene();
        EXPECT_TRUE(scene.GetDetailInstances().empty());
        c.Enter(scene);
        d.Enter(scene);
        EXPECT_EQ(listed(), (std::vector<RenSceneInstance*>{&d, &c}));
    }
    // The scene, going away, sent the two it held away, each once.
    EXPECT_EQ(c.left, 2);
    // Once by its own call at the start and once sent away by the scene; c likewise, its own call
    // being in the loop that emptied the list.
    EXPECT_EQ(d.left, 2);
    // It had left before the scene ended and did not enter again, so the scene must not call it.
    EXPECT_EQ(e.left, 1);
}

TEST(RenderSceneTest, ADestroyedSceneLeavesNothingBehind) {
    RenLight light(RenLight::kPoint, {0, 0, 1}, {}, 10, 0, {}, {1, 1, 1, 1}, {}, false);
    // Detail 3 gives a point light the mode 4 for both passes, so the scenes file it among their
    // pixel lights.
    light.SetDetailLevel(3);
    RenLight filedByAPipeline(RenLight::kDirectional, {0, 0, 1}, {}, 10, 0, {}, {1, 1, 1, 1}, {}, false);
    CountedInstance first, second;
    // A second scene that lives on, to show that the light forgets only the one destroyed.
    RenderScene keep;
    {
        RenderScene scene;
        light.AddToScene(&keep);
        light.AddToScene(&scene);
        // The link runs one way here: the scene's end has to cope with a listed light whose own
        // scene list lacks it.
        scene.AddLight(&filedByAPipeline);  // listed, though the light does not know the scene
        first.Enter(scene);
        second.Enter(scene);
        // From here four outside places lead to the scene: this global, the global scene, the
        // frame queue and the light's list. Each is checked after the block.
        CurrentScene = &scene;
        RenderScene::SetGlobal(&scene);
        scene.QueueForFrame(false);
        ASSERT_EQ(RenderManager::Instance().GetQueue().size(), 1u);
    }
    EXPECT_EQ(light.GetScenes(), (std::list<RenderScene*>{&keep}));
    EXPECT_EQ(first.left, 1);
    EXPECT_EQ(second.left, 1);
    EXPECT_EQ(CurrentScene, nullptr);
    EXPECT_EQ(RenderScene::GetGlobal(), nullptr);
    EXPECT_TRUE(RenderManager::Instance().GetQueue().empty());
    RenderManager::DestroyInstance();
}

TEST(RenderSceneTest, TheInheritFlagAndTheExclusionSetEachOther) {
    RenderScene scene;
    EXPECT_TRUE(scene.GetInheritsMainLight());
    EXPECT_EQ(scene.GetMainLightExclusion(), 0.0f);
    struct Case {
        float exclusion;
        bool inherits;
    };
    // The flag turns off when the exclusion lies within about 0.00001 of 1: 1.000009 is 0.000009
    // away and counts as 1, while 1.00002 is 0.00002 away and does not.
    for (const Case c : {Case{1.0f, false}, Case{1.000009f, false}, Case{0.999995f, false}, Case{1.00002f, true},
                         Case{0.0f, true}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.exclusion);
        scene.SetMainLightExclusion(c.exclusion);
        // The value is kept exactly as given, even where it was near enough to count as 1.
        EXPECT_EQ(scene.GetMainLightExclusion(), c.exclusion);
        EXPECT_EQ(scene.GetInheritsMainLight(), c.inherits);
    }
    // The other direction overwrites the exclusion with 1 or 0. The 0.5 left by the last case is
    // lost and does not return when the flag is set again.
    scene.SetInheritsMainLight(false);
    EXPECT_EQ(scene.GetMainLightExclusion(), 1.0f);
    scene.SetInheritsMainLight(true);
    EXPECT_EQ(scene.GetMainLightExclusion(), 0.0f);
}

TEST(RenderSceneTest, DecalsAndParticleSystemsRegisterWithTheScene) {
    RenderScene scene;
    DecalRenderer& decals = scene.GetDecalRenderer();
    DecalGeometry* scorch = reinterpret_cast<DecalGeometry*>(uintptr_t{0x10});
    DecalGeometry* hole = reinterpret_cast<DecalGeometry*>(uintptr_t{0x20});
    // Removal goes by this position and not by the pointer, so whoever adds a decal has to keep
    // it.
    const DecalRenderer::Position scorchAt = decals.AddDecal(scorch);
    decals.AddDecal(hole);
    // Decals are added at the end, oldest first, unlike the detail instances.
    EXPECT_EQ(decals.GetDecals(), (std::list<DecalGeometry*>{scorch, hole}));
    EXPECT_EQ(decals.GetDecalCount(), 2);
    decals.RemoveDecal(scorchAt);
    EXPECT_EQ(decals.GetDecals(), (std::list<DecalGeometry*>{hole}));
    EXPECT_EQ(decals.GetDecalCount(), 1);

    ParticleManager& particles = scene.GetParticleManager();
    auto* smoke = reinterpret_cast<RenParticleSystem*>(uintptr_t{0x300});
    auto* sparks = reinterpret_cast<RenParticleSystem*>(uintptr_t{0x100});
    particles.Register(smoke);
    particles.Register(sparks);
    // Registering a system again changes nothing, so the one Remove below is enough to take it
    // out.
    particles.Register(smoke);
    EXPECT_EQ(particles.GetSystems(), (std::set<RenParticleSystem*>{sparks, smoke}));
    // The address lies between the two registered ones, so the lookup must match exactly and not
    // take a neighbour.
    particles.Remove(reinterpret_cast<RenParticleSystem*>(uintptr_t{0x200}));  // absent: nothing
    particles.Remove(smoke);
    EXPECT_EQ(particles.GetSystems(), (std::set<RenParticleSystem*>{sparks}));
    // The addresses stand for systems: none is left for the scene's end to tell.
    particles.Remove(sparks);
}

}  // namespace

// Model instances: joining scenes, switching detail levels with their delays and lock, batched
// animation and the frames an instance animates on, animation cursors, fades, the links a
// destroyed instance must not leave behind, and drawing a model's component sets in its place.
#include <gtest/gtest.h>

#include <functional>

#include "game/objects/GameTime.h"
#include "render/models/RenModelInstance.h"
#include "render/models/RenModelServices.h"
#include "render/scene/RenderScene.h"
#include "tests/render/models/ModelFixture.h"

namespace {

struct CountingAnimator : RenAnimator {
    void Animate(RenModelInstance& instance) override {
        ++runs;
        last = &instance;
    }
    int runs = 0;
    RenModelInstance* last = nullptr;
};

class InstanceTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        GameTime::SetSessionClock(&clock);
        clock.Reset(100.0);
        RenModelHooks hooks;
        hooks.batchedAnims = [this] { return batched; };
        SetRenModelHooks(hooks);
    }
    void TearDown() override {
        SetRenModelHooks({});
        GameTime::SetSessionClock(nullptr);
        ModelFixture::TearDown();
    }
    // A loaded rigid model of one lit triangle with `parts` part transforms.
    std::unique_ptr<RenModelRigid> MakeModel(size_t parts = 0) {
        auto source = MakeMesh(48, 3, {0, 1, 2});
        auto* items = new RenModel::ItemList{MakeItem(lit.get(), source.get(), 0, 1, 0, 3, 0, 1)};
        auto model = std::make_unique<RenModelRigid>();
        model->Initialise(source.release(), nullptr, items, std::vector<Matrix44>(parts), {}, nullptr, false, false,
                          false);
        return model;
    }
    void At(double time) { clock.Reset(time); }

    GameTime clock;
    uint32_t batched = 0;
    std::unique_ptr<RenShader> lit = MakeShader("Lit", 5);
};

TEST_F(InstanceTest, VisibleWithoutASceneRegistersOnlyOnceItHasOne) {
    auto model = MakeModel();
    RenderScene scene;
    RenModelInstance instance;
    instance.SetModel(model.get());
    instance.SetVisible(true);
    EXPECT_TRUE(instance.IsVisible());
    EXPECT_TRUE(model->GetVisibleInstances().empty());
    EXPECT_EQ(scene.GetPassSet(5).size(), 0u);
    instance.SetScene(&scene);
    EXPECT_EQ(model->GetVisibleInstances().size(), 1u);
    EXPECT_EQ(scene.GetPassSet(5).size(), 1u);
}

TEST_F(InstanceTest, DetailLevelsSwitchAfterTheirDelay) {
    struct Case {
        const char* why;
        uint32_t from, to;
        double early, late;  // seconds after the first request
    };
    const Case cases[] = {
        {"coarser waits 1.5 s", 1, 3, 1.4, 1.5},
        {"finer waits 0.5 s", 1, 0, 0.4, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::unique_ptr<RenModelRigid>> levels;
        RenModelDetailSet set;
        for (int i = 0; i < 4; ++i) {
            levels.push_back(MakeModel());
            set.Add(levels.back().get());
        }
        RenModelInstance instance;
        instance.SetModel(levels[c.from].get());
        instance.SetDetailLevel(int32_t(c.from), true);  // the level it shows is the one asked for
        At(10.0);
        instance.SetDetailLevel(int32_t(c.to), false);
        At(10.0 + c.early);
        instance.SetDetailLevel(int32_t(c.to), false);
        EXPECT_EQ(instance.GetModel(), levels[c.from].get());
        At(10.0 + c.late);
        instance.SetDetailLevel(int32_t(c.to), false);
        EXPECT_EQ(instance.GetModel(), levels[c.to].get());
        EXPECT_EQ(instance.GetDetailLevel(), c.to);
        instance.SetModel(nullptr);
        set.Clear();
    }
}

TEST_F(InstanceTest, LockingUnlockingAndAPendingRequest) {
    std::vector<std::unique_ptr<RenModelRigid>> levels;
    RenModelDetailSet set;
    for (int i = 0; i < 3; ++i) {
        levels.push_back(MakeModel());
        set.Add(levels.back().get());
    }
    RenModelInstance instance;
    instance.SetModel(levels[0].get());
    instance.SetDetailLocked(true);
    instance.SetDetailLevel(2, true);  // recorded, not applied
    EXPECT_EQ(instance.GetModel(), levels[0].get());
    EXPECT_EQ(instance.GetRequestedLevel(), 2u);
    instance.SetDetailLocked(false);  // unlocking switches nothing
    EXPECT_EQ(instance.GetModel(), levels[0].get());
    instance.SetDetailLevel(2, false);  // the same level again: its request time was 0
    EXPECT_EQ(instance.GetModel(), levels[2].get());

    instance.SetDetailLevel(1, false);  // pending: waits
    EXPECT_EQ(instance.GetModel(), levels[2].get());
    instance.SetDetailLocked(true);  // locking first applies it
    EXPECT_EQ(instance.GetModel(), levels[1].get());
    EXPECT_TRUE(instance.IsDetailLocked());

    instance.SetDetailLocked(false);
    instance.SetDetailLevel(9, true);  // past the set's end: its last model
    EXPECT_EQ(instance.GetModel(), levels[2].get());
    instance.SetModel(nullptr);
    set.Clear();
}

TEST_F(InstanceTest, BatchedAnimationMakesOneLeaderAndThreeFollowers) {
    std::vector<std::unique_ptr<RenModelRigid>> levels;
    RenModelDetailSet set;
    for (int i = 0; i < 3; ++i) {
        levels.push_back(MakeModel());
        set.Add(levels.back().get());
    }
    RenModel* coarse = levels[2].get();
    CountingAnimator animator;
    std::vector<std::unique_ptr<RenModelInstance>> instances;
    for (int i = 0; i < 4; ++i) {
        instances.push_back(std::make_unique<RenModelInstance>());
        instances.back()->SetModel(coarse);
        ASSERT_TRUE(instances.back()->SetAnimator(&animator));
        instances.back()->SetAnimationFrame(2);  // level 2: a full update on even counters
    }
    instances[0]->GetMatrices()[0] = MatrixTranslation(5, 0, 0);
    batched = 2;
    RenModel::UpdateAnimations();
    EXPECT_EQ(animator.runs, 1);
    EXPECT_EQ(instances[0]->GetFollowers().size(), 3u);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(instances[i]->GetLeader(), instances[0].get());
    // The leader's parts were computed against an identity root; its own root is back.
    EXPECT_FLOAT_EQ(instances[0]->GetMatrices()[0].m[3][0], 5.0f);

    batched = 0;
    animator.runs = 0;
    for (auto& instance : instances) instance->SetAnimationFrame(2);
    RenModel::UpdateAnimations();
    EXPECT_EQ(animator.runs, 4);
    for (auto& instance : instances) EXPECT_EQ(instance->GetLeader(), nullptr);
    EXPECT_TRUE(instances[0]->GetFollowers().empty());

    // A destroyed leader or follower leaves no link behind.
    batched = 2;
    RenModel::UpdateAnimations();
    instances[1].reset();
    EXPECT_EQ(instances[0]->GetFollowers().size(), 2u);
    instances[0].reset();
    for (int i = 2; i < 4; ++i) EXPECT_EQ(instances[i]->GetLeader(), nullptr);
    instances.clear();
    set.Clear();
}

// What the owners keep from an instance's matrices (the posed boxes its collision tests cull
// by) lives as long as the stamp: every way the matrices can change must move it, and reading
// them must not (or nothing would ever be kept).
TEST_F(InstanceTest, TheMatricesStampMovesWithEveryChangeAndNoRead) {
    auto model = MakeModel(2);
    auto other = MakeModel(3);
    CountingAnimator animator;
    RenModelInstance instance;
    instance.SetModel(model.get());
    const RenModelInstance& view = instance;
    const struct {
        const char* name;
        std::function<void()> act;
        bool moves;
    } cases[] = {
        {"a read", [&] { (void)view.GetMatrices(); }, false},
        {"a read of the world matrix", [&] { (void)view.GetWorldMatrix(); }, false},
        {"a write through the matrices", [&] { instance.GetMatrices()[1] = MatrixTranslation(0, 1, 0); }, true},
        {"a write of the world matrix", [&] { instance.GetWorldMatrix() = MatrixTranslation(2, 0, 0); }, true},
        {"the parts marked stale, then read", [&] {
             instance.MarkPartMatricesStale();
             (void)view.GetMatrices();
         }, true},
        {"another model", [&] { instance.SetModel(other.get()); }, true},
        {"an animation step", [&] {
             ASSERT_TRUE(instance.SetAnimator(&animator));
             instance.UpdateAnimation();
         }, true},
        {"no model", [&] { instance.SetModel(nullptr); }, true},
    };
    for (const auto& c : cases) {
        const uint64_t before = view.GetMatricesStamp();
        EXPECT_NE(before, 0u) << c.name;
        c.act();
        EXPECT_EQ(view.GetMatricesStamp() != before, c.moves) << c.name;
    }
}

TEST_F(InstanceTest, ALevel10InstanceAnimatesOnMultiplesOf3AndFollowsItsRootOnRemainder1) {
    auto model = MakeModel(1);
    model->SetDetailLevel(10);
    CountingAnimator animator;
    RenModelInstance instance;
    instance.SetModel(model.get());
    ASSERT_TRUE(instance.SetAnimator(&animator));
    struct Case {
        uint32_t counter;
        bool animates;
        float partX;  // the part matrix's x after the root moved by 2
    };
    const Case cases[] = {{3, true, 0.0f}, {4, false, 2.0f}, {5, false, 0.0f}, {6, true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        instance.SetAnimationFrame(c.counter);
        instance.GetMatrices()[0] = MatrixIdentity();
        instance.GetMatrices()[1] = MatrixIdentity();
        instance.UpdateAnimation();  // the last root is the origin
        animator.runs = 0;
        instance.SetAnimationFrame(c.counter);
        instance.GetMatrices()[0] = MatrixTranslation(2, 0, 0);
        instance.GetMatrices()[1] = MatrixIdentity();
        instance.UpdateAnimation();
        EXPECT_EQ(animator.runs, c.animates ? 1 : 0);
        EXPECT_FLOAT_EQ(instance.GetMatrices()[1].m[3][0], c.partX);
        EXPECT_EQ(instance.GetAnimationFrame(), c.counter + 1);
    }
    model->SetDetailLevel(1);
    RenModelInstance fine;
    fine.SetModel(model.get());
    fine.SetAnimator(&animator);
    animator.runs = 0;
    for (uint32_t counter : {1u, 2u, 5u}) {
        fine.SetAnimationFrame(counter);
        fine.UpdateAnimation();
    }
    EXPECT_EQ(animator.runs, 3);
}

TEST_F(InstanceTest, ASixthAnimationCursorDropsTheOldest) {
    RenModelInstance instance;
    int animations[6];
    for (int& a : animations) instance.GetAnimationCursor(&a)->animation = &a;
    EXPECT_EQ(instance.GetAnimationCursors().size(), 5u);
    EXPECT_EQ(instance.GetAnimationCursors().front().animation, &animations[1]);
    RenModelInstance::AnimationCursor* again = instance.GetAnimationCursor(&animations[3]);
    EXPECT_EQ(again->animation, &animations[3]);
    EXPECT_EQ(instance.GetAnimationCursors().size(), 5u);
}

TEST_F(InstanceTest, TheFadeFractionRunsFrom0To1) {
    RenModelInstance instance;
    At(50.0);
    instance.StartFade(2.0f, true);
    struct Case {
        double time;
        float fraction;
    };
    for (const Case& c : {Case{49.0, 0.0f}, Case{50.0, 0.0f}, Case{51.0, 0.5f}, Case{52.0, 1.0f}, Case{60.0, 1.0f}}) {
        At(c.time);
        EXPECT_FLOAT_EQ(instance.GetFadeFraction(), c.fraction) << c.time;
    }
}

TEST_F(InstanceTest, AnAnimatorNeedsAModel) {
    CountingAnimator animator;
    RenModelInstance instance;
    EXPECT_FALSE(instance.SetAnimator(&animator));
    EXPECT_EQ(instance.GetAnimator(), nullptr);
    auto model = MakeModel();
    instance.SetModel(model.get());
    EXPECT_TRUE(instance.SetAnimator(&animator));
    EXPECT_EQ(model->GetAnimatedInstanceCount(), 1u);
    instance.SetModel(nullptr);  // an animator is not kept across models
    EXPECT_EQ(model->GetAnimatedInstanceCount(), 0u);
    EXPECT_EQ(instance.GetAnimator(), nullptr);
}

TEST_F(InstanceTest, ParameterBlocksLeaveTheirInstance) {
    auto block = std::make_unique<RenShaderParams>(lit.get());
    {
        RenModelInstance instance;
        block->AttachTo(&instance);
        EXPECT_EQ(instance.FindShaderParams(lit.get()), block.get());
    }
    EXPECT_EQ(block->GetInstance(), nullptr);
    RenModelInstance other;
    block->AttachTo(&other);
    block.reset();
    EXPECT_EQ(other.FindShaderParams(lit.get()), nullptr);
}

// Blocks of several shaders on one instance: each is found by its own shader after another one
// leaves (the first, the middle or the last held) and after a new block takes the place of the
// one that left; the instance's end detaches every block it still holds.
TEST_F(InstanceTest, EachShadersBlockIsFoundAfterAnotherLeaves) {
    std::vector<std::unique_ptr<RenShader>> shaders;
    for (const char* name : {"Lit_a", "Lit_b", "Lit_c"}) shaders.push_back(MakeShader(name, 5));
    for (size_t leaving = 0; leaving < shaders.size(); ++leaving) {
        SCOPED_TRACE(leaving);
        std::vector<std::unique_ptr<RenShaderParams>> blocks;
        auto instance = std::make_unique<RenModelInstance>();
        for (const auto& shader : shaders) {
            blocks.push_back(std::make_unique<RenShaderParams>(shader.get()));
            blocks.back()->AttachTo(instance.get());
        }
        blocks[leaving]->AttachTo(nullptr);
        for (size_t i = 0; i < shaders.size(); ++i)
            EXPECT_EQ(instance->FindShaderParams(shaders[i].get()), i == leaving ? nullptr : blocks[i].get()) << i;
        auto replacement = std::make_unique<RenShaderParams>(shaders[leaving].get());
        replacement->AttachTo(instance.get());
        EXPECT_EQ(instance->FindShaderParams(shaders[leaving].get()), replacement.get());
        EXPECT_EQ(instance->FindShaderParams(lit.get()), nullptr);
        instance.reset();
        for (const auto& block : blocks) EXPECT_EQ(block->GetInstance(), nullptr);
        EXPECT_EQ(replacement->GetInstance(), nullptr);
    }
}

}  // namespace

// A soldier at a mounted gun draws his model's first component set and goes back to the model
// when he leaves; the instance stays in its scene and keeps its animator throughout.
TEST_F(InstanceTest, AnInstanceDrawsTheChosenComponentSetInPlaceOfItsModelAndGoesBack) {
    auto body = MakeModel(2);
    auto slung = MakeModel(2);
    auto kneeling = MakeModel(2);
    auto fewerParts = MakeModel(1);
    body->SetComponentSets({slung.get(), kneeling.get(), fewerParts.get()});
    EXPECT_EQ(slung->GetComponentSetOf(), body.get());
    RenderScene scene;
    RenModelInstance instance;
    CountingAnimator animator;
    instance.SetModel(body.get());
    instance.SetScene(&scene);
    instance.SetVisible(true);
    instance.SetAnimator(&animator);

    instance.SelectComponentSet(0, true);  // chosen, not yet in use
    EXPECT_EQ(instance.GetModel(), body.get());
    instance.SetUseAlternateComponents(true);
    EXPECT_EQ(instance.GetModel(), slung.get());
    EXPECT_EQ(instance.GetBaseModel(), body.get());
    EXPECT_EQ(slung->GetVisibleInstances().size(), 1u);
    EXPECT_TRUE(body->GetVisibleInstances().empty());
    EXPECT_EQ(slung->GetAnimatedInstanceCount(), 1u);
    EXPECT_EQ(body->GetAnimatedInstanceCount(), 0u);
    EXPECT_EQ(instance.GetMatrices().size(), 3u);

    struct Case {
        const char* why;
        int32_t set;
        RenModel* drawn;
    };
    const Case cases[] = {
        {"another set, chosen at once", 1, kneeling.get()},
        {"a set over other parts: the model itself", 2, body.get()},
        {"no such set: the model itself", 7, body.get()},
        {"a negative index: the model itself", -1, body.get()},
        {"the first set again", 0, slung.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        instance.SelectComponentSet(c.set, true);
        EXPECT_EQ(instance.GetModel(), c.drawn);
    }
    instance.SelectComponentSet(1, false);  // waits for the next use
    EXPECT_EQ(instance.GetModel(), slung.get());

    instance.SetUseAlternateComponents(false);
    EXPECT_EQ(instance.GetModel(), body.get());
    EXPECT_EQ(body->GetVisibleInstances().size(), 1u);
    EXPECT_EQ(body->GetAnimatedInstanceCount(), 1u);
    EXPECT_EQ(instance.GetAnimator(), &animator);
    instance.SetModel(nullptr);
}

TEST_F(InstanceTest, ComponentSetsFollowTheDetailLevelAndSurviveEitherModelGoing) {
    // Two levels of the body and two of its look at a gun, each level its own set.
    std::vector<std::unique_ptr<RenModelRigid>> body, slung;
    RenModelDetailSet bodyLevels, slungLevels;
    for (int i = 0; i < 2; ++i) {
        body.push_back(MakeModel(1));
        slung.push_back(MakeModel(1));
        bodyLevels.Add(body.back().get());
        slungLevels.Add(slung.back().get());
        body.back()->SetComponentSets({slung.back().get()});
    }
    RenModelInstance instance;
    instance.SetModel(body[0].get());
    instance.SetUseAlternateComponents(true);
    EXPECT_EQ(instance.GetModel(), slung[0].get());
    instance.SetDetailLevel(1, true);  // coarser within the set's own levels
    EXPECT_EQ(instance.GetModel(), slung[1].get());
    instance.SetUseAlternateComponents(false);  // back at the body's level of the same detail
    EXPECT_EQ(instance.GetModel(), body[1].get());

    // One level only: a set is no set of another model, has no sets, and a model is no set of itself.
    auto other = MakeModel(1);
    other->SetComponentSets({slung[1].get(), other.get(), body[0].get()});
    EXPECT_EQ(other->GetComponentSet(0), nullptr);
    EXPECT_EQ(other->GetComponentSet(1), nullptr);
    EXPECT_EQ(other->GetComponentSet(2), nullptr);
    EXPECT_EQ(slung[1]->GetComponentSetOf(), body[1].get());

    // The set drawn goes: the instance is back on the body, which keeps a gap in its list.
    instance.SetUseAlternateComponents(true);
    ASSERT_EQ(instance.GetModel(), slung[1].get());
    slungLevels.Clear();
    slung[1].reset();
    EXPECT_EQ(instance.GetModel(), body[1].get());
    ASSERT_EQ(body[1]->GetComponentSets().size(), 1u);
    EXPECT_EQ(body[1]->GetComponentSet(0), nullptr);
    instance.SetUseAlternateComponents(true);  // nothing to draw in its place
    EXPECT_EQ(instance.GetModel(), body[1].get());

    // The body goes: its set is a model of its own again.
    bodyLevels.Clear();
    body[0].reset();
    EXPECT_EQ(slung[0]->GetComponentSetOf(), nullptr);
    instance.SetModel(nullptr);
}

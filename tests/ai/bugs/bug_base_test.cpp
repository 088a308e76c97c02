// The bug base: what a bug is and wants as a target, and the glow controllers it makes when it
// dies (one per glowing material, with its arguments in their places) and deletes with itself.
#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderParamsGlow.h"
#include "tests/ai/bugs/BugRig.h"
#include "world/GlowShaderController.h"

namespace bug_rig {
namespace {

using models_test::ScriptObject;
using models_test::TestShader;

// An entity of the kinds listed, for the target tests.
class Figure : public AIEntity {
    PQ_DECLARE_CLASS(Figure)
public:
    explicit Figure(std::initializer_list<eAITypeID> kinds) : m_Kinds(kinds) {}
    bool IsA(eAITypeID type) const override {
        for (eAITypeID kind : m_Kinds)
            if (kind == type) return true;
        return type == AITYPEID_ENTITY;
    }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}

private:
    std::vector<eAITypeID> m_Kinds;
};

using BugBaseTest = BugRigTest;

TEST_F(BugBaseTest, ABugIsABugAndAnEntityAndAWalkerAlsoAWalker) {
    RigBug* bug = Bug();
    for (int type = 0; type < AITYPEID_NUM; ++type) {
        const bool walker = type == AITYPEID_BUGWALKER;
        const bool bugOrEntity = type == AITYPEID_BUG || type == AITYPEID_ENTITY;
        EXPECT_EQ(bug->AIBug::IsA(eAITypeID(type)), bugOrEntity) << type;
        EXPECT_EQ(bug->IsA(eAITypeID(type)), bugOrEntity || walker) << type;
    }
    EXPECT_EQ(bug->GetPlanner().GetOwner(), bug);
}

TEST_F(BugBaseTest, OnlyHumansAreWantedAndThePlayerIsOne) {
    RigBug* bug = Bug();
    const struct {
        const char* who;
        std::initializer_list<eAITypeID> kinds;
        float want;
    } cases[] = {
        {"player", {AITYPEID_PLAYER, AITYPEID_HUMAN}, 1.0f},
        {"soldier", {AITYPEID_HUMAN}, 1.0f},
        {"bug", {AITYPEID_BUG, AITYPEID_BUGWALKER}, 0.0f},
        {"vehicle", {AITYPEID_BOMBER}, 0.0f},
        {"camera", {AITYPEID_CAMERA}, 0.0f},
    };
    for (const auto& c : cases) {
        Figure other(c.kinds);
        EXPECT_EQ(bug->GetTargetPriority(&other), c.want) << c.who;
    }
    EXPECT_EQ(bug->GetTargetPriority(nullptr), 0.0f);
}

TEST_F(BugBaseTest, GlowControllersOnePerGlowingMaterialEachCallAnotherSet) {
    auto* glowA = new RenShaderGlow("", InternedName("Carapace"), false);
    auto* glowB = new RenShaderGlow("", InternedName("Eyes"), false);
    const std::pair<const char*, RenShader*> shaders[] = {{"Rig_Shader_A", glowA}, {"Rig_Shader_B", glowB},
                                                          {"Rig_Shader_Plain", nullptr}};
    for (auto [name, shader] : shaders) (new TestShader(shader))->SetName(name);
    Load(ScriptObject("ResourceObjectModel", "Rig_GlowModel",
                      "\tMaterials: {\n\t\tShell: { \"Rig_Shader_A\" }\n\t\tSkin: { \"Rig_Shader_Plain\" }\n"
                      "\t\tVisor: { \"Rig_Shader_B\" }\n\t}\n"));
    auto* model = Find<ResourceObjectModel>("Rig_GlowModel");
    ASSERT_NE(model, nullptr);
    model->SetRenderModel(Skeleton(2));

    RigBug* dull = Bug();
    dull->CreateGlowControllers(20, 23, 0, 1, 0, 0.5f);
    EXPECT_EQ(dull->GetGlowControllerCount(), 0u);

    RigBug* bug = Bug();
    bug->SetModel(model);
    bug->GetRenderInstance()->SetModel(model->GetRenderModel());
    bug->CreateGlowControllers(20, 23, 0, 1, 0, 0.5f);
    ASSERT_EQ(bug->GetGlowControllerCount(), 2u);
    EXPECT_EQ(bug->GetGlowController(0)->GetShader(), glowA);  // "Shell" before "Visor"
    EXPECT_EQ(bug->GetGlowController(1)->GetShader(), glowB);

    // Inverted: at the start the glow is full, at the end gone; the emissive pair fades its own
    // span.
    GlowShaderController& first = *bug->GetGlowController(0);
    for (auto [time, glow, emissive] : {std::tuple{20.0, 1.0f, 0.5f}, std::tuple{21.5, 0.5f, 0.25f},
                                        std::tuple{23.0, 0.0f, 0.0f}}) {
        m_Clock.Reset(time);
        first.Process();
        EXPECT_FLOAT_EQ(first.GetParameters().m_GlowFactor, glow) << time;
        EXPECT_FLOAT_EQ(first.GetParameters().m_EmissiveFactor, emissive) << time;
    }
    EXPECT_EQ(bug->GetRenderInstance()->FindShaderParams(glowA), &first.GetParameters());

    bug->CreateGlowControllers(30, 31, 0, 1, 0, 1);
    EXPECT_EQ(bug->GetGlowControllerCount(), 4u);
    // Each goes once with the bug (a second deletion would show under the sanitiser).
    delete bug;
}

}  // namespace
}  // namespace bug_rig

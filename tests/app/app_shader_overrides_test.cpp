// The sample level's shader overrides as the running level has them (the application's own
// services on the recording device): the lantern post by the well holds its own values of its
// glass's two shaders, and every soldier of the wardens' character a copy of the character's
// template for the rig's cloth; between frames every shader holds its own values (the draws
// themselves are watched on GL: tests/render/pipelines/gl_sample_level_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "models/ShaderParams.h"
#include "models/WorldObjectModel.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/RenShaderParams.h"
#include "render/shaders/RenShaderParamsGlow.h"
#include "render/shaders/RenShaderParamsPerLight.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/shaders/RenShaderUnlit.h"
#include "render/shaders/ResourceShader.h"
#include "resources/ResourceManager.h"
#include "tests/app/AppHooksSupport.h"

namespace {

using AppShaderOverridesTest = AppHooksTest;

ResourceShader* FindShader(const std::string& name) {
    for (ResourceObject* resource : ResourceManager::Instance().GetResources())
        if (auto* shader = dynamic_cast<ResourceShader*>(resource); shader && shader->GetName() == name) return shader;
    return nullptr;
}

// Within a colour byte.
bool Near(float a, float b) { return std::abs(a - b) < 1.0f / 255.0f; }

}  // namespace

TEST_F(AppShaderOverridesTest, TheLanternPostAndTheWardensHoldTheirOwnValuesOfTheSharedShaders) {
    // The shaders' own values (the models') and the sample's overriding ones.
    constexpr float kFlameGreen = 230 / 255.0f, kEmberGreen = 217 / 255.0f;
    constexpr float kFlamePulse = 0.5f, kEmberPulse = 0.8f;
    constexpr float kHaloFactor = 2.0f, kEmberHaloFactor = 1.8f;
    constexpr float kClothGreen = 97 / 255.0f, kMossGreen = 95 / 255.0f;

    struct Override {
        std::string name, owner;
        RenShader* boundTo = nullptr;
        bool filed = false;  // found under its shader in its owner's render instance
        float green = -1.0f, pulse = -1.0f, glowFactor = -1.0f;  // the block's values (-1: the kind has none)
    };
    std::vector<Override> overrides;
    RenShaderUnlit* flame = nullptr;
    RenShaderGlow* halo = nullptr;
    RenShaderBumpSpecular* cloth = nullptr;
    int frames = 0, ownAfterFrames = 0;
    App().SetStepObserver([&](const std::string& step) {
        if (step != "Frame.Present") return;
        ++frames;
        if (frames == 1) {
            ResourceShader* glass = FindShader("Shader_LanternPost_LanternGlass");
            ResourceShader* glassGlow = FindShader("Shader_LanternPost_LanternGlass_1");
            ResourceShader* rig = FindShader("Shader_Warden_WardenCloth");
            flame = glass ? dynamic_cast<RenShaderUnlit*>(glass->GetShader()) : nullptr;
            halo = glassGlow ? dynamic_cast<RenShaderGlow*>(glassGlow->GetShader()) : nullptr;
            cloth = rig ? dynamic_cast<RenShaderBumpSpecular*>(rig->GetShader()) : nullptr;
            for (ShaderParams* params : ShaderParams::GetRegistry()) {
                Override seen{params->GetName(), params->GetOwner() ? params->GetOwner()->GetName() : ""};
                if (RenShaderParams* block = params->GetRenderParams()) {
                    seen.boundTo = block->GetShader();
                    seen.filed = params->GetOwner() && block->GetShader() &&
                                 params->GetOwner()->GetRenderInstance()->FindShaderParams(block->GetShader()) == block;
                    if (auto* unlit = dynamic_cast<RenShaderParamsUnlit*>(block)) {
                        seen.green = unlit->diffuse.y;
                        seen.pulse = unlit->pulseFrequency;
                    } else if (auto* glow = dynamic_cast<RenShaderParamsGlow*>(block)) {
                        seen.glowFactor = glow->m_GlowFactor;
                    } else if (auto* bump = dynamic_cast<RenShaderParamsBumpSpec*>(block)) {
                        seen.green = bump->diffuse.y;
                    }
                }
                overrides.push_back(seen);
            }
        }
        // The shaders keep their own values.
        if (flame && halo && cloth)
            ownAfterFrames += Near(flame->GetMaterial().diffuse.y, kFlameGreen) &&
                                Near(flame->GetPulseFrequency(), kFlamePulse) && Near(halo->m_GlowFactor, kHaloFactor) &&
                                Near(cloth->GetMaterial().diffuse.y, kClothGreen);
    });
    UnattendedRun run;
    run.framesPerLevel = 10;
    App().SetUnattendedRun(run);
    App().SetQuit(false);
    App().SetLevelName("Level_Cinderholt");
    App().RunLevel();
    App().SetStepObserver(nullptr);

    ASSERT_TRUE(flame && halo && cloth) << "the lantern post's glass or the wardens' cloth shader is missing";
    std::map<std::string, const Override*> byName;
    for (const Override& o : overrides) byName[o.name] = &o;

    // The post: its two overrides (read before the post took them, so under the sample's names),
    // bound to the glass's shaders and filed with the post.
    const struct {
        const char* name;
        RenShader* shader;
    } kPost[] = {
        {"Cinderholt_LanternPost_EmberFlame", flame},
        {"Cinderholt_LanternPost_EmberHalo", halo},
    };
    for (const auto& want : kPost) {
        SCOPED_TRACE(want.name);
        ASSERT_TRUE(byName.count(want.name));
        EXPECT_EQ(byName[want.name]->owner, "Cinderholt_LanternPost");
        EXPECT_EQ(byName[want.name]->boundTo, want.shader);
        EXPECT_TRUE(byName[want.name]->filed);
    }
    const Override& ember = *byName["Cinderholt_LanternPost_EmberFlame"];
    EXPECT_TRUE(Near(ember.green, kEmberGreen) && Near(ember.pulse, kEmberPulse)) << ember.green << " " << ember.pulse;
    EXPECT_TRUE(Near(byName["Cinderholt_LanternPost_EmberHalo"]->glowFactor, kEmberHaloFactor));
    // The character's template: bound, owned by no one; each soldier's copy named after the
    // soldier, bound to the cloth and filed with the soldier.
    ASSERT_TRUE(byName.count("Cinderholt_Ossler_Shader_Warden_WardenCloth_Template"));
    const Override& templ = *byName["Cinderholt_Ossler_Shader_Warden_WardenCloth_Template"];
    EXPECT_EQ(templ.owner, "");
    EXPECT_EQ(templ.boundTo, cloth);
    EXPECT_TRUE(Near(templ.green, kMossGreen)) << templ.green;
    std::vector<std::string> wardens;
    for (const Override& o : overrides) {
        const std::string suffix = "_Shader_Warden_WardenCloth_Override";
        if (o.name.size() <= suffix.size() || o.name.compare(o.name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        SCOPED_TRACE(o.name);
        EXPECT_EQ(o.name, o.owner + suffix);
        EXPECT_EQ(o.boundTo, cloth);
        EXPECT_TRUE(o.filed);
        EXPECT_TRUE(Near(o.green, kMossGreen)) << o.green;
        wardens.push_back(o.owner);
    }
    for (const char* warden : {"Cinderholt_Warden_1", "Cinderholt_Warden_2", "Cinderholt_Warden_3"})
        EXPECT_NE(std::find(wardens.begin(), wardens.end(), warden), wardens.end()) << warden;

    EXPECT_EQ(ownAfterFrames, frames) << "a shader lost its own values";
}

// The glow shader's values and the per-instance block that overrides them.
#include <gtest/gtest.h>

#include "render/models/RenModelInstance.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/RenShaderParamsGlow.h"

namespace {

// The flag in the constructor picks the type name, "Glow" or "Glow_Blended". SetTextureVelocity
// also clears the scroll once the speeds are small enough: the limit lies between 0.000005, which
// resets m_ScrollU here, and 0.00005, which leaves it at 0.5.
TEST(GlowShader, TypeNamesPassAndVelocity) {
    RenShaderGlow rigid("", InternedName("Ember"), false);
    RenShaderGlow blended("", InternedName("Ember"), true);
    EXPECT_EQ(rigid.GetTypeName().GetText(), "Glow");
    EXPECT_EQ(blended.GetTypeName().GetText(), "Glow_Blended");
    EXPECT_EQ(rigid.GetPassId(), 10u);
    EXPECT_EQ(rigid.m_EmissiveFactor, 1.0f);
    rigid.m_ScrollU = 0.5f;
    rigid.SetTextureVelocity(0.00005f, 0.0f);  // still, but not standing: the offsets stay
    EXPECT_EQ(rigid.m_ScrollU, 0.5f);
    rigid.SetTextureVelocity(0.000005f, -0.000005f);
    EXPECT_EQ(rigid.m_ScrollU, 0.0f);
}

// Capture copies the shader's values into the block, and Swap exchanges the two sides. One Swap
// therefore applies the override and a second one puts the shader back, as the factor 0.25 against
// 1.0 shows. An odd number of swaps would leave the override in the shared shader.
TEST(GlowShader, BlockSwapsCapturesAndMovesBetweenShaders) {
    RenShaderGlow glow("", InternedName("Ember"), false);
    RenShaderGlow other("", InternedName("Ash"), false);
    RenShaderBumpSpecular bump;
    glow.m_GlowFactor = 3.0f;
    RenShaderParamsGlow block;
    EXPECT_FALSE(block.SetResource(&bump));  // another class: refused, unchanged
    EXPECT_EQ(block.GetShader(), nullptr);
    ASSERT_TRUE(block.SetResource(&glow));
    EXPECT_TRUE(block.SetResource(&glow));
    block.Capture();
    EXPECT_EQ(block.m_GlowFactor, 3.0f);
    block.m_EmissiveFactor = 0.25f;
    block.Swap();
    EXPECT_EQ(glow.m_EmissiveFactor, 0.25f);
    EXPECT_EQ(block.m_EmissiveFactor, 1.0f);
    block.Swap();
    EXPECT_EQ(glow.m_EmissiveFactor, 1.0f);
    EXPECT_EQ(block.m_EmissiveFactor, 0.25f);

    RenModelInstance instance;
    block.AttachTo(&instance);
    EXPECT_EQ(instance.FindShaderParams(&glow), &block);
    // Retargeting an attached block must also move its entry in the instance's map, or a lookup by
    // the old shader would still find it.
    ASSERT_TRUE(block.SetResource(&other));
    EXPECT_EQ(instance.FindShaderParams(&glow), nullptr);
    EXPECT_EQ(instance.FindShaderParams(&other), &block);
    EXPECT_EQ(block.GetGlowShader(), &other);
}

}  // namespace

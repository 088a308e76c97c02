// RenShaderGlow: self-lit surfaces drawn into the glow pass (pass 10). Its glow texture is scaled
// and may scroll; the emissive factor scales the surface's own colour and the glow factor what
// it gives to the glow pass. A model instance may override both factors and the texture
// placement with a RenShaderParamsGlow block (a pulsing glow, for example).
//
// Record, after the shader record: the glow texture's name (ending in a zero byte), UV scale U
// and V and the two scroll offsets (set back to 0 after reading), velocity U and V, the emissive
// and glow factors (a float each), blended (a byte), the fog factor (a float). Each field is read
// only while its bytes remain.
#pragma once

#include "core/Timer.h"
#include "render/shaders/RenShader.h"
#include "render/textures/TextureHandle.h"

class RenShaderGlow : public RenShader {
public:
    static constexpr uint32_t kGlowPass = 10;

    // Type "Glow", or "Glow_Blended" for skinned meshes; factors 1, UV scale 1, still.
    RenShaderGlow(const std::string& texture, const InternedName& name, bool blended);
    // Empty, for loading.
    RenShaderGlow();
    ~RenShaderGlow() override;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    eShaderRenderMode GetTypeRenderMode() const override { return s_TypeRenderMode; }
    void SetTypeRenderMode(eShaderRenderMode mode) override { s_TypeRenderMode = mode; }
    // Itself when "Glow.psh" and "Glow.vsh" built, else null.
    RenShader* CheckPrograms() override;

    // Frame matrix, programs, fog and main-light constants, states, ramp.
    void Begin() override;
    // Texture time, the glow texture, scroll; c9 placement, pixel c0 factors, c8 camera and fog.
    void BindMaterial() override;
    // While this shader is current, after a parameter block's exchange: the texture time and
    // scroll as BindMaterial takes them, then c9 and pixel c0 again. The texture and c8 (camera
    // and fog factor), which no block exchanges, are on the device from BindMaterial.
    void BindExchanged();
    void SetObject(RenSceneInstance* instance) override;

    bool IsBlended() const { return m_Blended; }
    TextureHandle& GetGlowTexture() { return m_GlowTexture; }

    // Stores both velocities; when both are nearly zero the scroll offsets go back to 0.
    void SetTextureVelocity(float u, float v);
    float GetVelocityU() const { return m_VelocityU; }
    float GetVelocityV() const { return m_VelocityV; }

    // The values a parameter block exchanges.
    float m_EmissiveFactor = 1.0f;
    float m_GlowFactor = 1.0f;
    float m_UScale = 1.0f;
    float m_VScale = 1.0f;
    float m_ScrollU = 0.0f;
    float m_ScrollV = 0.0f;
    float m_FogFactor = 1.0f;

private:
    // The texture time and the scroll it moves; c9 placement and pixel c0 factors.
    void AdvanceTexture();
    void SendExchangedValues();

    TextureHandle m_GlowTexture;
    float m_VelocityU = 0.0f;
    float m_VelocityV = 0.0f;
    bool m_Blended = false;
    float m_LastTime = 0.0f;

    static eShaderRenderMode s_TypeRenderMode;
};

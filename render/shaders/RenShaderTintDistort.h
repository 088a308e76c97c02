// RenShaderTintDistort: effect surfaces drawn twice, as a multiplicative tint in the after-lights
// pass (pass 11) and into the distortion target with the distortion programs. The distort mode
// is the render scene's DistortionPass: its distortion pass sets it and its after-lights pass
// clears it, so the same item draws with the tint programs in the lit picture and with the
// distortion programs into the distortion target.
//
// Record, after the shader record: the tint and distort texture names (each ending in a zero
// byte), Ambient (16 bytes), velocity U and V (a float each), 16 bytes (the scroll offsets, set
// back to 0 after reading, and two further floats), blended (a byte). Each field is read only
// while its bytes remain.
#pragma once

#include "render/shaders/RenShader.h"
#include "render/textures/TextureHandle.h"

class RenShaderTintDistort : public RenShader {
public:
    static constexpr uint32_t kTintPass = 11;
    RenShaderTintDistort(const TextureHandle& tint, const TextureHandle& distort, const Vec4& ambient,
                         const InternedName& name, bool blended);
    RenShaderTintDistort();
    ~RenShaderTintDistort() override;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;
    eShaderRenderMode GetTypeRenderMode() const override { return s_TypeRenderMode; }
    void SetTypeRenderMode(eShaderRenderMode mode) override { s_TypeRenderMode = mode; }
    RenShader* CheckPrograms() override;
    void Begin() override;
    void BindMaterial() override;
    void SetObject(RenSceneInstance* instance) override;

    static void SetDistortMode(bool on);
    static bool GetDistortMode();
    void SetTextureVelocity(float u, float v);
    float GetVelocityU() const { return m_VelocityU; }
    float GetVelocityV() const { return m_VelocityV; }

    TextureHandle tint;
    TextureHandle distort;
    Vec4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
    float scrollU = 0.0f, scrollV = 0.0f;
    float further[2] = {0.0f, 0.0f};
    bool IsBlended() const { return m_Blended; }

private:
    float m_VelocityU = 0.0f, m_VelocityV = 0.0f;
    float m_LastTime = 0.0f;
    bool m_Blended = false;
    static eShaderRenderMode s_TypeRenderMode;
};

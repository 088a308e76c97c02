// RenShaderUnlit: surfaces lit only by their material's colour and the main light, drawn in pass
// 1. The diffuse texture may scroll, the colour may pulse, and the material decides whether the
// texture's alpha is blended or tested; the vertex colour's alpha may be used as well.
//
// Record, after the material shader record: the diffuse texture's name (ending in a zero byte;
// also the material's texture), the pulse frequency, pulse phase, pulse minimum, velocity U and V
// (a float each), 16 bytes (the two scroll offsets, set back to 0 after reading, the fog out slot
// and a spare float), the fog out factor (a float), blended (a byte), the fog factor (a float),
// vertex alpha (a byte). Each field is read only while its bytes remain.
#pragma once

#include "render/shaders/RenShaderKinds.h"

class RenShaderUnlit : public RenShaderMaterial {
public:
    static constexpr uint32_t kUnlitPass = 1;

    // Type "Unlit", or "Unlit_Blended" for skinned meshes; the colour block copied into the
    // material; no pulse, still.
    RenShaderUnlit(const std::string& texture, const RenMaterialColours& colours, const InternedName& name,
                   bool blended);
    // Empty, for loading.
    RenShaderUnlit();
    ~RenShaderUnlit() override;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    eShaderRenderMode GetTypeRenderMode() const override { return s_TypeRenderMode; }
    void SetTypeRenderMode(eShaderRenderMode mode) override { s_TypeRenderMode = mode; }
    // Itself when "Unlit.psh" and "Unlit.vsh" built, else null.
    RenShader* CheckPrograms() override;

    void Begin() override;
    void BindMaterial() override;
    void SetObject(RenSceneInstance* instance) override;
    // Every colour channel written again.
    void End() override;

    // Stores both velocities; when both are nearly zero the scroll offsets go back to 0.
    void SetTextureVelocity(float u, float v);
    float GetVelocityU() const { return m_VelocityU; }
    float GetVelocityV() const { return m_VelocityV; }
    // Pulses a second; at most 0.0001 (or not finite): no pulse.
    void SetPulseFrequency(float frequency) { m_PulseFrequency = ShaderFinite(frequency); }
    float GetPulseFrequency() const { return m_PulseFrequency; }
    bool IsBlended() const { return m_Blended; }
    TextureHandle& GetDiffuseTexture() { return GetMaterial().texture; }

    float m_PulseMinimum = 0.1f;
    float m_PulsePhase = 0.0f;
    float m_ScrollU = 0.0f;
    float m_ScrollV = 0.0f;
    float m_FogOutSlot = 0.0f;
    float m_Spare = 0.0f;
    float m_FogOutFactor = 1.0f;
    float m_FogFactor = 1.0f;
    bool m_VertexAlpha = false;

private:
    static float ShaderFinite(float value) { return value - value == 0.0f ? value : 0.0f; }

    float m_PulseFrequency = -1.0f;
    float m_VelocityU = 0.0f;
    float m_VelocityV = 0.0f;
    bool m_Blended = false;
    float m_LastTime = 0.0f;

    static eShaderRenderMode s_TypeRenderMode;
};

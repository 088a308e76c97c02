#include "particles/systems/ParticleType.h"

#include "platform/gfx/Gfx.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"

bool ParticleType::BeginBatch(bool /*fogged*/) {
    RenderDevice* renderDevice = RenderDevice::Existing();
    gfx::Device* device = renderDevice ? renderDevice->GetDevice() : nullptr;
    if (!device) return false;
    device->SetRenderState(gfx::kRsSrcBlend, m_SrcBlend);
    device->SetRenderState(gfx::kRsDestBlend, m_DestBlend);
    gfx::BaseTexture* texture = m_Texture.GetDeviceTexture();
    device->SetTexture(0, texture);
    if (texture) {
        device->SetTextureStageState(0, gfx::kTssColorOp, gfx::kTopModulate);
        device->SetTextureStageState(0, gfx::kTssAlphaOp, gfx::kTopModulate);
    } else {
        device->SetTextureStageState(0, gfx::kTssColorOp, gfx::kTopSelectArg2);
        device->SetTextureStageState(0, gfx::kTssAlphaOp, gfx::kTopSelectArg2);
    }
    device->SetTextureStageState(0, gfx::kTssColorArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, gfx::kTssColorArg2, gfx::kTaDiffuse);
    device->SetTextureStageState(0, gfx::kTssAlphaArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, gfx::kTssAlphaArg2, gfx::kTaDiffuse);
    device->SetTextureStageState(1, gfx::kTssColorOp, gfx::kTopDisable);
    SetPixelShaderCached(m_PixelProgram);
    device->SetPixelShaderConstantF(0, &m_Colour.x, 1);
    return true;
}

/*
 * Keeps one program-wide block of device settings and applies it when the HUD starts drawing its
 * screen elements. Creation only gathers the settings, and records them on the device at once if
 * there is one. Each pass then sets transforms, clears the programs and applies the block, in that
 * order; after destruction the pass still runs but skips the block.
 */
#include "ui/hud/HUDDrawState.h"

#include <memory>

#include "platform/gfx/Gfx.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/screen/ScreenSprite.h"
#include "render/states/RenState.h"

namespace {

// The static is built on first use and returned by reference, so creating and destroying the block
// act on the same pointer that the getter and the pass read.
std::unique_ptr<RenStateBlock>& Block() {
    static std::unique_ptr<RenStateBlock> block;
    return block;
}

// Null both when there is no render device object and when that object has no device yet.
gfx::Device* CurrentDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

}  // namespace

// Blending adds light: red 0.4 at alpha 0.5 over 0.3 gives 0.2 + 0.3 = 0.5, so black or fully
// transparent texels leave the picture unchanged.
void CreateHUDDrawState() {
    using namespace gfx;
    if (Block()) return;
    // The list is ended by a null entry; the block takes the settings and deletes them.
    RenState* const settings[] = {
        new RenStateRender(kRsZEnable, kZbFalse),
        new RenStateRender(kRsLighting, 0),
        new RenStateRender(kRsAlphaBlendEnable, 1),
        new RenStateRender(kRsAlphaTestEnable, 1),
        new RenStateRender(kRsSrcBlend, kBlendSrcAlpha),
        new RenStateRender(kRsDestBlend, kBlendOne),
        new RenStateSampler(0, kSampAddressU, kTAddressClamp),
        new RenStateSampler(0, kSampAddressV, kTAddressClamp),
        new RenStateSampler(0, kSampMagFilter, kTexFLinear),
        new RenStateSampler(0, kSampMinFilter, kTexFLinear),
        new RenStateSampler(0, kSampMipFilter, kTexFLinear),
        new RenStateTextureStage(0, kTssColorOp, kTopModulate),
        new RenStateTextureStage(0, kTssColorArg1, kTaTexture),
        new RenStateTextureStage(0, kTssColorArg2, kTaDiffuse),
        new RenStateTextureStage(0, kTssAlphaOp, kTopModulate),
        new RenStateTextureStage(0, kTssAlphaArg1, kTaTexture),
        new RenStateTextureStage(0, kTssAlphaArg2, kTaDiffuse),
        new RenStateTextureStage(1, kTssColorOp, kTopDisable),
        new RenStateTextureStage(1, kTssAlphaOp, kTopDisable),
        new RenStateTextureStage(2, kTssColorOp, kTopDisable),
        new RenStateTextureStage(2, kTssAlphaOp, kTopDisable),
        nullptr,
    };
    Block() = std::make_unique<RenStateBlock>(settings);
    // A device made earlier has run its creation pass already.
    if (CurrentDevice()) Block()->CreateDeviceBlock();
}

void DestroyHUDDrawState() { Block().reset(); }

RenStateBlock* GetHUDDrawStateBlock() { return Block().get(); }

void BeginHUDScreenElements() {
    gfx::Device* device = CurrentDevice();
    if (!device) return;
    Set2DTransforms();
    // The programs go by the device: the renderer must not believe it still holds its own.
    ReleaseRenderGlobals();
    // With no programs bound the fixed pipeline draws, and the block's lighting and texture stage
    // settings take effect.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    if (RenStateBlock* block = Block().get()) block->Apply();
}

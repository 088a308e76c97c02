// Every setting, binding and constant a device holds: one mirror that both backends keep (the
// recording device to show tests, the GL device to bring GL in line with before each draw).
#pragma once

#include <map>

#include "platform/gfx/Gfx.h"

namespace gfx {

struct DeviceMirror {
    uint32_t renderStates[kRenderStateLimit] = {};
    uint32_t samplerStates[kMaxSamplers][kSamplerStateLimit] = {};
    uint32_t stageStates[kMaxTextureStages][kTextureStageStateLimit] = {};
    Ref<BaseTexture> textures[kMaxTextureStages];
    struct Stream {
        Ref<VertexBuffer> buffer;
        uint32_t offset = 0;
        uint32_t stride = 0;
    };
    Stream streams[kMaxStreams];
    Ref<IndexBuffer> indices;
    Ref<VertexDeclaration> declaration;
    uint32_t fvf = 0;
    Ref<VertexShader> vertexShader;
    Ref<PixelShader> pixelShader;
    float vertexConstants[kMaxVertexConstants][4] = {};
    float pixelConstants[kMaxPixelConstants][4] = {};
    float clipPlanes[kMaxClipPlanes][4] = {};
    std::map<uint32_t, Light> lights;
    std::map<uint32_t, bool> lightEnabled;
    Material material;
    std::map<uint32_t, Matrix44> transforms;
    Viewport viewport;

    // The settings a device starts with, and returns to after a Reset, for a back buffer and
    // depth buffer as `params` asks.
    void Reset(const PresentParameters& params);
};

}  // namespace gfx

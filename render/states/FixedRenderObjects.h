// The renderer's fixed device settings and vertex layouts: 28 state blocks, the stand-alone
// additive-blend setting, and ten vertex declarations. They are made at start-up, before the
// device exists, in one fixed order, which is the order in which they register with the device
// and so the order in which the device records and makes them. Every kind of drawing applies its
// own block and makes its own layout current; nothing changes them after start-up.
#pragma once

#include "platform/gfx/GfxTypes.h"
#include "render/device/VertexDeclaration.h"
#include "render/states/RenState.h"

// Makes them all, once (the application calls it at start-up; the accessors below make them on
// first use otherwise). On a device that exists already the blocks are recorded at once.
void CreateFixedRenderObjects();
// Deletes them (at program exit, after the device).
void DestroyFixedRenderObjects();
bool FixedRenderObjectsExist();

// Blocks of the renderer's own drawing.
RenStateBlock& DecalStateBlock();
RenStateBlock& OverlayStateBlock();
RenStateBlock& OverlayUnfilteredStateBlock();
RenStateBlock& OverlayFilteredStateBlock();
RenStateBlock& ParticleStateBlock();
RenStateBlock& ZoomStateBlock();
RenStateBlock& PostProcessStateBlock();
RenStateBlock& TextStateBlock();
RenStateBlock& SpriteStateBlock();
// Blocks of the material shaders, each applied by the shader class of its name.
RenStateBlock& ShaderBumpAnisotropicStateBlock();
RenStateBlock& ShaderBumpSpecularStateBlock();
RenStateBlock& ShaderBumpTexBlend2StateBlock();
RenStateBlock& ShaderGlowStateBlock();
RenStateBlock& ShaderAnisotropicSM15StateBlock();
RenStateBlock& ShaderAnisotropicSM2StateBlock();
RenStateBlock& ShaderBumpSpecularSM15StateBlock();
RenStateBlock& ShaderBumpSpecularSM2StateBlock();
RenStateBlock& ShaderOverlaySM15StateBlock();
RenStateBlock& ShaderOverlaySM2StateBlock();
RenStateBlock& ShaderTexBlend2SM15StateBlock();
RenStateBlock& ShaderTexBlend2SM2StateBlock();
RenStateBlock& ShaderOverlayStateBlock();
RenStateBlock& ShaderRawGeometryStateBlock();
RenStateBlock& ShaderShadowStateBlock();
RenStateBlock& ShaderShadowAtlasStateBlock();
RenStateBlock& ShaderTexBlend3StateBlock();
RenStateBlock& ShaderTintDistortStateBlock();
RenStateBlock& ShaderUnlitStateBlock();

// Destination blend ONE: a textured overlay with its additive flag sets it after its block,
// turning the block's inverse-source-alpha blending into additive blending. In no block.
const RenStateRender& OverlayAdditiveState();

// The vertex layouts; each declaration's table gives the bytes of its vertex.
VertexDeclaration& ModelVertexDecl();                // 48 bytes
VertexDeclaration& ExtendedModelVertexDecl();        // 64: the pre-lit model vertex
VertexDeclaration& SkinnedModelVertexDecl();         // 52
VertexDeclaration& DecalVertexDecl();                // 32
VertexDeclaration& ParticleVertexDecl();             // 40
VertexDeclaration& ShadowVolumeVertexDecl();         // 24
VertexDeclaration& SkinnedShadowVolumeVertexDecl();  // 28
VertexDeclaration& ShadowAtlasVertexDecl();          // 20
VertexDeclaration& PostProcessVertexDecl();          // 56, pre-transformed positions
VertexDeclaration& ScreenVertexDecl();               // 52

// PostProcessEffectAlphaGlow: glowing objects bleed light into their surroundings. The pipelines
// draw the glowing parts into the glow target between the manager's BeginGlow and EndGlow, raising
// the stencil of every pixel they touch; ProcessGlowTarget then writes those pixels' own glow
// colours onto the scene; Apply (list 1) blurs the glow target down a chain of ever smaller
// targets, alternately across and down, and adds the levels back up, coarsest first, onto the back
// buffer. With "GlowTrail" 1 a fading copy of earlier frames' glow is added too.
//
// During a high-resolution screenshot (the frame drawn as 4 x 4 tiles) the glow is computed once at
// normal size in a preparation frame, and each tile frame adds its sixteenth of it.
//
// The weights come from "glow_factors.txt" in the shader folder (GlowFactors.h).
//
// Where the post-process manager measures passes (a renderer that rasterises on the CPU), the glow
// target is read back once the glow items are drawn: the glowing pixels' colour pass draws over
// their rectangle alone, and a frame whose glow would change nothing draws none of its passes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/GfxTypes.h"
#include "render/device/RenResource.h"
#include "render/post/GlowFactors.h"
#include "render/post/PostProcessEffect.h"

class RenPixelShader;
class RenTargetHandle;
class RenTargetHandleMipMap;
class RenTargetHandleRunTime;

class PostProcessEffectAlphaGlow : public PostProcessEffect, public RenResource {
public:
    PostProcessEffectAlphaGlow();
    ~PostProcessEffectAlphaGlow() override;

    // After the glow items are drawn, before ProcessGlowTarget, where the manager measures
    // passes: measures the glow target. True (and the frame's glow then draws nothing, its states
    // set as a drawn one leaves them) when the glow would change nothing: `mayDrawNothing` (no
    // glow particle is drawn into the target after the colour pass, no other effect waits in the
    // glow list), no high-resolution capture and no anti-aliasing under way, a target clear in
    // every channel (the colour pass's alpha test passes no pixel, the chain of a clear target
    // is clear) and no trail holding anything to add.
    bool MeasureGlowTarget(bool mayDrawNothing);
    // After the glow items are drawn, before EndGlow: the glowing pixels take their glow colour.
    void ProcessGlowTarget();
    // The source is not used: the glow target is.
    void Apply(RenTargetHandle* source) override;
    bool ReadsSource() const override { return false; }

    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;

    float GetLevelWeight(int i) const;
    void SetLevelWeight(int i, float value);
    float GetBlurWeight(int i) const;
    void SetBlurWeight(int i, float value);
    void SetTrailSuppressed(bool suppressed) { s_TrailSuppressed = suppressed; }
    const GlowFactors& GetFactors() const { return m_Factors; }
    uint32_t GetLevelCount() const;

    // The high-resolution screenshot's two flags: capture active, and tiles being drawn.
    static void SetCapture(bool active, bool drawingTiles);
    // The tile the next tile frame draws (column, row).
    static int GetTileColumn() { return s_TileColumn; }
    static int GetTileRow() { return s_TileRow; }
    bool HasCaptureTarget() const { return m_CaptureGlow != nullptr; }

private:
    void BlurDown(RenTargetHandle* glow);
    void FadeAccumulation(uint32_t stage, float factor);
    void BlendUp(RenTargetHandle* destination);
    void DrawHiResTile(int column, int row);
    bool TrailOn() const;
    // Whether the trail the blend adds holds nothing (measured where it was cleared or is read
    // without being faded).
    bool TrailHoldsNothing() const;
    void EndCapture();

    RenTargetHandle* m_Chain = nullptr;
    RenTargetHandle* m_Trail = nullptr;
    bool m_TrailCleared = false;
    std::unique_ptr<RenVertexBuffer> m_BlurDown;
    std::unique_ptr<RenVertexBuffer> m_BlendUp;
    std::unique_ptr<RenVertexBuffer> m_Quarter;
    std::unique_ptr<RenVertexBuffer> m_Emissive;
    std::unique_ptr<RenVertexBuffer> m_Rect;
    std::unique_ptr<RenIndexBuffer> m_Indices;
    std::unique_ptr<RenTargetHandleRunTime> m_CaptureGlow;
    std::unique_ptr<RenVertexBuffer> m_Tiles;
    GlowFactors m_Factors;
    // This frame's measure of the glow target (unknown when not measured) and whether its glow
    // draws nothing; both forgotten once used.
    gfx::Rect m_GlowRect;
    bool m_GlowRectKnown = false;
    bool m_DrawsNothing = false;

    static inline bool s_TrailSuppressed = false;
    static inline bool s_CaptureActive = false;
    static inline bool s_DrawingTiles = false;
    static inline int s_TileColumn = 0;
    static inline int s_TileRow = 0;
};

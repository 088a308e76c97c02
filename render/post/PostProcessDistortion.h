// Screen distortion and the player's hit effect.
// - PostProcessEffectDistort (list 2) reads the picture through the offsets the distortion pass
//   drew into the distortion target (0x007F7F00 everywhere: no offset). Where the manager measured
//   what the pass changed, it draws over that rectangle alone, and nothing (not even the copy of
//   the picture) when the pass changed nothing: elsewhere it would write the picture's own pixels.
// - PostProcessEffectHit (the final list): a tinted, blurred copy of the picture blended with a
//   directional hit texture; while the player is hurt it also draws a turning swirl into the
//   distortion target (DrawDistortion, inside the distortion pass).
// - PostProcessEffectDistortionParticles hands drawing to a set of objects; nothing makes it yet.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "render/device/RenResource.h"
#include "render/post/PostProcessEffect.h"
#include "render/scene/RenParticles.h"

class RenPixelShader;
class RenVertexShader;

class PostProcessEffectDistort : public PostProcessEffect, public RenResource {
public:
    // The distortion strength (texture units per unit of offset).
    static constexpr float kStrength = 0.05f;

    // Shader-model-1 mode reads the offsets through the stage-1 bump matrix.
    explicit PostProcessEffectDistort(bool shaderModel1);
    ~PostProcessEffectDistort() override;

    void Apply(RenTargetHandle* source) override;
    // False when the last distortion pass was measured to have changed nothing.
    bool ReadsSource() const override;
    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;

    // The shared distortion target, held from a restore until the effect goes.
    static RenTargetHandle* GetTarget();

private:
    bool m_ShaderModel1;
    std::unique_ptr<RenIndexBuffer> m_Indices;
    std::unique_ptr<RenVertexBuffer> m_Triangle;
    std::unique_ptr<RenVertexBuffer> m_Quad;
};

class PostProcessEffectHit : public PostProcessEffect, public RenResource {
public:
    static constexpr int kTextureCount = 12;

    // Registered at the front of the device's resources.
    explicit PostProcessEffectHit(float spread);
    // Registered at the back.
    PostProcessEffectHit(float spread, float red, float green, float blue, float alpha);
    // The last one to go takes the shared programs, buffers and textures with it.
    ~PostProcessEffectHit() override;

    void Apply(RenTargetHandle* source) override;
    // Inside the distortion pass, once per frame: the swirl, while the distortion is active and
    // "Distort" is not 0.
    static void DrawDistortion();

    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;

    void SetColour(float r, float g, float b, float a) { m_Colour[0] = r, m_Colour[1] = g, m_Colour[2] = b, m_Colour[3] = a; }
    // Centre weights 1 - x, side weights x / 3.
    void SetBlurAmount(float x) {
        m_Centre = 1 - x;
        m_Side = x / 3;
    }
    void SetIntensity(float x) { m_Intensity = x; }
    // 0 to 11; any other index shows no hit texture.
    void SetTextureIndex(int32_t index) { m_TextureIndex = index; }
    static void SetDistortionAmount(float x);
    static void SetDistortionActive(bool active);
    static int GetInstanceCount();
    // The class-wide splat flag: a spit hit shows its splattered pictures until it is cleared.
    static void SetSplat(bool splat) { s_Splat = splat; }
    static bool IsSplat() { return s_Splat; }
    // The seconds the hit still shows, of this effect and of the class (the splat's pictures
    // fade with the class-wide one).
    void SetTimeLeft(float seconds) { m_TimeLeft = seconds; }
    float GetTimeLeft() const { return m_TimeLeft; }
    static void SetClassTimeLeft(float seconds) { s_TimeLeft = seconds; }
    static float GetClassTimeLeft() { return s_TimeLeft; }
    static float GetSwirlAngle();
    // Whether the shared programs exist.
    static bool HasSharedPrograms();
    // While a picture is drawn in `tiles` x `tiles` pieces, the piece at `column`, `row` (from
    // the top left): the hit texture, which lies over the whole screen, is read a piece per tile
    // so that the put together picture shows it once. Tiles 1 (or less) reads all of it.
    static void SetPictureTile(int tiles, int column, int row);

    float GetCentreWeight() const { return m_Centre; }
    float GetSideWeight() const { return m_Side; }

private:
    void Construct();

    RenTargetHandle* m_BlurTarget = nullptr;
    float m_Centre = 0.5f;
    float m_Side = 0.16666667f;
    float m_Spread;
    float m_Intensity = 0.5f;
    float m_Colour[4] = {0, 0, 0, 0};
    int32_t m_TextureIndex = -1;
    float m_TimeLeft = 0.0f;
    static inline bool s_Splat = false;
    static inline float s_TimeLeft = 0.0f;
    static inline int s_Tiles = 1, s_TileColumn = 0, s_TileRow = 0;
};

// The particle systems that have a second, distorting pass: each Apply has every one of them
// hand the particles of that pass (flag 1) over into one list, rebuilt each time.
class PostProcessEffectDistortionParticles : public PostProcessEffect {
public:
    void Apply(RenTargetHandle* source) override;
    bool ReadsSource() const override { return false; }
    const ParticleBucket& GetCollected() const { return m_Collected; }

    std::set<RenParticleSystem*> systems;  // not owned; a system leaves before it dies

private:
    ParticleBucket m_Collected;
};

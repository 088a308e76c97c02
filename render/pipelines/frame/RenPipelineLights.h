// RenPipelineLights: what the three frame pipelines share. It keeps the frame's scenes, the lights
// drawn in passes of their own and the three dynamic-light queues; it has the frame's steps the
// pipelines take alike (the base, debug, translucent, after-light, glow, particle and distortion
// passes and the effect lists); and it draws one light's passes for the programmable pipelines:
// the scenes the light touches, its user clip planes, the stencil shadow volumes, the shadow atlas
// and the shadow effect, the extra per-vertex lights the main light's pass folds in, and the
// closing vertex-light step.
//
// Queued bits of a light (RenLight::GetQueuedBits): 1 in the pipeline's own light list, 2, 4 and
// 8 in the queues A (vertex lights), B (secondary mode 3) and C (secondary mode 2). A light is
// queued once per frame and queue; every bit is cleared at the end of the frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "platform/math/MathTypes.h"
#include "render/pipelines/RenPipeline.h"

class PostProcessEffect;
class PostProcessEffectAlphaGlow;
class PostProcessEffectDistort;
struct RenBounds;
struct RenModelComponentRef;
class RenSceneInstance;
namespace gfx {
class Device;
}

class RenPipelineLights : public RenPipeline {
public:
    static constexpr uint8_t kOwnListBit = 1;
    static constexpr uint8_t kQueueABit = 2;
    static constexpr uint8_t kQueueBBit = 4;
    static constexpr uint8_t kQueueCBit = 8;
    // The main light's pass takes at most this many lights of queue A and of queue B.
    static constexpr size_t kPassLightsALimit = 4;
    static constexpr size_t kPassLightsBLimit = 5;
    // Range and Multiplier must exceed this for a light to be queued.
    static constexpr float kQueueMinimum = 0.01f;
    // How far ahead (beyond its range) a near-only light may stand, by "GraphicsDynamicLights"
    // 0 to 4: the programmable pipelines' distances, and the shader-model-1 pipeline's.
    static constexpr std::array<float, 5> kNearOnlyDistances{0.0f, 25.0f, 50.0f, 100.0f, 1000000.0f};
    static constexpr std::array<float, 5> kNearOnlyDistancesSM1{0.0f, 20.0f, 40.0f, 80.0f, 200.0f};
    // The colour the distortion target is cleared to: no offset.
    static constexpr uint32_t kNoDistortion = 0x007F7F00;

    ~RenPipelineLights() override;

    void ForgetScene(const RenderScene* scene) override;
    void ForgetLight(const RenLight* light) override;

    // ---- Pure rules, public for their tests
    // Range x (detail + 1) x scenes touched / squared distance to the camera, in single
    // precision; the distance is floored so that a light at the camera keeps a finite priority.
    static float LightPriority(const Vec3& camera, const RenLight& light);
    static bool LightPriorityGreater(const Vec3& camera, const RenLight* a, const RenLight* b);
    // The setting clamped to 0 to 4 before it indexes the table.
    static float NearOnlyDistance(int32_t dynamicLights, const std::array<float, 5>& table);
    // The clear colour as the device takes it: each channel 255 at 1.0 or above, 0 at 0.0 or
    // below or when not finite, else x 255 + 0.5 truncated; packed alpha, red, green, blue.
    static uint32_t PackClearColour(const Vec4& colour);

    // The screen-size test of the light pass of instanced items (pass 6).
    struct ScreenSizeView {
        Vec3 eye;
        Vec3 forward;
        Vec3 right;
        Vec3 up;
        Matrix44 viewProjection;
        float threshold = 0.0f;  // pixels, already scaled to the display width
        float width = 0.0f;
        float height = 0.0f;
    };
    enum class ScreenSize {
        kOutside,  // behind or beside the view: not drawn, the culled flag kept
        kNear,     // too near to measure: drawn, the flag kept
        kLarge,    // measured and large enough: drawn, the flag cleared
        kSmall,    // measured and too small: not drawn, the flag set
    };
    static ScreenSize TestScreenSize(const RenBounds& box, const ScreenSizeView& view);

    // ---- Frame state, for tests and the frame's debugging displays
    const std::vector<RenderScene*>& GetScenes() const { return m_Scenes; }
    const std::vector<RenLight*>& GetLights() const { return m_Lights; }
    const std::list<RenLight*>& GetQueueA() const { return m_QueueA; }
    const std::list<RenLight*>& GetQueueB() const { return m_QueueB; }
    const std::list<RenLight*>& GetQueueC() const { return m_QueueC; }

    // ---- One light's passes (the programmable pipelines). False when the light was skipped.
    bool RenderLight(RenLight* light);
    // Fills the pass-light lists for one scene of the main light's pass: up to four lights of
    // queue A that the scene lists as vertex lights (suspended in the scene), up to five of queue
    // B, every light of queue C.
    void SetupSceneLight(RenderScene* scene, bool a, bool b, bool c);
    // Light passes 4, 5 and 6 of one scene for the current light, through the implementations.
    void RenderLitItems(RenderScene* scene);
    // Layer passes 8 and 9 of one scene.
    void RenderLayerItems(RenderScene* scene);
    // Pass 12, the frame-wide list.
    void RenderSecondaryLightPass();
    // The main light's per-vertex lights after all light passes; restores the suspended lights.
    void RenderVertexLights();

protected:
    RenPipelineLights() = default;

    // ---- Adding scenes
    // Steps every pipeline takes for an added scene: null ignored, appended, a shadow-only scene
    // stops there, suspended vertex lights restored, the root scene stops there. True when the
    // scene's own lights are to be queued.
    bool TakeScene(RenderScene* scene);
    // The programmable pipelines' queuing of the scene's per-pixel lights: not directional, not
    // the atmosphere's second light, not queued yet, enabled.
    void QueuePixelLights(RenderScene* scene);
    // Appends the light to the own list, setting bit 1.
    void QueueOwn(RenLight* light, bool atFront = false);

    // ---- Dynamic-light queues
    // Empties the three queues (clearing their bits).
    void EmptyQueues();
    // The three sweeps of one scene into the queues with the near-only limit given.
    void SweepScene(RenderScene* scene, float nearOnlyLimit);
    // The sweeps of every scene but the root, when "GraphicsDynamicLights" is not 0.
    void BuildQueues(const std::array<float, 5>& distances);
    // Queues A and B by priority for the camera position, stable.
    void SortQueues(const Vec3& camera);

    // ---- Frame
    // Whether the scene was added in this frame.
    bool InFrame(const RenderScene* scene) const;
    // The current view's debug mode (0 without a view).
    static int DebugMode();
    // The camera position and forward axis of the frame.
    static Vec3 CameraPosition();
    static Vec3 CameraForward();
    // The world's main light (none without an atmosphere).
    static RenLight* MainLight();
    // Distortion list for the frame (step shared by all pipelines): true when the frame wants it.
    bool UpdateDistortion(bool shaderModel1);
    // Whether some drawn scene has items of the pass.
    bool AnyDrawnSceneHas(int pass) const;
    // Clears the current target, its depth and stencil to the render manager's clear colour.
    static void ClearToClearColour();
    // The atmosphere's fog constants for the frame's programs.
    static void UploadFogConstants();
    // The base states every frame starts from.
    static void SetBaseStates();
    // The debug drawing of every drawn scene.
    void RenderDebugViews();
    // The opaque base of every drawn scene; then the decal counters start again and alpha
    // testing is off for the light passes.
    void RenderOpaqueBase();
    // The programmable pipelines' lights: the main light, the atmosphere's second light when it
    // is enabled, then the lights of the own list.
    void RenderFrameLights();
    // The vertex-light step after the light passes; queue A's lights lose their bit and leave.
    void EndLightPasses();
    // The translucent pass over the scenes from the last to the first; with `rootFirst` the root
    // scene is drawn before them and skipped in its place.
    void RenderTranslucentPass(bool rootFirst);
    // The after-lights pass: the root scene first, then the other drawn scenes in order.
    void RenderAfterLightsPass();
    // Every scene's particles, last added first, in the particle layout.
    void RenderParticlesBackwards();
    // The particles around the pipeline's glow pass: before it with "ParticleGlow" 1, after it
    // with 0, and with any other value only inside the glow and distortion targets.
    void RenderParticlesAroundGlow(const std::function<void()>& glowPass);
    // The distortion pass into the distortion target: every drawn scene's distortion items, the
    // particles backwards and the hit effects, over a cleared "no distortion" colour.
    void RenderDistortionPass();
    // The end of the frame: lists and queues emptied, bits cleared, decal batches and requests
    // reset, the final list applied.
    void EndFrame();

    // ---- Glow
    // The glow items of every drawn scene.
    void RenderGlowScenes();
    // "Glow" 2: the glow items added straight onto the picture.
    void AddGlowOntoPicture();
    // The glow target made current and cleared with its stencil, the glow items drawn into it,
    // each pixel counted in the stencil. FinishGlowTarget blurs it (the glow effect, which first
    // measures the target where the post-process manager measures passes, and draws nothing when
    // it would change nothing), adds the glow particles, gives the target up and applies the glow
    // list.
    void BeginGlowTarget();
    void FinishGlowTarget();

    // ---- Effects
    // When `wanted`, the glow effect (made when missing) goes into the glow list if that list is
    // empty; otherwise the glow list is emptied.
    void ListGlowEffect(bool wanted);
    // "Shadows" 0 empties the shadow list and forgets the last choice of effect; a "Shadows" or
    // "SoftShadows" that changed since that choice empties it too and is remembered. True in
    // the second case, when the effect is to be chosen again (the soft one when `soft`).
    bool TakeShadowSettings(bool& soft);
    // Takes the effect out of every post-process list.
    static void Withdraw(PostProcessEffect* effect);
    // Empties the post-process list (nothing without the manager).
    static void EmptyList(int list);
    // The glow effect leaves every list and goes.
    void DropGlowEffect();
    // The distortion list is emptied and the distortion effect goes.
    void DropDistortEffect();

    // ---- Light steps shared with the shader-model-1 pipeline
    // Whether the point or spot light's volume can be seen; directional lights always.
    static bool LightVisible(RenLight& light);
    // For every scene of the light that is in this frame and drawn, in the light's order.
    void ForDrawnScenes(RenLight* light, const std::function<void(RenderScene*)>& each);
    // The scan of the light's scenes: true when some drawn scene has lit items; `hasCasters` when
    // some scene has shadow volumes or atlas casters (and the light casts shadows).
    bool ScanLightScenes(RenLight* light, bool castsShadow, bool& hasCasters) const;
    // A light's pass added onto the picture, without depth writes.
    static void SetAdditiveStates();
    // With `overwrite` the light's pass writes its lit colour over the base (depth writes on,
    // no blending); otherwise it is added.
    static void SetLightPassBlend(bool overwrite);
    // The decals of the light's drawn scenes; under a shadow effect only where alpha passes, and
    // (where the device can mask colour) without touching the picture's alpha.
    void RenderLightDecals(RenLight* light, bool useShadowEffect);
    // The layer passes' blending (over the picture for the main light, added for others) and
    // the states they leave again.
    static void BeginLayerStates(bool mainLight);
    static void EndLayerStates();
    // Stencil cleared, counting states, colour writes off.
    void BeginShadowCount();
    // Colour writes back on.
    void EndShadowCount();
    // The light added only where the stencil count is 0 (stencil enabled by the caller).
    static void SetMaskedLightStates();
    // Stencil volumes of the light's scenes ("Shadows" 1 draws none).
    void RenderShadowVolumes(RenLight* light, bool checkSunShadow);
    // The main light's shadow atlas for "Shadows" 1 and 4.
    void RenderShadowAtlas(RenLight* light);
    // What darkens a directional light's shadows once the light is drawn: the shader-model-2
    // pipeline applies its chosen effect on its scene target, the others the shadow list.
    virtual void ApplyDirectionalShadow();

    // ---- Device helpers (nothing without a device)
    static gfx::Device* Device();
    // Whether the render device runs at least these shader versions in its two stages.
    static bool ShadersAtLeast(uint32_t vertexMajor, uint32_t vertexMinor, uint32_t pixelMajor,
                               uint32_t pixelMinor);
    static void SetState(uint32_t state, uint32_t value);
    static void Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil);
    static bool CanMaskColour();
    // Clip planes of the light on; false (and the setting written 0) when the device refuses one.
    static bool EnableClipPlanes(const RenLight& light);
    // Draws the item for the instance through its shader's implementation; nothing without one.
    static void DrawItem(const RenModelComponentRef& item, RenSceneInstance* instance);

    std::vector<RenderScene*> m_Scenes;
    std::vector<RenLight*> m_Lights;
    std::list<RenLight*> m_QueueA;
    std::list<RenLight*> m_QueueB;
    std::list<RenLight*> m_QueueC;
    std::unique_ptr<PostProcessEffectAlphaGlow> m_GlowEffect;
    std::unique_ptr<PostProcessEffectDistort> m_DistortEffect;
    bool m_WantsDistortion = false;
    // The shadow settings when the shadow effect was last chosen; -1 chooses again.
    int32_t m_LastShadows = -1;
    bool m_LastSoftShadows = false;
};

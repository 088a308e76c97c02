// PostProcessManager: the full-screen effects drawn over the picture the frame pipelines made,
// made on first use. It keeps four ordered lists of effects (0 shadows, 1 glow, 2 distortion,
// 3 final), which it never owns; before each effect that reads its source it copies the back buffer
// into its first source target, makes the back buffer current and hands the effect that copy. It also owns the
// full-screen triangle, its index buffer and vertex program that the effects draw with, and the
// begin and end operations that send one pass (glow, distortion, shadow atlas) into a target of its
// own. Under full-scene anti-aliasing such a pass draws into the back buffer instead, whose scene
// the second source target keeps meanwhile, and is copied out at its end.
//
// The manager is a render resource at the front of the device's registry: its targets, buffers and
// program exist between its restore and its invalidation, and an invalidation empties every list
// and forgets every target held between a begin and its end, so a loss mid-frame leaves no stale
// handle.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/ProgramSingleton.h"
#include "platform/gfx/GfxTypes.h"
#include "render/device/RenResource.h"
#include "render/post/PostProcessEffect.h"

class RenIndexBuffer;
class RenStateBlock;
class RenTargetHandle;
class RenTexRenderTarget;
class RenVertexBuffer;
class RenVertexShader;

class PostProcessManager : public ProgramSingleton<PostProcessManager>, public RenResource {
public:
    enum List : int { kShadows = 0, kGlow = 1, kDistortion = 2, kFinal = 3, kListCount = 4 };

    // Picture file formats, numbered as the picture tools number them.
    enum eImageFileFormat {
        IMAGE_FILE_BMP = 0,
        IMAGE_FILE_JPG = 1,
        IMAGE_FILE_TGA = 2,
        IMAGE_FILE_PNG = 3,
        IMAGE_FILE_DDS = 4,
    };

    PostProcessManager(const PostProcessManager&) = delete;
    PostProcessManager& operator=(const PostProcessManager&) = delete;

    // ---- Lists
    // Runs list i (0 to 3); an empty list (or another index) makes no device call. An effect in
    // the list twice is applied twice, each time on a fresh copy of the back buffer.
    void Apply(int list);
    // Runs a list of the caller's: ends the current shader, no programs, the post-processing
    // states, then each effect on a fresh copy.
    void ApplyList(const PostProcessEffectList& list);
    // Appends the effect to list i; a null effect or another index is ignored.
    void AddEffect(PostProcessEffect* effect, int list);
    // The list, to remove an effect by value or clear it (another index: an empty scratch list).
    PostProcessEffectList& GetList(int list);

    // ---- Passes into a target of their own; each Begin is paired with its End in one frame.
    void BeginGlow();
    void EndGlow();
    void BeginDistortion();
    void EndDistortion();
    void BeginShadowAtlas();
    void EndShadowAtlas();
    // The glow target a BeginGlow acquired (until the glow effect releases it), or null.
    RenTargetHandle* GetGlowTarget() const { return m_Glow.target; }
    // The render target current when BeginGlow was called (null: the back buffer).
    RenTexRenderTarget* GetGlowPreviousTarget() const { return m_Glow.previous; }
    void ReleaseGlowTarget();
    RenTargetHandle* GetShadowAtlas() const { return m_Atlas.target; }
    void ReleaseShadowAtlas();
    // The distortion effect's persistent target, which BeginDistortion draws into; not owned.
    void SetDistortionTarget(RenTargetHandle* target) { m_Distortion.target = target; }
    RenTargetHandle* GetDistortionTarget() const { return m_Distortion.target; }

    // ---- What a pass changed
    // The pixels of a target whose red and green (what the distortion reads) differ from a
    // colour, as a rectangle (right and bottom exclusive); unknown where it was not measured.
    struct ChangedArea {
        bool known = false;
        gfx::Rect rect;
        bool Empty() const { return rect.right <= rect.left || rect.bottom <= rect.top; }
    };
    // Whether EndDistortion measures what its pass changed, reading the target back: where the
    // renderer rasterises on the CPU, the read is a copy and every pixel a full-screen effect
    // draws is CPU time; a GPU would stall for it. `choice` -1 decides by the renderer (the
    // default), 0 never, 1 always.
    void SetMeasuresPasses(int choice) { m_MeasureChoice = choice; }
    bool MeasuresPasses() const;
    static bool AdapterRasterisesOnCpu();
    // What the last distortion pass changed from "no offset" (0x007F7F00): unknown until a pass
    // ends measured, and again once a pass begins.
    const ChangedArea& GetDistortionArea() const { return m_DistortionArea; }
    // Measures the target's pixels against the colour (without alpha in a target that keeps
    // none); unknown for a format other than the two 32-bit 8-8-8 ones, for one without alpha
    // when `withAlpha`, or when a device step fails.
    static ChangedArea MeasureChange(RenTargetHandle* target, uint32_t colour, bool withAlpha);

    // ---- What the effects draw with
    RenIndexBuffer* GetIndexBuffer() const { return m_Indices; }
    RenVertexBuffer* GetVertexBuffer() const { return m_Triangle; }
    RenVertexShader* GetVertexShader() const { return m_VertexShader; }
    RenTargetHandle* GetSourceTargetA() const { return m_SourceA; }
    RenTargetHandle* GetSourceTargetB() const { return m_SourceB; }
    void SwapSourceTargets();
    // True while an effect runs on the copy of the back buffer it was handed, with the back
    // buffer still current and nothing drawn since: the copy holds the back buffer's own pixels
    // (of its size, with no full-scene anti-aliasing, whose samples a copy would merge), so a
    // pass that would only write the copy back onto the back buffer changes nothing.
    bool SourceMirrorsBackBuffer(const RenTargetHandle* source) const;
    static RenStateBlock& GetStateBlock();

    // ---- Pictures
    // Draws the current frame (the back buffer) scaled into a full-screen target of the given
    // size and format and saves it at the (Linux) path: the save games' thumbnails. DDS files of
    // the two 32-bit 8-8-8 formats are written; false for other formats, without a render device,
    // or when a device step or the write fails (no file is left then).
    bool SaveToFile(const std::string& path, uint32_t width, uint32_t height, uint32_t format, int fileFormat);

    // ---- Render resource
    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;

private:
    friend class ProgramSingleton<PostProcessManager>;
    PostProcessManager();
    ~PostProcessManager() override;

    // One redirected pass: its target and the render target current at its Begin.
    struct Redirect {
        RenTargetHandle* target = nullptr;
        RenTexRenderTarget* previous = nullptr;
        bool begun = false;
    };
    void Begin(Redirect& pass);
    void End(Redirect& pass);
    // Back buffer into SourceTargetA (for an effect that reads its source), back buffer
    // current, the effect on the copy.
    void RunEffect(PostProcessEffect& effect);
    // The effect on SourceTargetA, just copied from the back buffer (when `copied`), which is
    // current.
    void ApplyOnCopy(PostProcessEffect& effect, bool copied);

    std::array<PostProcessEffectList, kListCount> m_Lists;
    PostProcessEffectList m_Scratch;
    RenTargetHandle* m_SourceA = nullptr;
    RenTargetHandle* m_SourceB = nullptr;
    RenIndexBuffer* m_Indices = nullptr;
    RenVertexBuffer* m_Triangle = nullptr;
    RenVertexShader* m_VertexShader = nullptr;
    Redirect m_Glow;
    Redirect m_Distortion;
    Redirect m_Atlas;
    // SourceTargetA while an effect runs on it just after it was copied from the back buffer.
    const RenTargetHandle* m_Mirror = nullptr;
    int m_MeasureChoice = -1;
    // The device's adapter rasterises on the CPU: found when the device objects are made.
    bool m_RasterisesOnCpu = false;
    ChangedArea m_DistortionArea;
};

// RenPipeline: a frame pipeline, the order of the passes that draw one frame for one class of
// graphics hardware. The frame driver hands it the frame's render scenes one by one, then has it
// draw the frame; the pipeline manager activates one pipeline at a time.
#pragma once

#include <cstdint>
#include <string>

class RenderScene;
class RenLight;
class RenTargetHandle;

class RenPipeline {
public:
    virtual ~RenPipeline() = default;

    // Takes one render scene into the frame being built.
    virtual void AddScene(RenderScene* scene) = 0;
    // Draws the frame from the scenes added since the last Render, then forgets them.
    virtual void Render() = 0;
    // Becomes the active pipeline: makes or installs what it draws with.
    virtual void Activate() {}
    // Stops being the active pipeline: withdraws its effects and lets its targets go.
    virtual void Deactivate() {}
    // The render targets were rebuilt (after a device reset): takes them again.
    virtual void AcquireTargets() {}
    // Whether the current adapter can run it.
    virtual bool IsSupported() = 0;
    virtual std::string GetName() const = 0;

    // The shader-model-2 pipeline draws the frame into one of two full-size targets and has its
    // shadow effects write into the other, then exchanges them; the others have no such targets.
    // The target the frame is in now, and the other one.
    virtual RenTargetHandle* GetCurrentTarget() { return nullptr; }
    virtual RenTargetHandle* GetSecondTarget() { return nullptr; }
    virtual void SwapTargets() {}

    // A scene or a light that goes while the pipeline still holds it from AddScene: the pipeline
    // lets go of it before the frame is drawn.
    virtual void ForgetScene(const RenderScene* scene) { (void)scene; }
    virtual void ForgetLight(const RenLight* light) { (void)light; }

    // What the frame asked of the pipelines while it was being updated: particle systems raise the
    // glow and distortion requests; the pipelines count the particles drawn. The pipelines clear
    // the requests at the end of every frame.
    struct FrameRequests {
        bool glow = false;
        bool distortion = false;
        int32_t particles = 0;
    };
    static FrameRequests& Requests() {
        static FrameRequests requests;
        return requests;
    }
};

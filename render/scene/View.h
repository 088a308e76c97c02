// View: a place the game is seen through. It has a window to present into and a debug view
// mode that the scene's debug drawing reads. Exactly one view is current at a time; the render
// device presents into the current view's window. The game's view and the editor's view derive
// from it.
//
// This slice holds what the application needs: the current view, its window, the render mode,
// the screen colour effect's slot, the object the view follows, and the view's camera, which
// becomes the current camera with the view.
#pragma once

#include <memory>

#include "platform/gfx/GfxTypes.h"
#include "render/scene/RenCamera.h"

class Abstract;
class PostProcessEffect;

class View {
public:
    // Debug view modes.
    enum RenderMode {
        kStandard = 0,
        kStandardWithLines = 1,
        kLines = 2,
        kLinesHidden = 3,
        kNormals = 4,
        kNormalsWithLines = 5,
        kDepth = 6,
    };

    // With its own camera.
    View();
    // When this view is the current view, there is no current view any more; its camera goes
    // with it (and with the camera, the current camera when it was that one).
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The current view, or null before the first view becomes current.
    static View* Current();
    // Stores the render mode (0 to 6) in the current view; other values and no current view
    // change nothing.
    static void SetRenderMode(int mode);
    // The world position of the current camera; the origin while no camera is current.
    static Vec3 GetCameraPosition();

    // This view becomes the current view and its camera the current camera.
    virtual void MakeCurrent();
    // The game's view sets its camera from its subject each frame.
    virtual void UpdateCamera() = 0;
    // The window's handle, null when the view has no window.
    virtual gfx::WindowHandle GetWindowHandle() const { return m_Window; }
    virtual void SetDebugViewMode(int mode) { m_DebugViewMode = mode; }
    int GetDebugViewMode() const { return m_DebugViewMode; }
    // The camera the view is seen through; the derived view sets its matrices.
    RenCamera& GetRenCamera() { return *m_Camera; }
    const RenCamera& GetRenCamera() const { return *m_Camera; }
    // The colour effect laid over the whole view; none removes it. Not owned.
    void SetScreenEffect(PostProcessEffect* effect) { m_ScreenEffect = effect; }
    PostProcessEffect* GetScreenEffect() const { return m_ScreenEffect; }
    // The object the view's camera follows (a viewport's owner, a scripted camera), or none.
    // Kept as given: the view checks that it still lives before it follows it.
    void SetSubject(Abstract* subject) { m_Subject = subject; }
    Abstract* GetSubject() const { return m_Subject; }

protected:
    // Set by the derived view from its window.
    void SetWindowHandle(gfx::WindowHandle window) { m_Window = window; }

private:
    gfx::WindowHandle m_Window = nullptr;
    std::unique_ptr<RenCamera> m_Camera;
    int m_DebugViewMode = kStandard;
    PostProcessEffect* m_ScreenEffect = nullptr;
    Abstract* m_Subject = nullptr;
};

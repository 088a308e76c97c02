// View: a place the game is seen through. It has a window to present into and a debug view
// mode that the scene's debug drawing reads. Exactly one view is current at a time; the render
// device presents into the current view's window. The game's view and the editor's view derive
// from it.
//
// A view owns its camera, which becomes the current camera with the view, and may own one screen
// effect, a timed tint and blur of the whole picture (ViewScreenEffect, made by the player when
// hurt and by the level scripts' fades), which the game's view updates once per frame.
#pragma once

#include <memory>

#include "platform/gfx/GfxTypes.h"
#include "platform/math/MathTypes.h"
#include "render/scene/RenCamera.h"

class Abstract;
class View;

// What a view owns as its screen effect: the post-processing's ViewScreenEffect (render/post,
// which stands above the scene). Its destructor leaves its view.
class ViewEffect {
public:
    virtual ~ViewEffect() = default;
    // The view that owns the effect now (none when it is given up).
    virtual void SetView(View* view) = 0;
    // Once per frame; the matrix is the view's, which the fades ignore.
    virtual void Update(const Matrix44& view) = 0;
};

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
    // Drawn after the view's overlays while the console is closed and the HUD is on.
    virtual void DrawViewHUD() {}
    // The camera operations the session and the interface use through any view; a plain view
    // has no camera of its own to place, so each does nothing. The game's view sets identity
    // matrices and a 4 to 3 perspective (ResetCamera), builds a perspective or an orthographic
    // projection of the aspect given, looks from a fixed point (SetDefaultViewMatrix) and places
    // its camera again (RefreshCamera).
    virtual void ResetCamera() {}
    virtual void SetPerspective(float /*width*/, float /*height*/) {}
    virtual void SetOrthographic(float /*width*/, float /*height*/) {}
    virtual void SetDefaultViewMatrix() {}
    virtual void RefreshCamera() {}
    virtual void SetDebugViewMode(int mode) { m_DebugViewMode = mode; }
    int GetDebugViewMode() const { return m_DebugViewMode; }
    // The camera the view is seen through; the derived view sets its matrices.
    RenCamera& GetRenCamera() { return *m_Camera; }
    const RenCamera& GetRenCamera() const { return *m_Camera; }
    // The effect laid over the whole view, owned: the old one is deleted (nothing when it is the
    // view's already) and the new one told its view. The view's destructor leaves it alone: a
    // derived view gives it up with SetScreenEffect(nullptr) in its own.
    void SetScreenEffect(ViewEffect* effect);
    ViewEffect* GetScreenEffect() const { return m_ScreenEffect; }
    // Called by an effect that goes: the view forgets it when it is its own.
    void ForgetScreenEffect(const ViewEffect* effect);
    // Once per frame: the game's view updates its effect while it has one and a subject.
    virtual void UpdateScreenEffect() {}
    // The object the view's camera follows (a viewport's owner, a scripted camera), or none.
    void SetSubject(Abstract* subject) { m_Subject = subject; }
    // The subject while it lives: an object destroyed since leaves the view without one.
    Abstract* GetSubject() const;

protected:
    // Set by the derived view from its window.
    void SetWindowHandle(gfx::WindowHandle window) { m_Window = window; }

private:
    gfx::WindowHandle m_Window = nullptr;
    std::unique_ptr<RenCamera> m_Camera;
    int m_DebugViewMode = kStandard;
    ViewEffect* m_ScreenEffect = nullptr;
    Abstract* m_Subject = nullptr;
};

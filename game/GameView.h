// GameView: the game's main window and its main view at once. Each frame the viewport being
// rendered makes it follow the viewport's owner, and the session lets it place its camera behind
// that object (using the object's zoom), or, in free-camera mode, under the debug camera.
//
// The view keeps its camera's placement and matrices, and hands the matrices and the field of view
// to the view's renderer camera, which is the current camera while the view is current: the
// scene is found and drawn from there.
#pragma once

#include "app/window/Window.h"
#include "game/DebugCamera.h"
#include "platform/math/MathTypes.h"
#include "render/scene/View.h"

class WorldObject;

class GameView : public Window, public View {
public:
    static constexpr float kNearPlane = 0.05f;
    static constexpr float kDefaultFarPlane = 15000.0f;
    static constexpr float kFieldOfView = 1.1780972f;  // 67.5 degrees
    static constexpr const char* kTitle = "Orvanta";

    // The view's camera: its placement, the view and projection matrices, and the field of
    // view the projection was built with.
    struct Camera {
        Matrix44 transform;
        Matrix44 view;
        Matrix44 projection;
        float fieldOfView = kFieldOfView;
    };

    // What the view asks of the application: whether the console is open, whether a tiled
    // screenshot owns the projection, and what the debug camera of free-camera mode reads.
    struct Host : DebugCameraSource {
        virtual ~Host() = default;
        virtual bool IsConsoleOpen() const = 0;
        virtual bool IsTiledScreenshotActive() const = 0;
        // Shows the first player's model again while the camera flies free.
        virtual void ShowFirstPlayerModel() = 0;
        // The mouse and keyboard of this frame (either may be none), and the session clock's
        // applied step.
        virtual const DIDevice* GetMouse() const = 0;
        virtual const DIDevice* GetKeyboard() const = 0;
        virtual float GetClockStep() const = 0;
    };

    // Makes the native window from the "Window" class, titled "Orvanta"; the far plane is the
    // atmosphere's far distance.
    explicit GameView(const plat::WinRect& rect, float farPlane = kDefaultFarPlane);
    // The screen effect goes first, then the debug camera, the view and the window.
    ~GameView() override;

    // The host stays the caller's; a view without one never flies free and never yields the
    // projection to a tiled screenshot.
    void SetHost(Host* host) {
        m_Host = host;
        m_DebugCamera.SetSource(host);
    }
    Host* GetHost() const { return m_Host; }
    // Closing the game's window asks the program to quit (the window stays until the shut-down
    // destroys it, so a frame under way ends normally first).
    bool OnMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult* result) override;

    // ---- The view's operations -------------------------------------------------------------
    // Becomes the current view; its camera becomes the current camera.
    void MakeCurrent() override;
    // Behind the followed object, or under the debug camera in free-camera mode.
    void UpdateCamera() override;
    gfx::WindowHandle GetWindowHandle() const override { return GetHandle(); }
    void ResetCamera() override;
    // Stores the aspect and builds the perspective projection; a width or height that is not
    // above zero is refused and the projection stays.
    void SetPerspective(float width, float height) override;
    void SetOrthographic(float width, float height) override;
    // Looks from (0, 0, -40) along +z.
    void SetDefaultViewMatrix() override;
    void RefreshCamera() override { UpdateCamera(); }
    // The screen effect's frame, while the view has one and follows something.
    void UpdateScreenEffect() override;
    // Mode 0 becomes 1 and 1 becomes 0; other values stay.
    void ToggleFreeCamera();
    int32_t GetFreeCameraMode() const { return m_FreeCameraMode; }

    // The followed object, when it is a world object that still lives.
    WorldObject* GetFollowedObject() const;
    const Camera& GetCamera() const { return m_Camera; }
    // Replaces the camera's projection (a tiled screenshot draws through zoomed ones).
    void SetProjection(const Matrix44& projection);
    const DebugCamera& GetDebugCamera() const { return m_DebugCamera; }
    float GetFieldOfView() const { return m_FieldOfView; }
    float GetNearPlane() const { return m_Near; }
    float GetFarPlane() const { return m_Far; }
    float GetAspectWidth() const { return m_AspectWidth; }
    float GetAspectHeight() const { return m_AspectHeight; }
    bool IsViewEnabled() const { return m_Enabled; }
    // The zoom used by the last camera update; a zoom that is not above zero is refused and the
    // last good one used instead.
    float GetLastZoom() const { return m_LastZoom; }

private:
    void BuildPerspective(float fieldOfView);
    // The view's renderer camera takes the camera's matrices and field of view.
    void PublishCamera();

    Camera m_Camera;
    bool m_Enabled = true;
    float m_Near = kNearPlane;
    float m_Far = kDefaultFarPlane;
    float m_FieldOfView = kFieldOfView;
    float m_AspectWidth = 4.0f;
    float m_AspectHeight = 3.0f;
    Host* m_Host = nullptr;
    DebugCamera m_DebugCamera;
    int32_t m_FreeCameraMode = 0;
    float m_LastZoom = 1.0f;
};

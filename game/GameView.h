// GameView: the game's main window and its main view at once. Each frame the viewport being
// rendered lets it place its camera behind the object it follows (using that object's zoom), or,
// in free-camera mode, under the fly camera.
//
// This slice holds the window, the view values, the camera and its projection maths. The
// renderer's view and camera and the fly camera are reached through the small interfaces below
// until the game view joins the renderer's view classes.
#pragma once

#include "app/window/Window.h"
#include "platform/math/MathTypes.h"

class GameView : public Window {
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

    // What the view follows: its world placement and its zoom factor (1 means no zoom).
    struct Followed {
        virtual ~Followed() = default;
        virtual Matrix44 GetWorldMatrix() const = 0;
        virtual float GetZoom() const = 0;
    };

    // What the view asks of the application: whether the console is open, whether a tiled
    // screenshot owns the projection, and the fly camera of free-camera mode.
    struct Host {
        virtual ~Host() = default;
        virtual bool IsConsoleOpen() const = 0;
        virtual bool IsTiledScreenshotActive() const = 0;
        // Shows the first player's model again while the camera flies free.
        virtual void ShowFirstPlayerModel() = 0;
        // Moves the view matrix from the mouse and keyboard by this frame's step.
        virtual void MoveFlyCamera(Matrix44& view) = 0;
    };

    // Makes the native window from the "Window" class, titled "Orvanta"; the far plane is the
    // atmosphere's far distance.
    explicit GameView(const plat::WinRect& rect, float farPlane = kDefaultFarPlane);
    ~GameView() override = default;

    void SetHost(Host* host) { m_Host = host; }
    // Closing the game's window asks the program to quit (the window stays until the shut-down
    // destroys it, so a frame under way ends normally first).
    bool OnMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult* result) override;
    // The object to follow, or null. The caller clears it before the object goes.
    void SetFollowed(const Followed* followed) { m_Followed = followed; }
    const Followed* GetFollowed() const { return m_Followed; }

    void UpdateCamera();
    plat::WindowHandle GetWindowHandle() const { return GetHandle(); }
    void DrawViewHUD() {}
    void ResetCamera();
    // Stores the aspect and builds the perspective projection; a width or height that is not
    // above zero is refused and the projection stays.
    void SetPerspective(float width, float height);
    void SetOrthographic(float width, float height);
    void SetFixedCamera();
    void RefreshCamera() { UpdateCamera(); }
    // Mode 0 becomes 1 and 1 becomes 0; other values stay.
    void ToggleFreeCamera();
    int32_t GetFreeCameraMode() const { return m_FreeCameraMode; }

    const Camera& GetCamera() const { return m_Camera; }
    // Replaces the camera's projection (a tiled screenshot draws through zoomed ones).
    void SetProjection(const Matrix44& projection) { m_Camera.projection = projection; }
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

    Camera m_Camera;
    bool m_Enabled = true;
    float m_Near = kNearPlane;
    float m_Far = kDefaultFarPlane;
    float m_FieldOfView = kFieldOfView;
    float m_AspectWidth = 4.0f;
    float m_AspectHeight = 3.0f;
    const Followed* m_Followed = nullptr;
    Host* m_Host = nullptr;
    Vec3 m_FlyCameraPosition;
    int32_t m_FreeCameraMode = 0;
    float m_LastZoom = 1.0f;
};

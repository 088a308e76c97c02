// An editor view: a document window inside the editor's frame and, at the same time, a view
// of the world with its own camera. It turns the cursor's place in the view into a pick ray.
// The concrete editor view places its camera (UpdateCamera stays pure here).
#pragma once

#include <cstdint>

#include "app/window/WindowMDI.h"
#include "platform/math/MathTypes.h"
#include "render/scene/View.h"

class OverlayBatch;
class PQDocument;

class PQView : public WindowMDIChild, public View {
public:
    static constexpr const char* kTitle = "PQView";
    static constexpr const char* kClassName = "PQView";
    // A child window with a caption, a system menu, a sizing border and both boxes.
    static constexpr uint32_t kStyle = 0x44CF0000;
    // The pick segment's length along the pick direction.
    static constexpr float kPickLength = 1000.0f;

    // The window goes inside the frame's MDI client; the view is not in the document's list
    // until PQDocument::NewView appends it.
    PQView(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowMDIFrame* frame,
           PQDocument* document);
    // Leaves the document's list and forgets being the current editor view.
    ~PQView() override;

    // The current editor view, view and camera become this view's.
    void MakeCurrent() override;
    gfx::WindowHandle GetWindowHandle() const override { return GetHandle(); }
    // Each flips its switch and answers the new value.
    virtual bool ToggleFlagA();
    virtual bool ToggleFlagB();

    // From the cursor's offset and the camera: a ray from the eye (perspective) or a parallel
    // one from the cursor's place on the view plane (orthographic).
    void ComputePickRay(bool perspective);
    // The pick ray as a segment kPickLength long.
    void GetPickSegment(Vec3& start, Vec3& end) const;
    // The view's size becomes its window's client size.
    void UpdateClientSize();

    // The cursor's offset from the view's centre in fractions of its size (-0.5 to 0.5 inside;
    // y grows upwards).
    void SetCursor(float x, float y) {
        m_CursorX = x;
        m_CursorY = y;
    }
    const Vec3& GetPickDirection() const { return m_PickDirection; }
    const Vec3& GetPickOrigin() const { return m_PickOrigin; }
    PQDocument* GetDocument() const { return m_Document; }
    bool NeedsRedraw() const { return m_NeedsRedraw != 0; }
    void SetNeedsRedraw(bool value) { m_NeedsRedraw = value ? 1 : 0; }
    bool GetFlagA() const { return m_FlagA != 0; }
    bool GetFlagB() const { return m_FlagB != 0; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    OverlayBatch* GetOverlayBatch() const { return m_OverlayBatch; }

    // The current editor view (set by MakeCurrent), and a second remembered one; a view's
    // destructor clears either when it is that view.
    static PQView* GetCurrentEditorView();
    static PQView* GetRememberedEditorView();
    static void SetRememberedEditorView(PQView* view);

private:
    uint8_t m_FlagA = 1;
    uint8_t m_FlagB = 0;
    OverlayBatch* m_OverlayBatch;  // owned
    PQDocument* m_Document;
    uint8_t m_NeedsRedraw = 0;
    float m_CursorX = 0.0f;
    float m_CursorY = 0.0f;
    Vec3 m_PickDirection{0, 0, 0};
    Vec3 m_PickOrigin{0, 0, 0};
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

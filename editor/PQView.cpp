/*
 * Joins an MDI child window and a world view in one object. Construction hands the window's handle
 * to the view side, and destruction takes the view out of its document. ComputePickRay turns the
 * cursor fractions and the camera's matrices into a stored ray that GetPickSegment reads later, so
 * the ray must be computed again after the cursor or camera changes. Two file-wide pointers,
 * neither of them owning, hold the current and the remembered view.
 */
#include "editor/PQView.h"

#include "app/window/Window.h"
#include "editor/PQDocument.h"
#include "platform/math/Math.h"
#include "render/overlays/Overlay.h"
#include "render/scene/RenCamera.h"

namespace {

PQView* g_currentEditorView = nullptr;
PQView* g_rememberedEditorView = nullptr;

WindowClassRecord ViewClassRecord() {
    WindowClassRecord record = GetWindowClassRecord(WindowClassId::Window);
    record.className = PQView::kClassName;
    return record;
}

WindowMDIClient* ClientOf(WindowMDIFrame* frame) {
    return frame ? frame->GetClient() : nullptr;
}

}  // namespace

PQView::PQView(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowMDIFrame* frame,
               PQDocument* document)
    : WindowMDIChild(ViewClassRecord(), kTitle, kStyle, plat::WinRect{left, top, right, bottom}, ClientOf(frame)),
      m_OverlayBatch(new OverlayBatch),
      m_Document(document) {
    SetWindowHandle(static_cast<gfx::WindowHandle>(GetHandle()));
}

PQView::~PQView() {
    if (m_Document) m_Document->RemoveView(this);
    m_OverlayBatch->Release();
    delete m_OverlayBatch;
    // Without these resets the static getters would hand out a pointer to a destroyed view.
    if (g_currentEditorView == this) g_currentEditorView = nullptr;
    if (g_rememberedEditorView == this) g_rememberedEditorView = nullptr;
}

PQView* PQView::GetCurrentEditorView() {
    return g_currentEditorView;
}

PQView* PQView::GetRememberedEditorView() {
    return g_rememberedEditorView;
}

void PQView::SetRememberedEditorView(PQView* view) {
    g_rememberedEditorView = view;
}

void PQView::MakeCurrent() {
    g_currentEditorView = this;
    View::MakeCurrent();
}

bool PQView::ToggleFlagA() {
    m_FlagA = m_FlagA == 0 ? 1 : 0;
    return m_FlagA != 0;
}

bool PQView::ToggleFlagB() {
    m_FlagB = m_FlagB == 0 ? 1 : 0;
    return m_FlagB != 0;
}

void PQView::UpdateClientSize() {
    plat::WinRect client;
    UpdateClientRect(client);
    m_Width = client.Width();
    m_Height = client.Height();
}

void PQView::ComputePickRay(bool perspective) {
    const Matrix44& v = GetRenCamera().GetView();
    const Matrix44& p = GetRenCamera().GetProjection();
    // A projection without scale (none set yet) would divide by zero: the ray stays on the axis.
    const float sy = p.m[1][1] != 0.0f ? m_CursorY / (p.m[1][1] * 0.5f) : 0.0f;
    // Dividing by half the projection scale gives the offset per unit of look. With a scale of 2,
    // a cursor at 0.5 gives 0.5 / 1 = 0.5.
    const float sx = p.m[0][0] != 0.0f ? m_CursorX / (p.m[0][0] * 0.5f) : 0.0f;
    // The view matrix's rotation is inverted by transposing it, so its columns are the camera's
    // axes in world space.
    const Vec3 up = Vec3{v.m[0][1], v.m[1][1], v.m[2][1]} * sy;
    const Vec3 right = Vec3{v.m[0][0], v.m[1][0], v.m[2][0]} * sx;
    const Vec3 look{v.m[0][2], v.m[1][2], v.m[2][2]};
    const Vec3 eye = GetRenCamera().GetPosition();
    if (perspective) {
        m_PickDirection = Vec3Normalize(look + up + right);
        m_PickOrigin = eye;
    } else {
        m_PickDirection = look;
        m_PickOrigin = eye + up + right;
    }
}

void PQView::GetPickSegment(Vec3& start, Vec3& end) const {
    const Matrix44& p = GetRenCamera().GetProjection();
    // In a Direct3D-style projection this element is far / (far - near) for perspective and 1 /
    // (far - near) for orthographic. Near 1 and far 1001 give 1.001 and 0.001.
    start = p.m[2][2] > 0.01f ? GetRenCamera().GetPosition() : m_PickOrigin;
    end = start + m_PickDirection * kPickLength;
}

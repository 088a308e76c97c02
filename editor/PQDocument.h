// An editor document: it owns the views that show it and an overlay batch, redraws the views
// that need it, and before it closes asks whether to save when it or any package has changed.
// The concrete editor document makes its views and draws them; nothing on the game's own paths
// makes a document.
#pragma once

#include <cstdint>
#include <list>

#include "platform/window/NativeWindow.h"

class OverlayBatch;
class PQView;
class WindowMDIFrame;

class PQDocument {
public:
    // The answers of the save question.
    static constexpr int kAnswerYes = 6;
    static constexpr int kAnswerNo = 7;
    static constexpr int kAnswerCancel = 2;
    // The first redraw pass draws every view.
    static constexpr int32_t kRedrawAllOnStart = 4;
    // At most this many changed packages are named in the save question.
    static constexpr int kListedPackages = 9;

    PQDocument();
    // Deletes every view (each leaves the list itself), then the overlay batch.
    virtual ~PQDocument();
    PQDocument(const PQDocument&) = delete;
    PQDocument& operator=(const PQDocument&) = delete;

    // Shows the changed packages (nine at most) and asks whether to save: Yes, No or Cancel.
    // With nothing changed and the modified flag clear it asks nothing and answers No.
    virtual int QuerySave();
    // Makes a view for the rectangle inside the frame; none is appended when none is made.
    virtual PQView* CreateView(const plat::WinRect& rect, WindowMDIFrame* frame) = 0;
    // Draws the current view.
    virtual void DrawView() = 0;
    virtual void AfterDrawViews() {}

    PQView* NewView(const plat::WinRect& rect, WindowMDIFrame* frame);
    // Takes the first entry holding the view out of the list; nothing when it is absent.
    void RemoveView(PQView* view);
    // The first view whose window has the handle, or none.
    PQView* FindView(plat::WindowHandle handle) const;
    // Draws the views that need it (every view while the redraw-all value is set).
    void UpdateViews();

    const std::list<PQView*>& GetViews() const { return m_Views; }
    int32_t GetRedrawAll() const { return m_RedrawAll; }
    void SetRedrawAll(int32_t value) { m_RedrawAll = value; }
    bool IsModified() const { return m_Modified != 0; }
    void SetModified(bool modified) { m_Modified = modified ? 1 : 0; }
    OverlayBatch* GetOverlayBatch() const { return m_OverlayBatch; }

private:
    std::list<PQView*> m_Views;  // owned, in creation order
    int32_t m_RedrawAll = kRedrawAllOnStart;
    uint8_t m_Modified = 0;
    OverlayBatch* m_OverlayBatch;  // owned
};

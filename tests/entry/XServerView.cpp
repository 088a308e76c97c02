/*
 * Asks an X server about its windows and pointer over a connection of its own. Open must succeed
 * first: until then ShownWindows gives an empty list and PointerFree false, just as when nothing
 * is shown or the pointer is held.
 */
#include "tests/entry/XServerView.h"

#include <X11/Xlib.h>

namespace {

Display* Of(void* display) { return static_cast<Display*>(display); }

}  // namespace

XServerView::~XServerView() {
    if (m_Display) XCloseDisplay(Of(m_Display));
}

bool XServerView::Open() {
    // A failed attempt leaves the member null, so Open can be called again.
    if (!m_Display) m_Display = XOpenDisplay(m_Name.c_str());
    return m_Display != nullptr;
}

std::vector<XServerView::Shown> XServerView::ShownWindows() const {
    std::vector<Shown> shown;
    Display* display = Of(m_Display);
    if (!display) return shown;
    const Window root = DefaultRootWindow(display);
    Window rootOut = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootOut, &parent, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
        Shown w;
        Window child = 0;
        // The window's inner corner, inside any border, to match a width and height that leave the
        // border out.
        XTranslateCoordinates(display, children[i], root, 0, 0, &w.x, &w.y, &child);
        w.width = a.width;
        w.height = a.height;
        shown.push_back(w);
    }
    if (children) XFree(children);
    return shown;
}

bool XServerView::PointerFree() const {
    Display* display = Of(m_Display);
    if (!display) return false;
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess) XUngrabPointer(display, CurrentTime);
    // The ungrab is only buffered; without this the pointer could stay taken after the return.
    XSync(display, False);
    return result == GrabSuccess;
}

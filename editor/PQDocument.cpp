/*
 * Manages the views of one document and its save question. Views join the list through NewView and
 * leave through RemoveView; UpdateViews walks it to redraw those flagged. QuerySave combines the
 * document's own modified flag with the package manager's list of changed names.
 */
#include "editor/PQDocument.h"

#include <string>
#include <vector>

#include "editor/PQView.h"
#include "game/objects/PackageManager.h"
#include "platform/os/Os.h"
#include "render/overlays/Overlay.h"

namespace {

constexpr const char* kSaveTitle = "Save Document - GLOBALS WILL NOT BE SAVED!";
constexpr const char* kSaveHeading = "Document has changed.\nChanged package list is:\n";
constexpr const char* kTooManyPackages = "... plus more, full list is too large to display\n";

}  // namespace

PQDocument::PQDocument() : m_OverlayBatch(new OverlayBatch) {}

PQDocument::~PQDocument() {
    // Each view takes itself out of the list as it goes.
    while (!m_Views.empty()) {
        // The front is read afresh on each pass, since deleting a view changes the list.
        PQView* view = m_Views.front();
        delete view;
        // A view made elsewhere whose destructor did not find this document leaves no entry.
        if (!m_Views.empty() && m_Views.front() == view) m_Views.pop_front();
    }
    m_OverlayBatch->Release();
    delete m_OverlayBatch;
}

int PQDocument::QuerySave() {
    std::vector<std::string> changed;
    PackageManager::Instance().CollectChangedPackageNames(changed);
    std::string text = kSaveHeading;
    int counter = 0;
    bool tooMany = false;
    for (const std::string& name : changed) {
        // Counted before the test: nine names are all listed, and a tenth is left out and brings
        // the closing note instead.
        if (++counter > kListedPackages) {
            tooMany = true;
            break;
        }
        text += name + "\n";
    }
    if (tooMany) text += kTooManyPackages;
    // Either condition is enough to ask: a modified document with no changed package shows the
    // heading with no names under it.
    if (m_Modified == 0 && changed.empty()) return kAnswerNo;
    return plat::AskYesNoCancel(kSaveTitle, text);
}

PQView* PQDocument::NewView(const plat::WinRect& rect, WindowMDIFrame* frame) {
    PQView* view = CreateView(rect, frame);
    if (view) m_Views.push_back(view);
    return view;
}

void PQDocument::RemoveView(PQView* view) {
    for (auto it = m_Views.begin(); it != m_Views.end(); ++it) {
        if (*it == view) {
            m_Views.erase(it);
            return;
        }
    }
}

PQView* PQDocument::FindView(plat::WindowHandle handle) const {
    for (PQView* view : m_Views)
        if (view->GetHandle() == handle) return view;
    return nullptr;
}

void PQDocument::UpdateViews() {
    for (PQView* view : m_Views) {
        if (!view->NeedsRedraw() && m_RedrawAll == 0) continue;
        // Cleared before drawing, so a redraw requested while DrawView runs is kept for the next
        // pass.
        view->SetNeedsRedraw(false);
        // DrawView takes no view, so the one to draw must be made current first.
        view->MakeCurrent();
        DrawView();
    }
    // Any nonzero value lasts for one pass: the starting 4 forces one full redraw, not four.
    m_RedrawAll = 0;
    AfterDrawViews();
}

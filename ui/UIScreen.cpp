/*
 * Keeps a menu screen's widgets in one ordered list and passes each update, draw or fade along it.
 * The list holds raw pointers: AddWidget takes ownership and DeleteWidgets ends it, while the
 * version line is only borrowed, put in by Enter and taken out by Leave or the destructor. A count
 * of live screens decides when that shared line is made and deleted. The toggled list and
 * selectedWidget point at the same widgets, so they are cleared together with them.
 */
#include "ui/UIScreen.h"

#include <algorithm>

#include "platform/os/Os.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidget.h"
#include "ui/UIWidgetText.h"

namespace {

// The screens alive, and the version line they share while any is.
int s_ScreenCount = 0;
// Belongs to no single screen: the constructor that finds the count at 0 makes it, and the
// destructor that brings the count back to 0 deletes it.
UIWidgetStaticText* s_VersionLine = nullptr;

void ResetInput() {
    if (UIInput* input = UIManager::Instance().GetInput()) input->Reset();
}

// A bar or badge of the atlas covering the rectangle.
std::unique_ptr<UIWidgetTexturedQuad> AtlasQuad(int32_t id, float x0, float y0, float x1, float y1,
                                                const int32_t (&atlas)[4], float shade) {
    auto widget = std::make_unique<UIWidgetTexturedQuad>(id);
    UIQuad& quad = widget->GetQuad();
    quad.SetAtlasRect(atlas);
    quad.SetRect(x0, y0, x1, y1, 0.0f);
    // One shade for all three channels: 1 is white, 0 is black. Alpha is 1 either way.
    quad.SetColour(shade, shade, shade, 1.0f);
    return widget;
}

}  // namespace

UIScreen::UIScreen(int32_t screenId) : id(screenId) {
    if (s_ScreenCount == 0) {
        s_VersionLine = new UIWidgetStaticText(kVersionLineId, plat::NarrowToWide1252(uihost::VersionString()),
                                               kVersionFlags);
        s_VersionLine->text.SetPosition(kVersionX, kVersionY, 0.0f);
        s_VersionLine->text.scale = kVersionScale;
        s_VersionLine->FinishSetup();
    }
    ++s_ScreenCount;
}

UIScreen::~UIScreen() {
    toggled.clear();
    // A screen deleted while current (at the end of the run) never deletes the shared line.
    if (s_VersionLine) RemoveWidget(s_VersionLine);
    // Runs while s_VersionLine is still set, because DeleteWidgets recognises the shared line by
    // comparing with that pointer.
    DeleteWidgets();
    if (--s_ScreenCount == 0) {
        delete s_VersionLine;
        s_VersionLine = nullptr;
    }
}

UIWidgetStaticText* UIScreen::GetVersionLine() {
    return s_VersionLine;
}

int32_t UIScreen::Update() {
    // Cleared before the pass and not after it, as a tooltip set by a widget during the pass has
    // to last until Draw reads it.
    tooltip = nullptr;
    for (UIWidget* widget : widgets) {
        if (!widget->visible) continue;
        if (const int32_t result = widget->Update()) return result;
    }
    return 0;
}

void UIScreen::Draw() {
    // No visibility test here, unlike in Update: hidden widgets get the call too.
    for (UIWidget* widget : widgets) widget->Draw();
    UIManager& ui = UIManager::Instance();
    // No help line during the fades.
    if (tooltip && ui.GetState() == UIManager::kStateActive) {
        tooltipText.SetText(*tooltip);
        // The queue is given the address of a member, which stays valid after this call; a local
        // would not.
        ui.QueueText(&tooltipText, false);
    }
}

bool UIScreen::TransitionIn() {
    ResetInput();
    bool done = true;
    // FadeIn stands to the left of && so that it runs for every widget. With done first, one
    // unfinished widget would stop the fades of all those after it. An empty list is done at once.
    for (UIWidget* widget : widgets) done = widget->FadeIn() && done;
    return done;
}

bool UIScreen::TransitionOut() {
    ResetInput();
    bool done = true;
    // The same order as in TransitionIn, for the same reason.
    for (UIWidget* widget : widgets) done = widget->FadeOut() && done;
    return done;
}

void UIScreen::Enter() {
    ResetInput();
    UIManager::Instance().showLevelBehind = false;
    // Leave takes the line out again, so pairing each Enter with a Leave keeps it in the list only
    // once.
    if (s_VersionLine) widgets.push_back(s_VersionLine);
    tooltipText = TextElement();
    tooltipText.Init(std::wstring(), kTooltipX, kTooltipY, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, kTooltipScale, kTooltipFlags);
}

void UIScreen::Leave() {
    if (s_VersionLine) RemoveWidget(s_VersionLine);
    UIManager::Instance().PlayTransitionSound();
    toggled.clear();
    DeleteWidgets();
    // The string may have belonged to a widget that has just been deleted.
    tooltip = nullptr;
}

UIWidget* UIScreen::AddWidget(std::unique_ptr<UIWidget> widget, bool front, bool toggle) {
    if (!widget) return nullptr;
    UIWidget* kept = widget.release();
    if (front)
        widgets.push_front(kept);
    else
        widgets.push_back(kept);
    if (toggle) {
        kept->visible = false;
        toggled.push_back(kept);
    }
    return kept;
}

void UIScreen::RemoveWidget(UIWidget* widget) {
    if (!widget) return;
    const int32_t widgetId = widget->GetId();
    // Compares ids and not pointers, so ids have to be unique within the list for the entry taken
    // out to be the argument itself. No match changes nothing.
    const auto found =
        std::find_if(widgets.begin(), widgets.end(), [widgetId](const UIWidget* w) { return w->GetId() == widgetId; });
    if (found != widgets.end()) widgets.erase(found);
}

// Leaves the lists empty, so the destructor can call it again after Leave without deleting
// anything twice.
void UIScreen::DeleteWidgets() {
    for (UIWidget* widget : widgets)
        if (widget != s_VersionLine) delete widget;
    widgets.clear();
    toggled.clear();
    selectedWidget = nullptr;
}

UIWidget* UIScreen::FindWidget(int32_t widgetId) const {
    for (UIWidget* widget : widgets)
        if (widget->GetId() == widgetId) return widget;
    return nullptr;
}

void UIScreen::SetAllWidgetsEnabled(bool enabled) {
    for (UIWidget* widget : widgets) widget->SetDisabled(!enabled);
}

void UIScreen::SetAllWidgetsVisible(bool shown) {
    // Includes the version line while it is listed; that object is shared, so the change is not
    // confined to this screen.
    for (UIWidget* widget : widgets) widget->visible = shown;
}

void UIScreen::SetToggledWidgetsVisible(bool shown) {
    // The disabled test holds for hiding as well: a disabled widget that is showing stays shown.
    for (UIWidget* widget : toggled)
        if (!widget->disabled) widget->visible = shown;
}

// With every piece asked for and the counter at 10, the title gets 10, the header 11, the footer
// 12, the shadow 13 and the badge 14, and the counter ends at 15. Pieces left out use no number.
void UIScreen::AddScreenDecor(int32_t& counter, const std::wstring* title, bool badge, bool header, bool footer,
                              bool toggle) {
    const auto add = [&](std::unique_ptr<UIWidget> widget) {
        widget->FinishSetup();
        AddWidget(std::move(widget), false, toggle);
    };
    if (title) {
        auto text = std::make_unique<UIWidgetStaticText>(counter++, *title, kTitleFlags);
        text->firstFont = true;
        text->text.SetPosition(kTitleX, kTitleY, 0.0f);
        text->text.SetColour(1.0f, 1.0f, 1.0f, 0.0f);
        text->text.scale = 1.0f;
        add(std::move(text));
    }
    // The bars reach 2 units past the edges of the 1024 x 768 space, so the half-unit shift of
    // stored positions uncovers no edge.
    if (header) add(AtlasQuad(counter++, -2.0f, -2.0f, 1026.0f, 111.0f, kHeaderAtlas, 1.0f));
    if (footer) add(AtlasQuad(counter++, -2.0f, 693.0f, 1026.0f, 770.0f, kFooterAtlas, 1.0f));
    if (badge) {
        const float right = kBadgeLeft + kBadgeWidth, bottom = kBadgeTop + kBadgeHeight;
        // The shadow is the badge's own picture in black, one unit right and down: (81, 21) to
        // (337, 85) against (80, 20) to (336, 84). It is added first, so it comes before the badge
        // in the list.
        add(AtlasQuad(counter++, kBadgeLeft + 1.0f, kBadgeTop + 1.0f, right + 1.0f, bottom + 1.0f, kBadgeAtlas, 0.0f));
        add(AtlasQuad(counter++, kBadgeLeft, kBadgeTop, right, bottom, kBadgeAtlas, 1.0f));
    }
}

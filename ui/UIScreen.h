// UIScreen: the base of every menu screen, a list of widgets driven by the interface manager
// through one visit: Enter builds the widgets, TransitionIn fades them in (every frame until it
// answers true), Update runs them every frame and answers the id of the screen to go to (0:
// stay), TransitionOut fades them out, and Leave deletes them. The manager makes every screen
// once and keeps it for the whole run, so a screen rebuilds its widgets at each visit; state that
// must outlive a visit is kept in the screen's own members.
//
// Every screen shares the furniture: the title, the header and footer bars and the badge
// (AddScreenDecor), the help line of the highlighted widget (tooltip) and the program's version
// line in the lower left corner, one widget shared by all screens, made with the first screen and
// deleted with the last.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "render/screen/TextElement.h"

class UIWidget;
class UIWidgetStaticText;

class UIScreen {
public:
    // The version line's id, which the backdrop shares.
    static constexpr int32_t kVersionLineId = 305419896;
    // Screens below this id (the start, briefing, difficulty and score screens) are never pushed
    // on the back history.
    static constexpr int32_t kFirstRememberedScreen = 7;

    // Furniture: positions in interface units, atlas rectangles as (left, top, width, height).
    static constexpr float kTitleX = 930.0f, kTitleY = 45.0f;
    static constexpr uint32_t kTitleFlags = 20;  // right-aligned to x, centred on y
    static constexpr float kTooltipX = 910.0f, kTooltipY = 680.0f, kTooltipScale = 0.5f;
    static constexpr uint32_t kTooltipFlags = 84;  // right-aligned, centred on y, shadowed
    static constexpr float kVersionX = 50.0f, kVersionY = 680.0f, kVersionScale = 0.5f;
    static constexpr uint32_t kVersionFlags = 82;  // centred both ways, shadowed
    static constexpr int32_t kHeaderAtlas[4] = {0, 64, 1024, 111};
    static constexpr int32_t kFooterAtlas[4] = {0, 175, 1024, 75};
    static constexpr int32_t kBadgeAtlas[4] = {0, 320, 254, 62};
    static constexpr float kBadgeLeft = 80.0f, kBadgeTop = 20.0f, kBadgeWidth = 256.0f, kBadgeHeight = 64.0f;

    explicit UIScreen(int32_t id);
    virtual ~UIScreen();
    UIScreen(const UIScreen&) = delete;
    UIScreen& operator=(const UIScreen&) = delete;

    // Called once, right after the manager makes the screen.
    virtual bool Init() { return true; }
    // Clears the help line, then updates every visible widget in list order; the first non-zero
    // result ends the pass and is the screen's result.
    virtual int32_t Update();
    // Draws every widget in list order, then the help line (only while the screen is active).
    virtual void Draw();
    // One frame of the fades: every widget fades (hidden ones too); true once all are done. The
    // input of the frame is dropped.
    virtual bool TransitionIn();
    virtual bool TransitionOut();
    // The base drops the input, stops showing the level behind, adds the version line and
    // resets the help line; a screen calls it first, then makes its widgets.
    virtual void Enter();
    // The base plays the transition sound and deletes the widgets (the version line survives).
    virtual void Leave();
    // The answer of the modal dialog the screen opened; the base ignores it.
    virtual void OnDialogResult(int32_t result) { (void)result; }

    int32_t GetId() const { return id; }
    // The screen owns the widget from now on: at the back of the list, or at its front. A
    // toggled widget starts hidden and joins the group SetToggledWidgetsVisible shows.
    UIWidget* AddWidget(std::unique_ptr<UIWidget> widget, bool front = false, bool toggled = false);
    // The same, answering the widget as its own kind.
    template <class W>
    W* Add(std::unique_ptr<W> widget, bool front = false, bool toggled = false) {
        W* kept = widget.get();
        AddWidget(std::move(widget), front, toggled);
        return kept;
    }
    // Takes the first widget of the given one's id out of the list, without deleting it.
    void RemoveWidget(UIWidget* widget);
    void DeleteWidgets();
    // The first widget of that id, or none.
    UIWidget* FindWidget(int32_t widgetId) const;
    void SetAllWidgetsEnabled(bool enabled);
    void SetAllWidgetsVisible(bool shown);
    // Every toggled widget that is not disabled.
    void SetToggledWidgetsVisible(bool shown);
    void ClearToggledList() { toggled.clear(); }
    // Up to six widgets of the furniture, numbered from the counter on (which ends past them):
    // the title (when given), the header bar, the footer bar, the badge's shadow and the badge.
    void AddScreenDecor(int32_t& counter, const std::wstring* title, bool badge, bool header, bool footer,
                        bool toggled = false);

    const std::list<UIWidget*>& GetWidgets() const { return widgets; }
    const std::list<UIWidget*>& GetToggled() const { return toggled; }
    const TextElement& GetTooltipText() const { return tooltipText; }
    // The version line all screens share; none once the last screen has gone.
    static UIWidgetStaticText* GetVersionLine();

    // A widget a concrete screen may remember; cleared with the widgets.
    UIWidget* selectedWidget = nullptr;
    // The help line to show this frame; set by the highlighted widget, cleared every update.
    const std::wstring* tooltip = nullptr;
    // The manager draws the pointer over this screen; the menus' music plays while it is
    // current; the front end's backdrop movie plays and shows behind it.
    bool showCursor = true;
    bool playMusic = true;
    bool showVideo = false;

protected:
    int32_t id;
    std::list<UIWidget*> widgets;  // owned, but for the version line
    std::list<UIWidget*> toggled;  // also in widgets
    TextElement tooltipText;
};

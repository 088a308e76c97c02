// UIScreen: the base of every menu screen, a list of widgets driven by the interface manager
// through one visit: Enter builds the widgets, TransitionIn fades them in (every frame until it
// answers true), Update runs them every frame and answers the id of the screen to go to (0:
// stay), TransitionOut fades them out, and Leave deletes them. The manager makes every screen
// once and keeps it for the whole run, so a screen rebuilds its widgets at each visit.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

class UIWidget;

class UIScreen {
public:
    explicit UIScreen(int32_t id);
    virtual ~UIScreen();
    UIScreen(const UIScreen&) = delete;
    UIScreen& operator=(const UIScreen&) = delete;

    // Called once, right after the manager makes the screen.
    virtual bool Init() { return true; }
    // Updates every visible widget in list order; the first non-zero result ends the pass and
    // is the screen's result.
    virtual int32_t Update();
    // Draws every widget in list order.
    virtual void Draw();
    // One frame of the fades: every widget fades (hidden ones too); true once all are done. The
    // input of the frame is dropped.
    virtual bool TransitionIn();
    virtual bool TransitionOut();
    // The base drops the input and stops showing the running game under the screen; a screen
    // calls it first, then makes its widgets.
    virtual void Enter();
    // Deletes the widgets.
    virtual void Leave();

    int32_t GetId() const { return m_Id; }
    // The screen owns the widget from now on: at the back of the list, or at its front.
    void AddWidget(std::unique_ptr<UIWidget> widget, bool front = false);
    // The first widget of that id, or none.
    UIWidget* FindWidget(int32_t id) const;
    void DeleteWidgets();
    const std::list<std::unique_ptr<UIWidget>>& GetWidgets() const { return m_Widgets; }

    // The manager draws the pointer over this screen; the menus' music plays while it is
    // current; the front end's backdrop movie shows behind it.
    bool showCursor = true;
    bool playMusic = true;
    bool showVideo = false;

private:
    int32_t m_Id;
    std::list<std::unique_ptr<UIWidget>> m_Widgets;
};

// The loading screens shown while a level loads: the menus' own screen and the one of the
// playable levels. Loaders move them through the application's loading progress, which writes
// the two process-wide values below; a screen shows min(position × 100 / total, cap) percent.
#pragma once

#include <cstdint>

class GameSession;

// The loading position, in units of the screen's total, and the loading cap, a percentage.
uint32_t& LoadingPosition();
int32_t& LoadingCap();

class UILoadingScreenBase {
public:
    // Units in which a screen counts its progress.
    static constexpr uint32_t kDefaultTotal = 1000;

    virtual ~UILoadingScreenBase() = default;
    UILoadingScreenBase(const UILoadingScreenBase&) = delete;
    UILoadingScreenBase& operator=(const UILoadingScreenBase&) = delete;

    uint32_t GetTotal() const { return m_Total; }
    // The percentage the screen shows now.
    int32_t GetShownPercent() const;
    // Draws the screen again with the current position.
    virtual void Redraw();
    unsigned GetRedrawCount() const { return m_Redraws; }
    int32_t GetLastDrawnPercent() const { return m_LastDrawn; }

protected:
    UILoadingScreenBase(GameSession* session, uint32_t total);

    GameSession* m_Session;  // not owned; the screen dies before its session
    uint32_t m_Total;
    unsigned m_Redraws = 0;
    int32_t m_LastDrawn = 0;
};

// The menus' level's loading screen.
class UILoadingScreen : public UILoadingScreenBase {
public:
    UILoadingScreen(GameSession* session, int style, uint32_t total = kDefaultTotal)
        : UILoadingScreenBase(session, total), m_Style(style) {}
    int GetStyle() const { return m_Style; }

private:
    int m_Style;
};

// The loading screen of a playable level.
class UILoadingScreenKYE : public UILoadingScreenBase {
public:
    explicit UILoadingScreenKYE(GameSession* session, uint32_t total = kDefaultTotal)
        : UILoadingScreenBase(session, total) {}
};

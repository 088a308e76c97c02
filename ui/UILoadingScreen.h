// Loading screens: while a level loads, or the renderer rebuilds its resources, the main loop
// does not run and the menus cannot draw; a loading screen draws and presents whole frames of its
// own each time the loader reports progress (Tick), at most ten a second.
//
//   UILoadingScreen     a full-screen picture with a status line: the menus' level ("load01.dds"
//                       and "Loading" with 0 to 3 dots), or, in resource-reload mode, the front
//                       end's backdrop with "please wait - N%"
//   UILoadingScreenKYE  a level's own loading picture, a bar growing along the bottom edge and
//                       the level's title with "Retrieving" and 0 to 3 dots
//
// The progress they show is shared by the program: LoadingTicks is the position, counted by the
// ticks of a resource reload or set by the level loader's stage reports (which redraw without
// counting), LoadingCap limits the percentage, and a screen shows
// min(ticks x 100 / its tick budget, cap) percent. The pictures are 4:3 in the top three quarters
// of a square texture; the level screen's bar shows the bottom quarter. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class RenFont;
class RenVertexBuffer;
class TextElement;
class TextureHandle;
class WallTimer;

// The progress reports counted since the loading screen was made.
uint32_t& LoadingTicks();
// The highest percentage shown (the application sets it).
uint32_t& LoadingCap();
// Restarted by every loading screen; measures the time between ticks.
WallTimer& LoadingTickTimer();
inline constexpr float kLoadingBarFullWidth = 1024.0f;

class UIBaseLoadingScreen {
public:
    // A budget of 0 counts as 1.
    explicit UIBaseLoadingScreen(uint32_t tickBudget);
    virtual ~UIBaseLoadingScreen();
    UIBaseLoadingScreen(const UIBaseLoadingScreen&) = delete;
    UIBaseLoadingScreen& operator=(const UIBaseLoadingScreen&) = delete;

    // One progress step of a resource reload: counts it, and draws a whole frame once a tenth of
    // a second has gathered since the last.
    virtual void Tick() = 0;
    // A level loader's report: one whole frame now, with the progress where the application put
    // it; nothing is counted.
    virtual void Redraw() { Draw(); }
    // A level loader's step report: as Redraw, but drawn only once a tenth of a second has
    // gathered since the last report, as the reload's ticks are. A level reports every resource,
    // and a frame presented for each made a load on a real display last many times as long.
    void RedrawPaced() {
        if (DrawDue(TimeSinceLast())) Redraw();
    }
    virtual void LoadResources() = 0;
    virtual void ReleaseResources() = 0;
    // One whole frame, presented.
    virtual void Draw() = 0;

    uint32_t GetTickBudget() const { return m_TickBudget; }
    // The percentage shown now: ticks x 100 (in 64 bits) / budget, at most the cap.
    uint32_t GetPercent() const;
    unsigned GetDrawCount() const { return m_Draws; }

    // The picture quad's buffers, shared by both kinds (made by LoadResources).
    static RenVertexBuffer* GetPictureVertices();

protected:
    // Step 1 of a tick: the time since the last, and the count.
    float CountTick();
    // The time since the last tick or paced report, counting nothing.
    float TimeSinceLast();
    // The last step: true (and the gathered time cleared) when a draw is due.
    bool DrawDue(float seconds);
    // The ticks cleared and the tick timer restarted, as a screen is made: its pace, which
    // starts at zero, then measures from now (the time the timer had run before, for an earlier
    // screen, is not this screen's).
    void RestartTickTimer();
    void MakePictureQuad();
    void ReleasePictureQuad();
    // Clear, scene, picture quad with its texture, then the status line in the second UI font
    // (when text and font exist), end of scene and present; the bar between them when given.
    void DrawFrame(TextureHandle* picture, RenVertexBuffer* bar, TextElement* status);

    uint32_t m_TickBudget;
    float m_Accumulator = 0.0f;
    float m_LastTime = 0.0f;
    unsigned m_Draws = 0;
};

class UILoadingScreen : public UIBaseLoadingScreen {
public:
    static constexpr const char* kPictureName = "load01.dds";
    static constexpr const char* kBackdropName = "bdrop_generic.dds";

    UILoadingScreen(uint32_t tickBudget, bool resourceLoadMode);
    ~UILoadingScreen() override;

    void Tick() override;
    void LoadResources() override;
    void ReleaseResources() override;
    void Draw() override;

    bool IsResourceLoadMode() const { return m_ResourceLoadMode; }
    TextureHandle* GetPicture() const { return m_Picture.get(); }
    TextElement* GetText() const { return m_Text.get(); }
    // The dots of the next status line, 0 to 3, shared by every screen of this kind.
    static int GetDotCount();

private:
    std::unique_ptr<TextureHandle> m_Picture;
    std::unique_ptr<TextElement> m_Text;
    bool m_ResourceLoadMode;
};

class UILoadingScreenKYE : public UIBaseLoadingScreen {
public:
    // The picture is a full path (the level's "InterMissionImage1" in the localised loading
    // folder); the title is the level's display title, shown before the status text when not
    // empty.
    UILoadingScreenKYE(uint32_t tickBudget, const std::string& picture, const std::wstring& title);
    ~UILoadingScreenKYE() override;

    void Tick() override;
    // The picture moves on past half way, as with a tick.
    void Redraw() override;
    void LoadResources() override;
    void ReleaseResources() override;
    void Draw() override;
    // The next picture of the list, when there is one, in place of the present one.
    void NextPicture();

    TextureHandle* GetPicture() const { return m_Picture.get(); }
    TextElement* GetText() const { return m_Text.get(); }
    size_t GetPicturesLeft() const { return m_PictureNames.size(); }
    // The bar's width as last drawn.
    float GetBarWidth() const { return m_BarWidth; }
    unsigned GetPictureCount() const { return m_PicturesLoaded; }

private:
    std::unique_ptr<TextureHandle> m_Picture;
    std::unique_ptr<TextElement> m_Text;
    std::unique_ptr<RenVertexBuffer> m_Bar;
    std::list<std::string> m_PictureNames;
    std::wstring m_Title;
    int m_Dots = 0;
    float m_BarWidth = 0.0f;
    unsigned m_PicturesLoaded = 0;
};

// Debug and console text drawn with a device font in back-buffer pixels (not in the virtual
// screen). The console, the audio status line and the session's statistics make OverlayTexts;
// the session draws every registered text of the OverlayTextManager once per frame, in list
// order. Fonts are sized for the display mode in force and are released and re-created around
// every device reset. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "platform/gfx/Gfx.h"

class OverlayTextManager;

// The design size of the default debug font; the console also uses it as its line height.
inline constexpr int OverlayTextSize = 16;

class OverlayFont {
public:
    // Height designSize, width designSize / 2, the weight; a face name of 32 characters or more
    // becomes "Arial". Joins the manager's font list and creates its font.
    OverlayFont(int designSize, const std::string& faceName, int weight);
    ~OverlayFont();
    OverlayFont(const OverlayFont&) = delete;
    OverlayFont& operator=(const OverlayFont&) = delete;

    // Sizes the font for the current display mode (design size at 768 pixels high) and
    // creates it again; the creation result (negative on failure, the font then being null).
    gfx::Result Recreate();
    void Release();

    gfx::Font* GetFont() const { return m_Font.Get(); }
    const gfx::FontDesc& GetDescription() const { return m_Description; }
    int GetDesignSize() const { return m_DesignSize; }

private:
    gfx::Ref<gfx::Font> m_Font;
    gfx::FontDesc m_Description;
    int m_DesignSize;
};

class OverlayText {
public:
    static constexpr uint32_t kDefaultFormat = 0x125;  // centred, vertically centred, one line, not clipped

    // Empty, white, invisible, at 0,0,0,0, in the manager's default font.
    explicit OverlayText(bool registered);
    OverlayText(const std::string& text, int left, int top, int right, int bottom, uint32_t colour, OverlayFont* font,
                bool registered);
    OverlayText(const std::wstring& text, int left, int top, int right, int bottom, uint32_t colour,
                OverlayFont* font, bool registered);
    virtual ~OverlayText();
    OverlayText(const OverlayText&) = delete;
    OverlayText& operator=(const OverlayText&) = delete;

    // Narrow texts travel through the system code page.
    void SetText(const std::string& text);
    std::string GetText() const;
    const std::wstring& GetWideText() const { return m_Text; }

    // Draws the text when visible; a bottom above the top is swapped (and stays swapped). A
    // font that has gone, or whose device font failed, draws nothing.
    void Draw();

    bool IsRegistered() const { return m_Registered; }

    // Set directly by the owners.
    OverlayFont* font = nullptr;
    bool visible = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    uint32_t colour = 0xFFFFFFFF;
    uint32_t format = kDefaultFormat;

private:
    friend class OverlayTextManager;
    void Register(bool registered);

    std::wstring m_Text;
    bool m_Registered = false;
};

class OverlayTextManager {
public:
    static OverlayTextManager& Instance();
    static OverlayTextManager* Existing();
    // Deletes the manager and its default font; the lists are emptied, the texts and other
    // fonts are left to their owners (and no longer registered).
    static void Destroy();

    // OverlayFont(OverlayTextSize, "Arial", 400), made on first use.
    OverlayFont* DefaultFont();
    void ReleaseFonts();
    void RecreateFonts();

    // Newest first.
    const std::list<OverlayText*>& GetTexts() const { return m_Texts; }
    const std::list<OverlayFont*>& GetFonts() const { return m_Fonts; }
    bool HoldsFont(const OverlayFont* font) const;

private:
    friend class OverlayText;
    friend class OverlayFont;
    OverlayTextManager();
    ~OverlayTextManager();

    std::list<OverlayText*> m_Texts;
    std::list<OverlayFont*> m_Fonts;
    OverlayFont* m_DefaultFont = nullptr;
};

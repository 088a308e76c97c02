// HUDManager: the head-up display, made on first use. This slice keeps the HUD switch, the
// status line, the last session message, the per-frame run of the effect list, the marker
// slots, the HUD-wide opacity factors and the calls the application makes around a level.
#pragma once

#include <memory>
#include <string>

#include "core/ProgramSingleton.h"

class HudTextElement;
class RenFont;

class HUDManager : public ProgramSingleton<HUDManager> {
public:
    HUDManager(const HUDManager&) = delete;
    HUDManager& operator=(const HUDManager&) = delete;

    // Shows or hides the HUD; a fade step of 0 switches at once.
    void SetEnabled(bool show, float fadeStep, float value);
    bool IsEnabled() const { return m_Enabled; }

    void SetStatusLine(bool show, const std::wstring& text) {
        m_StatusLineShown = show;
        m_StatusLine = text;
    }
    bool IsStatusLineShown() const { return m_StatusLineShown; }

    struct SessionMessage {
        std::wstring text;
        int red = 0, green = 0, blue = 0, alpha = 0;
        double value = 0.0;
    };
    // Shows a message in the session's text box.
    void AddSessionMessage(const std::wstring& text, int red, int green, int blue, int alpha,
                           double value);
    const SessionMessage& GetLastSessionMessage() const { return m_LastMessage; }
    unsigned GetSessionMessageCount() const { return m_MessageCount; }

    // The HUD text of a key; until the HUD string table is bound, "[" + key + "]".
    std::wstring GetText(const std::string& key) const;

    void UpdateEffectList() { ++m_EffectListUpdates; }

    // ---- Opacity ---------------------------------------------------------------------------
    // The HUD-wide opacity factors, from the current profile: a crosshair sprite's alpha is
    // multiplied by CrosshairAlphaModifier, every other sprite's by AlphaModifier. A value from
    // a profile file is kept within 0 to 1 (not a number gives 1), so no sprite turns brighter
    // than drawn.
    static void SetAlphaModifier(float value) { AlphaModifier = ClampModifier(value); }
    static void SetCrosshairAlphaModifier(float value) {
        CrosshairAlphaModifier = ClampModifier(value);
    }
    static float GetAlphaModifier() { return AlphaModifier; }
    static float GetCrosshairAlphaModifier() { return CrosshairAlphaModifier; }

    // ---- What the application drives ----------------------------------------------------
    static constexpr int kMarkerSlots = 8;
    // Binds the HUD's string table.
    void LoadStringTable() { m_StringTableBound = true; }
    void CreateMarkers() { m_MarkerSlots = kMarkerSlots; }
    void DeleteMarkers() { m_MarkerSlots = 0; }
    int GetMarkerSlotCount() const { return m_MarkerSlots; }
    // The HUD's font files, in the user-interface folder.
    static constexpr const char* kFontTexture = "font02.dds";
    static constexpr const char* kFontWidths = "font02.dat";
    // At level start: the font, then the elements.
    void LoadFont();
    void CreateElements();
    bool AreElementsMade() const { return m_ElementsMade; }
    // At level end.
    void ReleaseElements();
    void ReleaseDeviceResources();
    RenFont* GetFont() const { return m_Font.get(); }
    // The per-frame update for one player (its number, from 1): the texts take the status line
    // and the last session message.
    void Update(int playerNumber);
    // The HUD's text pass, after its update: every shown text in one batch of the HUD font, each
    // text's alpha multiplied by AlphaModifier. Nothing while the HUD is off.
    void Draw();
    // The texts: the status line and the last session message.
    HudTextElement* GetStatusText() const { return m_StatusText.get(); }
    HudTextElement* GetMessageText() const { return m_MessageText.get(); }
    unsigned GetDrawCount() const { return m_DrawCount; }
    int GetLastUpdatedPlayer() const { return m_LastUpdatedPlayer; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }
    unsigned GetEffectListUpdateCount() const { return m_EffectListUpdates; }

    // Frees and hides every objective marker.
    void HideAllMarkers() { ++m_MarkerHideCount; }
    unsigned GetMarkerHideCount() const { return m_MarkerHideCount; }
    void SetBannerVisible(bool visible) { m_BannerVisible = visible; }
    bool IsBannerVisible() const { return m_BannerVisible; }

private:
    friend class ProgramSingleton<HUDManager>;
    HUDManager();
    ~HUDManager();

    static float ClampModifier(float value) {
        if (!(value >= 0.0f)) return value < 0.0f ? 0.0f : 1.0f;
        return value > 1.0f ? 1.0f : value;
    }
    static inline float AlphaModifier = 1.0f;
    static inline float CrosshairAlphaModifier = 1.0f;

    bool m_Enabled = true;
    bool m_StatusLineShown = false;
    std::wstring m_StatusLine;
    SessionMessage m_LastMessage;
    unsigned m_MessageCount = 0;
    unsigned m_EffectListUpdates = 0;
    unsigned m_MarkerHideCount = 0;
    bool m_BannerVisible = false;
    bool m_StringTableBound = false;
    int m_MarkerSlots = 0;
    std::unique_ptr<RenFont> m_Font;
    std::unique_ptr<HudTextElement> m_StatusText;
    std::unique_ptr<HudTextElement> m_MessageText;
    unsigned m_DrawCount = 0;
    bool m_ElementsMade = false;
    int m_LastUpdatedPlayer = 0;
    unsigned m_UpdateCount = 0;
};

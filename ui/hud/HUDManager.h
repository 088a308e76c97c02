// HUDManager: the head-up display, made on first use. This slice keeps the HUD switch, the
// status line, the status box of session messages, the user-information box, the use icon, the
// HUD string table, the per-frame run of the effect list, the marker slots, the HUD-wide opacity
// factors and the calls the application makes around a level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ProgramSingleton.h"
#include "core/Timer.h"

class HudTextElement;
class RenFont;
class ResourceStringTable;
class TextBoxSubtitles;
class TextBoxUserInfo;
class TextLine;
template <class T>
class ResourcePtr;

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
    // Shows a message in the status box (the latest only) for `value` seconds; kept as the last
    // message too.
    void AddSessionMessage(const std::wstring& text, int red, int green, int blue, int alpha,
                           double value);
    const SessionMessage& GetLastSessionMessage() const { return m_LastMessage; }
    unsigned GetSessionMessageCount() const { return m_MessageCount; }

    // ---- Speech ------------------------------------------------------------------------------
    // A spoken line's caption into the subtitle box (the speech queue calls this only while the
    // "Subtitles" setting is on).
    void AddSubtitle(const TextLine& line);
    // The caption box shows exactly the most recent spoken line, held until the next replaces
    // it (drawn under the objectives panel).
    void ShowCaption(const TextLine& line);
    TextBoxSubtitles* GetSubtitleBox() const { return m_SubtitleBox.get(); }
    TextBoxSubtitles* GetCaptionBox() const { return m_CaptionBox.get(); }
    static constexpr int32_t kSpeechBoxRect[4] = {225, 500, 870, 660};
    static constexpr float kSpeechBoxScale = 0.6f;
    // ---- Indicators and text boxes fed by game code ---------------------------------------
    // Shows or hides the use icon. Shown, it is drawn by the next pass and hidden again after
    // it: whoever wants it shown says so every frame.
    void SetUseIconVisible(bool visible) { m_UseIconVisible = visible; }
    bool IsUseIconVisible() const { return m_UseIconVisible; }
    unsigned GetUseIconDrawCount() const { return m_UseIconDraws; }
    // Adds the line to the user-information box (the player's items, weapons and usable
    // objects); nothing while the level's elements do not exist.
    void SetUserInfoText(const TextLine& line);
    TextBoxUserInfo* GetUserInfoBox() const { return m_UserInfoBox.get(); }
    // Where the user-information box stands, and its text scale.
    static constexpr int32_t kUserInfoBoxRect[4] = {153, 430, 870, 652};
    static constexpr float kUserInfoBoxScale = 0.6f;

    // The HUD text of a key from the HUD string table; "[" + key + "]" while no table is bound
    // or when the table lacks the key.
    std::wstring GetText(const std::string& key) const;
    // The bound table while it lives, else null.
    ResourceStringTable* GetStringTable() const;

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
    // The script that defines the HUD's string table, in the global scripts folder, and the
    // table's object name.
    static constexpr const char* kStringTableScript = "Global_HUDStringTable.resources";
    static constexpr const char* kStringTableName = "HUDStringTable";
    // Reads kStringTableScript from the folder (a full path ending in a separator) when the file
    // is there, then holds the object kStringTableName when it is a string table other than
    // the one held. A missing script or object keeps what was held.
    void LoadStringTable(const std::string& scriptsFolder);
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
    // The per-frame update for one player (its number, from 1), timed by the HUD's own clock:
    // the bars' edge stacks start again, the status line takes its text, the status box ages
    // its line by the seconds since the previous update, and so does the user-information box
    // while the HUD is on.
    void Update(int playerNumber);
    void Update(int playerNumber, float frameSeconds);
    // The HUD's pass, after its update. While the HUD is on: the screen-element state
    // (HUDDrawState.h), then every shown text in one batch of the HUD font, each text's alpha
    // multiplied by AlphaModifier, the use icon when shown, and the user-information box. Then
    // the status box, whether the HUD is on or not. The use icon is hidden after every pass.
    void Draw();
    // The status line, and the box that shows the session's messages.
    HudTextElement* GetStatusText() const { return m_StatusText.get(); }
    TextBoxUserInfo* GetStatusBox() const { return m_StatusBox.get(); }
    // Where the status box stands, and its text scale.
    static constexpr int32_t kStatusBoxRect[4] = {409, 19, 665, 38};
    static constexpr float kStatusBoxScale = 0.5f;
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
    std::unique_ptr<ResourcePtr<ResourceStringTable>> m_StringTable;
    int m_MarkerSlots = 0;
    std::unique_ptr<RenFont> m_Font;
    std::unique_ptr<HudTextElement> m_StatusText;
    std::unique_ptr<TextBoxUserInfo> m_StatusBox;
    std::unique_ptr<TextBoxSubtitles> m_SubtitleBox;
    std::unique_ptr<TextBoxSubtitles> m_CaptionBox;
    std::unique_ptr<TextBoxUserInfo> m_UserInfoBox;
    bool m_UseIconVisible = false;
    unsigned m_UseIconDraws = 0;
    Timer m_Clock;
    long double m_LastUpdateTime = 0.0L;
    unsigned m_DrawCount = 0;
    bool m_ElementsMade = false;
    int m_LastUpdatedPlayer = 0;
    unsigned m_UpdateCount = 0;
};

// The HUD text of a key (HUDManager::GetText); "[" + key + "]" before the HUD exists.
std::wstring GetHUDText(const std::string& key);

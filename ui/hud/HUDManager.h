// HUDManager: the one owner of everything drawn over the scene during play, made on first use.
// It hands out screen sprites of one atlas ("hud\hud.tga"), text elements and two-part meters and
// keeps every live one in its draw lists; it builds the level's fixed elements (corner frames,
// radar, use icon, chat line, banner, objective timer, pickup icons, the markers' overlays, the
// upload bar, weapon name, status line, level-attack texts, six text boxes and the zoom effect)
// and releases them at the level's end; and once a frame it updates and draws the whole HUD in
// one pass timed by its own clock, so its animations run while the game is paused.
//
// The pass: with the "HUD" setting 0, the HUD disabled, the menus up or the console open only the
// subtitle and status boxes update and draw. Otherwise the effects run, the pickup notices, the
// radar, the weapon name and the markers follow, the fade moves, the sprites are drawn in as few
// indexed draws as their texture and blend changes allow (at most 63 quads a draw), then every
// shown text in one batch of the HUD font, then the text boxes.
//
// Every element belongs to the HUD; whoever asked for one keeps a plain pointer and gives it back
// through the matching Destroy operation. An element given back twice, or after ReleaseElements
// has deleted it, is ignored. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/InternedName.h"
#include "core/PQEnumTable.h"
#include "core/ProgramSingleton.h"
#include "core/Timer.h"
#include "platform/math/MathTypes.h"

class HUDBar;
class HUDEffect;
class HUDEffectZoom;
class HudTextElement;
class MultiplayerGame;
struct PlayerSlot;
class ObjectiveMarker;
struct HUDPlayerView;
class PQVariableSet;
class PostProcessEffect;
class Player;
class RenFont;
class RenIndexBuffer;
class RenVertexBuffer;
class ResourceStringTable;
class ScreenSprite;
class TextBox;
class TextBoxMessages;
class TextBoxSubtitles;
class TextBoxUserInfo;
class TextLine;
template <class T>
class ResourcePtr;

// The upload bar's phases, with the HUD text each shows (none from MAXREALSTATES on).
enum eHUD_PROGRESS_STATE {
    HUD_PROGRESS_INITIALISE = 0,
    HUD_PROGRESS_MAIN = 1,
    HUD_PROGRESS_PAUSED = 2,
    HUD_PROGRESS_RESET = 3,
    HUD_PROGRESS_FINISHED = 4,
    HUD_PROGRESS_MAXREALSTATES = 5,
    HUD_PROGRESS_OFF = 6,
};
PQ_ENUM_TABLE(eHUD_PROGRESS_STATE);

// The level's fixed elements; all null outside a level.
struct HUDLevelElements {
    static constexpr int kPickupKinds = 12;
    // The six level-attack texts, in their order of creation.
    enum LevelAttackText { kScoreValue, kScoreLabel, kKillsValue, kKillsLabel, kTimeValue, kTimeLabel, kLevelAttackTexts };

    ScreenSprite* topRightFrame = nullptr;
    ScreenSprite* topLeftFrame = nullptr;
    ScreenSprite* scoreboardBackdrop = nullptr;
    ScreenSprite* useIcon = nullptr;
    ScreenSprite* chatBar = nullptr;
    ScreenSprite* bannerIcon = nullptr;
    ScreenSprite* radar = nullptr;
    std::array<ScreenSprite*, kPickupKinds> pickupA{};  // shown with a count
    std::array<ScreenSprite*, kPickupKinds> pickupB{};  // shown without
    HUDBar* progressBar = nullptr;
    HudTextElement* chatLine = nullptr;
    HudTextElement* bannerText = nullptr;
    HudTextElement* timeRemaining = nullptr;
    HudTextElement* objectiveTimer = nullptr;
    HudTextElement* progressText = nullptr;
    HudTextElement* weaponName = nullptr;
    std::array<HudTextElement*, kLevelAttackTexts> levelAttack{};  // level attack only
    HudTextElement* statusLine = nullptr;
    HudTextElement* targetPlayerName = nullptr;
    TextBoxUserInfo* userInfoBox = nullptr;
    TextBoxUserInfo* statusBox = nullptr;
    TextBoxMessages* messagesBox = nullptr;
    TextBoxSubtitles* networkBox = nullptr;
    TextBoxSubtitles* subtitleBox = nullptr;
    TextBoxSubtitles* captionBox = nullptr;
    HUDEffectZoom* zoom = nullptr;

    bool operator==(const HUDLevelElements&) const = default;
};

class HUDManager : public ProgramSingleton<HUDManager> {
public:
    static constexpr int kMarkerSlots = 8;
    static constexpr uint32_t kQuadCapacity = 128;
    static constexpr uint32_t kSpriteVertices = 384;
    // The atlas of every HUD sprite, in the user-interface folder, and the HUD's font there.
    static constexpr const char* kAtlasName = "hud\\hud.tga";
    static constexpr const char* kFontTexture = "font02.dds";
    static constexpr const char* kFontWidths = "font02.dat";
    // The script of the HUD's string table, in the global scripts folder, and its object.
    static constexpr const char* kStringTableScript = "Global_HUDStringTable.resources";
    static constexpr const char* kStringTableName = "HUDStringTable";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_HUDManager";
    // Where the two columns of entity health bars start each frame.
    static constexpr float kBarStackStart = 364.0f;
    // A pickup notice's time on screen, in seconds of game time.
    static constexpr double kPickupNoticeSeconds = 4.0;
    static constexpr float kWeaponNameSeconds = 2.0f;

    HUDManager(const HUDManager&) = delete;
    HUDManager& operator=(const HUDManager&) = delete;

    // ---- Around the run and each level -------------------------------------------------------
    // Reads the table's script from the folder (a full path ending in a separator) when it is
    // there and holds the object kStringTableName when it is a string table other than the one
    // held. A missing script or object keeps what was held.
    void LoadStringTable(const std::string& scriptsFolder);
    ResourceStringTable* GetStringTable() const;
    // The eight free marker slots, without overlays / deleted.
    void CreateMarkers();
    void DeleteMarkers();
    // The sprite buffers (once) and the font.
    void LoadFont();
    void CreateLevelElements();
    void ReleaseElements();
    // The effect lists emptied, the font and the sprite buffers deleted.
    void ReleaseDeviceResources();
    const HUDLevelElements& GetElements() const { return m_Elements; }
    RenFont* GetFont() const { return m_Font.get(); }

    // ---- Each frame ----------------------------------------------------------------------------
    // The pass, timed by the HUD's clock, for the local player (or none).
    void Update(Player* player);
    // The same with the seconds since the previous pass given.
    void Update(Player* player, float frameStep);
    // Draws what the last pass drew once more, updating nothing (the tiled screenshot draws the
    // frame again for each of its tiles).
    void Redraw();
    float GetFrameStep() const { return m_FrameStep; }
    // How many indexed draws the last pass's sprites took.
    uint32_t GetLastSpriteDraws() const { return m_LastSpriteDraws; }
    // The quads the last draw wrote.
    RenVertexBuffer* GetSpriteVertices() const { return m_SpriteVertices.get(); }

    // ---- Elements ----------------------------------------------------------------------------
    // A shown sprite of the atlas, centred on its position, white, at scale 1; first or last to
    // be drawn.
    ScreenSprite* CreateSprite(bool atFront);
    // A shown, empty text.
    HudTextElement* CreateTextElement(bool atFront);
    // A bar of two new sprites, the background drawn first.
    HUDBar* CreateMeter();
    void DestroySprite(ScreenSprite* sprite);
    void DestroyTextElement(HudTextElement* text);
    // The bar and both its sprites.
    void DestroyMeter(HUDBar* meter);
    const std::list<ScreenSprite*>& GetSprites() const { return m_Sprites; }
    const std::list<HudTextElement*>& GetTexts() const { return m_Texts; }
    bool OwnsSprite(const ScreenSprite* sprite) const;
    // Whether the meter was handed out by this manager and not given back.
    bool OwnsMeter(const HUDBar* meter) const { return m_Meters.count(const_cast<HUDBar*>(meter)) != 0; }
    bool OwnsText(const HudTextElement* text) const;

    // ---- Showing and fading ------------------------------------------------------------------
    // With fade, the whole HUD fades by step a second from 0 when enabling (from 1 when
    // disabling, which hides it at once all the same).
    void SetEnabled(bool enabled, bool fade, float step);
    bool IsEnabled() const { return m_Enabled; }
    static bool IsFading() { return ms_bHUDDoFade; }
    static float GetFadeModifier() { return ms_fHUDFadeModifier; }
    static float GetFadeStep() { return ms_fHUDFadeStep; }
    // The profile's opacity factors: a crosshair sprite's alpha is multiplied by the crosshair
    // factor, every other sprite's by the HUD factor. A value from a profile file is kept within
    // 0 to 1 (not a number gives 1), so no sprite turns brighter than drawn.
    static void SetHUDAlphaModifier(float value) { ms_fHUDAlphaModifier = ClampModifier(value); }
    static void SetCrosshairAlphaModifier(float value) { ms_fCrosshairAlphaModifier = ClampModifier(value); }
    static float GetHUDAlphaModifier() { return ms_fHUDAlphaModifier; }
    static float GetCrosshairAlphaModifier() { return ms_fCrosshairAlphaModifier; }

    // ---- Saved state ("QUICKSAVE_HUDManager" in the given set) -----------------------------
    // Adds the group with its seven variables (replacing one there).
    void DeclareVariables(PQVariableSet* owner);
    // The current values into the group's variables.
    void WriteVariables(PQVariableSet* owner);
    // The values back: the enabled flag, then the progress state and value and the objective
    // timer through their setters, then the fade.
    void ReadVariables(PQVariableSet* owner);

    // ---- Indicators --------------------------------------------------------------------------
    // The new-objective banner; showing starts the icon shrinking from 2.5 times its size for
    // 1.5 s and blinking every 0.1 s for 10 s.
    void SetBannerVisible(bool visible);
    bool IsBannerVisible() const;
    // Drawn by the next pass only: whoever wants it shown says so every frame.
    void SetUseIconVisible(bool visible);
    bool IsUseIconVisible() const;
    void SetChatLineVisible(bool visible);
    // A name (not null) shows opaque for two seconds from now, then fades within a tenth.
    void ShowWeaponName(const wchar_t* name);
    void UpdateWeaponName(bool shown);
    void SetProgressState(int state);
    int GetProgressState() const { return m_ProgressState; }
    // Negative (or not a number) hides the bar and its text; otherwise the bar shows the value
    // as its fraction.
    void SetProgressValue(float value);
    float GetProgressValue() const { return m_ProgressValue; }
    void ShowObjectiveTimer(bool show);
    bool IsObjectiveTimerShown() const { return m_bShowObjectiveTimer; }
    // Minutes, seconds and hundredths; below 30 s the text turns red and white every 0.1 s of
    // the HUD's clock.
    void SetObjectiveTimer(double seconds);
    void SetStatusLine(bool show, const std::wstring& text);
    // The name of the multiplayer player of that id under the crosshair, in its team's colour.
    void ShowTargetPlayerName(int playerId);
    void SetScore(int score);
    void SetKillCount(int kills);
    // "+points" at the score, and where the current camera sees the position when that is on
    // the screen; each rises, grows and fades out over half a second.
    void AddScorePopup(int points, const Vec3& worldPosition);
    const std::list<HudTextElement*>& GetScorePopups() const { return m_ScorePopups; }
    void UpdateLevelAttack();

    // ---- Text boxes and the objectives panel --------------------------------------------------
    void SetUserInfoText(const TextLine& line);
    // The session's notices (screenshots, quick save and load), drawn even with the HUD off.
    void AddSessionMessage(const TextLine& line);
    void AddSessionMessage(const std::wstring& text, int red, int green, int blue, int alpha, double seconds);
    void AddTextMessage(const TextLine& line);
    void AddNetworkMessage(const TextLine& line);
    // Nothing in the demonstration build.
    void AddSubtitle(const TextLine& line);
    // Exactly the latest spoken line, held until the next (nothing in the demonstration build).
    void ShowCaption(const TextLine& line);
    void ClearTextBoxes();
    // Builds the list of the mission's objectives (not in a multiplayer game other than a
    // co-operative one), or takes it down.
    void ShowObjectivesPanel(bool show);
    bool IsObjectivesPanelShown() const { return m_ObjectivesPanelShown; }
    const std::vector<HudTextElement*>& GetPanelTexts() const { return m_PanelTexts; }
    const std::vector<ScreenSprite*>& GetPanelBullets() const { return m_PanelBullets; }

    // ---- The multiplayer scoreboard and chat line ----------------------------------------------
    // The board over the game view, one row per player by score (a team game in two blocks of
    // its sides' colours, the local player yellow); rebuilt once a second while shown. Showing
    // needs a running network game.
    void ShowScoreboard(bool show);
    bool IsScoreboardShown() const { return m_ScoreboardShown; }
    void BuildScoreboard(float top);
    void BuildTeamScoreboard(float top);
    const std::vector<HudTextElement*>& GetScoreboardTexts() const { return m_BoardTexts; }
    const std::vector<ScreenSprite*>& GetScoreboardSprites() const { return m_BoardSprites; }
    // The in-use slots of the game in the board's order: score, highest first, then fewer
    // deaths, then the lower id (byDeaths false: equal scores keep id order); team -1: every
    // team.
    static std::vector<const PlayerSlot*> ScoreboardOrder(MultiplayerGame& game, int team, bool byDeaths);
    static constexpr float kScoreboardTop = 50.0f, kCoopScoreboardTop = 460.8f;
    static constexpr float kScoreboardRefresh = 1.0f;

    // The chat line as the player types: reads this frame's keys into the message (at most
    // kChatLength characters), shows it after the prefix with a blinking cursor, and answers true
    // when typing has ended (Enter keeps the message for the caller to send, Escape empties it;
    // without a keyboard at once, empty).
    bool UpdateChatInput(std::wstring& message, const std::wstring* prefix);
    static void AppendChatText(std::wstring& message, const std::wstring& addition);
    static void EraseChatChar(std::wstring& message);
    static bool IsChatCursorShown();
    static void ResetChatCursor();
    static constexpr size_t kChatLength = 60;
    static constexpr float kChatBlink = 0.25f;

    // ---- Markers, radar and pickup notices ---------------------------------------------------
    // The first free slot, placed and shown (its blip only with the radar); -1 when all eight
    // are in use.
    int AddMarker(const Vec3& position, const Vec3& offset);
    // Both do nothing for an index outside 0 to 7 or of a free slot.
    void MoveMarker(int index, const Vec3& position, const Vec3& offset);
    void RemoveMarker(int index);
    // Frees and hides every slot; the marker count stays as it was.
    void HideAllMarkers();
    ObjectiveMarker* GetMarker(int index) const;
    int GetMarkerCount() const { return ms_MarkerCount; }
    void SetRadarVisible(bool visible);
    bool IsRadarVisible() const { return m_RadarVisible; }
    // Kinds 0 to 6 are the seven ammunition types, 7 to 11 pickup items; another kind does
    // nothing. A kind on screen already sums the amount and starts its four seconds again.
    void AddPickupNotice(int kind, int amount);
    // The two icons of a kind 0 to 11; another kind leaves both unchanged.
    void GetPickupIcons(int kind, ScreenSprite*& iconA, ScreenSprite*& iconB) const;
    struct PickupNotice {
        int kind = 0;
        ScreenSprite* iconA = nullptr;
        ScreenSprite* iconB = nullptr;
        HudTextElement* countText = nullptr;
        int amount = 0;
        double timeLeft = 0.0;
    };
    const std::list<PickupNotice>& GetPickupNotices() const { return m_PickupNotices; }

    // ---- Effects -----------------------------------------------------------------------------
    // For this frame only; applied in submission order after the effects have run.
    void AddPostProcessEffect(PostProcessEffect* effect);
    // Runs every effect (an inactive one leaves the list), then applies and empties the
    // submitted list.
    void UpdateEffects();
    // Runs every effect's step outside the frame's draw (an inactive one leaves the list); what
    // they submit is not kept, since the draw runs them again and submits for itself.
    void UpdateEffectList();
    // Runs from the next frame on, the HUD's until it is done (or the device's resources go).
    void AddEffect(std::unique_ptr<HUDEffect> effect);
    size_t GetEffectCount() const { return m_Effects.size(); }
    unsigned GetEffectUpdateCount() const { return m_EffectUpdates; }

private:
    friend class ProgramSingleton<HUDManager>;
    HUDManager();
    ~HUDManager();

    void RunEffects();

    static float ClampModifier(float value) {
        if (!(value >= 0.0f)) return value < 0.0f ? 0.0f : 1.0f;
        return value > 1.0f ? 1.0f : value;
    }
    bool HUDShown() const;
    // The subtitles' box placed and drawn; `step` ages its lines by the pass's step.
    void UpdateSubtitleBox(bool step);
    // The sprites, texts and message boxes of a HUD that is shown.
    void DrawShownElements();
    void UpdatePickupNotices();
    void UpdateMarkers(const HUDPlayerView& player);
    void DrawSprites();
    void DrawTexts();
    void HideUseIcon();
    HudTextElement* LevelText(const std::wstring& text, float x, float y, float r, float g, float b, float a,
                              float scale, uint32_t flags, bool shown);
    ScreenSprite* LevelSprite(int32_t fx, int32_t fy, int32_t fw, int32_t fh, float w, float h, float x, float y,
                              uint32_t anchor, bool shown, bool atFront = false);
    void ClosePanel();
    void DeleteElements();

    // The class-wide values.
    static inline bool ms_bHUDDoFade = false;
    static inline float ms_fHUDFadeModifier = 1.0f;
    static inline float ms_fHUDFadeStep = 1.0f;
    static inline float ms_fHUDAlphaModifier = 1.0f;
    static inline float ms_fCrosshairAlphaModifier = 1.0f;
    static inline int ms_MarkerCount = 0;
    static inline float ms_ObjectiveTimerBlink = 0.0f;

    Timer m_Clock;
    float m_FrameStep = 0.0f;
    long double m_LastTime = 0.0L;
    std::unique_ptr<RenFont> m_Font;
    std::unique_ptr<RenVertexBuffer> m_SpriteVertices;
    std::unique_ptr<RenIndexBuffer> m_SpriteIndices;
    bool m_Enabled = false;
    // The use icon was among what the last pass drew (the pass hides it once drawn).
    bool m_UseIconDrawn = false;

    std::list<ScreenSprite*> m_Sprites;
    std::list<HudTextElement*> m_Texts;
    std::unordered_map<const ScreenSprite*, std::list<ScreenSprite*>::iterator> m_SpritePlaces;
    std::unordered_map<const HudTextElement*, std::list<HudTextElement*>::iterator> m_TextPlaces;
    std::unordered_set<HUDBar*> m_Meters;

    HUDLevelElements m_Elements;
    std::vector<std::unique_ptr<TextBox>> m_TextBoxes;
    std::vector<std::unique_ptr<ObjectiveMarker>> m_Markers;
    bool m_RadarVisible = true;
    bool m_ObjectivesPanelShown = false;
    std::vector<HudTextElement*> m_PanelTexts;
    std::vector<ScreenSprite*> m_PanelBullets;
    bool m_ScoreboardShown = false;
    float m_ScoreboardTimer = 0.0f;
    std::vector<HudTextElement*> m_BoardTexts;
    std::vector<ScreenSprite*> m_BoardSprites;
    HudTextElement* m_TeamTotals[2] = {};
    std::list<PickupNotice> m_PickupNotices;
    std::list<HudTextElement*> m_ScorePopups;
    std::list<PostProcessEffect*> m_PostProcess;
    std::list<std::unique_ptr<HUDEffect>> m_Effects;
    unsigned m_EffectUpdates = 0;

    float m_ProgressValue = -1.0f;
    int m_ProgressState = HUD_PROGRESS_OFF;
    bool m_bShowObjectiveTimer = false;
    float m_WeaponNameTimeLeft = 0.0f;
    uint32_t m_LastSpriteDraws = 0;

    std::unique_ptr<ResourcePtr<ResourceStringTable>> m_StringTable;
};

// The HUD text of a key from the HUD string table: the table's text, or its not-found text for
// a key it lacks; an entry without text, or no table at all, gives "[" + key + "]" (the key cut
// to 253 characters).
std::wstring GetHUDText(const InternedName& key);

// The multiplayer scoreboard and the chat input line.
#include <algorithm>
#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "app/input/DirectInput.h"
#include "platform/os/Os.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "ui/UIHost.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDManager.h"

namespace {

// Builds the scoreboard as a set of text elements and sprites, and runs the chat line one call at
// a time. ShowScoreboard picks the layout by game type; the builders fetch their rows through
// ScoreboardOrder and write them through BoardWriter, which records what it makes so that closing
// the board can destroy it. The rows are a snapshot: new scores appear when the board is shown
// again. The chat line keeps its text with the caller, while the cursor's blink state is shared at
// file scope.
constexpr float kNameX = 296.0f, kScoreX = 512.0f, kDeathsX = 620.0f, kPingX = 728.0f;
constexpr uint32_t kNameFlags = 0x11, kScoreFlags = 0x12, kPingFlags = 0x14;
constexpr float kHeaderColour[4] = {0.71f, 0.79f, 0.83f, 1.0f};
constexpr float kHeaderScale = 0.5f, kRowScale = 0.6f, kTotalScale = 0.85f;
constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f}, kYellow[3] = {1.0f, 1.0f, 0.0f};
constexpr float kTeamColours[2][3] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
constexpr float kDefaultLine = 32.0f;

// A missing font, or one that reports no positive height, counts as 32 units a line, so the layout
// never collapses to zero spacing.
float LineHeight(const RenFont* font) {
    return font && font->GetLineHeight() > 0.0f ? font->GetLineHeight() : kDefaultLine;
}

// One cursor for the whole program rather than one per HUDManager; ResetChatCursor puts it back to
// shown with a full blink period ahead.
bool s_CursorShown = true;
float s_BlinkClock = 0.0f;

// The keys a chat line types, in the order it tries them: A to Z, 0 to 9, then . , '.
constexpr int kChatKeys[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                             0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
                             0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x34, 0x33, 0x28};
constexpr int kSpaceKey = 0x39, kBackspaceKey = 0x0E, kEnterKey = 0x1C, kEscapeKey = 0x01;

}  // namespace

// Collects the slots in use, ids counting from 1 up to and including kPlayerSlots, and sorts them
// by score, highest first. A negative team takes every side. With byDeaths, fewer deaths break a
// tie: ids 1 (5 points, 3 deaths), 2 (5, 1) and 3 (7, 4) come out as 3, 2, 1; without it, as 3, 1,
// 2.
std::vector<const PlayerSlot*> HUDManager::ScoreboardOrder(MultiplayerGame& game, int team, bool byDeaths) {
    std::vector<const PlayerSlot*> order;
    for (int32_t id = 1; id <= static_cast<int32_t>(MultiplayerGame::kPlayerSlots); ++id) {
        const PlayerSlot* slot = game.FindPlayerSlot(id);
        if (!slot || !(slot->flags & PlayerSlot::kInUse)) continue;
        if (team >= 0 && slot->team != team) continue;
        order.push_back(slot);
    }
    // The sort must be stable, because the comparison calls full ties equal and relies on the id
    // order in which the slots were collected.
    std::stable_sort(order.begin(), order.end(), [byDeaths](const PlayerSlot* a, const PlayerSlot* b) {
        if (a->score != b->score) return a->score > b->score;
        if (byDeaths && a->deaths != b->deaths) return a->deaths < b->deaths;
        return false;  // the walk's id order stands
    });
    return order;
}

void HUDManager::ShowScoreboard(bool show) {
    // Closing comes before the look for a running game, so the board can still be taken down once
    // the game has ended.
    if (!show) {
        if (m_Elements.scoreboardBackdrop) m_Elements.scoreboardBackdrop->SetShown(false);
        m_ScoreboardShown = false;
        for (HudTextElement* text : m_BoardTexts) DestroyTextElement(text);
        for (ScreenSprite* sprite : m_BoardSprites) DestroySprite(sprite);
        m_BoardTexts.clear();
        m_BoardSprites.clear();
        // The totals point at elements that m_BoardTexts held and the loop above has destroyed, so
        // they must not outlive them.
        m_TeamTotals[0] = m_TeamTotals[1] = nullptr;
        return;
    }
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return;
    // Showing a board that is already up rebuilds it. Without closing first, the new texts would
    // be added on top of the old ones.
    if (m_ScoreboardShown) ShowScoreboard(false);
    m_ScoreboardTimer = 0.0f;
    m_ScoreboardShown = true;
    ScreenSprite* backdrop = m_Elements.scoreboardBackdrop;
    switch (game->GetGameType()) {
        case MultiplayerGame::kDeathmatch:
            if (backdrop) backdrop->SetShown(true);
            BuildScoreboard(kScoreboardTop);
            break;
        case MultiplayerGame::kTeamDeathmatch:
            if (backdrop) backdrop->SetShown(true);
            BuildTeamScoreboard(kScoreboardTop);
            break;
        case MultiplayerGame::kCooperative:
            if (backdrop) backdrop->SetShown(true);
            BuildScoreboard(kCoopScoreboardTop);
            break;
        default:
            break;
    }
}

namespace {

// Makes the board's texts and records each in the list it was given, so that ShowScoreboard(false)
// finds them all. It holds references only and is meant to live no longer than one build.
struct BoardWriter {
    HUDManager& hud;
    std::vector<HudTextElement*>& texts;
    // Reads three floats from rgb and takes alpha separately, which is why the four-float header
    // colour and the three-float row colours both fit.
    HudTextElement* Text(const std::wstring& value, float x, float y, const float* rgb, float alpha, float scale,
                         uint32_t flags) {
        HudTextElement* element = hud.CreateTextElement(false);
        element->Init(value, x, y, 0.0f, rgb[0], rgb[1], rgb[2], alpha, scale, flags);
        element->SetShown(true);
        texts.push_back(element);
        return element;
    }
    void Headers(float y) {
        Text(GetHUDText("HUD_PLAYER_NAME"), kNameX, y, kHeaderColour, 1.0f, kHeaderScale, kNameFlags);
        Text(GetHUDText("HUD_SCORE"), kScoreX, y, kHeaderColour, 1.0f, kHeaderScale, kScoreFlags);
        Text(GetHUDText("HUD_DEATHS"), kDeathsX, y, kHeaderColour, 1.0f, kHeaderScale, kScoreFlags);
        Text(GetUIText("UI_MP_PING"), kPingX, y, kHeaderColour, 1.0f, kHeaderScale, kPingFlags);
    }
    void Row(const PlayerSlot& slot, float y, const float* rgb) {
        Text(plat::NarrowToWide1252(slot.name), kNameX, y, rgb, 1.0f, kRowScale, kNameFlags);
        Text(std::to_wstring(slot.score), kScoreX, y, rgb, 1.0f, kRowScale, kScoreFlags);
        Text(std::to_wstring(slot.deaths), kDeathsX, y, rgb, 1.0f, kRowScale, kScoreFlags);
        Text(std::to_wstring(slot.ping), kPingX, y, rgb, 1.0f, kRowScale, kPingFlags);
    }
};

float UILineHeight() {
    const UIManager* ui = UIManager::FindInstance();
    return LineHeight(ui ? ui->GetFont(UIManager::kFirstFont) : nullptr);
}

}  // namespace

// Lays out a single list of all players, then sizes the backdrop to what was written. With both
// line heights at 32 and three players, the headers stand at top + 16, the rows at top + 48, 64
// and 80, and the backdrop becomes 96 high. Without a backdrop or a running game nothing is built.
void HUDManager::BuildScoreboard(float top) {
    ScreenSprite* backdrop = m_Elements.scoreboardBackdrop;
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!backdrop || !game) return;
    const float h = LineHeight(m_Font.get()), u = UILineHeight();
    BoardWriter board{*this, m_BoardTexts};
    float y = top + h / 2.0f;
    board.Headers(y);
    y += h;
    const int32_t local = game->GetLocalPlayerNumber();
    for (const PlayerSlot* slot : ScoreboardOrder(*game, -1, true)) {
        board.Row(*slot, y, slot->playerId == local ? kYellow : kWhite);
        y += u / 2.0f;
    }
    backdrop->SetPosition(512.0f, top, 0.0f);
    backdrop->width = 512.0f;
    backdrop->height = y - top;
}

// Puts the two sides' totals at the top, each over a coloured box, then the headers and the rows
// of team 0 followed by those of team 1. A player whose team is neither 0 nor 1 is not listed or
// counted.
void HUDManager::BuildTeamScoreboard(float top) {
    ScreenSprite* backdrop = m_Elements.scoreboardBackdrop;
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!backdrop || !game) return;
    const float h = LineHeight(m_Font.get()), u = UILineHeight();
    BoardWriter board{*this, m_BoardTexts};
    float y = top + h / 2.0f;
    board.Text(GetHUDText("HUD_SCORE"), kScoreX, y, kHeaderColour, 1.0f, kHeaderScale, kScoreFlags);
    y += h / 2.0f;
    board.Text(L"-", kScoreX, y, kHeaderColour, 1.0f, kHeaderScale, kScoreFlags);
    // The totals stand above the rows but are summed from them, so they start as 0 and get their
    // numbers after the rows are written.
    m_TeamTotals[0] = board.Text(L"0", 472.0f, y, kWhite, 1.0f, kTotalScale, kPingFlags);
    m_TeamTotals[1] = board.Text(L"0", 552.0f, y, kWhite, 1.0f, kTotalScale, kNameFlags);
    // The sides' boxes behind the totals, reaching out to the board's outer columns.
    const float half = kTotalScale * h / 2.0f;
    // Left and right ends of each box: 296 to 477 and 547 to 728, so both are 181 wide and each
    // runs 5 units past its total towards the middle.
    const float boxes[2][2] = {{kNameX, 472.0f + 5.0f}, {552.0f - 5.0f, kPingX}};
    for (int team = 0; team < 2; ++team) {
        ScreenSprite* box = CreateSprite(false);
        box->SetFrame(0, 258, 2, 28, 28);
        box->width = boxes[team][1] - boxes[team][0];
        // The box is the total's scaled line less 2 units at top and bottom. At a line height of
        // 32, half is 13.6 and the box 23.2 high, starting 11.6 above y; the max keeps a tiny font
        // from giving a negative height.
        box->height = std::max(0.0f, 2.0f * half - 4.0f);
        box->SetModeBits(team == 0 ? (ScreenSprite::kAnchorRight | ScreenSprite::kAnchorTop)
                                   : (ScreenSprite::kAnchorLeft | ScreenSprite::kAnchorTop));
        // Each box is placed by its inner edge, 477 for team 0 and 547 for team 1, matching the
        // right and left anchors set above.
        box->SetPosition(team == 0 ? boxes[0][1] : boxes[1][0], y - half + 2.0f, 0.0f);
        box->SetColour(kTeamColours[team][0], kTeamColours[team][1], kTeamColours[team][2], 1.0f);
        box->SetShown(true);
        m_BoardSprites.push_back(box);
    }
    y += h;
    board.Headers(y);
    y += h / 2.0f;
    const int32_t local = game->GetLocalPlayerNumber();
    int32_t totals[2] = {0, 0};
    for (int team = 0; team < 2; ++team) {
        for (const PlayerSlot* slot : ScoreboardOrder(*game, team, false)) {
            board.Row(*slot, y, slot->playerId == local ? kYellow : kTeamColours[team]);
            totals[team] += slot->score;
            y += u / 2.0f;
        }
        // Half a line of space follows each side, even one without players.
        y += u / 2.0f;
    }
    m_TeamTotals[0]->SetNumber(totals[0]);
    m_TeamTotals[1]->SetNumber(totals[1]);
    backdrop->SetPosition(512.0f, top, 0.0f);
    backdrop->width = 512.0f;
    backdrop->height = y - top;
}

// ---- The chat line ------------------------------------------------------------------------------

bool HUDManager::IsChatCursorShown() { return s_CursorShown; }

void HUDManager::ResetChatCursor() {
    s_CursorShown = true;
    s_BlinkClock = 0.0f;
}

// Cuts the addition to the room left: with three places free, a five-character addition leaves its
// first three. A full message stays as it is.
void HUDManager::AppendChatText(std::wstring& message, const std::wstring& addition) {
    if (message.size() < kChatLength) message += addition.substr(0, kChatLength - message.size());
}

void HUDManager::EraseChatChar(std::wstring& message) {
    if (!message.empty()) message.pop_back();
}

// Returns true when the line is finished and false while typing goes on. Enter leaves the message
// as typed; Escape, or having no keyboard, empties it, so an empty message means there is nothing
// to send.
bool HUDManager::UpdateChatInput(std::wstring& message, const std::wstring* prefix) {
    DIDevice* keyboard = uihost::Keyboard();
    if (!keyboard) {
        message.clear();
        return true;
    }
    s_BlinkClock += m_FrameStep;
    // The clock restarts at zero instead of carrying the excess over, so a long frame flips the
    // cursor once at most.
    if (s_BlinkClock > kChatBlink) {
        s_CursorShown = !s_CursorShown;
        s_BlinkClock = 0.0f;
    }
    if (HudTextElement* line = m_Elements.chatLine)
        line->SetText((prefix ? *prefix : std::wstring()) + L" > " + message + (s_CursorShown ? L"_" : L""));
    bool edited = false;
    // One character key is taken per call, the first in table order: with A and B both pressed,
    // only A is typed. A key the device cannot name is passed over and the search goes on.
    for (int key : kChatKeys) {
        std::string name;
        if (keyboard->KeyPressed(key) && keyboard->GetKeyName(static_cast<uint32_t>(key), name)) {
            AppendChatText(message, plat::NarrowToWide1252(name));
            edited = true;
            break;
        }
    }
    // A space is refused on an empty message, so a line cannot begin with one. Space and backspace
    // both wait if a character key was taken in this call.
    if (!edited && keyboard->KeyPressed(kSpaceKey) && !message.empty()) {
        AppendChatText(message, L" ");
    } else if (!edited && keyboard->KeyPressed(kBackspaceKey)) {
        EraseChatChar(message);
    }
    // Checked after the typing keys, so a character pressed together with Enter still gets into
    // the message. It also comes before Escape: with both pressed, the text is kept.
    if (keyboard->KeyPressed(kEnterKey)) {
        keyboard->ClearState();
        return true;
    }
    if (keyboard->KeyPressed(kEscapeKey)) {
        message.clear();
        keyboard->ClearState();
        return true;
    }
    return false;
}

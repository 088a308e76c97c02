/*
 * Books a finished run and plays its results as a timed sequence. Enter works in a fixed order:
 * the run's figures go into the RegisterManager, UpdateRecords books a won run from them, the
 * widgets are built, and FillTexts reads the same figures back for display. TransitionIn and
 * TransitionOut fade the backdrop a step per call, while Update walks m_Reveal with m_Cursor and
 * m_RevealTimer. The widget pointers are borrowed from the widget list, so Forget drops them both
 * on entering and on leaving. The profile, level and record are looked up again for being alive in
 * the steps that follow Enter's own setup.
 */
#include "ui/screens/UIScreenLevelAttackScore.h"

#include <cmath>
#include <sstream>

#include "audio/MusicManager.h"
#include "core/ObjectRegistry.h"
#include "core/StringUtil.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "ai/RegisterManager.h"
#include "platform/os/Os.h"
#include "render/screen/RenFont.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIUnlockableExtra.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/screens/UIScreenSaveTexts.h"
#include "ui/widgets/UIWidgetStaticTextCounter.h"

// Static, so the count outlives the visit: Leave does not touch it, and Enter sets it back to 0
// before any booking. After a failed run it therefore stays 0.
int32_t UIScreenLevelAttackScore::s_Unlocked = 0;

namespace {

// Left-aligned, right-aligned, and right- and bottom-aligned; all shadowed.
constexpr uint32_t kLevelAttackScoreLeft = 0x49, kLevelAttackScoreRight = 0x4C, kLevelAttackScoreCorner = 0x64;
// Both columns keep the same distance from the middle at 512: labels end 20.48 to its left and
// values start 20.48 to its right.
constexpr float kLabelX = 491.52f, kValueX = 532.48f, kNameX = 512.0f;
constexpr float kRowScale = 0.65f;
constexpr float kBarGrey[3] = {0.355f, 0.395f, 0.415f};
constexpr int32_t kPlainAtlas[4] = {1, 1, 14, 14};
constexpr float kRevealSeconds = 1.0f;
// Has the value of UIScreenLevelAttackSelect::kScreenId and must follow it, since Continue hands
// it to StartLevel as the screen to open.
constexpr int32_t kLevelAttackList = 33;

// The order is shared by kLevelAttackScoreRows, the counts array in FillTexts, m_Values and
// m_Ends. A row moved or added here has to move in all of them, and kRowCount has to match.
enum Row { kBugsKilled, kBugScore, kTargetTime, kYourTime, kTimeBonus, kDifficulty, kDifficultyBonus, kTotal };
// `counter` decides which widget BuildScoreTable makes for the value: one that counts up to a
// number, or a plain text that FillTexts sets once.
struct RowLayout {
    float y;
    const char* label;
    bool counter;
};
// Rows of one group are 25 apart and groups 40 apart: 275 to 315, 365 to 405 and 430 to 470 are
// the breaks.
constexpr RowLayout kLevelAttackScoreRows[UIScreenLevelAttackScore::kRowCount] = {
    {250.0f, "UI_LEVELATTACK_LABELBUGSKILLED", true},     {275.0f, "UI_LEVELATTACK_LABELBUGSCORE", true},
    {315.0f, "UI_LEVELATTACK_LABELTARGETTIME", false},    {340.0f, "UI_LEVELATTACK_LABELYOURTIME", false},
    {365.0f, "UI_LEVELATTACK_LABELTIMEBONUS", true},      {405.0f, "UI_LEVELATTACK_LABELDIFFICULTYLEVEL", false},
    {430.0f, "UI_LEVELATTACK_LABELDIFFICULTYBONUS", true}, {470.0f, "UI_LEVELATTACK_LABELTOTALSCORE", true},
};

std::wstring HoursMinutesSeconds(float seconds) {
    std::wostringstream out;
    FormatHoursMinutesSeconds(out, seconds);
    return out.str();
}

// Half of a row's band: solid towards the gap in the middle, fading out towards its far end.
std::unique_ptr<UIWidgetTexturedQuad> MakeBar(int32_t id, float x0, float x1, float y, float h, bool fadesLeft) {
    auto bar = std::make_unique<UIWidgetTexturedQuad>(id);
    UIQuad& quad = bar->GetQuad();
    quad.SetAtlasRect(kPlainAtlas);
    quad.SetRect(x0, y - h, x1, y + h, 0.0f);
    for (int corner = 0; corner < 4; ++corner) {
        // Corners 0 and 3 are the left edge. With fadesLeft true those two get alpha 0 and the
        // right edge 1; with false the comparison turns round, so the left edge is solid and the
        // right one clear.
        const bool left = corner == 0 || corner == 3;
        quad.SetCornerColour(corner, kBarGrey[0], kBarGrey[1], kBarGrey[2], left == fadesLeft ? 0.0f : 1.0f);
    }
    bar->FinishSetup();
    return bar;
}

}  // namespace

UIScreenLevelAttackScore::UIScreenLevelAttackScore() : UIScreen(kScreenId) {}

// Drops borrowed pointers without deleting anything, because the widget list owns the widgets.
// m_Profile, m_Level and m_Record are kept; Enter overwrites them.
void UIScreenLevelAttackScore::Forget() {
    m_Continue = nullptr;
    m_Backdrop = nullptr;
    m_LevelName = m_PlayerName = nullptr;
    for (UIWidgetStaticText*& label : m_Labels) label = nullptr;
    for (UIWidget*& value : m_Values) value = nullptr;
    m_Messages.clear();
    m_Reveal.clear();
    m_Cursor = 0;
}

// The stored pointer may outlast its object, so it is used as a key for the registry and only the
// registry's answer is dereferenced.
PlayerProfile* UIScreenLevelAttackScore::LiveProfile() const {
    return ObjectRegistry::Instance().FindLiveAs<PlayerProfile>(m_Profile);
}

LevelRecord* UIScreenLevelAttackScore::LiveRecord() const {
    return ObjectRegistry::Instance().FindLiveAs<LevelRecord>(m_Record);
}

// Goes through all registered extras and tests each against the run. It changes the profile in
// memory but does not write it; UpdateRecords saves afterwards.
int32_t UIScreenLevelAttackScore::UnlockExtras(PlayerProfile& profile, int32_t levelId, int32_t difficulty,
                                                uint32_t levelScore) {
    int32_t added = 0;
    for (const UIUnlockableExtra* extra : UIManager::Instance().GetExtras()) {
        const int32_t unlocking = extra->GetUnlockingLevelId();
        // A negative unlocking level stands for any level. With levelId 4, extras for level 4 and
        // for -1 pass and one for level 7 is skipped; with levelId -1 (no live level) just the
        // negative ones pass.
        if (unlocking != levelId && unlocking >= 0) continue;
        bool earned = false;
        switch (extra->GetHow()) {
            case UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE:
                earned = true;
                break;
            case UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_EASY:
                earned = difficulty == 0;
                break;
            case UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_NORMAL:
                earned = difficulty == 1;
                break;
            case UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_HARD:
                earned = difficulty == 2;
                break;
            case UIUNLOCKABLE_UNLOCKBYLEVELATTACKSCORE:
                earned = levelScore >= static_cast<uint32_t>(extra->GetUnlockValue());
                break;
            default:
                break;
        }
        // An extra counts when UnlockItem returns true, so earning one is not enough to raise the
        // number shown to the player.
        if (earned && profile.UnlockItem(extra->GetExtraId())) ++added;
    }
    return added;
}

// Called for a won run, after SetLevelResult has filled the RegisterManager and before the table
// is built, because the message lines depend on the two "new" flags and s_Unlocked.
void UIScreenLevelAttackScore::UpdateRecords() {
    PlayerProfile* profile = LiveProfile();
    if (!profile) return;
    const RegisterManager& results = *RegisterManager::Instance();
    const uint32_t score = results.ComputeTotalScore(true);
    bool changed = false;
    // Without a record of the level there is no best to book; the extras are earned all the same.
    if (LevelRecord* record = LiveRecord()) {
        if (record->UpdateBestScore(static_cast<int32_t>(score))) {
            m_NewHighScore = true;
            changed = true;
        }
        const float time = results.GetTimePlayed();
        const float best = std::trunc(record->GetBestTime());
        // Compared before UpdateBestTime can replace the old best, and in whole seconds. With a
        // best of 125.8, a run of 125.2 truncates to 125 on both sides and announces nothing,
        // while 124.9 does; a best below one second truncates to 0 and counts as none yet.
        m_NewFastTime = std::trunc(time) < best || best == 0.0f;
        // The record gets the full time, not the truncated one, so it may change without the "new
        // fast time" line appearing.
        if (record->UpdateBestTime(time)) changed = true;
    }
    const GameInfo* level = uiscreens::LiveGameInfo(m_Level);
    s_Unlocked = UnlockExtras(*profile, level ? level->GetID() : -1, profile->GetDifficulty(), score);
    // The profile is written once, after scores, times and extras are all in it, and not at all
    // when nothing changed.
    if (s_Unlocked > 0 || changed) uiscreens::SaveProfile(profile);
}

void UIScreenLevelAttackScore::Enter() {
    Forget();
    m_Music.Stop();
    m_RevealSound.Stop();
    m_FadedIn = false;
    s_Unlocked = 0;
    m_Profile = uiscreens::CurrentProfile();
    m_Level = uiscreens::LiveGameInfo(CurrentGameInfo());
    const PlayerScore* score = m_Profile ? m_Profile->GetScore() : nullptr;
    // The level's directory name is the key of its record. Without a score or a level the record
    // stays null, and LiveRecord then gives UpdateRecords nothing to book into.
    m_Record = score && m_Level ? score->FindLevelRecord(m_Level->GetDirectory()) : nullptr;
    GameSession* session = GameSession::GetCurrent();
    m_NewHighScore = m_NewFastTime = false;

    RegisterManager& results = *RegisterManager::Instance();
    // Must come before GetModeWon, UpdateRecords and FillTexts, which all read these results.
    // Without a session the time and the par time are 0, and without a profile the difficulty is
    // 0.
    results.SetLevelResult(session ? static_cast<float>(session->GetClock().GetGameTime()) : 0.0f,
                           uiscreens::FirstPlayerHealth(), session ? session->GetLevelAttackParTime() : 0.0f,
                           m_Profile ? m_Profile->GetDifficulty() : 0);
    m_Success = results.GetModeWon();
    if (m_Success) UpdateRecords();

    UIScreen::Enter();
    UIManager& ui = UIManager::Instance();
    // The level stays drawn while the backdrop darkens over it.
    ui.showLevelBehind = true;
    ui.ClearScreenHistory();

    // Ids run on in building order. The backdrop is 1001 and the six heading texts 1002 to 1007;
    // after a failure the message is 1008 and Continue 1009, after a success the table starts at
    // 1008 and Continue follows its last message.
    int32_t id = 1001;
    auto backdrop = std::make_unique<UIWidgetTexturedQuad>(id++);
    UIQuad& quad = backdrop->GetQuad();
    quad.SetTextureByName(GetBackdropTextureName(1));
    quad.SetRect(-1.0f, -1.0f, 1025.0f, 769.0f, 0.0f);
    // Starts black and fully transparent, so the level shows through until TransitionIn darkens
    // it.
    quad.SetColour(0.0f, 0.0f, 0.0f, 0.0f);
    quad.SetTexCoords(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, 0.0f, 0.75f);
    backdrop->FinishSetup();
    m_Backdrop = Add(std::move(backdrop), true);

    const auto text = [&](const std::wstring& value, float x, float y, uint32_t flags, float scale, bool firstFont,
                          bool label) {
        auto widget = uiscreens::MakeText(id++, value, x, y, scale, firstFont, flags);
        if (label)
            widget->text.SetColour(uiscreens::kLabelRed, uiscreens::kLabelGreen, uiscreens::kLabelBlue, 1.0f);
        else
            widget->text.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
        return Add(std::move(widget), false, true);
    };
    text(GetUIText("UI_LEVELATTACK_LABELLEVELATTACK"), 122.4f, 135.2f, kLevelAttackScoreLeft, 1.0f, true, false);
    text(GetUIText("UI_LEVELATTACK_LABELSCORE"), 122.4f, 165.2f, kLevelAttackScoreLeft, 0.75f, true, false);
    text(GetUIText("UI_LEVELATTACK_LABELLEVEL"), kLabelX, 135.2f, kLevelAttackScoreRight, 0.75f, true, true);
    m_LevelName = text(L"<LEVEL NAME>", kNameX, 135.2f, kLevelAttackScoreLeft, 0.75f, false, false);
    text(GetUIText("UI_LEVELATTACK_LABELPLAYER"), kLabelX, 165.2f, kLevelAttackScoreRight, 0.75f, true, true);
    m_PlayerName = text(L"<PLAYER NAME>", kNameX, 165.2f, kLevelAttackScoreLeft, 0.75f, false, false);
    if (m_Success)
        BuildScoreTable(id);
    else
        text(GetUIText("UI_LEVELATTACK_LABELMISSIONFAILED"), 512.0f, 384.0f, uiscreens::kCentredText, 1.0f, true,
             false);
    m_Continue = Add(uiscreens::MakeButton(id++, "UI_CONTINUE", "UI_CONTINUE", 901.6f, 632.8f, 0, kLevelAttackScoreCorner), false,
                     true);
    // Needs the widgets above: it replaces the two placeholder names and, after a success, fills
    // the values made by BuildScoreTable.
    FillTexts();
    m_RevealSound.Take(kRevealSound);
}

// Takes `id` by reference so that Enter can go on numbering behind it. A row uses four ids (label,
// value, two bars), so the eight rows take 32, from 1008 to 1039, and messages come next.
void UIScreenLevelAttackScore::BuildScoreTable(int32_t& id) {
    const RenFont* font = UIManager::Instance().GetFont(UIManager::kSecondFont);
    // Half of kRowScale, as MakeBar extends this far both above and below y: the band is as high
    // as one scaled line. Without a font it collapses to nothing.
    const float h = 0.325f * (font ? font->GetLineHeight() : 0.0f);
    for (int row = 0; row < kRowCount; ++row) {
        const RowLayout& layout = kLevelAttackScoreRows[row];
        auto label = uiscreens::MakeText(id++, GetUIText(layout.label), kLabelX, layout.y, kRowScale, true,
                                         uiscreens::kRightText);
        label->text.SetColour(uiscreens::kLabelRed, uiscreens::kLabelGreen, uiscreens::kLabelBlue, 1.0f);
        m_Labels[row] = Add(std::move(label), false, true);
        std::unique_ptr<UIWidgetStaticText> value;
        if (layout.counter)
            value = std::make_unique<UIWidgetStaticTextCounter>(id++, uiscreens::kLeftText);
        else
            value = std::make_unique<UIWidgetStaticText>(id++, std::wstring(), uiscreens::kLeftText);
        value->text.SetPosition(kValueX, layout.y, 0.0f);
        value->text.scale = kRowScale;
        value->text.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
        value->firstFont = false;
        value->FinishSetup();
        m_Values[row] = Add(std::move(value));
        // Every row is pushed, counter or not, so a position in m_Reveal is also the row number.
        // Update relies on this when it indexes m_Ends with m_Cursor.
        m_Reveal.push_back(m_Values[row]);
        Add(MakeBar(id++, 173.6f, 501.76f, layout.y, h, true), false, true);
        Add(MakeBar(id++, 522.24f, 850.4f, layout.y, h, false), false, true);
    }
    const auto message = [&](const char* key, float y) {
        const std::wstring text = uiscreens::UnlockedMessage(GetUIText(key), s_Unlocked);
        auto widget = uiscreens::MakeText(id++, text, 512.0f, y, kRowScale, true, uiscreens::kCentredText);
        widget->text.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
        m_Messages.push_back(Add(std::move(widget), false, true));
    };
    // Lines close up when one is absent: with both records and an unlock they sit at 530, 550 and
    // 570, with an unlock alone it takes 530.
    float y = 530.0f;
    if (m_NewHighScore) {
        message("UI_LEVELATTACK_LABELNEWHISCORE", y);
        y = 550.0f;
    }
    if (m_NewFastTime) {
        message("UI_LEVELATTACK_LABELNEWFASTTIME", y);
        y += 20.0f;
    }
    if (s_Unlocked > 0) message(s_Unlocked == 1 ? "UI_UNLOCKED_EXTRAS_ONEOF" : "UI_UNLOCKED_EXTRAS_MANYOF", y);
    // Hidden values are what Update looks for: it shows a row and plays the sound when it finds
    // the row at the cursor still invisible.
    for (UIWidget* value : m_Reveal) value->visible = false;
    m_Cursor = 0;
    m_RevealTimer = 0.0f;
}

void UIScreenLevelAttackScore::FillTexts() {
    if (const GameInfo* level = uiscreens::LiveGameInfo(m_Level)) m_LevelName->text.SetText(level->GetDisplayString());
    if (const PlayerProfile* profile = LiveProfile()) m_PlayerName->text.SetText(plat::NarrowToWide1252(profile->GetName()));
    if (!m_Success) return;
    const RegisterManager& results = *RegisterManager::Instance();
    // Indexed by Row. The zeros stand at the two time rows and the difficulty row, whose values
    // are plain texts and get their words below.
    const uint32_t counts[kRowCount] = {results.GetTotalKills(),       results.ComputeScore(true), 0, 0,
                                        results.GetParTimeBonus(),     0,
                                        results.GetCompletionBonus(),  results.ComputeTotalScore(true)};
    for (int row = 0; row < kRowCount; ++row) {
        m_Ends[row] = static_cast<float>(counts[row]);
        if (auto* counter = dynamic_cast<UIWidgetStaticTextCounter*>(m_Values[row]))
            counter->StartCount(0.0f, m_Ends[row], kRevealSeconds);
    }
    // The cast holds for any row, since BuildScoreTable makes each value as a UIWidgetStaticText
    // or as the counter derived from it.
    static_cast<UIWidgetStaticText*>(m_Values[kTargetTime])->text.SetText(HoursMinutesSeconds(results.GetParTime()));
    static_cast<UIWidgetStaticText*>(m_Values[kYourTime])->text.SetText(HoursMinutesSeconds(results.GetTimePlayed()));
    const char* difficulty = uiscreens::DifficultyKey(results.GetDifficulty());
    static_cast<UIWidgetStaticText*>(m_Values[kDifficulty])
        ->text.SetText(difficulty ? GetUIText(difficulty) : std::wstring());
}

int32_t UIScreenLevelAttackScore::Update() {
    const int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    if (uiscreens::Activated(m_Continue)) {
        ui.mode = UIManager::kModeFrontEnd;
        ui.StartLevel(std::string(), kLevelAttackList);
    }
    // After a failed run m_Reveal is empty and this block is skipped. Once the cursor has passed
    // the last row it is skipped as well, and select is no longer consumed here.
    if (m_Cursor < m_Reveal.size()) {
        UIWidget* value = m_Reveal[m_Cursor];
        if (!value->visible) {
            value->visible = true;
            m_RevealSound.PlayHeld(UIManager::kEffectPlayFlags);
        }
        auto* counter = dynamic_cast<UIWidgetStaticTextCounter*>(value);
        bool counting = counter && counter->IsCounting();
        bool skip = false;
        UIInput* input = ui.GetInput();
        if (input && input->select) {
            // Cleared so that whatever reads the flag later does not act on the same press.
            input->select = false;
            skip = true;
            if (counter) {
                // Straight to its end: a count of no time shows the end at once.
                counter->StartCount(m_Ends[m_Cursor], m_Ends[m_Cursor], 0.0f);
                counting = false;
            }
        }
        m_RevealTimer += ui.GetFrameDelta();
        // A row gives way when its second is over or select was pressed, but not while its number
        // is still counting. Plain text rows have no count to wait for, so the timer or the press
        // alone decides.
        if ((m_RevealTimer > kRevealSeconds || skip) && !counting) {
            m_RevealTimer = 0.0f;
            ++m_Cursor;
        }
    }
    return result;
}

bool UIScreenLevelAttackScore::TransitionIn() {
    UIManager& ui = UIManager::Instance();
    // Asked once per visit, as this method may run for many frames; Leave clears the flag for the
    // next visit. The other music is stopped first so that the outcome's piece plays alone.
    if (!m_MusicAsked) {
        m_MusicAsked = true;
        MusicManager::Instance().Stop();
        ui.StopMusic();
        m_Music.Play(m_Success ? kSuccessMusic : kDeathMusic);
    }
    const bool done = UIScreen::TransitionIn();
    if (!m_Backdrop) return done;
    UIQuad& quad = m_Backdrop->GetQuad();
    // The level goes to black in half a second, then the picture brightens in another half.
    const float rate = UIWidget::kFadeRate * ui.GetFrameDelta() * 0.5f;
    // Latched, because the base transition and the backdrop may finish in different frames and
    // both are needed below.
    if (uiscreens::FadeBackdropIn(quad, rate)) m_FadedIn = true;
    if (!done || !m_FadedIn) return false;
    // Pausing and no longer drawing the level wait until the backdrop has finished, so the level
    // is still there to be seen while it darkens.
    uiscreens::SetSessionPaused(true);
    ui.showLevelBehind = false;
    SetToggledWidgetsVisible(true);
    return true;
}

bool UIScreenLevelAttackScore::TransitionOut() {
    const bool done = UIScreen::TransitionOut();
    SetToggledWidgetsVisible(false);
    if (!m_Backdrop) return done;
    UIQuad& quad = m_Backdrop->GetQuad();
    // Darkens in a quarter of a second, then vanishes in another quarter.
    const float step = UIWidget::kFadeRate * UIManager::Instance().GetFrameDelta();
    const bool gone = uiscreens::FadeBackdropOut(quad, step);
    // Both the base transition and the backdrop have to finish, whichever takes longer.
    return done && gone;
}

void UIScreenLevelAttackScore::Leave() {
    m_RevealSound.Stop();
    m_Music.Stop();
    m_MusicAsked = false;
    m_Reveal.clear();
    // Undoes the pause set at the end of TransitionIn, so the session is not left paused behind
    // the next screen.
    uiscreens::SetSessionPaused(false);
    Forget();
    UIScreen::Leave();
}

/*
 * Books a finished campaign level into the player's profile, shows the outcome and leads on to the
 * next level, the main menu or the credits. Enter does the booking in one go before it fills in
 * the result texts, so the save, the score extras and the rank go by the raised total. Static
 * flags carry the outcome from Enter to Leave, where a changed profile is saved and a completed
 * campaign plays its movie. The profile and the next level are held as bare pointers between
 * frames and looked up as live objects before use. The transitions only fade and reveal what Enter
 * has built.
 */
#include "ui/screens/UIScreenCampaignScore.h"

#include <memory>

#include "core/ObjectRegistry.h"
#include "core/StringUtil.h"
#include "game/GameInfo.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "ai/RegisterManager.h"
#include "game/SaveGameManager.h"
#include "ui/UIHost.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIUnlockableExtra.h"
#include "ui/UIWidget.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"

// These three are static and keep the values of the last visit, so Enter has to reset them before
// it books anything.
bool UIScreenCampaignScore::s_ProfileChanged = false;
bool UIScreenCampaignScore::s_CampaignComplete = false;
int32_t UIScreenCampaignScore::s_ExtrasUnlocked = 0;

namespace {

constexpr float kButtonY = 614.4f;
constexpr float kButtonScale = 0.85f;
constexpr float kLabelScale = 0.65f;
// The backdrop's fades: half the widgets' rate.
constexpr float kBackdropRate = UIWidget::kFadeRate * 0.5f;
// How much text scale the unlocked message loses with each pass of the fitting loop in Enter.
constexpr float kMessageStep = 0.1f;
// Centred on x, right-aligned and left-aligned to x; all shadowed.
constexpr uint32_t kCentred = 0x4A, kLeft = 0x49, kRight = 0x4C;

// Indexed by the profile's difficulty, 0 to 2; Enter checks the range before it looks a key up.
constexpr const char* kDifficultyKeys[] = {"UI_DIFFICULTY_EASY", "UI_DIFFICULTY_NORMAL", "UI_DIFFICULTY_HARD"};

}  // namespace

UIScreenCampaignScore::UIScreenCampaignScore() : UIScreen(kScreenId) {}

// Both bounds of a row belong to it, and each row starts one above the end of the row before:
// 24999 is still UI_RANK_MARAUDER_RENEGADE, 25000 is UI_RANK_MARAUDER_SERGEANT. When a bound
// moves, its neighbour has to move with it, or scores in the gap find no rank.
std::vector<UIScreenCampaignScore::RankRow> UIScreenCampaignScore::BuildRankTable() {
    // The highest bound of the last rank is the largest score there is.
    static const RankRow kRows[] = {
        {"UI_RANK_MARAUDER_VOLUNTEER", 0, 2499},           {"UI_RANK_MARAUDER_ROOKIE", 2500, 4999},
        {"UI_RANK_MARAUDER_RECRUIT", 5000, 7499},          {"UI_RANK_MARAUDER_SCOUT", 7500, 9999},
        {"UI_RANK_MARAUDER_APE", 10000, 12499},            {"UI_RANK_MARAUDER_SKILLED", 12500, 14999},
        {"UI_RANK_MARAUDER_TECHNICIAN", 15000, 19999},     {"UI_RANK_MARAUDER_RENEGADE", 20000, 24999},
        {"UI_RANK_MARAUDER_SERGEANT", 25000, 34999},       {"UI_RANK_MARAUDER_WARRIOR", 35000, 49999},
        {"UI_RANK_MARAUDER_SHARPSHOOTER", 50000, 59999},   {"UI_RANK_MARAUDER_SPECIALIST", 60000, 69999},
        {"UI_RANK_MARAUDER_ADVANCED", 70000, 79999},       {"UI_RANK_MARAUDER_RANGER", 80000, 89999},
        {"UI_RANK_MARAUDER_HUNTER", 90000, 99999},         {"UI_RANK_MARAUDER_SURVIVOR", 100000, 109999},
        {"UI_RANK_MARAUDER_LIEUTENANT", 110000, 119999},   {"UI_RANK_MARAUDER_HERO", 120000, 129999},
        {"UI_RANK_MARAUDER_INSTRUCTOR", 130000, 139999},   {"UI_RANK_MARAUDER_CITIZEN", 140000, 144999},
        {"UI_RANK_MARAUDER_VETERAN", 145000, 149999},      {"UI_RANK_MARAUDER_LEGEND", 150000, 249999},
        {"UI_RANK_MARAUDER_IMPERIAL", 250000, 499999},     {"UI_RANK_MARAUDER_ULTIMATE", 500000, 999999},
        {"UI_RANK_MARAUDER_ELITE", 1000000, INT32_MAX},
    };
    return std::vector<RankRow>(std::begin(kRows), std::end(kRows));
}

std::wstring UIScreenCampaignScore::GetRankText(const std::vector<RankRow>& table, int32_t score) {
    for (const RankRow& row : table)
        if (row.lowest <= score && score <= row.highest) return GetUIText(row.key);
    // Reached by a negative score, since the table starts at 0, and by an empty table.
    return GetUIText("UI_UNAVAILABLE");
}

// Walks the extras once and unlocks by three routes: plain campaign-complete and score extras at
// once, the difficulty rule's list together after the walk, and extras met after the rule one by
// one at the end. On normal difficulty, a level with a plain, an easy and a normal extra, in that
// order, unlocks the plain one during the walk, meets the rule at the third and then hands all
// three ids to UnlockItems.
int32_t UIScreenCampaignScore::GrantExtras(PlayerProfile& profile, int32_t levelId) {
    const UIManager& ui = UIManager::Instance();
    const PlayerScore* score = profile.GetScore();
    const int32_t total = score ? score->m_TotalCampaignScore : 0;
    const int32_t difficulty = profile.GetDifficulty();
    // The campaign-complete rule of this difficulty brings every extra of the level up to that
    // rule, whichever extra asks first, at the place of that first one: the extras before it are
    // added as they come, then the rule's whole list, then the later extras of their own rules.
    // One walk gathers all three (a second walk of the list for the rule cost as much as the
    // rest of the booking).
    const int32_t rule = difficulty == PlayerProfile::DIFFICULTY_EASY     ? UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_EASY
                         : difficulty == PlayerProfile::DIFFICULTY_NORMAL ? UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_NORMAL
                         : difficulty == PlayerProfile::DIFFICULTY_HARD   ? UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_HARD
                                                                          : UIUNLOCKABLE_UNLOCKBYNONE;
    const bool ruled = rule != UIUNLOCKABLE_UNLOCKBYNONE;
    const std::vector<UIUnlockableExtra*>& extras = ui.GetExtras();
    bool ruleMet = false;
    int32_t added = 0;
    std::vector<int32_t> collected, later;
    if (ruled) collected.reserve(extras.size());
    for (const UIUnlockableExtra* extra : extras) {
        const int32_t unlocking = extra->GetUnlockingLevelId();
        // A negative unlocking level stands for any level, so such extras pass whatever level was
        // won.
        if (unlocking != levelId && unlocking >= 0) continue;
        const int32_t how = extra->GetHow();
        // The rule's list holds this level's own extras only, not those of any level.
        const bool inRule =
            ruled && unlocking == levelId && how >= UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE && how <= rule;
        // Gathered before it is known whether the rule will be met; the list is used only if an
        // extra with exactly this difficulty's rule turns up in the walk. The range test above
        // compares the constants as numbers, so their order matters.
        if (inRule) collected.push_back(extra->GetExtraId());
        if (how == UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE ||
            (how == UIUNLOCKABLE_UNLOCKBYCAMPAIGNSCORE && total >= extra->GetUnlockValue())) {
            // Once the rule is met, an extra of its list is booked with the list, before any
            // later one: looking it up again afterwards could only find it held.
            if (!ruleMet)
                added += profile.UnlockItem(extra->GetExtraId()) ? 1 : 0;
            else if (!inRule)
                later.push_back(extra->GetExtraId());
        } else if (ruled && how == rule) {
            ruleMet = true;
        }
    }
    if (ruleMet) {
        added += profile.UnlockItems(collected);
        // One by one: most are in the rule's list already, and room reserved for them all would
        // only grow the profile's table.
        for (int32_t id : later) added += profile.UnlockItem(id) ? 1 : 0;
    }
    return added;
}

// The widgets are handed over to the base screen through Add, and these are only borrowed pointers
// to them. The transitions take a null backdrop as the sign that there is nothing to fade.
void UIScreenCampaignScore::Forget() {
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
    m_Backdrop = nullptr;
    m_LevelText = m_ProfileText = m_DifficultyText = m_RankText = m_UnlockedText = nullptr;
}

// The stored pointer serves only as something to look up in the registry; it is not used directly,
// because the profile may go away between Enter and Leave.
PlayerProfile* UIScreenCampaignScore::LiveProfile() const {
    return ObjectRegistry::Instance().FindLiveAs<PlayerProfile>(m_Profile);
}

GameInfo* UIScreenCampaignScore::LiveNextLevel() const {
    return uiscreens::LiveGameInfo(m_NextLevel);
}

// Raises the totals first, because the later steps read them. With 9000 booked and a level score
// of 1500 the total becomes 10500: that goes into the save, is compared with the score extras and
// gives the rank UI_RANK_MARAUDER_APE. The addition is not repeatable, so this may run only once
// per won level. A level with id 0 adds no score or kills.
void UIScreenCampaignScore::ApplyResults(PlayerProfile& profile, GameInfo& level, int32_t levelScore) {
    PlayerScore* score = profile.GetScore();
    if (level.GetID() != 0 && score) {
        score->m_TotalCampaignScore += levelScore;
        score->m_TotalCampaignBugsKilled += static_cast<int32_t>(RegisterManager::Instance()->GetTotalKills());
        uiscreens::SetRecordTotals(score->m_TotalCampaignScore, score->m_TotalCampaignBugsKilled);
        s_ProfileChanged = true;
    }
    // The record is found by the level's directory, not its id; a level without a record is passed
    // over.
    if (level.IsAllowedInLevelAttack() && score)
        if (LevelRecord* record = score->FindLevelRecord(level.GetDirectory())) {
            record->m_UnlockedForLevelAttack = true;
            record->m_LevelAttackEasyAvailable = true;
            record->m_LevelAttackNormalAvailable = true;
            record->m_LevelAttackHardAvailable = true;
            s_ProfileChanged = true;
        }
    // Choosing the next level replaces the current one, so Enter fetches the finished level before
    // this runs and keeps using that pointer. After the last level there is neither a save nor a
    // new choice.
    if (GameInfo* next = LiveNextLevel()) {
        SaveGameManager::Instance()->CreateLevelStartSave(profile.GetName(), next->GetID(),
                                                          score ? score->m_TotalCampaignScore : 0,
                                                          score ? score->m_TotalCampaignBugsKilled : 0,
                                                          profile.GetDifficulty());
        uiscreens::SetCurrentGameInfo(next);
    }
    s_ExtrasUnlocked = GrantExtras(profile, level.GetID());
    if (s_ExtrasUnlocked > 0) s_ProfileChanged = true;
}

void UIScreenCampaignScore::Enter() {
    Forget();
    s_ProfileChanged = false;
    s_CampaignComplete = false;
    s_ExtrasUnlocked = 0;
    m_Profile = uiscreens::CurrentProfile();
    GameInfo* level = uiscreens::LiveGameInfo(CurrentGameInfo());
    // Levels follow each other by id, so the next one is simply the id plus one; null when there
    // is none.
    m_NextLevel = level ? GameInfoManager::Instance()->FindByID(level->GetID() + 1) : nullptr;
    // A missing next level alone does not complete the campaign. For any other id the screen keeps
    // its usual two buttons, and the next-mission button then leads to the menus.
    if (level && !m_NextLevel && level->GetID() == kLastCampaignLevelId) s_CampaignComplete = true;

    UIScreen::Enter();
    UIManager& ui = UIManager::Instance();
    ui.ClearScreenHistory();

    // Ids are dealt out in the order of creation, so they depend on the branch below: the first
    // label gets 1004 after two buttons but 1003 after the single continue button. A widget put in
    // between shifts the ids after it.
    int32_t id = 1001;
    m_Backdrop = Add(uiscreens::MakeBackdrop(id++, 1));
    m_Alpha = 0.0f;
    m_Backdrop->GetQuad().SetColour(1.0f, 1.0f, 1.0f, m_Alpha);

    using uiscreens::MakeButton;
    // Only the buttons of one branch are made; the others stay null from Forget.
    if (s_CampaignComplete) {
        m_Buttons[kContinue] = Add(MakeButton(id++, "UI_CONTINUE", "UI_CONTINUE", 512.0f, kButtonY, 0,
                                              uiscreens::kCentredText, kButtonScale));
    } else {
        m_Buttons[kNextMission] = Add(MakeButton(id++, "UI_NEXT_MISSION", "UI_TT_NEXT_MISSION", 870.4f, kButtonY, 0,
                                                 uiscreens::kRightText, kButtonScale));
        m_Buttons[kMainMenu] = Add(MakeButton(id++, "UI_EXIT_MAINMENU", "UI_EXIT_MAINMENU", 153.6f, kButtonY, 0,
                                              uiscreens::kLeftText, kButtonScale));
    }

    // Labels and their values, hidden until the backdrop is lit; each value shows its label's
    // key until it is set below.
    auto text = [&](const char* key, float x, float y, uint32_t flags, float scale, bool label) {
        auto widget = uiscreens::MakeText(id++, GetUIText(key), x, y, scale, true, flags);
        if (label)
            widget->text.SetColour(uiscreens::kLabelRed, uiscreens::kLabelGreen, uiscreens::kLabelBlue, 1.0f);
        else
            widget->text.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
        return Add(std::move(widget), false, true);
    };
    text("UI_MISSION_COMPLETED", 512.0f, 135.2f, kCentred, kLabelScale, true);
    m_LevelText = text("UI_MISSION_COMPLETED", 512.0f, 155.2f, kCentred, 0.8f, false);
    text("UI_PROFILE", 122.4f, 135.2f, kLeft, kLabelScale, true);
    m_ProfileText = text("UI_PROFILE", 122.4f, 155.2f, kLeft, 0.7f, false);
    text("UI_DIFFICULTY", 901.6f, 135.2f, kRight, kLabelScale, true);
    m_DifficultyText = text("UI_DIFFICULTY", 901.6f, 155.2f, kRight, 0.7f, false);
    text("UI_RANK", 512.0f, 358.4f, kCentred, kLabelScale, true);
    m_RankText = text("UI_RANK", 512.0f, 378.4f, kCentred, 0.8f, false);

    PlayerProfile* profile = LiveProfile();
    const int32_t levelScore =
        level && level->GetID() != 0 ? static_cast<int32_t>(RegisterManager::Instance()->ComputeTotalScore(false)) : 0;
    // Has to come before the texts below are set, since the rank and the unlocked message show
    // what was booked. Without a live profile or level nothing is booked, and the screen still
    // opens.
    if (profile && level) ApplyResults(*profile, *level, levelScore);
    if (s_ExtrasUnlocked > 0) {
        const std::wstring message =
            uiscreens::UnlockedMessage(GetUIText(s_ExtrasUnlocked == 1 ? "UI_UNLOCKED_EXTRAS_ONEOF" : "UI_UNLOCKED_EXTRAS_MANYOF"),
                      s_ExtrasUnlocked);
        auto widget = uiscreens::MakeText(id++, message, 512.0f, 458.4f, 0.7f, true, uiscreens::kCentredText);
        widget->text.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
        // Smaller until it fits the content area (never to nothing).
        for (FloatRect bounds{}; widget->text.scale > kMessageStep * 1.5f;) {
            // Measured anew at each scale. Starting at 0.7 the text can shrink in six steps to
            // about 0.1, where the loop ends. The limit of one and a half steps leaves room for
            // rounding, so a scale that ends up slightly above 0.1 is not reduced once more to
            // almost nothing.
            widget->GetBounds(bounds);
            if (bounds.right - bounds.left <= kMessageWidth) break;
            widget->text.scale -= kMessageStep;
        }
        m_UnlockedText = Add(std::move(widget), false, true);
    }

    if (level) m_LevelText->text.text = level->GetDisplayString();
    if (profile) {
        m_ProfileText->text.text = NarrowToWide(profile->GetName());
        const int32_t difficulty = profile->GetDifficulty();
        // A difficulty outside the key table leaves the placeholder text in place instead of
        // reading past the array.
        if (difficulty >= 0 && difficulty <= 2) m_DifficultyText->text.text = GetUIText(kDifficultyKeys[difficulty]);
        // By the booked total: the level's score is in it already.
        const PlayerScore* score = profile->GetScore();
        m_RankText->text.text = GetRankText(BuildRankTable(), score ? score->m_TotalCampaignScore : 0);
    }
}

// Two fades run side by side: the base class fades the widgets, while m_Alpha lights the backdrop
// by elapsed time. With a step of 0.3 a frame the alpha goes 0.3, 0.6, 0.9 and is then held at 1.
bool UIScreenCampaignScore::TransitionIn() {
    const bool done = UIScreen::TransitionIn();
    if (!m_Backdrop) return done;
    m_Alpha += kBackdropRate * UIManager::Instance().GetFrameDelta();
    if (m_Alpha > 1.0f) m_Alpha = 1.0f;
    m_Backdrop->GetQuad().SetColour(1.0f, 1.0f, 1.0f, m_Alpha);
    // Both fades must be over before the labels appear and the music starts, so that happens once,
    // on the last frame of the transition.
    if (!done || m_Alpha < 1.0f) return false;
    SetToggledWidgetsVisible(true);
    UIManager::Instance().PlayMusicInstance();
    return true;
}

bool UIScreenCampaignScore::TransitionOut() {
    const bool done = UIScreen::TransitionOut();
    SetToggledWidgetsVisible(false);
    if (!m_Backdrop) return done;
    UIQuad& quad = m_Backdrop->GetQuad();
    const float step = kBackdropRate * UIManager::Instance().GetFrameDelta();
    // Darkens first, then goes.
    float value = quad.red[0];
    // The clamp makes the value land exactly on 0, which is what switches the next frame to the
    // alpha phase.
    if (value > 0.0f) {
        value = value - step > 0.0f ? value - step : 0.0f;
        m_Alpha = 1.0f;
    } else {
        m_Alpha = m_Alpha - step > 0.0f ? m_Alpha - step : 0.0f;
    }
    quad.SetColour(value, value, value, m_Alpha);
    return done && m_Alpha <= 0.0f;
}

// Starting a level goes through the manager and still returns the base result, while the credits
// are reached by returning their screen id. A stress test acts as if next mission were chosen on
// each update.
int32_t UIScreenCampaignScore::Update() {
    const int32_t next = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    using uiscreens::Activated;
    if (Activated(m_Buttons[kNextMission]) || uihost::StressTest()) {
        ui.StopSounds(false);
        // Looked up again at the moment of use: if the next level is missing or gone, the player
        // ends up in the main menu.
        if (GameInfo* level = LiveNextLevel()) {
            ui.mode = UIManager::kModeInGame;
            ui.StartLevel(level->GetDirectory(), UIManager::kBriefingScreen);
        } else {
            ui.mode = UIManager::kModeFrontEnd;
            ui.StartLevel(kMenusLevel, UIManager::kMainMenuScreen);
        }
    } else if (Activated(m_Buttons[kMainMenu])) {
        ui.StopSounds(false);
        ui.mode = UIManager::kModeFrontEnd;
        ui.StartLevel(kMenusLevel, UIManager::kMainMenuScreen);
    } else if (Activated(m_Buttons[kContinue])) {
        return kCreditsScreen;
    }
    return next;
}

void UIScreenCampaignScore::Leave() {
    // Saved before the outro and before the base class leaves. The flag is cleared even if the
    // profile is gone, so a stale change is not carried along.
    if (s_ProfileChanged) {
        if (PlayerProfile* profile = LiveProfile()) uiscreens::SaveProfile(profile);
        s_ProfileChanged = false;
    }
    if (s_CampaignComplete) {
        // The file name is appended as it is, so the folder must already end in a separator.
        const std::string outro = uihost::LocalisedMoviesFolder() + kOutroMovie;
        if (!uihost::SkipMovies()) UIManager::Instance().PlayMovies({outro});
    } else {
        uihost::SetGamePaused(false, false);
    }
    Forget();
    UIScreen::Leave();
}

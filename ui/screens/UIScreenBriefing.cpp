#include "ui/screens/UIScreenBriefing.h"

#include <memory>
#include <string>

#include "audio/MusicManager.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "ai/RegisterManager.h"
#include "render/screen/ScreenSprite.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"

namespace {

// Text flags: left-aligned, centred on y, shadowed; centred both ways, shadowed.
constexpr uint32_t kLeftShadowed = 0x51;
constexpr uint32_t kCentredShadowed = 0x52;
// The briefing box's middle, under which the level's name and the start button stand.
constexpr float kBriefingMiddle = (78.0f + 508.0f) / 2.0f;
// Texts enter the boxes in opaque white and stay.
constexpr float kOpaque = 255.0f;
constexpr double kTextSeconds = 10.0;

// A picture of the interface folder over the rectangle, its texels from the top left corner;
// a name that is no file shows the folder's missing picture.
std::unique_ptr<UIWidgetTexturedQuad> MakePicture(int32_t id, const std::string& name, float x0, float y0, float x1,
                                                  float y1) {
    auto picture = std::make_unique<UIWidgetTexturedQuad>(id);
    UIQuad& quad = picture->GetQuad();
    quad.SetTextureByName(UserInterfaceFolderPath() + name);
    quad.SetRect(x0, y0, x1, y1, 0.0f);
    quad.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    quad.SetTexCoordsFromPixels(0, 0, static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0));
    picture->FinishSetup();
    return picture;
}

}  // namespace

UIScreenBriefing::UIScreenBriefing() : UIScreen(kScreenId) {
    playMusic = false;
}

void UIScreenBriefing::Enter() {
    // A speech left from an earlier visit goes first: each visit starts it again.
    m_Speech.Stop();
    m_SpeechStarted = false;
    UIScreen::Enter();
    UIManager& ui = UIManager::Instance();
    // Back never leads here.
    ui.ClearScreenHistory();
    GameSession* session = GameSession::GetCurrent();
    if (session && !session->GetClock().IsPaused()) uiscreens::SetSessionPaused(true);

    // Each widget configured, then set up, then the screen's.
    auto add = [this](auto widget) {
        widget->FinishSetup();
        auto* kept = widget.get();
        AddWidget(std::move(widget));
        return kept;
    };
    m_Backdrop = Add(MakePicture(kBackdropId, session ? session->GetLevelString(GameSession::LEVEL_BRIEFING_IMAGE) : "",
                                 0.0f, 0.0f, 1024.0f, 768.0f));
    RenFont* boxFont = ui.GetFont(UIManager::kSecondFont);
    auto briefing =
        std::make_unique<UIWidgetTextBox>(kBriefingBoxId, 78, 134, 508, 658, boxFont, 0.65f);
    auto objectives =
        std::make_unique<UIWidgetTextBox>(kObjectivesBoxId, 576, 134, 988, 320, boxFont, 0.75f);
    if (session) {
        briefing->AddText(session->GetLevelText(GameSession::BRIEFING_TEXT), kOpaque, kOpaque,
                          kOpaque, kOpaque, kTextSeconds);
        objectives->AddText(session->GetLevelText(GameSession::OBJECTIVES_TEXT), kOpaque, kOpaque,
                            kOpaque, kOpaque, kTextSeconds);
    }
    m_BriefingBox = add(std::move(briefing));
    m_ObjectivesBox = add(std::move(objectives));

    // 25 units above the objectives box, shown at once.
    auto heading = std::make_unique<UIWidgetStaticText>(
        kObjectivesHeadingId, GetUIText("UI_MISSION_OBJECTIVES"), kLeftShadowed);
    heading->text.SetPosition(576.0f, 109.0f, 0.0f);
    heading->text.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    heading->text.scale = 0.75f;
    heading->firstFont = true;
    add(std::move(heading));

    const GameInfo* info = uiscreens::LiveGameInfo(CurrentGameInfo());
    m_LevelPicture =
        Add(MakePicture(kLevelPictureId, info ? info->GetPreviewImage() : "", 654.0f, 386.0f, 910.0f, 578.0f));
    auto name = std::make_unique<UIWidgetStaticText>(
        kLevelNameId, info ? info->GetDisplayString() : std::wstring(), kCentredShadowed);
    name->text.SetPosition(kBriefingMiddle, 615.0f, 0.0f);
    name->text.scale = 0.75f;
    name->firstFont = true;
    m_LevelName = add(std::move(name));

    auto start = std::make_unique<UIWidgetTextButton>(kStartButtonId, GetUIText("UI_START_MISSION"),
                                                      kCentredShadowed);
    start->label.SetPosition(kBriefingMiddle, 645.0f, 0.0f);
    start->SetTargetScreen(0);
    m_StartButton = add(std::move(start));

    int32_t id = kStartButtonId + 1;
    const std::wstring title = GetUIText("UI_MISSION_BRIEFING");
    AddScreenDecor(id, &title, true, true, false);
}

bool UIScreenBriefing::TransitionIn() {
    if (!m_SpeechStarted) {
        m_SpeechStarted = true;
        // The briefing speaks alone: the level's music and the menus' stop.
        MusicManager::Instance().Stop();
        UIManager::Instance().StopMusic();
        if (const GameSession* session = GameSession::GetCurrent())
            m_Speech.Play(session->GetLevelString(GameSession::BRIEFING_SPEECH));
    }
    return UIScreen::TransitionIn();
}

bool UIScreenBriefing::TransitionOut() {
    if (!UIScreen::TransitionOut()) return false;
    m_Speech.Stop();
    const GameSession* session = GameSession::GetCurrent();
    // A level resumed from a saved game has had its movie.
    const std::string movie = session ? session->GetLevelString(GameSession::LEVEL_MOVIE) : "";
    if (!uiscreens::LevelFromSave() && !movie.empty() && !uihost::SkipMovies())
        UIManager::Instance().PlayMovies({uihost::LocalisedMoviesFolder() + movie});
    // The level's music from its beginning.
    MusicManager& music = MusicManager::Instance();
    if (ResourceSound* track = music.GetTrack()) {
        const MusicTrack again(track, music.IsTrackLooping());
        music.PlayTrack(again);
    }
    return true;
}

int32_t UIScreenBriefing::Update() {
    const int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    const bool chosen = m_StartButton && (m_StartButton->flags & UIWidget::kActivated);
    // Return starts the mission wherever the pointer is.
    const UIInput* input = ui.GetInput();
    const bool returnPressed = input && input->keySelect;
    const bool nobodyToWaitFor = GameSession::GetHost().IsStressTest() || uihost::Unattended();
    if (!chosen && !returnPressed && !nobodyToWaitFor) return result;
    const int32_t target = m_StartButton ? m_StartButton->GetTargetScreen() : 0;
    ui.StopSounds(false);
    ui.CloseUI(0);
    return target;
}

void UIScreenBriefing::Leave() {
    uiscreens::SetSessionPaused(false);
    // A level's tallies start from nothing, but a level restored from a saved game has just read
    // its tallies back from the save: clearing them here lost the kills made before the save.
    if (!uiscreens::LevelFromSave()) RegisterManager::Instance()->Reset();
    m_StartButton = nullptr;
    m_Backdrop = nullptr;
    m_LevelPicture = nullptr;
    m_BriefingBox = nullptr;
    m_ObjectivesBox = nullptr;
    m_LevelName = nullptr;
    UIScreen::Leave();
}

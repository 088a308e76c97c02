/*
 * Ends a single-player mission on screen, in steps spread over many calls. Enter records the
 * level's result, picks one row of the outcome table from it and builds the widgets that row and
 * the kind of level call for. TransitionIn is then called until it answers true: Fade drives the
 * backdrop's alpha and brightness, and only afterwards is the session paused and are the remaining
 * widgets, movie, speech and music started. Update turns presses into a screen number or a
 * question, whose answer OnDialogResult carries out. A return from the load screen skips the fades
 * and the outcome's sounds.
 */
#include "ui/screens/UIScreenMissionEnd.h"

#include <memory>

#include "ai/AIEntity.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayableManager.h"
#include "audio/MusicManager.h"
#include "audio/SoundGroup.h"
#include "packages/FileSystem.h"
#include "core/ObjectRegistry.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/PlayerProfile.h"
#include "ai/RegisterManager.h"
#include "render/screen/ScreenSprite.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureHandle.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIHost.h"
#include "ui/UIWidget.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"

namespace {

// The fades: the widgets' rate, a tenth of it for the level's fall to black (2.5 s) and a fifth
// for the picture's rise from black (1.25 s).
constexpr float kFadeRate = UIWidget::kFadeRate;
constexpr float kAlphaShare = 0.1f;
constexpr float kBrightnessShare = 0.2f;
// The buttons' column; the last button always stands at 550.
constexpr float kButtonX = 722.5f;
constexpr float kButtonGap = 35.0f;
constexpr float kButtonBase = 585.0f;
// The movie frame: 320 wide, centred on y 266.
constexpr float kFrameLeft = 41.0f, kFrameTop = 146.0f, kFrameRight = 361.0f, kFrameBottom = 386.0f;
// These two restate the frame's edges and must change with them: (146 + 386) / 2 is 266 and (361 -
// 41) / 2 is 160.
constexpr float kFrameMiddle = 266.0f, kFrameHalfWidth = 160.0f;
constexpr float kMissionEndOpaque = 255.0f;
constexpr double kMissionEndTextSeconds = 10.0;

// What differs between outcomes. Picture, movie, speech and text are keys looked up in the current
// session, so each level supplies its own; the music is a fixed name shared by all levels.
struct OutcomeRow {
    const char* title;
    GameSession::eLevelString picture, movie, speech;
    const char* music;
    GameSession::eLevelText text;
};
// Indexed by UIScreenMissionEnd::Outcome, so the rows must stay in the order of that enum:
// success, court martial, failed.
constexpr OutcomeRow kOutcomes[] = {
    {"UI_MISSION_SUCCESS", GameSession::MISSION_SUCCESS_IMAGE, GameSession::MISSION_SUCCESS_MOVIE,
     GameSession::SUCCESS_SPEECH, UIScreenMissionEnd::kSuccessMusic, GameSession::SUCCESS_TEXT},
    {"UI_MISSION_COURTMARSHALL", GameSession::MISSION_COURT_MARSHALL_IMAGE,
     GameSession::MISSION_FAIL_COURT_MARSHALL_MOVIE, GameSession::COURT_MARSHALL_SPEECH,
     UIScreenMissionEnd::kFailureMusic, GameSession::COURT_MARSHALL_TEXT},
    {"UI_MISSION_FAILED", GameSession::MISSION_FAIL_IMAGE, GameSession::MISSION_FAIL_MOVIE, GameSession::FAILURE_SPEECH,
     UIScreenMissionEnd::kFailureMusic, GameSession::FAILURE_TEXT},
};

// The level's file in the interface folder; empty for no name, and for a name that is no file
// (said once): the quad then stays without a texture.
std::string LevelFilePath(const char* what, const std::string& name) {
    if (name.empty()) return std::string();
    const std::string path = UserInterfaceFolderPath() + name;
    if (FileSystem::HasFile(path)) return path;
    uiscreens::SayMissingOnce(what, name);
    return std::string();
}

// Scales effects, music and speech together; a group that is not found is skipped.
void SetGroupScales(float scale) {
    AudioPlayableManager& playables = AudioPlayableManager::Instance();
    for (int32_t kind : {SoundGroup::kEffects, SoundGroup::kMusic, SoundGroup::kSpeech})
        if (SoundGroup* group = playables.FindGroup(kind)) group->SetVolumeScale(scale);
}

// Speech is not muted here; Fade reaches it only through the volume scale.
void SetGameSoundMuted(bool mute) {
    AudioManager::Instance().SetEffectsMuted(mute);
    AudioManager::Instance().SetMusicMuted(mute);
}

// Null both when the quad has no texture and when its texture is not a video, so callers must test
// the result.
RenTextureVideoResource* VideoOf(const UIQuad& quad) {
    const TextureHandle* handle = quad.GetTexture();
    return handle ? dynamic_cast<RenTextureVideoResource*>(handle->GetTexture()) : nullptr;
}

}  // namespace

UIScreenMissionEnd::UIScreenMissionEnd() : UIScreen(kScreenId) {
    // This screen starts its music itself: the outcome's after the fades, or the menus' on a
    // return from loading.
    playMusic = false;
}

// Drops the pointers to widgets that the screen holds. Buttons that Enter does not make for an
// outcome therefore stay null, which Update relies on.
void UIScreenMissionEnd::Forget() {
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
    m_Backdrop = nullptr;
    m_MovieFrame = nullptr;
    m_OutcomeText = nullptr;
}

void UIScreenMissionEnd::Enter() {
    Forget();
    m_Music.Stop();
    m_Speech.Stop();
    UIManager& ui = UIManager::Instance();
    // Back from the load screen through the menus' own move, not opened afresh over a level
    // (which the load screen may have started: the manager's previous screen outlives a close).
    m_BackFromLoading = ui.GetPreviousScreen() == kLoadScreen && !(ui.GetRequests() & UIManager::kRequestOpen);
    MusicManager::Instance().Stop();
    ui.StopMusic();
    m_MoviePath.clear();

    GameSession* session = GameSession::GetCurrent();
    const PlayerProfile* profile = uiscreens::CurrentProfile();
    RegisterManager& results = *RegisterManager::Instance();
    // The result is stored before the won and failed flags are read below. Without a session the
    // time and par are 0, and without a profile the difficulty is normal.
    results.SetLevelResult(session ? static_cast<float>(session->GetClock().GetGameTime()) : 0.0f, uiscreens::FirstPlayerHealth(),
                           session ? session->GetCampaignParTime() : 0.0f,
                           profile ? profile->GetDifficulty() : PlayerProfile::DIFFICULTY_NORMAL);

    UIScreen::Enter();
    // The level must stay visible while the backdrop darkens over it; TransitionIn turns this off
    // once the backdrop is opaque.
    ui.showLevelBehind = true;

    // Won is tested first; the failed flag selects the court martial, and a plain failure is what
    // remains when neither flag is set.
    m_Outcome = results.GetCampaignWon() ? kSuccess : results.GetFailed() ? kCourtMartial : kFailed;
    const OutcomeRow& row = kOutcomes[m_Outcome];
    const GameInfo* level = uiscreens::LiveGameInfo(CurrentGameInfo());
    // Without a live level this is false, which gives the restart and exit buttons and no outcome
    // text.
    const bool campaign = level && level->GetType() == GITYPE_SINGLEPLAYER;
    const std::string picture = session ? LevelFilePath("picture", session->GetLevelString(row.picture)) : "";
    m_MoviePath = session ? LevelFilePath("movie", session->GetLevelString(row.movie)) : "";
    const std::wstring title = GetUIText(row.title);
    ui.ClearScreenHistory();

    // Toggled widgets wait for SetToggledWidgetsVisible at the end of the fades. A return from
    // loading has no fades, so there they are added as ordinary widgets.
    const bool toggled = !m_BackFromLoading;
    int32_t id = 1001;
    auto backdrop = std::make_unique<UIWidgetTexturedQuad>(id++);
    UIQuad& quad = backdrop->GetQuad();
    if (!picture.empty()) quad.SetTexture(picture);
    // One unit past each edge of the 1024 by 768 page, so the border is covered too.
    quad.SetRect(-1.0f, -1.0f, 1025.0f, 769.0f, 0.0f);
    // Zero is a fully transparent black backdrop, the start of the fades; one is the finished
    // picture.
    m_Alpha = m_Brightness = m_BackFromLoading ? 1.0f : 0.0f;
    quad.SetColour(m_Brightness, m_Brightness, m_Brightness, m_Alpha);
    quad.SetTexCoordsFromPixels(0, 0, 1024, 768);
    backdrop->FinishSetup();
    m_Backdrop = Add(std::move(backdrop), true);

    auto frame = std::make_unique<UIWidgetTexturedQuad>(id++);
    UIQuad& frameQuad = frame->GetQuad();
    frameQuad.SetTextureByName(GetUIAtlasPath());
    frameQuad.SetRect(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, 0.0f);
    frameQuad.SetTexCoords(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    // Black until StartMovieFrame turns the colour white, so without a usable movie the frame
    // stays a black box.
    frameQuad.SetColour(0.0f, 0.0f, 0.0f, 1.0f);
    frame->FinishSetup();
    m_MovieFrame = Add(std::move(frame), false, toggled);

    const bool success = m_Outcome == kSuccess;
    const bool makeContinue = campaign && success;
    const bool makeLoad = campaign && !success;
    // Must equal the number of buttons made below, because the column's top is worked out from it.
    const int count = makeContinue ? 1 : makeLoad ? 3 : 2;
    // One button stands at 550, two at 515 and 550, three at 480, 515 and 550.
    float y = kButtonBase - kButtonGap * static_cast<float>(count);
    // Each call uses up one id and moves y down by a gap, so the order of the calls is the order
    // on screen.
    auto button = [&](Button which, const char* key, int32_t target, const char* tooltip) {
        m_Buttons[which] = Add(uiscreens::MakeButton(id++, key, tooltip, kButtonX, y, target), false, toggled);
        y += kButtonGap;
    };
    if (makeContinue) {
        button(kContinue, "UI_CONTINUE", kCampaignScoreScreen, "UI_CONTINUE");
    } else {
        // Restart and exit carry target 0 because they act through a question, not by leading to a
        // screen.
        button(kRestart, "UI_RESTART_LEVEL", 0, "UI_TT_RESTART_CURRENT_LEVEL");
        if (makeLoad) button(kLoad, "UI_LOAD_GAME", kLoadScreen, "UI_LOAD_GAME");
        button(kExit, "UI_EXIT_MAINMENU", 0, "UI_EXIT_MAINMENU");
    }

    if (campaign) {
        auto text =
            std::make_unique<UIWidgetTextBox>(id++, 515, 120, 930, 585, ui.GetFont(UIManager::kSecondFont), 0.65f);
        if (session) text->AddText(session->GetLevelText(row.text), kMissionEndOpaque, kMissionEndOpaque, kMissionEndOpaque, kMissionEndOpaque, kMissionEndTextSeconds);
        text->FinishSetup();
        m_OutcomeText = Add(std::move(text), false, toggled);
    }
    AddScreenDecor(id, &title, true, true, false, toggled);
}

// Advances one step per call, first alpha, then brightness. At a step of 0.4 alpha gains 0.04 and
// brightness 0.08. The call that completes alpha goes straight on to brighten: from 0.98 it
// reaches 1.02, is set to 1, and brightness gets its first 0.08. Once lit it keeps answering true.
bool UIScreenMissionEnd::Fade() {
    const float step = kFadeRate * UIManager::Instance().GetFrameDelta();
    if (m_Alpha < 1.0f) {
        m_Alpha += step * kAlphaShare;
        if (m_Alpha < 1.0f) {
            // The game's sound goes on, fading with the level.
            SetGameSoundMuted(false);
            // The louder the black, the quieter the level: at alpha 0.25 the groups play at 0.75.
            SetGroupScales(1.0f - m_Alpha);
            m_Backdrop->GetQuad().SetColour(0.0f, 0.0f, 0.0f, m_Alpha);
            return false;
        }
    }
    m_Alpha = 1.0f;
    // Muting comes before the scales return to full; the other way round the level's effects and
    // music could be heard at full volume again.
    SetGameSoundMuted(true);
    SetGroupScales(1.0f);
    m_Brightness += step * kBrightnessShare;
    if (m_Brightness > 1.0f) m_Brightness = 1.0f;
    m_Backdrop->GetQuad().SetColour(m_Brightness, m_Brightness, m_Brightness, m_Alpha);
    return m_Brightness >= 1.0f;
}

bool UIScreenMissionEnd::TransitionIn() {
    // The level's music is over: nothing may start it again later.
    MusicManager::Instance().PlayTrack(MusicTrack());
    UIManager& ui = UIManager::Instance();
    if (m_BackFromLoading) {
        // The backdrop is already opaque and lit, so the level can be paused and hidden from the
        // first call.
        uiscreens::SetSessionPaused(true);
        ui.showLevelBehind = false;
        const bool done = UIScreen::TransitionIn();
        if (done) {
            StartMovieFrame();
            ui.PlayMusicInstance();
        }
        return done;
    }
    // Fade uses the backdrop without a test, hence the check. After the picture is lit, later
    // calls wait only for the base transition.
    if (!m_Backdrop || !Fade()) return false;
    if (!UIScreen::TransitionIn()) return false;
    // Pausing waits until here so that the level's sound can go on through the fade, and the level
    // is hidden only when the picture covers it.
    uiscreens::SetSessionPaused(true);
    ui.showLevelBehind = false;
    SetToggledWidgetsVisible(true);
    StartMovieFrame();
    PlayOutcomeSpeech();
    if (!m_Music.IsHeld()) PlayOutcomeMusic();
    return true;
}

void UIScreenMissionEnd::StartMovieFrame() {
    if (!m_MovieFrame || m_MoviePath.empty()) return;
    UIQuad& quad = m_MovieFrame->GetQuad();
    quad.SetTexture(m_MoviePath);
    RenTextureVideoResource* video = VideoOf(quad);
    const float w = video ? static_cast<float>(video->GetWidth()) : 0.0f;
    const float h = video ? static_cast<float>(video->GetHeight()) : 0.0f;
    const float textureWidth = static_cast<float>(quad.TextureWidth());
    const float textureHeight = static_cast<float>(quad.TextureHeight());
    // A texture that is not a video gives a width of 0, so this return also protects the division
    // and the video calls below.
    if (w <= 0.0f || h <= 0.0f || textureWidth <= 0.0f || textureHeight <= 0.0f) return;
    // The width stays 320 and the height follows the video's shape: 320 by 240 gives d 120 and
    // fills y 146 to 386, while 640 by 272 gives d 68 and y 198 to 334.
    const float d = kFrameHalfWidth * h / w;
    quad.SetRect(kFrameLeft, kFrameMiddle - d, kFrameRight, kFrameMiddle + d, 0.0f);
    // The video may fill only part of its texture: 640 by 480 in 1024 by 512 gives u 0.625 and v
    // 0.9375, which leaves the unused margin out.
    const float u = w / textureWidth, v = h / textureHeight;
    quad.SetTexCoords(0.0f, 0.0f, u, 0.0f, u, v, 0.0f, v);
    quad.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    video->loop = 1;
    video->Play();
}

void UIScreenMissionEnd::PlayOutcomeMusic() {
    m_Music.Play(kOutcomes[m_Outcome].music);
}

void UIScreenMissionEnd::PlayOutcomeSpeech() {
    // Speech already held is not started over.
    if (m_Speech.IsHeld()) return;
    if (const GameSession* session = GameSession::GetCurrent())
        m_Speech.Play(session->GetLevelString(kOutcomes[m_Outcome].speech));
}

int32_t UIScreenMissionEnd::Update() {
    UIManager& ui = UIManager::Instance();
    // The menus' music follows the outcome's once that has played out.
    if (m_Music.GetPlayable() && !m_Music.IsPlaying()) {
        m_Music.Stop();
        ui.PlayMusicInstance();
    }
    const int32_t next = UIScreen::Update();
    using uiscreens::Activated;
    // This button exists only after a won campaign level, where the others are null. The stress
    // test presses it by itself.
    if (m_Buttons[kContinue]) {
        if (Activated(m_Buttons[kContinue]) || uihost::StressTest()) return m_Buttons[kContinue]->GetTargetScreen();
        return next;
    }
    if (Activated(m_Buttons[kRestart])) {
        uiscreens::AskAreYouSure("UI_RESTART_LEVEL", kRestartYes, kRestartNo);
    } else if (Activated(m_Buttons[kLoad])) {
        // Loading needs no question, since backing out of that screen leads here again and Enter
        // then shows the finished state.
        return m_Buttons[kLoad]->GetTargetScreen();
    } else if (Activated(m_Buttons[kExit])) {
        uiscreens::AskAreYouSure("UI_EXIT_MAINMENU", kExitYes, kExitNo);
    }
    return next;
}

// Acts only on the two yes answers; a no leaves the screen as it is.
void UIScreenMissionEnd::OnDialogResult(int32_t result) {
    UIManager& ui = UIManager::Instance();
    if (result == kExitYes) {
        ui.StopSounds(true);
        ui.mode = UIManager::kModeFrontEnd;
        ui.StartLevel(std::string(), UIManager::kMainMenuScreen);
        ui.keepGameAudio = true;
    } else if (result == kRestartYes) {
        ui.StopSounds(false);
        ui.mode = UIManager::kModeInGame;
        // Restarting means starting the current session's level again by name, from its briefing.
        const GameSession* session = GameSession::GetCurrent();
        ui.StartLevel(session ? session->GetLevelName() : std::string(), UIManager::kBriefingScreen);
        ui.keepGameAudio = true;
    }
}

void UIScreenMissionEnd::Leave() {
    m_Music.Stop();
    m_Speech.Stop();
    AudioManager::Instance().FlushStreams();
    // The video is reached through the frame's pointer, so it has to be stopped before Forget
    // clears that pointer.
    if (m_MovieFrame)
        if (RenTextureVideoResource* video = VideoOf(m_MovieFrame->GetQuad())) video->Stop();
    Forget();
    UIScreen::Leave();
}

// The level's fixed elements: what exists, where and how it looks, made at the start of every
// level and deleted at its end.
#include "render/screen/ScreenSprite.h"
#include "core/GameMode.h"
#include "render/screen/TextElement.h"
#include "ui/TextBox.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDEffect.h"
#include "ui/hud/HUDHost.h"
#include "ui/hud/HUDManager.h"
#include "ui/hud/ObjectiveMarker.h"

namespace {

constexpr uint32_t kTopRight = ScreenSprite::kAnchorRight | ScreenSprite::kAnchorTop;
constexpr uint32_t kTopLeft = ScreenSprite::kAnchorLeft | ScreenSprite::kAnchorTop;
constexpr uint32_t kTopCentre = ScreenSprite::kCentreX | ScreenSprite::kAnchorTop;
constexpr uint32_t kCentre = ScreenSprite::kCentreX | ScreenSprite::kCentreY;
constexpr uint32_t kBlendInverseSourceAlpha = 6;

// The atlas rows of the pickup icons, kinds 0 to 11; icon A in column 960, icon B in 992.
constexpr int32_t kPickupRow[HUDLevelElements::kPickupKinds] = {192, 256, 224, 288, 320, 352, 384, 0, 32, 128, 160, 64};

// The text boxes, in creation order.
struct BoxLayout {
    int32_t left, top, right, bottom;
    float scale;
};
constexpr BoxLayout kUserInfoBox{153, 430, 870, 652, 0.6f};
constexpr BoxLayout kStatusBox{409, 19, 665, 38, 0.5f};
constexpr BoxLayout kMessagesBox{40, 150, 984, 250, 0.6f};
constexpr BoxLayout kNetworkBox{225, 537, 798, 691, 0.5f};
constexpr BoxLayout kSpeechBox{225, 500, 870, 660, 0.6f};

template <class Box>
std::unique_ptr<Box> MakeBox(const BoxLayout& l, RenFont* font, bool bottomUp) {
    auto box = std::make_unique<Box>(l.left, l.top, l.right, l.bottom, font, l.scale);
    box->bottomUp = bottomUp;
    return box;
}

}  // namespace

ScreenSprite* HUDManager::LevelSprite(int32_t fx, int32_t fy, int32_t fw, int32_t fh, float w, float h, float x,
                                      float y, uint32_t anchor, bool shown, bool atFront) {
    ScreenSprite* sprite = CreateSprite(atFront);
    sprite->SetFrame(0, fx, fy, fw, fh);
    sprite->width = w;
    sprite->height = h;
    sprite->SetPosition(x, y, 0.0f);
    sprite->SetModeBits(anchor);
    sprite->SetShown(shown);
    return sprite;
}

HudTextElement* HUDManager::LevelText(const std::wstring& text, float x, float y, float r, float g, float b, float a,
                                      float scale, uint32_t flags, bool shown) {
    HudTextElement* element = CreateTextElement(false);
    element->Init(text, x, y, 0.0f, r, g, b, a, scale, flags);
    element->SetShown(shown);
    return element;
}

void HUDManager::CreateMarkers() {
    m_Markers.clear();
    for (int slot = 0; slot < kMarkerSlots; ++slot) m_Markers.push_back(std::make_unique<ObjectiveMarker>());
    ms_MarkerCount = 0;
}

void HUDManager::DeleteMarkers() {
    for (const auto& marker : m_Markers) {
        DestroySprite(marker->arrow);
        DestroyTextElement(marker->distanceText);
        DestroySprite(marker->blip);
    }
    m_Markers.clear();
    ms_MarkerCount = 0;
}

void HUDManager::CreateLevelElements() {
    // A level whose elements were not released first gives up the old ones.
    if (!(m_Elements == HUDLevelElements{})) ReleaseElements();
    HUDLevelElements& e = m_Elements;
    RenFont* font = m_Font.get();

    e.topRightFrame = LevelSprite(512, 256, 162, 85, 162, 85, 1024, 16, kTopRight, true);
    e.topLeftFrame = LevelSprite(703, 237, 166, 100, 166, 100, 0, 17, kTopLeft, true);
    e.scoreboardBackdrop = LevelSprite(258, 2, 28, 28, 130, 44, 0, 0, kTopCentre, false);
    e.scoreboardBackdrop->SetColour(0.0f, 0.0f, 0.0f, 0.85f);
    e.scoreboardBackdrop->destBlend = kBlendInverseSourceAlpha;
    e.useIcon = LevelSprite(160, 224, 48, 48, 48, 48, 512, 464, kCentre, true);
    e.chatBar = LevelSprite(348, 74, 130, 44, 1026, 20, 512, 729.6f, kCentre, false);
    e.chatBar->SetColour(0.25f, 0.25f, 0.25f, 0.85f);
    e.chatBar->destBlend = kBlendInverseSourceAlpha;
    e.chatLine = LevelText(L"> Chat text goes just here...", 51.2f, 729.6f, 1, 1, 1, 1, 0.5f, 0x11, false);

    auto userInfo = MakeBox<TextBoxUserInfo>(kUserInfoBox, font, false);
    auto status = MakeBox<TextBoxUserInfo>(kStatusBox, font, false);
    auto messages = MakeBox<TextBoxMessages>(kMessagesBox, font, false);
    auto network = MakeBox<TextBoxSubtitles>(kNetworkBox, font, true);
    auto subtitles = MakeBox<TextBoxSubtitles>(kSpeechBox, font, true);
    auto caption = MakeBox<TextBoxSubtitles>(kSpeechBox, font, false);
    e.userInfoBox = userInfo.get();
    e.statusBox = status.get();
    e.messagesBox = messages.get();
    e.networkBox = network.get();
    e.subtitleBox = subtitles.get();
    e.captionBox = caption.get();
    m_TextBoxes.push_back(std::move(userInfo));
    m_TextBoxes.push_back(std::move(status));
    m_TextBoxes.push_back(std::move(messages));
    m_TextBoxes.push_back(std::move(network));
    m_TextBoxes.push_back(std::move(subtitles));
    m_TextBoxes.push_back(std::move(caption));
    e.useIcon->SetShown(false);

    e.bannerIcon = LevelSprite(240, 96, 32, 32, 32, 32, 36, 100, kCentre, false);
    e.bannerText = LevelText(GetHUDText("HUD_NEW_OBJECTIVE_RECEIVED"), 61, 100, 1, 1, 1, 1, 0.65f, 0x51, false);
    e.timeRemaining = LevelText(GetHUDText("HUD_TIME_REMAINING"), 512, 80, 1, 1, 1, 1, 0.65f, 0x52, false);
    e.objectiveTimer = LevelText(L"00:00:00", 512, 100, 1, 1, 1, 1, 0.75f, 0xD2, false);
    e.objectiveTimer->fixedAdvance = 20.0f;

    for (int kind = 0; kind < HUDLevelElements::kPickupKinds; ++kind)
        e.pickupA[kind] = LevelSprite(960, kPickupRow[kind], 32, 32, 32, 32, 0, 0, kCentre, false);
    for (int kind = 0; kind < HUDLevelElements::kPickupKinds; ++kind)
        e.pickupB[kind] = LevelSprite(992, kPickupRow[kind], 32, 32, 32, 32, 0, 0, kCentre, false);

    // Made after twenty-odd others, drawn first.
    e.radar = LevelSprite(0, 384, 128, 128, 128, 128, ObjectiveMarker::kRadarX, ObjectiveMarker::kRadarY, kCentre,
                          true, true);
    m_RadarVisible = true;

    for (const auto& marker : m_Markers) {
        marker->arrow = LevelSprite(128, 400, 32, 32, 24, 24, 0, 0, kCentre, false);
        marker->distanceText = LevelText(L"DIST", 0, 0, 1, 1, 1, 0.75f, 0.5f, 0x12, false);
        marker->blip = LevelSprite(128, 384, 16, 16, 12, 12, 0, 0, kCentre, false);
        marker->blip->SetColour(0.5f, 0.75f, 1.0f, 1.0f);
        marker->SetOverlayState(false);
    }

    HUDBar* bar = CreateMeter();
    bar->SetBackgroundFrame(480, 0, 240, 36);
    bar->SetBackgroundSize(240, 36);
    bar->SetBackgroundAnchor(kCentre);
    bar->SetFillFrame(346, 60, 134, 12);
    bar->SetFillSize(200, 9);
    bar->SetFillAnchor(ScreenSprite::kAnchorLeft | ScreenSprite::kAnchorTop);
    bar->SetFillOffset(20, 10);
    bar->SetFillColour(1, 1, 1, 1);
    bar->GetBackground()->destBlend = kBlendInverseSourceAlpha;
    bar->GetFill()->destBlend = kBlendInverseSourceAlpha;
    bar->SetPosition(512, 686, 0);
    e.progressBar = bar;

    e.progressText = LevelText(L"PROGRESS", 512, 695, 1, 1, 1, 1, 0.5f, 0x52, false);
    e.weaponName = LevelText(L"", 980, 52, 1, 1, 1, 1, 0.5f, 0x0C, false);

    // Nothing of the last level's indicators carries over.
    SetBannerVisible(false);
    ClosePanel();
    ShowObjectiveTimer(false);
    SetProgressValue(-1.0f);
    SetProgressState(HUD_PROGRESS_OFF);
    if (e.progressText) e.progressText->SetText(L"");

    if (GetGameMode() == GAMEMODE_LEVELATTACK) {
        using L = HUDLevelElements;
        e.levelAttack[L::kScoreValue] = LevelText(L"0", 870, 650, 1, 1, 1, 1, 1.0f, 0x14, true);
        e.levelAttack[L::kScoreLabel] = LevelText(GetHUDText("HUD_LEVELATTACK_SCORE"), 870, 625, 1, 1, 1, 1, 0.5f, 0x14, true);
        e.levelAttack[L::kKillsValue] = LevelText(L"0", 870, 600, 1, 1, 1, 1, 1.0f, 0x14, true);
        e.levelAttack[L::kKillsLabel] = LevelText(GetHUDText("HUD_LEVELATTACK_KILLS"), 870, 575, 1, 1, 1, 1, 0.5f, 0x14, true);
        e.levelAttack[L::kTimeValue] = LevelText(L"0", 870, 550, 1, 1, 1, 1, 1.0f, 0x14, true);
        e.levelAttack[L::kTimeLabel] = LevelText(GetHUDText("HUD_LEVELATTACK_TIME"), 870, 525, 1, 1, 1, 1, 0.5f, 0x14, true);
    }

    e.statusLine = LevelText(L"QUICKSAVE/LOAD", 512, 20, 1, 1, 1, 1, 0.65f, 0x52, false);
    e.targetPlayerName = LevelText(L"", 512, 364, 1, 1, 1, 1, 0.6f, 0x12, false);

    auto zoom = std::make_unique<HUDEffectZoom>();
    e.zoom = zoom.get();
    m_Effects.push_back(std::move(zoom));
}

void HUDManager::GetPickupIcons(int kind, ScreenSprite*& iconA, ScreenSprite*& iconB) const {
    if (kind < 0 || kind >= HUDLevelElements::kPickupKinds) return;
    iconA = m_Elements.pickupA[static_cast<size_t>(kind)];
    iconB = m_Elements.pickupB[static_cast<size_t>(kind)];
}

void HUDManager::ReleaseElements() {
    DeleteElements();
    ms_MarkerCount = 0;
}

void HUDManager::DeleteElements() {
    HUDLevelElements& e = m_Elements;
    if (e.zoom) {
        m_Effects.remove_if([&](const std::unique_ptr<HUDEffect>& effect) { return effect.get() == e.zoom; });
        e.zoom = nullptr;
    }
    m_TextBoxes.clear();
    for (const auto& marker : m_Markers) {
        marker->SetOverlayState(false);
        marker->free = true;
        DestroySprite(marker->blip);
        DestroyTextElement(marker->distanceText);
        DestroySprite(marker->arrow);
        marker->blip = marker->arrow = nullptr;
        marker->distanceText = nullptr;
    }
    for (PickupNotice& notice : m_PickupNotices) DestroyTextElement(notice.countText);
    m_PickupNotices.clear();
    for (HudTextElement* popup : m_ScorePopups) DestroyTextElement(popup);
    m_ScorePopups.clear();
    ClosePanel();
    ShowScoreboard(false);
    if (e.progressBar) DestroyMeter(e.progressBar);

    // What is left in the lists is deleted with them: the fixed elements, and whatever others
    // asked for and did not give back. Their meters stay theirs, without sprites.
    for (HUDBar* meter : m_Meters) meter->SetSprites(nullptr, nullptr);
    for (ScreenSprite* sprite : m_Sprites) delete sprite;
    for (HudTextElement* text : m_Texts) delete text;
    m_Sprites.clear();
    m_Texts.clear();
    m_SpritePlaces.clear();
    m_TextPlaces.clear();
    e = HUDLevelElements{};
}

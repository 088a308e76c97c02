// Which operation feeds which text box, and the objectives panel the player holds open.
#include "Multiplayer/MultiplayerGame.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "resources/TextLine.h"
#include "ui/TextBox.h"
#include "ui/hud/HUDHost.h"
#include "ui/hud/HUDManager.h"

namespace {

// The panel's layout.
constexpr float kPanelX = 40.0f;
constexpr float kBulletX = 32.0f;
constexpr float kFirstObjectiveY = 300.0f;
constexpr float kObjectiveStep = 19.5f;
constexpr float kPanelScale = 0.65f;
constexpr uint32_t kPanelFlags = 0x51;
constexpr float kDoneGrey[4] = {0.5f, 0.5f, 0.5f, 0.75f};

}  // namespace

// Like the other feeds below, this drops the line when its text box does not exist; nothing is
// queued for later.
void HUDManager::SetUserInfoText(const TextLine& line) {
    if (m_Elements.userInfoBox) m_Elements.userInfoBox->AddLine(line);
}

void HUDManager::AddSessionMessage(const TextLine& line) {
    if (m_Elements.statusBox) m_Elements.statusBox->AddLine(line);
}

// The colour parts are converted to float without scaling, so 255 is passed on as 255.0.
void HUDManager::AddSessionMessage(const std::wstring& text, int red, int green, int blue, int alpha, double seconds) {
    AddSessionMessage(TextLine(text, static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                               static_cast<float>(alpha), seconds));
}

void HUDManager::AddTextMessage(const TextLine& line) {
    if (m_Elements.messagesBox) m_Elements.messagesBox->AddLine(line);
}

void HUDManager::AddNetworkMessage(const TextLine& line) {
    if (m_Elements.networkBox) m_Elements.networkBox->AddLine(line);
}

void HUDManager::AddSubtitle(const TextLine& line) {
    if (hudhost::DemoBuild()) return;
    if (m_Elements.subtitleBox) m_Elements.subtitleBox->AddLine(line);
}

// A caption replaces the one before it: the box is emptied first, and its lines are made permanent
// so that the caption does not run out with its time.
void HUDManager::ShowCaption(const TextLine& line) {
    TextBoxSubtitles* box = m_Elements.captionBox;
    if (hudhost::DemoBuild() || !box) return;
    box->Clear();
    box->AddLine(line);
    box->SetLinesPermanent(true);
}

void HUDManager::ClearTextBoxes() {
    for (const auto& box : m_TextBoxes) box->Clear();
}

// Builds the panel from the current objective entries, or takes it down. The texts are copies made
// at that moment, so an objective completed while the panel is open changes its look only when
// this is called again.
void HUDManager::ShowObjectivesPanel(bool show) {
    if (!show) {
        ClosePanel();
        return;
    }
    // In multiplayer only the co-operative game has objectives to list.
    if (const MultiplayerGame* game = MultiplayerGame::GetRunning();
        game && game->GetGameType() != MultiplayerGame::kCooperative)
        return;
    // Opened again, it is built anew from the objectives as they are now.
    ClosePanel();
    // Set before the entries are read, so a level without objectives still counts as having the
    // panel open, with just its heading.
    m_ObjectivesPanelShown = true;
    SetBannerVisible(false);

    // Each text and bullet goes into a list as it is made, because ClosePanel destroys what those
    // lists hold.
    const auto text = [&](const std::wstring& value, float y, const float* colour) {
        HudTextElement* element = CreateTextElement(false);
        element->Init(value, kPanelX, y, 0.0f, colour[0], colour[1], colour[2], colour[3], kPanelScale, kPanelFlags);
        element->SetShown(true);
        m_PanelTexts.push_back(element);
    };
    const auto bullet = [&](float y, const float* colour) {
        ScreenSprite* sprite = CreateSprite(false);
        sprite->SetFrame(0, 272, 96, 8, 8);
        sprite->width = sprite->height = 8.0f;
        sprite->SetPosition(kBulletX, y, 0.0f);
        sprite->SetColour(colour[0], colour[1], colour[2], colour[3]);
        m_PanelBullets.push_back(sprite);
    };
    constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    text(GetHUDText("HUD_MISSION_OBJECTIVES"), 150.0f, kWhite);
    const std::vector<HUDObjectiveEntry> entries = hudhost::ObjectiveEntries();
    // The code below reads the first entry and starts the list at the second, so it needs at least
    // one. Returning here also leaves the caption box where it was.
    if (entries.empty()) return;
    text(GetHUDText("HUD_OBJECTIVEGLOBAL"), 180.0f, kWhite);
    // The first entry is the overall objective and gets its own section; it is drawn in white
    // whether or not it is completed.
    text(entries.front().text, 210.0f, kWhite);
    bullet(210.0f, kWhite);
    text(GetHUDText("HUD_OBJECTIVELIST"), 270.0f, kWhite);
    float y = kFirstObjectiveY;
    for (auto entry = entries.begin() + 1; entry != entries.end(); ++entry) {
        // An entry without text takes no row, so the ones after it close up and leave no gap.
        if (entry->text.empty()) continue;
        const float* colour = entry->completed ? kDoneGrey : kWhite;
        text(entry->text, y, colour);
        bullet(y, colour);
        y += kObjectiveStep;
    }
    if (TextBoxSubtitles* caption = m_Elements.captionBox) {
        // Moves the caption box below the last row. Three listed objectives stand at 300, 319.5
        // and 339 and leave y at 358.5, so the box runs from 388, the fraction cut off, to 428.
        const auto top = static_cast<int32_t>(y + 30.0f);
        caption->SetRect(static_cast<int32_t>(kPanelX), top, 984, top + 40);
    }
}

// Can be called with no panel open, since both lists are then empty. The lists are cleared after
// the elements are destroyed; otherwise the next call would destroy the same pointers again.
void HUDManager::ClosePanel() {
    m_ObjectivesPanelShown = false;
    for (HudTextElement* element : m_PanelTexts) DestroyTextElement(element);
    for (ScreenSprite* sprite : m_PanelBullets) DestroySprite(sprite);
    m_PanelTexts.clear();
    m_PanelBullets.clear();
}

/*
 * Keeps the latest status line and session message, copies them into two text elements on each
 * update and draws both in one batch of the HUD font. New text is only stored at first and reaches
 * its element at the next Update. Draw needs the HUD enabled, the font loaded and the elements
 * created; otherwise it returns before touching the render state.
 */
#include "ui/HUDManager.h"

#include "render/screen/RenFont.h"
#include "render/screen/TextElement.h"

namespace {

// Where the HUD's texts stand in the virtual screen.
constexpr float kStatusLineY = VirtualScreenHeight - 24.0f;
constexpr float kMessageY = 96.0f;
constexpr uint32_t kCentredShadowed = RenFont::kCentreX | RenFont::kShadow;

}  // namespace

HUDManager::HUDManager() = default;
// The header only forward-declares RenFont and HudTextElement, so the unique_ptr members need this
// definition here, where both types are complete.
HUDManager::~HUDManager() = default;

void HUDManager::SetEnabled(bool show, float, float) {
    // Fading comes with the HUD's sprites; until then every change is immediate.
    m_Enabled = show;
}

void HUDManager::AddSessionMessage(const std::wstring& text, int red, int green, int blue,
                                   int alpha, double value) {
    m_LastMessage = {text, red, green, blue, alpha, value};
    ++m_MessageCount;
}

std::wstring HUDManager::GetText(const std::string& key) const {
    return L"[" + std::wstring(key.begin(), key.end()) + L"]";
}

// Repeated calls keep the loaded font; after ReleaseDeviceResources the next call builds a new
// one.
void HUDManager::LoadFont() {
    if (!m_Font) m_Font = std::make_unique<RenFont>(kFontTexture, kFontWidths);
}

void HUDManager::ReleaseDeviceResources() { m_Font.reset(); }

void HUDManager::CreateElements() {
    m_StatusText = std::make_unique<HudTextElement>();
    m_StatusText->Init(L"", VirtualScreenWidth * 0.5f, kStatusLineY, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                       kCentredShadowed | RenFont::kBottom);
    m_StatusText->SetShown(false);
    m_MessageText = std::make_unique<HudTextElement>();
    m_MessageText->Init(L"", VirtualScreenWidth * 0.5f, kMessageY, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                        kCentredShadowed);
    m_MessageText->SetShown(false);
    m_ElementsMade = true;
}

void HUDManager::ReleaseElements() {
    m_StatusText.reset();
    m_MessageText.reset();
    m_ElementsMade = false;
}

void HUDManager::Update(int playerNumber) {
    m_LastUpdatedPlayer = playerNumber;
    ++m_UpdateCount;
    if (m_StatusText) {
        m_StatusText->SetShown(m_StatusLineShown && !m_StatusLine.empty());
        if (m_StatusText->text != m_StatusLine) m_StatusText->SetText(m_StatusLine);
        m_StatusText->Update();
    }
    if (m_MessageText) {
        const SessionMessage& m = m_LastMessage;
        m_MessageText->SetShown(!m.text.empty());
        if (m_MessageText->text != m.text) m_MessageText->SetText(m.text);
        // Set on every update, not just for new text, since a later message may repeat the same
        // words in another colour. Channels are divided by 255, so 51 becomes 0.2.
        m_MessageText->SetColour(static_cast<float>(m.red) / 255.0f, static_cast<float>(m.green) / 255.0f,
                                 static_cast<float>(m.blue) / 255.0f, static_cast<float>(m.alpha) / 255.0f);
        m_MessageText->Update();
    }
}

void HUDManager::Draw() {
    if (!m_Enabled || !m_Font || !m_ElementsMade) return;
    Set2DRenderState();
    m_Font->BeginBatch();
    for (HudTextElement* text : {m_StatusText.get(), m_MessageText.get()}) {
        if (!text) continue;
        // The profile's HUD opacity dims every HUD text; the element keeps its own alpha.
        const float own = text->alpha;
        text->alpha = own * AlphaModifier;
        text->Draw(*m_Font);
        // Without this restore the factor would compound: at 0.5 the status text, whose colour is
        // set only in CreateElements, would be drawn at 0.5, then at 0.25.
        text->alpha = own;
    }
    m_Font->EndBatch();
    Reset2DRenderState();
    ++m_DrawCount;
}

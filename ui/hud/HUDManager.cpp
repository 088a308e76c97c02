#include "ui/hud/HUDManager.h"

#include "core/InternedName.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "packages/FileSystem.h"
#include "packages/ScriptLoader.h"
#include "render/screen/RenFont.h"
#include "render/screen/TextElement.h"
#include "resources/ResourceStringTable.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDDrawState.h"
#include "ui/TextBox.h"

namespace {

// Where the HUD's texts stand in the virtual screen.
constexpr float kStatusLineY = VirtualScreenHeight - 24.0f;
constexpr uint32_t kCentredShadowed = RenFont::kCentreX | RenFont::kShadow;

std::wstring Bracketed(const std::string& key) { return L"[" + std::wstring(key.begin(), key.end()) + L"]"; }

}  // namespace

HUDManager::HUDManager() : m_StringTable(std::make_unique<ResourcePtr<ResourceStringTable>>()) {}

// The boxes go before the table reference; the reference gives its count back as it goes.
HUDManager::~HUDManager() = default;

void HUDManager::SetEnabled(bool show, float, float) {
    // Fading comes with the HUD's sprites; until then every change is immediate.
    m_Enabled = show;
}

void HUDManager::AddSessionMessage(const std::wstring& text, int red, int green, int blue,
                                   int alpha, double value) {
    m_LastMessage = {text, red, green, blue, alpha, value};
    ++m_MessageCount;
    if (m_StatusBox)
        m_StatusBox->AddLine(TextLine(text, static_cast<float>(red), static_cast<float>(green),
                                      static_cast<float>(blue), static_cast<float>(alpha), value));
}

void HUDManager::AddSubtitle(const TextLine& line) {
    if (m_SubtitleBox) m_SubtitleBox->AddLine(line);
}

void HUDManager::ShowCaption(const TextLine& line) {
    if (!m_CaptionBox) return;
    m_CaptionBox->Clear();
    m_CaptionBox->AddLine(line);
    m_CaptionBox->SetLinesPermanent(true);
}

// ---- The string table ------------------------------------------------------------------------

void HUDManager::LoadStringTable(const std::string& scriptsFolder) {
    if (!scriptsFolder.empty()) {
        const std::string path = scriptsFolder + kStringTableScript;
        if (FileSystem::HasFile(path)) {
            LoadScriptFile(path);
            ReflectLoadedObjects(true);
            LoadedObjectList().clear();
        }
    }
    ObjectRegistry& registry = ObjectRegistry::Instance();
    auto* table = registry.FindLiveAs<ResourceStringTable>(registry.FindByName(kStringTableName));
    // Set holds the new table and gives back the old one, unless it is the one held already.
    if (table) m_StringTable->Set(table);
}

ResourceStringTable* HUDManager::GetStringTable() const { return m_StringTable->Get(); }

std::wstring HUDManager::GetText(const std::string& key) const {
    const ResourceStringTable* table = GetStringTable();
    if (!table) return Bracketed(key);
    const wchar_t* text = table->Lookup(InternedName(key));
    if (!text || text == ResourceStringTable::kNoEntryText) return Bracketed(key);
    return text;
}

std::wstring GetHUDText(const std::string& key) {
    const HUDManager* hud = HUDManager::FindInstance();
    return hud ? hud->GetText(key) : Bracketed(key);
}

// ---- Level elements --------------------------------------------------------------------------

void HUDManager::LoadFont() {
    if (!m_Font) m_Font = std::make_unique<RenFont>(kFontTexture, kFontWidths);
}

void HUDManager::SetUserInfoText(const TextLine& line) {
    if (m_UserInfoBox) m_UserInfoBox->AddLine(line);
}

void HUDManager::ReleaseDeviceResources() {
    // The boxes measure and draw with the font: none may outlive it.
    m_UserInfoBox.reset();
    m_StatusBox.reset();
    m_SubtitleBox.reset();
    m_CaptionBox.reset();
    m_Font.reset();
}

void HUDManager::CreateElements() {
    m_StatusText = std::make_unique<HudTextElement>();
    m_StatusText->Init(L"", VirtualScreenWidth * 0.5f, kStatusLineY, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                       kCentredShadowed | RenFont::kBottom);
    m_StatusText->SetShown(false);
    // The text boxes in their drawing order: the user-information box, then the status box.
    const int32_t* u = kUserInfoBoxRect;
    m_UserInfoBox = std::make_unique<TextBoxUserInfo>(u[0], u[1], u[2], u[3], m_Font.get(), kUserInfoBoxScale);
    const int32_t* r = kStatusBoxRect;
    m_StatusBox = std::make_unique<TextBoxUserInfo>(r[0], r[1], r[2], r[3], m_Font.get(), kStatusBoxScale);
    const int32_t* speech = kSpeechBoxRect;
    m_SubtitleBox = std::make_unique<TextBoxSubtitles>(speech[0], speech[1], speech[2], speech[3], m_Font.get(),
                                                       kSpeechBoxScale);
    m_SubtitleBox->bottomUp = true;
    m_CaptionBox = std::make_unique<TextBoxSubtitles>(speech[0], speech[1], speech[2], speech[3], m_Font.get(),
                                                      kSpeechBoxScale);
    // Made shown, hidden before the first frame is drawn.
    m_UseIconVisible = false;
    m_ElementsMade = true;
}

void HUDManager::ReleaseElements() {
    m_StatusText.reset();
    m_UserInfoBox.reset();
    m_StatusBox.reset();
    m_SubtitleBox.reset();
    m_CaptionBox.reset();
    m_UseIconVisible = false;
    m_ElementsMade = false;
}

// ---- Each frame ------------------------------------------------------------------------------

void HUDManager::Update(int playerNumber) {
    const long double now = m_Clock.GetElapsedSeconds();
    const auto step = static_cast<float>(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    Update(playerNumber, step);
}

void HUDManager::Update(int playerNumber, float frameSeconds) {
    m_LastUpdatedPlayer = playerNumber;
    ++m_UpdateCount;
    // The bars that follow world points were placed during the objects' update: the next
    // frame's stack from the start again.
    HUDBar::ResetEdgeStacks();
    if (m_StatusBox) m_StatusBox->Update(frameSeconds);
    if (m_SubtitleBox) m_SubtitleBox->Update(frameSeconds);
    if (m_CaptionBox) m_CaptionBox->Update(frameSeconds);
    if (m_UserInfoBox && m_Enabled) m_UserInfoBox->Update(frameSeconds);
    if (m_StatusText) {
        m_StatusText->SetShown(m_StatusLineShown && !m_StatusLine.empty());
        if (m_StatusText->text != m_StatusLine) m_StatusText->SetText(m_StatusLine);
        m_StatusText->Update();
    }
}

void HUDManager::Draw() {
    if (!m_Font || !m_ElementsMade) return;
    if (m_Enabled) {
        BeginHUDScreenElements();
        Set2DRenderState();
        m_Font->BeginBatch();
        if (HudTextElement* text = m_StatusText.get()) {
            // The profile's HUD opacity dims every HUD text; the element keeps its own alpha.
            const float own = text->alpha;
            text->alpha = own * AlphaModifier;
            text->Draw(*m_Font);
            text->alpha = own;
        }
        m_Font->EndBatch();
        // The icon's sprite comes with the HUD's sprite sheet; until then the pass counts it.
        if (m_UseIconVisible) ++m_UseIconDraws;
        Reset2DRenderState();
        if (m_SubtitleBox) m_SubtitleBox->Draw();
        if (m_UserInfoBox) m_UserInfoBox->Draw();
    }
    m_UseIconVisible = false;
    // The session's notices show even with the HUD off.
    if (m_StatusBox) m_StatusBox->Draw();
    ++m_DrawCount;
}

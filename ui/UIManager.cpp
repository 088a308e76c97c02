#include "ui/UIManager.h"

#include <algorithm>

#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/StartupConstants.h"
#include "core/TextObjectReader.h"
#include "packages/FileSystem.h"
#include "packages/ScriptLoader.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureHandle.h"
#include "resources/ResourceStringTable.h"
#include "ui/UIScreen.h"

namespace {

// The start screen's menu lines: their keys, centred one under the other.
constexpr const char* kStartScreenKeys[] = {"MENU_NEW_GAME", "MENU_QUIT"};
constexpr float kStartScreenTop = 360.0f;
constexpr float kStartScreenLine = 40.0f;

UIManager::ScreenOffer& OfferSlot() {
    static UIManager::ScreenOffer offer;
    return offer;
}

const HookDeclaration kOfferHook{"ui/UIManager.h:SetScreenOffer",
                                 [] { return static_cast<bool>(OfferSlot()); }};

}  // namespace

UIManager::UIManager() = default;

UIManager::~UIManager() {
    ReleaseResources();
}

void UIManager::SetScreenOffer(ScreenOffer offer) { OfferSlot() = std::move(offer); }

void UIManager::ShowScreen(int id) {
    if (m_ScreenShowing && m_LastScreen != id) m_History.push_back(m_LastScreen);
    m_LastScreen = id;
    m_ScreenShowing = true;
    m_Active = true;
    m_Requests = (m_Requests & ~kRequestClose) | kRequestOpen;
    if (id != 0) {
        SetCurrentScreen(FindScreen(id), true);
        m_Target = 0;
    }
}

void UIManager::CloseUI(int) {
    m_Requests &= ~kRequestOpen;
    if (m_Current) {
        m_Requests |= kRequestClose;
        m_State = kStateLeaving;
        return;
    }
    // Nothing to fade out.
    m_Requests = 0;
    m_ScreenShowing = false;
    m_Active = false;
}

void UIManager::AddScreen(std::unique_ptr<UIScreen> screen) {
    if (!screen) return;
    screen->Init();
    m_Screens.push_back(std::move(screen));
}

UIScreen* UIManager::FindScreen(int id) const {
    for (const auto& screen : m_Screens)
        if (screen->GetId() == id) return screen.get();
    return nullptr;
}

void UIManager::SetCurrentScreen(UIScreen* screen, bool leaveOld) {
    if (m_Current) {
        UIScreen* old = m_Current;
        // A screen that leaves is no longer current, whatever its Leave asks of the manager.
        m_Current = nullptr;
        if (leaveOld) old->Leave();
        m_Previous = old->GetId();
    }
    m_Current = screen;
    if (screen) screen->Enter();
}

void UIManager::FinishLeaving() {
    UIScreen* next = FindScreen(m_Target);
    SetCurrentScreen(next, true);
    if (next) m_LastScreen = next->GetId();
    m_Target = 0;
    m_State = kStateEntering;
    if (m_Requests & kRequestClose) {
        m_Requests &= ~kRequestClose;
        m_ScreenShowing = false;
        m_Active = false;
        m_Input.Reset();
    }
}

void UIManager::LoadStringTable(const std::string& scriptsFolder) {
    if (!scriptsFolder.empty()) {
        const std::string path = scriptsFolder + startup::kUIStringTableScript;
        if (FileSystem::HasFile(path)) {
            LoadScriptFile(path);
            ReflectLoadedObjects(true);
            LoadedObjectList().clear();
        }
    }
    ReleaseStringTable();
    auto* table = ObjectRegistry::Instance().FindLiveAs<ResourceStringTable>(
        ObjectRegistry::Instance().FindByName(kStringTableName));
    if (!table) return;
    table->AddRef();
    m_StringTable = table;
}

ResourceStringTable* UIManager::GetStringTable() const {
    return ObjectRegistry::Instance().FindLiveAs<ResourceStringTable>(m_StringTable);
}

void UIManager::ReleaseStringTable() {
    if (ResourceStringTable* table = GetStringTable()) table->Release();
    m_StringTable = nullptr;
}

void UIManager::ReleaseResources() {
    // Without a last Leave: the run is ending, or the screens are made again.
    m_Current = nullptr;
    m_Screens.clear();
    m_State = kStateEntering;
    m_Requests = 0;
    m_Target = 0;
    for (auto& queued : m_Queued) queued.clear();
    StopBackdropVideo();
    ReleaseStringTable();
    if (m_SpriteBatch) m_SpriteBatch->Release();
    m_SpriteBatch.reset();
    for (auto& font : m_Fonts) font.reset();
}

void UIManager::CreateScreens() {
    m_Current = nullptr;
    m_Screens.clear();
    if (!m_Fonts[0]) m_Fonts[0] = std::make_unique<RenFont>("font01.dds", "font01.dat");
    if (!m_Fonts[1]) m_Fonts[1] = std::make_unique<RenFont>("font02.dds", "font02.dat");
    if (!m_SpriteBatch) m_SpriteBatch = std::make_unique<ScreenQuadBatch>(kSpriteBatchCapacity);
    m_StartTexts.clear();
    float y = kStartScreenTop;
    for (const char* key : kStartScreenKeys) {
        auto text = std::make_unique<TextElement>();
        text->Init(GetUIText(key), VirtualScreenWidth * 0.5f, y, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.5f,
                   RenFont::kCentreX | RenFont::kShadow);
        m_StartTexts.push_back(std::move(text));
        y += kStartScreenLine;
    }
    if (OfferSlot()) {
        const ScreenOffer offer = OfferSlot();
        offer(*this);
    }
    m_ScreensCreated = true;
}

RenFont* UIManager::GetFont(int index) const {
    return index >= 0 && index < 2 ? m_Fonts[index].get() : nullptr;
}

void UIManager::RemoveText(TextElement* text) { std::erase(m_Texts, text); }

void UIManager::QueueText(TextElement* text, int font) {
    if (text) m_Queued[font == kSecondFont].push_back(text);
}

void UIManager::Update() {
    const auto now = std::chrono::steady_clock::now();
    float dt = 0.0f;
    if (m_LastUpdate != std::chrono::steady_clock::time_point{})
        dt = std::min(std::chrono::duration<float>(now - m_LastUpdate).count(), kLongestStep);
    m_LastUpdate = now;
    Update(dt);
}

void UIManager::Update(float seconds) {
    ++m_UpdateCount;
    m_FrameDelta = seconds;
    ScreenQuadBatch::UpdateSprites(m_Sprites, seconds);
    if (m_Requests & kRequestOpen) {
        m_Requests &= ~kRequestOpen;
        m_State = kStateEntering;
    }
    if (!m_Current) {
        m_Requests = 0;
        m_Input.Reset();
        return;
    }
    switch (m_State) {
        case kStateActive: {
            const int next = m_Current->Update();
            // A screen that closed the interface in its update is leaving already.
            if (next > 0 && m_State == kStateActive) {
                m_Target = next;
                m_State = kStateLeaving;
            }
            break;
        }
        case kStateEntering:
            if (m_Current->TransitionIn()) m_State = kStateActive;
            break;
        case kStateLeaving:
            if (m_Current->TransitionOut()) FinishLeaving();
            break;
        default:
            break;
    }
    m_Input.Reset();
}

namespace {
RenTextureVideoResource* BackdropVideo(const ScreenSprite* backdrop) {
    const TextureHandle* handle = backdrop ? backdrop->GetTexture() : nullptr;
    return handle ? dynamic_cast<RenTextureVideoResource*>(handle->GetTexture()) : nullptr;
}
}  // namespace

void UIManager::CreateBackdropVideo() {
    if (m_StartMode != kStartModeMenus || m_Backdrop || m_BackdropTried) return;
    // A movie that is not there is looked for once, not every frame.
    m_BackdropTried = true;
    m_Backdrop = std::make_unique<ScreenSprite>();
    m_Backdrop->SetTextureUnchecked(UserInterfaceFolderPath() + kBackdropMovieName);
    m_Backdrop->SetPosition(VirtualScreenWidth * 0.5f, VirtualScreenHeight * 0.5f, 0.0f);
    m_Backdrop->width = VirtualScreenWidth;
    m_Backdrop->height = VirtualScreenHeight;
    RenTextureVideoResource* video = BackdropVideo(m_Backdrop.get());
    if (!video || !video->GetWidth() || !video->GetHeight()) {
        // No movie to show: no backdrop.
        m_Backdrop.reset();
        return;
    }
    const float vw = static_cast<float>(video->GetWidth()), vh = static_cast<float>(video->GetHeight());
    const float tw = static_cast<float>(video->GetImageInfo().width), th = static_cast<float>(video->GetImageInfo().height);
    m_Backdrop->height = vh * VirtualScreenWidth / vw;
    m_Backdrop->SetFrameUV(0, 0.0f, 0.0f, tw > 0 ? vw / tw : 1.0f, th > 0 ? vh / th : 1.0f);
    video->loop = 1;
    video->Stop();
}

void UIManager::StopBackdropVideo() {
    if (RenTextureVideoResource* video = BackdropVideo(m_Backdrop.get())) video->Stop();
    m_Backdrop.reset();
    m_BackdropTried = false;
}

void UIManager::Render() {
    ++m_RenderCount;
    // Movies shown as textures publish their next frame before anything draws them.
    VideoTextureList::Instance().UpdateAll();
    // The start screen shows the backdrop movie behind it; other screens pause it.
    const bool backdropShown = GetCurrentScreen() == kStartScreen;
    if (backdropShown) CreateBackdropVideo();
    if (RenTextureVideoResource* video = BackdropVideo(m_Backdrop.get())) {
        if (backdropShown && !video->playing) video->Play();
        if (!backdropShown && video->playing) video->Stop();
    }
    if (m_SpriteBatch && m_Backdrop && backdropShown) m_SpriteBatch->DrawSprites({m_Backdrop.get()});
    if (m_SpriteBatch) m_SpriteBatch->DrawSprites(m_Sprites);
    if (m_Current) m_Current->Draw();
    RenFont* font = m_Fonts[0].get();
    RenFont* second = m_Fonts[1].get();
    if (font) {
        Set2DRenderState();
        font->BeginBatch();
        if (GetCurrentScreen() == kStartScreen)
            for (const auto& text : m_StartTexts) {
                // The table may have come after the screens were made.
                const std::wstring shown = GetUIText(kStartScreenKeys[&text - m_StartTexts.data()]);
                if (text->text != shown) text->SetText(shown);
                font->DrawTextRecord(*text);
            }
        for (TextElement* text : m_Texts) font->DrawTextRecord(*text);
        for (TextElement* text : m_Queued[0]) font->DrawTextRecord(*text);
        font->EndBatch();
        if (second && !m_Queued[1].empty()) {
            second->BeginBatch();
            for (TextElement* text : m_Queued[1]) second->DrawTextRecord(*text);
            second->EndBatch();
        }
        Reset2DRenderState();
    }
    for (auto& queued : m_Queued) queued.clear();
}

void UIManager::PlayMovies(const std::vector<std::string>& movies) {
    m_PlayedMovies.insert(m_PlayedMovies.end(), movies.begin(), movies.end());
}

std::wstring GetUIText(const std::string& key) {
    const std::wstring missing = L"[" + std::wstring(key.begin(), key.end()) + L"]";
    UIManager* manager = UIManager::FindInstance();
    ResourceStringTable* table = manager ? manager->GetStringTable() : nullptr;
    if (!table) return missing;
    const wchar_t* text = table->Lookup(InternedName(key));
    if (text == ResourceStringTable::kNoEntryText) return missing;
    return text;
}

/*
 * Keeps lists of the debug fonts and of the registered texts, and draws a text through its font's
 * device font. Fonts and texts enter the lists of one lazily made manager when constructed and
 * leave them when destroyed. The manager gives the render device two hooks, one that drops the
 * device fonts and one that builds them again at the size of the current mode. Texts hold plain
 * font pointers, so a draw looks the font up in the manager's list first.
 */
#include "render/screen/OverlayText.h"

#include <algorithm>
#include <utility>

#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"

namespace {
OverlayTextManager* g_Manager = nullptr;
constexpr size_t kFaceNameSize = 32;
}  // namespace

// ---- OverlayFont --------------------------------------------------------------------------------

OverlayFont::OverlayFont(int designSize, const std::string& faceName, int weight) : m_DesignSize(designSize) {
    m_Description.height = designSize;
    m_Description.width = static_cast<uint32_t>(designSize / 2);
    m_Description.weight = static_cast<uint32_t>(weight);
    m_Description.mipLevels = 0xFFFFFFFFu;  // the default chain
    m_Description.italic = false;
    m_Description.charSet = 1;  // the default character set
    // A name of 31 characters is kept; one of 32 is replaced, which leaves room for a terminator
    // within kFaceNameSize.
    m_Description.faceName = faceName.size() < kFaceNameSize ? faceName : "Arial";
    OverlayTextManager::Instance().m_Fonts.push_front(this);
    Recreate();
}

OverlayFont::~OverlayFont() {
    if (OverlayTextManager* manager = OverlayTextManager::Existing()) {
        manager->m_Fonts.remove(this);
        if (manager->m_DefaultFont == this) manager->m_DefaultFont = nullptr;
    }
}

gfx::Result OverlayFont::Recreate() {
    const RenderDevice* device = RenderDevice::Existing();
    const uint32_t screenHeight = device ? device->GetCurrentMode().height : 0;
    // The factor is 1/768 rounded up, so a design size of 16 gives just over 16 at 768 lines and
    // truncates to 16, not 15. At 1080 lines h is 22.5: height 22, width 11. Without a device h is
    // 0 and the call fails below.
    const double h = screenHeight * 0.0013020834 * m_DesignSize;
    m_Description.height = static_cast<int32_t>(h);
    m_Description.width = static_cast<uint32_t>(std::max(h * 0.5, 0.0));
    m_Font = nullptr;
    gfx::Device* gfxDevice = device ? device->GetDevice() : nullptr;
    if (!gfxDevice) return gfx::kErrInvalidCall;
    const gfx::Result r = gfxDevice->CreateFont(m_Description, m_Font);
    if (gfx::Failed(r)) m_Font = nullptr;
    return r;
}

void OverlayFont::Release() { m_Font = nullptr; }

// ---- OverlayText --------------------------------------------------------------------------------

OverlayText::OverlayText(bool registered) : font(OverlayTextManager::Instance().DefaultFont()) { Register(registered); }

OverlayText::OverlayText(const std::string& text, int l, int t, int r, int b, uint32_t c, OverlayFont* f,
                         bool registered)
    : OverlayText(plat::NarrowToWide1252(text), l, t, r, b, c, f, registered) {}

// The text starts invisible here too: the owner has to set visible before Draw shows anything.
OverlayText::OverlayText(const std::wstring& text, int l, int t, int r, int b, uint32_t c, OverlayFont* f,
                         bool registered)
    : font(f), left(l), top(t), right(r), bottom(b), colour(c), m_Text(text) {
    Register(registered);
}

OverlayText::~OverlayText() {
    if (m_Registered)
        if (OverlayTextManager* manager = OverlayTextManager::Existing()) manager->m_Texts.remove(this);
}

void OverlayText::Register(bool registered) {
    if (!registered) return;
    OverlayTextManager::Instance().m_Texts.push_front(this);
    m_Registered = true;
}

void OverlayText::SetText(const std::string& text) { m_Text = plat::NarrowToWide1252(text); }

std::string OverlayText::GetText() const { return plat::WideToNarrow1252(m_Text); }

void OverlayText::Draw() {
    if (!visible) return;
    if (bottom < top) std::swap(top, bottom);
    // The font is not owned: one deleted since is no longer in the manager's list.
    const OverlayTextManager* manager = OverlayTextManager::Existing();
    // HoldsFont compares addresses only, so it has to come before font->GetFont(), which reads the
    // object.
    if (!font || !manager || !manager->HoldsFont(font) || !font->GetFont()) return;
    font->GetFont()->DrawText(m_Text, gfx::Rect{left, top, right, bottom}, format, colour);
}

// ---- OverlayTextManager -------------------------------------------------------------------------

OverlayTextManager& OverlayTextManager::Instance() {
    if (!g_Manager) g_Manager = new OverlayTextManager();
    return *g_Manager;
}

OverlayTextManager* OverlayTextManager::Existing() { return g_Manager; }

void OverlayTextManager::Destroy() {
    // g_Manager still points to the manager while its destructor runs; the default font's
    // destructor finds it through Existing() and takes itself off the list.
    delete g_Manager;
    g_Manager = nullptr;
}

OverlayTextManager::OverlayTextManager() {
    RenderDevice::SetOverlayFontHooks([] { Instance().ReleaseFonts(); }, [] { Instance().RecreateFonts(); });
}

OverlayTextManager::~OverlayTextManager() {
    // The hooks go first: they call Instance(), which would make a new manager after this one is
    // gone.
    RenderDevice::SetOverlayFontHooks(nullptr, nullptr);
    OverlayFont* defaultFont = std::exchange(m_DefaultFont, nullptr);
    delete defaultFont;
    // Texts may outlive the manager; with the flag cleared their destructors no longer look for a
    // list.
    for (OverlayText* text : m_Texts) text->m_Registered = false;
    m_Texts.clear();
    m_Fonts.clear();
}

OverlayFont* OverlayTextManager::DefaultFont() {
    // Deleting the default font resets m_DefaultFont, so the next call makes another one.
    if (!m_DefaultFont) m_DefaultFont = new OverlayFont(OverlayTextSize, "Arial", 400);
    return m_DefaultFont;
}

void OverlayTextManager::ReleaseFonts() {
    for (OverlayFont* font : m_Fonts) font->Release();
}

void OverlayTextManager::RecreateFonts() {
    // Results are dropped: a font that fails stays in the list with a null device font, and its
    // texts draw nothing.
    for (OverlayFont* font : m_Fonts) font->Recreate();
}

bool OverlayTextManager::HoldsFont(const OverlayFont* font) const {
    return std::find(m_Fonts.begin(), m_Fonts.end(), font) != m_Fonts.end();
}

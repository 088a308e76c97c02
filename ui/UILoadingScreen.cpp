/*
 * Puts whole frames on the display while a load keeps the main loop busy. A report enters through
 * Tick, Redraw or RedrawPaced; the paced ones gather elapsed time until a frame is due, then the
 * kind's own Draw builds its text and bar and hands them to DrawFrame, which clears, draws and
 * presents. The tick count, the cap, the timer, the picture quad and the plain screen's dots are
 * shared by all loading screens, and the quad is freed when its last user lets go. Each
 * constructor loads its resources first and restarts the timer last, so that the loading is not
 * counted as time between ticks.
 */
#include "ui/UILoadingScreen.h"

#include <algorithm>

#include "core/Timer.h"
#include "platform/gfx/Gfx.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "render/textures/TextureHandle.h"
#include "ui/UIManager.h"

namespace {

// Position, two colours and four coordinate pairs: the 52-byte screen vertex.
constexpr uint32_t kLoadingFvf = gfx::kFvfXyz | 0x040 | 0x080 | 0x400;
// 2 + 64 + 128 + 1024 = 1218; the check stops the build if a constant changes and no longer
// matches the vertex layout.
static_assert(kLoadingFvf == 1218);
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kTickSeconds = 0.1f;
// The picture fills the top three quarters of its texture; the bar shows the quarter below.
constexpr float kPictureBottomV = 0.75f;
constexpr float kBarTop = 735.0f;
constexpr float kBarBottom = 767.0f;

// Handed out by reference, so that MakePictureQuad can fill the pointer and ReleasePictureQuad can
// empty it.
std::unique_ptr<RenVertexBuffer>& PictureVertices() {
    static std::unique_ptr<RenVertexBuffer> buffer;
    return buffer;
}
std::unique_ptr<RenIndexBuffer>& PictureIndices() {
    static std::unique_ptr<RenIndexBuffer> buffer;
    return buffer;
}
// The quads that use the shared buffers.
int g_QuadUsers = 0;
// The dots of the plain screen's next status line, shared by all of them.
int g_PlainDots = 0;

// The braces zero what is not set here, so the depth and the other coordinate pairs are 0.
ScreenVertex Corner(float x, float y, float u, float v) {
    ScreenVertex vertex{};
    vertex.x = x;
    vertex.y = y;
    vertex.colour0 = vertex.colour1 = kWhite;
    vertex.u0 = u;
    vertex.v0 = v;
    return vertex;
}

// The four corners of a strip from (0, top) to (width, bottom).
void WriteStrip(ScreenVertex* out, float width, float top, float bottom, float u1, float v0, float v1) {
    // Top left, top right, bottom left, bottom right: a triangle strip over these makes 0-1-2 and
    // 1-2-3, which together cover the rectangle.
    out[0] = Corner(0.0f, top, 0.0f, v0);
    out[1] = Corner(width, top, u1, v0);
    out[2] = Corner(0.0f, bottom, 0.0f, v1);
    out[3] = Corner(width, bottom, u1, v1);
}

// 0, 1, 2, 3, 0, ...
void NextDots(int& dots) { dots = dots >= 3 ? 0 : dots + 1; }

// Null without a manager or before its fonts are loaded; frames are then drawn without a status
// line.
RenFont* SecondUIFont() {
    UIManager* ui = UIManager::FindInstance();
    return ui ? ui->GetFont(UIManager::kSecondFont) : nullptr;
}

gfx::Device* LiveDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

}  // namespace

uint32_t& LoadingTicks() {
    static uint32_t ticks = 0;
    return ticks;
}

uint32_t& LoadingCap() {
    static uint32_t cap = 0;
    return cap;
}

// The loading screen keeps the machine's pace: a run whose clock follows its frames draws no
// frames while it loads.
WallTimer& LoadingTickTimer() {
    static WallTimer timer;
    return timer;
}

// ---- The base ----------------------------------------------------------------------------------

// The pace starts with the tick timer, which each kind restarts as it is made (RestartTickTimer).
UIBaseLoadingScreen::UIBaseLoadingScreen(uint32_t tickBudget) : m_TickBudget(std::max<uint32_t>(tickBudget, 1)) {}

UIBaseLoadingScreen::~UIBaseLoadingScreen() = default;

// With a budget of 400, 100 ticks give 25 and 500 ticks give 125, which the cap then limits. The
// cap starts at 0, so the screen shows 0 percent until the application raises it. In 32 bits the
// product would overflow past 42,949,672 ticks.
uint32_t UIBaseLoadingScreen::GetPercent() const {
    const uint64_t percent = uint64_t{LoadingTicks()} * 100 / m_TickBudget;
    return static_cast<uint32_t>(std::min<uint64_t>(percent, LoadingCap()));
}

RenVertexBuffer* UIBaseLoadingScreen::GetPictureVertices() { return PictureVertices().get(); }

float UIBaseLoadingScreen::CountTick() {
    const float seconds = TimeSinceLast();
    ++LoadingTicks();
    return seconds;
}

// The last time moves on with every call, drawn or not, so each stretch of time is handed to
// DrawDue once.
float UIBaseLoadingScreen::TimeSinceLast() {
    const auto now = static_cast<float>(LoadingTickTimer().GetElapsedSeconds());
    const float seconds = now - m_LastTime;
    m_LastTime = now;
    return seconds;
}

// Reports 0.04 seconds apart gather 0.04, 0.08 and 0.12, so the third one draws. The sum then goes
// back to zero; the 0.02 left over is not carried on.
bool UIBaseLoadingScreen::DrawDue(float seconds) {
    m_Accumulator += seconds;
    if (!(m_Accumulator > kTickSeconds)) return false;
    m_Accumulator = 0.0f;
    return true;
}

void UIBaseLoadingScreen::MakePictureQuad() {
    // Counted before the early return, so that a second screen using the existing buffers is also
    // a user.
    ++g_QuadUsers;
    if (PictureVertices()) return;
    PictureVertices() = std::make_unique<RenVertexBuffer>(static_cast<uint32_t>(sizeof(ScreenVertex)), 4,
                                                          gfx::kUsageWriteOnly, kLoadingFvf, gfx::kPoolManaged);
    if (auto* vertices = static_cast<ScreenVertex*>(PictureVertices()->Lock(0))) {
        WriteStrip(vertices, VirtualScreenWidth, 0.0f, VirtualScreenHeight, 1.0f, 0.0f, kPictureBottomV);
        PictureVertices()->Unlock();
    }
    PictureIndices() = std::make_unique<RenIndexBuffer>(4, gfx::kUsageWriteOnly, gfx::kPoolManaged);
    if (auto* indices = static_cast<uint16_t*>(PictureIndices()->Lock(0))) {
        for (uint16_t i = 0; i < 4; ++i) indices[i] = i;
        PictureIndices()->Unlock();
    }
}

// With two users the first release only lowers the count to 1; the second brings it to 0 and frees
// both buffers. The first test keeps the count from going below zero.
void UIBaseLoadingScreen::ReleasePictureQuad() {
    if (g_QuadUsers > 0 && --g_QuadUsers > 0) return;
    PictureIndices().reset();
    PictureVertices().reset();
}

void UIBaseLoadingScreen::DrawFrame(TextureHandle* picture, RenVertexBuffer* bar, TextElement* status) {
    ++m_Draws;
    gfx::Device* device = LiveDevice();
    if (!device) return;
    Set2DTransforms();
    device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000, 1.0f, 0);
    if (device->BeginScene() == gfx::kOk) {
        // The picture as it is, whatever the frame before left set.
        device->SetRenderState(gfx::kRsCullMode, gfx::kCullNone);
        device->SetRenderState(gfx::kRsLighting, 0);
        device->SetRenderState(gfx::kRsZEnable, 1);
        device->SetRenderState(gfx::kRsAlphaBlendEnable, 0);
        device->SetRenderState(gfx::kRsAlphaTestEnable, 0);
        for (uint32_t sampler = 0; sampler < 4; ++sampler) {
            device->SetSamplerState(sampler, gfx::kSampMagFilter, gfx::kTexFLinear);
            device->SetSamplerState(sampler, gfx::kSampMinFilter, gfx::kTexFLinear);
        }
        ReleaseRenderGlobals();
        // Without shaders the fixed pipeline draws, reading the vertices as the FVF set below
        // describes them.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        // A picture that did not load is drawn white.
        device->SetTexture(0, picture ? picture->GetDeviceTexture() : nullptr);
        device->SetFVF(kLoadingFvf);
        if (RenIndexBuffer* indices = PictureIndices().get()) indices->Set();
        // The picture goes first and the bar over it. Both have four vertices of the same format,
        // so one index buffer and one texture serve the two. The plain screen passes no bar, and a
        // null entry is skipped.
        for (RenVertexBuffer* quad : {PictureVertices().get(), bar}) {
            if (!quad) continue;
            quad->Set(0);
            device->DrawIndexedPrimitive(gfx::kPtTriangleStrip, 0, 0, 4, 0, 2);
        }
        if (RenFont* font = SecondUIFont(); font && status) {
            Set2DRenderState();
            font->BeginBatch();
            font->DrawTextRecord(*status);
            font->EndBatch();
            Reset2DRenderState();
        }
        device->EndScene();
    }
    // A scene that could not begin still shows its cleared frame.
    RenderDevice::Existing()->Present();
    // The tenth of a second between frames is the loader's own: were the frame's drawing
    // counted, a frame slower than a tenth (a large screen drawn in software on a busy machine)
    // would make every later report draw, and the load would go at the pace of its frames.
    m_LastTime = static_cast<float>(LoadingTickTimer().GetElapsedSeconds());
}

void UIBaseLoadingScreen::RestartTickTimer() {
    LoadingTicks() = 0;
    LoadingTickTimer().Start();
}

// ---- The plain screen ------------------------------------------------------------------------

UILoadingScreen::UILoadingScreen(uint32_t tickBudget, bool resourceLoadMode)
    : UIBaseLoadingScreen(tickBudget), m_ResourceLoadMode(resourceLoadMode) {
    // A virtual call in a constructor runs this class's own version, which is the one wanted here.
    LoadResources();
    RestartTickTimer();
}

// The base destructor releases nothing, so each kind has to give back its use of the shared quad
// itself.
UILoadingScreen::~UILoadingScreen() { ReleaseResources(); }

int UILoadingScreen::GetDotCount() { return g_PlainDots; }

void UILoadingScreen::LoadResources() {
    if (RenFont* font = SecondUIFont()) font->RestoreDeviceObjects();
    // Takes one use of the shared quad, and ReleaseResources returns one, so the two methods have
    // to be called in pairs.
    MakePictureQuad();
    const std::string picture = UserInterfaceFolderPath() + (m_ResourceLoadMode ? kBackdropName : kPictureName);
    m_Picture = std::make_unique<TextureHandle>(picture, TextureHandle::kFullSize);
    m_Text = std::make_unique<TextElement>();
    m_Text->Init(L"", VirtualScreenWidth * 0.7f, VirtualScreenHeight * 0.95f, 0.0f, 1, 1, 1, 1, 0.75f, 0x51);
}

void UILoadingScreen::ReleaseResources() {
    // The picture doubles as the mark that this screen holds a use of the quad. It is tested
    // before it is reset, so the destructor gives nothing back a second time after an explicit
    // release.
    if (m_Picture) ReleasePictureQuad();
    m_Picture.reset();
    m_Text.reset();
}

void UILoadingScreen::Tick() {
    // CountTick runs on every report, whether or not a frame follows.
    if (DrawDue(CountTick())) Draw();
}

void UILoadingScreen::Draw() {
    if (m_Text && SecondUIFont()) {
        if (m_ResourceLoadMode) {
            m_Text->SetText(GetUIText("UI_PLEASEWAIT_GFXRESOURCELOAD") + L" - " + std::to_wstring(GetPercent()) + L"%");
            // Init placed the text for the other mode's status line, so the reload line is moved
            // to the middle before it is drawn.
            m_Text->SetPosition(VirtualScreenWidth * 0.5f, VirtualScreenHeight * 0.5f, 0.0f);
            m_Text->flags = 0x52;
        } else {
            // The line takes the present count and only then is the count advanced, so successive
            // frames show 0, 1, 2, 3 and again 0 dots. Without a font the count stands still.
            m_Text->SetText(GetUIText("UI_LOADING") + std::wstring(static_cast<size_t>(g_PlainDots), L'.'));
            NextDots(g_PlainDots);
        }
    }
    DrawFrame(m_Picture.get(), nullptr, m_Text.get());
}

// ---- The level's screen ----------------------------------------------------------------------

UILoadingScreenKYE::UILoadingScreenKYE(uint32_t tickBudget, const std::string& picture, const std::wstring& title)
    : UIBaseLoadingScreen(tickBudget), m_Title(title) {
    // The constructor's picture goes through the list like any other: NextPicture takes it out,
    // loads it and counts it.
    m_PictureNames.push_back(picture);
    LoadResources();
    NextPicture();
    RestartTickTimer();
}

UILoadingScreenKYE::~UILoadingScreenKYE() { ReleaseResources(); }

void UILoadingScreenKYE::LoadResources() {
    m_Text = std::make_unique<TextElement>();
    m_Text->Init(L"", VirtualScreenWidth * 0.15f, 750.0f, 0.0f, 1, 1, 1, 1, 0.65f, 0x51);
    MakePictureQuad();
    // This buffer belongs to one screen and is rewritten for each frame, hence dynamic; the
    // picture quad is written once and shared.
    m_Bar = std::make_unique<RenVertexBuffer>(static_cast<uint32_t>(sizeof(ScreenVertex)), 4,
                                              gfx::kUsageDynamic | gfx::kUsageWriteOnly, kLoadingFvf,
                                              gfx::kPoolDefault);
    if (auto* vertices = static_cast<ScreenVertex*>(m_Bar->Lock(gfx::kLockDiscard))) {
        WriteStrip(vertices, kLoadingBarFullWidth, kBarTop, kBarBottom, 1.0f, kPictureBottomV, 1.0f);
        m_Bar->Unlock();
    }
}

void UILoadingScreenKYE::ReleaseResources() {
    // Here the bar is the mark of holding the quad, because the picture is replaced during the
    // screen's life.
    if (m_Bar) ReleasePictureQuad();
    m_Bar.reset();
    m_Picture.reset();
    m_Text.reset();
}

void UILoadingScreenKYE::NextPicture() {
    // An empty list keeps the present picture up.
    if (m_PictureNames.empty()) return;
    // The old handle goes before the new one is made, so this screen does not hold two full-size
    // pictures at once.
    m_Picture.reset();
    m_Picture = std::make_unique<TextureHandle>(m_PictureNames.front(), TextureHandle::kFullSize);
    m_PictureNames.pop_front();
    ++m_PicturesLoaded;
}

void UILoadingScreenKYE::Tick() {
    const float seconds = CountTick();
    // The count already includes this tick, and the picture can change on a tick that draws
    // nothing. Exactly 50 percent is not enough, and since the percentage is capped, a cap of 50
    // or less keeps the first picture.
    if (GetPercent() > 50) NextPicture();
    if (DrawDue(seconds)) Draw();
}

void UILoadingScreenKYE::Redraw() {
    if (GetPercent() > 50) NextPicture();
    Draw();
}

void UILoadingScreenKYE::Draw() {
    // At 25 percent the bar is 256 wide and its right edge samples u = 0.25, so the strip is
    // uncovered and not squeezed.
    m_BarWidth = kLoadingBarFullWidth * 0.01f * static_cast<float>(GetPercent());
    if (m_Bar) {
        if (auto* vertices = static_cast<ScreenVertex*>(m_Bar->Lock(gfx::kLockDiscard))) {
            // The bar uncovers its strip of the texture from the left as it grows.
            WriteStrip(vertices, m_BarWidth, kBarTop, kBarBottom, m_BarWidth / kLoadingBarFullWidth, kPictureBottomV,
                       1.0f);
            m_Bar->Unlock();
        }
    }
    if (m_Text && SecondUIFont()) {
        std::wstring line = m_Title.empty() ? std::wstring() : m_Title + L" - ";
        line += GetUIText("UI_RETRIEVING") + std::wstring(static_cast<size_t>(m_Dots), L'.');
        // These dots belong to the one screen, unlike those of the plain screen.
        NextDots(m_Dots);
        m_Text->SetText(line);
    }
    DrawFrame(m_Picture.get(), m_Bar.get(), m_Text.get());
}

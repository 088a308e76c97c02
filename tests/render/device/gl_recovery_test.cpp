// The render device on the OpenGL backend (EGL, through the program's system factory): a frame
// drawn, the device lost, brought back through the render device's recovery, and the frame drawn
// again gives the same picture.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include <SDL.h>

#include "platform/gfx/GlGfx.h"
#include "platform/os/Backends.h"
#include "platform/window/ScreenWindow.h"
#include "render/device/RenResource.h"
#include "render/device/RenderDevice.h"

namespace {

using namespace gfx;

// Follows the vertex format set in DrawFrame(): 16 bytes of transformed position, 4 of colour and
// 8 of texture coordinates. The order and the packing must stay as they are, because the device
// reads the 28 bytes by that format.
struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// What a renderer's object holds: a managed texture that survives resets and a default-pool
// target that does not. Its frame draws a checker into the target and the target over the back
// buffer.
class Scene : public RenResource {
public:
    // Called here and not from the base constructor, since virtual calls reach the overrides of
    // Scene only once its own constructor runs. In the test the scene is made before the device,
    // so creation follows later.
    Scene() { CreateIfDeviceExists(); }
    // Must happen in this destructor: by the time the base destructor runs, the overrides that
    // release the two textures can no longer be reached.
    ~Scene() override { DestroyDeviceObjects(); }

    void InitDeviceObjects() override {
        Device* device = RenderDevice::Instance().GetDevice();
        device->CreateTexture(2, 2, 1, 0, kFmtA8R8G8B8, kPoolManaged, m_Checker);
        LockedRect locked;
        // If the texture could not be made or locked, the method leaves without filling it, and
        // the picture checks then show the lack.
        if (!m_Checker || m_Checker->LockRect(0, locked, nullptr, 0) != kOk) return;
        const uint32_t texels[2][2] = {{0xFFFF4000u, 0xFF00C0FFu}, {0xFF20FF20u, 0xFFFFFFFFu}};
        // Copied row by row, 2 texels of 4 bytes each, because the pitch of the locked texture may
        // be larger than 8.
        for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, texels[y], 8);
        m_Checker->UnlockRect(0);
    }
    void DeleteDeviceObjects() override { m_Checker = nullptr; }
    // Runs when the device is first made and after each reset. The counter lets the test check
    // that every recovery restores exactly once.
    void RestoreDeviceObjects() override {
        RenderDevice::Instance().GetDevice()->CreateTexture(64, 64, 1, kUsageRenderTarget, kFmtA8R8G8B8,
                                                            kPoolDefault, m_Target);
        ++restores;
    }
    // A default-pool texture must be let go before a reset, which cannot succeed while one is
    // held.
    void InvalidateDeviceObjects() override { m_Target = nullptr; }

    void DrawFrame() {
        Device* device = RenderDevice::Instance().GetDevice();
        // These references end with the method, so no surface of the default pool is still held
        // here when the device is reset.
        Ref<Surface> back, target;
        device->GetBackBuffer(0, back);
        m_Target->GetSurfaceLevel(0, target);
        device->BeginScene();
        device->SetRenderState(kRsLighting, 0);
        device->SetRenderState(kRsZEnable, 0);
        device->SetFVF(kFvfXyzRhw | kFvfDiffuse | FvfTex(1));
        // With the default arguments the first one is the texture, so the vertex colour does not
        // touch the picture.
        device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        device->SetRenderTarget(0, target.Get());
        device->Clear(0, nullptr, kClearTarget, 0xFF000080u, 1.0f, 0);
        device->SetTexture(0, m_Checker.Get());
        // Covers pixels 8 to 55 of the 64, leaving a border of 8 pixels in the clear colour that
        // the test looks at in the corner.
        Quad(device, 8, 8, 56, 56);
        // The render target moves to the back buffer before the texture is bound, since a texture
        // cannot be drawn into and read from at once.
        device->SetRenderTarget(0, back.Get());
        device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF303030u, 1.0f, 0);
        device->SetTexture(0, m_Target.Get());
        // 64 texels over 64 pixels: each pixel of the back buffer's corner shows one texel of the
        // target.
        Quad(device, 0, 0, 64, 64);
        // Otherwise the device would still have the target bound as a texture when the next loss
        // comes.
        device->SetTexture(0, nullptr);
        device->EndScene();
    }

    // The top-left 64 x 64 pixels of the back buffer.
    std::vector<uint32_t> ReadBack() {
        Device* device = RenderDevice::Instance().GetDevice();
        Ref<Surface> back, copy;
        device->GetBackBuffer(0, back);
        const SurfaceDesc desc = back->GetDesc();
        device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, kPoolSystemMem, copy);
        std::vector<uint32_t> pixels;
        // A failed read gives an empty vector, which the size checks in the test catch before a
        // pixel is indexed.
        if (device->GetRenderTargetData(back.Get(), copy.Get()) != kOk) return pixels;
        LockedRect locked;
        copy->LockRect(locked, nullptr, kLockReadOnly);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint32_t p;
                // Copied as bytes, so neither alignment nor the type of the locked memory matters.
                std::memcpy(&p, static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
                pixels.push_back(p);
            }
        copy->UnlockRect();
        return pixels;
    }

    int restores = 0;

private:
    static void Quad(Device* device, float x0, float y0, float x1, float y1) {
        // Pixel centres lie on whole coordinates in these vertex positions, so moving the corners
        // by half a pixel puts texel centres onto pixel centres. The corners run top left, top
        // right, bottom left, bottom right, as a strip of two triangles needs them.
        const Vertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                             {x1 - 0.5f, y0 - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                             {x0 - 0.5f, y1 - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                             {x1 - 0.5f, y1 - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
        device->DrawPrimitiveUP(kPtTriangleStrip, 2, v, sizeof(Vertex));
    }

    Ref<Texture> m_Checker;
    Ref<Texture> m_Target;
};

}  // namespace

TEST(GlRecoveryTest, AFrameDrawnAgainAfterALossAndTheRenderDevicesRecoveryIsTheSame) {
    plat::BackendChoice choice;
    choice.gfx = plat::GfxBackend::Egl;
    plat::SetProgramBackends(choice);
    bool paused = false;
    int pauses = 0;
    RenderDeviceHooks hooks;
    // The hooks hold references to locals of this test, so they are taken away again before it
    // ends.
    hooks.isGamePaused = [&] { return paused; };
    hooks.setGamePaused = [&](bool pause, bool) {
        paused = pause;
        // Adds 1 for a pause and 0 for a resume, so only the pauses are counted.
        pauses += pause;
    };
    RenderDevice::SetHooks(hooks);
    RenderDevice& renderer = RenderDevice::Instance();
    if (!renderer.CreateD3D()) {
        RenderDevice::DestroyInstance();
        plat::SetProgramBackends({});
        const char* ci = std::getenv("CI");
        // On a CI machine the lack of EGL is a failure, so these checks cannot silently stop
        // running there; elsewhere the test is skipped.
        if (ci && std::string(ci) == "true") FAIL() << "EGL is needed for the picture tests under CI";
        GTEST_SKIP() << "no OpenGL on EGL here: the recovery picture is not checked";
    }
    {
        // Lives in an inner block that ends before DestroyInstance(), so its destructor still
        // finds the render device.
        Scene scene;
        renderer.CreateForWindow(reinterpret_cast<WindowHandle>(0x5A5A));
        ASSERT_NE(renderer.GetDevice(), nullptr);
        GlDeviceControl* control = GlControlOf(renderer.GetDevice());
        ASSERT_NE(control, nullptr);
        // The scene existed before the device, and making the device restored it once.
        EXPECT_EQ(scene.restores, 1);

        scene.DrawFrame();
        const std::vector<uint32_t> before = scene.ReadBack();
        ASSERT_EQ(before.size(), 64u * 64u);
        EXPECT_EQ(before[0], 0xFF000080u) << "the target's clear colour in the corner";
        // Pixel (20, 20) lies in the first quarter of the checker, whose four texels cover 24 x 24
        // pixels each from (8, 8) on.
        EXPECT_EQ(before[20 * 64 + 20], 0xFFFF4000u) << "the checker's first texel";
        EXPECT_TRUE(renderer.Present());

        // Each loss pauses the game; the render device tries again each frame and brings the
        // device back with every resource restored. A reset of the context takes every GL name
        // with it: the managed checker comes back from its copy in memory, into a new context.
        struct Loss {
            const char* name;
            std::function<void()> inject;
        };
        const Loss losses[] = {
            {"lost for two questions", [&] { control->InjectLoss(2); }},
            {"the context reset", [&] { control->InjectContextReset(); }},
        };
        int expectedPauses = 0;
        for (const Loss& loss : losses) {
            SCOPED_TRACE(loss.name);
            loss.inject();
            int frames = 0;
            // Counts the Present() calls that fail and gives up after ten, so a device that never
            // comes back fails the test and does not hang it.
            while (!renderer.Present() && ++frames < 10) {
            }
            ++expectedPauses;
            EXPECT_LT(frames, 10);
            EXPECT_GT(frames, 0) << "the loss was seen";
            EXPECT_EQ(pauses, expectedPauses);
            EXPECT_FALSE(paused) << "resumed once recovered";
            EXPECT_EQ(scene.restores, 1 + expectedPauses);
            // The target is the only default-pool object of the scene. A second one would mean
            // that the old target was kept through the reset.
            EXPECT_EQ(control->LiveDefaultPoolObjects(), 1) << "the target made again";

            scene.DrawFrame();
            const std::vector<uint32_t> after = scene.ReadBack();
            ASSERT_EQ(after.size(), before.size());
            // A first equal to the size means that no pixel differs; otherwise it becomes the
            // index of the earliest difference, for the message.
            size_t differing = 0, first = after.size();
            for (size_t p = 0; p < after.size(); ++p)
                if (after[p] != before[p]) {
                    if (differing++ == 0) first = p;
                }
            EXPECT_EQ(differing, 0u) << "first at (" << first % 64 << ", " << first / 64 << "): 0x" << std::hex
                                     << (first < after.size() ? after[first] : 0) << " for 0x"
                                     << (first < after.size() ? before[first] : 0);
        }
    }
    // The device goes first, while its hooks and the chosen backend are still in place.
    RenderDevice::DestroyInstance();
    RenderDevice::SetHooks({});
    plat::SetProgramBackends({});
}

TEST(GlRecoveryTest, FocusLostInFullScreenPausesThroughTheLossPathAndFocusBackRecovers) {
    // Makes SDL work without a display. It must be set before SDL's video starts, which is when
    // the driver is chosen.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    if (!plat::StartScreenWindows(error)) {
        unsetenv("SDL_VIDEODRIVER");
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << "SDL's offscreen driver is needed under CI: " << error;
        GTEST_SKIP() << "SDL's offscreen video does not start here (" << error << ")";
    }
    plat::BackendChoice choice;
    choice.gfx = plat::GfxBackend::Gl;
    choice.window = plat::WindowBackend::Sdl;
    plat::SetProgramBackends(choice);
    // The device knows only the window handle; this maps it to the SDL window that OpenGL draws
    // on.
    SetGlWindowSource([](WindowHandle w) { return plat::ScreenWindowOf(static_cast<plat::WindowHandle>(w)); });
    plat::WindowClassInfo info;
    info.name = "GlLossWindow";
    info.procedure = plat::DefaultWindowProc;
    plat::RegisterWindowClass(info);
    plat::CreateWindowArgs args;
    args.className = "GlLossWindow";
    args.width = 640;
    args.height = 480;
    const plat::WindowHandle window = plat::CreateNativeWindow(args);
    ASSERT_TRUE(plat::ShowOnScreen(window));
    plat::ShowNativeWindow(window, plat::show::Show);
    bool paused = false;
    RenderDeviceHooks hooks;
    hooks.isGamePaused = [&] { return paused; };
    hooks.setGamePaused = [&](bool pause, bool) { paused = pause; };
    RenderDevice::SetHooks(hooks);
    RenderDevice& renderer = RenderDevice::Instance();
    ASSERT_TRUE(renderer.CreateD3D());
    renderer.CreateForWindow(window);
    ASSERT_NE(GlControlOf(renderer.GetDevice()), nullptr) << "an OpenGL device on the window";
    // The test relies on full screen, where losing the focus counts as losing the device.
    EXPECT_FALSE(renderer.GetPresentParameters().windowed);
    EXPECT_TRUE(renderer.Present());

    // Sends a focus change as SDL itself would and handles it before returning, so the next
    // Present() already sees it. The window ID must be filled in, because events are matched to
    // their window by it.
    auto focus = [&](uint8_t what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(plat::ScreenWindowOf(window)));
        SDL_PushEvent(&e);
        plat::DrainScreenEvents();
    };
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(renderer.Present());
    EXPECT_TRUE(paused) << "the loss paused the game";
    // Trying again does not help here: the loss lasts until the focus returns, and only then does
    // one Present() recover.
    EXPECT_FALSE(renderer.Present()) << "lost while the window has no focus";
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(renderer.Present());
    EXPECT_FALSE(paused) << "the recovery resumed it";

    // Torn down from the inside out: the device before the source of its window, then the window,
    // and SDL's video last.
    RenderDevice::DestroyInstance();
    RenderDevice::SetHooks({});
    SetGlWindowSource(nullptr);
    plat::DestroyNativeWindow(window);
    plat::StopScreenWindows();
    plat::SetProgramBackends({});
    unsetenv("SDL_VIDEODRIVER");
}

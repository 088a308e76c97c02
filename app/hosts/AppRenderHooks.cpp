// What the render device, the render settings and the models' renderer ask of the application,
// the settings, the audio and the user interface, and the pipelines the frame is drawn with.

#include <algorithm>
#include <memory>

#include "app/AppGame.h"
#include "app/Settings.h"
#include "app/hosts/AppHookList.h"
#include "audio/AudioManager.h"
#include "game/GameSession.h"
#include "game/PlayerProfile.h"
#include "models/compile/ShadowVolumeBuilder.h"
#include "platform/gfx/GlGfx.h"
#include "platform/os/Os.h"
#include "platform/window/ScreenWindow.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/models/RenModelServices.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/pipelines/frame/FramePipelines.h"
#include "render/screen/ScreenSprite.h"
#include "render/textures/RenRTManager.h"
#include "ui/UILoadingScreen.h"

namespace {

// The user interface's loading screen while the render device releases or restores its
// resources: one step per resource, drawn at most every 0.1 s; flag 1 is the resource reload's
// own status line.
class DeviceLoadingScreen : public DeviceProgress {
public:
    // The clamp comes before the unsigned cast: a count of -1 becomes 1, where a bare cast would
    // give 4294967295 steps. A count of 0 also becomes 1.
    DeviceLoadingScreen(int steps, int flag) : m_Screen(static_cast<uint32_t>(std::max(steps, 1)), flag == 1) {}
    void Tick() override { m_Screen.Tick(); }

private:
    UILoadingScreen m_Screen;
};

}  // namespace

// Each entry pairs a function that installs a hook with one that takes it out again, in most cases
// by setting an empty value. Several installed callbacks hold the application by reference, so it
// must outlive them until the remover has run. The table is static because the returned span only
// points at it.
std::span<const AppHook> apphooks::Render() {
    static const AppHook hooks[] = {
        {[](AppGame& app) {
             RenderDeviceHooks device;
             // No session counts as paused, so the device gets a definite answer in the menus or
             // between levels too.
             device.isGamePaused = [&app] {
                 GameSession* session = app.GetSession();
                 return !session || session->GetClock().IsPaused();
             };
             device.setGamePaused = [&app](bool paused, bool showImage) { app.SetGamePaused(paused, showImage); };
             device.getAudioSwitches = [] { return AudioManager::Instance().GetGroupMutes(); };
             device.applyAudioSwitches = [](uint32_t switches) { AudioManager::Instance().ApplyGroupMutes(switches); };
             device.acquirePipelineTargets = &RenPipelineManager::AcquireActiveTargets;
             // The caller owns the returned object through its base type. The style arrives as the
             // screen's flag, so a style of 1 selects the reload's status line and any other value
             // leaves it out.
             device.makeLoadingScreen = [](int steps, int style) -> std::unique_ptr<DeviceProgress> {
                 return std::make_unique<DeviceLoadingScreen>(steps, style);
             };
             RenderDevice::SetHooks(device);
         },
         [](AppGame&) { RenderDevice::SetHooks({}); }},
        // An OpenGL device draws into the SDL window that shows the game's window.
        {[](AppGame&) {
             // The graphics layer and the platform layer each have their own window handle type,
             // so the handle is cast on its way from one to the other.
             gfx::SetGlWindowSource([](gfx::WindowHandle window) {
                 return plat::ScreenWindowOf(static_cast<plat::WindowHandle>(window));
             });
         },
         [](AppGame&) { gfx::SetGlWindowSource(nullptr); }},
        {[](AppGame& app) {
             // The folder is worked out at each call, so a later change of the application's
             // folders is followed without installing the hook again. A movie still and an
             // ordinary screenshot differ only in the folder chosen here.
             RenderDevice::SetCaptureFolderSource([&app](bool movieStill) {
                 return plat::ResolvePath(app.GetUserFolderPath(movieStill ? app.GetMovieStillsFolder()
                                                                           : app.GetScreenshotsFolder()));
             });
         },
         [](AppGame&) { RenderDevice::SetCaptureFolderSource(nullptr); }},
        {[](AppGame&) {
             // The first function creates the targets, the second releases them. Creation goes
             // through Instance, while release asks Existing, which may give null: with no manager
             // there is nothing to release.
             RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                                 [] {
                                                     if (RenRTManager* manager = RenRTManager::Existing())
                                                         manager->ReleaseAll();
                                                 });
         },
         [](AppGame&) { RenderDevice::SetTargetManagerHooks(nullptr, nullptr); }},
        // Sprites and bitmap fonts find their files in the interface's folder.
        {[](AppGame& app) { SetUserInterfaceFolderSource([&app] { return app.GetUserInterfaceFolder(); }); },
         [](AppGame&) { SetUserInterfaceFolderSource(nullptr); }},
        {[](AppGame&) {
             // Each callback reads the settings when it is called rather than keeping a value from
             // installation, so a changed option is seen at the next query. The struct is filled
             // completely before it is handed over below.
             RenderSettingsHooks settings;
             settings.textureQuality = [] { return Settings::Instance()->GetTextureQuality(); };
             settings.shaderQuality = [] { return Settings::Instance()->GetShaderQuality(); };
             settings.forcedFSAA = [] { return Settings::Instance()->GetForcedFSAA(); };
             settings.modelDetail = [] { return Settings::Instance()->GetModelDetail(); };
             settings.adaptivePerformance = [] { return Settings::Instance()->GetAdaptivePerformance(); };
             settings.graphicsPipeline = [] { return Settings::Instance()->GetGraphicsPipeline(); };
             settings.setGraphicsPipeline = [](int32_t index) { Settings::Instance()->SetGraphicsPipeline(index); };
             // Camera shake belongs to the player's profile, not to the general settings. With no
             // profile in slot 0 the answer is 0.
             settings.cameraShake = [] {
                 const PlayerProfile* profile = Settings::Instance()->GetProfile(0);
                 return profile ? profile->GetCameraShake() : 0;
             };
             settings.shadows = [] { return Settings::Instance()->GetShadows(); };
             settings.glowTrail = [] { return Settings::Instance()->GetGlowTrail(); };
             settings.distort = [] { return Settings::Instance()->GetDistort(); };
             settings.graphicsDynamicLights = [] { return Settings::Instance()->GetGraphicsDynamicLights(); };
             // The hook carries a number, so the flag is turned into 1 or 0, as it is for
             // disableSM2 below.
             settings.softShadows = [] { return Settings::Instance()->GetSoftShadows() ? 1 : 0; };
             settings.glow = [] { return Settings::Instance()->GetGlow(); };
             settings.particleGlow = [] { return Settings::Instance()->GetParticleGlow(); };
             settings.graphicsClipPlanes = [] { return Settings::Instance()->GetGraphicsClipPlanes(); };
             settings.setGraphicsClipPlanes = [](int32_t value) { Settings::Instance()->SetGraphicsClipPlanes(value); };
             settings.disableSM2 = [] { return Settings::Instance()->GetDisableSM2() ? 1 : 0; };
             SetRenderSettingsHooks(settings);
         },
         [](AppGame&) { SetRenderSettingsHooks({}); }},
        // The frame pipelines offer themselves to the pipeline manager.
        {[](AppGame&) { InstallFramePipelines(); }, [](AppGame&) { RenPipelineManager::SetPipelineOffer(nullptr); }},
        {[](AppGame&) {
             RenModelHooks models;
             // Zero and negative settings both give 0. The test must precede the cast, since -1
             // cast straight to uint32_t would become 4294967295.
             models.batchedAnims = [] {
                 const int32_t batched = Settings::Instance()->GetBatchedAnims();
                 return batched > 0 ? uint32_t(batched) : 0u;
             };
             // Each call makes a new builder for the given vertex layout and passes its ownership
             // to the caller. The explicit conversion makes the lambda return the renderer's base
             // type, so the renderer needs no knowledge of the concrete builder.
             models.makeShadowVolumeBuilder = [](const gfx::VertexElement* outputLayout) {
                 return std::unique_ptr<RenShadowVolumeBuilder>(std::make_unique<ShadowVolumeBuilder>(outputLayout));
             };
             SetRenModelHooks(models);
         },
         [](AppGame&) { SetRenModelHooks({}); }},
    };
    return hooks;
}

// The session's frame and scene: the frame bracket with its screenshots, the master viewport
// and the viewports by name, the render of one view, the overlay texts, the performance
// overlay and the frame-rate graph.
#include "core/ObjectRegistry.h"
#include "game/FrameRateGraph.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/GameView.h"
#include "game/PerformanceReport.h"
#include "game/Player.h"
#include "models/ModelDetailManager.h"
#include "particles/systems/ParticleCounters.h"
#include "player/AIPlayer.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/scene/View.h"
#include "render/scene/Viewport.h"
#include "render/screen/OverlayText.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDManager.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"

namespace {

// Alpha 255 with red, green and blue at 0, shared by the full clear and by the blanking of the
// first frames.
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOverlayFlags = 256;
// An owner value that is a marker, never an object.
const Abstract* const kReservedOwner = reinterpret_cast<const Abstract*>(uintptr_t{1});

// Null while no render device exists, so callers test the result before they draw.
gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

// Without a render device this gives a default-built mode, so the sizing code below needs no null
// test of its own.
gfx::DisplayMode CurrentMode() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetCurrentMode() : gfx::DisplayMode{};
}

// Wipes colour, depth and stencil together. Depth goes to 1.0, the far end of the range, so
// whatever is drawn next passes the usual nearer-than test.
void ClearAll() {
    if (gfx::Device* device = Device())
        device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil,
                      kOpaqueBlack, 1.0f, 0);
}

}  // namespace

// ---- Construction pieces ------------------------------------------------------------------

void GameSession::CreateMasterViewport() {
    const gfx::DisplayMode mode = CurrentMode();
    // The session owns this viewport until DeleteCameras deletes it. An earlier one is not deleted
    // here, so a second call needs DeleteCameras first.
    m_MasterViewport = new Viewport;
    m_MasterViewport->Set(0, 0, static_cast<int>(mode.width), static_cast<int>(mode.height), 0.0f,
                          1.0f);
}

void GameSession::CreatePerformanceOverlay() {
    const gfx::DisplayMode mode = CurrentMode();
    m_PerformanceOverlay = new OverlayText(true);
    const int halfWidth = static_cast<int>(mode.width / 2);
    const int halfHeight = static_cast<int>(mode.height / 2);
    // The rectangle is half the screen in each direction, centred. A 1024 x 768 mode gives halves
    // of 512 and 384, so left 256, right 768, top 192 and bottom 576. WritePerformanceReport
    // replaces it once there is something to show.
    m_PerformanceOverlay->left = halfWidth - halfWidth / 2;
    m_PerformanceOverlay->right = halfWidth + halfWidth / 2;
    m_PerformanceOverlay->top = halfHeight - halfHeight / 2;
    m_PerformanceOverlay->bottom = halfHeight + halfHeight / 2;
    m_PerformanceOverlay->format = kOverlayFlags;
    m_PerformanceOverlay->visible = false;
}

void GameSession::InstallSceneRenderer() {
    // The callback captures nothing and looks up the current session on each call. It therefore
    // holds no pointer to a session that may since have been replaced, and draws nothing when
    // there is none.
    Viewport::SetSceneRenderer([](View& view) {
        if (GameSession* session = GetCurrent()) session->Render(view);
    });
}

// ---- Cameras ------------------------------------------------------------------------------

void GameSession::AddCamera(Viewport* camera) {
    if (!camera) return;
    // The map key is the owner's name at this moment, so a camera whose owner is not live cannot
    // be entered. If the name is already taken, the new camera stays outside the map: RenderFrame
    // does not draw it from there and DeleteCameras does not delete it.
    Abstract* owner = ObjectRegistry::Instance().FindLive(camera->GetOwner());
    if (!owner) return;
    m_Cameras.emplace(owner->GetName(), camera);  // an existing entry is kept
}

void GameSession::RemoveCamera(Viewport* camera) {
    // By the camera itself: its owner may have gone (or been renamed) since it was entered, and
    // an entry left behind would be deleted with the map while its record still owns it.
    for (auto entry = m_Cameras.begin(); entry != m_Cameras.end(); ++entry)
        if (entry->second == camera) {
            // Only the entry goes; the camera object stays with its owner. Erasing invalidates the
            // iterator, so the loop must be left at once.
            m_Cameras.erase(entry);
            return;
        }
}

// ---- Player records -----------------------------------------------------------------------

void GameSession::AttachPlayerEntity(AIPlayer* entity) {
    if (!entity) return;
    // Remembered before the records are searched, so it changes even when no record takes the
    // entity.
    m_LastPlayerEntity.Set(entity);
    const std::vector<Player*> records = GetHost().GetPlayerRecords();
    // All records are checked for the name before a free one is looked for. With records holding
    // A, nothing, nothing, attaching B fills the second; attaching B again returns here instead of
    // filling the third too.
    for (Player* record : records)
        if (AIPlayer* held = record->GetEntity(); held && held->GetName() == entity->GetName()) return;
    for (Player* record : records)
        if (!record->GetEntity()) {
            record->SetEntity(entity);
            return;
        }
}

void GameSession::DetachPlayerEntity(AIPlayer* entity) {
    if (!entity) return;
    // Matches by name, as attaching does, and frees just the first record found. The last attached
    // entity is left as it was.
    for (Player* record : GetHost().GetPlayerRecords())
        if (AIPlayer* held = record->GetEntity(); held && held->GetName() == entity->GetName()) {
            record->SetEntity(nullptr);
            return;
        }
}

AIPlayer* GameSession::GetLastPlayerEntity() const {
    return m_LastPlayerEntity.Get();
}

void GameSession::DeleteCameras() {
    for (auto& [name, camera] : m_Cameras) delete camera;
    m_Cameras.clear();
    delete m_MasterViewport;
    // The other methods take a null master viewport to mean there is none, so the pointer must not
    // outlive the object.
    m_MasterViewport = nullptr;
}

void GameSession::SetMasterViewportOwner(Abstract* entity) {
    if (!m_MasterViewport) return;
    m_MasterViewport->SetOwner(entity);
    m_MasterViewport->SetActive(true);
    // The lookup comes before the cast because a dynamic_cast on a destroyed object is undefined.
    // The listener becomes null when the entity is gone or is not a world object.
    m_ListenerEntity = dynamic_cast<WorldObject*>(ObjectRegistry::Instance().FindLive(entity));
}

void GameSession::SetViewportActive(const std::string& name, bool active) {
    auto found = m_Cameras.find(name);
    if (found != m_Cameras.end()) found->second->SetActive(active);
}

void GameSession::SetPlayerView(bool show) {
    Abstract* player = ObjectRegistry::Instance().FindLive(GetHost().GetLocalPlayerEntity());
    if (player) {
        auto found = m_Cameras.find(player->GetName());
        if (found != m_Cameras.end()) found->second->SetActive(show);
    }
    // Without an owner the master viewport is skipped by RenderMasterViewport, which leaves the
    // picture to the player's own camera. Hiding the player view does not touch the master
    // viewport.
    if (show && m_MasterViewport) {
        m_MasterViewport->SetOwner(nullptr);
        m_MasterViewport->SetActive(true);
    }
    HUDManager::Instance().SetEnabled(show, false, 1.0f);
    // Set for showing and hiding alike, and null when there is no live local player.
    m_ListenerEntity = dynamic_cast<WorldObject*>(player);
}

void GameSession::ResizeViewports() {
    const gfx::DisplayMode mode = CurrentMode();
    const int width = static_cast<int>(mode.width);
    const int height = static_cast<int>(mode.height);
    // Every camera gets the whole screen and the full depth range, whatever rectangle it had
    // before.
    for (auto& [name, camera] : m_Cameras) camera->Set(0, 0, width, height, 0.0f, 1.0f);
    if (m_MasterViewport) m_MasterViewport->Set(0, 0, width, height, 0.0f, 1.0f);
}

// ---- Frame --------------------------------------------------------------------------------

void GameSession::BeginFrame() {
    ModelDetailManager::Instance().ResetFrame();
    Trace("begin scene");
    RenderManager::Instance().SetClearColour({0.0f, 0.0f, 0.0f, 1.0f});
    // Paired with EndScene in EndFrame; both are skipped when there is no device.
    if (gfx::Device* device = Device()) device->BeginScene();
}

void GameSession::EndFrame() {
    RenderDevice* renderDevice = RenderDevice::Existing();
    // While the console is open the request is not served here, and it is tested again at the next
    // frame's end.
    if (renderDevice && renderDevice->GetScreenshotRequest() != 0 && !GetHost().IsConsoleOpen()) {
        // Only request 1 announces itself; other non-zero requests are saved without a message.
        if (renderDevice->GetScreenshotRequest() == 1)
            HUDManager::Instance().AddSessionMessage(
                GetHUDText("HUD_TAKING_SCREENSHOT"), 255, 255, 0, 255, 1.0);
        Trace("capture");
        // Must come before the blanking below, or a capture in the first frames would be black.
        renderDevice->SaveScreenshot();
    }
    gfx::Device* device = Device();
    // The count rises once per view whose scene is drawn. Counting from 0 with one view a frame,
    // frames one to three end at 1, 2 and 3 and are blanked, and the fourth is shown. With two
    // views a frame the count is 2, then 4, so only the first is blanked.
    if (m_RenderedFrameCount <= 3 && !m_Clock.IsPaused() && device) {
        Trace("blank");
        device->Clear(0, nullptr, gfx::kClearTarget, kOpaqueBlack, 1.0f, 0);
    }
    Trace("end scene");
    if (device) device->EndScene();
}

void GameSession::RenderFrame() {
    // The view's fade runs once per frame, however many viewports draw it.
    if (View* view = View::Current()) view->UpdateScreenEffect();
    RenderMasterViewport();
    for (auto& [name, camera] : m_Cameras) camera->Render();
}

void GameSession::RenderMasterViewport() {
    if (!m_MasterViewport || !m_MasterViewport->GetOwner()) return;
    const Abstract* owner = m_MasterViewport->GetOwner();
    // The marker is compared before the registry is asked, so it is never looked up as an object.
    // A marker or a dead owner falls through to the switch-off below.
    if (owner != kReservedOwner && ObjectRegistry::Instance().FindLive(owner)) {
        Trace("master viewport");
        m_MasterViewport->Render();
        return;
    }
    // The scripted camera went: switch it off instead of drawing it.
    m_MasterViewport->SetOwner(nullptr);
    m_MasterViewport->SetActive(false);
}

void GameSession::Render(View& view) {
    // Runs before the console test, so the camera is updated even in frames that draw no scene.
    view.UpdateCamera();
    // An open console ends the work here: no scene, no frame-rate graph, and no step of the
    // rendered-frame count that EndFrame reads.
    if (GetHost().IsConsoleOpen()) {
        Trace("clear");
        ClearAll();
        return;
    }
    RenCamera* camera = RenCamera::Current();
    // Camera shakes stand still while the clock is paused.
    if (camera && !m_Clock.IsPaused()) camera->UpdateShakers();
    // The first binds of every frame reach the device.
    RenIndexBuffer::ForgetCurrent();
    RenVertexBuffer::ForgetCurrent();
    ReleaseRenderGlobals();
    const UIManager& ui = UIManager::Instance();
    // With no interface showing, the scene is drawn whether paused or not. With one showing,
    // showLevelBehind keeps the scene only while the game runs; when paused the screen is cleared
    // regardless of it.
    const bool clear =
        m_Clock.IsPaused() ? ui.IsVisible() : ui.IsVisible() && !ui.showLevelBehind;
    if (clear) {
        Trace("clear");
        ClearAll();
    } else {
        Trace("scene");
        // The zones seen from the camera queue their scenes; the frame driver draws them.
        const RenCamera& eye = camera ? *camera : view.GetRenCamera();
        // Has to run before the loop, which goes through the visible contexts of this view.
        FindVisibleContexts(eye.GetPosition(), eye.GetView(), eye.GetProjection());
        for (WorldObjectContext* context : m_VisibleContexts) context->MarkSceneVisible(false);
        RenderManager::Instance().RenderFrame();
        // A frame pipeline runs the final effects (the player's hit, the view's fade) after its
        // last drawing; while none draws the frame, they run here over what there is.
        if (!RenPipelineManager::Instance().GetActive())
            if (PostProcessManager* post = PostProcessManager::FindInstance()) post->Apply(PostProcessManager::kFinal);
        ++m_RenderedFrameCount;
    }
    // Drawn last so that it lies over the scene or the cleared screen.
    if (m_DebugDisplayFlags & DEBUG_FRAME_RATE_GRAPH) DrawFrameRateGraph();
}

void GameSession::DrawGameViewOverlays(GameView* view) {
    if (!view) return;
    // In play, the overlays are drawn in the view's own fixed frame, then the view's camera is
    // put back as its subject has it; a camera that flies free keeps its place.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING && view->GetFreeCameraMode() == 0) {
        view->SetDefaultViewMatrix();
        view->SetOrthographic(4.0f, 3.0f);
        view->SetPerspective(4.0f, 3.0f);
        view->RefreshCamera();
    }
    const HUDManager* hud = HUDManager::FindInstance();
    // This test stands apart from the phase test above: outside play the view's camera is left
    // alone, but an enabled HUD is still drawn.
    if (!GetHost().IsConsoleOpen() && hud && hud->IsEnabled()) view->DrawViewHUD();
}

void GameSession::DrawOverlayTexts() {
    OverlayTextManager* manager = OverlayTextManager::Existing();
    if (!manager) return;
    for (OverlayText* text : manager->GetTexts()) text->Draw();
}

void GameSession::UpdatePerformanceOverlay() {
    if (!m_PerformanceOverlay) return;
    // Any debug bit shows the text overlay, even the frame-rate graph's bit alone.
    if (m_DebugDisplayFlags == 0) {
        m_PerformanceOverlay->visible = false;
        return;
    }
    m_PerformanceOverlay->visible = true;
    WritePerformanceReport();
}

void GameSession::WritePerformanceReport() {
    const gfx::DisplayMode mode = CurrentMode();
    // Takes the top right quarter of the screen, worked out again on each call so that it follows
    // a change of mode. At 1024 x 768 that is left 512, top 0, right 1024, bottom 384. The overlay
    // must exist; UpdatePerformanceOverlay checks that before calling.
    m_PerformanceOverlay->left = static_cast<int>(mode.width / 2);
    m_PerformanceOverlay->top = 0;
    m_PerformanceOverlay->right = static_cast<int>(mode.width);
    m_PerformanceOverlay->bottom = static_cast<int>(mode.height / 2);

    const RenderStatistics& statistics = RenderManager::Instance().GetStatistics();
    PerformanceFigures figures;
    figures.gameTime = m_Clock.GetGameTime();
    // Without a live first player, position and direction keep the defaults of the figures.
    if (WorldObject* player =
            ObjectRegistry::Instance().FindLiveAs<WorldObject>(GetHost().GetFirstPlayerEntity())) {
        Matrix44 world;
        player->GetTransform(world);
        // Row 3 of the matrix holds the translation and row 2 the object's third axis, which is
        // reported as its direction.
        figures.position = {world.m[3][0], world.m[3][1], world.m[3][2]};
        figures.direction = {world.m[2][0], world.m[2][1], world.m[2][2]};
    }
    figures.contexts = m_VisibleContextCount;
    figures.processables = m_ProcessLists.GetTotalCount();
    figures.gameObjects = m_Objects.GetCount();
    figures.renderer = statistics;
    ParticleCounters::Refresh();
    // The leading :: picks the free function. Inside this method the bare name would find the
    // member itself, which takes no arguments.
    m_PerformanceOverlay->SetText(::WritePerformanceReport(m_DebugDisplayFlags, figures));
}

void GameSession::DrawFrameRateGraph() {
    Trace("frame-rate graph");
    const RenderStatistics& statistics = RenderManager::Instance().GetStatistics();
    const bool adaptive = GetHost().GetAdaptivePerformance();
    FrameRateGraph& graph = FrameRateGraph::Instance();
    // The sample is added before the device is tested, so the graph's history goes on when nothing
    // can be drawn. Render calls this for each view, so a frame with two drawn views adds two
    // samples.
    graph.AddFrame(statistics.frameRate, adaptive, statistics.adaptiveFactor);
    gfx::Device* device = Device();
    if (!device) return;
    // The graph sets no programs on the device itself; the caches must know it.
    SetVertexShaderCached(nullptr);
    SetPixelShaderCached(nullptr);
    graph.Draw(*device, adaptive);
}

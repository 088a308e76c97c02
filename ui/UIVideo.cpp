/*
 * Plays the interface manager's queue of movies one after another. Update runs once per frame,
 * reads the input for a skip and calls OpenNextMovie when the current entry is over; its false
 * answer means that the queue has run out. The manager's movie flag says whether anything is being
 * shown, and video is set only while that is a real movie, being null for a still picture. Render
 * draws nothing while the flag is down.
 */
#include "ui/UIVideo.h"

#include <cstdio>

#include "app/input/DirectInput.h"
#include "packages/FileSystem.h"
#include "platform/gfx/Gfx.h"
#include "platform/os/Os.h"
#include "platform/video/Video.h"
#include "render/device/RenderDevice.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureHandle.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"

namespace {

constexpr int32_t kBlackAtlas[4] = {1, 1, 14, 14};
constexpr uint32_t kClearAll = gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil;
constexpr uint32_t kVideoOpaqueBlack = 0xFF000000;

// The whole screen, its texels the picture's top left 1024 x 768.
void FullScreen(UIQuad& quad) {
    quad.SetRect(0.0f, 0.0f, 1024.0f, 768.0f, 0.0f);
    // Depends on the texture already bound: a 2048 x 1024 picture gets right 0.5 and bottom 0.75.
    // Without a texture size the coordinates stay as they were.
    quad.SetTexCoordsFromPixels(0, 0, 1024, 768);
}

void Refresh(DIDevice* device) {
    // The frame loop that reads the devices is not running; a lost device is acquired again.
    if (device) device->Update();
}

}  // namespace

UIVideo::UIVideo() : backdrop(new UIWidgetTexturedQuad(kBackdropId)), movie(new UIWidgetTexturedQuad(kMovieId)) {
    UIQuad& black = backdrop->GetQuad();
    black.SetAtlasRect(kBlackAtlas);
    black.SetRect(0.0f, 0.0f, 1024.0f, 768.0f, 0.0f);
    black.SetColour(0.0f, 0.0f, 0.0f, 1.0f);
    backdrop->FinishSetup();
    UIQuad& shown = movie->GetQuad();
    shown.SetTextureByName(GetUIAtlasPath());
    shown.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    FullScreen(shown);
    movie->FinishSetup();
    // With the flag down, Update starts by calling OpenNextMovie.
    UIManager::Instance().SetMoviePlaying(false);
}

UIVideo::~UIVideo() {
    // FindInstance may answer null here, when the manager has gone first. Otherwise the queue is
    // emptied, so movies not yet shown are not left for a later player.
    if (UIManager* ui = UIManager::FindInstance()) {
        ui->GetMovieQueue().clear();
        ui->SetMoviePlaying(false);
    }
    // Comes before the widgets are deleted, as the movie widget's quad owns the texture handle
    // through which the video was found.
    if (video) video->Stop();
    video = nullptr;
    delete backdrop;
    delete movie;
}

// Answers true when something new is on show, be it a movie or a still, and false with the flag
// lowered when no playable entry is left.
bool UIVideo::OpenNextMovie() {
    UIManager& ui = UIManager::Instance();
    auto& queue = ui.GetMovieQueue();
    if (video) video->Stop();
    video = nullptr;
    // A file that is not there has nothing to show (not even a picture to wait on).
    while (!queue.empty() && !FileSystem::HasFile(queue.front())) {
        std::fprintf(stderr, "Movie %s is missing; it is passed over\n", plat::ResolvePath(queue.front()).c_str());
        queue.pop_front();
    }
    if (queue.empty()) {
        ui.SetMoviePlaying(false);
        return false;
    }
    // A copy, since pop_front destroys the string that front refers to.
    const std::string name = queue.front();
    queue.pop_front();
    ui.SetMoviePlaying(true);
    ++m_Opened;
    UIQuad& quad = movie->GetQuad();
    quad.SetTextureByName(name);
    const TextureHandle* handle = quad.GetTexture();
    // Null when the texture is an ordinary picture, for instance the missing-texture one.
    auto* candidate = handle ? dynamic_cast<RenTextureVideoResource*>(handle->GetTexture()) : nullptr;
    if (candidate && video::Failed(candidate->GetBuildResult()))
        std::fprintf(stderr, "Movie %s %s; it shows as a still picture\n", plat::ResolvePath(name).c_str(),
                     candidate->GetBuildResult() == video::kErrCannotRender ? "holds no video this program plays"
                                                                            : "does not open as a movie");
    const float w = candidate ? static_cast<float>(candidate->GetWidth()) : 0.0f;
    const float h = candidate ? static_cast<float>(candidate->GetHeight()) : 0.0f;
    const float tw = static_cast<float>(quad.TextureWidth()), th = static_cast<float>(quad.TextureHeight());
    // A movie without a frame size cannot be placed: it shows as a still.
    if (!candidate || w <= 0.0f || h <= 0.0f || tw <= 0.0f || th <= 0.0f) {
        // video stays null on this path, so the completion test in Update does not apply and the
        // still remains until it is skipped.
        FullScreen(quad);
        return true;
    }
    video = candidate;
    // The frame may fill only part of its texture: 640 x 480 in 1024 x 512 ends at 0.625 and
    // 0.9375.
    quad.SetTexCoords(0.0f, 0.0f, w / tw, 0.0f, w / tw, h / th, 0.0f, h / th);
    // Full width with the proportions kept, centred on y 384. A 1280 x 720 movie becomes 576 high
    // and covers y 96 to 672, leaving the backdrop visible above and below.
    const float shownHeight = h * 1024.0f / w;
    quad.SetRect(0.0f, 384.0f - shownHeight / 2.0f, 1024.0f, 384.0f + shownHeight / 2.0f, 0.0f);
    video->loop = 0;
    video->Play();
    return true;
}

bool UIVideo::Update() {
    backdrop->Update();
    movie->Update();
    Refresh(uihost::Mouse());
    Refresh(uihost::Keyboard());
    UIManager& ui = UIManager::Instance();
    if (!ui.IsMoviePlaying() && !OpenNextMovie()) return false;
    bool result = true;
    UIInput* input = ui.GetInput();
    if (input) input->Poll();
    // Stress tests and unattended runs count as a skip in every frame.
    const bool skip = (input && (input->select || input->back)) || uihost::StressTest() || uihost::Unattended();
    if (skip) {
        ++m_Skipped;
        if (video) {
            // A movie is only stopped here; moving on is left to the test at the end of Update. A
            // still has no such ending, so the next entry is opened at once.
            video->Stop();
        } else if (!OpenNextMovie()) {
            result = false;
        }
    }
    // Dropped once read, so that one press does not skip the next movie too.
    if (input) input->Reset();
    if (video && (video->IsComplete() || !video->playing) && !OpenNextMovie()) result = false;
    return result;
}

void UIVideo::Render() {
    UIManager& ui = UIManager::Instance();
    if (!ui.IsMoviePlaying()) return;
    RenderDevice& renderer = RenderDevice::Instance();
    gfx::Device* device = renderer.GetDevice();
    if (!device) return;
    device->Clear(0, nullptr, kClearAll, kVideoOpaqueBlack, 1.0f, 0);
    // EndScene is called only after a BeginScene that succeeded, while the clear and Present
    // happen in either case.
    if (!gfx::Failed(device->BeginScene())) {
        // The backdrop goes first so that the movie lies over it; ui.Render follows because it
        // draws what the widgets have queued.
        backdrop->Draw();
        movie->Draw();
        ui.Render();
        device->EndScene();
    }
    renderer.Present();
}

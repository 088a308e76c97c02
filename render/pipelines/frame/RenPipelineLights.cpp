/*
 * Draws a frame light by light and holds the scenes, lights and dynamic-light queues this needs.
 * Scenes are taken in first, then their lights are queued, with one bit per list on the light to
 * keep it from being queued twice. RenderFrameLights sends the main light, the second light and
 * the queued lights through RenderLight, which sets globals such as CurrentLight, CurrentScene and
 * CurrentPassId before items are drawn. Device states carry over from one step to the next, so the
 * order of the steps matters. EndFrame empties the lists and clears the bits, ready for the next
 * frame's scenes.
 */
#include "render/pipelines/frame/RenPipelineLights.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Gfx.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessGlow.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/DecalRenderer.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/scene/View.h"
#include "render/shaders/RenShader.h"
#include "render/states/FixedRenderObjects.h"

namespace {

RenLight* SecondLight() {
    RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    return atmosphere ? atmosphere->m_SecondLight : nullptr;
}

// Null while no RenderManager exists, so callers test the result before they count anything.
RenderStatistics* Statistics() {
    RenderManager* manager = RenderManager::FindInstance();
    return manager ? &manager->GetStatistics() : nullptr;
}

// Clears the queue's bit from every light of the queue, and the queue.
void EmptyQueue(std::list<RenLight*>& queue, uint8_t bit) {
    // A light can sit in several queues at once, so only this queue's bit goes and the others
    // stay. The cast is needed because the & is computed as an int.
    for (RenLight* light : queue) light->SetQueuedBits(static_cast<uint8_t>(light->GetQueuedBits() & ~bit));
    queue.clear();
}

bool HasItems(const RenderScene* scene, int pass) { return !scene->GetPassSet(pass).empty(); }

void ClearPassLights() {
    PassLightsA.clear();
    PassLightsB.clear();
    PassLightsC.clear();
}

// Example: 0xFFFE0200 is masked to 0x0200, which passes a request for 1.4 (0x0104) but fails one
// for 3.0 (0x0300). A version of 0 fails whatever is asked.
bool AtLeast(uint32_t version, uint32_t major, uint32_t minor) {
    // Only the major and minor bytes count: the capability record's high word marks the stage.
    return version != 0 && (version & 0xFFFFu) >= ((major << 8) | minor);
}

}  // namespace

RenPipelineLights::~RenPipelineLights() {
    // Lights still queued keep no bit of a pipeline that goes.
    for (RenLight* light : m_Lights) light->SetQueuedBits(0);
    for (auto* queue : {&m_QueueA, &m_QueueB, &m_QueueC})
        for (RenLight* light : *queue) light->SetQueuedBits(0);
    // No list keeps an effect that goes with the pipeline.
    Withdraw(m_GlowEffect.get());
    Withdraw(m_DistortEffect.get());
}

// ---- Pure rules ---------------------------------------------------------------------------------

float RenPipelineLights::LightPriority(const Vec3& camera, const RenLight& light) {
    // Priority grows with range, detail level and the number of scenes lit, and falls with the
    // square of the distance. Example: range 10, detail level 1, two scenes, 5 units away gives 10
    // * 2 * 2 / 25 = 1.6. A light that is in no scene gets 0.
    const Vec3 d = light.GetPosition() - camera;
    // A light at the eye would divide by zero: the distance is floored at a hundredth.
    const float distanceSquared = std::max(Vec3Dot(d, d), 0.0001f);
    const float scenes = static_cast<float>(light.GetScenes().size());
    const float priority = light.GetRange() * (static_cast<float>(light.GetDetailLevel()) + 1.0f) * scenes / distanceSquared;
    // An infinite or NaN position or range ends up as 0. A NaN key would break the strict ordering
    // that sorting relies on.
    return std::isfinite(priority) ? priority : 0.0f;
}

bool RenPipelineLights::LightPriorityGreater(const Vec3& camera, const RenLight* a, const RenLight* b) {
    // Strictly greater: two lights of equal priority are not greater than each other either way
    // round, as a sort comparator must have it.
    return LightPriority(camera, *a) > LightPriority(camera, *b);
}

float RenPipelineLights::NearOnlyDistance(int32_t dynamicLights, const std::array<float, 5>& table) {
    // Counts outside the table use its ends: -3 reads entry 0 and 7 reads entry 4.
    return table[static_cast<size_t>(std::clamp<int32_t>(dynamicLights, 0, 4))];
}

uint32_t RenPipelineLights::PackClearColour(const Vec4& colour) {
    const auto byte = [](float x) -> uint32_t {
        // NaN and both infinities become 0, so plus infinity gives 0 and not 255. This test has to
        // come before the cast, since converting such a value to an integer is undefined.
        if (!std::isfinite(x) || x <= 0.0f) return 0;
        if (x >= 1.0f) return 255;
        return static_cast<uint32_t>(x * 255.0f + 0.5f);
    };
    // Packed as alpha, red, green, blue from the top byte down, with w as alpha. Example: (1, 0.5,
    // 0, 1) gives 0xFFFF8000, as 0.5 * 255 + 0.5 = 128 = 0x80.
    return byte(colour.w) << 24 | byte(colour.x) << 16 | byte(colour.y) << 8 | byte(colour.z);
}

// Sorts a box by direction, then by distance, then by projected size. Whenever the size can't be
// measured sensibly the answer is kNear, which RenderLitItems draws, so a doubtful box is never
// dropped for being small.
RenPipelineLights::ScreenSize RenPipelineLights::TestScreenSize(const RenBounds& box, const ScreenSizeView& view) {
    const Vec3 diagonal = box.maximum - box.minimum;
    const float r = 0.5f * Vec3Length(diagonal);
    const Vec3 centre = (box.minimum + box.maximum) * 0.5f;
    // The tested point is the box centre pushed forward by the box's radius, which takes the view
    // direction to be of unit length. A box around the eye then still counts as ahead: with its
    // centre at the eye and radius 3, d is 3 units straight ahead and the result is kNear.
    const Vec3 d = centre + view.forward * r - view.eye;
    const float length = Vec3Length(d);
    const float forwardLength = Vec3Length(view.forward);
    // Written as negated comparisons so that a NaN length also ends here, before the division.
    if (!(length > 0.0f) || !(forwardLength > 0.0f)) return ScreenSize::kNear;
    // 0.707 is about the cosine of 45 degrees: a point further than that from the view axis is
    // outside, whatever the real field of view.
    if (Vec3Dot(d, view.forward) / (length * forwardLength) < 0.707f) return ScreenSize::kOutside;
    if (length <= 5.0f) return ScreenSize::kNear;
    if (view.threshold <= 0.0f) return ScreenSize::kNear;
    // The corner nearest to and the one furthest along right + up.
    const Vec3 axis = view.right + view.up;
    // Picks two opposite corners, so that their projections lie far apart on the screen diagonal.
    // With right + up = (1, 1, 0), a is (min, min, max) and b is (max, max, min); a zero component
    // takes the second choice.
    Vec4 a{axis.x > 0 ? box.minimum.x : box.maximum.x, axis.y > 0 ? box.minimum.y : box.maximum.y,
           axis.z > 0 ? box.minimum.z : box.maximum.z, 1.0f};
    Vec4 b{axis.x > 0 ? box.maximum.x : box.minimum.x, axis.y > 0 ? box.maximum.y : box.minimum.y,
           axis.z > 0 ? box.maximum.z : box.minimum.z, 1.0f};
    const Vec4 ta = Vec4Transform(a, view.viewProjection);
    const Vec4 tb = Vec4Transform(b, view.viewProjection);
    // A corner close to or behind the eye has a small or negative w, and dividing by it would give
    // a meaningless extent.
    if (ta.w <= 5.0f || tb.w <= 5.0f) return ScreenSize::kNear;
    // Normalised coordinates run from -1 to 1, so a difference multiplied by the full width is
    // twice the span in pixels. A difference of 0.1 at width 800 gives 80 for 40 pixels, and the
    // threshold is compared with that 80.
    const float extent = std::max(std::fabs(ta.x / ta.w - tb.x / tb.w) * view.width,
                                  std::fabs(ta.y / ta.w - tb.y / tb.w) * view.height);
    // A box with a diagonal under about 0.35 units is held to half the threshold: at a threshold
    // of 20 it is small below an extent of 10.
    const float factor = Vec3Dot(diagonal, diagonal) < 0.125f ? 0.5f : 1.0f;
    return extent < factor * view.threshold ? ScreenSize::kSmall : ScreenSize::kLarge;
}

// ---- Scenes and lights that go -----------------------------------------------------------------

void RenPipelineLights::ForgetScene(const RenderScene* scene) {
    // Removes every occurrence, because TakeScene appends without looking for duplicates.
    m_Scenes.erase(std::remove(m_Scenes.begin(), m_Scenes.end(), scene), m_Scenes.end());
    if (CurrentScene == scene) CurrentScene = nullptr;
}

// Pointers are compared and nothing is read from the light, so a light that is being destroyed can
// be passed in.
void RenPipelineLights::ForgetLight(const RenLight* light) {
    m_Lights.erase(std::remove(m_Lights.begin(), m_Lights.end(), light), m_Lights.end());
    // The queues hold non-const pointers, so remove needs one to compare with; the light itself is
    // not changed.
    for (auto* queue : {&m_QueueA, &m_QueueB, &m_QueueC}) queue->remove(const_cast<RenLight*>(light));
    for (auto* list : {&PassLightsA, &PassLightsB, &PassLightsC})
        list->erase(std::remove(list->begin(), list->end(), light), list->end());
}

// ---- Adding scenes ------------------------------------------------------------------------------

bool RenPipelineLights::TakeScene(RenderScene* scene) {
    if (!scene) return false;
    m_Scenes.push_back(scene);
    // Shadow-only scenes are already in m_Scenes at this point, so the passes that must not draw
    // them test IsShadowOnly themselves.
    if (scene->IsShadowOnly()) return false;
    scene->RestoreSuspendedLights();
    return scene != RenderScene::GetGlobal();
}

// Doesn't look whether the light is queued already. The caller tests kOwnListBit first, as
// QueuePixelLights does, or the light would be drawn twice.
void RenPipelineLights::QueueOwn(RenLight* light, bool atFront) {
    light->SetQueuedBits(static_cast<uint8_t>(light->GetQueuedBits() | kOwnListBit));
    if (atFront)
        m_Lights.insert(m_Lights.begin(), light);
    else
        m_Lights.push_back(light);
}

void RenPipelineLights::QueuePixelLights(RenderScene* scene) {
    const RenLight* second = SecondLight();
    for (RenLight* light : scene->GetPixelLights()) {
        // RenderFrameLights draws the second light on its own, so queueing it here would add its
        // light twice. Directional lights are kept out of this list as well.
        if (light->GetType() == RenLight::kDirectional || light == second) continue;
        // The bit also covers a light shared by several scenes: the first scene queues it, the
        // later ones pass over it.
        if ((light->GetQueuedBits() & kOwnListBit) || !light->IsEnabled()) continue;
        QueueOwn(light);
    }
}

// ---- Dynamic-light queues ------------------------------------------------------------------------

void RenPipelineLights::EmptyQueues() {
    // Each call takes away just its own queue's bit, so lights in m_Lights keep kOwnListBit,
    // unlike in EndFrame, which sets the whole byte to 0.
    EmptyQueue(m_QueueA, kQueueABit);
    EmptyQueue(m_QueueB, kQueueBBit);
    EmptyQueue(m_QueueC, kQueueCBit);
}

// Sorts the scene's three light lists into the three queues. A light gets its bit only after
// passing every test, so one that is turned down is tested again if another scene holds it too.
void RenPipelineLights::SweepScene(RenderScene* scene, float nearOnlyLimit) {
    const Vec3 eye = CameraPosition();
    const Vec3 forward = CameraForward();
    RenderStatistics* statistics = Statistics();
    const auto sweep = [&](const std::vector<RenLight*>& lights, std::list<RenLight*>& queue, uint8_t bit,
                           int32_t* counter) {
        for (RenLight* light : lights) {
            if (light->GetQueuedBits() & bit) continue;
            if (light->IsEffectLight()) {
                const float depth = Vec3Dot(light->GetPosition() - eye, forward);
                // Compares the nearest depth the light reaches with the limit. With a limit of 30,
                // a light at depth 40 with range 15 reaches 25 and stays, while one with range 5
                // reaches only 35 and is left out. Lights behind the eye pass here and are left to
                // the frustum test.
                if (!(depth - light->GetRange() <= nearOnlyLimit)) continue;
            }
            // The negated comparisons also reject a NaN range or multiplier.
            if (!light->IsEnabled() || !(light->GetRange() > kQueueMinimum) || !(light->GetMultiplier() > kQueueMinimum))
                continue;
            if (!FrameFrustum.TestSphere(light->GetPosition(), light->GetRange())) continue;
            light->SetQueuedBits(static_cast<uint8_t>(light->GetQueuedBits() | bit));
            queue.push_back(light);
            if (counter) ++*counter;
        }
    };
    sweep(scene->GetVertexLights(), m_QueueA, kQueueABit, statistics ? &statistics->modelVertexLights : nullptr);
    sweep(scene->GetSecondaryLights3(), m_QueueB, kQueueBBit, statistics ? &statistics->modelObjectLights : nullptr);
    sweep(scene->GetSecondaryLights2(), m_QueueC, kQueueCBit, statistics ? &statistics->terrainVertexLights : nullptr);
}

void RenPipelineLights::BuildQueues(const std::array<float, 5>& distances) {
    // Clamped first: a count below 0 asks for none, like 0.
    const int32_t setting = std::clamp<int32_t>(RenderSettings::GraphicsDynamicLights(), 0, 4);
    // Leaves the queues as they are; emptying them is up to EmptyQueues, EndLightPasses and
    // EndFrame.
    if (setting == 0) return;
    const float limit = NearOnlyDistance(setting, distances);
    const RenderScene* root = RenderScene::GetGlobal();
    // The global scene is not swept, while shadow-only scenes in the frame are.
    for (RenderScene* scene : m_Scenes)
        if (scene != root) SweepScene(scene, limit);
}

void RenPipelineLights::SortQueues(const Vec3& camera) {
    // Each priority once per sort, in single precision; std::list::sort is a stable merge sort.
    const auto byPriority = [&camera](std::list<RenLight*>& queue) {
        std::list<std::pair<float, RenLight*>> keyed;
        for (RenLight* light : queue) keyed.emplace_back(LightPriority(camera, *light), light);
        keyed.sort([](const auto& a, const auto& b) { return a.first > b.first; });
        queue.clear();
        for (const auto& entry : keyed) queue.push_back(entry.second);
    };
    // Only A and B are sorted: SetupSceneLight cuts both off at a limit, so their order decides
    // which lights get in. It takes the whole of queue C, where order drops nothing.
    byPriority(m_QueueA);
    byPriority(m_QueueB);
}

// ---- Frame ----------------------------------------------------------------------------------------

bool RenPipelineLights::InFrame(const RenderScene* scene) const {
    return std::find(m_Scenes.begin(), m_Scenes.end(), scene) != m_Scenes.end();
}

int RenPipelineLights::DebugMode() {
    const View* view = View::Current();
    return view ? view->GetDebugViewMode() : 0;
}

Vec3 RenPipelineLights::CameraPosition() { return View::GetCameraPosition(); }

Vec3 RenPipelineLights::CameraForward() {
    const RenCamera* camera = RenCamera::Current();
    // Without a camera the view is taken to point along +Z, a unit vector, so the depth and angle
    // tests still have something to work with.
    return camera ? camera->GetViewDirection() : Vec3{0.0f, 0.0f, 1.0f};
}

RenLight* RenPipelineLights::MainLight() {
    RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    return atmosphere ? atmosphere->m_MainLight : nullptr;
}

// Shadow-only scenes are passed over because their items are not drawn in the picture, so they
// can't call for a pass.
bool RenPipelineLights::AnyDrawnSceneHas(int pass) const {
    return std::any_of(m_Scenes.begin(), m_Scenes.end(),
                       [pass](const RenderScene* s) { return !s->IsShadowOnly() && HasItems(s, pass); });
}

bool RenPipelineLights::UpdateDistortion(bool shaderModel1) {
    PostProcessEffectList& list = PostProcessManager::Instance().GetList(PostProcessManager::kDistortion);
    // Reset before the debug test, so the early return doesn't leave last frame's answer in place.
    m_WantsDistortion = false;
    if (DebugMode() != 0) {
        list.clear();
        return false;
    }
    // The setting has to be exactly 1; any other value turns distortion off even when it was
    // requested.
    m_WantsDistortion = RenderSettings::Distort() == 1 &&
                        (Requests().distortion || ParticleDistortPassWanted || AnyDrawnSceneHas(RenderScene::kPassCount - 2 /* 11 */));
    if (m_WantsDistortion) {
        // shaderModel1 counts only when the effect is made. A later call with another value keeps
        // the existing effect until DropDistortEffect has run.
        if (!m_DistortEffect) m_DistortEffect = std::make_unique<PostProcessEffectDistort>(shaderModel1);
        // The test for an empty list keeps the effect from being added again every frame. It also
        // means that an effect already waiting there keeps ours out.
        if (list.empty()) list.push_back(m_DistortEffect.get());
    } else {
        list.clear();
    }
    return m_WantsDistortion;
}

void RenPipelineLights::ClearToClearColour() {
    RenderManager* renderManager = RenderManager::FindInstance();
    // Without a render manager the colour is 0: black with zero alpha.
    const uint32_t colour = renderManager ? PackClearColour(renderManager->GetClearColour()) : 0;
    Clear(gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil, colour, 1.0f, 0);
}

void RenPipelineLights::UploadFogConstants() {
    if (RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->SetFogConstants();
}

// The starting point for opaque drawing. Later passes count on it: those that turn culling off set
// kCullCcw again when they finish.
void RenPipelineLights::SetBaseStates() {
    SetState(gfx::kRsAlphaTestEnable, 0);
    SetState(gfx::kRsAlphaFunc, gfx::kCmpGreater);
    SetState(gfx::kRsAlphaRef, 0);
    SetState(gfx::kRsZFunc, gfx::kCmpLessEqual);
    SetState(gfx::kRsZEnable, 1);
    SetState(gfx::kRsZWriteEnable, 1);
    SetState(gfx::kRsCullMode, gfx::kCullCcw);
    SetState(gfx::kRsAlphaBlendEnable, 0);
}

void RenPipelineLights::RenderDebugViews() {
    ReleaseRenderGlobals();
    for (RenderScene* scene : m_Scenes) {
        if (scene->IsShadowOnly()) continue;
        CurrentScene = scene;
        scene->RenderDebug();
    }
}

void RenPipelineLights::RenderOpaqueBase() {
    ReleaseRenderGlobals();
    for (RenderScene* scene : m_Scenes) {
        if (scene->IsShadowOnly()) continue;
        CurrentScene = scene;
        scene->RenderBase(false);
    }
    DecalRenderer::ResetFrameCounters();
    SetState(gfx::kRsAlphaTestEnable, 0);
}

// The main light has to come first: its lit pass overwrites the picture with blending off, while
// the others add to what is there. Drawn later, it would wipe out their light.
void RenPipelineLights::RenderFrameLights() {
    RenderLight(MainLight());
    RenLight* second = SecondLight();
    if (second && second->IsEnabled()) RenderLight(second);
    // By index: a light destroyed by a pass leaves the list (ForgetLight).
    for (size_t i = 0; i < m_Lights.size(); ++i) RenderLight(m_Lights[i]);
}

// Gives suspended lights back to their scenes, then empties queue A. Queues B and C keep their
// lights until EmptyQueues or EndFrame.
void RenPipelineLights::EndLightPasses() {
    RenderVertexLights();
    EmptyQueue(m_QueueA, kQueueABit);
}

void RenPipelineLights::RenderTranslucentPass(bool rootFirst) {
    SetState(gfx::kRsZEnable, 1);
    SetState(gfx::kRsZFunc, gfx::kCmpLessEqual);
    SetState(gfx::kRsZWriteEnable, 0);
    SetState(gfx::kRsAlphaBlendEnable, 1);
    SetState(gfx::kRsCullMode, gfx::kCullNone);
    ReleaseRenderGlobals();
    // With rootFirst false, root stays null and matches no scene, so the loop below draws the
    // global scene in its normal place.
    RenderScene* root = rootFirst ? RenderScene::GetGlobal() : nullptr;
    if (root && InFrame(root)) {
        CurrentScene = root;
        root->RenderBase(true);
    }
    // By index, last added first: shadow-only scenes take part here.
    for (size_t i = m_Scenes.size(); i-- > 0;) {
        if (m_Scenes[i] == root) continue;
        CurrentScene = m_Scenes[i];
        m_Scenes[i]->RenderBase(true);
    }
    // Only culling is put back. Depth writes stay off and blending stays on for whatever is drawn
    // next.
    SetState(gfx::kRsCullMode, gfx::kCullCcw);
}

// Draws the global scene before the others, as RenderTranslucentPass can, but leaves shadow-only
// scenes out and turns depth writes back on at the end.
void RenPipelineLights::RenderAfterLightsPass() {
    SetState(gfx::kRsCullMode, gfx::kCullNone);
    SetState(gfx::kRsZWriteEnable, 0);
    ReleaseRenderGlobals();
    RenderScene* root = RenderScene::GetGlobal();
    if (root && InFrame(root) && !root->IsShadowOnly()) {
        CurrentScene = root;
        root->RenderAfterLights();
    }
    for (RenderScene* scene : m_Scenes) {
        if (scene == root || scene->IsShadowOnly()) continue;
        CurrentScene = scene;
        scene->RenderAfterLights();
    }
    SetState(gfx::kRsZWriteEnable, 1);
    SetState(gfx::kRsCullMode, gfx::kCullCcw);
}

void RenPipelineLights::RenderParticlesBackwards() {
    ParticleVertexDecl().Set();
    // Walks from the last added scene to the first, shadow-only ones included. It holds iterators,
    // so m_Scenes must not change while particles are drawn.
    for (auto it = m_Scenes.rbegin(); it != m_Scenes.rend(); ++it) {
        CurrentScene = *it;
        (*it)->RenderParticles();
    }
}

// "ParticleGlow" 1 draws the particles before the glow pass and 0 draws them after it. With any
// other value they are not drawn here, while the glow pass runs in every case.
void RenPipelineLights::RenderParticlesAroundGlow(const std::function<void()>& glowPass) {
    const int32_t particleGlow = RenderSettings::ParticleGlow();
    if (particleGlow == 1) RenderParticlesBackwards();
    ReleaseRenderGlobals();
    glowPass();
    if (particleGlow == 0) RenderParticlesBackwards();
}

void RenPipelineLights::EndFrame() {
    m_Scenes.clear();
    // The bits must go together with the lists. A light that kept one would look queued already
    // and be passed over next frame.
    for (RenLight* light : m_Lights) light->SetQueuedBits(0);
    m_Lights.clear();
    for (auto* queue : {&m_QueueA, &m_QueueB, &m_QueueC}) {
        for (RenLight* light : *queue) light->SetQueuedBits(0);
        queue->clear();
    }
    DecalRenderer::ResetAll();
    // Requests last for one frame. They are dropped here, after the glow and distortion passes
    // have read them, and have to be raised again for the next.
    Requests().glow = false;
    Requests().distortion = false;
    ParticleGlowPassWanted = ParticleDistortPassWanted = false;
    if (PostProcessManager* manager = PostProcessManager::FindInstance()) manager->Apply(PostProcessManager::kFinal);
}

// ---- Glow ---------------------------------------------------------------------------------------

void RenPipelineLights::RenderGlowScenes() {
    for (RenderScene* scene : m_Scenes) {
        if (scene->IsShadowOnly()) continue;
        CurrentScene = scene;
        scene->RenderGlow();
    }
}

// One plus one blending adds the glow to the picture's colour. Depth states are not set here, so
// they stay as the pass before left them.
void RenPipelineLights::AddGlowOntoPicture() {
    SetState(gfx::kRsAlphaBlendEnable, 1);
    SetState(gfx::kRsSrcBlend, gfx::kBlendOne);
    SetState(gfx::kRsDestBlend, gfx::kBlendOne);
    RenderGlowScenes();
    SetState(gfx::kRsAlphaBlendEnable, 0);
}

void RenPipelineLights::BeginGlowTarget() {
    SetState(gfx::kRsZEnable, 1);
    SetState(gfx::kRsZFunc, gfx::kCmpLessEqual);
    SetState(gfx::kRsZWriteEnable, 1);
    SetState(gfx::kRsAlphaBlendEnable, 0);
    SetState(gfx::kRsAlphaTestEnable, 0);
    // The stencil counts up by one wherever a glow item passes the depth test, and keeps its value
    // where the item is hidden.
    SetState(gfx::kRsStencilEnable, 1);
    SetState(gfx::kRsStencilFunc, gfx::kCmpAlways);
    SetState(gfx::kRsStencilPass, gfx::kStencilOpIncr);
    SetState(gfx::kRsStencilZFail, gfx::kStencilOpKeep);
    PostProcessManager::Instance().BeginGlow();
    // Depth is left out of the clear, so glow items are tested against the depth already in the
    // buffer.
    Clear(gfx::kClearTarget | gfx::kClearStencil, 0x00000000u, 1.0f, 0);
    RenderGlowScenes();
}

void RenPipelineLights::FinishGlowTarget() {
    if (m_GlowEffect) {
        // Measured, a glow that would change nothing draws nothing: unless glow particles are to
        // go into the target after the colour pass, or another effect waits in the glow list.
        const PostProcessEffectList& list = PostProcessManager::Instance().GetList(PostProcessManager::kGlow);
        // True only if the list holds this effect and nothing else; with any other effect beside
        // it the pass has to run whatever the measurement says.
        const bool onlyGlow = list.size() == 1 && list.front() == m_GlowEffect.get();
        m_GlowEffect->MeasureGlowTarget(onlyGlow && !ParticleGlowPassWanted);
        m_GlowEffect->ProcessGlowTarget();
    }
    // Draws the glow particles only when the frame asked for them; the pass's states are set
    // either way, as what follows expects them.
    ParticleManager::s_GlowPass = true;
    // The flag has to drop again straight after this call. RenderParticlesAroundGlow may draw the
    // ordinary particles next, and they would otherwise be drawn with the glow flag still up.
    RenderParticlesBackwards();
    ParticleManager::s_GlowPass = false;
    PostProcessManager& manager = PostProcessManager::Instance();
    manager.EndGlow();
    manager.Apply(PostProcessManager::kGlow);
}

// ---- Effects ------------------------------------------------------------------------------------

void RenPipelineLights::ListGlowEffect(bool wanted) {
    PostProcessEffectList& list = PostProcessManager::Instance().GetList(PostProcessManager::kGlow);
    if (wanted) {
        if (!m_GlowEffect) m_GlowEffect = std::make_unique<PostProcessEffectAlphaGlow>();
        if (list.empty()) list.push_back(m_GlowEffect.get());
    } else {
        list.clear();
    }
}

// True means that the list was just emptied and the caller has to put the chosen effect in. soft
// is filled in whatever the result.
bool RenPipelineLights::TakeShadowSettings(bool& soft) {
    PostProcessEffectList& list =
        PostProcessManager::Instance().GetList(PostProcessManager::kShadows);
    const int32_t shadows = RenderSettings::Shadows();
    soft = RenderSettings::SoftShadows() != 0;
    if (shadows == 0) {
        list.clear();
        // -1 differs from any setting above 0, so switching back on counts as a change. Going 4,
        // 0, 4 returns true at the second 4, although the value is the same as before.
        m_LastShadows = -1;
        return false;
    }
    if (shadows == m_LastShadows && soft == m_LastSoftShadows) return false;
    list.clear();
    m_LastShadows = shadows;
    m_LastSoftShadows = soft;
    return true;
}

// Looks through every list, since an effect may have been put into more than one. The lists don't
// own it, so this has to run before it is freed.
void RenPipelineLights::Withdraw(PostProcessEffect* effect) {
    if (!effect) return;
    PostProcessManager* manager = PostProcessManager::FindInstance();
    if (!manager) return;
    for (int i = 0; i < PostProcessManager::kListCount; ++i) manager->GetList(i).remove(effect);
}

// Empties the list of everything, whoever put it there, while Withdraw takes out a single effect.
void RenPipelineLights::EmptyList(int list) {
    if (PostProcessManager* manager = PostProcessManager::FindInstance())
        manager->GetList(list).clear();
}

void RenPipelineLights::DropGlowEffect() {
    // Withdrawn before the reset: afterwards the pointer would be gone and the lists would still
    // hold the freed effect.
    Withdraw(m_GlowEffect.get());
    m_GlowEffect.reset();
}

void RenPipelineLights::DropDistortEffect() {
    EmptyList(PostProcessManager::kDistortion);
    Withdraw(m_DistortEffect.get());
    m_DistortEffect.reset();
}

// ---- Device helpers ---------------------------------------------------------------------------------

gfx::Device* RenPipelineLights::Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

// Both stages must reach their version; without a device the answer is false.
bool RenPipelineLights::ShadersAtLeast(uint32_t vertexMajor, uint32_t vertexMinor,
                                       uint32_t pixelMajor, uint32_t pixelMinor) {
    RenderDevice* device = RenderDevice::Existing();
    if (!device) return false;
    const gfx::Caps caps = device->GetCaps();
    return AtLeast(caps.vertexShaderVersion, vertexMajor, vertexMinor) &&
           AtLeast(caps.pixelShaderVersion, pixelMajor, pixelMinor);
}

// Does nothing without a device, so the passes can set states without testing for one each time.
void RenPipelineLights::SetState(uint32_t state, uint32_t value) {
    if (gfx::Device* device = Device()) device->SetRenderState(state, value);
}

void RenPipelineLights::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    if (gfx::Device* device = Device()) device->Clear(0, nullptr, flags, colour, z, stencil);
}

bool RenPipelineLights::CanMaskColour() {
    RenderDevice* device = RenderDevice::Existing();
    return device && (device->GetCaps().primitiveMiscCaps & gfx::kMiscCapsColorWriteEnable);
}

// Expects the light's planes to have been worked out already, which RenderLight does through
// ComputeClipPlanes.
bool RenPipelineLights::EnableClipPlanes(const RenLight& light) {
    gfx::Device* device = Device();
    if (!device) return false;
    // 0x3F sets bits 0 to 5, one for each of the six planes set below.
    device->SetRenderState(gfx::kRsClipPlaneEnable, 0x3F);
    const PlaneEquation* planes = light.GetClipPlanes();
    bool failed = false;
    for (uint32_t i = 0; i < 6; ++i) {
        const float plane[4] = {planes[i].a, planes[i].b, planes[i].c, planes[i].d};
        if (gfx::Failed(device->SetClipPlane(i, plane))) failed = true;
    }
    if (!failed) return true;
    device->SetRenderState(gfx::kRsClipPlaneEnable, 0);
    // One refused plane turns the setting off for good, so later lights don't try again.
    // RenderLight reads the setting afresh for this reason.
    RenderSettings::SetGraphicsClipPlanes(0);
    return false;
}

void RenPipelineLights::DrawItem(const RenModelComponentRef& item, RenSceneInstance* instance) {
    RenShader* shader = item.shader;
    if (!shader) return;
    RenShaderImp* imp = shader->GetImp();
    if (!imp) return;
    shader->BindImp();
    imp->DrawItem(item, instance);
}

// ---- Light steps --------------------------------------------------------------------------------

bool RenPipelineLights::LightVisible(RenLight& light) {
    if (light.GetType() == RenLight::kPoint)
        return FrameFrustum.TestSphere(light.GetPosition(), light.GetRange());
    if (light.GetType() == RenLight::kSpot) {
        // Bounds are built the first time a spot light needs them, which is why the light is taken
        // as non-const.
        if (!light.AreBoundsValid()) light.BuildVolume();
        const RenBounds& bounds = light.GetBounds();
        return FrameFrustum.TestBox(bounds.minimum, bounds.maximum);
    }
    return true;
}

// Goes through the light's own scene list, in that order, and keeps the scenes that are in the
// frame and drawn. The callback must not change that list while it runs.
void RenPipelineLights::ForDrawnScenes(RenLight* light,
                                       const std::function<void(RenderScene*)>& each) {
    for (RenderScene* scene : light->GetScenes())
        if (InFrame(scene) && !scene->IsShadowOnly()) each(scene);
}

// Tells whether the light has anything to draw and, through hasCasters, whether shadows are
// needed. Sets 2 and 3 hold casters, sets 4, 5 and 6 lit items.
bool RenPipelineLights::ScanLightScenes(RenLight* light, bool castsShadow, bool& hasCasters) const {
    bool hasLit = false;
    hasCasters = false;
    for (RenderScene* scene : light->GetScenes()) {
        // Casters count even when their scene is not in the frame, since their shadows can still
        // fall on scenes that are.
        if (castsShadow && (HasItems(scene, 2) || HasItems(scene, 3))) hasCasters = true;
        if (scene->IsShadowOnly()) {
            if (hasCasters) hasLit = true;
        } else if (InFrame(scene) && (HasItems(scene, 4) || HasItems(scene, 5) || HasItems(scene, 6))) {
            hasLit = true;
        }
        // Stops once neither answer can change: with castsShadow false, that is at the first lit
        // scene.
        if (hasLit && (hasCasters || !castsShadow)) break;
    }
    return hasLit;
}

void RenPipelineLights::BeginShadowCount() {
    SetState(gfx::kRsZWriteEnable, 0);
    Clear(gfx::kClearStencil, 0xFF000000u, 1.0f, 0);
    SetState(gfx::kRsStencilEnable, 1);
    SetState(gfx::kRsStencilFunc, gfx::kCmpAlways);
    SetState(gfx::kRsStencilZFail, gfx::kStencilOpKeep);
    SetState(gfx::kRsStencilFail, gfx::kStencilOpKeep);
    // The depth test is turned round, so volume faces count where they lie behind the picture.
    // RenderLight sets it back to less-or-equal once the shadows are counted.
    SetState(gfx::kRsZFunc, gfx::kCmpGreater);
    SetState(gfx::kRsStencilMask, 0xFFFFFFFFu);
    SetState(gfx::kRsStencilWriteMask, 0xFFFFFFFFu);
    if (CanMaskColour()) {
        SetState(gfx::kRsAlphaBlendEnable, 0);
        SetState(gfx::kRsColorWriteEnable, 0);
    } else {
        // Without a colour mask, blending does the same job: the source times zero plus the target
        // times one leaves the picture as it was.
        SetState(gfx::kRsAlphaBlendEnable, 1);
        SetState(gfx::kRsDestBlend, gfx::kBlendOne);
        SetState(gfx::kRsSrcBlend, gfx::kBlendZero);
    }
}

// Must follow BeginShadowCount, or colour writes stay off. With a mask, blending is still off
// here; SetMaskedLightStates turns it on again.
void RenPipelineLights::EndShadowCount() {
    if (CanMaskColour()) {
        SetState(gfx::kRsColorWriteEnable, 15);
    } else {
        SetState(gfx::kRsAlphaBlendEnable, 1);
        SetState(gfx::kRsDestBlend, gfx::kBlendOne);
        SetState(gfx::kRsSrcBlend, gfx::kBlendOne);
    }
}

// Light is added only where the stencil is 0, that is where no shadow was counted. The stencil
// keeps its value, so several items can be drawn against the same count.
void RenPipelineLights::SetMaskedLightStates() {
    SetState(gfx::kRsStencilRef, 0);
    SetState(gfx::kRsStencilFunc, gfx::kCmpEqual);
    SetState(gfx::kRsStencilPass, gfx::kStencilOpKeep);
    SetState(gfx::kRsZFunc, gfx::kCmpLessEqual);
    SetState(gfx::kRsAlphaBlendEnable, 1);
    SetState(gfx::kRsZWriteEnable, 0);
    SetState(gfx::kRsBlendOp, gfx::kBlendOpAdd);
    SetState(gfx::kRsSrcBlend, gfx::kBlendOne);
    SetState(gfx::kRsDestBlend, gfx::kBlendOne);
}

void RenPipelineLights::SetAdditiveStates() {
    SetState(gfx::kRsZWriteEnable, 0);
    SetState(gfx::kRsAlphaBlendEnable, 1);
    SetState(gfx::kRsBlendOp, gfx::kBlendOpAdd);
    SetState(gfx::kRsSrcBlend, gfx::kBlendOne);
    SetState(gfx::kRsDestBlend, gfx::kBlendOne);
}

void RenPipelineLights::SetLightPassBlend(bool overwrite) {
    // The overwriting pass also writes depth, while an additive one goes over surfaces that are
    // already drawn.
    if (overwrite) {
        SetState(gfx::kRsZWriteEnable, 1);
        SetState(gfx::kRsAlphaBlendEnable, 0);
    } else {
        SetAdditiveStates();
    }
}

void RenPipelineLights::RenderLightDecals(RenLight* light, bool useShadowEffect) {
    const bool mask = CanMaskColour();
    if (useShadowEffect) {
        SetState(gfx::kRsAlphaTestEnable, 1);
        SetState(gfx::kRsAlphaFunc, gfx::kCmpGreater);
        SetState(gfx::kRsAlphaRef, 0);
        // 7 is red, green and blue (1 + 2 + 4), so decals leave the target's alpha alone; 15 below
        // adds alpha (8) again.
        if (mask) SetState(gfx::kRsColorWriteEnable, 7);
    }
    ForDrawnScenes(light, [](RenderScene* scene) {
        CurrentScene = scene;
        scene->SubmitDecals();
    });
    // Scenes only hand in their decals above; one call then draws them, so it has to come after
    // the last scene.
    DecalRenderer::RenderAll();
    if (useShadowEffect) {
        SetState(gfx::kRsAlphaTestEnable, 0);
        if (mask) SetState(gfx::kRsColorWriteEnable, 15);
    }
}

void RenPipelineLights::BeginLayerStates(bool mainLight) {
    SetState(gfx::kRsAlphaTestEnable, 1);
    SetState(gfx::kRsAlphaBlendEnable, 1);
    SetState(gfx::kRsSrcBlend, gfx::kBlendSrcAlpha);
    // The main light's layers blend over what is there, in proportion to their alpha. Those of
    // other lights add to it, so they never darken it.
    SetState(gfx::kRsDestBlend, mainLight ? gfx::kBlendInvSrcAlpha : gfx::kBlendOne);
    SetState(gfx::kRsZWriteEnable, 0);
    SetState(gfx::kRsColorWriteEnable, 7);
}

// Sets fixed values, not the ones from before BeginLayerStates. A caller that wants blending
// afterwards has to turn it on again, as RenderLight does before its decals.
void RenPipelineLights::EndLayerStates() {
    SetState(gfx::kRsAlphaTestEnable, 0);
    SetState(gfx::kRsAlphaBlendEnable, 0);
    SetState(gfx::kRsZWriteEnable, 1);
    SetState(gfx::kRsColorWriteEnable, 15);
}

void RenPipelineLights::RenderShadowVolumes(RenLight* light, bool checkSunShadow) {
    // "Shadows" 1 has no volumes; the main light's casters go into the shadow atlas instead.
    if (RenderSettings::Shadows() == 1) return;
    const bool directional = light->GetType() == RenLight::kDirectional;
    const bool main = light == MainLight();
    for (RenderScene* scene : light->GetScenes()) {
        if (!HasItems(scene, 2)) continue;
        if (checkSunShadow && main && !scene->GetInheritsMainLight()) continue;
        // A directional light leaves out scenes that are neither in the frame nor shadow-only.
        // Other lights draw the volumes of any of their scenes that has casters.
        if (directional && !InFrame(scene) && !scene->IsShadowOnly()) continue;
        CurrentScene = scene;
        scene->RenderShadowVolumes();
    }
}

void RenPipelineLights::RenderShadowAtlas(RenLight* light) {
    const int32_t shadows = RenderSettings::Shadows();
    // Value 1 uses the atlas alone, while 4 uses it on top of the volumes. Any other value, or a
    // light other than the main one, leaves before a state is touched.
    if (light != MainLight() || (shadows != 1 && shadows != 4)) return;
    SetState(gfx::kRsZEnable, 1);
    SetState(gfx::kRsZWriteEnable, 0);
    SetState(gfx::kRsStencilEnable, 0);
    PostProcessManager& manager = PostProcessManager::Instance();
    manager.BeginShadowAtlas();
    Clear(gfx::kClearTarget, 0x00000000u, 1.0f, 0);
    for (RenderScene* scene : light->GetScenes()) {
        if (!InFrame(scene) && !scene->IsShadowOnly()) continue;
        CurrentScene = scene;
        scene->RenderShadowAtlasCasters();
    }
    manager.EndShadowAtlas();
}

void RenPipelineLights::ApplyDirectionalShadow() { PostProcessManager::Instance().Apply(PostProcessManager::kShadows); }

// ---- One light's passes -----------------------------------------------------------------------------

bool RenPipelineLights::RenderLight(RenLight* light) {
    if (!light || !LightVisible(*light)) return false;
    const bool directional = light->GetType() == RenLight::kDirectional;
    const int32_t shadows = RenderSettings::Shadows();
    const bool useShadowEffect = shadows != 0 && directional;
    ClearPassLights();
    CurrentLight = light;
    LightPassTerms = 2;
    const bool castsShadow = light->CastsShadows() && shadows != 0 && !light->IsBlack();
    bool hasCasters = false;
    if (!ScanLightScenes(light, castsShadow, hasCasters)) return false;

    ReleaseRenderGlobals();
    const bool main = light == MainLight();
    // Examples: a point light without casters takes the first stage only, a point light with
    // casters the second only, and a directional light with casters both.
    const bool litFirst = !hasCasters || directional;
    const bool clipPlanes = !directional && RenderSettings::GraphicsClipPlanes() == 1;
    if (clipPlanes) light->ComputeClipPlanes();
    // The drawn scenes one by one; the main light's pass folds in the queued lights, any other
    // light's pass none.
    const auto withPassLights = [&](void (RenPipelineLights::*draw)(RenderScene*)) {
        // The pass lights are set up anew for each scene, because SetupSceneLight picks them to
        // suit the scene.
        ForDrawnScenes(light, [&](RenderScene* scene) {
            CurrentScene = scene;
            if (main)
                SetupSceneLight(scene, true, true, true);
            else
                ClearPassLights();
            (this->*draw)(scene);
            ReleaseRenderGlobals();
        });
    };

    if (litFirst) {
        SetLightPassBlend(main);
        if (clipPlanes) EnableClipPlanes(*light);
        withPassLights(&RenPipelineLights::RenderLitItems);
        RenderSecondaryLightPass();
        withPassLights(&RenPipelineLights::RenderLayerItems);
        if (main) {
            // RenderLayerItems has just left blending off and depth writes on, and the decals need
            // the opposite.
            SetState(gfx::kRsAlphaBlendEnable, 1);
            SetState(gfx::kRsZWriteEnable, 0);
            RenderLightDecals(light, useShadowEffect);
        }
    }

    if (hasCasters) {
        // The setting is read again because EnableClipPlanes may have set it to 0; it has then
        // turned the planes off itself.
        if (clipPlanes && RenderSettings::GraphicsClipPlanes() == 1) SetState(gfx::kRsClipPlaneEnable, 0);
        BeginShadowCount();
        RenderShadowVolumes(light, true);
        EndShadowCount();
        SetState(gfx::kRsZFunc, gfx::kCmpLessEqual);
        RenderShadowAtlas(light);
        // hasCasters requires shadows other than 0, so a directional light always takes this
        // branch and the stencil-masked one is left to other light types.
        if (useShadowEffect) {
            ApplyDirectionalShadow();
        } else {
            if (clipPlanes && RenderSettings::GraphicsClipPlanes() == 1) EnableClipPlanes(*light);
            SetState(gfx::kRsStencilEnable, 1);
            SetMaskedLightStates();
            LightPassTerms = 2;
            ReleaseRenderGlobals();
            // The masked pass draws this light alone. Pass lights left over from an earlier scene
            // would be added a second time.
            ClearPassLights();
            ForDrawnScenes(light, [&](RenderScene* scene) {
                // The main light does not reach scenes that keep out of its light.
                if (main && !scene->GetInheritsMainLight()) return;
                CurrentScene = scene;
                RenderLitItems(scene);
                ReleaseRenderGlobals();
            });
            RenderSecondaryLightPass();
            if (main) DecalRenderer::RenderAll();
            withPassLights(&RenPipelineLights::RenderLayerItems);
        }
        // Turned off at the end, or the next light's first stage would still be masked by this
        // light's shadows.
        SetState(gfx::kRsStencilEnable, 0);
        SetState(gfx::kRsZEnable, 1);
    }

    // Counts lights that were really drawn; those that returned early above are not included.
    if (RenderStatistics* statistics = Statistics()) ++statistics->perPixelLights;
    if (clipPlanes && RenderSettings::GraphicsClipPlanes() == 1) SetState(gfx::kRsClipPlaneEnable, 0);
    return true;
}

void RenPipelineLights::SetupSceneLight(RenderScene* scene, bool a, bool b, bool c) {
    ClearPassLights();
    if (!scene) return;
    if (a) {
        std::vector<RenLight*> taken;
        // Walks queue A in order and takes the lights that the scene agrees to suspend, up to the
        // limit. Those it refuses stay in place for other scenes.
        for (auto it = m_QueueA.begin(); it != m_QueueA.end() && taken.size() < kPassLightsALimit;) {
            RenLight* light = *it;
            if (scene->SuspendLight(light)) {
                taken.push_back(light);
                it = m_QueueA.erase(it);
            } else {
                ++it;
            }
        }
        PassLightsA = taken;
        // Puts the taken lights back at the front, in the same order. With a queue of 1 2 3 4, a
        // limit of 2 and a scene that takes 2 and 4, the queue becomes 2 4 1 3, so the next scene
        // is offered 2 and 4 first.
        m_QueueA.insert(m_QueueA.begin(), taken.begin(), taken.end());
    }
    if (b) {
        for (RenLight* light : m_QueueB) {
            if (PassLightsB.size() >= kPassLightsBLimit) break;
            PassLightsB.push_back(light);
        }
    }
    // No limit here: the scene gets the whole queue.
    if (c) PassLightsC.assign(m_QueueC.begin(), m_QueueC.end());
}

// Draws set 4 if the light has a primary mode, then sets 5 and 6 if it has a secondary one. Set 4
// items are drawn without an instance, the others once per visible instance. Only set 6 goes
// through the screen size test.
void RenPipelineLights::RenderLitItems(RenderScene* scene) {
    const RenLight* light = CurrentLight;
    RenItemModels* models = RenItemModels::Get();
    if (!light || !scene) return;
    std::vector<RenSceneInstance*> instances;
    if (light->GetPrimaryMode() != 0) {
        CurrentPassId = 4;
        for (const RenModelComponentRef* item : scene->GetPassSet(4)) DrawItem(*item, nullptr);
        ReleaseRenderGlobals();
    }
    if (light->GetSecondaryMode() == 0 || !models) return;
    CurrentPassId = 5;
    for (const RenModelComponentRef* item : scene->GetPassSet(5)) {
        if (!item->component) continue;
        models->GetVisibleInstances(*item->component, scene, instances);
        for (RenSceneInstance* instance : instances) DrawItem(*item, instance);
    }
    ReleaseRenderGlobals();

    ScreenSizeView view;
    RenderDevice* device = RenderDevice::Existing();
    const gfx::DisplayMode mode = device ? device->GetCurrentMode() : gfx::DisplayMode{};
    view.threshold = RenShader::InstanceSizeThreshold(mode.width);
    view.width = static_cast<float>(mode.width);
    view.height = static_cast<float>(mode.height);
    view.eye = CameraPosition();
    view.forward = CameraForward();
    if (const RenCamera* camera = RenCamera::Current()) {
        const Matrix44& v = camera->GetView();
        // The first two columns of the view matrix are the camera's right and up axes in world
        // space. Without a camera both keep their starting values.
        view.right = Vec3{v.m[0][0], v.m[1][0], v.m[2][0]};
        view.up = Vec3{v.m[0][1], v.m[1][1], v.m[2][1]};
    }
    view.viewProjection = FrameViewProjection;
    CurrentPassId = 6;
    for (const RenModelComponentRef* item : scene->GetPassSet(6)) {
        if (!item->component) continue;
        models->GetVisibleInstances(*item->component, scene, instances);
        // Items whose shader has pass id 2, and instances with others attached to them, are drawn
        // whatever their size on screen.
        const bool untested = item->shader && item->shader->GetPassId() == 2;
        for (RenSceneInstance* instance : instances) {
            const auto* attached = instance->GetAttachedInstances();
            if (!untested && !(attached && !attached->empty())) {
                const ScreenSize size = TestScreenSize(instance->GetWorldBounds(), view);
                // An instance outside is skipped with its flag unchanged. A small one is marked as
                // shadow culled and skipped, a large one loses the mark, and a near one is drawn
                // without touching it.
                if (size == ScreenSize::kOutside) continue;
                if (size == ScreenSize::kSmall) {
                    instance->SetShadowCulled(true);
                    continue;
                }
                if (size == ScreenSize::kLarge) instance->SetShadowCulled(false);
            }
            DrawItem(*item, instance);
        }
    }
    ReleaseRenderGlobals();
}

void RenPipelineLights::RenderLayerItems(RenderScene* scene) {
    RenItemModels* models = RenItemModels::Get();
    // The null test matters: with neither a current nor a main light, the two null pointers would
    // be equal and pass for the main light.
    BeginLayerStates(CurrentLight && CurrentLight == MainLight());
    std::vector<RenSceneInstance*> instances;
    if (scene && models) {
        for (int pass : {8, 9}) {
            CurrentPassId = pass;
            for (const RenModelComponentRef* item : scene->GetPassSet(pass)) {
                if (!item->component) continue;
                models->GetVisibleInstances(*item->component, scene, instances);
                for (RenSceneInstance* instance : instances) DrawItem(*item, instance);
            }
        }
    }
    // Runs even when nothing was drawn, since the layer states were set before the test.
    EndLayerStates();
}

// Draws the global pass set for the current light over the scenes of the frame, not just the
// light's own. Shadow-only scenes are not left out here.
void RenPipelineLights::RenderSecondaryLightPass() {
    if (!CurrentLight || CurrentLight->GetSecondaryMode() == 0) return;
    RenItemModels* models = RenItemModels::Get();
    CurrentPassId = RenderScene::kGlobalPass;
    std::vector<RenSceneInstance*> instances;
    if (models) {
        for (const RenModelComponentRef* item : GlobalPassSet) {
            if (!item->component) continue;
            // The model's instances in the scenes of the frame, scene by scene.
            for (RenderScene* scene : m_Scenes) {
                models->GetVisibleInstances(*item->component, scene, instances);
                for (RenSceneInstance* instance : instances) {
                    // Set for every instance, so that CurrentScene matches the one being drawn;
                    // after the pass it stays at the last scene drawn.
                    CurrentScene = scene;
                    DrawItem(*item, instance);
                }
            }
        }
    }
    ReleaseRenderGlobals();
}

// Takes back what SetupSceneLight did for the main light: each of its scenes gets its suspended
// lights again. Without a main light it returns before changing any state.
void RenPipelineLights::RenderVertexLights() {
    RenLight* main = MainLight();
    if (!main) return;
    ReleaseRenderGlobals();
    CurrentLight = main;
    LightPassTerms = 3;
    PassLightsA.clear();
    SetAdditiveStates();
    for (RenderScene* scene : main->GetScenes()) {
        ReleaseRenderGlobals();
        scene->RestoreSuspendedLights();
    }
    // Back to the value that RenderLight works with; 3 applies only inside this function.
    LightPassTerms = 2;
}

void RenPipelineLights::RenderDistortionPass() {
    // Without its target (not made yet, or lost with the device) the pass would clear and draw
    // the offsets over the frame itself: it draws nothing then.
    PostProcessManager& manager = PostProcessManager::Instance();
    if (!manager.GetDistortionTarget()) return;
    ReleaseRenderGlobals();
    SetState(gfx::kRsCullMode, gfx::kCullNone);
    SetState(gfx::kRsZEnable, 1);
    SetState(gfx::kRsZWriteEnable, 0);
    SetState(gfx::kRsAlphaBlendEnable, 1);
    SetState(gfx::kRsAlphaTestEnable, 0);
    manager.BeginDistortion();
    // Runs after BeginDistortion, so it fills the distortion target, not the picture. Pixels that
    // nothing draws on keep this value.
    Clear(gfx::kClearTarget, kNoDistortion, 1.0f, 0);
    for (RenderScene* scene : m_Scenes) {
        if (scene->IsShadowOnly()) continue;
        CurrentScene = scene;
        scene->RenderDistortion();
    }
    ParticleManager::s_DistortionPass = true;
    // The flag is up for this call alone, so that particles drawn later in the frame are not taken
    // for distortion particles.
    RenderParticlesBackwards();
    ParticleManager::s_DistortionPass = false;
    // Must come before EndDistortion, so that it still goes into the distortion target with the
    // rest.
    PostProcessEffectHit::DrawDistortion();
    manager.EndDistortion();
    SetState(gfx::kRsZWriteEnable, 1);
    SetState(gfx::kRsAlphaBlendEnable, 0);
    SetState(gfx::kRsAlphaTestEnable, 0);
    SetState(gfx::kRsCullMode, gfx::kCullCcw);
}

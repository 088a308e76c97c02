// The drawing operations of a render scene that the frame pipelines call, one per pass or pair of
// related passes. Each names its pass in CurrentPassId, walks its set in DrawItemLess order and has
// each item's shader draw it. No pass restores what it changed, except where a pass says so.
#include <algorithm>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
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

// Starts at no pass. The methods below leave it at the last pass they named, and none of them sets
// it back to kNoPass.
int32_t CurrentPassId = RenderScene::kNoPass;
uint32_t DistortionPass = 0;
Vec4 DebugColour;

namespace {

// The values serve both as CurrentPassId and as indices into m_PassSets, so they must match the
// pass ids AddItem is given.
enum Pass : int32_t {
    kDebugPass = 0,
    kBasePass = 1,
    kShadowVolumePass = 2,
    kShadowAtlasPass = 3,
    kLightPass0 = 4,
    kLightPass1 = 5,
    kLightPass2 = 6,
    kLayerPass0 = 8,
    kLayerPass1 = 9,
    kGlowPass = 10,
    kDistortionPass = 11,
};

// The near plane of the debug wireframe is pushed this far away, so the lines win over the
// surfaces they outline.
constexpr float kWireframeBias = 0.001f;

// Null when there is no render device; SetState and SetDebugColour then skip the device call.
gfx::Device* ScenePassesDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

void SetState(uint32_t state, uint32_t value) {
    if (gfx::Device* device = ScenePassesDevice()) device->SetRenderState(state, value);
}

void RenderItem(const RenModelComponentRef* item) {
    if (RenItemDrawer* drawer = RenItemDrawer::Get()) drawer->Render(*item);
}

void RenderAll(const RenPassSet& set) {
    for (const RenModelComponentRef* item : set) RenderItem(item);
}

// An item without a component, or a missing model registry, counts as generic, so the shadow
// passes treat it as something other than terrain.
eRenModelType ModelType(const RenModelComponentRef& item) {
    RenItemModels* models = RenItemModels::Get();
    return models && item.component ? models->GetModelType(*item.component) : RENMODELTYPE_GENERIC;
}

// One item with one of its instances. An item seen through three instances gives three pairs,
// which the sort can place apart with other items between them. The pointers are held only for the
// length of one RenderSortedPairs call.
struct TranslucentPair {
    const RenModelComponentRef* item;
    RenSceneInstance* instance;
    float key;
};

}  // namespace

// A box whose centre lies 10 along the view direction, with a diagonal of 4, gets 10 * 10 + 0.5 *
// 4 = 102; the same box at 9 gets 83 and is drawn later. At equal depth the larger box goes first.
// The direction has to be of unit length for d to be a distance.
float RenderScene::TranslucentPairKey(const RenBounds& box, const Vec3& viewDirection, const Vec3& eye) {
    const float d = Vec3Dot(viewDirection, box.GetCentre() - eye);
    return d * d + 0.5f * Vec3Length(box.maximum - box.minimum);
}

void RenderScene::RenderSortedPairs(const RenPassSet& set, bool translucentOnly) {
    RenItemModels* models = RenItemModels::Get();
    RenItemDrawer* drawer = RenItemDrawer::Get();
    if (!models || !drawer) return;
    const RenCamera* camera = RenCamera::Current();
    // With no current camera the sort looks along +z from the origin, so the items are still
    // drawn, in a defined order.
    const Vec3 v = camera ? camera->GetViewDirection() : Vec3{0, 0, 1};
    const Vec3 e = camera ? camera->GetPosition() : Vec3{0, 0, 0};

    std::vector<TranslucentPair> pairs;
    std::vector<RenSceneInstance*> instances;
    for (const RenModelComponentRef* item : set) {
        if (!item->component) continue;
        if (translucentOnly && !item->translucent) continue;
        const bool instanced = models->GetModelType(*item->component) == RENMODELTYPE_INSTANCED;
        models->GetVisibleInstances(*item->component, this, instances);
        for (RenSceneInstance* instance : instances) {
            const RenBounds& box = instance->GetWorldBounds();
            // Only instanced models are tested against the frustum here; for other types the
            // instances from GetVisibleInstances are taken as they come.
            if (instanced && !FrameFrustum.TestBox(box.minimum, box.maximum)) continue;
            pairs.push_back({item, instance, TranslucentPairKey(box, v, e)});
        }
    }
    // Larger keys (farther) first; equal keys keep the order they were built in.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const TranslucentPair& a, const TranslucentPair& b) { return a.key > b.key; });
    // Drawing waits until the pairs of the whole set are sorted, because blending needs far before
    // near across items, not just within one.
    for (const TranslucentPair& pair : pairs) drawer->RenderInstance(*pair.item, *pair.instance);
}

void RenderScene::RenderBase(bool translucent) {
    CurrentPassId = kBasePass;
    const RenPassSet& set = m_PassSets[kBasePass];
    // The same set serves both calls, split by the item's translucent flag, so an opaque item is
    // never drawn by the translucent call nor the other way round.
    if (translucent) {
        RenderSortedPairs(set, true);
        return;
    }
    for (const RenModelComponentRef* item : set)
        if (!item->translucent) RenderItem(item);
}

void RenderScene::RenderDistortion() {
    DistortionPass = 1;
    CurrentPassId = kDistortionPass;
    RenderSortedPairs(m_PassSets[kDistortionPass], false);
}

void RenderScene::RenderAfterLights() {
    // This draws set 11 a second time under the same pass id, so DistortionPass is what tells the
    // shaders the two draws apart. If this method were not called after RenderDistortion, the flag
    // would stay 1. The order here is the set's own, not far to near.
    DistortionPass = 0;
    CurrentPassId = kDistortionPass;
    RenderAll(m_PassSets[kDistortionPass]);
}

void RenderScene::RenderGlow() {
    CurrentPassId = kGlowPass;
    RenderAll(m_PassSets[kGlowPass]);
}

void RenderScene::RenderLayers() {
    CurrentPassId = kLayerPass0;
    RenderAll(m_PassSets[kLayerPass0]);
    // The id has to change between the two sets, since the shaders choose what to draw by it.
    CurrentPassId = kLayerPass1;
    RenderAll(m_PassSets[kLayerPass1]);
}

void RenderScene::RenderLightPasses() {
    const RenLight* light = CurrentLight;
    // No current light counts as modes 0 and 0, which draws nothing and leaves CurrentPassId
    // alone. Modes 3 and 0 run pass 4 only, 0 and 2 run passes 5 and 6, and 4 and 4 run all three.
    const int32_t primary = light ? light->GetPrimaryMode() : 0;
    const int32_t secondary = light ? light->GetSecondaryMode() : 0;
    if (primary != 0) {
        CurrentPassId = kLightPass0;
        RenderAll(m_PassSets[kLightPass0]);
        ReleaseRenderGlobals();
    }
    if (secondary != 0) {
        CurrentPassId = kLightPass1;
        RenderAll(m_PassSets[kLightPass1]);
        ReleaseRenderGlobals();
        CurrentPassId = kLightPass2;
        RenderAll(m_PassSets[kLightPass2]);
        ReleaseRenderGlobals();
    }
}

void RenderScene::RenderShadowAtlasCasters() {
    const RenPassSet& set = m_PassSets[kShadowAtlasPass];
    if (set.empty()) return;
    CurrentPassId = kShadowAtlasPass;
    const int32_t shadows = RenderSettings::Shadows();
    // Under these settings no caster is drawn, though CurrentPassId has already changed; an empty
    // set returns earlier and leaves it as it was.
    if (shadows == 2 || shadows == 3 || shadows == 5) return;
    for (const RenModelComponentRef* item : set)
        if (ModelType(*item) == RENMODELTYPE_TERRAIN) RenderItem(item);
}

void RenderScene::RenderShadowVolumes() {
    const RenPassSet& set = m_PassSets[kShadowVolumePass];
    if (set.empty()) return;
    CurrentPassId = kShadowVolumePass;
    const int32_t shadows = RenderSettings::Shadows();
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    // False when there is no atmosphere or no current light, and terrain then qualifies under
    // every shadow setting.
    const bool mainLight = atmosphere && CurrentLight && atmosphere->m_MainLight == CurrentLight;
    // Terrain and other models follow separate rules. For the main light, setting 1 draws nothing,
    // 2 draws terrain only, and 3 or 4 draws only the other models. For another light terrain
    // always qualifies, so setting 1 draws terrain alone and 3 draws everything.
    auto qualifies = [&](const RenModelComponentRef& item) {
        if (ModelType(item) == RENMODELTYPE_TERRAIN) return !mainLight || !(shadows == 1 || shadows == 3 || shadows == 4);
        return shadows != 1 && shadows != 2;
    };
    auto drawQualifying = [&] {
        for (const RenModelComponentRef* item : set)
            if (qualifies(*item)) RenderItem(item);
    };
    const RenderDevice* device = RenderDevice::Existing();
    const bool twoSided = device && (device->GetCaps().stencilCaps & gfx::kStencilCapsTwoSided) != 0;
    // One draw counts for both windings here, so culling must be off, or one of the two would
    // never reach the stencil counter. Two-sided mode is switched off again afterwards so that
    // later stencil work is not affected.
    if (twoSided) {
        SetState(gfx::kRsTwoSidedStencilMode, 1);
        SetState(gfx::kRsCcwStencilFunc, gfx::kCmpAlways);
        SetState(gfx::kRsStencilPass, gfx::kStencilOpIncr);
        SetState(gfx::kRsCcwStencilZFail, gfx::kStencilOpKeep);
        SetState(gfx::kRsCcwStencilFail, gfx::kStencilOpKeep);
        SetState(gfx::kRsCcwStencilPass, gfx::kStencilOpDecr);
        SetState(gfx::kRsCullMode, gfx::kCullNone);
        drawQualifying();
        SetState(gfx::kRsTwoSidedStencilMode, 0);
        SetState(gfx::kRsCullMode, gfx::kCullCcw);
        return;
    }
    SetState(gfx::kRsStencilPass, gfx::kStencilOpIncr);
    SetState(gfx::kRsCullMode, gfx::kCullCw);
    drawQualifying();
    CurrentPassId = kShadowVolumePass;
    SetState(gfx::kRsStencilPass, gfx::kStencilOpDecr);
    SetState(gfx::kRsCullMode, gfx::kCullCcw);
    // Without two-sided stencil the set is drawn twice, counting up and then down. Both draws go
    // through the same test; an item drawn in only one of them would leave the count unbalanced.
    drawQualifying();
}

void RenderScene::RenderDebug() {
    const RenPassSet& set = m_PassSets[kDebugPass];
    if (set.empty()) return;
    View* view = View::Current();
    const int mode = view ? view->GetDebugViewMode() : View::kStandard;
    if (mode == View::kLines) {
        CurrentPassId = kDebugPass;
        // With depth testing and culling both off, lines behind other surfaces and on back faces
        // show as well.
        SetState(gfx::kRsZEnable, 0);
        SetState(gfx::kRsAlphaBlendEnable, 0);
        SetState(gfx::kRsFillMode, gfx::kFillWireframe);
        SetState(gfx::kRsCullMode, gfx::kCullNone);
        SetDebugColour(1, 1, 1, 1);
        RenderAll(set);
        SetDebugColour(0, 0, 0, 1);
        SetState(gfx::kRsCullMode, gfx::kCullCcw);
        SetState(gfx::kRsFillMode, gfx::kFillSolid);
        SetState(gfx::kRsZEnable, 1);
        return;
    }
    // The shaders draw normals for mode 4; mode 5 is those normals with the wireframe over them.
    if (mode == View::kNormalsWithLines) view->SetDebugViewMode(View::kNormals);
    CurrentPassId = kDebugPass;
    RenderAll(set);
    // The mode is put back before the wireframe draw, so that draw and later callers see the mode
    // the view was given. The view cannot be null here, because a null view yields kStandard.
    if (mode == View::kNormalsWithLines) view->SetDebugViewMode(View::kNormalsWithLines);
    if (mode != View::kStandardWithLines && mode != View::kLinesHidden && mode != View::kNormalsWithLines) return;
    CurrentPassId = kDebugPass;
    RenCamera* camera = RenCamera::Current();
    // The projection is copied before the biased one replaces it, so that it can be put back
    // below. The default matrix is never used, as both SetProjection calls need a camera.
    const Matrix44 projection = camera ? camera->GetProjection() : Matrix44{};
    if (camera) camera->SetProjection(camera->GetBiasedProjection(kWireframeBias));
    SetState(gfx::kRsFillMode, gfx::kFillWireframe);
    SetDebugColour(1, 1, 1, 1);
    ReleaseRenderGlobals();
    RenderAll(set);
    // The current shader is ended on both sides of the wireframe draw, so nothing set up for the
    // biased projection carries over into what is drawn with the normal one.
    ReleaseRenderGlobals();
    if (camera) camera->SetProjection(projection);
    SetDebugColour(0, 0, 0, 1);
    SetState(gfx::kRsFillMode, gfx::kFillSolid);
}

void RenderScene::RenderParticles() {
    m_ParticleManager->Prepare();
    m_ParticleManager->Render();
}

void RenderScene::SubmitDecals() { m_DecalRenderer->SubmitDecals(); }

void RenderScene::SetDebugColour(float red, float green, float blue, float alpha) {
    // The global is set even when there is no device; only the shader constant is skipped then.
    DebugColour = Vec4{red, green, blue, alpha};
    const float constant[4] = {red, green, blue, alpha};
    if (gfx::Device* device = ScenePassesDevice()) device->SetPixelShaderConstantF(0, constant, 1);
}

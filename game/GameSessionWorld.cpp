// The session's passes over its world: gathering objects and contexts, context groups, the
// contexts visible from a view with their decal densities, and the shadow dependencies.
#include <algorithm>
#include <set>

#include "core/ObjectRegistry.h"
#include "core/PointerSet.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "render/scene/RenderScene.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldObjectPortal.h"

namespace {

// Tuning values of the "Decals" group.
constexpr int kDecalDensityDrawn = 3;
constexpr int kDecalDensityNotDrawn = 4;
constexpr int kDecalRemovalSizeFactor = 5;
constexpr int kDecalRemovalOverlapFactor = 6;


// The contexts not yet in a group. Only asked whether it holds one: the walk's order is the
// contexts' own (children, parent, portals), so a flat table does.
using OpenContexts = PointerSet<WorldObjectContext>;

void FloodFill(WorldObjectContextGroup& group, WorldObjectContext* context, OpenContexts& open) {
    if (!context || open.Empty()) return;
    group.Add(context);
    open.Erase(context);
    for (WorldObjectContext* child : context->GetChildren())
        if (open.count(child)) FloodFill(group, child, open);
    if (context->GetParent() && open.count(context->GetParent()))
        FloodFill(group, context->GetParent(), open);
    for (WorldObjectPortal* portal : context->GetPortals()) {
        WorldObjectContext* destination = portal->GetDestination();
        if (destination && open.count(destination)) FloodFill(group, destination, open);
    }
}

}  // namespace

WorldObjectContext* GameSession::CreateRootContext(bool unlist) {
    auto* root = new WorldObjectContext;
    root->SetName("RootWorldObjectContext");
    // The root lies in no context, and everything lies inside it.
    root->RemoveFromContext();
    root->GetWorldBox().SetInfinite();
    // The session deletes the root itself, after every listed object, and never saves it.
    if (unlist) root->LeaveList();
    m_RootContext = root;
    // Objects in no context are placed from here, and the collision walks start here.
    WorldObjectContext::SetRoot(root);
    // Its scene is the renderer's global scene: queued after the others, lit by the world's lights.
    RenderScene::SetGlobal(&root->GetRenderScene());
    return root;
}

void GameSession::CollectWorldObjects(std::vector<WorldObject*>& out, bool withRoot) const {
    out.clear();
    WorldObjectContext* root =
        ObjectRegistry::Instance().FindLiveAs<WorldObjectContext>(m_RootContext);
    if (!root) return;
    root->CollectSubtreeObjects(out);
    if (withRoot) out.push_back(root);
}

void GameSession::CollectContexts(std::vector<WorldObjectContext*>& out,
                                  WorldObjectContext* context) {
    if (!context) return;
    out.push_back(context);
    for (WorldObjectContext* child : context->GetChildren()) CollectContexts(out, child);
}

void GameSession::CollectObjectsInBox(std::vector<WorldObject*>& out,
                                      const AABoundingBox& box) const {
    out.clear();
    if (auto* root = ObjectRegistry::Instance().FindLiveAs<WorldObjectContext>(m_RootContext))
        root->CollectObjectsInBox(out, box);
}

void GameSession::BuildContextGroups() {
    WorldObjectContextGroup::DeleteAll();
    // Ordered by construction, so the groups come out the same on every run.
    std::vector<WorldObjectContext*> order;
    OpenContexts open;
    for (WorldObjectContext* context : WorldObjectContext::GetAllContexts()) {
        if (context->IsExcluded()) continue;
        if (context->GetInheritLights() && !context->IsTransition()) continue;
        order.push_back(context);
        open.Insert(context);
    }
    for (WorldObjectContext* context : order) {
        if (!open.count(context)) continue;
        FloodFill(*new WorldObjectContextGroup, context, open);
    }
}

void GameSession::UpdateViewFrustum(const Matrix44& view, const Matrix44& projection) {
    m_ViewFrustum.SetFromMatrix(view * projection);
}

void GameSession::FindVisibleContexts(const Vec3& cameraPosition, const Matrix44& view,
                                      const Matrix44& projection) {
    m_VisibleContexts.clear();
    AABoundingBox camera;
    camera.Set(cameraPosition, cameraPosition);
    auto* root = ObjectRegistry::Instance().FindLiveAs<WorldObjectContext>(m_RootContext);
    m_CameraContext = root ? root->FindContaining(camera, false) : nullptr;
    if (!m_CameraContext) return;
    UpdateViewFrustum(view, projection);
    // The bottom of the frustum stack: the camera's own frustum, in view space.
    Frustum cameraFrustum;
    cameraFrustum.SetFromMatrix(projection);
    m_Frustums.clear();
    m_Frustums.push_back(cameraFrustum);
    WorldObjectContext::CollectVisibleContexts(m_CameraContext, m_VisibleContexts, view, true,
                                               m_ViewFrustum, m_Frustums.back());
    SetContextDecalDensities();
    // Every zone thins its temporary decals to the limits just set, while the seen ones still
    // read as visible (their decals age more slowly).
    for (WorldObjectContext* context : WorldObjectContext::GetAllContexts()) context->EnforceDecalBudget();
    m_VisibleContextCount = m_VisibleContexts.size();
    for (WorldObjectContext* context : m_VisibleContexts) context->ResetVisibility();
}

void GameSession::SetContextDecalDensities() {
    const TuningDataManager* tuning = TuningDataManager::Instance();
    float notDrawn = tuning->GetValue(kDecalDensityNotDrawn);
    float drawn = tuning->GetValue(kDecalDensityDrawn);
    const float sizeFactor = tuning->GetValue(kDecalRemovalSizeFactor);
    const float overlapFactor = tuning->GetValue(kDecalRemovalOverlapFactor);
    switch (GetHost().GetEffectQuality()) {
        case 0:
            notDrawn *= 0.2f;
            drawn *= 0.5f;
            break;
        case 1:
            notDrawn *= 0.45f;
            drawn *= 0.75f;
            break;
        case 3: {
            const float scale = 1.0f - 0.75f * GetHost().GetAdaptiveFactor();
            notDrawn *= scale;
            drawn *= scale;
            break;
        }
        default:
            break;
    }
    for (WorldObjectContext* context : WorldObjectContext::GetAllContexts())
        context->SetDecalLimits(context->IsDrawn() ? drawn : notDrawn, sizeFactor, overlapFactor);
}

void GameSession::SetSingleFrustum(const Frustum* frustum) {
    m_Frustums.clear();
    if (frustum) m_Frustums.push_back(*frustum);
}

float GameSession::GetCameraContextLightFactor() const {
    auto* context = ObjectRegistry::Instance().FindLiveAs<WorldObjectContext>(m_CameraContext);
    if (!context) return 0.0f;
    return context->GetInheritLights() ? 0.0f : 1.0f;
}

void GameSession::BuildShadowDependencies(const Vec3& light) {
    const float upward = std::abs(light.y);
    // Nearly vertical or nearly horizontal light casts no usable prism.
    if (upward > 0.999f || upward < 0.0001f) return;
    std::vector<WorldObjectContext*> contexts;
    for (WorldObjectContext* context : WorldObjectContext::GetAllContexts()) {
        context->ClearShadowDependencies();
        contexts.push_back(context);
    }
    std::stable_sort(
        contexts.begin(), contexts.end(), [&light](WorldObjectContext* x, WorldObjectContext* y) {
            return CompareNearestCornersAlong(light, x->GetWorldBox(), y->GetWorldBox());
        });
    const Vec3 a = Vec3Cross({0, 1, 0}, light);
    const Vec3 b = Vec3Cross(light, a);
    struct PrismPlane {
        Vec3 point;
        Vec3 normal;
    };
    for (size_t i = 0; i < contexts.size(); ++i) {
        const AABoundingBox& box = contexts[i]->GetWorldBox();
        const PrismPlane planes[4] = {
            {box.GetNearestCorner(a), -a},
            {box.GetFurthestCorner(a), a},
            {box.GetFurthestCorner(b), b},
            {box.GetNearestCorner(b), -b},
        };
        for (size_t j = i + 1; j < contexts.size(); ++j) {
            WorldObjectContext* other = contexts[j];
            if (other == m_RootContext) continue;
            bool inside = true;
            for (const PrismPlane& plane : planes) {
                const Vec3 corner = other->GetWorldBox().GetNearestCorner(plane.normal);
                const float lengthSq = Vec3LengthSq(plane.normal);
                if (Vec3Dot(plane.normal, corner - plane.point) / lengthSq > 0) {
                    inside = false;
                    break;
                }
            }
            if (inside) contexts[i]->AddShadowDependency(other);
        }
    }
}

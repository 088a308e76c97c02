/*
 * Keeps, for one zone, the collections the frame pipelines walk, and holds them consistent as
 * items, lights and detail instances come and go. Items go into one set per pass, except for pass
 * 12, whose set is shared by all scenes. Lights are filed by their two modes into lists of bare
 * pointers, so a light has to be taken out before it dies. Detail instances sit in a linked list
 * whose nodes share one array. The destructor first makes the scene unreachable through the
 * manager, the pipelines and the two scene pointers, then empties its lists.
 */
#include "render/scene/RenderScene.h"

#include <algorithm>
#include <cmath>

#include "render/pipelines/RenPipelineManager.h"
#include "render/scene/DecalRenderer.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"

RenPassSet GlobalPassSet;
RenderScene* CurrentScene = nullptr;

namespace {

RenderScene* g_GlobalScene = nullptr;

// Takes out one occurrence, where std::erase takes all of them, so a light filed twice in a
// secondary list needs two RemoveLight calls or one PurgeLight.
void EraseFirst(std::vector<RenLight*>& list, const RenLight* light) {
    const auto found = std::find(list.begin(), list.end(), light);
    if (found != list.end()) list.erase(found);
}

}  // namespace

RenderScene::RenderScene()
    : m_ParticleManager(std::make_unique<ParticleManager>()), m_DecalRenderer(std::make_unique<DecalRenderer>()) {}

RenderScene::~RenderScene() {
    // A null manager is allowed for, so a scene can be destroyed when no manager exists.
    if (RenderManager* manager = RenderManager::FindInstance()) manager->ForgetScene(this);
    RenPipelineManager::ForgetScene(this);
    if (CurrentScene == this) CurrentScene = nullptr;
    if (g_GlobalScene == this) g_GlobalScene = nullptr;
    m_ParticleManager.reset();
    m_DecalRenderer.reset();
    RemoveAllLights();
    // Each instance takes itself out of the list as it leaves.
    while (!m_DetailInstances.empty()) {
        RenSceneInstance* instance = m_DetailInstances.front();
        instance->LeaveScene();
        // An instance that did not take itself out is taken out here, so the walk ends.
        if (!m_DetailInstances.empty() && m_DetailInstances.front() == instance)
            m_DetailInstances.Erase(m_DetailInstances.FrontPosition());
    }
}

// ---- Frame ------------------------------------------------------------------------------------

void RenderScene::QueueForFrame(bool shadowOnly) {
    if (m_Queued) {
        // Requests of true, false, true give true, then false, then false: one full request wins
        // and a later shadow-only one cannot undo it.
        m_ShadowOnly = m_ShadowOnly && shadowOnly;
        return;
    }
    m_ShadowOnly = shadowOnly;
    RenderManager::Instance().QueueScene(this);
}

RenderScene* RenderScene::GetGlobal() { return g_GlobalScene; }
void RenderScene::SetGlobal(RenderScene* scene) { g_GlobalScene = scene; }

// ---- Items ------------------------------------------------------------------------------------

void RenderScene::AddItem(RenModelComponentRef* item, int pass) {
    if (!item || pass < 0 || pass > kGlobalPass) return;
    (pass == kGlobalPass ? GlobalPassSet : m_PassSets[static_cast<size_t>(pass)]).insert(item);
}

void RenderScene::RemoveItem(RenModelComponentRef* item, int pass) {
    if (!item || pass < 0 || pass > kGlobalPass) return;
    (pass == kGlobalPass ? GlobalPassSet : m_PassSets[static_cast<size_t>(pass)]).erase(item);
}

const RenPassSet& RenderScene::GetPassSet(int pass) const {
    if (pass == kGlobalPass) return GlobalPassSet;
    // Ids out of range are clamped here, not refused as in AddItem: -1 reads set 0, and 13 reads
    // the set at index 12, which stays empty because AddItem sends pass 12 to GlobalPassSet.
    return m_PassSets[static_cast<size_t>(std::clamp(pass, 0, kPassCount - 1))];
}

// ---- Detail instances -------------------------------------------------------------------------

RenDetailList::Position RenDetailList::PushFront(RenSceneInstance* instance) {
    // Freed nodes are reused first, the last one freed leading. Otherwise the array grows and may
    // move, which index positions survive but an Iterator, holding the array's address, does not.
    uint32_t node = m_FreeNodes;
    if (node != kNone) {
        m_FreeNodes = m_Nodes[node].next;
        m_Nodes[node] = {instance, kNone, m_Head};
    } else {
        node = static_cast<uint32_t>(m_Nodes.size());
        m_Nodes.push_back({instance, kNone, m_Head});
    }
    if (m_Head != kNone) m_Nodes[m_Head].previous = node;
    m_Head = node;
    ++m_Size;
    return {node};
}

// With nodes linked 2, 1, 0, erasing node 1 sets the next of 2 to 0 and the previous of 0 to 2,
// then puts node 1 at the head of the free chain.
void RenDetailList::Erase(Position position) {
    const uint32_t node = position.node;
    if (node == kNone) return;
    Node& gone = m_Nodes[node];
    if (gone.previous != kNone)
        m_Nodes[gone.previous].next = gone.next;
    else
        m_Head = gone.next;
    if (gone.next != kNone) m_Nodes[gone.next].previous = gone.previous;
    gone = {nullptr, kNone, m_FreeNodes};
    m_FreeNodes = node;
    --m_Size;
    // An empty list starts its array again, so a scene refilled in a new order walks its nodes in
    // that order.
    if (m_Size == 0) {
        m_Nodes.clear();
        // The free chain has to go with the array, since its indices name nodes that no longer
        // exist; m_Head is already kNone after the unlinking above.
        m_FreeNodes = kNone;
    }
}

RenderScene::InstancePosition RenderScene::AddDetailInstance(RenSceneInstance* instance) {
    return m_DetailInstances.PushFront(instance);
}

void RenderScene::RemoveDetailInstance(InstancePosition position) { m_DetailInstances.Erase(position); }

// ---- Lights -----------------------------------------------------------------------------------

bool RenderScene::AddLight(RenLight* light) {
    if (!light) return false;
    const int32_t primary = light->GetPrimaryMode();
    const int32_t secondary = light->GetSecondaryMode();
    bool filed = false;
    // The tests are not exclusive: modes 4 and 3 file the light in the pixel list and the mode 3
    // secondary list, 3 and 2 in the vertex and mode 2 lists, and 2 and 0 in none.
    if (primary == 4 || secondary == 4) {
        m_PixelLights.push_back(light);
        filed = true;
    }
    if (primary == 3) {
        m_VertexLights.push_back(light);
        filed = true;
    }
    if (secondary == 3) {
        m_SecondaryLights3.push_back(light);
        filed = true;
    } else if (secondary == 2) {
        m_SecondaryLights2.push_back(light);
        filed = true;
    }
    return filed;
}

void RenderScene::RemoveLight(RenLight* light) {
    if (!light) return;
    // The modes must still be the ones AddLight filed by. If they changed in between, the old
    // lists keep the light until PurgeLight.
    const int32_t primary = light->GetPrimaryMode();
    const int32_t secondary = light->GetSecondaryMode();
    if (primary == 4 || secondary == 4) std::erase(m_PixelLights, light);
    if (primary == 3) std::erase(m_VertexLights, light);
    if (secondary == 3)
        EraseFirst(m_SecondaryLights3, light);
    else if (secondary == 2)
        EraseFirst(m_SecondaryLights2, light);
}

void RenderScene::PurgeLight(RenLight* light) {
    std::erase(m_PixelLights, light);
    std::erase(m_VertexLights, light);
    std::erase(m_SecondaryLights3, light);
    std::erase(m_SecondaryLights2, light);
    // std::erase returns how many entries went, which keeps the count equal to the list's size.
    m_SuspendedCount -= static_cast<int32_t>(std::erase(m_SuspendedLights, light));
}

void RenderScene::RemoveAllLights() {
    // RemoveFromScene may change the lists, so no iterator is held across it; each turn looks for
    // a first light afresh, and the purge guarantees progress.
    for (;;) {
        RenLight* light = nullptr;
        for (const auto* list : {&m_PixelLights, &m_VertexLights, &m_SecondaryLights3, &m_SecondaryLights2,
                                 &m_SuspendedLights})
            if (!list->empty()) {
                light = list->front();
                break;
            }
        if (!light) return;
        light->RemoveFromScene(this);
        // A light listed here without knowing the scene (filed by a pipeline) goes all the same.
        PurgeLight(light);
    }
}

bool RenderScene::SuspendLight(RenLight* light) {
    const auto found = std::find(m_VertexLights.begin(), m_VertexLights.end(), light);
    if (found == m_VertexLights.end()) return false;
    m_SuspendedLights.push_back(light);
    m_VertexLights.erase(found);
    ++m_SuspendedCount;
    return true;
}

void RenderScene::RestoreSuspendedLights() {
    // Order is not recovered: A, B, C with B suspended comes back as A, C, B.
    m_VertexLights.insert(m_VertexLights.end(), m_SuspendedLights.begin(), m_SuspendedLights.end());
    m_SuspendedLights.clear();
    m_SuspendedCount = 0;
}

// ---- Zone settings ----------------------------------------------------------------------------

void RenderScene::SetInheritsMainLight(bool inherits) {
    m_InheritsMainLight = inherits;
    m_MainLightExclusion = inherits ? 0.0f : 1.0f;
}

void RenderScene::SetMainLightExclusion(float exclusion) {
    m_MainLightExclusion = exclusion;
    // An exclusion of 0.5 still inherits the main light, while 1.0 and 0.999995 do not. The given
    // value is kept as it is, not rounded to 0 or 1.
    m_InheritsMainLight = !(std::fabs(exclusion - 1.0f) <= 0.00001f);
}

#include "render/scene/RenderScene.h"

#include <algorithm>

#include "render/scene/RenderManager.h"

void RenderManager::ForgetScene(const RenderScene* scene) {
    std::erase(m_Queue, scene);
}

RenderScene::~RenderScene() {
    if (RenderManager* manager = RenderManager::FindInstance()) manager->ForgetScene(this);
}

void RenderScene::SetVisible(bool shadowOnly) {
    RenderManager& manager = RenderManager::Instance();
    const int64_t frame = manager.GetFrameCounter();
    if (m_LastQueuedFrame != frame) {
        m_LastQueuedFrame = frame;
        m_ShadowOnly = shadowOnly;
        manager.QueueScene(this);
    } else if (!shadowOnly) {
        m_ShadowOnly = false;
    }
}

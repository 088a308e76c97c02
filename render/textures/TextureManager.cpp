#include "render/textures/TextureManager.h"

#include "render/textures/RenTextureResource.h"

void TextureManager::PurgeUnused() {
    for (auto it = m_Counts.begin(); it != m_Counts.end();) {
        if (it->second != 0) {
            ++it;
            continue;
        }
        if (auto found = m_Names.find(it->first); found != m_Names.end()) {
            RenTextureResource* resource = found->second;
            m_Names.erase(found);
            delete resource;
        }
        it = m_Counts.erase(it);
    }
}

void TextureManager::ReloadAll() {
    for (auto& [path, resource] : m_Names) resource->Reload();
}

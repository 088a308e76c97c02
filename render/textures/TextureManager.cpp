/*
 * Keeps the map of resources and the map of handle counts, and carries both across the manager's
 * own destruction through a static holder. The destructor purges first, so entries with a count of
 * zero are deleted, not carried over; the next constructor swaps the rest back in.
 */
#include "render/textures/TextureManager.h"

#include "render/textures/RenTextureResource.h"

namespace {

// What a destroyed manager's handles still hold, until the next manager takes it over.
struct HeldTextures {
    std::map<std::string, RenTextureResource*> names;
    std::map<std::string, int32_t> counts;
};
HeldTextures& Held() {
    static HeldTextures held;
    return held;
}

}  // namespace

TextureManager::TextureManager() {
    HeldTextures& held = Held();
    m_Names.swap(held.names);
    m_Counts.swap(held.counts);
}

TextureManager::~TextureManager() {
    PurgeUnused();
    HeldTextures& held = Held();
    held.names.swap(m_Names);
    held.counts.swap(m_Counts);
}

void TextureManager::PurgeUnused() {
    for (auto it = m_Counts.begin(); it != m_Counts.end();) {
        if (it->second != 0) {
            ++it;
            continue;
        }
        if (auto found = m_Names.find(it->first); found != m_Names.end()) {
            RenTextureResource* resource = found->second;
            // Leaves the map before the delete, so no entry points at a destroyed resource.
            m_Names.erase(found);
            delete resource;
        }
        it = m_Counts.erase(it);
    }
}

void TextureManager::ReloadAll() {
    for (auto& [path, resource] : m_Names) resource->Reload();
}

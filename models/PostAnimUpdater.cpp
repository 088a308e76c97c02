#include "models/PostAnimUpdater.h"

namespace {

// The registry: entries in order of construction; a destroyed updater only empties its entry,
// and the emptied entries are squeezed out between walks.
struct Registry {
    std::vector<PostAnimUpdater*> entries;
    size_t count = 0;
    bool walking = false;
};

Registry& Updaters() {
    static Registry registry;
    return registry;
}

}  // namespace

PostAnimUpdater::PostAnimUpdater() {
    Registry& registry = Updaters();
    m_Position = uint32_t(registry.entries.size());
    registry.entries.push_back(this);
    ++registry.count;
}

PostAnimUpdater::~PostAnimUpdater() {
    Registry& registry = Updaters();
    if (m_Position < registry.entries.size() && registry.entries[m_Position] == this) {
        registry.entries[m_Position] = nullptr;
        --registry.count;
    }
}

void PostAnimUpdater::UpdateAll() {
    Registry& registry = Updaters();
    if (registry.walking) return;
    registry.walking = true;
    // Read the size anew each step: an updater appended meanwhile is visited too.
    for (size_t i = 0; i < registry.entries.size(); ++i)
        if (PostAnimUpdater* updater = registry.entries[i]) updater->PostAnimUpdate();
    registry.walking = false;
    if (registry.count == registry.entries.size()) return;
    size_t kept = 0;
    for (PostAnimUpdater* updater : registry.entries) {
        if (!updater) continue;
        updater->m_Position = uint32_t(kept);
        registry.entries[kept++] = updater;
    }
    registry.entries.resize(kept);
}

std::vector<PostAnimUpdater*> PostAnimUpdater::GetAll() {
    std::vector<PostAnimUpdater*> all;
    all.reserve(Updaters().count);
    for (PostAnimUpdater* updater : Updaters().entries)
        if (updater) all.push_back(updater);
    return all;
}

size_t PostAnimUpdater::GetCount() {
    return Updaters().count;
}

/*
 * Scans the resource manager's list on demand, keeps the held particle resources and turns them
 * into sorted name and count pairs, which the text writer prints. Nothing is cached, so a result
 * describes the moment of the call.
 */
#include "particles/resources/EffectResourceCounters.h"

#include <algorithm>

#include "particles/resources/ResourceParticleTypeSimple.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceObject.h"

bool IsEffectResource(const ResourceObject& resource) {
    // Every particle-resource class is named "ResourceParticle..." and keyed by that name.
    static constexpr char kPrefix[] = "class_ResourceParticle";
    // The render type's key starts with the same prefix, so it has to be turned away before the
    // prefix test.
    if (resource.GetClassKey() == ResourceParticleTypeSimple::StaticClassKey()) return false;
    // sizeof counts the terminating zero, hence the 1 taken off: 22 characters are compared, and a
    // shorter key text simply differs.
    return resource.GetClassKey().GetText().compare(0, sizeof kPrefix - 1, kPrefix) == 0;
}

std::vector<HeldEffectResource> GatherHeldEffectResources() {
    std::vector<HeldEffectResource> held;
    const ResourceManager* manager = ResourceManager::FindInstance();
    if (!manager) return held;
    for (ResourceObject* resource : manager->GetResources()) {
        if (!resource || resource->GetRefCount() <= 0 || !IsEffectResource(*resource)) continue;
        held.push_back({resource->HasName() ? resource->GetName() : std::string(),
                        resource->GetRefCount()});
    }
    std::sort(held.begin(), held.end(),
              [](const HeldEffectResource& a, const HeldEffectResource& b) { return a.name < b.name; });
    return held;
}

std::string WriteHeldEffectResources() {
    std::string text;
    for (const HeldEffectResource& resource : GatherHeldEffectResources())
        text += "Effect " + resource.name + ": " + std::to_string(resource.counts) + "\n";
    return text;
}

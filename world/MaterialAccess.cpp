/*
 * Keeps one program-wide table of functions and answers questions about materials through it. Each
 * wrapper checks its table entry, and its argument where it takes one, so a call made before the
 * table is filled gives nothing or the caller's fallback, and single entries may stay null.
 * MaterialRef uses the same AsMaterial test to decide what it may hold.
 */
#include "world/MaterialAccess.h"

#include "core/HookRegistry.h"

namespace {

MaterialAccess& Access() {
    // Built on first use, so static initialisers can ask for the table in any order.
    static MaterialAccess access;
    return access;
}

const HookTableDeclaration<MaterialAccess> kAccessHooks(
    "world/MaterialAccess.h:SetMaterialAccess", &Access,
    {
        {"asMaterial", &MaterialAccess::asMaterial, &CountPointerHook<[]() -> auto& { return Access().asMaterial; }>},
        {"asResource", &MaterialAccess::asResource, &CountPointerHook<[]() -> auto& { return Access().asResource; }>},
        {"collisionFlags", &MaterialAccess::collisionFlags, &CountPointerHook<[]() -> auto& { return Access().collisionFlags; }>},
        {"applyDamageEffects", &MaterialAccess::applyDamageEffects, &CountPointerHook<[]() -> auto& { return Access().applyDamageEffects; }>},
        {"globalDefault", &MaterialAccess::globalDefault, &CountPointerHook<[]() -> auto& { return Access().globalDefault; }>},
    });

}  // namespace

// The whole table is replaced, so an entry left null in the argument becomes null here too.
void SetMaterialAccess(const MaterialAccess& access) { Access() = access; }

const MaterialAccess& GetMaterialAccess() { return Access(); }

const ResourceMaterial* AsMaterial(const ResourceObject* resource) {
    if (!resource || !Access().asMaterial) return nullptr;
    return Access().asMaterial(resource);
}

ResourceObject* MaterialResource(const ResourceMaterial* material) {
    if (!material || !Access().asResource) return nullptr;
    return Access().asResource(material);
}

uint32_t MaterialCollisionFlags(const ResourceMaterial* material, uint32_t fallback) {
    if (!material || !Access().collisionFlags) return fallback;
    return Access().collisionFlags(material);
}

void ApplyMaterialDamageEffects(const ResourceMaterial* material, DamageInfo& damage) {
    if (material && Access().applyDamageEffects) Access().applyDamageEffects(material, damage);
}

ResourceObject* GlobalDefaultMaterial() {
    return Access().globalDefault ? Access().globalDefault() : nullptr;
}

ResourceObject* MaterialRef::Convert(Abstract* object) const {
    // A null object, or one that is no resource, casts to null, which AsMaterial turns down.
    auto* resource = dynamic_cast<ResourceObject*>(object);
    return AsMaterial(resource) ? resource : nullptr;
}

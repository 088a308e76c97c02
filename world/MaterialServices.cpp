/*
 * Hands out the installed material services, or a base-class object whose methods find and do
 * nothing, so callers need no null check. Collision flags go round the services and are read
 * straight from the material's memory.
 */
#include "world/MaterialServices.h"

#include <cstring>

#include "core/HookRegistry.h"
#include "world/CollisionCellStore.h"

namespace {

InterfaceHook<MaterialServices> g_Services("world/MaterialServices.h:SetMaterialServices");

}  // namespace

ResourceMaterial* MaterialServices::FindMaterialByName(const std::string&) { return nullptr; }
ResourceMaterial* MaterialServices::FindMaterial(const RenShader*) { return nullptr; }
void MaterialServices::AddShader(const ResourceMaterial*, const RenShader*) {}
void MaterialServices::RemoveShader(const RenShader*) {}
void MaterialServices::ResetMaterials() {}
std::string MaterialServices::GetMaterialName(const ResourceMaterial*) { return {}; }
std::vector<const RenShader*> MaterialServices::GetShaders(const ResourceMaterial*) { return {}; }
void MaterialServices::ApplyDamageEffects(const ResourceMaterial*, const DamageInfo&) {}
ResourceMaterial* MaterialServices::AsMaterial(Abstract*) { return nullptr; }
ResourceObject* MaterialServices::AsResource(ResourceMaterial*) { return nullptr; }

void SetMaterialServices(MaterialServices* services) { g_Services = services; }

MaterialServices& GetMaterialServices() {
    static MaterialServices none;
    return g_Services ? *g_Services : none;
}

uint32_t ReadCollisionFlags(const ResourceMaterial* material) {
    if (!material) return 0;
    uint32_t flags = 0;
    // The class layout is not known here, so the bytes are copied from the registered offset,
    // where a 32-bit value must lie. memcpy asks for no alignment and keeps to the aliasing rules.
    std::memcpy(&flags, reinterpret_cast<const char*>(material) + CollisionCellStore::GetMaterialFlagOffset(),
                sizeof(flags));
    return flags;
}

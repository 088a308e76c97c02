// What the layers below the surface-material class need of a material: whether a resource is
// one, its collision-type flags, the effects a hit on it shows, and the program-wide default
// material. The material class sits above these layers; the application fills the table in
// from it at start-up. While the table is empty no resource counts as a material.
//
// References to materials (MaterialRef) are made here, on that table, so that models and world
// objects can hold and count a material without seeing its class.
#pragma once

#include <cstdint>

#include "resources/ResourcePtr.h"

class Abstract;
class DamageInfo;
class ResourceMaterial;
class ResourceObject;

struct MaterialAccess {
    // The resource as a material; none when it is not one.
    const ResourceMaterial* (*asMaterial)(const ResourceObject* resource) = nullptr;
    // The resource object of a material (the other way).
    ResourceObject* (*asResource)(const ResourceMaterial* material) = nullptr;
    uint32_t (*collisionFlags)(const ResourceMaterial* material) = nullptr;
    void (*applyDamageEffects)(const ResourceMaterial* material, DamageInfo& damage) = nullptr;
    // The program-wide default material; none when there is none.
    ResourceObject* (*globalDefault)() = nullptr;
};

void SetMaterialAccess(const MaterialAccess& access);
const MaterialAccess& GetMaterialAccess();

// Through the table: none when it is empty or the argument is none.
const ResourceMaterial* AsMaterial(const ResourceObject* resource);
ResourceObject* MaterialResource(const ResourceMaterial* material);
// The flags of a material; `fallback` when it is none or the table cannot tell.
uint32_t MaterialCollisionFlags(const ResourceMaterial* material, uint32_t fallback);
// Nothing for none.
void ApplyMaterialDamageEffects(const ResourceMaterial* material, DamageInfo& damage);
ResourceObject* GlobalDefaultMaterial();

// A counted reference that holds only materials.
class MaterialRef : public ResourceBasePtr {
public:
    MaterialRef() = default;
    MaterialRef(const MaterialRef& other) : ResourceBasePtr() {
        if (ResourceObject* resource = other.GetObject()) Hold(resource);
    }
    MaterialRef& operator=(const MaterialRef& other) {
        SetObject(other.GetObject());
        return *this;
    }

    // Holds the resource when it is a material, none otherwise.
    void SetObject(ResourceObject* resource) {
        ResourceObject* material = AsMaterial(resource) ? resource : nullptr;
        if (material != GetHeld()) Hold(material);
    }
    ResourceObject* GetObject() const { return GetResource(); }
    const ResourceMaterial* Get() const { return AsMaterial(GetResource()); }
    explicit operator bool() const { return Get() != nullptr; }

protected:
    ResourceObject* Convert(Abstract* object) const override;
};

// MaterialServices: what the layers below the materials (the world, the models, the AI and the
// player) may ask of a ResourceMaterial, which they hold only by pointer: the material class
// lives with the particle systems and sounds it starts, above them. The application installs the
// material manager's answers; until it does, no material is found and a hit plays nothing.
//
// The collision-type flags need no call: the collision kit reads them at the offset the material
// class registers (CollisionCellStore::GetMaterialFlagOffset), and ReadCollisionFlags does the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Abstract;
class DamageInfo;
class ResourceMaterial;
class ResourceObject;
class RenShader;

class MaterialServices {
public:
    virtual ~MaterialServices() = default;

    // The first material whose material name equals the text exactly; none when there is none.
    virtual ResourceMaterial* FindMaterialByName(const std::string& name);
    // The first material whose shader list holds the shader (the compiled terrain tells each
    // material the shaders its triangles are drawn with); none when there is none.
    virtual ResourceMaterial* FindMaterial(const RenShader* shader);
    // Appends the shader to the material's list (nothing for a material that is gone).
    virtual void AddShader(const ResourceMaterial* material, const RenShader* shader);
    // Takes the shader out of every material's list (a shader that is about to go).
    virtual void RemoveShader(const RenShader* shader);
    // Empties every material's shader list (before the terrain is cut anew).
    virtual void ResetMaterials();
    // The material's "MaterialName" and its shader list, as the compiled terrain file keeps them;
    // empty for none.
    virtual std::string GetMaterialName(const ResourceMaterial* material);
    virtual std::vector<const RenShader*> GetShaders(const ResourceMaterial* material);
    // Plays the hit's particles, decal and sound of the material (a null material: nothing).
    virtual void ApplyDamageEffects(const ResourceMaterial* material, const DamageInfo& info);
    // The object as a material, when it is one (for references kept below the material class).
    virtual ResourceMaterial* AsMaterial(Abstract* object);
    // The material as the resource it is, for counted references.
    virtual ResourceObject* AsResource(ResourceMaterial* material);
};

void SetMaterialServices(MaterialServices* services);
// The installed services, or answers that find nothing and do nothing.
MaterialServices& GetMaterialServices();

// The material's collision-type bits, read at the registered offset; 0 for none.
uint32_t ReadCollisionFlags(const ResourceMaterial* material);

// MaterialManager: knows every ResourceMaterial, in order of construction, finds them by
// material name or by a shader the compiled terrain gave them, and owns the small pool of
// generic particle systems that the hit effects of all materials share. One manager lives from
// its first use to the end of the program.
//
// The pool is rebuilt when a level starts and when a saved game is restored. Its systems belong
// to the game session (storage class 3: never saved), which deletes them with its objects; a
// system that dies leaves the pool, so a hit after a level change never starts a freed one.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "platform/math/MathTypes.h"

struct MaterialAccess;
class MaterialServices;
class ParticleSystemGeneric;
class RenShader;
class ResourceDecal;
class ResourceMaterial;

class MaterialManager {
public:
    // The manager, made on first call.
    static MaterialManager& Instance();
    // The manager when it was made; none otherwise.
    static MaterialManager* FindInstance();

    // Throws the text "MaterialManager already exists\n" when one exists: there is one per
    // program, reached through Instance.
    MaterialManager();
    ~MaterialManager();
    MaterialManager(const MaterialManager&) = delete;
    MaterialManager& operator=(const MaterialManager&) = delete;

    // The material constructor and destructor; removing one not listed does nothing.
    void AddMaterial(ResourceMaterial* material);
    void RemoveMaterial(ResourceMaterial* material);
    const std::vector<ResourceMaterial*>& GetMaterials() const { return m_Materials; }

    // The first material whose material name equals the text exactly (letter case counts).
    ResourceMaterial* FindMaterialByName(const std::string& name) const;
    // The first material whose shader list holds the shader.
    ResourceMaterial* FindMaterial(const RenShader* shader) const;
    // Takes the shader out of every material's list.
    void RemoveShader(const RenShader* shader);
    // Empties every material's shader list (before the terrain is cut anew).
    void ResetMaterials();

    // Deletes the pooled systems still alive and makes max(1, trunc(tuning value 0)) new ones:
    // storage class 3 (the session deletes them with its objects, and no save holds them),
    // inactive.
    void CreateParticlePool();
    // The least recently taken pooled system, reset when it still runs, moved to the back of the
    // pool; none when the pool is empty.
    ParticleSystemGeneric* TakePooledParticleSystem();
    // A pooled system is being destroyed: it leaves the pool.
    void ForgetPooledSystem(const ParticleSystemGeneric* system);
    size_t GetPoolSize() const { return m_Pool.size(); }
    const std::list<ParticleSystemGeneric*>& GetPool() const { return m_Pool; }

    // Where a hit's decal goes (resource, position, normal, size): the world's decals
    // (WorldObjectDecal::Spawn) unless a test puts its own placer here to see the decals chosen.
    using DecalPlacer = std::function<void(ResourceDecal*, const Vec3&, const Vec3&, float)>;
    void SetDecalPlacer(DecalPlacer placer) { m_DecalPlacer = std::move(placer); }
    const DecalPlacer& GetDecalPlacer() const { return m_DecalPlacer; }

    // The answers the layers below the materials reach through (world/MaterialServices.h).
    static MaterialServices& GetServices();
    // The same answers in the table the models and world objects hold materials through
    // (world/MaterialAccess.h); its default material is "ResourceMaterial_TEST".
    static MaterialAccess GetAccess();

private:
    std::vector<ResourceMaterial*> m_Materials;
    std::list<ParticleSystemGeneric*> m_Pool;
    DecalPlacer m_DecalPlacer;
};

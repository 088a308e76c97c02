// ResourceMaterial: what a surface is made of. It says which collision queries the surface
// answers (its collision-type bits), its physical constants, what a hit of each damage type
// sprays, marks and sounds like, how fast it damages by type, the dust it raises and the
// footsteps heard on it. Models name their materials per polygon group and the compiled terrain
// by the shaders of its triangles; a hit hands the material of what it struck to ApplyDamageEffects.
//
// Materials are read from the resource scripts of the package "Global_Material" and registered
// with the MaterialManager for their whole life. A material has nothing to load and never counts
// as loaded. The layers below keep to a forward declaration and reach a material through
// world/MaterialServices.h; the collision kit reads the collision-type bits at the offset this
// class registers (CollisionCellStore::SetMaterialFlagOffset).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"
#include "world/DamageInfo.h"

class RenShader;
class ResourceDecal;
class ResourceParticleGeneric;
class ResourceSound;

class ResourceMaterial : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceMaterial)
public:
    static constexpr int kDamageTypeCount = 11;
    // The collision-type bits (the COLTYPE_ words of the collision queries).
    static constexpr uint32_t kColTerrain = 1, kColBullet = 2, kColObject = 4, kColAIWalk = 8,
                              kColPlayer = 16, kColSight = 64;
    static constexpr uint32_t kDefaultCollisionFlags = 95;

    // What a hit of one damage type produces.
    struct DamageEffect {
        float particleThreshold = 4.0f;  // "ValueParticle": intensity at which particles start
        float decalThreshold = 4.0f;     // "ValueDecal": intensity of a decal of average size
        float soundThreshold = 4.0f;     // "ValueSound": kept and written back only
        std::vector<ResourcePtr<ResourceParticleGeneric>> particles;
        std::vector<ResourcePtr<ResourceDecal>> decals;
        std::vector<ResourcePtr<ResourceSound>> sounds;
    };

    // Named "NAME_NOT_SET", in the package "Global_Material", registered with the manager.
    ResourceMaterial();
    // Leaves the manager.
    ~ResourceMaterial() override;

    void DeclareVariables() override;
    // The object takes the name "ResourceMaterial_" + "MaterialName" (the old name stays when
    // that is taken); the collision bits are rebuilt from the five bools with TERRAIN always
    // set; the effect, dust and footstep references are taken anew (footsteps only from sounds
    // that play in 3-D).
    void ReadVariables() override;
    void WriteVariables() override;
    // A material has nothing to load.
    void Load() override {}
    void Unload() override {}

    // The hit's effects for every damage type; the corrosive type suppresses the blast's.
    void ApplyDamageEffects(const DamageInfo& info) const;
    // One damage type's particles, decal and sound.
    void ApplyDamageEffectOfType(int type, float intensity, const Vec3& position, const Vec3& normal,
                                 const Vec3& direction) const;

    std::string GetMaterialName() const { return m_MaterialName; }
    // A footstep sound chosen at random; none for an empty list or a sound that is gone.
    ResourceSound* GetRandomPlayerFootstep() const { return RandomFootstep(m_PlayerFootsteps); }
    ResourceSound* GetRandomHumanFootstep() const { return RandomFootstep(m_HumanFootsteps); }
    ResourceSound* GetRandomWarriorFootstep() const { return RandomFootstep(m_WarriorFootsteps); }

    // The shaders the compiled terrain draws this material's triangles with.
    void AddShader(const RenShader* shader) { m_Shaders.push_back(shader); }
    void RemoveShader(const RenShader* shader);
    void ClearShaders() { m_Shaders.clear(); }
    bool UsesShader(const RenShader* shader) const;
    const std::vector<const RenShader*>& GetShaders() const { return m_Shaders; }

    float GetHeatFlammable() const { return m_HeatFlammable; }
    float GetBlastFlammable() const { return m_BlastFlammable; }
    // 0 for an index outside 0 to 10.
    float GetDamagingRate(int type) const;
    // The dust resources (of any class) while they live; none once deleted.
    Abstract* GetDustParticleResource() const;
    Abstract* GetDustRingParticleResource() const;
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }
    const DamageEffect& GetDamageEffect(int type) const { return m_DamageEffects.at(size_t(type)); }
    DamageEffect& GetDamageEffect(int type) { return m_DamageEffects.at(size_t(type)); }
    const std::vector<ResourceSound*>& GetPlayerFootsteps() const { return m_PlayerFootsteps; }
    const std::vector<ResourceSound*>& GetHumanFootsteps() const { return m_HumanFootsteps; }
    const std::vector<ResourceSound*>& GetWarriorFootsteps() const { return m_WarriorFootsteps; }

    // The byte offset of the collision-type bits from the start of a material.
    static size_t CollisionFlagOffset();
    // The names of the effect groups, by damage type 0 to 10.
    static const char* GetDamageTypeGroupName(int type);
    // The start-up reference to "ResourceMaterial_TEST", kept to the end of the program.
    static ResourcePtr<ResourceMaterial>& GetTestReference();

    // Read as data by the collision, physics and creature code.
    std::string m_MaterialName = "NAME_NOT_SET";
    uint32_t m_CollisionFlags = kDefaultCollisionFlags;
    float m_Density = 1.0f;
    float m_Friction = 1.0f;
    float m_Bounce = 0.5f;
    float m_HeatFlammable = -1.0f;
    float m_BlastFlammable = -1.0f;

private:
    static ResourceSound* RandomFootstep(const std::vector<ResourceSound*>& sounds);
    void ReadFootsteps(const char* property, std::vector<ResourceSound*>& sounds);
    void WriteFootsteps(const char* property, const std::vector<ResourceSound*>& sounds);

    std::array<DamageEffect, kDamageTypeCount> m_DamageEffects;
    std::array<float, kDamageTypeCount> m_DamagingRates{};
    // Not counted: a package deletion may destroy them, so each is checked alive before use.
    Abstract* m_DustParticleResource = nullptr;
    std::vector<ResourceSound*> m_PlayerFootsteps;
    std::vector<ResourceSound*> m_HumanFootsteps;
    std::vector<ResourceSound*> m_WarriorFootsteps;
    Abstract* m_DustRingParticleResource = nullptr;
    std::vector<const RenShader*> m_Shaders;
};

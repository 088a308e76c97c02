#include "particles/materials/MaterialManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ObjectRegistry.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemGeneric.h"
// Where a shot lands on the world: the chips and the dust.
#include "particles/systems/ParticleSystemBulletHitDebris.h"
#include "particles/systems/ParticleSystemBulletHitDust.h"
#include "platform/math/Math.h"
#include "particles/materials/ResourceMaterial.h"
#include "world/MaterialAccess.h"
#include "world/MaterialServices.h"

namespace {

MaterialManager* g_Instance = nullptr;

// Tuning value 0: how many generic systems the hit effects share.
constexpr int kPoolSizeTuning = 0;
// A damaged tuning file must not ask for millions of systems.
constexpr int kMostPooledSystems = 256;

// What the layers below the materials reach through.
class ManagerServices : public MaterialServices {
public:
    ResourceMaterial* FindMaterialByName(const std::string& name) override {
        return MaterialManager::Instance().FindMaterialByName(name);
    }
    ResourceMaterial* FindMaterial(const RenShader* shader) override {
        return MaterialManager::Instance().FindMaterial(shader);
    }
    void AddShader(const ResourceMaterial* material, const RenShader* shader) override {
        if (ResourceMaterial* live = Live(material)) live->AddShader(shader);
    }
    void RemoveShader(const RenShader* shader) override { MaterialManager::Instance().RemoveShader(shader); }
    void ResetMaterials() override { MaterialManager::Instance().ResetMaterials(); }
    std::string GetMaterialName(const ResourceMaterial* material) override {
        const ResourceMaterial* live = Live(material);
        return live ? live->GetMaterialName() : std::string();
    }
    std::vector<const RenShader*> GetShaders(const ResourceMaterial* material) override {
        const ResourceMaterial* live = Live(material);
        return live ? live->GetShaders() : std::vector<const RenShader*>();
    }
    void ApplyDamageEffects(const ResourceMaterial* material, const DamageInfo& info) override {
        if (ResourceMaterial* live = ObjectRegistry::Instance().FindLiveAs<ResourceMaterial>(material))
            live->ApplyDamageEffects(info);
        ShowShotLanding(info);
    }
    ResourceMaterial* AsMaterial(Abstract* object) override {
        return ObjectRegistry::Instance().FindLiveAs<ResourceMaterial>(object);
    }
    ResourceObject* AsResource(ResourceMaterial* material) override { return material; }

private:
    // A shot (piercing damage) landing on the world knocks chips off the surface and raises a
    // little dust along its normal, whatever the surface's material.
    static void ShowShotLanding(const DamageInfo& info) {
        const float pierce = info.m_Intensity[DAMAGETYPE_PIERCESOFT] + info.m_Intensity[DAMAGETYPE_PIERCEHARD];
        if (!(pierce > 0.0f)) return;
        const Vec3 normal = info.m_Normal;
        (new ParticleSystemBulletHitDebris)->Start(info.m_Pos, &normal);
        (new ParticleSystemBulletHitDust)->Start(info.m_Pos, normal * kDustReach, kDustSize, kDustDuration);
    }
    // The dust's reach along the normal, its final size and how long it hangs, in units and seconds.
    static constexpr float kDustReach = 0.6f;
    static constexpr float kDustSize = 0.5f;
    static constexpr float kDustDuration = 0.8f;

    static ResourceMaterial* Live(const ResourceMaterial* material) {
        return ObjectRegistry::Instance().FindLiveAs<ResourceMaterial>(const_cast<ResourceMaterial*>(material));
    }
};

}  // namespace

MaterialManager& MaterialManager::Instance() {
    // Kept to the end of the program: materials leave it as the resource manager deletes them.
    if (!g_Instance) new MaterialManager;
    return *g_Instance;
}

MaterialManager* MaterialManager::FindInstance() { return g_Instance; }

MaterialManager::MaterialManager() {
    if (g_Instance) throw std::string("MaterialManager already exists\n");
    g_Instance = this;
}

MaterialManager::~MaterialManager() {
    if (g_Instance == this) g_Instance = nullptr;
}

MaterialServices& MaterialManager::GetServices() {
    static ManagerServices services;
    return services;
}

MaterialAccess MaterialManager::GetAccess() {
    MaterialAccess access;
    access.asMaterial = [](const ResourceObject* resource) -> const ResourceMaterial* {
        return dynamic_cast<const ResourceMaterial*>(resource);
    };
    access.asResource = [](const ResourceMaterial* material) -> ResourceObject* {
        return const_cast<ResourceMaterial*>(material);
    };
    access.collisionFlags = [](const ResourceMaterial* material) { return ReadCollisionFlags(material); };
    access.applyDamageEffects = [](const ResourceMaterial* material, DamageInfo& damage) {
        GetServices().ApplyDamageEffects(material, damage);
    };
    access.globalDefault = []() -> ResourceObject* { return ResourceMaterial::GetTestReference().Get(); };
    return access;
}

void MaterialManager::AddMaterial(ResourceMaterial* material) { m_Materials.push_back(material); }

void MaterialManager::RemoveMaterial(ResourceMaterial* material) {
    auto found = std::find(m_Materials.begin(), m_Materials.end(), material);
    if (found != m_Materials.end()) m_Materials.erase(found);
}

ResourceMaterial* MaterialManager::FindMaterialByName(const std::string& name) const {
    for (ResourceMaterial* material : m_Materials)
        if (material->m_MaterialName == name) return material;
    return nullptr;
}

ResourceMaterial* MaterialManager::FindMaterial(const RenShader* shader) const {
    for (ResourceMaterial* material : m_Materials)
        if (material->UsesShader(shader)) return material;
    return nullptr;
}

void MaterialManager::RemoveShader(const RenShader* shader) {
    for (ResourceMaterial* material : m_Materials) material->RemoveShader(shader);
}

void MaterialManager::ResetMaterials() {
    for (ResourceMaterial* material : m_Materials) material->ClearShaders();
}

void MaterialManager::CreateParticlePool() {
    float wanted = 1.0f;
    if (TuningDataManager* tuning = TuningDataManager::Instance()) wanted = tuning->GetValue(kPoolSizeTuning);
    // Truncated toward zero; fewer than one (or not a number) gives one.
    int count = 1;
    if (std::isfinite(wanted) && wanted >= 1.0f) count = int(std::min(wanted, float(kMostPooledSystems)));
    // A system held still lives when the pool is rebuilt without a new session (a saved game
    // restored as its level starts): only the pool uses it, so it goes rather than idling for
    // the rest of the level. Each leaves the pool in its destructor.
    ObjectRegistry& registry = ObjectRegistry::Instance();
    while (!m_Pool.empty()) {
        if (ParticleSystemGeneric* system = registry.FindLiveAs<ParticleSystemGeneric>(m_Pool.front()))
            delete system;
        else
            m_Pool.pop_front();
    }
    for (int i = 0; i < count; ++i) {
        auto* system = new ParticleSystemGeneric;
        system->SetStorageClass(GameObject::STORAGE_TRANSIENT);
        system->SetActive(false);
        m_Pool.push_back(system);
    }
}

ParticleSystemGeneric* MaterialManager::TakePooledParticleSystem() {
    // A system the session deleted left the pool in its destructor; the live test guards
    // against any other way of losing one.
    ObjectRegistry& registry = ObjectRegistry::Instance();
    while (!m_Pool.empty()) {
        ParticleSystemGeneric* system = registry.FindLiveAs<ParticleSystemGeneric>(m_Pool.front());
        if (!system) {
            m_Pool.pop_front();
            continue;
        }
        m_Pool.splice(m_Pool.end(), m_Pool, m_Pool.begin());
        if (system->IsActive()) system->Reset();
        return system;
    }
    return nullptr;
}

void MaterialManager::ForgetPooledSystem(const ParticleSystemGeneric* system) {
    m_Pool.remove_if([system](const ParticleSystemGeneric* held) { return held == system; });
}

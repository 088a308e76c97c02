// Material scripts: the input is a resource script (materials, generic particle effects, decal
// looks, sounds, anything) loaded and reflected as a level's global scripts are. Promises:
// - the material manager lists every live material once, in construction order, and nothing
//   else; a script's deletion of every resource empties the list;
// - a material's collision bits always hold the terrain bit and nothing outside the six words;
// - its effect lists hold only live resources of their own class, its footsteps only live sounds;
// - a hit of each damage type at several intensities plays without fault, and never starts more
//   systems than the hit's particle references nor takes a system outside the pool;
// - written and read again, a material keeps its bits, thresholds and lists.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "fuzz/FuzzSupport.h"
#include "game/objects/PackageManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/materials/MaterialManager.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "particles/materials/ResourceMaterial.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "render/effects/ResourceDecal.h"
#include "resources/ResourceManager.h"

namespace {

constexpr uint32_t kAllWords = 1 | 2 | 4 | 8 | 16 | 64;

template <class T>
bool AllLive(const std::vector<ResourcePtr<T>>& references) {
    for (const ResourcePtr<T>& reference : references)
        if (!reference.Get()) return false;
    return true;
}

void CheckMaterial(const ResourceMaterial& material) {
    FUZZ_CHECK((material.GetCollisionFlags() & 1u) != 0);
    FUZZ_CHECK((material.GetCollisionFlags() & ~kAllWords) == 0);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (int type = 0; type < ResourceMaterial::kDamageTypeCount; ++type) {
        const ResourceMaterial::DamageEffect& effect = material.GetDamageEffect(type);
        FUZZ_CHECK(AllLive(effect.particles));
        FUZZ_CHECK(AllLive(effect.decals));
        FUZZ_CHECK(AllLive(effect.sounds));
    }
    for (const auto* list : {&material.GetPlayerFootsteps(), &material.GetHumanFootsteps(),
                             &material.GetWarriorFootsteps()})
        for (ResourceSound* sound : *list) FUZZ_CHECK(registry.FindLiveAs<ResourceSound>(sound) != nullptr);
}

// The live materials, in registry order of their construction serial numbers.
std::vector<ResourceMaterial*> LiveMaterials() {
    std::vector<ResourceMaterial*> found;
    for (ResourceObject* resource : ResourceManager::Instance().GetResources())
        if (auto* material = dynamic_cast<ResourceMaterial*>(resource)) found.push_back(material);
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        DataRootNode().SetName(fuzz::Scratch());
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MaterialManager& manager = MaterialManager::Instance();
    const uint64_t startsBefore = ParticleSystemGeneric::GetStartCount();

    if (LoadScriptText("Global_Material.resources", text)) {
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }

    // The manager's list is the live materials, each once, in construction order.
    std::vector<ResourceMaterial*> live = LiveMaterials();
    std::vector<ResourceMaterial*> listed = manager.GetMaterials();
    FUZZ_CHECK(listed.size() == live.size());
    FUZZ_CHECK(std::set<ResourceMaterial*>(listed.begin(), listed.end()).size() == listed.size());
    for (size_t i = 1; i < listed.size(); ++i)
        FUZZ_CHECK(listed[i - 1]->GetSerialNumber() < listed[i]->GetSerialNumber());
    for (ResourceMaterial* material : live) {
        FUZZ_CHECK(std::count(listed.begin(), listed.end(), material) == 1);
        CheckMaterial(*material);
    }

    // Hits of every type at a few intensities, with a small pool.
    TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, 0)->SetValue(3.0f);
    manager.CreateParticlePool();
    FUZZ_CHECK(manager.GetPoolSize() == 3);
    const std::list<ParticleSystemGeneric*> pool = manager.GetPool();
    for (ResourceMaterial* material : listed) {
        for (int type = 0; type < ResourceMaterial::kDamageTypeCount; ++type) {
            for (float intensity : {-1.0f, 0.0f, 0.5f, 4.0f, 1.0e30f}) {
                DamageInfo info;
                info.m_Intensity[type] = intensity;
                info.m_Normal = {0.0f, 1.0f, 0.0f};
                const uint64_t before = ParticleSystemGeneric::GetStartCount();
                material->ApplyDamageEffects(info);
                FUZZ_CHECK(ParticleSystemGeneric::GetStartCount() - before <=
                           material->GetDamageEffect(type).particles.size());
            }
        }
        FUZZ_CHECK(manager.GetPool().size() == 3);
        for (ParticleSystemGeneric* system : manager.GetPool())
            FUZZ_CHECK(std::find(pool.begin(), pool.end(), system) != pool.end());
    }
    FUZZ_CHECK(ParticleSystemGeneric::GetStartCount() >= startsBefore);

    // Written and read again, each material keeps what it holds.
    for (ResourceMaterial* material : listed) {
        const uint32_t flags = material->GetCollisionFlags();
        std::vector<size_t> counts;
        std::vector<float> thresholds;
        for (int type = 0; type < ResourceMaterial::kDamageTypeCount; ++type) {
            const ResourceMaterial::DamageEffect& effect = material->GetDamageEffect(type);
            counts.insert(counts.end(), {effect.particles.size(), effect.decals.size(), effect.sounds.size()});
            thresholds.insert(thresholds.end(), {effect.particleThreshold, effect.decalThreshold});
        }
        const size_t steps = material->GetPlayerFootsteps().size();
        material->WriteVariables();
        material->ReadVariables();
        FUZZ_CHECK(material->GetCollisionFlags() == flags);
        FUZZ_CHECK(material->GetPlayerFootsteps().size() == steps);
        for (int type = 0, c = 0, t = 0; type < ResourceMaterial::kDamageTypeCount; ++type) {
            const ResourceMaterial::DamageEffect& effect = material->GetDamageEffect(type);
            FUZZ_CHECK(effect.particles.size() == counts[size_t(c++)]);
            FUZZ_CHECK(effect.decals.size() == counts[size_t(c++)]);
            FUZZ_CHECK(effect.sounds.size() == counts[size_t(c++)]);
            const float particle = thresholds[size_t(t++)];
            const float decal = thresholds[size_t(t++)];
            // A value that is not a number compares unequal to itself; it must stay one.
            FUZZ_CHECK(effect.particleThreshold == particle || (particle != particle && effect.particleThreshold != effect.particleThreshold));
            FUZZ_CHECK(effect.decalThreshold == decal || (decal != decal && effect.decalThreshold != effect.decalThreshold));
        }
        CheckMaterial(*material);
    }

    // The pool's systems belong to no session here; then every resource goes.
    for (ParticleSystemGeneric* system : std::list<ParticleSystemGeneric*>(manager.GetPool())) delete system;
    FUZZ_CHECK(manager.GetPoolSize() == 0);
    ResourceManager::DestroyInstance();
    FUZZ_CHECK(manager.GetMaterials().empty());
    AudioPlayableManager::DestroyInstance();
    PackageManager::DestroyInstance();
    TuningDataManager::DestroyInstance();
    return 0;
}

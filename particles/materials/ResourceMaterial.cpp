#include "particles/materials/ResourceMaterial.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "particles/BoundVariables.h"
#include "particles/materials/MaterialManager.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "render/effects/ResourceDecal.h"
#include "world/CollisionCellStore.h"
#include "world/WorldObjectDecal.h"

PQ_REGISTER_BUILDER(ResourceMaterial, 1);

namespace {

using bound_variables::Bound;

const char* const kMaterialName = "MaterialName";
const char* const kCollisionFlags = "CollisionType_Flags";
const char* const kPhysics = "PhysicsProperties";
const char* const kDamageProperties = "DamageProperties";
const char* const kDamageEffects = "DamageEffects";
const char* const kDamagingRates = "DamagingRates";
const char* const kDust = "DustParticleResource";
const char* const kPlayerFootsteps = "PlayerFootstepResource";
const char* const kHumanFootsteps = "HumanFootstepResource";
const char* const kWarriorFootsteps = "WarriorBaseFootstepResource";
const char* const kDustRing = "DustRingParticleResource";
const char* const kDefaultDust = "Warrior_Dust_Resource";
const char* const kDefaultDustRing = "DustRing_Resource_Default";
const char* const kObjectNamePrefix = "ResourceMaterial_";

// The five bools of "CollisionType_Flags" and their bits (TERRAIN is always set).
struct FlagWord {
    const char* name;
    uint32_t bit;
};
constexpr FlagWord kFlagWords[] = {
    {"COLTYPE_BULLET", ResourceMaterial::kColBullet}, {"COLTYPE_OBJECT", ResourceMaterial::kColObject},
    {"COLTYPE_AIWALK", ResourceMaterial::kColAIWalk}, {"COLTYPE_PLAYER", ResourceMaterial::kColPlayer},
    {"COLTYPE_SIGHT", ResourceMaterial::kColSight}};

const char* const kGroupNames[ResourceMaterial::kDamageTypeCount] = {
    "Pierce_Soft", "Pierce_Hard", "Slash", "Punch", "Blast", "Heat",
    "Corrosive", "Electricity", "PsiOps", "Light", "DAMAGETYPENAME_NOTSET"};
// The first ten damaging rates have properties, named by the damage-type words.
constexpr int kRateProperties = 10;

// The hit's play flags: play now, exclusive, handed back to the resource when done.
constexpr uint32_t kHitSoundFlags = 0x809;

// A uniform value in [0, 1) from the game's one generator.
double NextUnit() { return double(RandomR250()) / 4294967296.0; }

// An index below n drawn as floor(u x n); n is at least 1.
size_t RandomIndex(size_t n) {
    const auto index = static_cast<size_t>(NextUnit() * double(n));
    return index < n ? index : n - 1;
}

// Rebuilds the array from a list property: each element that names a live object of kind T
// is kept in list order, the others skipped without a word.
template <class T>
void ReadReferences(PQVariableListAbstractRef* list, std::vector<ResourcePtr<T>>& out) {
    out.clear();
    if (!list) return;
    for (const PQVariableAbstractRef& element : list->GetElements())
        if (T* resource = element.GetTargetAs<T>()) out.emplace_back(resource);
}

template <class T>
void WriteReferences(PQVariableListAbstractRef* list, const std::vector<ResourcePtr<T>>& in) {
    if (!list) return;
    list->Clear();
    for (const ResourcePtr<T>& reference : in)
        // Every element, a repeated one too: the array may hold a resource twice.
        if (T* resource = reference.Get()) list->AppendFromString(std::string(), resource->GetName(), true);
}

// The material registers where its collision bits lie before any session builds its collision
// store, which reads the offset when it is made.
const bool kFlagOffsetRegistered = [] {
    CollisionCellStore::SetMaterialFlagOffset(ResourceMaterial::CollisionFlagOffset());
    return true;
}();

}  // namespace

size_t ResourceMaterial::CollisionFlagOffset() {
    // GCC and Clang on Linux (the Itanium C++ ABI) keep a pointer to a data member as the
    // member's byte offset in the object.
    using FlagsMember = uint32_t ResourceMaterial::*;
    static_assert(sizeof(FlagsMember) == sizeof(ptrdiff_t));
    return static_cast<size_t>(std::bit_cast<ptrdiff_t>(&ResourceMaterial::m_CollisionFlags));
}

const char* ResourceMaterial::GetDamageTypeGroupName(int type) {
    return type >= 0 && type < kDamageTypeCount ? kGroupNames[type] : "";
}

ResourcePtr<ResourceMaterial>& ResourceMaterial::GetTestReference() {
    // Never destroyed: it may outlive the object registry at exit.
    static auto* reference = new ResourcePtr<ResourceMaterial>(std::string("ResourceMaterial_TEST"));
    return *reference;
}

ResourceMaterial::ResourceMaterial() {
    (void)kFlagOffsetRegistered;
    m_KeyName = InternedName("ResourceMaterial");
    m_bLoadsNothing = true;
    SetPackageByName("Global_Material");
    MaterialManager::Instance().AddMaterial(this);
}

ResourceMaterial::~ResourceMaterial() {
    if (MaterialManager* manager = MaterialManager::FindInstance()) manager->RemoveMaterial(this);
}

void ResourceMaterial::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableString(kMaterialName));
    auto* flags = new PQVariableSet(kCollisionFlags);
    set->Add(flags);
    for (const FlagWord& word : kFlagWords) flags->Add(new PQVariableBool(word.name));
    auto* physics = new PQVariableSet(kPhysics);
    set->Add(physics);
    physics->Add(Bound(new PQVariableFloat("Density"), &m_Density));
    physics->Add(Bound(new PQVariableFloat("Friction"), &m_Friction));
    physics->Add(Bound(new PQVariableFloat("Bounce"), &m_Bounce));
    auto* damage = new PQVariableSet(kDamageProperties);
    set->Add(damage);
    damage->Add(Bound(new PQVariableFloat("HeatFlammable"), &m_HeatFlammable));
    damage->Add(Bound(new PQVariableFloat("BlastFlammable"), &m_BlastFlammable));
    auto* effects = new PQVariableSet(kDamageEffects);
    set->Add(effects);
    for (int type = 0; type < kDamageTypeCount; ++type) {
        DamageEffect& effect = m_DamageEffects[size_t(type)];
        auto* group = new PQVariableSet(kGroupNames[type]);
        effects->Add(group);
        group->Add(Bound(new PQVariableFloat("ValueParticle"), &effect.particleThreshold));
        group->Add(new PQVariableListAbstractRef("Particles"));
        group->Add(Bound(new PQVariableFloat("ValueDecal"), &effect.decalThreshold));
        group->Add(new PQVariableListAbstractRef("Decals"));
        group->Add(Bound(new PQVariableFloat("ValueSound"), &effect.soundThreshold));
        group->Add(new PQVariableListAbstractRef("Sounds"));
    }
    auto* rates = new PQVariableSet(kDamagingRates);
    set->Add(rates);
    for (int type = 0; type < kRateProperties; ++type)
        rates->Add(Bound(new PQVariableFloat(DamageInfo::GetDamageTypeName(type)), &m_DamagingRates[size_t(type)]));
    // The dust references name their defaults, so a script that leaves them out gets those.
    auto* dust = new PQVariableAbstractRef(kDust);
    dust->FromString(kDefaultDust, true);
    set->Add(dust);
    set->Add(new PQVariableListAbstractRef(kPlayerFootsteps));
    set->Add(new PQVariableListAbstractRef(kHumanFootsteps));
    set->Add(new PQVariableListAbstractRef(kWarriorFootsteps));
    auto* dustRing = new PQVariableAbstractRef(kDustRing);
    dustRing->FromString(kDefaultDustRing, true);
    set->Add(dustRing);
    WriteVariables();
}

void ResourceMaterial::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    if (auto* name = set->FindAs<PQVariableString>(kMaterialName)) {
        m_MaterialName = name->Get();
        // A name another object holds leaves this one under its old name.
        SetName(kObjectNamePrefix + m_MaterialName);
    }
    uint32_t collision = kColTerrain;
    if (auto* flags = set->FindAs<PQVariableSet>(kCollisionFlags))
        for (const FlagWord& word : kFlagWords)
            if (auto* flag = flags->FindAs<PQVariableBool>(word.name); flag && flag->Get()) collision |= word.bit;
    m_CollisionFlags = collision;
    auto* effects = set->FindAs<PQVariableSet>(kDamageEffects);
    for (int type = 0; type < kDamageTypeCount; ++type) {
        DamageEffect& effect = m_DamageEffects[size_t(type)];
        PQVariableSet* group = effects ? effects->FindAs<PQVariableSet>(kGroupNames[type]) : nullptr;
        ReadReferences(group ? group->FindAs<PQVariableListAbstractRef>("Particles") : nullptr, effect.particles);
        ReadReferences(group ? group->FindAs<PQVariableListAbstractRef>("Decals") : nullptr, effect.decals);
        ReadReferences(group ? group->FindAs<PQVariableListAbstractRef>("Sounds") : nullptr, effect.sounds);
    }
    ObjectRegistry& registry = ObjectRegistry::Instance();
    auto* dust = set->FindAs<PQVariableAbstractRef>(kDust);
    m_DustParticleResource = dust ? registry.FindLive(dust->GetTarget()) : nullptr;
    ReadFootsteps(kPlayerFootsteps, m_PlayerFootsteps);
    ReadFootsteps(kHumanFootsteps, m_HumanFootsteps);
    ReadFootsteps(kWarriorFootsteps, m_WarriorFootsteps);
    auto* dustRing = set->FindAs<PQVariableAbstractRef>(kDustRing);
    m_DustRingParticleResource = dustRing ? registry.FindLive(dustRing->GetTarget()) : nullptr;
}

void ResourceMaterial::ReadFootsteps(const char* property, std::vector<ResourceSound*>& sounds) {
    sounds.clear();
    auto* list = GetVariableSet()->FindAs<PQVariableListAbstractRef>(property);
    if (!list) return;
    for (const PQVariableAbstractRef& element : list->GetElements()) {
        ResourceSound* sound = element.GetTargetAs<ResourceSound>();
        if (!sound) continue;
        // Footsteps are heard where they fall: only a sound that plays in 3-D is kept.
        AudioPlayable* playable = sound->CreatePlayable();
        if (dynamic_cast<AudioPlayable3DExtended*>(playable)) sounds.push_back(sound);
        sound->DestroyPlayable(playable);
    }
}

void ResourceMaterial::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    if (auto* name = set->FindAs<PQVariableString>(kMaterialName)) name->SetValue(m_MaterialName);
    if (auto* flags = set->FindAs<PQVariableSet>(kCollisionFlags))
        for (const FlagWord& word : kFlagWords)
            if (auto* flag = flags->FindAs<PQVariableBool>(word.name))
                flag->SetValue((m_CollisionFlags & word.bit) != 0);
    auto* effects = set->FindAs<PQVariableSet>(kDamageEffects);
    for (int type = 0; type < kDamageTypeCount && effects; ++type) {
        const DamageEffect& effect = m_DamageEffects[size_t(type)];
        auto* group = effects->FindAs<PQVariableSet>(kGroupNames[type]);
        if (!group) continue;
        WriteReferences(group->FindAs<PQVariableListAbstractRef>("Particles"), effect.particles);
        WriteReferences(group->FindAs<PQVariableListAbstractRef>("Decals"), effect.decals);
        WriteReferences(group->FindAs<PQVariableListAbstractRef>("Sounds"), effect.sounds);
    }
    // A reference whose object is gone or was never found keeps the name it holds.
    if (Abstract* live = GetDustParticleResource())
        if (auto* dust = set->FindAs<PQVariableAbstractRef>(kDust)) dust->Set(live, true);
    if (Abstract* live = GetDustRingParticleResource())
        if (auto* dustRing = set->FindAs<PQVariableAbstractRef>(kDustRing)) dustRing->Set(live, true);
    WriteFootsteps(kPlayerFootsteps, m_PlayerFootsteps);
    WriteFootsteps(kHumanFootsteps, m_HumanFootsteps);
    WriteFootsteps(kWarriorFootsteps, m_WarriorFootsteps);
}

void ResourceMaterial::WriteFootsteps(const char* property, const std::vector<ResourceSound*>& sounds) {
    auto* list = GetVariableSet()->FindAs<PQVariableListAbstractRef>(property);
    if (!list) return;
    list->Clear();
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (ResourceSound* sound : sounds)
        if (ResourceSound* live = registry.FindLiveAs<ResourceSound>(sound))
            list->AppendFromString(std::string(), live->GetName(), true);
}

void ResourceMaterial::ApplyDamageEffects(const DamageInfo& info) const {
    const Vec3 position = info.m_Pos;
    const Vec3 normal = info.m_Normal;
    const Vec3 direction = info.m_Dir;
    const bool corrosive = info.m_Intensity[DAMAGETYPE_CORROSIVE] > 0.0f;
    for (int type = 0; type < kDamageTypeCount; ++type) {
        if (type == DAMAGETYPE_BLAST && corrosive) continue;
        ApplyDamageEffectOfType(type, info.m_Intensity[type], position, normal, direction);
    }
}

void ResourceMaterial::ApplyDamageEffectOfType(int type, float intensity, const Vec3& position, const Vec3& normal,
                                               const Vec3& direction) const {
    if (type < 0 || type >= kDamageTypeCount) return;
    const DamageEffect& effect = m_DamageEffects[size_t(type)];
    // A threshold of 0 or less would scale without bound: such an effect does nothing.
    if (effect.particleThreshold > 0.0f) {
        float ratio = intensity / effect.particleThreshold;
        if (ratio >= 1.0f) {
            MaterialManager& manager = MaterialManager::Instance();
            for (const ResourcePtr<ResourceParticleGeneric>& particles : effect.particles) {
                ParticleSystemGeneric* system = manager.TakePooledParticleSystem();
                if (!system) continue;  // an empty pool skips the effect
                system->Start(particles, &position, &normal, &direction, &ratio, 0);
            }
        }
    }
    if (intensity > 0.0f && !effect.decals.empty()) {
        ResourceDecal* decal = effect.decals[RandomIndex(effect.decals.size())].Get();
        const double spread = 0.5 - NextUnit();
        if (decal && effect.decalThreshold > 0.0f) {
            const float size = std::sqrt(intensity / effect.decalThreshold) *
                               (decal->m_SizeAverage + float(spread) * decal->m_SizeRange);
            if (const MaterialManager::DecalPlacer& place = MaterialManager::Instance().GetDecalPlacer())
                place(decal, position, normal, size);
            else
                WorldObjectDecal::Spawn(decal, position, normal, size);
        }
    }
    if (intensity > 0.0f && !effect.sounds.empty()) {
        ResourceSound* sound = effect.sounds[RandomIndex(effect.sounds.size())].Get();
        AudioPlayable* playable = sound ? sound->CreatePlayable() : nullptr;
        if (playable) {
            if (playable->Has3DInterface())
                if (AudioPlayable3DExtended* placed = playable->GetInterface3D()) placed->SetPosition(position);
            AudioPlayableManager::Instance().Play(playable, kHitSoundFlags, nullptr, 0);
        }
    }
}

ResourceSound* ResourceMaterial::RandomFootstep(const std::vector<ResourceSound*>& sounds) {
    if (sounds.empty()) return nullptr;
    // A package deletion may have destroyed the sound since it was read.
    return ObjectRegistry::Instance().FindLiveAs<ResourceSound>(sounds[RandomIndex(sounds.size())]);
}

void ResourceMaterial::RemoveShader(const RenShader* shader) {
    m_Shaders.erase(std::remove(m_Shaders.begin(), m_Shaders.end(), shader), m_Shaders.end());
}

bool ResourceMaterial::UsesShader(const RenShader* shader) const {
    for (const RenShader* held : m_Shaders)
        if (held == shader) return true;
    return false;
}

float ResourceMaterial::GetDamagingRate(int type) const {
    return type >= 0 && type < kDamageTypeCount ? m_DamagingRates[size_t(type)] : 0.0f;
}

Abstract* ResourceMaterial::GetDustParticleResource() const {
    return ObjectRegistry::Instance().FindLive(m_DustParticleResource);
}

Abstract* ResourceMaterial::GetDustRingParticleResource() const {
    return ObjectRegistry::Instance().FindLive(m_DustRingParticleResource);
}

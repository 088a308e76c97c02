// Materials and the material manager: the collision bits as the collision kit reads them, names
// and look-ups, hits played as particle starts, decal choices and sounds, the shared pool of
// generic systems, and footsteps that keep only sounds heard in 3-D.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/materials/MaterialManager.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "particles/materials/ResourceMaterial.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "platform/collision/CollisionKit.h"
#include "render/effects/ResourceDecal.h"
#include "tests/audio/SoundFiles.h"
#include "world/CollisionCellStore.h"
#include "world/MaterialAccess.h"
#include "world/MaterialServices.h"

namespace {

using namespace sound_test;

struct PlacedDecal {
    ResourceDecal* decal;
    Vec3 position;
    float size;
};

class MaterialTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // A fresh tuning manager: one an earlier test of this program left behind may hold no
        // units.
        TuningDataManager::DestroyInstance();
        SetTuning(1.0f);
    }
    void TearDown() override {
        DeletePool();
        MaterialManager::Instance().SetDecalPlacer({});
        TuningDataManager::DestroyInstance();
        SoundTest::TearDown();
    }
    static void SetTuning(float poolSize) {
        TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, 0)->SetValue(poolSize);
    }
    // The pooled systems belong to a session; the tests have none, so they delete them.
    static void DeletePool() {
        const std::list<ParticleSystemGeneric*> pool = MaterialManager::Instance().GetPool();
        for (ParticleSystemGeneric* system : pool) delete system;
    }
    static ResourceMaterial* Material(const std::string& name, const Properties& properties = {}) {
        auto* material = new ResourceMaterial;
        SetProperties(*material, {{"MaterialName", name}});
        SetProperties(*material, properties);
        material->ReadVariables();
        return material;
    }
    static ResourceParticleGeneric* Effect(const std::string& name) {
        auto* effect = new ResourceParticleGeneric;
        effect->SetName(name);
        effect->ReadVariables();
        return effect;
    }
    // Appends names to the list of that name inside the damage type's effect group.
    static void SetEffectList(ResourceMaterial& material, const char* group, const char* list,
                              const std::vector<std::string>& names) {
        auto* effects = material.GetVariableSet()->FindAs<PQVariableSet>("DamageEffects");
        auto* holder = effects->FindAs<PQVariableSet>(group);
        auto* references = holder->FindAs<PQVariableListAbstractRef>(list);
        ASSERT_NE(references, nullptr);
        for (const std::string& name : names) references->Append(name, false);
    }
    static AudioPlayableManager& Player() { return AudioPlayableManager::Instance(); }
};

DamageInfo Hit(int type, float intensity) {
    DamageInfo info;
    info.m_Intensity[type] = intensity;
    info.m_Pos = {3.0f, 1.0f, -2.0f};
    info.m_Normal = {0.0f, 1.0f, 0.0f};
    info.m_Dir = {0.0f, -1.0f, 0.0f};
    return info;
}

TEST_F(MaterialTest, CollisionBitsComeFromTheFiveFlagsWithTerrainAlwaysSetAndTheKitReadsThem) {
    struct Case {
        const char* value;  // every one of the five bools
        uint32_t flags;
    };
    for (const Case& c : {Case{"0", 1u}, Case{"1", 95u}}) {
        SCOPED_TRACE(c.value);
        ResourceMaterial* material =
            Material(std::string("Slate") + c.value,
                     {{"COLTYPE_BULLET", c.value}, {"COLTYPE_OBJECT", c.value}, {"COLTYPE_AIWALK", c.value},
                      {"COLTYPE_PLAYER", c.value}, {"COLTYPE_SIGHT", c.value}});
        EXPECT_EQ(material->GetCollisionFlags(), c.flags);
        // The registered offset is where the bits lie, for the kit's filter and the layers below.
        const auto* bytes = reinterpret_cast<const char*>(material);
        EXPECT_EQ(bytes + CollisionCellStore::GetMaterialFlagOffset(),
                  reinterpret_cast<const char*>(&material->m_CollisionFlags));
        EXPECT_EQ(ReadCollisionFlags(material), c.flags);
        const void* materials[] = {material};
        for (uint32_t mask : {ResourceMaterial::kColTerrain, ResourceMaterial::kColBullet, ResourceMaterial::kColSight}) {
            const ckit::MaterialFilter filter{materials, CollisionCellStore::GetMaterialFlagOffset(), mask};
            EXPECT_EQ(filter.Accepts(0), (c.flags & mask) != 0) << mask;
        }
        // Written back, each bool shows its bit.
        material->WriteVariables();
        std::string text;
        ASSERT_TRUE(Abstract::FindVariableText(material->GetVariableSet(), "COLTYPE_SIGHT", "", text));
        EXPECT_EQ(text == "True" || text == "1", c.flags == 95u) << text;
    }
    EXPECT_EQ(ReadCollisionFlags(nullptr), 0u);
}

TEST_F(MaterialTest, NamesLookUpsAndTheDefaultsOfANewMaterial) {
    auto* fresh = new ResourceMaterial;
    EXPECT_EQ(fresh->GetMaterialName(), "NAME_NOT_SET");
    EXPECT_EQ(fresh->GetCollisionFlags(), 95u);
    EXPECT_EQ(fresh->GetPackageName(), "global_material");
    std::string text;
    ASSERT_TRUE(Abstract::FindVariableText(fresh->GetVariableSet(), "DustParticleResource", "", text));
    EXPECT_EQ(text, "Warrior_Dust_Resource");
    ASSERT_TRUE(Abstract::FindVariableText(fresh->GetVariableSet(), "DustRingParticleResource", "", text));
    EXPECT_EQ(text, "DustRing_Resource_Default");
    ASSERT_TRUE(Abstract::FindVariableText(fresh->GetVariableSet(), "Bounce", "", text));
    EXPECT_EQ(std::stof(text), 0.5f);
    ASSERT_TRUE(Abstract::FindVariableText(fresh->GetVariableSet(), "ValueDecal", "Blast", text));
    EXPECT_EQ(std::stof(text), 4.0f);

    ResourceMaterial* granite = Material("Granite");
    EXPECT_EQ(granite->GetName(), "ResourceMaterial_Granite");
    // A second material of that name keeps its old object name; its material name still changes.
    auto* twin = new ResourceMaterial;
    const std::string before = twin->GetName();
    SetProperties(*twin, {{"MaterialName", "Granite"}});
    twin->ReadVariables();
    EXPECT_EQ(twin->GetName(), before);
    EXPECT_EQ(twin->GetMaterialName(), "Granite");

    MaterialManager& manager = MaterialManager::Instance();
    EXPECT_EQ(manager.FindMaterialByName("Granite"), granite);  // the first in construction order
    EXPECT_EQ(manager.FindMaterialByName("granite"), nullptr);
    EXPECT_EQ(manager.FindMaterialByName("Granit"), nullptr);
    EXPECT_EQ(GetMaterialServices().FindMaterialByName("Granite"), nullptr);  // nothing installed
    SetMaterialServices(&MaterialManager::GetServices());
    EXPECT_EQ(GetMaterialServices().FindMaterialByName("Granite"), granite);

    // Only the shaders' addresses count: two markers stand in for them.
    int markerA = 0, markerB = 0;
    const auto* shaderA = reinterpret_cast<const RenShader*>(&markerA);
    const auto* shaderB = reinterpret_cast<const RenShader*>(&markerB);
    GetMaterialServices().AddShader(twin, shaderB);
    granite->AddShader(shaderA);
    EXPECT_EQ(manager.FindMaterial(shaderA), granite);
    EXPECT_EQ(GetMaterialServices().FindMaterial(shaderB), twin);
    EXPECT_TRUE(twin->UsesShader(shaderB));
    EXPECT_EQ(GetMaterialServices().GetMaterialName(twin), "Granite");
    EXPECT_EQ(GetMaterialServices().GetShaders(twin), std::vector<const RenShader*>{shaderB});
    GetMaterialServices().ResetMaterials();
    EXPECT_EQ(manager.FindMaterial(shaderA), nullptr);
    EXPECT_EQ(manager.FindMaterial(shaderB), nullptr);
    SetMaterialServices(nullptr);

    // A material never counts as loaded, nor as failed: each count asks it to load again.
    static std::vector<std::string> failures;
    failures.clear();
    SetResourceFailureHook([](const std::string& message) { failures.push_back(message); });
    granite->AddRef();
    EXPECT_FALSE(granite->TryLoad());
    EXPECT_FALSE(granite->IsLoaded());
    EXPECT_FALSE(granite->HasLoadFailed());
    EXPECT_TRUE(failures.empty());
    granite->Release();
    SetResourceFailureHook(nullptr);
    EXPECT_THROW(MaterialManager second, std::string);
    delete twin;
    EXPECT_EQ(manager.FindMaterialByName("Granite"), granite);
    ResourceManager::DestroyInstance();
    EXPECT_TRUE(manager.GetMaterials().empty());
    EXPECT_EQ(ResourceMaterial::GetTestReference().ToString(), "ResourceMaterial_TEST");
}

// The table the models hold materials through answers from the material class: a material is
// one and its flags are its own, anything else is none, and a reference holds only materials.
TEST_F(MaterialTest, TheAccessTableAnswersForMaterialsOnly) {
    ResourceMaterial* basalt = Material("Basalt");
    auto* effect = Effect("Basalt_Chips");
    SetMaterialAccess(MaterialManager::GetAccess());
    EXPECT_EQ(AsMaterial(basalt), basalt);
    EXPECT_EQ(AsMaterial(effect), nullptr);
    EXPECT_EQ(MaterialResource(basalt), basalt);
    EXPECT_EQ(MaterialCollisionFlags(basalt, 7u), basalt->GetCollisionFlags());
    EXPECT_EQ(MaterialCollisionFlags(nullptr, 7u), 7u);
    MaterialRef held;
    held.SetObject(effect);
    EXPECT_FALSE(held);
    held.SetObject(basalt);
    EXPECT_EQ(held.Get(), basalt);
    held.SetObject(nullptr);
    SetMaterialAccess({});
    EXPECT_EQ(AsMaterial(basalt), nullptr);
}

TEST_F(MaterialTest, AHitStartsItsParticlesAboveTheThresholdAndCorrosionSuppressesTheBlast) {
    SetTuning(4.0f);
    MaterialManager::Instance().CreateParticlePool();
    ASSERT_EQ(MaterialManager::Instance().GetPoolSize(), 4u);
    Effect("Spark_Resource");
    Effect("Smoke_Resource");
    auto* material = new ResourceMaterial;
    SetProperties(*material, {{"MaterialName", "Basalt"}});
    SetEffectList(*material, "Blast", "Particles", {"Spark_Resource", "Nowhere_Resource", "Smoke_Resource"});
    material->ReadVariables();
    ASSERT_EQ(material->GetDamageEffect(DAMAGETYPE_BLAST).particles.size(), 2u);  // the missing one skipped

    struct Case {
        const char* name;
        float blast;
        float corrosive;
        uint64_t starts;
    };
    const Case cases[] = {
        {"twice the threshold", 8.0f, 0.0f, 2},
        {"at the threshold", 4.0f, 0.0f, 2},
        {"below the threshold", 3.9f, 0.0f, 0},
        {"with corrosion", 8.0f, 0.001f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageInfo info = Hit(DAMAGETYPE_BLAST, c.blast);
        info.m_Intensity[DAMAGETYPE_CORROSIVE] = c.corrosive;
        const uint64_t before = ParticleSystemGeneric::GetStartCount();
        material->ApplyDamageEffects(info);
        EXPECT_EQ(ParticleSystemGeneric::GetStartCount() - before, c.starts);
        if (c.starts == 0) continue;
        // The last two systems taken ran the two effects with the ratio as their scale.
        auto pool = MaterialManager::Instance().GetPool();
        ParticleSystemGeneric* spark = *std::prev(pool.end(), 2);
        ParticleSystemGeneric* smoke = pool.back();
        EXPECT_EQ(spark->GetResource()->GetName(), "Spark_Resource");
        EXPECT_EQ(smoke->GetResource()->GetName(), "Smoke_Resource");
        EXPECT_FLOAT_EQ(spark->GetScale(), c.blast / 4.0f);
        EXPECT_TRUE(spark->IsActive());
        EXPECT_EQ(spark->GetStartPosition().x, 3.0f);
        EXPECT_EQ(spark->GetDirection().y, 1.0f);  // the surface normal
    }
    // A threshold of 0 or less starts nothing rather than an unbounded scale.
    ASSERT_TRUE(Abstract::SetVariableText(material->GetVariableSet(), "ValueParticle", "0", "Blast"));
    material->ReadVariables();
    const uint64_t before = ParticleSystemGeneric::GetStartCount();
    material->ApplyDamageEffects(Hit(DAMAGETYPE_BLAST, 8.0f));
    EXPECT_EQ(ParticleSystemGeneric::GetStartCount(), before);
}

TEST_F(MaterialTest, OneSystemPoolIsReusedAndResetAndAnEmptyPoolSkipsTheEffect) {
    Effect("Spark_Resource");
    auto* material = new ResourceMaterial;
    SetProperties(*material, {{"MaterialName", "Tin"}});
    SetEffectList(*material, "Pierce_Soft", "Particles", {"Spark_Resource", "Spark_Resource"});
    SetEffectList(*material, "Pierce_Hard", "Particles", {"Spark_Resource"});
    material->ReadVariables();
    MaterialManager& manager = MaterialManager::Instance();

    // Before any pool, hits start nothing.
    const uint64_t none = ParticleSystemGeneric::GetStartCount();
    material->ApplyDamageEffects(Hit(DAMAGETYPE_PIERCEHARD, 10.0f));
    EXPECT_EQ(ParticleSystemGeneric::GetStartCount(), none);

    for (float tuning : {0.5f, 0.0f, -3.0f}) {
        SCOPED_TRACE(tuning);
        DeletePool();
        SetTuning(tuning);
        manager.CreateParticlePool();
        ASSERT_EQ(manager.GetPoolSize(), 1u);
        ParticleSystemGeneric* only = manager.GetPool().front();
        EXPECT_EQ(only->GetStorageClass(), GameObject::STORAGE_TRANSIENT);
        EXPECT_FALSE(only->IsActive());
        material->ApplyDamageEffects(Hit(DAMAGETYPE_PIERCEHARD, 10.0f));
        EXPECT_TRUE(only->IsActive());
        EXPECT_EQ(only->GetLiveCount(), 1u);
        const int32_t live = ParticleSystemGeneric::GetLiveParticleCount();
        // The next hit takes the same system again: the running effect is cut short.
        material->ApplyDamageEffects(Hit(DAMAGETYPE_PIERCEHARD, 20.0f));
        EXPECT_EQ(ParticleSystemGeneric::GetLiveParticleCount(), live);
        EXPECT_FLOAT_EQ(only->GetScale(), 5.0f);
        // Two effects of one type share the one system, the second in place of the first.
        material->ApplyDamageEffects(Hit(DAMAGETYPE_PIERCESOFT, 4.0f));
        EXPECT_EQ(manager.GetPoolSize(), 1u);
        EXPECT_EQ(only->GetLiveCount(), 1u);
    }
    // Rebuilt without a new session, the pool deletes the systems it still held.
    const int32_t systems = ParticleSystemGeneric::GetInstanceCount();
    manager.CreateParticlePool();
    EXPECT_EQ(ParticleSystemGeneric::GetInstanceCount(), systems);
    // A system the session deletes leaves the pool: the next hit skips its effects.
    delete manager.GetPool().front();
    EXPECT_EQ(manager.GetPoolSize(), 0u);
    EXPECT_EQ(manager.TakePooledParticleSystem(), nullptr);
    const uint64_t before = ParticleSystemGeneric::GetStartCount();
    material->ApplyDamageEffects(Hit(DAMAGETYPE_PIERCEHARD, 10.0f));
    EXPECT_EQ(ParticleSystemGeneric::GetStartCount(), before);

    // A large tuning value is bounded.
    SetTuning(1.0e9f);
    manager.CreateParticlePool();
    EXPECT_LE(manager.GetPoolSize(), 256u);
}

TEST_F(MaterialTest, BelowTheParticleThresholdTheDecalIsSizedAndTheSoundStillPlaysAtTheHit) {
    Write("Sounds\\clank.wav", Wave(Pattern(20)));
    Write("Sounds\\thud.wav", Wave(Pattern(20)));
    MakeResource("Clank_Sound", {{"Filename", "Sounds\\clank.wav"}, {"Positional_3D", "1"}});
    MakeResource("Thud_Sound", {{"Filename", "Sounds\\thud.wav"}});
    auto* scorch = new ResourceDecal;
    scorch->SetName("ResourceDecal_Scorch");
    scorch->m_SizeAverage = 2.0f;
    scorch->m_SizeRange = 0.0f;
    Effect("Spark_Resource");
    std::vector<PlacedDecal> placed;
    MaterialManager::Instance().SetDecalPlacer([&](ResourceDecal* decal, const Vec3& at, const Vec3&, float size) {
        placed.push_back({decal, at, size});
    });
    MaterialManager::Instance().CreateParticlePool();

    struct Case {
        const char* name;
        const char* sound;
        float intensity;
        bool positioned;
    };
    for (const Case& c : {Case{"3-D", "Clank_Sound", 1.0f, true}, Case{"plain", "Thud_Sound", 2.0f, false}}) {
        SCOPED_TRACE(c.name);
        placed.clear();
        auto* material = new ResourceMaterial;
        SetProperties(*material, {{"MaterialName", std::string("Iron_") + c.name}});
        SetEffectList(*material, "Slash", "Particles", {"Spark_Resource"});
        SetEffectList(*material, "Slash", "Decals", {"ResourceDecal_Scorch"});
        SetEffectList(*material, "Slash", "Sounds", {c.sound});
        material->ReadVariables();
        const uint64_t starts = ParticleSystemGeneric::GetStartCount();
        const uint64_t plays = Player().GetPlayCount();
        material->ApplyDamageEffects(Hit(DAMAGETYPE_SLASH, c.intensity));
        EXPECT_EQ(ParticleSystemGeneric::GetStartCount(), starts);  // below 4
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].decal, scorch);
        // The size follows the square root of intensity over the decal threshold.
        EXPECT_FLOAT_EQ(placed[0].size, std::sqrt(c.intensity / 4.0f) * 2.0f);
        ASSERT_EQ(Player().GetPlayCount(), plays + 1);
        const AudioPlayableManager::PlayRecord& record = Player().GetPlayLog().back();
        EXPECT_EQ(record.flags, 0x809u);
        if (c.positioned) {
            auto* playable = AudioPlayable::FindLive(record.playable);
            ASSERT_NE(playable, nullptr);
            ASSERT_NE(playable->GetInterface3D(), nullptr);
            EXPECT_EQ(playable->GetInterface3D()->GetPosition().z, -2.0f);
        }
    }
    // No intensity, no decal and no sound.
    placed.clear();
    const uint64_t plays = Player().GetPlayCount();
    MaterialManager::Instance().FindMaterialByName("Iron_plain")->ApplyDamageEffects(Hit(DAMAGETYPE_SLASH, 0.0f));
    EXPECT_TRUE(placed.empty());
    EXPECT_EQ(Player().GetPlayCount(), plays);
}

TEST_F(MaterialTest, FootstepsKeepOnlySoundsHeardIn3DAndAnEmptyListGivesNone) {
    const std::vector<std::string> names = {"Step_A", "Step_B", "Step_C", "Step_D", "Step_E"};
    for (size_t i = 0; i < names.size(); ++i) {
        Write("Sounds\\" + names[i] + ".wav", Wave(Pattern(20)));
        const bool plain = i == 1 || i == 3;
        MakeResource(names[i], {{"Filename", "Sounds\\" + names[i] + ".wav"}, {"Positional_3D", plain ? "0" : "1"}});
    }
    auto* material = new ResourceMaterial;
    SetProperties(*material, {{"MaterialName", "Gravel"}});
    SetList(*material, "PlayerFootstepResource", names);
    SetList(*material, "WarriorBaseFootstepResource", {"Step_A", "Nobody"});
    material->ReadVariables();
    ASSERT_EQ(material->GetPlayerFootsteps().size(), 3u);
    EXPECT_EQ(material->GetPlayerFootsteps()[1]->GetName(), "Step_C");
    EXPECT_EQ(material->GetWarriorFootsteps().size(), 1u);
    EXPECT_EQ(material->GetRandomHumanFootstep(), nullptr);
    for (int i = 0; i < 20; ++i) {
        ResourceSound* step = material->GetRandomPlayerFootstep();
        ASSERT_NE(step, nullptr);
        EXPECT_TRUE(step->IsPositional3D());
    }
    // Written back, the list holds the kept sounds in order.
    material->WriteVariables();
    auto* list = material->GetVariableSet()->FindAs<PQVariableListAbstractRef>("PlayerFootstepResource");
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetElementText(2), "Step_E");
    // A sound a package deletion destroyed is never handed out.
    delete ObjectRegistry::Instance().FindByName("Step_A");
    EXPECT_EQ(material->GetRandomWarriorFootstep(), nullptr);
}

}  // namespace

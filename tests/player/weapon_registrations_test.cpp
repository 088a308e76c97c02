// The start-up registrations as one table: every class's builder under "class_" + its name with
// its flag, none for the bare weapon base; the references named from start-up on, waiting for
// their resources and binding when they come; and the class-data references, empty until their
// class loads and empty again, with no name left waiting, once its last user goes.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "particles/ResourceParticleNuclearBlast.h"
#include "player/WeaponRegistrations.h"
#include "player/weapons/AIMissileMoritiaMk2Grenade.h"
#include "player/weapons/AIMissileWarhead.h"
#include "player/weapons/AIProjectileFlare.h"
#include "resources/ResourcePtr.h"

namespace {

TEST(WeaponRegistrationsTest, EveryBuilderIsRegisteredUnderItsKeyWithItsFlag) {
    const auto& rows = GetWeaponBuilderTable();
    ASSERT_EQ(rows.size(), 29u);
    std::set<std::string> names;
    for (const WeaponBuilderRow& row : rows) {
        SCOPED_TRACE(row.className);
        EXPECT_TRUE(names.insert(row.className).second) << "listed twice";
        const Builder* builder = BuilderRegistry::Instance().Find(InternedName(WeaponBuilderKey(row.className)));
        ASSERT_NE(builder, nullptr) << "no builder";
        EXPECT_EQ(builder->GetFlag(), row.flag);
        EXPECT_EQ(builder->GetKey(), InternedName(WeaponBuilderKey(row.className)));
    }
    // Spot checks the level tools rely on.
    auto flagOf = [&rows](const char* name) {
        for (const WeaponBuilderRow& row : rows)
            if (std::string(row.className) == name) return int(row.flag);
        return -1;
    };
    EXPECT_EQ(flagOf("AIStaticNukeLauncher"), 1);
    EXPECT_EQ(flagOf("AIMissileRocket"), 0);
    EXPECT_EQ(flagOf("AIWeaponPsiOpsFake"), 0);
    EXPECT_EQ(flagOf("AIWeaponSpawner"), 1);
}

TEST(WeaponRegistrationsTest, AKeyMakesItsClassAndTheBareWeaponHasNone) {
    GameObjectList objects;
    GameObjectList::SetCurrent(&objects);
    for (const char* name : {"AIWeaponSpawner", "AIMissileWarhead", "AIProjectileFlare", "AIStaticGunDouble"}) {
        SCOPED_TRACE(name);
        const InternedName key(WeaponBuilderKey(name));
        Abstract* made = BuilderRegistry::Instance().CreateByName(key);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetClassKey(), key);
        delete made;
    }
    EXPECT_EQ(BuilderRegistry::Instance().Find(InternedName("class_AIWeapon")), nullptr);
    EXPECT_EQ(BuilderRegistry::Instance().CreateByName(InternedName("class_AIWeapon")), nullptr);
    objects.DestroyAll();
    GameObjectList::SetCurrent(nullptr);
}

TEST(WeaponRegistrationsTest, AStartUpReferenceKeepsItsNameWaitsAndBindsWhenItsResourceComes) {
    const std::vector<StartUpReferences> all = NameStartUpWeaponReferences();
    ASSERT_EQ(all.size(), 5u);
    const ResourceBasePtr* mk2 = nullptr;
    const ResourceBasePtr* mk4 = nullptr;
    // The missile's two blasts: "NuclearBlastResourceControl_MiniNuke" and four stages, then
    // "ResourceExplosionSmokeControl_MiniNuke" and three.
    EXPECT_EQ(all[3].count, 5u);
    EXPECT_EQ(all[3].references[0].GetKeptName(), "NuclearBlastResourceControl_MiniNuke");
    EXPECT_EQ(all[3].references[4].GetKeptName(), "NBR_MissileExplosion_p4");
    EXPECT_EQ(all[4].count, 4u);
    EXPECT_EQ(all[4].references[0].GetKeptName(), "ResourceExplosionSmokeControl_MiniNuke");
    EXPECT_EQ(all[4].references[3].GetKeptName(), "NBR_MissileExplosionSmoke_p3");
    for (const StartUpReferences& group : all) {
        if (std::string(group.owner) == "AIMissileMissile") continue;
        ASSERT_EQ(group.count, 7u) << group.owner;
        if (std::string(group.owner) == "AIMissileMoritiaMk2Grenade") mk2 = group.references;
        if (std::string(group.owner) == "AIMissileMoritiaMk4Grenade") mk4 = group.references;
    }
    ASSERT_NE(mk2, nullptr);
    ASSERT_NE(mk4, nullptr);
    // Each grenade class holds its own references under the same names.
    EXPECT_NE(mk2, mk4);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(mk2[i].GetKeptName(), mk4[i].GetKeptName());
    // Made again, the same references: they are the program's, made once.
    EXPECT_EQ(NameStartUpWeaponReferences()[1].references, mk2);
    EXPECT_EQ(mk2[0].GetKeptName(), "NB_Resource_BasicExplosion_Control");
    EXPECT_EQ(mk2[6].GetKeptName(), "NB_Resource_BasicExplosion_p6");
    EXPECT_EQ(mk2[0].GetResource(), nullptr) << "nothing of that name exists yet";

    auto* control = new ResourceParticleNuclearBlastControl;
    control->SetName("NB_Resource_BasicExplosion_Control");
    EXPECT_EQ(mk2[0].GetResource(), control);
    EXPECT_EQ(mk4[0].GetResource(), control) << "both grenades' references hold the one resource";
    EXPECT_EQ(mk2[0].GetKeptName(), "NB_Resource_BasicExplosion_Control");
    delete control;
    // Its resource gone, it waits under its name again.
    EXPECT_EQ(mk2[0].GetResource(), nullptr);
    EXPECT_EQ(mk2[0].GetKeptName(), "NB_Resource_BasicExplosion_Control");
}

TEST(WeaponRegistrationsTest, ClassDataReferencesAreEmptyUntilTheClassLoadsAndLeaveNoWaitAfterIt) {
    GameObjectList objects;
    GameObjectList::SetCurrent(&objects);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    const struct {
        const char* owner;
        std::vector<const char*> names;
        std::function<void()> load;
        std::function<void()> free;
    } cases[] = {
        {"AIMissileMoritiaMk2Grenade",
         {AIMissileMoritiaMk2Grenade::kModelName, AIMissileMoritiaMk2Grenade::kSmokeTrailName},
         [] { AIMissileMoritiaMk2Grenade::AddClassUser(); },
         [] { AIMissileMoritiaMk2Grenade::RemoveClassUser(); }},
        {"AIMissileWarhead",
         {AIMissileWarhead::kModelName, AIMissileWarhead::kTrailName},
         [] { new AIMissileWarhead; },
         [&objects] { objects.DestroyAll(); }},
        {"AIProjectileFlare",
         {AIProjectileFlare::kModelName, "SmokeTrail_Resource_ProjectileFlare_1", "SmokeTrail_Resource_ProjectileFlare_4"},
         [] { new AIProjectileFlare; },
         [&objects] { objects.DestroyAll(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        for (const char* name : c.names) EXPECT_EQ(registry.GetPendingCount(name), 0u) << name << " before";
        c.load();
        for (const char* name : c.names) EXPECT_GE(registry.GetPendingCount(name), 1u) << name << " while loaded";
        c.free();
        for (const char* name : c.names) EXPECT_EQ(registry.GetPendingCount(name), 0u) << name << " after";
    }
    GameObjectList::SetCurrent(nullptr);
}

}  // namespace

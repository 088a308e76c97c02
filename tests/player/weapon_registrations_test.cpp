// The start-up registrations as one table: every class's builder under "class_" + its name with
// its flag, none for the bare weapon base; the references named from start-up on, waiting for
// their resources and binding when they come; the class-wide records' start values; and the
// class-data references, empty until their class loads and empty again, with no name left
// waiting, once its last user goes.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "ai/AIEntity.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "particles/resources/ResourceParticleNuclearBlast.h"
#include "player/WeaponRegistrations.h"
#include "player/weapons/AIMissileMissile.h"
#include "player/weapons/AIMissileMoritiaMk2Grenade.h"
#include "player/weapons/AIMissileWarhead.h"
#include "player/weapons/AIProjectileFlare.h"
#include "player/weapons/AIWeaponMoritiaMk4.h"
#include "player/weapons/AIWeaponRailgun.h"
#include "resources/ResourcePtr.h"
#include "world/DamageInfo.h"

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
    // Each group in the table's order, with its size and its first and last names.
    const struct {
        const char* owner;
        size_t count;
        const char* first;
        const char* last;
    } groups[] = {
        {"AIMissileHandGrenade", 7, "NB_Resource_HandGrenadeExplosion_Control", "NB_Resource_HandGrenadeExplosion_p6"},
        {"AIMissileMissile", 5, "NuclearBlastResourceControl_MiniNuke", "NBR_MissileExplosion_p4"},
        {"AIMissileMissile", 4, "ResourceExplosionSmokeControl_MiniNuke", "NBR_MissileExplosionSmoke_p3"},
        {"AIMissileMoritiaMk2Grenade", 7, "NB_Resource_BasicExplosion_Control", "NB_Resource_BasicExplosion_p6"},
        {"AIMissileMoritiaMk4Grenade", 7, "NB_Resource_BasicExplosion_Control", "NB_Resource_BasicExplosion_p6"},
        {"AIWeaponMoritiaMk4", 5, "MoritiaMk4Vent_Resource", "MoritiaMk4Vent_Resource5"},
        {"AIWeaponRailgun", 7, "Simple3DResource_RailGunTwirl", "Simple3DResource_RailGunMuzzleFlash2"},
        {"AIWeaponRailgun", 2, "ParticleGeneric_Resource_RailGun_Hit_1", "ParticleGeneric_Resource_RailGun_Hit_2"},
    };
    ASSERT_EQ(all.size(), std::size(groups));
    std::set<const ResourceBasePtr*> seen;
    for (size_t g = 0; g < all.size(); ++g) {
        SCOPED_TRACE(groups[g].first);
        EXPECT_STREQ(all[g].owner, groups[g].owner);
        ASSERT_EQ(all[g].references.size(), groups[g].count);
        EXPECT_EQ(all[g].references.front()->GetKeptName(), groups[g].first);
        EXPECT_EQ(all[g].references.back()->GetKeptName(), groups[g].last);
        for (const ResourceBasePtr* reference : all[g].references) {
            EXPECT_TRUE(seen.insert(reference).second) << "one reference per name and class";
            EXPECT_EQ(reference->GetResource(), nullptr) << reference->GetKeptName() << ": nothing of that name exists yet";
        }
    }
    // The railgun's and the Mk4's, like the grenades', are the classes' own: what their weapons
    // draw with is what the table named at start-up.
    EXPECT_EQ(all[5].references[0], &AIWeaponMoritiaMk4::GetVentResources()[0]);
    EXPECT_EQ(all[6].references[5], &AIWeaponRailgun::GetBeamLooks()[5]);
    EXPECT_EQ(all[6].references[5]->GetKeptName(), "Simple3DResource_RailGunMuzzleFlash");

    const std::vector<const ResourceBasePtr*>& mk2 = all[3].references;
    const std::vector<const ResourceBasePtr*>& mk4 = all[4].references;
    // Each grenade class holds its own references under the same names.
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(mk2[i]->GetKeptName(), mk4[i]->GetKeptName());
    // Made again, the same references: they are the program's, made once.
    EXPECT_EQ(NameStartUpWeaponReferences()[3].references, mk2);

    auto* control = new ResourceParticleNuclearBlastControl;
    control->SetName("NB_Resource_BasicExplosion_Control");
    EXPECT_EQ(mk2[0]->GetResource(), control);
    EXPECT_EQ(mk4[0]->GetResource(), control) << "both grenades' references hold the one resource";
    EXPECT_EQ(mk2[0]->GetKeptName(), "NB_Resource_BasicExplosion_Control");
    delete control;
    // Its resource gone, it waits under its name again.
    EXPECT_EQ(mk2[0]->GetResource(), nullptr);
    EXPECT_EQ(mk2[0]->GetKeptName(), "NB_Resource_BasicExplosion_Control");
}

TEST(WeaponRegistrationsTest, TheMissilesCoreRecordStartsZeroFilledAndThePetalCornersAtTheirScale) {
    // Nothing in this program has loaded the missile's class data yet.
    ASSERT_EQ(AIMissileMissile::GetClassUsers(), 0);
    const DamageInfo& core = AIMissileMissile::GetCoreDamage();
    for (float intensity : core.m_Intensity) EXPECT_EQ(intensity, 0.0f);
    EXPECT_EQ(core.m_Normal.y, 0.0f);
    EXPECT_EQ(core.m_fDamage, 0.0f);
    EXPECT_EQ(core.m_pAggressor, nullptr);
    // The class data's tuning fills it: pierce hard 5000 by default, facing up.
    MissileTuning tuning;
    AIMissileMissile::SetTuning(tuning);
    EXPECT_EQ(core.m_Intensity[DAMAGETYPE_PIERCEHARD], 5000.0f);
    EXPECT_EQ(core.m_Intensity[DAMAGETYPE_BLAST], 0.0f);
    EXPECT_EQ(core.m_Normal.y, 1.0f);

    const std::array<Vec3, 4>& corners = AIWeaponRailgun::GetPetalCorners();
    const Vec3 expected[4] = {{0.2f, 0.8f, 0.0f}, {-0.2f, 0.8f, 0.0f}, {0.2f, 0.0f, 0.0f}, {-0.2f, 0.0f, 0.0f}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(corners[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(corners[i].y, expected[i].y);
        EXPECT_EQ(corners[i].z, 0.0f);
    }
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

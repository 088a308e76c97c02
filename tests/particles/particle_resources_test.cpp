// The particle resources of the blast cloud, cloud, contrail, blood, bullet-hit and animated-box
// families: what every class shares (builder, key, defaults kept through both reads, type
// references counted once and let go once), then each family's own reading.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/TextObjectReader.h"
#include "packages/ScriptLoader.h"
#include "particles/resources/EffectResourceCounters.h"
#include "particles/resources/ResourceParticleAnimatedOABB.h"
#include "particles/resources/ResourceParticleBlastCloud.h"
#include "particles/resources/ResourceParticleBlood.h"
#include "particles/resources/ResourceParticleBulletHit.h"
#include "particles/resources/ResourceParticleConTrail.h"
#include "particles/resources/ResourceParticleElectricFence.h"
#include "particles/resources/ResourceParticleFireflySpray.h"
#include "particles/resources/ResourceParticlePlasmaSplash.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/systems/ParticleSystemAnimatedOABB.h"
#include "particles/systems/ParticleSystemBloodSpurt.h"
#include "particles/systems/ParticleSystemElectricFence.h"
#include "resources/ResourceManager.h"
// The tanker's spray and the hit on an armoured bug.
#include "particles/resources/ResourceParticleTankerSpray.h"
#include "particles/resources/ResourceParticleWarriorBulletHit.h"

namespace {

// The tests work on process-wide state: objects read from script text are entered in the registry
// under their "__GUID" name and looked up there again. A name used by two tests would therefore
// meet whatever the first one left, which is why names here are distinct or the object is deleted
// by hand at the end of its use.
class ParticleResourcesTest : public ::testing::Test {
protected:
    // The registry is one instance for the whole process, so a phase set by an earlier test would
    // still hold here; the reads and writes below expect the running phase.
    void SetUp() override { ObjectRegistry::Instance().SetPhase(PHASE_RUNNING); }
    // Resources that a test read and did not delete itself are left to this call. Tests that
    // compare counts after destruction delete their object directly instead.
    void TearDown() override {
        DestroyTuningAndResources();
    }
    // Takes script text through the two steps a load needs: parsing makes the objects and lists
    // them, then reflection carries their properties into members. Text that does not parse is
    // reported without ending the test, so callers still check that the object they look up
    // exists.
    static void Read(const std::string& text) {
        // Emptied first so that the reflection below meets just the objects of this text, not
        // leftovers of an earlier load.
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("particles.resources", text));
        ReflectLoadedObjects(false);
        // Empties the list, not the registry: the objects live on and are found by name
        // afterwards.
        LoadedObjectList().clear();
    }
    template <class T>
    static T* Find(const std::string& name) {
        // Null has two causes that look alike here: no object has the name, or the one that has it
        // is of another class. Tests that need the object assert on the result before using it.
        return dynamic_cast<T*>(ObjectRegistry::Instance().FindByName(name));
    }
    static ResourceParticleTypeSimple* Type(const std::string& name) { return ResourceParticleTypeSimple::Find(name); }
};

// One row per class: its key, the path of each type reference ("" the top level), and a test of
// the defaults on a read object.
struct ClassRow {
    // Without the "class_" prefix, which the tests add both for the builder's key and for the
    // script text.
    const char* className;
    // What GetKeyName() must return. It does not follow from the class name: one row has
    // "BlastCloud_Resource", another "CloudResource", another its plain class name.
    const char* keyName;
    // One entry for each type reference, so its size is also the number of counts a fully read
    // object holds on the type.
    std::vector<const char*> typeSets;
    // Must return the references in the order of typeSets: the tests pair the two by index,
    // changing the property in set i and then looking at reference i.
    std::function<std::vector<const ParticleTypeRef*>(Abstract*)> types;
    // Returns one bool for the whole row, so a failure names the class through the scoped trace
    // but not the member that differed.
    std::function<bool(Abstract*)> defaults;
};

template <class T>
T& As(Abstract* o) {
    // The object must really be a T. For another class the pointer cast gives null, which is
    // dereferenced here, so a row's functions may only be handed objects of the row's own class.
    return *dynamic_cast<T*>(o);
}

// Two tests walk this table: one with objects it writes itself, one with the resources that the
// sample scripts declare. A new class of these families needs a row here to be covered by both,
// and the second then also requires the scripts to declare it.
const std::vector<ClassRow>& Rows() {
    // Built at the first call and kept, so the references handed out stay valid for the rest of
    // the run.
    static const std::vector<ClassRow> rows = {
        {"ResourceParticleAnimatedOABB", "ResourceParticleAnimatedOABB", {""},
         [](Abstract* o) { return std::vector<const ParticleTypeRef*>{&As<ResourceParticleAnimatedOABB>(o).m_ParticleType}; },
         [](Abstract* o) {
             auto& r = As<ResourceParticleAnimatedOABB>(o);
             // In these colours the top byte is alpha: 0xFFFFFFFF is opaque white and 0x00FFFFFF
             // the same white fully transparent, so by default a particle fades out without
             // changing its hue while it grows from 0 to 1.
             return r.m_StartSize == 0 && r.m_EndSize == 1 && r.m_StartColour == 0xFFFFFFFFu &&
                    r.m_EndColour == 0x00FFFFFFu && r.m_Life == 1 && r.m_Gravity == 0 && r.m_Drag == 0 &&
                    r.m_Rate == 10 && r.m_FireDamageFactor == 0 && r.m_DontDrawProcessDist == 200 && r.m_MaxU == 1;
         }},
        {"ResourceParticleBlastCloud", "BlastCloud_Resource", {"Debris", "Fingers", "Cloud"},
         [](Abstract* o) {
             auto& r = As<ResourceParticleBlastCloud>(o);
             // Debris, fingers, cloud: the same order as the set names of this row.
             return std::vector<const ParticleTypeRef*>{&r.m_DebrisType, &r.m_FingersType, &r.m_CloudType};
         },
         [](Abstract* o) {
             auto& r = As<ResourceParticleBlastCloud>(o);
             // Each of the three nested sets is sampled by a different member, which shows that
             // all of them got their defaults and not just the first.
             return r.m_CloudNum == 16 && r.m_Debris.size == 1 && r.m_Fingers.colour == 0xFFFFFFFFu &&
                    r.m_Cloud.maxV == 1 && r.m_Cloud.minU == 0;
         }},
        {"ResourceParticleBlood", "BloodSpurtResource", {""},
         [](Abstract* o) { return std::vector<const ParticleTypeRef*>{&As<ResourceParticleBlood>(o).m_ParticleType}; },
         [](Abstract* o) {
             auto& r = As<ResourceParticleBlood>(o);
             return r.m_Blob.maxU == 1 && r.m_Spray.maxV == 1 && r.m_Spray.minU == 0;
         }},
        {"ResourceParticleBloodSpurt", "BloodSpurt_Resource", {""},
         [](Abstract* o) { return std::vector<const ParticleTypeRef*>{&As<ResourceParticleBloodSpurt>(o).m_ParticleType}; },
         [](Abstract* o) {
             auto& r = As<ResourceParticleBloodSpurt>(o);
             // The members are floats, so the literal needs its f: 0.1 as a double is a slightly
             // different number and the comparison would fail.
             return r.m_Spurt.launchNum == 10 && r.m_Spray.launchNum == 10 && r.m_Spurt.launchVel == 10 &&
                    r.m_Spray.launchVel == 1 && r.m_Spurt.startSize == 0.1f && r.m_Spray.life == 1 &&
                    r.m_Texture.maxU == 1;
         }},
        {"ResourceParticleBulletHitDebris", "BulletHitDebris_Resource", {""},
         [](Abstract* o) { return std::vector<const ParticleTypeRef*>{&As<ResourceParticleBulletHitDebris>(o).m_ParticleType}; },
         [](Abstract* o) {
             auto& r = As<ResourceParticleBulletHitDebris>(o);
             // The colours are asked for through getters because this class holds them as separate
             // bytes and packs them on demand.
             return r.m_LaunchNum == 1 && r.m_SizeStart == 0.1f && r.m_LaunchVel == 10 && r.m_VelVariance == 10 &&
                    r.GetStartColour() == 0xFFFFFFFFu && r.GetEndColour() == 0xFFFFFFFFu;
         }},
        {"ResourceParticleBulletHitDust", "BulletHitDust_Resource", {""},
         [](Abstract* o) { return std::vector<const ParticleTypeRef*>{&As<ResourceParticleBulletHitDust>(o).m_ParticleType}; },
         [](Abstract* o) { return As<ResourceParticleBulletHitDust>(o).m_MaxV == 1; }},
        {"ResourceParticleCloud", "CloudResource", {""},
         [](Abstract* o) { return std::vector<const ParticleTypeRef*>{&As<ResourceParticleCloud>(o).m_ParticleType}; },
         [](Abstract* o) {
             auto& r = As<ResourceParticleCloud>(o);
             // 0xFFFFAA00 is opaque orange: alpha 255, red 255, green 170, blue 0. It is the one
             // default colour in this table's cloud, trail and box rows that is not white.
             return r.m_BrownianFactor == 0.01f && r.m_DriftSpeed == 1 && r.m_SizeVariant == 0.01f &&
                    r.m_Colour == 0xFFFFAA00u && r.m_MaxU == 1;
         }},
        {"ResourceParticleConTrail", "ConTrail_Resource", {""},
         [](Abstract* o) { return std::vector<const ParticleTypeRef*>{&As<ResourceParticleConTrail>(o).m_ParticleType}; },
         [](Abstract* o) {
             auto& r = As<ResourceParticleConTrail>(o);
             // By default the trail narrows from 0.25 to nothing while its white goes from opaque
             // to transparent.
             return r.m_MaxV == 1 && r.m_StartColour == 0xFFFFFFFFu && r.m_EndColour == 0x00FFFFFFu && r.m_Rate == 10 &&
                    r.m_Life == 1 && r.m_StartWidth == 0.25f && r.m_EndWidth == 0 && r.m_Gravity == 0 &&
                    r.m_Random == 0 && r.m_MinVisibleSpeed == 1 && r.m_MaxVisibleSpeed == 5;
         }},
        {"ResourceParticleElectricFence", "ElectricFence_Resource", {""},
         [](Abstract* o) { return std::vector<const ParticleTypeRef*>{&As<ResourceParticleElectricFence>(o).m_ParticleType}; },
         [](Abstract* o) {
             auto& r = As<ResourceParticleElectricFence>(o);
             // The screen as default target matters beyond this row: a fence whose script gives an
             // unknown target name must end up with the same value.
             return r.m_RenderTarget == PARTICLERENDERTARGET_SCREEN && r.m_MaxU == 1 && r.m_MinV == 0 &&
                    r.m_Length == 0 && r.m_Size == 1 && r.m_Speed == 0 && r.m_SparksPerSec == 1 && r.m_StartRandomizer == 0 && r.m_ArcsPerSpark == 2 &&
                    r.m_SectionsPerArc == 1 && r.m_SectionsVariance == 0 && r.m_ArcLife == 10 &&
                    r.m_TextureAlignAtPostPcent == 20 && r.m_TextureAlignAtEndPcent == 20 &&
                    r.m_UVRandomSpeed == 0.5f && r.m_PosRandomSpeed == 0.5f && r.m_LightRangePost == 15 &&
                    r.m_LightRangeEffect == 30;
         }},
        // The bugs' burning spray: two types, one in each of its "Liquid" and "Flame" sets.
        {"ResourceParticleFireflySpray", "FireflySpray_Resource", {"Liquid", "Flame"},
         [](Abstract* o) {
             auto& r = As<ResourceParticleFireflySpray>(o);
             return std::vector<const ParticleTypeRef*>{&r.m_LiquidType, &r.m_FlameType};
         },
         [](Abstract* o) {
             auto& r = As<ResourceParticleFireflySpray>(o);
             // Liquid and flame mirror each other: the liquid fades in, falls and shrinks to 0,
             // the flame fades out, has gravity -1 and grows from 0 to 1. The -1 of the damage
             // delay and fall-off is no real amount but marks a value to be taken from tuning when
             // it is asked for.
             return r.m_Liquid.launchRate == 100 && r.m_LaunchVel == 10 && r.m_LaunchRand == 1 && r.m_Liquid.life == 1 &&
                    r.m_Liquid.gravity == 1 && r.m_Liquid.endSize == 0 && r.m_Liquid.startColour == 0x00FFFFFFu &&
                    r.m_Liquid.endColour == 0xFFFFFFFFu && r.m_Flame.launchRate == 10 && r.m_Flame.gravity == -1 &&
                    r.m_Flame.startSize == 0 && r.m_Flame.endSize == 1 && r.m_Flame.endColour == 0x00FFFFFFu &&
                    r.m_TimeFactor == 10 && r.m_Spread == 1 && r.m_DamageDelay == -1 && r.m_Falloff == -1 &&
                    !r.m_DistortionOn && r.m_DistortionStartColour == 0x00181800u && r.m_DistortionLifeScale == 0.5f &&
                    r.m_DistortionSizeScale == 2 && r.m_DistortionKickupPcent == 10;
         }},
        // The splash of a plasma bolt: its spray's type in "Particles", its flash's in "Flash".
        {"ResourceParticlePlasmaSplash", "PlasmaSplash_Resource", {"Particles", "Flash"},
         [](Abstract* o) {
             auto& r = As<ResourceParticlePlasmaSplash>(o);
             return std::vector<const ParticleTypeRef*>{&r.m_ParticleType, &r.m_FlashType};
         },
         [](Abstract* o) {
             auto& r = As<ResourceParticlePlasmaSplash>(o);
             // The two collision values are read through getters, the rest straight from the
             // members. The light ends in 0xFF000000, which is black with full alpha, while the
             // particles end in transparent white.
             return r.m_Number == 10 && r.m_VelUp == 10 && r.m_Gravity == 1 && r.m_MinLife == 4.5f &&
                    r.m_Particles.endColour == 0x00FFFFFFu && r.m_LightEndColour == 0xFF000000u &&
                    r.m_LightEndSize == 10 && r.m_MaxMapSize == 16 && r.m_MinMapSize == 2 && r.m_MaxLODRange == 100 &&
                    r.m_Flash.startSize == 10 && r.m_FlashLife == 0.1f && r.GetCollisionHeight() == 10 &&
                    r.GetCollisionSpread() == 1;
         }},
        // The tanker's spray: its liquid fades in, its flame fades out and rises.
        {"ResourceParticleTankerSpray", "TankerSpray_Resource", {"Liquid", "Flame"},
         [](Abstract* o) {
             auto& r = As<ResourceParticleTankerSpray>(o);
             return std::vector<const ParticleTypeRef*>{&r.m_LiquidType, &r.m_FlameType};
         },
         [](Abstract* o) {
             auto& r = As<ResourceParticleTankerSpray>(o);
             return r.m_LiquidMaxU == 1 && r.m_LiquidMaxV == 1 && r.m_LiquidLaunchRate == 100 &&
                    r.m_LiquidLaunchVel == 10 && r.m_LiquidLaunchRand == 1 && r.m_LiquidLife == 1 &&
                    r.m_LiquidGravity == 1 && r.m_LiquidDrag == 1 && r.m_LiquidStartSize == 1 && r.m_LiquidEndSize == 0 &&
                    r.m_LiquidStartColour == 0x00FFFFFFu && r.m_LiquidEndColour == 0xFFFFFFFFu &&
                    r.m_FlameMinU == 0 && r.m_FlameMaxV == 1 && r.m_FlameLaunchRate == 10 && r.m_FlameLife == 1 &&
                    r.m_FlameGravity == -1 && r.m_FlameDrag == 1 && r.m_FlameStartSize == 0 && r.m_FlameEndSize == 1 &&
                    r.m_FlameStartColour == 0xFFFFFFFFu && r.m_FlameEndColour == 0x00FFFFFFu &&
                    r.m_FloorTimeFactor == 10 && r.m_FloorSpread == 1;
         }},
        // The hit on an armoured bug: three whole rectangles.
        {"ResourceParticleWarriorBulletHit", "WarriorBulletHitParticleResource", {""},
         [](Abstract* o) { return std::vector<const ParticleTypeRef*>{&As<ResourceParticleWarriorBulletHit>(o).m_ParticleType}; },
         [](Abstract* o) {
             auto& r = As<ResourceParticleWarriorBulletHit>(o);
             // With no decals named in the text both decal members test false.
             return r.m_ShellPiece.maxU == 1 && r.m_BloodBlob.maxV == 1 && r.m_BloodSpray.minU == 0 &&
                    r.m_BloodSpray.maxU == 1 && !r.m_Decal1 && !r.m_Decal2;
         }},
    };
    return rows;
}

// The object text of a class whose every type reference names `type`.
std::string ObjectText(const ClassRow& row, const std::string& name, const std::string& type) {
    // For the row of the bullet-hit dust this gives a block headed
    // "class_ResourceParticleBulletHitDust:" with the "__GUID" line and one "ParticleType" line
    // inside. Nothing else is set, so every other member must come from its default.
    std::string text = std::string("class_") + row.className + ":\n{\n\t__GUID: { \"" + name + "\" }\n";
    for (const char* set : row.typeSets) {
        // A named set gets a block of its own: "Debris" becomes "Debris:" with the reference one
        // level deeper. The empty string stands for the object's top level, where the reference is
        // written directly.
        if (*set) text += std::string("\t") + set + ":\n\t{\n\t\tParticleType: { \"" + type + "\" }\n\t}\n";
        else text += "\tParticleType: { \"" + type + "\" }\n";
    }
    return text + "}\n";
}

// Gives the property that the scripts fill, not the counted reference inside the resource. Text
// put into it reaches that reference at the next ReadVariables().
PQVariableAbstractRef* TypeVariable(Abstract* object, const char* set) {
    PQVariableSet* s = object->GetVariableSet();
    // A non-empty name must be that of a set the object has, since the result of Find() is used at
    // once; the names come from the class's own row.
    if (*set) s = s->Find(set)->AsSet();
    return s->FindAs<PQVariableAbstractRef>("ParticleType");
}

// Takes each row through a resource's whole life: made from text, read again, written, pointed at
// an object of the wrong class, emptied, pointed back and deleted. The type's count is compared
// after each change, so a count taken twice or not given back shows at the step that caused it.
TEST_F(ParticleResourcesTest, EveryClassFollowsThePattern) {
    // The second object is there to be the wrong answer: its name exists in the registry, but it
    // is no render type.
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Ash\" }\n}\n"
         "class_ResourceParticleBulletHitDust:\n{\n\t__GUID: { \"Dust_NotAType\" }\n}\n");
    ResourceParticleTypeSimple* ash = Type("Type_Ash");
    ASSERT_NE(ash, nullptr);
    for (const ClassRow& row : Rows()) {
        SCOPED_TRACE(row.className);
        Builder* builder = BuilderRegistry::Instance().Find(InternedName(std::string("class_") + row.className));
        ASSERT_NE(builder, nullptr);
        EXPECT_EQ(builder->GetFlag(), 1);

        // Counts are compared with this starting value, not with fixed numbers, so the checks do
        // not depend on whether something else holds the type.
        const int before = ash->GetRefCount();
        // The class name makes the object's name unique, so a row cannot find the object of
        // another row.
        const std::string name = std::string("Res_") + row.className;
        Read(ObjectText(row, name, "Type_Ash"));
        auto* object = dynamic_cast<ResourceObject*>(ObjectRegistry::Instance().FindByName(name));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetKeyName(), row.keyName);
        EXPECT_FALSE(object->IsPreload());
        EXPECT_TRUE(object->IsLoaded());
        // Separate from the loaded flag: this one tells that the properties have reached the
        // members.
        EXPECT_TRUE(object->ArePropertiesRead());
        EXPECT_TRUE(row.defaults(object));  // after both reflection passes
        const size_t n = row.typeSets.size();
        for (const ParticleTypeRef* t : row.types(object)) EXPECT_EQ(t->Get(), ash);
        // One count for each reference, even where they all name the same type: the blast cloud
        // has three sets and must add 3, the blood resource one and must add 1. More would mean
        // that a second reflection pass counted again.
        EXPECT_EQ(ash->GetRefCount(), before + int(n));

        // Another read of the same text, and a write then a read: nothing moves.
        object->ReadVariables();
        object->WriteVariables();
        object->ReadVariables();
        // Reading a name that is already held must not add a count, and taking it anew must not
        // lose one.
        EXPECT_EQ(ash->GetRefCount(), before + int(n));
        EXPECT_TRUE(row.defaults(object));
        // A count on a read resource never loads it (it is loaded already, and has nothing to load).
        object->AddRef();
        EXPECT_FALSE(object->HasLoadFailed());
        object->Release();

        // Another class's object holds nothing and writes "_NULL_"; "_NULL_" lets the type go.
        TypeVariable(object, row.typeSets[0])->FromString("Dust_NotAType", true);
        // Setting the text changed the property alone; the resource lets go of the old type and
        // tries the new name here.
        object->ReadVariables();
        // The name is found, but its object has the wrong class, and the reference ends up empty
        // instead of keeping the type it held before.
        EXPECT_EQ(row.types(object)[0]->Get(), nullptr);
        // Only the first reference was changed. The blast cloud still holds two of its three
        // counts, a class with a single reference none.
        EXPECT_EQ(ash->GetRefCount(), before + int(n) - 1);
        object->WriteVariables();
        // The write replaces the text from what is held, so the name that did not fit is gone from
        // the property as well.
        EXPECT_EQ(TypeVariable(object, row.typeSets[0])->ToString(), "_NULL_");
        for (const char* set : row.typeSets) TypeVariable(object, set)->FromString("_NULL_", true);
        object->ReadVariables();
        EXPECT_EQ(ash->GetRefCount(), before);

        // Destroying the resource gives each count back once.
        for (const char* set : row.typeSets) TypeVariable(object, set)->FromString("Type_Ash", true);
        // The references must hold the type again before the delete, otherwise the check after it
        // would pass without anything having been given back.
        object->ReadVariables();
        EXPECT_EQ(ash->GetRefCount(), before + int(n));
        // Deleted here and not left to the teardown, so that the count can be checked and the next
        // row starts from the same number.
        delete object;
        EXPECT_EQ(ash->GetRefCount(), before);
    }
}

// Scripts may name a type before the object that declares it has been read. The reference then
// stays empty and fills itself when an object of that name appears.
TEST_F(ParticleResourcesTest, ATypeNamedBeforeItIsMadeBindsWhenItAppears) {
    Read("class_ResourceParticleBulletHitDust:\n{\n\t__GUID: { \"Dust_Early\" }\n"
         "\tParticleType: { \"Type_Late\" }\n}\n");
    auto* dust = Find<ResourceParticleBulletHitDust>("Dust_Early");
    ASSERT_NE(dust, nullptr);
    // A missing type is no error of the read: the resource exists and its reference is simply
    // null.
    EXPECT_EQ(dust->m_ParticleType.Get(), nullptr);
    // Just the type is read here. The dust is not in the loaded list any more and is not reflected
    // again, so the binding checked below comes from the type's appearance alone.
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Late\" }\n}\n");
    ASSERT_NE(Type("Type_Late"), nullptr);
    EXPECT_EQ(dust->m_ParticleType.Get(), Type("Type_Late"));
    // Exactly the one count of the waiting reference: binding late must count like binding at
    // once, and making the type must leave no count of its own.
    EXPECT_EQ(Type("Type_Late")->GetRefCount(), 1);
}

// Shared render types matter for drawing, because a run of particles opens a new batch where the
// type changes. Two resources of different classes must therefore get the same pointer, not equal
// copies.
TEST_F(ParticleResourcesTest, TwoResourcesNamingOneTypeDrawWithOneRenderType) {
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Grit\" }\n}\n"
         "class_ResourceParticleBulletHitDust:\n{\n\t__GUID: { \"Dust_Grit\" }\n\tParticleType: { \"Type_Grit\" }\n}\n"
         "class_ResourceParticleAnimatedOABB:\n{\n\t__GUID: { \"Box_Grit\" }\n\tParticleType: { \"Type_Grit\" }\n}\n");
    auto* dust = Find<ResourceParticleBulletHitDust>("Dust_Grit");
    auto* box = Find<ResourceParticleAnimatedOABB>("Box_Grit");
    ASSERT_TRUE(dust && box);
    ParticleTypeSimpleTexture* type = RenderTypeOf(dust->m_ParticleType);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(RenderTypeOf(box->m_ParticleType), type);
    // The blend is changed on the type resource alone; neither the dust nor the box is read again.
    // It takes effect with the ReadVariables() that follows.
    Type("Type_Grit")->GetVariableSet()->Find("DestBlend")->FromString("BLEND_ONE", true);
    Type("Type_Grit")->ReadVariables();
    // Asked for anew through the dust, then through the box, to show that the change reached what
    // both of them draw with.
    EXPECT_EQ(RenderTypeOf(dust->m_ParticleType)->m_DestBlend, uint32_t(BLEND_ONE));
    EXPECT_EQ(RenderTypeOf(box->m_ParticleType)->m_DestBlend, uint32_t(BLEND_ONE));
}

// The number in the text, 2164211744, is larger than the greatest signed 32-bit value, 2147483647.
// A colour with alpha 128 or more therefore shows whether parsing, splitting and packing treat it
// as unsigned.
TEST_F(ParticleResourcesTest, DebrisColoursAreReadIntoBytesAndPackedBackUnsigned) {
    // 0x80FF4020: alpha 128, red 255, green 64, blue 32.
    Read("class_ResourceParticleBulletHitDebris:\n{\n\t__GUID: { \"Debris_Half\" }\n"
         "\tTextureInfo:\n\t{\n\t\tColour_Start: { \"2164211744\" }\n\t}\n"
         "\tLaunchInfo:\n\t{\n\t\tMin_Life: { \"3\" }\n\t\tMax_Life: { \"2\" }\n\t\tLaunchNum: { \"0\" }\n\t}\n}\n");
    auto* debris = Find<ResourceParticleBulletHitDebris>("Debris_Half");
    ASSERT_NE(debris, nullptr);
    EXPECT_EQ(debris->m_StartA, 128);
    EXPECT_EQ(debris->m_StartR, 255);
    EXPECT_EQ(debris->m_StartG, 64);
    EXPECT_EQ(debris->m_StartB, 32);
    EXPECT_EQ(debris->GetEndColour(), 0xFFFFFFFFu);  // left out: opaque white
    // Used as read, reversed lives and no pieces included.
    EXPECT_EQ(debris->m_MinLife, 3.0f);
    EXPECT_EQ(debris->m_MaxLife, 2.0f);
    EXPECT_EQ(debris->m_LaunchNum, 0);
    // Packs the four bytes of each colour back into one property, so the checks below see the
    // round trip and not the text that was read.
    debris->WriteVariables();
    PQVariableSet* texture = debris->GetVariableSet()->Find("TextureInfo")->AsSet();
    // Compared as an unsigned number: with the top bit set, the same 32 bits held in a signed type
    // would be negative.
    EXPECT_EQ(uint32_t(texture->FindAs<PQVariableColour>("Colour_Start")->Get()), 0x80FF4020u);
    EXPECT_EQ(uint32_t(texture->FindAs<PQVariableColour>("Colour_End")->Get()), 0xFFFFFFFFu);
    // Full alpha is the critical case: 255 shifted up by 24 bits does not fit a signed 32-bit
    // integer, yet all 32 bits must come out set.
    EXPECT_EQ(ResourceParticleBulletHitDebris::Pack(255, 255, 255, 255), 0xFFFFFFFFu);
}

// Several nested sets share member names such as "Life" and "Size". A value given in one set must
// reach that set's member only, and what a set leaves out must keep its default, whatever its
// neighbour says.
TEST_F(ParticleResourcesTest, NestedSetsOfOneClassKeepTheirOwnValues) {
    Read("class_ResourceParticleBloodSpurt:\n{\n\t__GUID: { \"Spurt_Kit\" }\n"
         "\tSpurt:\n\t{\n\t\tLaunchNum: { \"0\" }\n\t\tColour: { \"4294901760\" }\n\t}\n"
         "\tSpray:\n\t{\n\t\tLaunchNum: { \"0\" }\n\t\tLife: { \"0\" }\n\t}\n}\n"
         "class_ResourceParticleBlastCloud:\n{\n\t__GUID: { \"Blast_Kit\" }\n"
         "\tCloud:\n\t{\n\t\tNum: { \"0\" }\n\t\tSize: { \"0.5\" }\n\t}\n\tFingers:\n\t{\n\t\tSize: { \"2\" }\n\t}\n}\n");
    auto* spurt = Find<ResourceParticleBloodSpurt>("Spurt_Kit");
    auto* blast = Find<ResourceParticleBlastCloud>("Blast_Kit");
    ASSERT_TRUE(spurt && blast);
    EXPECT_EQ(spurt->m_Spurt.launchNum, 0);
    // 4294901760 is 0xFFFF0000: opaque, full red, no green or blue.
    EXPECT_EQ(spurt->m_Spurt.colour, 0xFFFF0000u);
    // "Life" was given as 0 in the other set. Here it was left out and stays at its default of 1.
    EXPECT_EQ(spurt->m_Spurt.life, 1.0f);
    EXPECT_EQ(spurt->m_Spray.launchNum, 0);
    EXPECT_EQ(spurt->m_Spray.life, 0.0f);
    EXPECT_EQ(spurt->m_Spray.colour, 0xFFFFFFFFu);
    EXPECT_EQ(blast->m_CloudNum, 0);
    EXPECT_EQ(blast->m_Cloud.size, 0.5f);
    EXPECT_EQ(blast->m_Fingers.size, 2.0f);
    // Debris is not mentioned in the text at all, so its size stays 1 between neighbours set to
    // 0.5 and 2.
    EXPECT_EQ(blast->m_Debris.size, 1.0f);
}

// The system looks its resource up by a name that depends on its kind and holds one count on it.
// Changing the kind must release the old one even when the new name leads to nothing usable.
TEST_F(ParticleResourcesTest, AnAnimatedBoxSystemHoldsTheResourceOfItsKindByName) {
    // The smoke name is given to a dust resource on purpose, so that the lookup for kind 1 finds
    // an object of the wrong class.
    Read("class_ResourceParticleAnimatedOABB:\n{\n\t__GUID: { \"AnimatedOABB_Fire_Resource\" }\n}\n"
         "class_ResourceParticleBulletHitDust:\n{\n\t__GUID: { \"AnimatedOABB_Smoke_Resource\" }\n}\n");
    auto* fire = Find<ResourceParticleAnimatedOABB>("AnimatedOABB_Fire_Resource");
    ASSERT_NE(fire, nullptr);
    const int before = fire->GetRefCount();
    // On the heap, so that the delete at the end decides when its count is given back.
    auto* system = new ParticleSystemAnimatedOABB;
    EXPECT_EQ(system->GetResource(), fire);  // a new system is a fire
    EXPECT_EQ(fire->GetRefCount(), before + 1);
    system->SetType(1);  // named by another class: holds nothing
    EXPECT_EQ(system->GetResource(), nullptr);
    // The fire's count went when the kind changed, although nothing took its place.
    EXPECT_EQ(fire->GetRefCount(), before);
    system->SetType(0);
    EXPECT_EQ(system->GetResource(), fire);
    // The system holds the fire again at this point, so its end has a count to return.
    delete system;
    EXPECT_EQ(fire->GetRefCount(), before);
}

// The performance report names each particle resource something holds (a living effect's
// system holds the one it reads), with its counts; a render type, held by every resource that
// names it, and a particle resource nothing holds are not named.
TEST_F(ParticleResourcesTest, TheReportNamesTheHeldParticleResourcesWithTheirCounts) {
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"ParticleType_Orrin\" }\n}\n"
         "class_ResourceParticleConTrail:\n{\n\t__GUID: { \"ConTrail_Resource_Orrin\" }\n"
         "\tParticleType: { \"ParticleType_Orrin\" }\n}\n"
         "class_ResourceParticleCloud:\n{\n\t__GUID: { \"Cloud_Resource_Orrin\" }\n"
         "\tParticleType: { \"ParticleType_Orrin\" }\n}\n"
         "class_ResourceParticleBlood:\n{\n\t__GUID: { \"Blood_Resource_Orrin\" }\n}\n");
    // The lines of this test's resources (others of the process may be held too).
    const auto lines = [] {
        // Cuts the report down to the objects made here. They all have names ending in "_Orrin",
        // which no other test of the file uses.
        std::string text;
        const std::string all = WriteHeldEffectResources();
        for (size_t at = 0, end; at < all.size(); at = end + 1) {
            end = all.find('\n', at);
            const std::string line = all.substr(at, end - at + 1);
            // The colon belongs to the match: it follows the name in a report line, so the suffix
            // is found at the end of a name and not in the middle of a longer one.
            if (line.find("_Orrin:") != std::string::npos) text += line;
        }
        return text;
    };
    ASSERT_NE(Type("ParticleType_Orrin"), nullptr);
    // The trail and the cloud both hold the type, so its absence from the empty report below is
    // due to its kind and not to a count of zero.
    EXPECT_GT(Type("ParticleType_Orrin")->GetRefCount(), 0);
    EXPECT_EQ(lines(), "");

    // Two holders of one resource give one line with the count 2, not two lines.
    ResourcePtr<ResourceParticleConTrail> first("ConTrail_Resource_Orrin"), second("ConTrail_Resource_Orrin");
    ResourcePtr<ResourceParticleCloud> cloud("Cloud_Resource_Orrin");
    // The cloud comes first although it was taken last, so the lines do not follow the order in
    // which the resources were taken. The blood resource, which nothing holds, has no line.
    EXPECT_EQ(lines(), "Effect Cloud_Resource_Orrin: 1\nEffect ConTrail_Resource_Orrin: 2\n");
    second.Release();
    cloud.Release();
    // One of the trail's two holders is left, and the line stays with the count 1; the cloud's
    // line disappeared with its last holder.
    EXPECT_EQ(lines(), "Effect ConTrail_Resource_Orrin: 1\n");
    first.Release();
    EXPECT_EQ(lines(), "");
}

// The fence's effect binds the fence resource by its fixed name when the resource appears and
// draws into the pass its render target names. The render target reads by its name and writes
// back as it was read.
TEST_F(ParticleResourcesTest, TheFenceEffectTakesItsLookFromTheFenceResource) {
    // Made before its resource exists, so that the later binding can be seen on a living effect.
    ParticleSystemElectricFence effect;
    EXPECT_EQ(effect.GetResourceRef().Get(), nullptr);  // none yet
    Read("class_ResourceParticleElectricFence:\n{\n\t__GUID: { \"ElectricFence_Resource\" }\n"
         "\tRender_Target: { \"GLOW\" }\n}\n");
    // Looked up by the system's own constant while the text spells the name out: should the two
    // ever differ, the assertion below fails.
    auto* fence = Find<ResourceParticleElectricFence>(ParticleSystemElectricFence::kResourceName);
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(fence->m_RenderTarget, PARTICLERENDERTARGET_GLOW);
    fence->WriteVariables();
    // The enumeration goes back as its name and not as its number.
    EXPECT_EQ(fence->GetVariableSet()->Find("Render_Target")->ToString(), "GLOW");
    // Nothing was called on the effect in between; its reference was filled by the appearance of
    // the resource.
    EXPECT_EQ(effect.GetResourceRef().Get(), fence);
    // A second effect, made while the resource is there, shows the target carried on into the
    // particles: glow leads to list 4 whatever the blend is.
    ParticleSystemElectricFence made;
    EXPECT_EQ(made.GetTemplate().m_RenderList, 4);  // the glow list

    // A name the enumeration does not have keeps the target as it was.
    Read("class_ResourceParticleElectricFence:\n{\n\t__GUID: { \"Fence_Sparkless\" }\n"
         "\tRender_Target: { \"SPARKLE\" }\n}\n");
    auto* other = Find<ResourceParticleElectricFence>("Fence_Sparkless");
    ASSERT_NE(other, nullptr);
    // The target this object had before the bad name was its default, the screen. The read as a
    // whole still succeeds.
    EXPECT_EQ(other->m_RenderTarget, PARTICLERENDERTARGET_SCREEN);
}

// The counts are held to the range from 0 to kMaxLaunch when a spurt starts. In the last case
// 100000 in "Spurt" gives kMaxLaunch fast droplets and -3 in "Spray" gives no slow ones.
TEST_F(ParticleResourcesTest, ASpurtTakesItsCountsFromTheHumanBloodResourceBoundedAtUse) {
    const struct {
        const char* what;
        const char* text;  // the body of "BloodSpurt_Resource_Human"; null for no such object
        // The name the spurt reports as its source, empty when there was no resource to take
        // counts from.
        const char* resource;
        // fast comes from the "Spurt" set's launch number, slow from that of "Spray".
        int32_t fast, slow;
    } cases[] = {
        {"no resource", nullptr, "", 0, 0},
        {"the defaults", "", "BloodSpurt_Resource_Human", 10, 10},
        {"no particles of either kind", "\tSpurt:\n\t{\n\t\tLaunchNum: { \"0\" }\n\t}\n\tSpray:\n\t{\n\t\tLaunchNum: { \"0\" }\n\t}\n",
         "BloodSpurt_Resource_Human", 0, 0},
        {"counts past the bound and below zero",
         "\tSpurt:\n\t{\n\t\tLaunchNum: { \"100000\" }\n\t}\n\tSpray:\n\t{\n\t\tLaunchNum: { \"-3\" }\n\t}\n",
         "BloodSpurt_Resource_Human", ParticleSystemBloodSpurt::kMaxLaunch, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Null and empty text differ: null reads nothing, so no resource exists, while "" still
        // makes one with nothing but its name and thus the defaults of ten and ten.
        if (c.text)
            Read(std::string("class_ResourceParticleBloodSpurt:\n{\n\t__GUID: { \"BloodSpurt_Resource_Human\" }\n") + c.text +
                 "}\n");
        // The total runs on for the whole process, so only its increase by one says anything about
        // this start.
        const uint64_t before = ParticleSystemBloodSpurt::GetTotalStartCount();
        (new ParticleSystemBloodSpurt)->Start({1, 2, 3}, {0, 1, 0});
        EXPECT_EQ(ParticleSystemBloodSpurt::GetTotalStartCount(), before + 1);
        // A record kept by the class, so the result can be read without holding on to the system
        // that was started.
        const auto& spurt = ParticleSystemBloodSpurt::GetLastSpurt();
        EXPECT_EQ(spurt.resource, c.resource);
        EXPECT_EQ(spurt.fast, c.fast);
        EXPECT_EQ(spurt.slow, c.slow);
        // The next case reads an object of the same name and must find its own counts, not these.
        // In the first case nothing was made, and deleting null does nothing.
        delete Find<ResourceParticleBloodSpurt>("BloodSpurt_Resource_Human");
    }
}

// Holds the shipped sample data to the code: names the systems ask for must exist with the right
// class, and type names given in the scripts must lead to a type. Renaming a resource on one side
// alone fails here.
TEST_F(ParticleResourcesTest, TheSampleScriptsDeclareEachClassUnderTheNamesItsSystemsAskFor) {
    const std::string scripts = std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Scripts/";
    for (const char* file : {"Global_Particles.resources", "global_aivehicles.resources"}) {
        LoadedObjectList().clear();
        // A file that does not load ends the test, as the checks further down would otherwise fail
        // one by one for the same reason.
        ASSERT_TRUE(LoadScriptFile(scripts + file)) << file;
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }
    const struct {
        const char* name;
        const char* className;
    } wanted[] = {
        {"BlastCloud_Resource", "ResourceParticleBlastCloud"},
        {"BloodSpurt_Resource_Human", "ResourceParticleBloodSpurt"},
        {"BulletHitDebris_Resource", "ResourceParticleBulletHitDebris"},
        {"BulletHitDust_Resource", "ResourceParticleBulletHitDust"},
        {"AnimatedOABB_Fire_Resource", "ResourceParticleAnimatedOABB"},
        {"AnimatedOABB_Smoke_Resource", "ResourceParticleAnimatedOABB"},
        {"AnimatedOABB_Electric_Resource", "ResourceParticleAnimatedOABB"},
        {"ConTrail_Resource_Default", "ResourceParticleConTrail"},
        {"ConTrail_Resource_Bomber1", "ResourceParticleConTrail"},
        {"ConTrail_Resource_DropShipGrunt1", "ResourceParticleConTrail"},
        {"ConTrail_Resource_DropShipGrunt2", "ResourceParticleConTrail"},
        {"ElectricFence_Resource", "ResourceParticleElectricFence"},
    };
    for (const auto& w : wanted) {
        Abstract* object = ObjectRegistry::Instance().FindByName(w.name);
        ASSERT_NE(object, nullptr) << w.name;
        // Compares the class key and not a cast, so an object of a derived class would not be
        // accepted either.
        EXPECT_EQ(object->GetClassKey().GetText(), std::string("class_") + w.className) << w.name;
    }
    // Every class of the families is declared, and every type reference the scripts give binds.
    for (const ClassRow& row : Rows()) {
        int declared = 0;
        for (ResourceObject* resource : ResourceManager::Instance().GetResources()) {
            // Scripts declare many kinds of resource; the row's functions may only be given
            // objects of its own class.
            if (resource->GetClassKey().GetText() != std::string("class_") + row.className) continue;
            ++declared;
            PQVariableSet* set = resource->GetVariableSet();
            for (size_t i = 0; i < row.typeSets.size(); ++i) {
                // The empty entry means that the reference lies directly in the object's own set.
                PQVariableSet* holder = *row.typeSets[i] ? set->Find(row.typeSets[i])->AsSet() : set;
                auto* named = holder->FindAs<PQVariableAbstractRef>("ParticleType");
                // A resource may leave its type out, as an empty text or "_NULL_". Only a name
                // that was really given must have bound.
                if (named && !named->ToString().empty() && named->ToString() != "_NULL_") {
                    EXPECT_NE(row.types(resource)[i]->Get(), nullptr) << resource->GetName() << " " << named->ToString();
                }
            }
        }
        // Without this a class missing from the scripts would pass, since the loop above would
        // have had nothing to check.
        EXPECT_GT(declared, 0) << row.className;
    }
}

}  // namespace

// A spray's negative damage values stand for their tuning values, asked for each time so that
// they follow the difficulty; zero and positive values are used as they stand. A new resource
// writes its flames rising and its drops fading in.
TEST_F(ParticleResourcesTest, ASprayTakesMissingDamageFromTuningAndWritesItsDefaults) {
    // The first spray gives no damage values at all. The second gives 0, 2.5 and 7 for three of
    // them and leaves the others to tuning; its 0 shows that zero counts as given.
    Read("class_ResourceParticleFireflySpray:\n{\n\t__GUID: { \"Spray_Bare\" }\n}\n"
         "class_ResourceParticleFireflySpray:\n{\n\t__GUID: { \"Spray_Set\" }\n\tDamage:\n\t{\n"
         "\t\tDamageDelay: { \"0\" }\n\t\tStrengthHeat: { \"2.5\" }\n\t\tFalloff: { \"7\" }\n\t}\n}\n");
    auto* bare = Find<ResourceParticleFireflySpray>("Spray_Bare");
    auto* set = Find<ResourceParticleFireflySpray>("Spray_Set");
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(set, nullptr);
    // Both sprays are read once, before the loop. If they kept the tuning values from then on, the
    // second difficulty would show it.
    for (int difficulty : {1, 3}) {
        SCOPED_TRACE(difficulty);
        // Static so that the provider below can use it without capturing anything. It is assigned
        // in a statement of its own because an initialiser would run in the first round only and
        // leave the difficulty at 1.
        static int s_Difficulty;
        s_Difficulty = difficulty;
        TuningDataManager::SetDifficultyProvider([] { return s_Difficulty; });
        // One strength serves three damages: blast, heat and corrosive all fall back on the same
        // tuning value.
        const float delay = TuningDataManager::Value(560), strength = TuningDataManager::Value(561);
        const float hotspot = TuningDataManager::Value(562), falloff = TuningDataManager::Value(563);
        const struct {
            const char* what;
            float bareValue, setValue;  // what each resource gives
            float tuned, given;         // what it should: the tuning value, the set's own
        } cases[] = {
            {"delay", bare->GetDamageDelay(), set->GetDamageDelay(), delay, 0.0f},
            {"blast", bare->GetStrengthBlast(), set->GetStrengthBlast(), strength, strength},
            {"heat", bare->GetStrengthHeat(), set->GetStrengthHeat(), strength, 2.5f},
            {"corrosive", bare->GetStrengthCorrosive(), set->GetStrengthCorrosive(), strength, strength},
            {"hot spot", bare->GetHotspot(), set->GetHotspot(), hotspot, hotspot},
            {"fall-off", bare->GetFalloff(), set->GetFalloff(), falloff, 7.0f},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(c.bareValue, c.tuned) << c.what;
            EXPECT_EQ(c.setValue, c.given) << c.what;
        }
    }
    // The provider outlives the test unless it is taken away, and the fixture's teardown does not
    // name it.
    TuningDataManager::SetDifficultyProvider(nullptr);

    // Made directly and not from text, so what it writes can come from nothing but its
    // constructor's defaults.
    ResourceParticleFireflySpray fresh;
    // An object that was not read from a script needs its property set made before there is
    // anything to write into.
    fresh.EnsureVariableSet();
    fresh.WriteVariables();
    PQVariableSet* vars = fresh.GetVariableSet();
    EXPECT_EQ(vars->Find("Flame")->AsSet()->Find("Gravity")->ToString(), "-1");
    EXPECT_EQ(PQColour(vars->Find("Liquid")->AsSet()->FindAs<PQVariableColour>("StartColour")->Get()), PQColour(0x00FFFFFFu));
    EXPECT_EQ(PQColour(vars->Find("Liquid")->AsSet()->FindAs<PQVariableColour>("EndColour")->Get()), PQColour(0xFFFFFFFFu));
}

// Every "ParticleType" reference of an object's properties, nested sets included.
void CollectTypeVariables(PQVariableSet& set, std::vector<PQVariableAbstractRef*>& found) {
    // Finds the references by walking the properties, so the test below needs no table of where
    // each class keeps its types.
    for (PQVariable* member : set.GetMembers()) {
        // A set is entered and not tested by its own name, and sets inside it are entered the same
        // way, so the depth does not matter. Found references are added to the caller's vector,
        // which is not cleared.
        if (PQVariableSet* inner = member->AsSet()) CollectTypeVariables(*inner, found);
        else if (auto* type = dynamic_cast<PQVariableAbstractRef*>(member); type && type->GetName() == "ParticleType")
            found.push_back(type);
    }
}

// Puts the whole property tree into one string, so that two states can be compared at once and a
// difference shows in the failure text.
std::string PropertiesText(Abstract& object) {
    std::ostringstream out;
    object.GetVariableSet()->WriteText(out, 0);
    return out.str();
}

// The 33 particle-resource builders, in the order the game registers them: each is found under
// "class_" and its class's name, with flag 0 for the type resource and 1 for the others, and
// makes an object of its class that follows the pattern (no preload, loaded from its first read,
// its text unchanged by a write and a read, each type it names held once and given back when it
// goes). Two keep apart: the system descriptor stays to be preloaded and leaves its loaded flag
// alone, and a type resource counts as loaded only with a texture (this one names none). The
// classes' own defaults are tested with each class.
TEST_F(ParticleResourcesTest, TheThirtyThreeBuildersEachMakeAResourceOfThePattern) {
    static const char* const kClasses[] = {
        "ResourceParticleAnimatedOABB",       "ResourceParticleBlastCloud",         "ResourceParticleBlood",
        "ResourceParticleBloodSpurt",         "ResourceParticleBulletHitDebris",    "ResourceParticleBulletHitDust",
        "ResourceParticleCloud",              "ResourceParticleConTrail",           "ResourceParticleDust",
        "ResourceParticleDustEx",             "ResourceParticleDustRing",           "ResourceParticleDustStorm",
        "ResourceParticleElectricFence",      "ResourceParticleExplosion",          "ResourceParticleFireflySpray",
        "ResourceParticleFlare",              "ResourceParticleGeneric",            "ResourceParticleMoritiaMk4HitFlash",
        "ResourceParticleMoritiaMk4Vent",     "ResourceParticleMoritiaMuzzleFlash", "ResourceParticleMuzzleFlash",
        "ResourceParticleNapalm",             "ResourceParticleNuclearBlast",       "ResourceParticleNuclearBlastControl",
        "ResourceParticlePlasmaSplash",       "ResourceParticleShimmer",            "ResourceParticleSimple3D",
        "ResourceParticleSmokeTrail",         "ResourceParticleSystemDescriptor",   "ResourceParticleTankerSpray",
        "ResourceParticleTracerFire",         "ResourceParticleTypeSimple",         "ResourceParticleWarriorBulletHit",
    };
    // Keeps the list at the number the test is named for: adding or removing a class stops the
    // build until the count is changed too.
    static_assert(std::size(kClasses) == 33);
    Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Cinder\" }\n}\n");
    ResourceParticleTypeSimple* cinder = Type("Type_Cinder");
    ASSERT_NE(cinder, nullptr);
    int typed = 0;
    for (const char* className : kClasses) {
        SCOPED_TRACE(className);
        const std::string key = std::string("class_") + className;
        Builder* builder = BuilderRegistry::Instance().Find(InternedName(key));
        ASSERT_NE(builder, nullptr);
        // The type resource is the single exception with flag 0.
        EXPECT_EQ(builder->GetFlag(), std::string(className) == "ResourceParticleTypeSimple" ? 0 : 1);

        const std::string name = std::string("All_") + className;
        // Just a name and no properties, so everything the object writes later is its class's
        // default.
        Read(key + ":\n{\n\t__GUID: { \"" + name + "\" }\n}\n");
        auto* object = dynamic_cast<ResourceObject*>(ObjectRegistry::Instance().FindByName(name));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassKey(), InternedName(key));
        EXPECT_FALSE(object->GetKeyName().empty());
        const bool descriptor = std::string(className) == "ResourceParticleSystemDescriptor";
        const bool type = std::string(className) == "ResourceParticleTypeSimple";
        EXPECT_EQ(object->IsPreload(), descriptor);
        EXPECT_EQ(object->IsLoaded(), !descriptor && !type);
        EXPECT_EQ(object->ArePropertiesRead(), !descriptor);
        object->WriteVariables();
        // The reference text is taken after a first write, so it already has the form that writing
        // gives. The read and write that follow must reproduce it exactly; a value rounded or
        // clamped on the way would differ.
        const std::string written = PropertiesText(*object);
        object->ReadVariables();
        object->WriteVariables();
        EXPECT_EQ(PropertiesText(*object), written);

        std::vector<PQVariableAbstractRef*> types;
        CollectTypeVariables(*object->GetVariableSet(), types);
        // Adds 1 for a class with at least one type reference, however many it has.
        typed += !types.empty();
        const int before = cinder->GetRefCount();
        for (PQVariableAbstractRef* type : types) type->FromString("Type_Cinder", true);
        object->ReadVariables();
        // As many counts as references: the plasma splash has two and adds 2, a class without
        // references adds none and passes trivially.
        EXPECT_EQ(cinder->GetRefCount(), before + int(types.size()));
        delete object;
        EXPECT_EQ(cinder->GetRefCount(), before);
    }
    // Not a table of empty rows: most classes name render types.
    EXPECT_GT(typed, 20);
}

// A spurt tuned by the default human blood resource, launched along a unit direction: ten fast
// droplets, the k-th at (k / 20 + 1/2) of the launch speed 10 (5.5 to 10 along the way, give or
// take the half of "Random" 1 before the scale), and ten slow ones about speed 1, all 0.1 wide.
TEST_F(ParticleResourcesTest, ASpurtOfTheDefaultResourceThrowsTenFastAndTenSlowDroplets) {
    // The text sets nothing but the name, so the numbers expected below are the resource's
    // defaults: launch numbers of 10, speeds of 10 and 1, sizes of 0.1.
    Read("class_ResourceParticleBloodSpurt:\n{\n\t__GUID: { \"BloodSpurt_Resource_Human\" }\n}\n");
    auto* spurt = new ParticleSystemBloodSpurt;
    // The direction is straight up, so the y component of a droplet's velocity can be compared
    // with the launch speed directly.
    spurt->Launch({0, 5, 0}, {0, 1, 0});
    const auto& fast = spurt->GetSpurt();
    const auto& slow = spurt->GetSpray();
    ASSERT_EQ(fast.GetLiveCount(), 10u);
    ASSERT_EQ(slow.GetLiveCount(), 10u);
    int k = 0;
    // Live particles lie from the first live index to the end of the store, so the loop meets ten,
    // as asserted above.
    for (size_t i = fast.GetFirstLive(); i < fast.GetSize(); ++i) {
        // k is raised before its use and runs from 1 to 10: the first droplet has the scale 0.55,
        // the last 1.0.
        const float scale = float(++k) / 20.0f + 0.5f;
        // Dividing by the scale undoes it and leaves 10 plus or minus 0.5 for every droplet. For
        // the first one that allows speeds from 5.225 to 5.775; the extra 0.0001 takes up float
        // rounding.
        EXPECT_NEAR(fast[i].m_Velocity.y / scale, 10.0f, 0.5f + 1e-4f) << k;
        EXPECT_FLOAT_EQ(fast[i].m_Width, 0.1f);
    }
    for (size_t i = slow.GetFirstLive(); i < slow.GetSize(); ++i) {
        // The slow droplets have no scale by index: each lies between 0.5 and 1.5, whichever place
        // it has.
        EXPECT_NEAR(slow[i].m_Velocity.y, 1.0f, 0.5f + 1e-4f);
        EXPECT_FLOAT_EQ(slow[i].m_Width, 0.1f);
    }
    // The system goes before the resource it was tuned by. The resource is then removed by hand,
    // since its name is the one spurts look for.
    delete spurt;
    delete Find<ResourceParticleBloodSpurt>("BloodSpurt_Resource_Human");
}

// The effect resources as one family: each class is made by its builder, becomes its class's
// current instance and takes its names; its properties follow the base's in a fixed order, its
// references re-point only when their names change, and its colours convert by one rule. Then
// what the player's, the flare's, the grenade's and the weapons' resources add to it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include "audio/ResourceSoundRandomised.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObject.h"
#include "particles/effects/EffectResource.h"
#include "particles/effects/ResourceObjectSFXBabyPlasma.h"
#include "particles/effects/ResourceObjectSFXElectricFence.h"
#include "particles/effects/ResourceObjectSFXFlyingVehicle.h"
#include "particles/effects/ResourceObjectSFXGroundBug.h"
#include "particles/effects/ResourceObjectSFXGruntDropship.h"
#include "particles/effects/ResourceObjectSFXHopperRippler.h"
#include "particles/effects/ResourceObjectSFXPlasma.h"
#include "particles/effects/ResourceObjectSFXRhino.h"
#include "particles/effects/ResourceObjectSFXWarrior.h"
#include "particles/effects/ResourceObjectSFXFireball.h"
#include "particles/effects/ResourceObjectSFXHandGrenade.h"
#include "particles/effects/ResourceObjectSFXHuman.h"
#include "particles/effects/ResourceObjectSFXMissile.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Carbine.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Grenade.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Shotgun.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Zoom.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk4.h"
#include "particles/effects/ResourceObjectSFXPlayer.h"
#include "particles/effects/ResourceObjectSFXProjectileFlare.h"
#include "particles/effects/ResourceObjectSFXRailGun.h"
#include "particles/effects/ResourceObjectSFXRocket.h"
#include "particles/effects/ResourceObjectSFXShotgun.h"
#include "particles/effects/ResourceObjectSFXStaticGunDouble.h"
#include "tests/models/ModelsSupport.h"

namespace {

using namespace models_test;

// An object of no class of the family, to hold a name or a package.
class EffectBystander : public GameObject {
    PQ_DECLARE_CLASS(EffectBystander)
};

// The scripts below make quiet sounds by name.
PQ_REGISTER_BUILDER(QuietSound);

// A resource with nothing of its own: what the family's classes declare before their own.
class PlainResource : public ResourceObject {
    PQ_DECLARE_CLASS(PlainResource)
public:
    void Load() override {}
    void Unload() override {}
};

// The helpers reduce a property set to the ordered list of its member names, so one vector
// comparison catches a missing, extra or swapped property. The tests depend on that order, not
// merely on which names are present.
class EffectResourcesTest : public ModelsTest {
protected:
    // The names of a set's members, in order.
    static std::vector<std::string> Members(const PQVariableSet* set) {
        std::vector<std::string> names;
        // A null set gives an empty list. A nested set that FindAs does not find therefore fails
        // the comparison with its expected names instead of crashing the test.
        if (set)
            for (const PQVariable* member : set->GetMembers()) names.push_back(member->GetName());
        return names;
    }
    // The base list is taken by value, so the caller's copy stays as it was and can be extended
    // afresh for the next class.
    static std::vector<std::string> With(std::vector<std::string> base,
                                         const std::vector<std::string>& own) {
        base.insert(base.end(), own.begin(), own.end());
        return base;
    }
    // What a plain resource declares before any class of the family adds its own.
    static std::vector<std::string> BaseMembers() {
        // The base's names are read from a live object at run time rather than written out here. A
        // property added to the base then shifts both sides of the comparison, and the per-class
        // lists need no edit.
        PlainResource probe;
        probe.DeclareVariables();
        return Members(probe.GetVariableSet());
    }
    // DeclareVariables (or a write that declares) must have run on the object first, as the set is
    // dereferenced here. Callers also use the result without a check, so the name must be that of
    // a declared reference.
    static PQVariableAbstractRef* Ref(Abstract& object, const char* name) {
        return object.GetVariableSet()->FindAs<PQVariableAbstractRef>(name);
    }
};

// One row of expected values for a class. The class name stands without the "class_" prefix that
// its registry key carries; the other three strings are what a freshly built object must report as
// its key name, package and object name.
struct ClassRow {
    const char* className;
    const char* keyName;
    const char* package;
    const char* objectName;
    // Instances are held per class, behind a static function of each class, so the row carries a
    // callable that brings them to one common pointer type.
    std::function<Abstract*()> current;
};

// Turns a class's static GetInstance into a callable of one type for the table. The lookup happens
// when the callable is run, not when the table is built, so the same row can report null, then an
// object, then null again.
template <class T>
std::function<Abstract*()> Current() {
    return [] { return T::GetInstance(); };
}

// The names are spelled out because they can't be derived from the class name. Firefly's package
// drops the "Hopper", the bomber's object name has "Global_AI" inside it, some packages are in
// lower case, and DropshipGrunt and GruntDropship share the package "Global_AIDropship".
const std::vector<ClassRow>& Classes() {
    // The table is a function-local static, built on the first call and shared by later ones. Rows
    // hold plain character pointers, which is fine for string literals because they live as long
    // as the program.
    static const std::vector<ClassRow> rows = {
        {"ResourceObjectSFXElectricFence", "ResourceSFXElectricFence", "global_aielectricfence",
         "AIResourceObjectSFXElectricFence", Current<ResourceObjectSFXElectricFence>()},
        {"ResourceObjectSFXFireball", "ResourceSFXFireball", "global_aifireballsfx",
         "AIResourceObjectSFXFireball", Current<ResourceObjectSFXFireball>()},
        {"ResourceObjectSFXHandGrenade", "ResourceSFXHandGrenade", "Global_AIHandGrenade",
         "AIResourceObjectSFXHandGrenade", Current<ResourceObjectSFXHandGrenade>()},
        {"ResourceObjectSFXHuman", "ResourceSFXHuman", "Global_AIGrunt", "AIResourceObjectSFXHuman",
         Current<ResourceObjectSFXHuman>()},
        {"ResourceObjectSFXMissile", "ResourceSFXMissile", "Global_AIMissile",
         "AIResourceObjectSFXMissile", Current<ResourceObjectSFXMissile>()},
        {"ResourceObjectSFXMoritiaMk2Carbine", "ResourceSFXMoritiaMk2Carbine",
         "Global_AIMoritiaMk2Carbine", "AIResourceObjectSFXMoritiaMk2Carbine",
         Current<ResourceObjectSFXMoritiaMk2Carbine>()},
        {"ResourceObjectSFXMoritiaMk2Grenade", "ResourceSFXMoritiaMk2Grenade",
         "Global_AIMoritiaMk2Grenade", "AIResourceObjectSFXMoritiaMk2Grenade",
         Current<ResourceObjectSFXMoritiaMk2Grenade>()},
        {"ResourceObjectSFXMoritiaMk2Shotgun", "ResourceSFXMoritiaMk2Shotgun",
         "Global_AIMoritiaMk2Shotgun", "AIResourceObjectSFXMoritiaMk2Shotgun",
         Current<ResourceObjectSFXMoritiaMk2Shotgun>()},
        {"ResourceObjectSFXMoritiaMk2Zoom", "ResourceSFXMoritiaMk2Zoom", "Global_AIMoritiaMk2Zoom",
         "AIResourceObjectSFXMoritiaMk2Zoom", Current<ResourceObjectSFXMoritiaMk2Zoom>()},
        {"ResourceObjectSFXMoritiaMk4", "ResourceSFXMoritiaMk4", "Global_AIMoritiaMk4",
         "AIResourceObjectSFXMoritiaMk4", Current<ResourceObjectSFXMoritiaMk4>()},
        {"ResourceObjectSFXPlayer", "ResourceSFXPlayer", "Global_AIPlayer",
         "AIResourceObjectSFXPlayer", Current<ResourceObjectSFXPlayer>()},
        {"ResourceObjectSFXProjectileFlare", "ResourceSFXProjectileFlare",
         "global_aiProjectileFlare", "AIResourceObjectSFXProjectileFlare",
         Current<ResourceObjectSFXProjectileFlare>()},
        {"ResourceObjectSFXRailGun", "ResourceSFXRailGun", "Global_AIRailGun",
         "AIResourceObjectSFXRailGun", Current<ResourceObjectSFXRailGun>()},
        {"ResourceObjectSFXRocket", "ResourceSFXRocket", "Global_AIRocket",
         "AIResourceObjectSFXRocket", Current<ResourceObjectSFXRocket>()},
        {"ResourceObjectSFXShotgun", "ResourceSFXShotgun", "Global_AIShotgun",
         "AIResourceObjectSFXShotgun", Current<ResourceObjectSFXShotgun>()},
        {"ResourceObjectSFXStaticGunDouble", "ResourceSFXStaticGunDouble",
         "Global_AIStaticGunDouble", "AIResourceObjectSFXStaticGunDouble",
         Current<ResourceObjectSFXStaticGunDouble>()},
        {"ResourceObjectSFXBabyPlasma", "ResourceSFXBabyPlasma", "Global_AIBabyPlasma", "AIResourceObjectSFXBabyPlasma",
         Current<ResourceObjectSFXBabyPlasma>()},
        {"ResourceObjectSFXBlaster", "ResourceSFXBlaster", "Global_AIBlaster", "AIResourceObjectSFXBlaster",
         Current<ResourceObjectSFXBlaster>()},
        {"ResourceObjectSFXBomber", "ResourceSFXBomber", "Global_AIBomber", "AIResourceObjectSFXGlobal_AIBomber",
         Current<ResourceObjectSFXBomber>()},
        {"ResourceObjectSFXChariot", "ResourceSFXChariot", "Global_AIChariot", "AIResourceObjectSFXChariot",
         Current<ResourceObjectSFXChariot>()},
        {"ResourceObjectSFXCliffMite", "ResourceSFXCliffMite", "Global_AICliffMite", "AIResourceObjectSFXCliffMite",
         Current<ResourceObjectSFXCliffMite>()},
        {"ResourceObjectSFXDropshipCargo", "ResourceSFXDropshipCargo", "Global_AIDropshipCargo", "AIResourceObjectSFXGlobal_AIDropshipCargo",
         Current<ResourceObjectSFXDropshipCargo>()},
        {"ResourceObjectSFXDropshipGrunt", "ResourceSFXDropshipGrunt", "Global_AIDropship", "AIResourceObjectSFXGlobal_AIDropshipGrunt",
         Current<ResourceObjectSFXDropshipGrunt>()},
        {"ResourceObjectSFXDropshipMarauder", "ResourceSFXDropshipMarauder", "Global_AIDropshipMarauder", "AIResourceObjectSFXGlobal_AIDropshipMarauder",
         Current<ResourceObjectSFXDropshipMarauder>()},
        {"ResourceObjectSFXGruntDropship", "ResourceSFXGruntDropship", "Global_AIDropship", "AIResourceObjectSFXGlobal_AIDropship",
         Current<ResourceObjectSFXGruntDropship>()},
        {"ResourceObjectSFXHopper", "ResourceSFXHopper", "Global_AIHopper", "AIResourceObjectSFXHopper",
         Current<ResourceObjectSFXHopper>()},
        {"ResourceObjectSFXHopperFirefly", "ResourceSFXHopperFirefly", "Global_AIFirefly", "AIResourceObjectSFXHopperFirefly",
         Current<ResourceObjectSFXHopperFirefly>()},
        {"ResourceObjectSFXHopperRippler", "ResourceSFXHopperRippler", "Global_AIRippler", "AIResourceObjectSFXHopperRippler",
         Current<ResourceObjectSFXHopperRippler>()},
        {"ResourceObjectSFXMissileBomberBomb", "ResourceSFXMissileBomberBomb", "Global_AIMissileBomberBomb", "AIResourceObjectSFXGlobal_AIMissileBomberBomb",
         Current<ResourceObjectSFXMissileBomberBomb>()},
        {"ResourceObjectSFXPlasma", "ResourceSFXPlasma", "global_aiplasmabolt", "AIResourceObjectSFXPlasma",
         Current<ResourceObjectSFXPlasma>()},
        {"ResourceObjectSFXRhino", "ResourceSFXRhino", "Global_AIRhino", "AIResourceObjectSFXRhino",
         Current<ResourceObjectSFXRhino>()},
        {"ResourceObjectSFXSentinel", "ResourceSFXSentinel", "Global_AISentinel", "AIResourceObjectSFXSentinel",
         Current<ResourceObjectSFXSentinel>()},
        {"ResourceObjectSFXTanker", "ResourceSFXTanker", "Global_AITanker", "AIResourceObjectSFXTanker",
         Current<ResourceObjectSFXTanker>()},
        {"ResourceObjectSFXTankerBaby", "ResourceSFXTankerBaby", "Global_AITankerBaby", "AIResourceObjectSFXTankerBaby",
         Current<ResourceObjectSFXTankerBaby>()},
        {"ResourceObjectSFXTiger", "ResourceSFXTiger", "Global_AITiger", "AIResourceObjectSFXTiger",
         Current<ResourceObjectSFXTiger>()},
        {"ResourceObjectSFXTigerShard", "ResourceSFXTigerShard", "Global_AITigerShard", "AIResourceObjectSFXTigerShard",
         Current<ResourceObjectSFXTigerShard>()},
        {"ResourceObjectSFXTigerSpit", "ResourceSFXTigerSpit", "Global_AITigerSpit", "AIResourceObjectSFXTigerSpit",
         Current<ResourceObjectSFXTigerSpit>()},
        {"ResourceObjectSFXWarrior", "ResourceSFXWarrior", "Global_AIWarrior", "AIResourceObjectSFXWarrior",
         Current<ResourceObjectSFXWarrior>()},
        {"ResourceObjectSFXWarriorRoyal", "ResourceSFXWarriorRoyal", "Global_AIWarriorRoyal", "AIResourceObjectSFXWarriorRoyal",
         Current<ResourceObjectSFXWarriorRoyal>()},
        {"ResourceObjectSFXWarriorRoyalX", "ResourceSFXWarriorRoyalX", "Global_AIWarriorRoyalX", "AIResourceObjectSFXWarriorRoyalX",
         Current<ResourceObjectSFXWarriorRoyalX>()},
    };
    return rows;
}

// The cast to unsigned char is needed because std::tolower has undefined behaviour for negative
// values other than EOF, which a plain char can hold where it is signed.
std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Each row goes through two lives: one object made with its default name free, then one made while
// a bystander holds that name. Both are deleted within the pass, so the next row starts with no
// current instance from this one.
TEST_F(EffectResourcesTest, EachClassIsBuiltByItsKeyAndTakesItsNamesAsTheCurrentInstance) {
    for (const ClassRow& row : Classes()) {
        SCOPED_TRACE(row.className);
        // The registry is keyed by "class_" plus the class name, for example
        // "class_ResourceObjectSFXShotgun". The assertion that follows ends the whole test on a
        // missing builder, since nothing after it could run.
        Builder* builder =
            BuilderRegistry::Instance().Find(InternedName(std::string("class_") + row.className));
        ASSERT_NE(builder, nullptr);
        EXPECT_EQ(builder->GetFlag(), 0);
        Abstract* made = builder->Create();
        // The cast gives null both when the builder made nothing and when it made an object
        // outside the family, so one assertion covers the two cases.
        auto* resource = dynamic_cast<ResourceObject*>(made);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->GetClassKey().GetText(), std::string("class_") + row.className);
        // Construction alone must set the current instance: nothing has been loaded or declared at
        // this point. The comparison is by address, so an older object of the same class would not
        // pass.
        EXPECT_EQ(row.current(), made);
        EXPECT_EQ(resource->GetKeyName(), row.keyName);
        EXPECT_EQ(resource->GetName(), row.objectName);
        // The package is found case-blind: another object naming it in other letters joins it.
        EffectBystander other;
        // The package name is put into capitals to differ from the spelling in the row:
        // "global_aiplasmabolt" becomes "GLOBAL_AIPLASMABOLT". Comparing the package pointers
        // below then shows that no second package was made for the new spelling.
        std::string shouted = row.package;
        for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
        other.SetPackageByName(shouted);
        EXPECT_EQ(other.GetPackage(), resource->GetPackage());
        // Both sides are lowered because the test fixes the package's name but not the letter case
        // in which it is kept. Two rows share a package, and the lookup ignores case.
        EXPECT_EQ(Lower(resource->GetPackageName()), Lower(row.package));
        // Nothing to load: the state stays as it was, the compiled form needs nothing.
        const bool loaded = resource->IsLoaded();
        // The calls are made in a pair and the state is compared with the one saved before them,
        // so the test does not assume whether a new object counts as loaded.
        resource->Load();
        resource->Unload();
        EXPECT_EQ(resource->IsLoaded(), loaded);
        EXPECT_TRUE(resource->LoadCompiled());
        delete made;
        // The destructor has to clear the current instance. If it did not, this would return a
        // pointer to the deleted object.
        EXPECT_EQ(row.current(), nullptr);

        // A default name already taken is left alone; the object is still made and current.
        EffectBystander holder;
        // This must come after the delete above, because until then the default name belonged to
        // the first object. The assertion makes sure the bystander really holds the name;
        // otherwise the check on the second object would prove nothing.
        ASSERT_TRUE(holder.SetName(row.objectName));
        // The second object is made by key in one call, where the first used Find and then Create,
        // so both ways of reaching the builder are exercised.
        Abstract* second = BuilderRegistry::Instance().CreateByName(
            InternedName(std::string("class_") + row.className));
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second->GetName(), row.objectName);
        // Failing to get its default name must not stop the object from becoming current. The two
        // steps are independent for these classes.
        EXPECT_EQ(row.current(), second);
        delete second;
    }
}

// An unknown key gives null from the lookup and from the creation alike, so callers that take
// class names from data have to test the result.
TEST_F(EffectResourcesTest, TheFlyingVehiclesSharedBaseHasNoBuilder) {
    // The key has the same "class_" form that succeeds for the rows of the table, so a null answer
    // means that the class has no builder and not that the key was written differently.
    const InternedName key("class_ResourceObjectSFXFlyingVehicle");
    EXPECT_EQ(BuilderRegistry::Instance().Find(key), nullptr);
    EXPECT_EQ(BuilderRegistry::Instance().CreateByName(key), nullptr);
}

// Two rules are fixed here. For the shotgun the latest object made becomes current, while for the
// human the first one stays. In both cases the destructor clears the current instance without
// regard to which object is being destroyed.
TEST_F(EffectResourcesTest, DestroyingAnyInstanceClearsTheCurrentOneAndTheSoldiersKeepTheirFirst) {
    auto* first = new ResourceObjectSFXShotgun;
    auto* second = new ResourceObjectSFXShotgun;
    EXPECT_EQ(ResourceObjectSFXShotgun::GetInstance(), second);
    // The object deleted here is not the current one; the second is. The current instance still
    // becomes null, and the second object lives on without being reachable through GetInstance
    // until it is deleted below.
    delete first;
    EXPECT_EQ(ResourceObjectSFXShotgun::GetInstance(), nullptr);
    delete second;

    // The human resource takes its key name, package and object name only when no instance is
    // current. The second object therefore keeps an empty key name and whatever its base classes
    // set.
    auto* firstHuman = new ResourceObjectSFXHuman;
    auto* secondHuman = new ResourceObjectSFXHuman;
    EXPECT_EQ(ResourceObjectSFXHuman::GetInstance(), firstHuman);
    EXPECT_EQ(secondHuman->GetKeyName(), "");
    // What its bases gave it: not the class's package, not its name.
    EXPECT_NE(secondHuman->GetPackage(), firstHuman->GetPackage());
    EXPECT_NE(secondHuman->GetName(), "AIResourceObjectSFXHuman");
    // The same clearing rule from the other side: the second human never was current, yet its
    // destruction leaves GetInstance null while the first is still alive.
    delete secondHuman;
    EXPECT_EQ(ResourceObjectSFXHuman::GetInstance(), nullptr);
    delete firstHuman;
}

// A class's properties must come after those of its base and in the listed order. Adding a
// property to a class means adding its name at the matching place in that class's list here.
TEST_F(EffectResourcesTest, PropertiesFollowTheBasesInTheirOrder) {
    const std::vector<std::string> base = BaseMembers();
    // The maker is a callable so that an object is created only when its case runs. Building them
    // all in the table would leave many objects alive at once, holding their default names and
    // current instances.
    struct Case {
        std::function<ResourceObject*()> make;
        std::vector<std::string> own;
    };
    // The lists name top-level members only. A nested set counts as one entry: "MouthTiming"
    // appears once here although it holds 26 floats, and the player's three sets are three
    // entries. Their contents are checked in the tests for those classes.
    const std::vector<Case> cases = {
        {[] { return new ResourceObjectSFXShotgun; },
         {"SoundShotPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload"}},
        {[] { return new ResourceObjectSFXRailGun; },
         {"SoundShotPrimary", "SoundEmpty", "SoundReload", "SoundZoomIn", "SoundZoomOut"}},
        {[] { return new ResourceObjectSFXMissile; },
         {"SoundShot", "SoundEmpty", "SoundReload", "SoundExplode", "ModeSwitch1", "ModeSwitch2",
          "GuidanceTone", "Engine"}},
        {[] { return new ResourceObjectSFXRocket; },
         {"SoundShotPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload", "SoundExplode",
          "SoundLockOn"}},
        {[] { return new ResourceObjectSFXMoritiaMk2Carbine; },
         {"SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundTailoffSecondary",
          "SoundEmpty", "SoundReload"}},
        {[] { return new ResourceObjectSFXMoritiaMk2Grenade; },
         {"SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty",
          "SoundReload"}},
        {[] { return new ResourceObjectSFXMoritiaMk2Shotgun; },
         {"SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty",
          "SoundReload"}},
        {[] { return new ResourceObjectSFXMoritiaMk2Zoom; },
         {"SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundTailoffSecondary",
          "SoundEmpty", "SoundReload", "SoundZoomIn", "SoundZoomOut"}},
        {[] { return new ResourceObjectSFXMoritiaMk4; },
         {"SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty",
          "SoundReload", "SoundVent", "SoundVentShort", "SoundGrenadeExplode"}},
        {[] { return new ResourceObjectSFXStaticGunDouble; },
         {"SoundShotPrimary", "SoundTailoffPrimary"}},
        {[] { return new ResourceObjectSFXElectricFence; },
         {"SoundElectricFence", "SoundElectricFencePost"}},
        {[] { return new ResourceObjectSFXFireball; }, {"SoundBoltFire", "SoundBoltExplode"}},
        {[] { return new ResourceObjectSFXHuman; },
         {"SoundGibBounce", "MaterialMPMarauder", "MaterialMPMarauderShield"}},
        {[] { return new ResourceObjectSFXProjectileFlare; },
         {"SoundProjectileFlare", "SoundProjectileFlarePop", "LightColour", "LightRange",
          "Range_Part1", "Range_Part2", "Frequency", "Random_Part2", "LaunchSpeed", "FallRate",
          "WaveMagnitude", "Range1_Pcent_At_T", "Range1_T", "Flicker_min_on", "Flicker_max_on",
          "Flicker_min_off", "Flicker_max_off"}},
        {[] { return new ResourceObjectSFXHandGrenade; },
         {"SoundInHand", "SoundThrown", "ActivateTime", "FlashFrequency", "BrightnessOff",
          "BrightnessActivate", "BrightnessOn", "BrightnessFlash0", "BrightnessFlash1",
          "MouthTalkFrequency", "MouthWaveFrequency", "TalkTimeActivate", "TalkTimeDeactivate",
          "MouthTiming"}},
        {[] { return new ResourceObjectSFXPlayer; },
         {"SoundEffects", "HitEffectColours", "DamageSoundEffects"}},
        {[] { return new ResourceObjectSFXBlaster; }, {"SoundDeath", "Material"}},
        {[] { return new ResourceObjectSFXSentinel; }, {"SoundDeath", "Material"}},
        {[] { return new ResourceObjectSFXHopper; }, {"Material"}},
        {[] { return new ResourceObjectSFXHopperFirefly; }, {"SoundFireSpurt", "Material"}},
        {[] { return new ResourceObjectSFXHopperRippler; },
         {"Material", "LightOn", "LightColour", "LightRange"}},
        {[] { return new ResourceObjectSFXBabyPlasma; },
         {"SoundBoltFire", "SoundBoltExplode", "ScaleFactor", "MaterialHead", "MaterialRear",
          "MaterialBody"}},
        {[] { return new ResourceObjectSFXPlasma; },
         {"SoundBoltFire", "SoundBoltExplode", "LightColour", "LightRange", "MaterialHead",
          "MaterialRear", "MaterialBody", "MaterialHeadCower"}},
        {[] { return new ResourceObjectSFXRhino; }, {"MaterialHead", "MaterialRear", "MaterialBody"}},
        {[] { return new ResourceObjectSFXTankerBaby; },
         {"MaterialHead", "MaterialRear", "MaterialBody"}},
        {[] { return new ResourceObjectSFXWarrior; }, {"Material"}},
        {[] { return new ResourceObjectSFXTigerShard; }, {"MaterialBody", "MaterialShields"}},
        {[] { return new ResourceObjectSFXWarriorRoyal; },
         {"MaterialShields", "MaterialEyes", "MaterialRicochet"}},
        {[] { return new ResourceObjectSFXWarriorRoyalX; },
         {"MaterialShields", "MaterialEyes", "MaterialRicochet", "MaterialDeathBone"}},
        {[] { return new ResourceObjectSFXMissileBomberBomb; },
         {"SoundGlobal_Engine", "SoundGlobal_Ascend", "SoundGlobal_Descend", "SoundGlobal_Hover",
          "SoundGlobal_FlyBy"}},
        {[] { return new ResourceObjectSFXGruntDropship; },
         {"SoundGlobal_AIDropshipAscend", "SoundGlobal_AIDropshipDescend",
          "SoundGlobal_AIDropshipHover"}},
    };
    for (const Case& c : cases) {
        ResourceObject* made = c.make();
        SCOPED_TRACE(made->GetClassKey().GetText());
        // Creating the object does not fill its property set, so it is declared by hand before the
        // names are read.
        made->DeclareVariables();
        EXPECT_EQ(Members(made->GetVariableSet()), With(base, c.own));
        // Written fresh, every reference names nothing.
        made->WriteVariables();
        // Sound and material references are found by type, so other kinds of property are passed
        // over. References inside nested sets, such as the player's, are not reached because the
        // loop does not descend.
        for (const PQVariable* member : made->GetVariableSet()->GetMembers())
            if (auto* reference = dynamic_cast<const PQVariableAbstractRef*>(member)) {
                EXPECT_EQ(reference->GetTarget(), nullptr) << member->GetName();
            }
        // Deleted before the next case so that its default name and the class's current instance
        // are released.
        delete made;
    }
}

// A reference goes through two steps: FromString gives the property a name, and ReadVariables
// carries what it found into the resource. The three names chosen are one that fits, one of the
// wrong class and one that does not exist yet.
TEST_F(EffectResourcesTest, AReferenceWaitsForItsNameTakesOnlyItsClassAndReReadsNothing) {
    Load(ScriptObject("QuietSound", "Snd_Blast", "") +
         ScriptObject("ResourceObjectModel", "Model_Crate", ""));
    auto* blast = Find<ResourceSound>("Snd_Blast");
    ASSERT_NE(blast, nullptr);
    ResourceObjectSFXShotgun effects;
    effects.DeclareVariables();
    Ref(effects, "SoundShotPrimary")->FromString("Snd_Blast", true);
    // "Model_Crate" exists but is a model, so the sound reference must stay null. This differs
    // from "Snd_Pump" below, which is null because nothing has that name so far.
    Ref(effects, "SoundShotSecondary")->FromString("Model_Crate", true);
    Ref(effects, "SoundReload")->FromString("Snd_Pump", true);
    effects.ReadVariables();
    EXPECT_EQ(effects.GetSoundShotPrimary(), blast);
    EXPECT_EQ(effects.GetSoundShotSecondary(), nullptr);
    EXPECT_EQ(effects.GetSoundReload(), nullptr);
    EXPECT_EQ(effects.GetSoundEmpty(), nullptr);
    // The count is taken after the first read, so whatever that read added is already in it. A
    // second read with unchanged names must leave it equal; a read that took the sound again
    // without giving it up would raise the count.
    const int32_t count = blast->GetRefCount();
    effects.ReadVariables();
    EXPECT_EQ(effects.GetSoundShotPrimary(), blast);
    EXPECT_EQ(blast->GetRefCount(), count);

    // The sound named before it was made is taken up when it comes.
    Load(ScriptObject("QuietSound", "Snd_Pump", ""));
    // The test does not call ReadVariables after the second load. The waiting reference has to
    // deliver the new sound to the resource by itself, so the resource and its property set must
    // still be alive when the sound is made.
    EXPECT_EQ(effects.GetSoundReload(), Find<ResourceSound>("Snd_Pump"));
}

// A packed colour holds w in its top byte, followed by x, y and z. The two directions are checked
// separately, because writing has to deal with values that no byte could have produced.
TEST_F(EffectResourcesTest, ColoursReadEachByteOver255AndWriteRoundedAndClamped) {
    // The bytes of 0x80FF0000 are 80, FF, 00 and 00, which give w = 128/255 (about 0.502), x = 1,
    // y = 0 and z = 0.
    const Vec4 read = effect_resource::ColourToFloats(0x80FF0000u);
    EXPECT_FLOAT_EQ(read.x, 1.0f);
    EXPECT_FLOAT_EQ(read.y, 0.0f);
    EXPECT_FLOAT_EQ(read.z, 0.0f);
    EXPECT_FLOAT_EQ(read.w, 128.0f / 255.0f);
    const float inf = std::numeric_limits<float>::infinity();
    // Rounding goes to the nearest byte: 0.5 * 255 = 127.5 becomes 128, where truncation would
    // give 127, and 0.2 * 255 comes to 51. Values outside 0 to 1 are clamped, infinities included.
    // NaN has its own row because it compares false with both limits, so a clamp must handle it
    // deliberately to reach 0.
    const struct {
        float channel;
        int byte;
    } cases[] = {{1.5f, 255}, {1.0f, 255},        {-0.2f, 0}, {0.0f, 0}, {0.5f, 128},
                 {0.2f, 51},  {std::nanf(""), 0}, {inf, 255}, {-inf, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(int(effect_resource::ChannelToByte(c.channel)), c.byte) << c.channel;
    // Here w = 1 gives FF, x = 1.5 is clamped to FF, y = 0.5 rounds to 80 and z = -0.2 is clamped
    // to 00, which together make 0xFFFF8000.
    EXPECT_EQ(effect_resource::FloatsToColour({1.5f, 0.5f, -0.2f, 1.0f}), 0xFFFF8000u);
}

// The player's properties sit in three nested sets, and the resource keeps hold of their members
// in order to write to them. Those held members must follow the set when it is declared again or
// freed, which is what the second half of the test exercises.
TEST_F(EffectResourcesTest, ThePlayersSetsKeepTheirMembersAndWriteThroughThem) {
    ResourceObjectSFXPlayer effects;
    // Written before any declaration: it declares first.
    effects.WriteVariables();
    ASSERT_NE(effects.GetVariableSet()->FindAs<PQVariableSet>("SoundEffects"), nullptr);
    // The expected sound names come from the class's own name function, so the later comparison
    // shows that names and members run in the same order. The literal checks on the size and on
    // entries 14 and 16 tie that order to fixed positions.
    std::vector<std::string> sounds, damage;
    for (int i = 0; i < ResourceObjectSFXPlayer::kSoundEffectCount; ++i)
        sounds.push_back(ResourceObjectSFXPlayer::GetSoundEffectName(i));
    for (int i = 0; i < ResourceObjectSFXPlayer::kDamageSoundCount; ++i)
        damage.push_back(ResourceObjectSFXPlayer::GetDamageSoundName(i));
    EXPECT_EQ(sounds.size(), 17u);
    EXPECT_EQ(sounds[14], "PSFXT_SHIELDREGENSTART___NOT_USED___");
    EXPECT_EQ(sounds[16], "PSFXT_SHIELDREGENEND___NOT_USED___");
    EXPECT_EQ(damage,
              (std::vector<std::string>{"SfxPierceSoft", "SfxPierceHard", "SfxSlash", "SfxPunch",
                                        "SfxBlast", "SfxHeat", "SfxCorrosive", "SfxElectricity",
                                        "SfxPsiOps", "SfxLight", "SfxSonic"}));
    // This pointer is used only before the next declaration. After that the test asks the resource
    // for its set again, since declaring replaces the members.
    auto* set = effects.GetVariableSet();
    EXPECT_EQ(Members(set->FindAs<PQVariableSet>("SoundEffects")), sounds);
    EXPECT_EQ(Members(set->FindAs<PQVariableSet>("HitEffectColours")),
              (std::vector<std::string>{"Shield", "Health", "Green"}));
    EXPECT_EQ(Members(set->FindAs<PQVariableSet>("DamageSoundEffects")), damage);
    // The tints start at zero.
    for (int i = 0; i < ResourceObjectSFXPlayer::HIT_COLOUR_COUNT; ++i)
        EXPECT_EQ(effects.PackHitColour(i), 0u);

    // The channels are clamped and rounded on the way in: 1.2 gives FF, 0.5 gives 80, -1.0 gives
    // 00 and w = 1.0 gives FF at the top, so the packed tint is 0xFFFF8000.
    effects.SetHitColourFloats(ResourceObjectSFXPlayer::HIT_SHIELD, {1.2f, 0.5f, -1.0f, 1.0f});
    EXPECT_EQ(effects.GetShieldHitColour(), 0xFFFF8000u);
    // Declared again, the kept members are the new ones: the write reaches the new set.
    effects.DeclareVariables();
    // The tint was set before the second declaration, so finding it in the new set shows two
    // things: declaring does not reset the stored colour, and the write does not go to members of
    // the old set.
    effects.WriteVariables();
    auto* shield = effects.GetVariableSet()
                       ->FindAs<PQVariableSet>("HitEffectColours")
                       ->FindAs<PQVariableColour>("Shield");
    ASSERT_NE(shield, nullptr);
    // The cast keeps the comparison unsigned. The value has its top bit set, so it would be
    // negative as a signed 32-bit number.
    EXPECT_EQ(uint32_t(shield->Get()), 0xFFFF8000u);
    // With the set gone (as after a load) a write declares again instead of following the old.
    effects.FreeVariableSet();
    effects.WriteVariables();
    EXPECT_NE(effects.GetVariableSet()->FindAs<PQVariableSet>("DamageSoundEffects"), nullptr);
}

// Loading a text must fill just the slots it names. The text gives a single entry of
// "SoundEffects" and leaves "DamageSoundEffects" out altogether, so both a partly given set and an
// absent one are covered.
TEST_F(EffectResourcesTest, ATextNamingOneEventSoundLeavesTheOthersSilent) {
    Load(ScriptObject("QuietSound", "Snd_Landing", "") +
         ScriptObject("ResourceObjectSFXPlayer", "AIResourceObjectSFXPlayer",
                      "\tSoundEffects:\n\t{\n\t\tPSFXT_JUMPLAND: { \"Snd_Landing\" }\n\t}\n"));
    // The object made by the script is reached through the current instance, which its
    // construction set. The assertion guards the loops below, which dereference it.
    auto* effects = ResourceObjectSFXPlayer::GetInstance();
    ASSERT_NE(effects, nullptr);
    // Comparing the two truth values tests both directions at once: the slot for PSFXT_JUMPLAND
    // must hold a sound and the other slots must hold none.
    for (int i = 0; i < ResourceObjectSFXPlayer::kSoundEffectCount; ++i)
        EXPECT_EQ(effects->GetSoundEffect(i) != nullptr, i == PSFXT_JUMPLAND) << i;
    for (int i = 0; i < ResourceObjectSFXPlayer::kDamageSoundCount; ++i)
        EXPECT_EQ(effects->GetDamageSound(i), nullptr);
}

// Two properties are given text and the rest are left alone. Reading must change the first two and
// return the others with the values they had before the declaration.
TEST_F(EffectResourcesTest, AFlaresTextKeepsTheNumbersItLeavesOut) {
    ResourceObjectSFXProjectileFlare flare;
    // The two ramp values have defined starts that keep the rising range at "Range_Part1".
    EXPECT_FLOAT_EQ(flare.m_Tuning.range1PcentAtT, 1.0f);
    EXPECT_FLOAT_EQ(flare.m_Tuning.range1T, 1.0f);
    // Set by hand to tell a kept value from a restored default. If declaring or reading put the
    // default back, the check for 7 would fail, whereas the launch speed and frequency are
    // compared with their starting values.
    flare.m_Tuning.fallRate = 7.0f;
    flare.DeclareVariables();
    flare.GetVariableSet()->Find("Range1_T")->FromString("0.5", true);
    // The colour is given as decimal text, here "2164195328". That is above the signed 32-bit
    // maximum of 2147483647, so the parser has to accept the full unsigned range for colours whose
    // top byte is 0x80 or more.
    flare.GetVariableSet()->Find("LightColour")->FromString(std::to_string(0x80FF0000u), true);
    flare.ReadVariables();
    EXPECT_FLOAT_EQ(flare.m_Tuning.range1T, 0.5f);
    EXPECT_FLOAT_EQ(flare.m_Tuning.fallRate, 7.0f);
    EXPECT_FLOAT_EQ(flare.m_Tuning.launchSpeed, 50.0f);
    EXPECT_FLOAT_EQ(flare.m_Tuning.frequency, 3.1415927f);
    // The top byte 0x80 lands in w as 128/255 and the next byte FF in x as 1, so the property's
    // text goes through the same conversion as any other packed colour.
    EXPECT_FLOAT_EQ(flare.m_Tuning.lightColour.w, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(flare.m_Tuning.lightColour.x, 1.0f);
}

// The first part checks the starting values and the layout of the timing set, the second the
// traffic between properties and fields, and the last the mouth offset worked out from the
// windows. The later parts build on the values set in the earlier ones.
TEST_F(EffectResourcesTest, TheGrenadesNumbersAreBoundAndItsMouthFollowsTheWindows) {
    ResourceObjectSFXHandGrenade grenade;
    grenade.DeclareVariables();
    // Writing copies the fields into the properties, so the values compared below are the ones the
    // constructor gave the grenade and not something held by the properties alone.
    grenade.WriteVariables();
    PQVariableSet* set = grenade.GetVariableSet();
    const struct {
        const char* name;
        float value;
    } defaults[] = {
        {"ActivateTime", 0.5f},       {"FlashFrequency", 5.0f},     {"BrightnessOff", 0.25f},
        {"BrightnessActivate", 1.0f}, {"BrightnessOn", 0.75f},      {"BrightnessFlash0", 0.5f},
        {"BrightnessFlash1", 1.0f},   {"MouthTalkFrequency", 5.0f}, {"MouthWaveFrequency", 5.0f},
        {"TalkTimeActivate", 2.5f},   {"TalkTimeDeactivate", 1.0f}};
    for (const auto& d : defaults) {
        auto* v = set->FindAs<PQVariableFloat>(d.name);
        ASSERT_NE(v, nullptr) << d.name;
        EXPECT_FLOAT_EQ(v->Get(), d.value) << d.name;
    }
    EXPECT_EQ(Ref(grenade, "SoundInHand")->GetTarget(), nullptr);
    EXPECT_EQ(Ref(grenade, "SoundThrown")->GetTarget(), nullptr);
    auto* timing = set->FindAs<PQVariableSet>("MouthTiming");
    ASSERT_NE(timing, nullptr);
    // Thirteen words with a start and an end apiece make 26. The count is asserted before the
    // names so that a wrong size stops the test early.
    ASSERT_EQ(timing->GetCount(), 26u);
    std::vector<std::string> expected;
    // The order matters as much as the names: members come in pairs, the start before the end,
    // with the words in the order listed.
    for (const char* word : {"ON", "LINE", "FOUR", "THREE", "TWO", "ONE", "ARMED", "EM", "ER",
                             "GEN", "CY", "SHUT", "DOWN"}) {
        expected.push_back(std::string(word) + "_start");
        expected.push_back(std::string(word) + "_end");
    }
    EXPECT_EQ(Members(timing), expected);
    // A window left untouched starts and ends at 0 and so has no width. The mouth checks below
    // rely on this for the words that are given no times.
    for (const PQVariable* member : timing->GetMembers())
        EXPECT_FLOAT_EQ(dynamic_cast<const PQVariableFloat*>(member)->Get(), 0.0f)
            << member->GetName();

    // One store reads every bound value, the nested ones too; one fetch writes them back.
    set->Find("BrightnessOn")->FromString("0.6", true);
    timing->Find("ON_start")->FromString("0.25", true);
    timing->Find("ON_end")->FromString("0.5", true);
    timing->Find("LINE_start")->FromString("0.5", true);
    timing->Find("LINE_end")->FromString("1", true);
    timing->Find("ARMED_start")->FromString("3", true);
    timing->Find("ARMED_end")->FromString("3.5", true);
    timing->Find("EM_start")->FromString("4", true);
    timing->Find("EM_end")->FromString("4.25", true);
    grenade.ReadVariables();
    EXPECT_FLOAT_EQ(grenade.m_BrightnessOn, 0.6f);
    // This property was not touched since the first write, so the read must bring back the same
    // 0.25 and not disturb it.
    EXPECT_FLOAT_EQ(grenade.m_BrightnessOff, 0.25f);
    // Now the other direction: the field is changed and a write carries it to the property. The
    // set pointer fetched at the start is still good because the grenade has not been declared
    // again.
    grenade.m_ActivateTime = 0.8f;
    grenade.WriteVariables();
    EXPECT_FLOAT_EQ(set->FindAs<PQVariableFloat>("ActivateTime")->Get(), 0.8f);

    // ON 0.25-0.5, LINE 0.5-1, ARMED 3-3.5, EM 4-4.25; the windows left at 0 never open. A
    // window's end is closed unless the next one starts there; "ARMED_end" itself is no wave.
    const struct {
        float time;
        float offset;
    } mouth[] = {{0.25f, 0.2f}, {0.4f, 0.2f}, {0.5f, 0.2f}, {1.0f, 0.0f},
                 {3.5f, 0.0f},  {4.0f, 0.2f}, {5.0f, 0.0f}};
    // A window includes its start, so 0.25 and 4.0 give 0.2. At 0.5 "ON" has ended but "LINE"
    // begins, which keeps the mouth at 0.2, while at 1.0 nothing takes over and it falls to 0. The
    // time 5.0 lies past the last window.
    for (const auto& m : mouth) EXPECT_FLOAT_EQ(grenade.GetMouthOffset(m.time), m.offset) << m.time;
    // Just above "ARMED_end", below "EM_start": the wave's two frames.
    const float wave = grenade.GetMouthOffset(3.6f);
    // The wave jumps between two fixed offsets and has no values in between, hence the exact
    // comparison. This line fixes the pair of values; the next one fixes which of them belongs to
    // this moment.
    EXPECT_TRUE(wave == 0.4f || wave == 0.6f) << wave;
    // The phase is 3.6 * 5 * 6.283, about 113.094. Eighteen full turns are about 113.097, so the
    // sine is just below zero and the offset is 0.4. The time sits very near a sign change, so a
    // slightly different constant in the code could flip the result. The factor 5 is the default
    // that both mouth frequencies have.
    EXPECT_FLOAT_EQ(wave, std::sin(3.6f * 5.0f * 6.283f) > 0.0f ? 0.6f : 0.4f);
}

// The two sound properties accept different classes. The same plain sound is offered to both, so a
// refusal by "SoundThrown" can't be blamed on a missing object: "SoundInHand" takes it in the same
// read.
TEST_F(EffectResourcesTest, TheThrownSoundTakesOnlyARandomisedSound) {
    Load(ScriptObject("QuietSound", "Snd_Plain", "") +
         ScriptObject("ResourceSoundRandomised", "Snd_Whoosh", ""));
    ResourceObjectSFXHandGrenade grenade;
    grenade.DeclareVariables();
    Ref(grenade, "SoundThrown")->FromString("Snd_Plain", true);
    Ref(grenade, "SoundInHand")->FromString("Snd_Plain", true);
    grenade.ReadVariables();
    EXPECT_EQ(grenade.GetSoundThrown(), nullptr);
    EXPECT_EQ(grenade.GetSoundInHand(), Find<ResourceSound>("Snd_Plain"));
    // After a refusal the reference is still usable: a new name followed by another read must
    // point it at the randomised sound.
    Ref(grenade, "SoundThrown")->FromString("Snd_Whoosh", true);
    grenade.ReadVariables();
    EXPECT_EQ(grenade.GetSoundThrown(), Find<ResourceSoundRandomised>("Snd_Whoosh"));
}

// The railgun declares no "SoundTailoffPrimary". A text line for an undeclared property must be
// passed over without stopping the load, so "SoundZoomIn" on the line after it still has to be
// read.
TEST_F(EffectResourcesTest, ARailgunTextNamingATailOffGivesItNone) {
    Load(
        ScriptObject("QuietSound", "Snd_Tail", "") +
        ScriptObject("ResourceObjectSFXRailGun", "AIResourceObjectSFXRailGun",
                     "\tSoundTailoffPrimary: { \"Snd_Tail\" }\n\tSoundZoomIn: { \"Snd_Tail\" }\n"));
    auto* railgun = ResourceObjectSFXRailGun::GetInstance();
    ASSERT_NE(railgun, nullptr);
    // Both lines of the text name the same existing sound, so a tail-off that had been taken into
    // some slot would show up here as a second filled one. Just the zoom-in slot may hold it.
    for (int i = 0; i < railgun->GetSoundCount(); ++i)
        EXPECT_EQ(railgun->GetSound(i) != nullptr, i == ResourceObjectSFXRailGun::SOUND_ZOOM_IN)
            << i;
}

}  // namespace

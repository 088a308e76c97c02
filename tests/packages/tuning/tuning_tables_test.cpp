/*
 * Checks the static tuning tables on their own, without a manager or any script object. The value
 * table, indexed from 0, and the class table, whose slots start at 1, refer to each other, and the
 * first tests prove that these links agree in both directions. Others pin single rows,
 * registration, group and creation orders, and the lookups' answer to bad input. The order tests
 * matter beyond the tables, because a script's text form is laid out by registration order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "packages/tuning/TuningTables.h"

namespace {

using tuning::kScriptClassCount;
using tuning::kScriptClasses;
using tuning::kValueCount;
using tuning::kValues;

TEST(TuningTables, ClassesCoverEveryIndexExactlyOnce) {
    // Holds the slot that claimed each index. Zero can mean "unclaimed" because slots start at 1.
    std::vector<int> owner(kValueCount, 0);
    for (int c = 0; c < kScriptClassCount; ++c) {
        const tuning::ScriptClassInfo& info = kScriptClasses[c];
        EXPECT_EQ(info.slot, c + 1);
        // Sorted in a copy, since registration order need not rise. Once sorted, entry i must
        // equal firstIndex + i, which rules out gaps, repeats and strays from another block in one
        // comparison.
        std::vector<int> order(info.registrationOrder, info.registrationOrder + info.count);
        std::sort(order.begin(), order.end());
        for (int i = 0; i < info.count; ++i) {
            // Each class owns one contiguous block.
            EXPECT_EQ(order[i], info.firstIndex + i) << info.className;
            // Fatal, unlike the checks around them, because the index is used on owner right
            // after.
            ASSERT_GE(order[i], 0);
            ASSERT_LT(order[i], kValueCount);
            EXPECT_EQ(owner[order[i]], 0) << "index " << order[i] << " claimed twice";
            owner[order[i]] = info.slot;
        }
    }
    for (int index = 0; index < kValueCount; ++index) {
        EXPECT_NE(owner[index], 0) << "index " << index << " unclaimed";
        EXPECT_EQ(kValues[index].index, index);
        // The way back: the slot stored with a value must be that of the class which lists it, or
        // a lookup from value to class would lead elsewhere.
        EXPECT_EQ(kValues[index].slot, owner[index]) << "index " << index;
    }
}

TEST(TuningTables, GroupAndNameUniqueWithinEachScript) {
    // A script's text form addresses a value by group and name; a repeated pair would tie two
    // indices to one property.
    for (const tuning::ScriptClassInfo& info : kScriptClasses) {
        // Started anew for each class, as the rule holds only within one script. "Slash" in
        // "Strength" is legal twice, at 265 for WarriorRoyal and at 329 for WarriorRoyalX.
        std::set<std::pair<std::string, std::string>> seen;
        for (int i = 0; i < info.count; ++i) {
            const tuning::ValueInfo& v = kValues[info.registrationOrder[i]];
            // emplace reports false when the pair is already there. The keys are strings rather
            // than pointers, so equal text counts as a repeat wherever it is stored.
            EXPECT_TRUE(seen.emplace(v.group, v.name).second)
                << info.className << ": \"" << v.group << "\" \"" << v.name << "\"";
        }
    }
}

// Rebuilds the group list by walking the registration order and keeping each group at its first
// appearance. A vector with a linear search is used because a set would sort the names and lose
// that order.
TEST(TuningTables, GroupsFollowFirstRegistration) {
    for (const tuning::ScriptClassInfo& info : kScriptClasses) {
        std::vector<std::string> expected;
        for (int i = 0; i < info.count; ++i) {
            std::string group = kValues[info.registrationOrder[i]].group;
            if (std::find(expected.begin(), expected.end(), group) == expected.end())
                expected.push_back(group);
        }
        std::vector<std::string> actual(info.groups, info.groups + info.groupCount);
        EXPECT_EQ(actual, expected) << info.className;
    }
}

TEST(TuningTables, SpotChecks) {
    struct Case {
        int index;
        const char* name;
        const char* group;
        float value;
        const char* className;
    };
    // Names and groups are compared letter for letter, odd spellings included, because the text
    // form finds a value by them. Several rows sit on both sides of a border, such as 328 and 329,
    // where "EyepierceHard" is followed by "Slash", so a table shifted by one entry shows.
    const Case cases[] = {
        {0, "GenericParticleEffects_PoolSize", "ParticleEffect", 100.0f,
         "TuningDataScript_Miscellaneous"},
        {41, "CosmeticShields2", "Strength", 6.0f, "TuningDataScript_Warrior"},
        {265, "Slash", "Strength", 16.0f, "TuningDataScript_WarriorRoyal"},
        {273, "EyeSheildLeft", "Health", 1.0f, "TuningDataScript_WarriorRoyal"},
        {328, "EyepierceHard", "Strength", 1.0f, "TuningDataScript_WarriorRoyalX"},
        {329, "Slash", "Strength", 16.0f, "TuningDataScript_WarriorRoyalX"},
        {338, "Threshold", "DamageThreshold", 1000000.0f, "TuningDataScript_WarriorRoyalX"},
        {128, "PercentageChance", "Defence", 1.0f, "TuningDataScript_TigerShard"},
        {163, "ShortFireDist", "Strategy", 15.5f, "TuningDataScript_TigerShard"},
        {222, "ShotSpitDist", "Strategy", 15.0f, "TuningDataScript_TigerSpit"},
        {448, "RangeMax", "SpottingIdle", 12.0f, "TuningDataScript_Chariot"},
        {449, "RangeMin", "SpottingIdle", 20.0f, "TuningDataScript_Chariot"},
        {606, "Num_Intervals", "Accuracy", 3.0f, "TuningDataScript_TankerBaby"},
        {718, "Miniumum_Variance", "Accuracy", 0.5f, "TuningDataScript_Blaster"},
        {794, "BulletBlast", "Strength", 15.0f, "TuningDataScript_Hopper"},
        {822, "Blast", "Strength", 15.0f, "TuningDataScript_HopperRippler"},
        {882, "Cone", "SpottingIdle", -1.0f, "TuningDataScript_Human"},
        {942, "Min amount", "GrenadesDropped", 1.0f, "TuningDataScript_Human"},
        {967, "DropShipDisembard", "SpeechChance", 50.0f, "TuningDataScript_Human"},
        {1032, "TurnSpeed", "Movement", 3.14159265f, "TuningDataScript_Player"},
        {1038, "StepLenght", "Movement", 0.25f, "TuningDataScript_Player"},
        {1067, "Light", "Strength", -1.0f, "TuningDataScript_Player"},
        {1096, "MaxNumber", "Bullets", 100.0f, "TuningDataScript_MoritiaMk4"},
        {1097, "LowAmmo", "Ammo", 20.0f, "TuningDataScript_MoritiaMk4"},
        {1262, "MinSlugs", "AIDrop", 0.0f, "TuningDataScript_Railgun"},
        {1263, "MaxSlugs", "AIDrop", 10.0f, "TuningDataScript_Railgun"},
        {1279, "MinRockets", "AIDrop", 0.0f, "TuningDataScript_RocketLauncher"},
        {1341, "FiringDelta", "Temerature", 0.01f, "TuningDataScript_StaticGunDouble"},
        {1385, "Naplam_LaunchTime", "BomberBomb", 0.2f, "TuningDataScript_FlyingVehicles"},
        {1397, "Time", "Warning", 1.0f, "TuningDataScript_LandMine"},
        {1401, "MaxDeadBodies", "General", 30.0f, "TuningDataScript_AIManager"},
        {1412, "Drag Factor", "Drag", 2.0f, "TuningDataScript_Ragdoll"},
        {1413, "BlastFactor", "Blast", 20.0f, "TuningDataScript_Ragdoll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const tuning::ValueInfo* v = tuning::FindValue(c.index);
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v->name, c.name);
        EXPECT_STREQ(v->group, c.group);
        EXPECT_EQ(v->defaultValue, c.value);
        // Follows the value's slot to its class, so a row also fails when the value is right but
        // is filed under another class.
        const tuning::ScriptClassInfo* owner = tuning::FindScriptClass(v->slot);
        ASSERT_NE(owner, nullptr);
        EXPECT_STREQ(owner->className, c.className);
    }
}

TEST(TuningTables, ClassesAndBaseNames) {
    struct Case {
        const char* className;
        int slot;
        const char* baseName;
        int firstIndex;
        int count;
    };
    // Slots do not follow the index order: Chariot (slot 10) covers 445 to 485, Rhino (slot 19)
    // goes on from 486 to 545, and Tanker (slot 11) starts at 546. Nor can the base name be worked
    // out from the class name: Sentinel and Rhino keep the full class name, and the hand grenade
    // has a small "h".
    const Case cases[] = {
        {"TuningDataScript_Miscellaneous", 1, "TDS_Miscellaneous", 0, 19},
        {"TuningDataScript_Sentinel", 9, "TuningDataScript_Sentinel", 418, 27},
        {"TuningDataScript_Chariot", 10, "TDS_Chariot", 445, 41},
        {"TuningDataScript_Tanker", 11, "TDS_Tanker", 546, 22},
        {"TuningDataScript_Rhino", 19, "TuningDataScript_Rhino", 486, 60},
        {"TuningDataScript_HandGrenade", 32, "TDS_handGrenade", 1321, 15},
        {"TuningDataScript_Ragdoll", 39, "TDS_Ragdoll", 1412, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const tuning::ScriptClassInfo* info = tuning::FindScriptClassByName(c.className);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->slot, c.slot);
        EXPECT_STREQ(info->baseName, c.baseName);
        EXPECT_EQ(info->firstIndex, c.firstIndex);
        EXPECT_EQ(info->count, c.count);
    }
}

// Registration order drives a script's text form, so the odd orders of the tables must survive.
TEST(TuningTables, RegistrationAndGroupOrder) {
    // Both helpers use the lookup result without a null check, so they may be called only with
    // slots that exist.
    auto order = [](int slot) {
        const tuning::ScriptClassInfo* info = tuning::FindScriptClass(slot);
        return std::vector<int>(info->registrationOrder, info->registrationOrder + info->count);
    };
    auto groups = [](int slot) {
        const tuning::ScriptClassInfo* info = tuning::FindScriptClass(slot);
        return std::vector<std::string>(info->groups, info->groups + info->groupCount);
    };
    // Hopper: "AttackForce" comes late, with falling indices for Blast, Corrosive, Heat.
    std::vector<int> hopper = order(14);
    // The last seven entries. The run 802, 801, 800 falls while its neighbours rise, so a table
    // tidied into index order would fail here.
    std::vector<int> tail(hopper.end() - 7, hopper.end());
    EXPECT_EQ(tail, (std::vector<int>{798, 799, 802, 801, 800, 814, 815}));
    // Mk4 registers 1097 before 1096.
    std::vector<int> mk4 = order(23);
    EXPECT_EQ(std::vector<int>(mk4.begin(), mk4.begin() + 3), (std::vector<int>{1095, 1097, 1096}));
    // A returning group keeps its first place.
    EXPECT_EQ(groups(37), (std::vector<std::string>{"Warning", "Instant", "Blast"}));
    // The same rule for the AI manager: "General" is registered again after "DeadBodyRemoval" but
    // is listed once, in front.
    EXPECT_EQ(groups(38), (std::vector<std::string>{"General", "DeadBodyRemoval"}));
    std::vector<std::string> plasma = groups(13);
    auto at = [&](const char* g) { return std::find(plasma.begin(), plasma.end(), g); };
    EXPECT_LT(at("Navigator"), at("NetworkStrategy"));
    EXPECT_EQ(order(30).back(), 1280);  // the rocket launcher's "AIDrop" last
}

TEST(TuningTables, CreationOrderBuildsChariotSixteenth) {
    std::vector<int> order(tuning::kScriptCreationOrder,
                           tuning::kScriptCreationOrder + kScriptClassCount);
    // Entries are slots, not table positions. Position 15 is the sixteenth script built, and slot
    // 10 is Chariot.
    EXPECT_EQ(order[15], 10);
    // Sorted, the list must read 1, 2, 3 and so on up to the class count, which proves that no
    // class is built twice or left out.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < kScriptClassCount; ++i) EXPECT_EQ(sorted[i], i + 1);
}

// The lower bounds differ: 0 is a valid value index but not a valid slot. Lookup by name wants a
// full class name, so the bare prefix "TuningDataScript" finds nothing, and a null name gives null
// instead of being read.
TEST(TuningTables, LookupsRejectOutOfRange) {
    EXPECT_EQ(tuning::FindValue(-1), nullptr);
    EXPECT_EQ(tuning::FindValue(kValueCount), nullptr);
    EXPECT_EQ(tuning::FindScriptClass(0), nullptr);
    EXPECT_EQ(tuning::FindScriptClass(kScriptClassCount + 1), nullptr);
    EXPECT_EQ(tuning::FindScriptClassByName("TuningDataScript"), nullptr);
    EXPECT_EQ(tuning::FindScriptClassByName(nullptr), nullptr);
}

}  // namespace

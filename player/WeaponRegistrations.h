// The start-up registrations of the weapons, the projectiles, the mounted launchers, the
// spawner and the player's own classes, as one table: each class with the flag its builder
// carries, in the order the level tools list them. The builders are registered beside their
// classes (PQ_REGISTER_BUILDER with the flag), so that each file says how its class is built;
// this table is what they are held to. A bare AIWeapon has no builder: nothing makes one by key.
//
// The class-wide references that are named from start-up on (the grenades' and the guided
// missile's staged blasts, the Mk4's vents, the railgun's beam looks and impacts) are made by
// NameStartUpWeaponReferences, which the application calls before the first script is read;
// each waits for its resource and binds when one of its name is registered. The other
// class-wide references stay empty until their class loads its class data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ResourceBasePtr;

struct WeaponBuilderRow {
    const char* className;
    uint8_t flag;
};

// The 29 rows in order.
const std::vector<WeaponBuilderRow>& GetWeaponBuilderTable();
// "class_" + the class name.
std::string WeaponBuilderKey(const char* className);

// One class's references named at start-up.
struct StartUpReferences {
    const char* owner;
    std::vector<const ResourceBasePtr*> references;
};
// Makes (once) and answers every start-up reference, by owning class in the table's order.
std::vector<StartUpReferences> NameStartUpWeaponReferences();

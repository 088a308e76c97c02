/*
 * Gives the tuning script classes their constructors, a factory and one builder each. Every
 * constructor first fixes the slot, since the slot decides which values RegisterValues adds. The
 * default one then adds the values and stops, leaving the script unregistered until it has been
 * read; the one that takes a set also names the script and hands it to the manager.
 * CreateTuningDataScript picks the class by slot and uses that second path.
 */
#include "packages/tuning/TuningDataScripts.h"

#include "core/Builder.h"

// Slots count from 1, so slot 39 takes its base name from entry 38 of kScriptClasses. Init stores
// the set before RegisterValues runs, because the starting value AddValue gives depends on the
// set. Register comes last, so that the units exist when the script enters the manager's tables.
#define TUNING_DEFINE_SCRIPT_CLASS(Class, Slot)                \
    Class::Class() {                                           \
        SetSlot(kSlot);                                        \
        RegisterValues();                                      \
    }                                                          \
    Class::Class(eTDScriptType set) {                          \
        SetSlot(kSlot);                                        \
        Init(set, tuning::kScriptClasses[kSlot - 1].baseName); \
        RegisterValues();                                      \
        Register();                                            \
    }                                                          \
    Class::~Class() = default;
// A class added to TUNING_SCRIPT_CLASSES gets its declaration, these bodies and its factory case
// from the list, but its builder line below has to be written by hand.
TUNING_SCRIPT_CLASSES(TUNING_DEFINE_SCRIPT_CLASS)
#undef TUNING_DEFINE_SCRIPT_CLASS

TuningDataScript* CreateTuningDataScript(int slot, eTDScriptType set) {
    switch (slot) {
#define TUNING_CREATE_SCRIPT(Class, Slot) \
    case Slot:                            \
        return new Class(set);
        TUNING_SCRIPT_CLASSES(TUNING_CREATE_SCRIPT)
#undef TUNING_CREATE_SCRIPT
        default:
            // Slot 0, which a bare script carries, ends here too.
            return nullptr;
    }
}

// One builder per class, so that scripts of every class can be read from data files.
PQ_REGISTER_BUILDER(TuningDataScript_AIManager);
PQ_REGISTER_BUILDER(TuningDataScript_AmmoPickup);
PQ_REGISTER_BUILDER(TuningDataScript_BabyPlasma);
PQ_REGISTER_BUILDER(TuningDataScript_Blaster);
PQ_REGISTER_BUILDER(TuningDataScript_Chariot);
PQ_REGISTER_BUILDER(TuningDataScript_CliffMite);
PQ_REGISTER_BUILDER(TuningDataScript_ElectricFence);
PQ_REGISTER_BUILDER(TuningDataScript_FlyingVehicles);
PQ_REGISTER_BUILDER(TuningDataScript_HandGrenade);
PQ_REGISTER_BUILDER(TuningDataScript_Hopper);
PQ_REGISTER_BUILDER(TuningDataScript_HopperFirefly);
PQ_REGISTER_BUILDER(TuningDataScript_HopperRippler);
PQ_REGISTER_BUILDER(TuningDataScript_Human);
PQ_REGISTER_BUILDER(TuningDataScript_LandMine);
PQ_REGISTER_BUILDER(TuningDataScript_Miscellaneous);
PQ_REGISTER_BUILDER(TuningDataScript_MissileLauncher);
PQ_REGISTER_BUILDER(TuningDataScript_MoritiaMk2Carbine);
PQ_REGISTER_BUILDER(TuningDataScript_MoritiaMk2Grenade);
PQ_REGISTER_BUILDER(TuningDataScript_MoritiaMk2Shotgun);
PQ_REGISTER_BUILDER(TuningDataScript_MoritiaMk2Zoom);
PQ_REGISTER_BUILDER(TuningDataScript_MoritiaMk4);
PQ_REGISTER_BUILDER(TuningDataScript_NukeLauncher);
PQ_REGISTER_BUILDER(TuningDataScript_Plasma);
PQ_REGISTER_BUILDER(TuningDataScript_Player);
PQ_REGISTER_BUILDER(TuningDataScript_Ragdoll);
PQ_REGISTER_BUILDER(TuningDataScript_Railgun);
PQ_REGISTER_BUILDER(TuningDataScript_Rhino);
PQ_REGISTER_BUILDER(TuningDataScript_RocketLauncher);
PQ_REGISTER_BUILDER(TuningDataScript_Sentinel);
PQ_REGISTER_BUILDER(TuningDataScript_Shotgun);
PQ_REGISTER_BUILDER(TuningDataScript_StaticGunDouble);
PQ_REGISTER_BUILDER(TuningDataScript_Tanker);
PQ_REGISTER_BUILDER(TuningDataScript_TankerBaby);
PQ_REGISTER_BUILDER(TuningDataScript_Tiger);
PQ_REGISTER_BUILDER(TuningDataScript_TigerShard);
PQ_REGISTER_BUILDER(TuningDataScript_TigerSpit);
PQ_REGISTER_BUILDER(TuningDataScript_Warrior);
PQ_REGISTER_BUILDER(TuningDataScript_WarriorRoyal);
PQ_REGISTER_BUILDER(TuningDataScript_WarriorRoyalX);

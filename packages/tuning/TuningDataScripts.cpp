#include "packages/tuning/TuningDataScripts.h"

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
            return nullptr;
    }
}

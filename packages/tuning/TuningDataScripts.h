// The 39 tuning-data script classes, one per block of tuning indices.
#pragma once

#include "packages/tuning/TuningDataScript.h"
#include "packages/tuning/TuningTables.h"

// Each class has a default constructor, which its builder uses for a script about to be read
// from a file (unregistered, set "TDSTYPE_NUM", class defaults), and one taking a value set,
// which the manager uses (named, filled and registered at once).
#define TUNING_DECLARE_SCRIPT_CLASS(Class, Slot) \
    class Class : public TuningDataScript {      \
        PQ_DECLARE_CLASS(Class)                  \
    public:                                      \
        static constexpr int kSlot = Slot;       \
        Class();                                 \
        explicit Class(eTDScriptType set);       \
        ~Class() override;                       \
    };
TUNING_SCRIPT_CLASSES(TUNING_DECLARE_SCRIPT_CLASS)
#undef TUNING_DECLARE_SCRIPT_CLASS

// A script of the class in that slot, built for the set; null for a slot outside 1 to 39.
TuningDataScript* CreateTuningDataScript(int slot, eTDScriptType set);

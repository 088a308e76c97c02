// AIMissileFirefly: the firefly's fireball. It flies as the other bug spits do, straight from
// the jaw toward the target point at the firefly's bolt speed ("Bolt" / "Speed"), so that it
// arrives after the distance over that speed, and bursts at the first thing it meets with the
// firefly's bolt blast (force, hot spot, fall-off). The firefly keeps no pointer to it.
#pragma once

#include "ai/bugs/AIMissileTigerSpit.h"

class AIMissileFirefly : public AIMissileTigerSpit {
    PQ_DECLARE_CLASS(AIMissileFirefly)
public:
    enum Tuning : int { TUNE_BLAST_FORCE = 871, TUNE_BLAST_HOTSPOT = 872, TUNE_FALLOFF = 873, TUNE_SPEED = 874 };

    // The firefly's bolt values.
    AIMissileFirefly();
};

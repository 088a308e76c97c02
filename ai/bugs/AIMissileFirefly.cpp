/*
 * Sets up the inherited missile with the firefly's own speed index, splash name and blast values;
 * flight, burst and deletion all run in the base class.
 */
#include "ai/bugs/AIMissileFirefly.h"

#include "ai/AIEntity.h"
#include "core/Builder.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/resources/ResourceParticlePlasmaSplash.h"

PQ_REGISTER_BUILDER(AIMissileFirefly);

AIMissileFirefly::AIMissileFirefly() {
    m_SpeedValue = TUNE_SPEED;
    m_SplashName = ResourceParticlePlasmaSplash::kFireflyFireballName;
    TuningDataManager* tuning = TuningDataManager::Instance();
    SetBlast(tuning->GetValue(TUNE_BLAST_FORCE), tuning->GetValue(TUNE_BLAST_HOTSPOT), tuning->GetValue(TUNE_FALLOFF));
}

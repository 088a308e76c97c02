// The builders of the particle resources, in one list: one translation unit constructs them in
// this order before main, and it is never dropped from a static link by need, as the engine links
// its libraries whole. The type resource's flag is 0, every other class's 1. A class joins the
// list at its place in the order when it is made.
#include "core/Builder.h"
#include "particles/resources/ResourceParticleAnimatedOABB.h"
#include "particles/resources/ResourceParticleBlastCloud.h"
#include "particles/resources/ResourceParticleBlood.h"
#include "particles/resources/ResourceParticleBulletHit.h"
#include "particles/resources/ResourceParticleConTrail.h"
#include "particles/resources/ResourceParticleDust.h"
#include "particles/resources/ResourceParticleDustEx.h"
#include "particles/resources/ResourceParticleDustRing.h"
#include "particles/resources/ResourceParticleDustStorm.h"
#include "particles/resources/ResourceParticleElectricFence.h"
#include "particles/resources/ResourceParticleFlare.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "particles/resources/ResourceParticleMoritiaMk4Vent.h"
#include "particles/resources/ResourceParticleNuclearBlast.h"
#include "particles/resources/ResourceParticleSimple3D.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "particles/resources/ResourceParticleTypeSimple.h"
// Weapon-fire effects.
#include "particles/resources/ResourceParticleMoritiaMuzzleFlash.h"
#include "particles/resources/ResourceParticleMuzzleFlash.h"
#include "particles/resources/ResourceParticleTracerFire.h"

PQ_REGISTER_BUILDER(ResourceParticleAnimatedOABB, 1);
PQ_REGISTER_BUILDER(ResourceParticleBlastCloud, 1);
PQ_REGISTER_BUILDER(ResourceParticleBlood, 1);
PQ_REGISTER_BUILDER(ResourceParticleBloodSpurt, 1);
PQ_REGISTER_BUILDER(ResourceParticleBulletHitDebris, 1);
PQ_REGISTER_BUILDER(ResourceParticleBulletHitDust, 1);
PQ_REGISTER_BUILDER(ResourceParticleCloud, 1);
PQ_REGISTER_BUILDER(ResourceParticleConTrail, 1);
PQ_REGISTER_BUILDER(ResourceParticleDust, 1);
PQ_REGISTER_BUILDER(ResourceParticleDustEx, 1);
PQ_REGISTER_BUILDER(ResourceParticleDustRing, 1);
PQ_REGISTER_BUILDER(ResourceParticleDustStorm, 1);
PQ_REGISTER_BUILDER(ResourceParticleElectricFence, 1);
PQ_REGISTER_BUILDER(ResourceParticleFlare, 1);
PQ_REGISTER_BUILDER(ResourceParticleGeneric, 1);
PQ_REGISTER_BUILDER(ResourceParticleMoritiaMk4Vent, 1);
PQ_REGISTER_BUILDER(ResourceParticleNuclearBlast, 1);
PQ_REGISTER_BUILDER(ResourceParticleNuclearBlastControl, 1);
PQ_REGISTER_BUILDER(ResourceParticleSimple3D, 1);
PQ_REGISTER_BUILDER(ResourceParticleSmokeTrail, 1);
PQ_REGISTER_BUILDER(ResourceParticleTypeSimple, 0);
// Weapon-fire effects.
PQ_REGISTER_BUILDER(ResourceParticleMoritiaMuzzleFlash, 1);
PQ_REGISTER_BUILDER(ResourceParticleMuzzleFlash, 1);
PQ_REGISTER_BUILDER(ResourceParticleTracerFire, 1);

// The Mk4's hit flash.
#include "particles/resources/ResourceParticleMoritiaMk4HitFlash.h"
PQ_REGISTER_BUILDER(ResourceParticleMoritiaMk4HitFlash, 1);
// The flip-book explosions' and the napalm blobs'.
#include "particles/resources/ResourceParticleExplosion.h"
PQ_REGISTER_BUILDER(ResourceParticleExplosion, 1);
#include "particles/resources/ResourceParticleNapalm.h"
PQ_REGISTER_BUILDER(ResourceParticleNapalm, 1);

// The bugs' burning sprays.
#include "particles/resources/ResourceParticleFireflySpray.h"
PQ_REGISTER_BUILDER(ResourceParticleFireflySpray, 1);

// The splash of a plasma bolt or a fireball.
#include "particles/resources/ResourceParticlePlasmaSplash.h"
PQ_REGISTER_BUILDER(ResourceParticlePlasmaSplash, 1);

// The sprayed fires' descriptors, the tanker's spray and the hit on an armoured bug.
#include "particles/resources/ResourceParticleSystemDescriptor.h"
PQ_REGISTER_BUILDER(ResourceParticleSystemDescriptor, 1);
#include "particles/resources/ResourceParticleTankerSpray.h"
PQ_REGISTER_BUILDER(ResourceParticleTankerSpray, 1);
#include "particles/resources/ResourceParticleWarriorBulletHit.h"
PQ_REGISTER_BUILDER(ResourceParticleWarriorBulletHit, 1);

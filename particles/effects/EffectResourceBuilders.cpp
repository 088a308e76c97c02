// The builders of the effect resources, in one list: one translation unit constructs them in
// this order before main, and it is never dropped from a static link by need (nothing else in it
// is referenced), as the engine links its libraries whole. Every builder's flag is 0.
#include "core/Builder.h"
#include "particles/effects/ResourceObjectSFXElectricFence.h"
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

PQ_REGISTER_BUILDER(ResourceObjectSFXElectricFence, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXFireball, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXHandGrenade, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXHuman, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXMissile, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXMoritiaMk2Carbine, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXMoritiaMk2Grenade, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXMoritiaMk2Shotgun, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXMoritiaMk2Zoom, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXMoritiaMk4, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXPlayer, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXProjectileFlare, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXRailGun, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXRocket, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXShotgun, 0);
PQ_REGISTER_BUILDER(ResourceObjectSFXStaticGunDouble, 0);

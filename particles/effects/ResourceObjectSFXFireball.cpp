/*
 * Supplies the fireball resource's names and sound properties, from which the macro generates the
 * method bodies.
 */
#include "particles/effects/ResourceObjectSFXFireball.h"

namespace {

const EffectResourceNames kFireballNames = {"ResourceSFXFireball", "global_aifireballsfx",
                                    "AIResourceObjectSFXFireball"};
// GetSound indexes by the enum, so both must keep one order.
const char* const kFireballSoundNames[ResourceObjectSFXFireball::SOUND_COUNT] = {"SoundBoltFire",
                                                                         "SoundBoltExplode"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXFireball, kFireballNames, kFireballSoundNames)

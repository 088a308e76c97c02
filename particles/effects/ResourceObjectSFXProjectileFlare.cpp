/*
 * Moves a flare's two sounds, its light colour and fourteen floats between a property set and one
 * tuning struct. The floats go through a table that pairs each property name with a struct member,
 * and declaring, reading and writing all loop over it. The constructor makes the object the
 * current instance, through which a flare finds the tuning.
 */
#include "particles/effects/ResourceObjectSFXProjectileFlare.h"

#include "particles/effects/EffectResource.h"

namespace {

// SOUND_FLARE is 0 and SOUND_POP is 1, so the burn comes first.
const char* const kProjectileFlareSoundNames[ResourceObjectSFXProjectileFlare::SOUND_COUNT] = {
    "SoundProjectileFlare", "SoundProjectileFlarePop"};
const char* const kProjectileFlareLightColour = "LightColour";

struct ProjectileFlareFloatProperty {
    const char* name;
    // A pointer to member, bound to no object until it is applied to a tuning, so one constant
    // table serves all instances.
    float ProjectileFlareTuning::*field;
};
// A new float needs a member in ProjectileFlareTuning and a row here; the three loops then pick it
// up. Rows are declared in this order.
const ProjectileFlareFloatProperty kProjectileFlareFloats[] = {
    {"LightRange", &ProjectileFlareTuning::lightRange},
    {"Range_Part1", &ProjectileFlareTuning::rangePart1},
    {"Range_Part2", &ProjectileFlareTuning::rangePart2},
    {"Frequency", &ProjectileFlareTuning::frequency},
    {"Random_Part2", &ProjectileFlareTuning::randomPart2},
    {"LaunchSpeed", &ProjectileFlareTuning::launchSpeed},
    {"FallRate", &ProjectileFlareTuning::fallRate},
    {"WaveMagnitude", &ProjectileFlareTuning::waveMagnitude},
    {"Range1_Pcent_At_T", &ProjectileFlareTuning::range1PcentAtT},
    {"Range1_T", &ProjectileFlareTuning::range1T},
    {"Flicker_min_on", &ProjectileFlareTuning::flickerMinOn},
    {"Flicker_max_on", &ProjectileFlareTuning::flickerMaxOn},
    {"Flicker_min_off", &ProjectileFlareTuning::flickerMinOff},
    {"Flicker_max_off", &ProjectileFlareTuning::flickerMaxOff},
};

const EffectResourceNames kProjectileFlareNames = {"ResourceSFXProjectileFlare", "global_aiProjectileFlare",
                                    "AIResourceObjectSFXProjectileFlare"};

}  // namespace

ResourceObjectSFXProjectileFlare::ResourceObjectSFXProjectileFlare()
    : m_Sounds(kProjectileFlareSoundNames, SOUND_COUNT) {
    m_bLoadsNothing = true;
    effect_resource::BecomeCurrent(this, m_KeyName, kProjectileFlareNames);
}

ResourceObjectSFXProjectileFlare::~ResourceObjectSFXProjectileFlare() {
    EffectInstance<ResourceObjectSFXProjectileFlare>::Drop();
}

void ResourceObjectSFXProjectileFlare::DeclareVariables() {
    effect_resource::DeclareBase(*this);
    PQVariableSet* set = GetVariableSet();
    m_Sounds.Declare(set);
    effect_resource::DeclareColour(set, kProjectileFlareLightColour, m_Tuning.lightColour);
    // p.field picks the member: for the "FallRate" row m_Tuning.*p.field is fallRate, 5 on a new
    // resource.
    for (const ProjectileFlareFloatProperty& p : kProjectileFlareFloats)
        effect_resource::DeclareFloat(set, p.name, m_Tuning.*p.field);
}

void ResourceObjectSFXProjectileFlare::ReadVariables() {
    ResourceObject::ReadVariables();
    const PQVariableSet* set = FindVariableSet();
    m_Sounds.Read(set);
    effect_resource::ReadColour(set, kProjectileFlareLightColour, m_Tuning.lightColour);
    for (const ProjectileFlareFloatProperty& p : kProjectileFlareFloats)
        effect_resource::ReadFloat(set, p.name, m_Tuning.*p.field);
    m_bPropertiesRead = true;
}

// Copies the tuning as it stands, including changes made directly to the public m_Tuning.
void ResourceObjectSFXProjectileFlare::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    m_Sounds.Write(set);
    effect_resource::WriteColour(set, kProjectileFlareLightColour, m_Tuning.lightColour);
    for (const ProjectileFlareFloatProperty& p : kProjectileFlareFloats)
        effect_resource::WriteFloat(set, p.name, m_Tuning.*p.field);
}

#include "particles/effects/ResourceObjectSFXProjectileFlare.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXProjectileFlare, 0);

namespace {

using bound_variables::BoundFloat;

const char* const kSoundNames[ResourceObjectSFXProjectileFlare::SOUND_COUNT] = {"SoundProjectileFlare",
                                                                                "SoundProjectileFlarePop"};
const char* const kLightColour = "LightColour";

struct FloatProperty {
    const char* name;
    float ProjectileFlareTuning::*field;
};
const FloatProperty kFloats[] = {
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

ResourceObjectSFXProjectileFlare* g_Current = nullptr;

}  // namespace

ResourceObjectSFXProjectileFlare::ResourceObjectSFXProjectileFlare()
    : ResourceObjectSFXSoundSet("ResourceSFXProjectileFlare", kSoundNames, SOUND_COUNT) {
    SetPackageByName("global_aiProjectileFlare");
    SetName("AIResourceObjectSFXProjectileFlare");
    g_Current = this;
}

ResourceObjectSFXProjectileFlare::~ResourceObjectSFXProjectileFlare() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXProjectileFlare* ResourceObjectSFXProjectileFlare::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXProjectileFlare>(g_Current);
}

Vec4 ProjectileFlareTuning::GetLightColour() const {
    auto channel = [this](int shift) { return float((lightColour >> shift) & 0xFFu) / 255.0f; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

void ResourceObjectSFXProjectileFlare::DeclareVariables() {
    ResourceObjectSFXSoundSet::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableColour(kLightColour, PQColour(m_Tuning.lightColour)));
    for (const FloatProperty& p : kFloats) set->Add(BoundFloat(p.name, &(m_Tuning.*p.field)));
}

void ResourceObjectSFXProjectileFlare::ReadVariables() {
    ResourceObjectSFXSoundSet::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    set->Store();
    if (auto* colour = set->FindAs<PQVariableColour>(kLightColour)) m_Tuning.lightColour = uint32_t(colour->Get());
}

void ResourceObjectSFXProjectileFlare::WriteVariables() {
    ResourceObjectSFXSoundSet::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    if (auto* colour = set->FindAs<PQVariableColour>(kLightColour)) colour->SetValue(PQColour(m_Tuning.lightColour));
}

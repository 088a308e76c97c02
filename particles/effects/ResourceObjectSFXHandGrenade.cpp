#include "particles/effects/ResourceObjectSFXHandGrenade.h"

#include <cmath>
#include <string>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXHandGrenade, 1);

namespace {

using bound_variables::BoundFloat;

const char* const kSoundNames[ResourceObjectSFXHandGrenade::SOUND_COUNT] = {"SoundInHand", "SoundThrown"};
const char* const kWordNames[ResourceObjectSFXHandGrenade::kWordCount] = {
    "ON", "LINE", "FOUR", "THREE", "TWO", "ONE", "ARMED", "EM", "ER", "GEN", "CY", "SHUT", "DOWN"};
const char* const kMouthTiming = "MouthTiming";

struct FloatProperty {
    const char* name;
    float ResourceObjectSFXHandGrenade::*field;
};
const FloatProperty kFloats[] = {
    {"ActivateTime", &ResourceObjectSFXHandGrenade::m_ActivateTime},
    {"FlashFrequency", &ResourceObjectSFXHandGrenade::m_FlashFrequency},
    {"BrightnessOff", &ResourceObjectSFXHandGrenade::m_BrightnessOff},
    {"BrightnessActivate", &ResourceObjectSFXHandGrenade::m_BrightnessActivate},
    {"BrightnessOn", &ResourceObjectSFXHandGrenade::m_BrightnessOn},
    {"BrightnessFlash0", &ResourceObjectSFXHandGrenade::m_BrightnessFlash0},
    {"BrightnessFlash1", &ResourceObjectSFXHandGrenade::m_BrightnessFlash1},
    {"MouthTalkFrequency", &ResourceObjectSFXHandGrenade::m_MouthTalkFrequency},
    {"MouthWaveFrequency", &ResourceObjectSFXHandGrenade::m_MouthWaveFrequency},
    {"TalkTimeActivate", &ResourceObjectSFXHandGrenade::m_TalkTimeActivate},
    {"TalkTimeDeactivate", &ResourceObjectSFXHandGrenade::m_TalkTimeDeactivate},
};

ResourceObjectSFXHandGrenade* g_Current = nullptr;

}  // namespace

const char* ResourceObjectSFXHandGrenade::GetWordName(int word) {
    return word >= 0 && word < kWordCount ? kWordNames[word] : "";
}

ResourceObjectSFXHandGrenade::ResourceObjectSFXHandGrenade()
    : ResourceObjectSFXSoundSet("ResourceSFXHandGrenade", kSoundNames, SOUND_COUNT) {
    g_Current = this;
}

ResourceObjectSFXHandGrenade::~ResourceObjectSFXHandGrenade() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXHandGrenade* ResourceObjectSFXHandGrenade::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXHandGrenade>(g_Current);
}

void ResourceObjectSFXHandGrenade::DeclareVariables() {
    ResourceObjectSFXSoundSet::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    for (const FloatProperty& p : kFloats) set->Add(BoundFloat(p.name, &(this->*p.field)));
    auto* timing = new PQVariableSet(kMouthTiming);
    set->Add(timing);
    for (int i = 0; i < kWordCount; ++i) {
        timing->Add(BoundFloat(std::string(kWordNames[i]) + "_start", &m_Words[size_t(i)].start));
        timing->Add(BoundFloat(std::string(kWordNames[i]) + "_end", &m_Words[size_t(i)].end));
    }
}

void ResourceObjectSFXHandGrenade::ReadVariables() {
    ResourceObjectSFXSoundSet::ReadVariables();
    if (PQVariableSet* set = FindVariableSet()) set->Store();
}

void ResourceObjectSFXHandGrenade::WriteVariables() {
    ResourceObjectSFXSoundSet::WriteVariables();
    GetVariableSet()->Fetch();
}

float ResourceObjectSFXHandGrenade::GetMouthLevel(float time) const {
    if (m_Words[WORD_ARMED].end < time && time < m_Words[WORD_EM].start)
        return std::sin(time * m_MouthWaveFrequency * 6.283f) > 0.0f ? 0.6f : 0.4f;
    for (const Span& word : m_Words) {
        if (word.start > time) return 0.0f;
        if (time < word.end) return 0.2f;
    }
    return 0.0f;
}

/*
 * Declares, reads and writes the grenade's two sounds and its numbers, and turns a time into a
 * mouth offset. DeclareVariables ties each number to its field, so later reads and writes move the
 * numbers in one call, while the sounds are handled one by one by name. GetMouthOffset then works
 * from the word spans filled that way.
 */
#include "particles/effects/ResourceObjectSFXHandGrenade.h"

#include <cmath>
#include <string>

#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"
#include "particles/effects/EffectResource.h"

namespace {

using bound_variables::BoundFloat;

const char* const kSoundInHand = "SoundInHand";
const char* const kSoundThrown = "SoundThrown";
// The order counts twice: it is the index into m_Words and the order in which GetMouthOffset
// scans. WORD_ARMED and WORD_EM rely on "ARMED" being entry 6 and "EM" entry 7.
const char* const kWordNames[ResourceObjectSFXHandGrenade::kWordCount] = {
    "ON", "LINE", "FOUR", "THREE", "TWO", "ONE", "ARMED", "EM", "ER", "GEN", "CY", "SHUT", "DOWN"};
const char* const kMouthTiming = "MouthTiming";

// Pairs a property name with a pointer to its member, so that one loop declares them all.
struct FloatProperty {
    const char* name;
    float ResourceObjectSFXHandGrenade::*field;
};
const FloatProperty kHandGrenadeFloats[] = {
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

const EffectResourceNames kHandGrenadeNames = {"ResourceSFXHandGrenade", "Global_AIHandGrenade",
                                    "AIResourceObjectSFXHandGrenade"};

}  // namespace

const char* ResourceObjectSFXHandGrenade::GetWordName(int word) {
    return word >= 0 && word < kWordCount ? kWordNames[word] : "";
}

ResourceObjectSFXHandGrenade::ResourceObjectSFXHandGrenade() {
    m_bLoadsNothing = true;
    effect_resource::BecomeCurrent(this, m_KeyName, kHandGrenadeNames);
}

ResourceObjectSFXHandGrenade::~ResourceObjectSFXHandGrenade() {
    // Drop comes first, so GetInstance no longer hands out this object while its sounds are being
    // released.
    EffectInstance<ResourceObjectSFXHandGrenade>::Drop();
    m_SoundThrown.Release();
    m_SoundInHand.Release();
}

void ResourceObjectSFXHandGrenade::DeclareVariables() {
    effect_resource::DeclareBase(*this);
    PQVariableSet* set = GetVariableSet();
    effect_resource::DeclareReference(set, kSoundInHand);
    effect_resource::DeclareReference(set, kSoundThrown);
    // Bound, each given its field's value, so that a text leaving one out leaves the field.
    for (const FloatProperty& p : kHandGrenadeFloats) set->Add(BoundFloat(p.name, &(this->*p.field)));
    // The spans go in a nested set, under names built from the word table: entry 6 gives
    // "ARMED_start" and "ARMED_end", bound to m_Words[6].
    auto* timing = new PQVariableSet(kMouthTiming);
    set->Add(timing);
    for (int i = 0; i < kWordCount; ++i) {
        timing->Add(BoundFloat(std::string(kWordNames[i]) + "_start", &m_Words[size_t(i)].start));
        timing->Add(BoundFloat(std::string(kWordNames[i]) + "_end", &m_Words[size_t(i)].end));
    }
}

void ResourceObjectSFXHandGrenade::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    effect_resource::ReadReference(set, kSoundInHand, m_SoundInHand);
    // Only a randomised sound: any other resource, a plain sound among them, holds nothing.
    effect_resource::ReadReference(set, kSoundThrown, m_SoundThrown);
    // No number is read by name here, so a new row in the float table needs no line in this
    // method. Without a set the numbers keep their present values.
    if (set) set->StoreAll();
    m_bPropertiesRead = true;
}

void ResourceObjectSFXHandGrenade::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    effect_resource::WriteReference(set, kSoundInHand, m_SoundInHand);
    effect_resource::WriteReference(set, kSoundThrown, m_SoundThrown);
    set->FetchAll();
}

// The wave is tested before the scan, which would give 0 in that gap. The factor 6.283 is about
// two pi, so the frequency counts cycles per unit of time: at 5 a cycle lasts 0.2, half of it at
// 0.6 and half at 0.4.
float ResourceObjectSFXHandGrenade::GetMouthOffset(float time) const {
    if (m_Words[WORD_ARMED].end < time && time < m_Words[WORD_EM].start)
        return std::sin(time * m_MouthWaveFrequency * 6.283f) > 0.0f ? 0.6f : 0.4f;
    // The early return needs the starts in ascending order. With "ON" from 0.5 to 0.8 and "LINE"
    // from 1.0 to 1.3, time 0.9 passes "ON" and stops at "LINE" with 0, while 1.1 lands inside
    // "LINE" and gives 0.2. A word's end is exclusive.
    for (const Span& word : m_Words) {
        if (word.start > time) return 0.0f;
        if (time < word.end) return 0.2f;
    }
    return 0.0f;
}

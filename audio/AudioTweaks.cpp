#include "audio/AudioTweaks.h"

#include <algorithm>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(AudioTweaks);

namespace {

AudioTweaks* g_InForce = nullptr;

constexpr const char* kPositional = "Positional3DSettings";
constexpr const char* kVolume = "VolumeSettings";
constexpr const char* kTweaks = "Tweaks";

struct Property {
    const char* group;
    const char* name;
    bool flatInOlderFiles;  // files written before the groups hold it at the top level
};

// In the order the groups list them; Field gives the field of each.
constexpr Property kProperties[] = {
    {kPositional, "Rolloff", true},
    {kPositional, "DistanceFactor", true},
    {kPositional, "DopplerFactor", true},
    {kPositional, "CullDistance", true},
    {kVolume, "VolumeScaling_NonPositional", true},
    {kVolume, "MusicVolume", true},
    {kVolume, "PrioritySoundScalingFactor", true},
    {kTweaks, "BulletRicochetSoundProbability", false},
    {kTweaks, "SandBulletImpactSoundProbability", false},
};
constexpr size_t kPropertyCount = sizeof kProperties / sizeof kProperties[0];

}  // namespace

AudioTweaks::AudioTweaks() {
    g_InForce = this;
}

AudioTweaks::~AudioTweaks() {
    if (g_InForce == this) g_InForce = nullptr;
}

AudioTweaks& AudioTweaks::Instance() {
    if (!g_InForce) {
        // Made for want of one, not from data: a saved game does not keep it (a quick load
        // destroys it, and the next use makes another).
        auto* made = new AudioTweaks;  // makes itself the one in force
        made->SetStorageClass(STORAGE_TRANSIENT);
    }
    return *g_InForce;
}

AudioTweaks* AudioTweaks::FindInstance() {
    return g_InForce;
}

float* AudioTweaks::Field(size_t index) {
    float* const fields[kPropertyCount] = {&m_Rolloff,
                                           &m_DistanceFactor,
                                           &m_DopplerFactor,
                                           &m_CullDistance,
                                           &m_VolumeScalingNonPositional,
                                           &m_MusicVolume,
                                           &m_PrioritySoundScalingFactor,
                                           &m_BulletRicochetSoundProbability,
                                           &m_SandBulletImpactSoundProbability};
    return index < kPropertyCount ? fields[index] : nullptr;
}

void AudioTweaks::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // The properties of older files arrive at the top level, where ReadVariables finds them.
    set->SetAcceptsNewMembers(true);
    PQVariableSet* group = nullptr;
    for (size_t i = 0; i < kPropertyCount; ++i) {
        const Property& property = kProperties[i];
        if (!group || group->GetName() != property.group) {
            group = new PQVariableSet(property.group);
            set->Add(group);
        }
        auto* variable = new PQVariableFloat(property.name, *Field(i));
        variable->Bind(Field(i));
        group->Add(variable);
    }
    m_DeclaredNames.clear();
    for (const PQVariable* member : set->GetMembers()) m_DeclaredNames.push_back(member->GetName());
}

void AudioTweaks::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    for (const Property& property : kProperties) {
        if (!property.flatInOlderFiles) continue;
        auto* flat = set->FindAs<PQVariableString>(property.name);
        if (!flat) continue;
        if (auto* group = set->FindAs<PQVariableSet>(property.group))
            if (PQVariable* grouped = group->Find(property.name)) grouped->FromString(flat->Get(), false);
        set->RemoveByName(property.name);
    }
    // The set takes new members only so that the older flat properties can be read; any other
    // name a file gives is dropped, as every other object drops a name it does not declare
    // (kept, such names would change their order each time the object is read and written).
    std::vector<std::string> extra;
    for (const PQVariable* member : set->GetMembers())
        if (std::find(m_DeclaredNames.begin(), m_DeclaredNames.end(), member->GetName()) == m_DeclaredNames.end())
            extra.push_back(member->GetName());
    for (const std::string& name : extra) set->RemoveByName(name);
    set->Store();
}

void AudioTweaks::WriteVariables() {
    GameObject::WriteVariables();
    GetVariableSet()->Fetch();
}

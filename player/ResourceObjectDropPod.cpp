/*
 * Holds the tuning of a drop pod and answers how strongly the view shakes at a given game time.
 * Key resources each carry a time and an amplitude; the pod gathers pointers to them from its
 * "DataKeys" list and GetShakeAt interpolates along them in list order. The pointers are not
 * owned, so GetKeys and GetShakeAt pass each one through LiveKey before using it. Constructing a
 * pod also makes it the one GetCurrent returns.
 */
#include "player/ResourceObjectDropPod.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(ResourceObjectDropPodKey, 0);
PQ_REGISTER_BUILDER(ResourceObjectDropPod, 0);

namespace {

const char* const kPackage = "global_aidroppod";
const char* const kPodName = "AIResourceObjectDropPod";

const char* const kKeyTime = "KeyTime";
const char* const kShake = "Shake";

const char* const kSoundDescent = "SoundDescentResource";
const char* const kSoundBurst = "SoundBurstResource";
const char* const kDataKeys = "DataKeys";
const char* const kPodDensity = "PodDensity";
const char* const kBlastVal = "BlastVal";

ResourceObjectDropPod* g_CurrentPod = nullptr;

// The package a script leaves out stays the one the constructor chose.
void ShowPackage(ResourceObject& resource) {
    // The qualified call skips the virtual override, so just the base class's variables are
    // written. DeclareVariables runs this before it adds the variables of its own class.
    resource.ResourceObject::WriteVariables();
}

// The sound reference shows the sound held, or the name it waits for.
void ShowSound(PQVariableAbstractRef* variable, const ResourcePtr<ResourceSound>& sound) {
    if (!variable) return;
    if (ResourceSound* held = sound.Get())
        variable->Set(held, true);
    else if (!sound.GetKeptName().empty())
        variable->FromString(sound.GetKeptName(), true);
}

ResourceObjectDropPodKey* LiveKey(ResourceObjectDropPodKey* key) {
    // A stored key may have been deleted since it was read; the registry answers null for it, so
    // callers must test the result before reading the key.
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectDropPodKey>(key);
}

}  // namespace

// ---- ResourceObjectDropPodKey ------------------------------------------------------------------

ResourceObjectDropPodKey::ResourceObjectDropPodKey() {
    m_KeyName = InternedName("ResourceDropPodKey");
    SetPackageByName(kPackage);
}

void ResourceObjectDropPodKey::DeclareVariables() {
    ResourceObject::DeclareVariables();
    ShowPackage(*this);
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableFloat(kKeyTime, 0.0f));
    set->Add(new PQVariableFloat(kShake, 0.0f));
}

void ResourceObjectDropPodKey::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (auto* time = FindMember<PQVariableFloat>(set, kKeyTime)) m_KeyTime = time->Get();
    // Data holds degrees: 5.73 in a script is stored as about 0.1 radians, and WriteVariables
    // multiplies by 57.3 to show 5.73 again.
    if (auto* shake = FindMember<PQVariableFloat>(set, kShake))
        m_Shake = shake->Get() * kRadiansPerDegree;
    m_bPropertiesRead = true;
}

void ResourceObjectDropPodKey::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* time = FindMember<PQVariableFloat>(set, kKeyTime)) time->SetValue(float(m_KeyTime));
    if (auto* shake = FindMember<PQVariableFloat>(set, kShake))
        shake->SetValue(m_Shake * kDegreesPerRadian);
}

// ---- ResourceObjectDropPod ---------------------------------------------------------------------

ResourceObjectDropPod::ResourceObjectDropPod() {
    m_KeyName = InternedName("ResourceDropPod");
    SetPackageByName(kPackage);
    SetName(kPodName);
    g_CurrentPod = this;
}

ResourceObjectDropPod::~ResourceObjectDropPod() {
    g_CurrentPod = nullptr;
}

ResourceObjectDropPod* ResourceObjectDropPod::GetCurrent() {
    return g_CurrentPod;
}

void ResourceObjectDropPod::DeclareVariables() {
    ResourceObject::DeclareVariables();
    ShowPackage(*this);
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kSoundDescent));
    set->Add(new PQVariableAbstractRef(kSoundBurst));
    set->Add(new PQVariableListAbstractRef(kDataKeys));
    set->Add(new PQVariableFloat(kPodDensity, kDefaultPodDensity));
    set->Add(new PQVariableFloat(kBlastVal, kDefaultBlastVal));
}

void ResourceObjectDropPod::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Without a variable set the sounds, keys and tuning stay as they were, and the pod is not
    // marked as read.
    if (!set) return;
    if (auto* sound = FindMember<PQVariableAbstractRef>(set, kSoundDescent))
        m_DescentSound.SetByName(sound->ToString());
    if (auto* sound = FindMember<PQVariableAbstractRef>(set, kSoundBurst))
        m_BurstSound.SetByName(sound->ToString());
    // Emptied first, so that a second read replaces the track instead of appending to it. If the
    // list variable is absent, the track ends up empty.
    m_Keys.clear();
    if (auto* keys = FindMember<PQVariableListAbstractRef>(set, kDataKeys)) {
        // List order becomes track order, and a key listed twice is stored twice.
        for (const PQVariableAbstractRef& entry : keys->GetElements())
            if (auto* key = entry.GetTargetAs<ResourceObjectDropPodKey>()) m_Keys.push_back(key);
    }
    if (auto* density = FindMember<PQVariableFloat>(set, kPodDensity)) m_PodDensity = density->Get();
    if (auto* blast = FindMember<PQVariableFloat>(set, kBlastVal)) m_BlastVal = blast->Get();
    m_bPropertiesRead = true;
}

void ResourceObjectDropPod::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    ShowSound(FindMember<PQVariableAbstractRef>(set, kSoundDescent), m_DescentSound);
    ShowSound(FindMember<PQVariableAbstractRef>(set, kSoundBurst), m_BurstSound);
    // The list keeps the entries it was given. A list made afresh (the set was freed after
    // loading) shows the keys held, so that the next read does not lose the track.
    auto* keys = FindMember<PQVariableListAbstractRef>(set, kDataKeys);
    // The keys are appended just to an empty list; without the count test each write would add the
    // whole track again. GetKeys leaves out destroyed keys, so each GetName call is made on a live
    // one.
    if (keys && keys->GetCount() == 0)
        for (ResourceObjectDropPodKey* key : GetKeys()) keys->Append(key->GetName(), true);
    if (auto* density = FindMember<PQVariableFloat>(set, kPodDensity)) density->SetValue(m_PodDensity);
    if (auto* blast = FindMember<PQVariableFloat>(set, kBlastVal)) blast->SetValue(m_BlastVal);
}

std::vector<ResourceObjectDropPodKey*> ResourceObjectDropPod::GetKeys() const {
    std::vector<ResourceObjectDropPodKey*> keys;
    for (ResourceObjectDropPodKey* key : m_Keys)
        if (ResourceObjectDropPodKey* live = LiveKey(key)) keys.push_back(live);
    return keys;
}

// Walks the track while remembering the point before, which begins as shake 0 at time 0. With keys
// at 2 s (0.1) and 4 s (0.3), time 1 lies halfway up the first ramp and gives 0.05; time 3 passes
// the first key, then gives 0.5 * 0.1 + 0.5 * 0.3 = 0.2.
bool ResourceObjectDropPod::GetShakeAt(double time, DropPodShake& result) const {
    double previousTime = 0.0;
    float previousShake = 0.0f;
    for (ResourceObjectDropPodKey* stored : m_Keys) {
        const ResourceObjectDropPodKey* key = LiveKey(stored);
        // Skipped before the previous point is updated, so the ramp runs straight from the last
        // live key to the next live one.
        if (!key) continue;
        const double keyTime = key->GetKeyTime();
        // Both comparisons are strict, so keyTime is greater than previousTime inside the branch
        // and the division below cannot be by zero.
        if (time > previousTime && time < keyTime) {
            const double f = (time - previousTime) / (keyTime - previousTime);
            result.time = time;
            result.shake = float((1.0 - f) * previousShake + f * key->GetShake());
            return true;
        }
        previousTime = keyTime;
        previousShake = key->GetShake();
    }
    return false;
}

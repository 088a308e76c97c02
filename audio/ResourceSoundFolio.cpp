/*
 * Picks the next sound to play from several groups by comparing the time each group has been
 * given. ReadVariables fills the groups from the property list, CreatePlayable schedules them all
 * and makes the earliest current, and from then on IsCurrentGroupDue, AdvanceCurrentGroup and
 * SelectNextSound work on that current group. Advancing changes only the group's time and element,
 * so SelectNextSound has to run again before another group can take over.
 */
#include "audio/ResourceSoundFolio.h"

#include "audio/AudioPlayableFolio.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/PQVariableList.h"

PQ_REGISTER_BUILDER(ResourceSoundFolio, 1);

namespace {

const char* const kFolioSoundGroups = "FolioSoundGroups";

}  // namespace

ResourceSoundFolio::ResourceSoundFolio() {
    m_KeyName = InternedName("SoundFolio");
    // "Limit" is not among the properties this kind declares, so a script cannot change the 15.
    m_Limit = kCompoundLimit;
}

void ResourceSoundFolio::DeclareVariables() {
    ResourceObject::DeclareVariables();
    GetVariableSet()->Add(new PQVariableListAbstractRef(kFolioSoundGroups));
    WriteVariables();
}

void ResourceSoundFolio::ReadVariables() {
    m_bPropertiesRead = false;
    ResourceObject::ReadVariables();
    GetVariableSet()->Store();
    Load();
    m_bPropertiesRead = true;
}

void ResourceSoundFolio::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    m_Groups.ShowIn(set->FindAs<PQVariableListAbstractRef>(kFolioSoundGroups));
}

void ResourceSoundFolio::Load() {
    PQVariableSet* set = GetVariableSet();
    Unload();
    // Loaded first: an element that sounds this folio finds it loaded (see SoundFolioGroup).
    m_bLoaded = true;
    m_Groups.ReadFrom(set->FindAs<PQVariableListAbstractRef>(kFolioSoundGroups));
}

void ResourceSoundFolio::Unload() {
    m_Groups.Clear();
    m_bLoaded = false;
}

void ResourceSoundFolio::ScheduleAllGroups() {
    for (const ResourcePtr<SoundFolioGroup>& entry : m_Groups.GetEntries()) {
        if (SoundFolioGroup* group = entry.Get()) {
            group->Schedule();
            group->PickElement();
        }
    }
}

// Finds the smallest time in one pass. With times 12, 7 and 7 the second group becomes current,
// because the comparison is strict and the third does not beat an equal time.
ResourceSound* ResourceSoundFolio::SelectNextSound() {
    double earliest = kNeverTime;
    for (size_t i = 0; i < m_Groups.Size(); ++i) {
        SoundFolioGroup* group = m_Groups.Get(i);
        // Written as a negated "less than" so that a time that is not a number is skipped too,
        // along with empty entries and times at or past kNeverTime.
        if (!group || !(group->GetNextTime() < earliest)) continue;
        m_CurrentGroup = int32_t(i);
        earliest = group->GetNextTime();
    }
    SoundFolioGroup* current = GetCurrentGroup();
    return current ? current->GetCurrentSound() : nullptr;
}

void ResourceSoundFolio::AdvanceCurrentGroup() {
    if (SoundFolioGroup* group = GetCurrentGroup()) {
        group->Schedule();
        group->PickElement();
    }
}

// The comparison is strict: a group timed at exactly the present moment is not due yet.
bool ResourceSoundFolio::IsCurrentGroupDue() const {
    SoundFolioGroup* group = GetCurrentGroup();
    return group && group->GetNextTime() < SoundFolioGroup::Now();
}

AudioPlayable* ResourceSoundFolio::CreatePlayable() {
    auto* playable = new AudioPlayableFolio;
    Keep(playable);
    // Has to come before SelectNextSound, which compares the times set here.
    ScheduleAllGroups();
    SelectNextSound();  // only makes the earliest group current
    playable->SetFolio(this);
    playable->SetResource(this);
    AudioPlayableManager::Instance().AddToGroup(GetGroup(), playable);
    // The folio declares no volume property, so this is the default 0.5 unless SetVolume was
    // called on the resource.
    playable->SetVolume(GetVolume());
    playable->SetInterface3D(playable);
    return playable;
}

// The playable is about to be deleted, so the voice it plays through is taken out first and
// returned to the resource that made it.
void ResourceSoundFolio::ReleaseInner(AudioPlayable& playable) {
    if (auto* folio = dynamic_cast<AudioPlayableFolio*>(&playable)) GiveBack(folio->TakeVoice());
}

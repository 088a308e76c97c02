// Sound folios: the folio, its groups and their elements.
#include "audio/ResourceSoundFolio.h"

#include "audio/AudioPlayableFolio.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"

PQ_REGISTER_BUILDER(SoundFolioElement);
PQ_REGISTER_BUILDER(SoundFolioGroup);
PQ_REGISTER_BUILDER(ResourceSoundFolio);

namespace {

const char* const kSound = "Sound";
const char* const kSoundElements = "SoundElements";
const char* const kMinTime = "MinTime";
const char* const kMaxTime = "MaxTime";
const char* const kFolioSoundGroups = "FolioSoundGroups";

constexpr double kDrawScale = 1.0 / 4294967296.0;  // a 32-bit draw to [0, 1)

}  // namespace

// ---- SoundFolioElement ---------------------------------------------------------------------

SoundFolioElement::SoundFolioElement() {
    m_KeyName = InternedName("SoundFolioElement");
}

void SoundFolioElement::DeclareVariables() {
    ResourceObject::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kSound));
}

void SoundFolioElement::ReadVariables() {
    ResourceObject::ReadVariables();
    if (auto* sound = GetVariableSet()->FindAs<PQVariableAbstractRef>(kSound))
        m_Sound.SetByName(sound->ToString());
}

void SoundFolioElement::WriteVariables() {
    ResourceObject::WriteVariables();
    auto* sound = GetVariableSet()->FindAs<PQVariableAbstractRef>(kSound);
    if (sound && sound->GetKeptName().empty() && !m_Sound.GetKeptName().empty())
        sound->FromString(m_Sound.GetKeptName(), true);
}

void SoundFolioElement::Load() {
    auto* sound = GetVariableSet()->FindAs<PQVariableAbstractRef>(kSound);
    std::string name = sound ? sound->ToString() : std::string();
    if (name.empty()) name = m_Sound.GetKeptName();  // a set made afresh: the sound held
    Unload();
    m_Sound.SetByName(name);
    m_bLoaded = true;
}

void SoundFolioElement::Unload() {
    m_Sound.Set(nullptr);
    m_bLoaded = false;
}

// ---- SoundFolioGroup -----------------------------------------------------------------------

SoundFolioGroup::SoundFolioGroup() {
    m_KeyName = InternedName("SoundFolioGroup");
}

void SoundFolioGroup::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableListAbstractRef(kSoundElements));
    auto* minTime = new PQVariableDouble(kMinTime);
    minTime->Bind(&m_MinTime);
    set->Add(minTime);
    auto* maxTime = new PQVariableDouble(kMaxTime);
    maxTime->Bind(&m_MaxTime);
    set->Add(maxTime);
    WriteVariables();
}

void SoundFolioGroup::ReadVariables() {
    ResourceObject::ReadVariables();
    GetVariableSet()->Store();
    Load();
}

void SoundFolioGroup::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    m_Elements.ShowIn(set->FindAs<PQVariableListAbstractRef>(kSoundElements));
}

void SoundFolioGroup::Load() {
    PQVariableSet* set = GetVariableSet();
    Unload();
    m_Elements.ReadFrom(set->FindAs<PQVariableListAbstractRef>(kSoundElements));
    m_bLoaded = true;
}

void SoundFolioGroup::Unload() {
    m_Elements.Clear();
    m_bLoaded = false;
}

double SoundFolioGroup::Now() {
    const GameTime* clock = GameTime::GetSessionClock();
    return clock ? clock->GetGameTime() : 0.0;
}

void SoundFolioGroup::Schedule() {
    Schedule(RandomR250());
}

void SoundFolioGroup::Schedule(uint32_t draw) {
    const auto delay = float(double(draw) * kDrawScale * (m_MaxTime - m_MinTime));
    m_NextTime = Now() + m_MinTime + double(delay);
}

void SoundFolioGroup::PickElement() {
    PickElement(RandomR250());
}

void SoundFolioGroup::PickElement(uint32_t draw) {
    const size_t count = m_Elements.Size();
    if (count == 0) return;
    const float width = 100.0f / float(count);
    const float f = float(draw) * float(kDrawScale) * 100.0f;
    float lower = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        if (lower < f && f < lower + width) m_CurrentElement = int32_t(i);
        lower += width;
    }
}

ResourceSound* SoundFolioGroup::GetCurrentSound() const {
    if (m_CurrentElement < 0) return nullptr;
    SoundFolioElement* element = m_Elements.Get(size_t(m_CurrentElement));
    return element ? element->GetSound() : nullptr;
}

// ---- ResourceSoundFolio --------------------------------------------------------------------

ResourceSoundFolio::ResourceSoundFolio() {
    m_KeyName = InternedName("SoundFolio");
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
    m_Groups.ReadFrom(set->FindAs<PQVariableListAbstractRef>(kFolioSoundGroups));
    m_bLoaded = true;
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

ResourceSound* ResourceSoundFolio::SelectNextSound() {
    double earliest = kNeverTime;
    for (size_t i = 0; i < m_Groups.Size(); ++i) {
        SoundFolioGroup* group = m_Groups.Get(i);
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

bool ResourceSoundFolio::IsCurrentGroupDue() const {
    SoundFolioGroup* group = GetCurrentGroup();
    return group && group->GetNextTime() < SoundFolioGroup::Now();
}

AudioPlayable* ResourceSoundFolio::CreatePlayable() {
    auto* playable = new AudioPlayableFolio;
    Keep(playable);
    ScheduleAllGroups();
    SelectNextSound();  // only makes the earliest group current
    playable->SetFolio(this);
    playable->SetResource(this);
    AudioPlayableManager::Instance().AddToGroup(GetGroup(), playable);
    playable->SetVolume(GetVolume());
    playable->SetInterface3D(playable);
    return playable;
}

void ResourceSoundFolio::ReleaseInner(AudioPlayable& playable) {
    if (auto* folio = dynamic_cast<AudioPlayableFolio*>(&playable)) GiveBack(folio->TakeVoice());
}

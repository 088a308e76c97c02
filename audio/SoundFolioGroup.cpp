/*
 * Draws when a group of sounds is next due and which of its elements is then current.
 * ReadVariables brings in the times and loads the elements; Schedule and PickElement then set
 * m_NextTime and m_CurrentElement from separate draws. GetCurrentSound turns the chosen index into
 * a sound.
 */
#include "audio/SoundFolioGroup.h"

#include "core/Builder.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"

PQ_REGISTER_BUILDER(SoundFolioGroup, 1);

namespace {

const char* const kSoundElements = "SoundElements";
const char* const kMinTime = "MinTime";
const char* const kMaxTime = "MaxTime";

constexpr double kDrawScale = 1.0 / 4294967296.0;  // a 32-bit draw to [0, 1)

}  // namespace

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
    // Brings the bound times into m_MinTime and m_MaxTime.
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
    // Loaded before the elements are taken: an element may sound the folio that holds this
    // group, whose load would take this group again inside its own load.
    m_bLoaded = true;
    m_Elements.ReadFrom(set->FindAs<PQVariableListAbstractRef>(kSoundElements));
}

void SoundFolioGroup::Unload() {
    m_Elements.Clear();
    m_bLoaded = false;
}

double SoundFolioGroup::Now() {
    return GameTime::GetSessionGameTime();
}

void SoundFolioGroup::Schedule() {
    Schedule(RandomR250());
}

void SoundFolioGroup::Schedule(uint32_t draw) {
    // With times of 5 and 10, a draw of 2147483648 is half the range: a delay of 2.5, so the next
    // time is 7.5 from now.
    const auto delay = float(double(draw) * kDrawScale * (m_MaxTime - m_MinTime));
    m_NextTime = Now() + m_MinTime + double(delay);
}

void SoundFolioGroup::PickElement() {
    PickElement(RandomR250());
}

void SoundFolioGroup::PickElement(uint32_t draw) {
    const size_t count = m_Elements.Size();
    // Leaves the current element unchanged and avoids dividing by zero below.
    if (count == 0) return;
    const float width = 100.0f / float(count);
    const float f = float(draw) * float(kDrawScale) * 100.0f;
    float lower = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        // With four elements each share is 25 wide, so a draw of 1610612736 gives 37.5 and picks
        // index 1. A draw of 0 lies on the first bound and picks none.
        if (lower < f && f < lower + width) m_CurrentElement = int32_t(i);
        lower += width;
    }
}

ResourceSound* SoundFolioGroup::GetCurrentSound() const {
    // The index stays at -1 until a draw has landed inside a share.
    if (m_CurrentElement < 0) return nullptr;
    SoundFolioElement* element = m_Elements.Get(size_t(m_CurrentElement));
    return element ? element->GetSound() : nullptr;
}

/*
 * Holds the pilot's three lists of sounds with their chances and picks a line at random when
 * asked. The properties are not bound to fields: ReadVariables and WriteVariables copy each chance
 * and list across by name. The three public pick methods differ only in the chance and list they
 * hand to Pick, which rolls first for whether to speak and then for which sound.
 */
#include "audio/ResourceObjectSpeechDropship.h"

#include "core/Builder.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"

PQ_REGISTER_BUILDER(ResourceObjectSpeechDropship, 1);

namespace {

const char* const kPackage = "Global_SpeechDropship";
const char* const kLandingChance = "LandingChance";
const char* const kTakingOffChance = "TakingOffChance";
const char* const kDroppingOffChance = "DroppingOffSquadChance";
const char* const kLanding = "SpeechLanding";
const char* const kTakingOff = "SpeechTakingOff";
const char* const kDroppingOff = "SpeechDroppingOffSquad";

void ReadChance(PQVariableSet* set, const char* name, float& chance) {
    // A missing property leaves the chance as it was, at first the default of 100.
    if (auto* variable = set->FindAs<PQVariableFloat>(name)) chance = variable->Get();
}

void WriteChance(PQVariableSet* set, const char* name, float chance) {
    if (auto* variable = set->FindAs<PQVariableFloat>(name)) variable->SetValue(chance);
}

// The list shows the names of the sounds held; empty entries are not written.
void WriteSounds(PQVariableSet* set, const char* name, const ResourcePtrList<ResourceSound>& sounds) {
    auto* list = set->FindAs<PQVariableListAbstractRef>(name);
    if (!list) return;
    // Emptied first, or a second write would list the sounds twice.
    list->Clear();
    for (const ResourcePtr<ResourceSound>& sound : sounds.GetEntries())
        if (ResourceSound* held = sound.Get()) list->AppendFromString(std::string(), held->GetName(), true);
}

}  // namespace

ResourceObjectSpeechDropship::ResourceObjectSpeechDropship() {
    m_KeyName = InternedName("ResourceSpeechDropship");
    SetPackageByName(kPackage);
}

void ResourceObjectSpeechDropship::DeclareVariables() {
    ResourceObject::DeclareVariables();
    // A script that names no package leaves the object in the one its constructor chose.
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // The defaults are given here because only the base class's properties were written above. The
    // lists start empty.
    set->Add(new PQVariableFloat(kLandingChance, kDefaultChance));
    set->Add(new PQVariableFloat(kTakingOffChance, kDefaultChance));
    set->Add(new PQVariableFloat(kDroppingOffChance, kDefaultChance));
    set->Add(new PQVariableListAbstractRef(kLanding));
    set->Add(new PQVariableListAbstractRef(kTakingOff));
    set->Add(new PQVariableListAbstractRef(kDroppingOff));
}

void ResourceObjectSpeechDropship::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // With no property set the chances and lists keep their values, and the function ends before
    // it marks the properties as read.
    if (!set) return;
    ReadChance(set, kLandingChance, m_LandingChance);
    ReadChance(set, kTakingOffChance, m_TakingOffChance);
    ReadChance(set, kDroppingOffChance, m_DroppingOffChance);
    // An entry that is no sound keeps its place as an empty reference.
    m_Landing.ReadFrom(set->FindAs<PQVariableListAbstractRef>(kLanding));
    m_TakingOff.ReadFrom(set->FindAs<PQVariableListAbstractRef>(kTakingOff));
    m_DroppingOff.ReadFrom(set->FindAs<PQVariableListAbstractRef>(kDroppingOff));
    m_bPropertiesRead = true;
}

void ResourceObjectSpeechDropship::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    WriteChance(set, kLandingChance, m_LandingChance);
    WriteChance(set, kTakingOffChance, m_TakingOffChance);
    WriteChance(set, kDroppingOffChance, m_DroppingOffChance);
    WriteSounds(set, kLanding, m_Landing);
    WriteSounds(set, kTakingOff, m_TakingOff);
    WriteSounds(set, kDroppingOff, m_DroppingOff);
}

ResourceSound* ResourceObjectSpeechDropship::Pick(float chance, const ResourcePtrList<ResourceSound>& sounds) {
    // An empty list returns before any random number is drawn; a failed roll uses one and a
    // successful one two.
    if (sounds.Empty()) return nullptr;
    // Scales a 32-bit draw to 0 to 99 by taking the top half of a 64-bit product: a draw of
    // 0x80000000 gives 50. In 32 bits the product would overflow.
    const uint32_t roll = static_cast<uint32_t>((uint64_t{RandomR250()} * 100) >> 32);
    // Strictly above, so a chance of 25 speaks on the rolls 0 to 24, which is 25 in 100. A chance
    // that is not a number fails the comparison and stays silent.
    if (!(chance > static_cast<float>(roll))) return nullptr;
    // The same scaling keeps the index below the size: with 3 sounds, a draw of 0x80000000 gives
    // 1.
    const size_t index = static_cast<size_t>((uint64_t{RandomR250()} * sounds.Size()) >> 32);
    // An empty entry can be drawn too and gives no sound, so at a chance of 100 a list of four
    // with one empty entry speaks about three times in four.
    return sounds.Get(index);
}

ResourceSound* ResourceObjectSpeechDropship::PickLandingSound() const {
    return Pick(m_LandingChance, m_Landing);
}

ResourceSound* ResourceObjectSpeechDropship::PickTakingOffSound() const {
    return Pick(m_TakingOffChance, m_TakingOff);
}

ResourceSound* ResourceObjectSpeechDropship::PickDroppingOffSquadSound() const {
    return Pick(m_DroppingOffChance, m_DroppingOff);
}

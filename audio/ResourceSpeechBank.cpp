/*
 * Maps a speech line number to a speech type and has that type speak for a given speaker. A bank
 * is a row of slots: the low ones are shared by all kinds and bound by the enum's own texts, and
 * one more holds the line peculiar to a character. Say runs SlotFor, then GetSlot, then the type's
 * own Say, and a failure at any step gives false. The kinds at the end differ only in key name,
 * slot count and character line.
 */
#include "audio/ResourceSpeechBank.h"

#include "audio/ResourceSpeechType.h"
#include "audio/SpeechLine.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"

PQ_REGISTER_BUILDER(ResourceSpeechBankComms, 1);
PQ_REGISTER_BUILDER(ResourceSpeechBankGrunt, 1);
PQ_REGISTER_BUILDER(ResourceSpeechBankLeader, 1);
PQ_REGISTER_BUILDER(ResourceSpeechBankMarauder, 1);
PQ_REGISTER_BUILDER(ResourceSpeechBankMechanic, 1);
PQ_REGISTER_BUILDER(ResourceSpeechBankMedic, 1);
PQ_REGISTER_BUILDER(ResourceSpeechBankPsiOps, 1);
PQ_REGISTER_BUILDER(ResourceSpeechBankSexyDropshipPilot, 1);

namespace {

const char* const kSpeechSets = "SpeechSets";

// One switch for all banks, off at the start. Say does not test it, so a caller that wants to
// honour it has to ask AreSpeechBanksEnabled first.
bool g_SpeechBanksEnabled = false;

}  // namespace

void ResourceSpeechBank::SetSpeechBanksEnabled(bool enabled) {
    g_SpeechBanksEnabled = enabled;
}

bool ResourceSpeechBank::AreSpeechBanksEnabled() {
    return g_SpeechBanksEnabled;
}

// Slots start empty and stay so until bound. The character name is kept as a pointer, not copied,
// so it must outlive the bank; the kinds below pass string literals, or null for no character
// line.
ResourceSpeechBank::ResourceSpeechBank(const char* keyName, size_t slots, const char* characterName)
    : m_Slots(slots, nullptr), m_CharacterName(characterName) {
    m_KeyName = InternedName(keyName);
}

ResourceSpeechBank::~ResourceSpeechBank() = default;

void ResourceSpeechBank::DeclareVariables() {
    ResourceObject::DeclareVariables();
    GetVariableSet()->Add(new PQVariableListAbstractRef(kSpeechSets));
}

void ResourceSpeechBank::ReadVariables() {
    ResourceObject::ReadVariables();
    // Follows the base read because the lookup by name goes through the "SpeechSets" entries.
    BindSpeechTypes();
    m_bPropertiesRead = true;
}

void ResourceSpeechBank::WriteVariables() {
    ResourceObject::WriteVariables();
    auto* list = GetVariableSet()->FindAs<PQVariableListAbstractRef>(kSpeechSets);
    if (!list) return;
    // The list is rebuilt from the slots alone. An empty slot adds no entry, so a position in the
    // list is not a slot number, and an entry that filled no slot is dropped.
    list->Clear();
    // Through the element form: a type that fills several slots is listed once for each.
    for (size_t slot = 0; slot < m_Slots.size(); ++slot)
        if (ResourceSpeechType* type = GetSlot(slot))
            list->AppendFromString(std::string(), type->GetName(), true);
}

// The first entry with a matching name wins, so a later duplicate is never reached. Entries whose
// target is missing or is not a speech type are passed over.
ResourceSpeechType* ResourceSpeechBank::FindSpeechType(const std::string& name) const {
    PQVariableSet* set = FindVariableSet();
    auto* list = set ? set->FindAs<PQVariableListAbstractRef>(kSpeechSets) : nullptr;
    if (!list) return nullptr;
    for (const PQVariableAbstractRef& entry : list->GetElements()) {
        auto* type = entry.GetTargetAs<ResourceSpeechType>();
        if (type && type->GetSpeechTypeName() == name) return type;
    }
    return nullptr;
}

// Rewrites every slot, including those with no match, which become null, so binding again leaves
// no type from an earlier list behind.
void ResourceSpeechBank::BindByNames() {
    const PQEnumTable& names = EnumTableOf<eHumanSpeechSet>();
    for (size_t slot = 0; slot < m_Slots.size(); ++slot) {
        if (slot < kSharedSlots)
            m_Slots[slot] = FindSpeechType(names.GetText(static_cast<int>(slot)));
        else if (slot == kCharacterSlot && m_CharacterName)
            m_Slots[slot] = FindSpeechType(m_CharacterName);
        else
            m_Slots[slot] = nullptr;
    }
}

ResourceSpeechType* ResourceSpeechBank::GetSlot(size_t slot) const {
    if (slot >= m_Slots.size()) return nullptr;
    // The slots are plain pointers that do not keep their types alive, so each access goes through
    // the registry instead of using the pointer directly.
    return ObjectRegistry::Instance().FindLiveAs<ResourceSpeechType>(m_Slots[slot]);
}

// Gives the one character line a human type may speak. Types not listed get their argument back,
// which SlotFor's comparison then takes as a match.
int32_t ResourceSpeechBank::OwnCharacterLine(eAIHumanType type, int32_t speechSet) {
    switch (type) {
        case AIHUMAN_KELTAN_GRUNT: return 0;
        case AIHUMAN_KELTAN_MARAUDER: return SPEECHSET_MARAUDER_GETSOME;
        case AIHUMAN_KELTAN_MEDIC: return SPEECHSET_MEDIC_HAVESOMEMORPHINE;
        case AIHUMAN_KELTAN_MECHANIC: return SPEECHSET_MECHANIC_SEENMYHUGETOOL;
        case AIHUMAN_KELTAN_SERGEANT: return SPEECHSET_LEADER_COMEONYOUAPES;
        case AIHUMAN_KELTAN_PSYOP: return SPEECHSET_PSIOPS_FEELTHEFORCE;
        case AIHUMAN_KELTAN_COMMS: return SPEECHSET_COMMS_TESTING;
        case AIHUMAN_PILOT: return SPEECHSET_SEXYDROPSHIP_WANTCOFFEE;
        default: return speechSet;
    }
}

// Shared lines map straight to their own number and need no speaker. Beyond them the speaker's
// type decides: a medic asking for SPEECHSET_MEDIC_HAVESOMEMORPHINE gets kCharacterSlot, while a
// medic asking for the marauder's line gets that line's number back, for which GetSlot finds
// nothing.
int ResourceSpeechBank::SlotFor(int32_t speechSet, Abstract* speaker) const {
    if (speechSet < 0) return -1;
    if (speechSet < static_cast<int32_t>(kSharedSlots)) return speechSet;
    auto* human = dynamic_cast<HumanSpeaker*>(ObjectRegistry::Instance().FindLive(speaker));
    if (!human) return -1;
    const eAIHumanType type = human->GetSpeakerHumanType();
    // Grunts have no character line, so they are turned away before the comparison.
    if (type == AIHUMAN_KELTAN_GRUNT) return -1;
    // Another kind's character line keeps its own value, which lies past every bank.
    return OwnCharacterLine(type, speechSet) == speechSet ? static_cast<int>(kCharacterSlot) : speechSet;
}

bool ResourceSpeechBank::Say(int32_t speechSet, Abstract* speaker) {
    const int slot = SlotFor(speechSet, speaker);
    if (slot < 0) return false;
    ResourceSpeechType* type = GetSlot(static_cast<size_t>(slot));
    return type && type->Say(speaker);
}

// ---- The kinds -------------------------------------------------------------------------------

ResourceSpeechBankComms::ResourceSpeechBankComms()
    : ResourceSpeechBank("CommsSpeechBank", 42, "TESTING") {}
// One slot fewer than the other kinds and no name, as there is no character line to bind.
ResourceSpeechBankGrunt::ResourceSpeechBankGrunt()
    : ResourceSpeechBank("GruntSpeechBank", 41, nullptr) {}
ResourceSpeechBankLeader::ResourceSpeechBankLeader()
    : ResourceSpeechBank("LeaderSpeechBank", 42, "LEADER_COMEONYOUAPES") {}
ResourceSpeechBankMarauder::ResourceSpeechBankMarauder()
    : ResourceSpeechBank("MarauderSpeechBank", 42, "MARAUDER_GETSOME") {}
ResourceSpeechBankMechanic::ResourceSpeechBankMechanic()
    : ResourceSpeechBank("MechanicSpeechBank", 42, "MECHANIC_SEENMYHUGETOOL") {}
ResourceSpeechBankMedic::ResourceSpeechBankMedic()
    : ResourceSpeechBank("MedicSpeechBank", 42, "MEDIC_HAVESOMEMORPHINE") {}
ResourceSpeechBankPsiOps::ResourceSpeechBankPsiOps()
    : ResourceSpeechBank("PsiOpsSpeechBank", 42, "PSIOPS_FEELTHEFORCE") {}
// The key name differs from the class name here, so search scripts for the key, not the class.
ResourceSpeechBankSexyDropshipPilot::ResourceSpeechBankSexyDropshipPilot()
    : ResourceSpeechBank("MarauderDropshipPilotSpeechBank", 42, "SEXYDROPSHIP_WANTCOFFEE") {}

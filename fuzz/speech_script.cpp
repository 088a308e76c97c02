// Speech scripts: speech types, the eight kinds of speech bank and the dropship's speech, naming
// each other (and lines, and anything else) in any order. The input is a resource script; the
// lines are a small line class of this target's own.
//
// Promises, checked against a model walked apart from the banks:
// - Reading ends whatever the references; a bank's slot count is its kind's (41 or 42).
// - Once bound, slot k below 41 holds the first listed speech type named like speech set k,
//   slot 41 the first named like the kind's character line; an empty slot when none is.
// - No request reads outside a bank: every speech set from -2 to 60, asked by every kind of
//   soldier and by a speaker that is none, maps to no slot or to a slot inside the bank, or past
//   it and then says nothing.
// - Writing a bank back lists exactly its filled slots.
// - A speech type with two or more live lines never says its last line again at once; one
//   without lines says nothing.
// - A dropship pick gives none or a sound its list names.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/HumanSpeechSet.h"
#include "audio/ResourceObjectSpeechDropship.h"
#include "audio/ResourceSpeechBank.h"
#include "audio/ResourceSpeechType.h"
#include "audio/SpeechLine.h"
#include "audio/SpeechQueueManager.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/RandomR250.h"
#include "core/TextObjectReader.h"
#include "fuzz/FuzzSupport.h"
#include "game/objects/PackageManager.h"
#include "resources/ResourceManager.h"

namespace {

class FuzzSpeechLine : public GameObject, public SpeechLine {
    PQ_DECLARE_CLASS(FuzzSpeechLine)
public:
    Abstract* GetLineSpeaker() const override { return ObjectRegistry::Instance().FindLive(m_Speaker); }
    void SetLineSpeaker(Abstract* speaker) override { m_Speaker = speaker; }
    int32_t GetLinePriority() const override { return 1; }
    bool IsScriptLine() const override { return false; }

private:
    Abstract* m_Speaker = nullptr;
};
PQ_REGISTER_BUILDER(FuzzSpeechLine);

class FuzzSoldier : public GameObject, public HumanSpeaker {
    PQ_DECLARE_CLASS(FuzzSoldier)
public:
    explicit FuzzSoldier(eAIHumanType type) : m_Type(type) {}
    eAIHumanType GetSpeakerHumanType() const override { return m_Type; }

private:
    eAIHumanType m_Type;
};

template <class T>
std::vector<T*> Live() {
    std::vector<T*> out;
    for (Abstract* object : LoadedObjectList())
        if (T* live = ObjectRegistry::Instance().FindLiveAs<T>(object)) out.push_back(live);
    return out;
}

const char* CharacterName(const ResourceSpeechBank& bank) {
    if (dynamic_cast<const ResourceSpeechBankComms*>(&bank)) return "TESTING";
    if (dynamic_cast<const ResourceSpeechBankLeader*>(&bank)) return "LEADER_COMEONYOUAPES";
    if (dynamic_cast<const ResourceSpeechBankMarauder*>(&bank)) return "MARAUDER_GETSOME";
    if (dynamic_cast<const ResourceSpeechBankMechanic*>(&bank)) return "MECHANIC_SEENMYHUGETOOL";
    if (dynamic_cast<const ResourceSpeechBankMedic*>(&bank)) return "MEDIC_HAVESOMEMORPHINE";
    if (dynamic_cast<const ResourceSpeechBankPsiOps*>(&bank)) return "PSIOPS_FEELTHEFORCE";
    if (dynamic_cast<const ResourceSpeechBankSexyDropshipPilot*>(&bank)) return "SEXYDROPSHIP_WANTCOFFEE";
    return nullptr;  // the grunt's
}

// The first listed speech type of that name, walked apart from the bank.
ResourceSpeechType* FirstNamed(ResourceSpeechBank& bank, const std::string& name) {
    auto* list = bank.GetVariableSet()->FindAs<PQVariableListAbstractRef>("SpeechSets");
    if (!list) return nullptr;
    for (const PQVariableAbstractRef& entry : list->GetElements()) {
        auto* type = ObjectRegistry::Instance().FindLiveAs<ResourceSpeechType>(entry.GetTarget());
        if (type && type->GetSpeechTypeName() == name) return type;
    }
    return nullptr;
}

void CheckBank(ResourceSpeechBank& bank, const std::vector<std::unique_ptr<FuzzSoldier>>& soldiers) {
    const char* character = CharacterName(bank);
    FUZZ_CHECK(bank.GetSlotCount() == (character ? 42u : 41u));
    // Bound again now that every object of the script has read its properties: a bank read
    // before the types it lists had their names bound none of them.
    bank.BindSpeechTypes();
    size_t filled = 0;
    for (size_t slot = 0; slot < bank.GetSlotCount(); ++slot) {
        const std::string name = slot < ResourceSpeechBank::kSharedSlots
                                     ? EnumTableOf<eHumanSpeechSet>().GetText(static_cast<int>(slot))
                                     : std::string(character);
        FUZZ_CHECK(bank.GetSlot(slot) == FirstNamed(bank, name));
        if (bank.GetSlot(slot)) ++filled;
    }
    FUZZ_CHECK(bank.GetSlot(bank.GetSlotCount()) == nullptr);
    for (int32_t set = -2; set <= 60; ++set) {
        for (const auto& soldier : soldiers) {
            const int slot = bank.SlotFor(set, soldier.get());
            FUZZ_CHECK(slot >= -1);
            const bool said = bank.Say(set, soldier.get());
            if (slot < 0 || static_cast<size_t>(slot) >= bank.GetSlotCount()) FUZZ_CHECK(!said);
        }
        FUZZ_CHECK(set < 41 || !bank.Say(set, nullptr));
    }
    bank.WriteVariables();
    auto* list = bank.GetVariableSet()->FindAs<PQVariableListAbstractRef>("SpeechSets");
    FUZZ_CHECK(list && list->GetCount() == filled);
}

void CheckType(ResourceSpeechType& type, Abstract* speaker) {
    size_t live = 0;
    for (GameObject* line : type.GetLines())
        if (ObjectRegistry::Instance().FindLive(line)) ++live;
    for (int i = 0; i < 8; ++i) {
        GameObject* before = type.GetLastLine();
        const bool said = type.Say(speaker);
        if (live == 0) FUZZ_CHECK(!said);
        if (said && before) {
            bool distinct = false;
            for (GameObject* line : type.GetLines()) distinct |= line != before;
            if (distinct) FUZZ_CHECK(type.GetLastLine() != before);
        }
    }
}

void CheckDropship(ResourceObjectSpeechDropship& speech) {
    for (int i = 0; i < 4; ++i) {
        ResourceSound* landing = speech.PickLandingSound();
        if (!landing) continue;
        bool listed = false;
        for (const ResourcePtr<ResourceSound>& entry : speech.GetLandingSounds().GetEntries())
            listed |= entry.Get() == landing;
        FUZZ_CHECK(listed);
    }
    (void)speech.PickTakingOffSound();
    (void)speech.PickDroppingOffSquadSound();
}

void Reset() {
    SpeechQueueManager::Instance().Clear();
    for (Abstract* object : LoadedObjectList())
        if (Abstract* live = ObjectRegistry::Instance().FindLive(object)) delete live;
    LoadedObjectList().clear();
    ResourceManager::DestroyInstance();
    PackageManager::DestroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SeedRandomR250();
    LoadedObjectList().clear();
    LoadScriptText("fuzz", std::string_view(reinterpret_cast<const char*>(data), size));
    ReflectLoadedObjects(true);

    std::vector<std::unique_ptr<FuzzSoldier>> soldiers;
    for (int type = AIHUMAN_NOTYPE; type <= AIHUMAN_MAX_TYPES__DO_NOT_USE; ++type)
        soldiers.push_back(std::make_unique<FuzzSoldier>(static_cast<eAIHumanType>(type)));
    for (ResourceSpeechBank* bank : Live<ResourceSpeechBank>()) CheckBank(*bank, soldiers);
    for (ResourceSpeechType* type : Live<ResourceSpeechType>()) CheckType(*type, soldiers[4].get());
    for (ResourceObjectSpeechDropship* speech : Live<ResourceObjectSpeechDropship>()) CheckDropship(*speech);

    // Lines die before their types: the types say nothing more and read nothing dead.
    for (FuzzSpeechLine* line : Live<FuzzSpeechLine>()) delete line;
    for (ResourceSpeechType* type : Live<ResourceSpeechType>()) FUZZ_CHECK(!type->Say(soldiers[4].get()));
    soldiers.clear();
    Reset();
    return 0;
}

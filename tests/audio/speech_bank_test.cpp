// Speech types, speech banks and the dropship's speech: which rolls speak, which line is said,
// which slot a request reaches, and what a bank writes back. Lines and soldiers are stand-ins
// for the game's, seen through the same interfaces.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "audio/ResourceObjectSpeechDropship.h"
#include "audio/ResourceSpeechBank.h"
#include "audio/ResourceSpeechType.h"
#include "audio/SpeechLine.h"
#include "audio/SpeechQueueManager.h"
#include "core/Builder.h"
#include "core/PQVariableList.h"
#include "core/RandomR250.h"
#include "SoundFiles.h"

namespace {

using namespace sound_test;

// The draw whose roll (0 to 99) is that number.
constexpr uint32_t Roll(uint32_t roll) {
    // The factor is 2^32 / 100 rounded up, so scaling a draw back to 0..99 lands on the roll and
    // not just below it: 50 gives 2147483650, a little above half of 2^32. Rolls up to 99 fit in
    // 32 bits; 100 would wrap round to 4.
    return roll * 42949673u;
}

// Makes the next random numbers those values.
void NextDrawsWillBe(const std::vector<uint32_t>& values) {
    std::array<uint32_t, RandomR250Generator::kSize> table{};
    // R250 makes a number by XORing two words of its table, so a value whose partner is 0 comes
    // out unchanged. Keep the list short: a value that lands in another's partner word would alter
    // that draw, and nothing here checks the index against kSize.
    for (size_t i = 0; i < values.size(); ++i) table[i] = values[i];  // the partner words stay 0
    // Position 0 makes values[0] the next draw. The generator is global, so anything that draws
    // before the call under test uses up a value.
    GlobalRandomR250().Restore(table, 0);
}

// The smallest line a type accepts: a named GameObject that is also a SpeechLine. It is not a
// HumanSpeaker, so it doubles as a speaker that is no soldier.
class Line : public GameObject, public SpeechLine {
    PQ_DECLARE_CLASS(Line)
public:
    // The name matters: lists such as "Speech" find their lines by it when a type reads its
    // variables.
    explicit Line(const std::string& name, int32_t priority = 1) : m_Priority(priority) { SetName(name); }
    Abstract* GetLineSpeaker() const override { return m_Speaker; }
    void SetLineSpeaker(Abstract* speaker) override { m_Speaker = speaker; }
    int32_t GetLinePriority() const override { return m_Priority; }
    bool IsScriptLine() const override { return false; }

private:
    // Not owned. Say fills it in through SetLineSpeaker, and a test reads it back to see who was
    // given the line.
    Abstract* m_Speaker = nullptr;
    int32_t m_Priority;
};

// A speaker with a human type, which a bank asks for to decide whether a character line may be
// said and from which slot.
class Soldier : public GameObject, public HumanSpeaker {
    PQ_DECLARE_CLASS(Soldier)
public:
    explicit Soldier(eAIHumanType type) : m_Type(type) {}
    eAIHumanType GetSpeakerHumanType() const override { return m_Type; }

private:
    eAIHumanType m_Type;
};

// Owns the lines and soldiers of a test and hands out raw pointers to them. Types, banks and
// sounds come from MakeResource and are not held here; a test deletes one itself where it needs it
// gone.
class SpeechBankTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        SpeechQueueManager::Instance().Clear();
        // NextDrawsWillBe overwrites the global generator's table, so it is seeded afresh here, or
        // one test's fixed draws would carry over into the next.
        SeedRandomR250();
    }
    void TearDown() override {
        // The queues go first because their entries point at lines and speakers that m_Objects is
        // about to destroy.
        SpeechQueueManager::Instance().Clear();
        m_Objects.clear();
        SoundTest::TearDown();
    }
    // The pointer stays good until the test erases the object from m_Objects or TearDown clears
    // it.
    Line* MakeLine(const std::string& name) {
        m_Objects.push_back(std::make_unique<Line>(name));
        return static_cast<Line*>(m_Objects.back().get());
    }
    Soldier* MakeSoldier(eAIHumanType type) {
        m_Objects.push_back(std::make_unique<Soldier>(type));
        return static_cast<Soldier*>(m_Objects.back().get());
    }
    // Two names are in play: `object` is what a bank's "SpeechSets" lists, while `name` is the
    // speech type name that decides the slot. The default chance of 100 lets any roll from 0 to 99
    // speak.
    static ResourceSpeechType* Type(const std::string& object, const std::string& name,
                                    const char* chance = "100") {
        return MakeResource<ResourceSpeechType>(object, {{"SpeechType", name}, {"Chance", chance}});
    }
    template <class Bank>
    static Bank* MakeBank(const std::string& name, const std::vector<std::string>& types) {
        auto* bank = MakeResource<Bank>(name);
        SetList(*bank, "SpeechSets", types);
        // Reading turns the listed names into types, so the types must exist before the bank is
        // made and the list must be set before this call.
        bank->ReadVariables();
        return bank;
    }
    // Reads the names from the object's variable list, not from what it holds in memory, so call
    // WriteVariables first to see what is written back. A missing key gives an empty result.
    static std::vector<std::string> Listed(Abstract& object, const char* key) {
        std::vector<std::string> names;
        auto* list = object.GetVariableSet()->FindAs<PQVariableListAbstractRef>(key);
        for (size_t i = 0; list && i < list->GetCount(); ++i) names.push_back(list->GetElementText(i));
        return names;
    }

    std::vector<std::unique_ptr<GameObject>> m_Objects;
};

TEST_F(SpeechBankTest, TheRollSpeaksUpToTheChance) {
    struct Case {
        const char* chance;
        uint32_t roll;
        bool speaks;
    };
    // The comparison includes the chance itself: at 50, a roll of 50 speaks and 51 does not. A
    // chance of 0 therefore still speaks on a roll of 0.
    const Case cases[] = {
        {"0", 0, true},     {"0", 1, false},    {"50", 50, true}, {"50", 51, false},
        {"99", 99, true},   {"100", 99, true},  {"100", 0, true},
    };
    for (const Case& c : cases) {
        ResourceSpeechType* type = Type("Type", "GRUNT_CONTACT", c.chance);
        type->AddSpeech(MakeLine("Only"));
        Soldier* speaker = MakeSoldier(AIHUMAN_KELTAN_MEDIC);
        // Set last, right before Say, so that making the type, line and speaker cannot use up the
        // fixed draw.
        NextDrawsWillBe({Roll(c.roll)});
        EXPECT_EQ(type->Say(speaker), c.speaks) << c.chance << " " << c.roll;
        // The next round makes another type under the same object name.
        delete type;
    }
}

TEST_F(SpeechBankTest, ALineIsGivenItsSpeakerAndQueued) {
    ResourceSpeechType* type = Type("Type", "GRUNT_SALUTE");
    Line* line = MakeLine("Salute");
    type->AddSpeech(line);
    type->AddSpeech(line);  // once only
    type->AddSpeech(nullptr);
    EXPECT_EQ(type->GetLines().size(), 1u);
    Soldier* speaker = MakeSoldier(AIHUMAN_KELTAN_MEDIC);
    ASSERT_TRUE(type->Say(speaker));
    EXPECT_EQ(line->GetLineSpeaker(), speaker);
    EXPECT_EQ(type->GetLastLine(), line);
    SpeechQueue* queue = SpeechQueueManager::Instance().GetQueue(speaker);
    // Nothing updates the queues in this test, so the line is still waiting among the entries and
    // the queue is not finished.
    ASSERT_EQ(queue->GetEntries().size(), 1u);
    EXPECT_EQ(queue->GetEntries()[0].line, line);
    EXPECT_EQ(queue->GetSpeaker(), speaker);
    EXPECT_FALSE(queue->IsFinished());
    // Without a speaker there is no queue to give.
    EXPECT_EQ(SpeechQueueManager::Instance().GetQueue(nullptr), nullptr);
}

TEST_F(SpeechBankTest, TwoLinesNeverFollowThemselvesAndOneLineAlwaysSpeaks) {
    ResourceSpeechType* pair = Type("Pair", "GRUNT_WARN_LEFT");
    pair->AddSpeech(MakeLine("Left1"));
    pair->AddSpeech(MakeLine("Left2"));
    ResourceSpeechType* single = Type("Single", "GRUNT_WARN_RIGHT");
    Line* only = MakeLine("Right");
    single->AddSpeech(only);
    Soldier* speaker = MakeSoldier(AIHUMAN_KELTAN_MEDIC);
    GameObject* previous = nullptr;
    // The last line is left out of the choice, so two lines must alternate. A free choice between
    // them would almost surely repeat itself within 50 rounds. A type with a single line is
    // exempt, or it would fall silent after speaking once.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(pair->Say(speaker));
        EXPECT_NE(pair->GetLastLine(), previous);
        previous = pair->GetLastLine();
        ASSERT_TRUE(single->Say(speaker));
        EXPECT_EQ(single->GetLastLine(), only);
    }
}

// Lines die with their level while the type lives on.
TEST_F(SpeechBankTest, DeadLinesAreSkippedAndADeadLastLineIsForgotten) {
    ResourceSpeechType* type = Type("Type", "GRUNT_WOUNDED");
    Line* first = MakeLine("Ouch");
    Line* second = MakeLine("Hit");
    type->AddSpeech(first);
    type->AddSpeech(second);
    Soldier* speaker = MakeSoldier(AIHUMAN_KELTAN_MEDIC);
    ASSERT_TRUE(type->Say(speaker));
    Line* said = static_cast<Line*>(type->GetLastLine());
    Line* other = said == first ? second : first;
    // Destroys just the line that was said. `said` dangles from here on and must not be followed.
    std::erase_if(m_Objects, [said](const auto& object) { return object.get() == said; });
    // The type must notice the death of its last line by itself; nothing tells it.
    EXPECT_EQ(type->GetLastLine(), nullptr);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(type->Say(speaker));
        EXPECT_EQ(type->GetLastLine(), other);  // the one living line, said again and again
    }
    // This destroys the speaker as well as the remaining line, hence the new soldier below.
    m_Objects.clear();
    EXPECT_FALSE(type->Say(MakeSoldier(AIHUMAN_KELTAN_MEDIC)));
}

// "Speech" may name one line twice: once it was said, nothing else is left to say.
TEST_F(SpeechBankTest, EveryLineEqualToTheLastSaysNothing) {
    Line* line = MakeLine("Again");
    auto* type = MakeResource<ResourceSpeechType>("Type", {{"SpeechType", "GRUNT_SUSPENSE"}, {"Chance", "100"}});
    auto* speech = type->GetVariableSet()->FindAs<PQVariableListAbstractRef>("Speech");
    // AddSpeech refuses a line it already has, so the duplicate has to come in through the
    // variable list, where reading keeps both copies.
    speech->AppendFromString("", "Again", true);
    speech->AppendFromString("", "Again", true);
    type->ReadVariables();
    ASSERT_EQ(type->GetLines().size(), 2u);
    Soldier* speaker = MakeSoldier(AIHUMAN_KELTAN_MEDIC);
    // The first draw passes the chance, the second picks one of the two copies.
    NextDrawsWillBe({Roll(0), 0});
    EXPECT_TRUE(type->Say(speaker));  // nothing said before: either copy will do
    EXPECT_EQ(type->GetLastLine(), line);
    // The chance is 100, so the roll is not what fails. With two entries the single-line exemption
    // does not apply, and both equal the last line, which leaves nothing to choose.
    EXPECT_FALSE(type->Say(speaker));
}

TEST_F(SpeechBankTest, ATypeReadsOnlyLinesAndWritesThemBack) {
    MakeLine("Hello");
    // An object that can be found by name but is no SpeechLine, so reading must drop it and keep
    // the order of the lines around it.
    MakeResource<ResourceSpeechType>("NotALine");
    MakeLine("Hi");
    auto* type = MakeResource<ResourceSpeechType>("Greeting", {{"SpeechType", "GRUNT_SALUTE"}, {"Chance", "7"}});
    SetList(*type, "Speech", {"Hello", "NotALine", "Hi"});
    type->ReadVariables();
    EXPECT_EQ(type->GetSpeechTypeName(), "GRUNT_SALUTE");
    EXPECT_EQ(type->GetChance(), 7u);
    type->WriteVariables();
    // The list is rebuilt from the lines held, so the entry dropped on reading disappears from it
    // too.
    EXPECT_EQ(Listed(*type, "Speech"), (std::vector<std::string>{"Hello", "Hi"}));
    // A line that joins later is kept when the type is read again.
    type->AddSpeech(MakeLine("Howdy"));
    type->ReadVariables();
    // The list still names two lines, Hello and Hi. Reading it again neither doubles them nor
    // loses Howdy, which was added in code: 2 + 1 = 3.
    EXPECT_EQ(type->GetLines().size(), 3u);

    auto* fresh = new ResourceSpeechType;
    // Called for its effect on the new object; the result is not needed. The chance checked next
    // is the one a type has when no property sets it.
    fresh->GetVariableSet();
    EXPECT_EQ(fresh->GetChance(), 50u);
    EXPECT_EQ(fresh->GetInternedKeyName(), InternedName("SpeechType"));
}

TEST_F(SpeechBankTest, EachKindHasItsKeyNameSlotsAndCharacterLine) {
    struct Case {
        const char* key;
        const char* keyName;
        size_t slots;
        const char* characterName;  // null: no slot 41
    };
    const Case cases[] = {
        {"class_ResourceSpeechBankComms", "CommsSpeechBank", 42, "TESTING"},
        {"class_ResourceSpeechBankGrunt", "GruntSpeechBank", 41, nullptr},
        {"class_ResourceSpeechBankLeader", "LeaderSpeechBank", 42, "LEADER_COMEONYOUAPES"},
        {"class_ResourceSpeechBankMarauder", "MarauderSpeechBank", 42, "MARAUDER_GETSOME"},
        {"class_ResourceSpeechBankMechanic", "MechanicSpeechBank", 42, "MECHANIC_SEENMYHUGETOOL"},
        {"class_ResourceSpeechBankMedic", "MedicSpeechBank", 42, "MEDIC_HAVESOMEMORPHINE"},
        {"class_ResourceSpeechBankPsiOps", "PsiOpsSpeechBank", 42, "PSIOPS_FEELTHEFORCE"},
        {"class_ResourceSpeechBankSexyDropshipPilot", "MarauderDropshipPilotSpeechBank", 42,
         "SEXYDROPSHIP_WANTCOFFEE"},
    };
    ResourceSpeechType* contact = Type("Contact", "GRUNT_CONTACT");
    ResourceSpeechType* tiger = Type("Tiger", "GRUNT_WARN_TIGER");
    for (const Case& c : cases) {
        // Made by class name through the registry, so the test also covers that each kind is
        // registered and derives from ResourceSpeechBank.
        auto* bank = dynamic_cast<ResourceSpeechBank*>(BuilderRegistry::Instance().CreateByName(InternedName(c.key)));
        ASSERT_NE(bank, nullptr) << c.key;
        EXPECT_EQ(bank->GetInternedKeyName(), InternedName(c.keyName));
        EXPECT_EQ(bank->GetSlotCount(), c.slots);
        ResourceSpeechType* character = c.characterName ? Type("Character", c.characterName) : nullptr;
        // The grunt round makes no "Character", and the previous round deleted its own, so there
        // the name finds nothing.
        SetList(*bank, "SpeechSets", {"Contact", "Tiger", "Character"});
        bank->ReadVariables();
        EXPECT_EQ(bank->GetSlot(4), contact);
        EXPECT_EQ(bank->GetSlot(40), tiger);
        // A grunt bank has slots 0 to 40, so this asks past its end and must get null, which is
        // also what `character` is in that round.
        EXPECT_EQ(bank->GetSlot(41), character) << c.key;
        EXPECT_EQ(bank->GetSlot(0), nullptr);
        delete bank;
        // Deleted so that the next round's "Character" is the one its bank finds. For the grunt
        // this deletes null, which does nothing.
        delete character;
    }
}

TEST_F(SpeechBankTest, TheFirstOfTwoLikeNamedTypesTakesTheSlot) {
    ResourceSpeechType* first = Type("ContactA", "GRUNT_CONTACT");
    Type("ContactB", "GRUNT_CONTACT");
    auto* bank = MakeBank<ResourceSpeechBankGrunt>("Bank", {"ContactA", "ContactB"});
    // List order decides: a later type with the same name must not replace the one already in the
    // slot.
    EXPECT_EQ(bank->GetSlot(4), first);
    EXPECT_EQ(bank->FindSpeechType("GRUNT_CONTACT"), first);
    EXPECT_EQ(bank->FindSpeechType("GRUNT_CONTAC"), nullptr);  // exact names only
}

TEST_F(SpeechBankTest, CharacterLinesReachSlot41ByTheSpeakersKind) {
    ResourceSpeechType* testing = Type("Testing", "TESTING");
    ResourceSpeechType* commsTesting = Type("CommsTesting", "COMMS_TESTING");
    // CommsTesting is listed first and still gets no slot, because slot 41 of this bank goes by
    // the name "TESTING". It can be reached through FindSpeechType alone.
    auto* comms = MakeBank<ResourceSpeechBankComms>("Comms", {"CommsTesting", "Testing"});
    auto* grunts = MakeBank<ResourceSpeechBankGrunt>("Grunts", {"Testing"});
    EXPECT_EQ(comms->GetSlot(41), testing);
    EXPECT_EQ(comms->FindSpeechType("COMMS_TESTING"), commsTesting);  // listed, but bound to no slot
    // Gives the type in slot 41 something to say; the other slots of the bank stay empty.
    testing->AddSpeech(MakeLine("Check"));

    // Speech set, speaker's kind, slot of the comms bank (-1: silent).
    struct Case {
        int32_t speechSet;
        eAIHumanType type;
        int slot;
    };
    const Case cases[] = {
        {SPEECHSET_COMMS_TESTING, AIHUMAN_KELTAN_COMMS, 41},
        {SPEECHSET_GRUNT_CONTACT, AIHUMAN_KELTAN_GRUNT, 4},
        {SPEECHSET_LEADER_COMEONYOUAPES, AIHUMAN_KELTAN_GRUNT, -1},
        {SPEECHSET_COMMS_TESTING, AIHUMAN_KELTAN_GRUNT, -1},
        {SPEECHSET_LEADER_COMEONYOUAPES, AIHUMAN_ACTOR, 41},
        {SPEECHSET_COMMS_TESTING, AIHUMAN_ACTOR, 41},
        {SPEECHSET_COMMANDER_HAVEAMEDALSONNY, AIHUMAN_PLAYER, 41},
        {SPEECHSET_MECHANIC_SEENMYHUGETOOL, AIHUMAN_KELTAN_MARAUDER, 47},  // past the bank
        {SPEECHSET_MARAUDER_GETSOME, AIHUMAN_KELTAN_MARAUDER, 41},
        {SPEECHSET_SEXYDROPSHIP_WANTCOFFEE, AIHUMAN_PILOT, 41},
        {-1, AIHUMAN_KELTAN_COMMS, -1},
    };
    for (const Case& c : cases) {
        Soldier* speaker = MakeSoldier(c.type);
        EXPECT_EQ(comms->SlotFor(c.speechSet, speaker), c.slot) << c.speechSet << " " << c.type;
        // Say is true for slot 41 alone. Slot 4 exists but is empty, and 47 lies beyond the bank's
        // 42 slots, so Say has to check the range of what SlotFor returns.
        EXPECT_EQ(comms->Say(c.speechSet, speaker), c.slot == 41) << c.speechSet << " " << c.type;
    }
    // A grunt is silent for every character line, and so is a speaker that is no soldier.
    for (int32_t set = 41; set <= 48; ++set) {
        EXPECT_FALSE(comms->Say(set, MakeSoldier(AIHUMAN_KELTAN_GRUNT))) << set;
        // An actor's character lines go to slot 41, one past the last slot of a grunt bank, so
        // "Testing" cannot be reached although the bank lists it.
        EXPECT_FALSE(grunts->Say(set, MakeSoldier(AIHUMAN_ACTOR))) << set;  // no slot 41
        EXPECT_FALSE(comms->Say(set, MakeLine("NoSoldier"))) << set;
    }
}

TEST_F(SpeechBankTest, WritingBackListsFilledSlotsOnly) {
    Type("Contact", "GRUNT_CONTACT");
    // A type whose name matches no slot. The bank reads it without harm, but it fills nothing and
    // is lost when the list is written back.
    Type("Stray", "NO_SUCH_SET");
    auto* bank = MakeBank<ResourceSpeechBankMedic>("Bank", {"Stray", "Contact"});
    bank->WriteVariables();
    EXPECT_EQ(Listed(*bank, "SpeechSets"), (std::vector<std::string>{"Contact"}));

    // A type deleted since leaves its slot empty and the request silent.
    ResourceSpeechType* salute = Type("Salute", "GRUNT_SALUTE");
    // With a line to say, the silence further down can be put down to the deletion and not to an
    // empty type.
    salute->AddSpeech(MakeLine("Sir"));
    auto* comms = MakeBank<ResourceSpeechBankComms>("Comms", {"Salute"});
    EXPECT_EQ(comms->GetSlot(20), salute);
    delete salute;
    // The slot follows the life of its type: it reads as null after the delete instead of
    // dangling.
    EXPECT_EQ(comms->GetSlot(20), nullptr);
    EXPECT_FALSE(comms->Say(SPEECHSET_GRUNT_SALUTE, MakeSoldier(AIHUMAN_KELTAN_COMMS)));
    comms->WriteVariables();
    EXPECT_TRUE(Listed(*comms, "SpeechSets").empty());
}

TEST_F(SpeechBankTest, DropshipPicksOnAStrictChance) {
    ResourceSound* sound = MakeResource("Pilot_Landing");
    MakeResource<ResourceSpeechType>("NotASound");
    auto* speech = MakeResource<ResourceObjectSpeechDropship>(
        "DropshipSpeech", {{"LandingChance", "50"}, {"TakingOffChance", "0"}, {"DroppingOffSquadChance", "100"}});
    SetList(*speech, "SpeechLanding", {"Pilot_Landing"});
    SetList(*speech, "SpeechTakingOff", {"Pilot_Landing"});
    SetList(*speech, "SpeechDroppingOffSquad", {"NotASound"});
    speech->ReadVariables();
    EXPECT_EQ(speech->GetPackage()->GetName(), "global_speechdropship");

    // Two draws again: the chance roll, then the choice of a sound. A roll of 49 is below the
    // chance of 50, so a sound is picked.
    NextDrawsWillBe({Roll(49), 0});
    EXPECT_EQ(speech->PickLandingSound(), sound);
    NextDrawsWillBe({Roll(50), 0});
    // Unlike a speech type, where a roll equal to the chance speaks, the dropship needs a chance
    // above the roll.
    EXPECT_EQ(speech->PickLandingSound(), nullptr);  // strict: 50 is not above 50
    // The two ends of the range. A chance of 0 is silent even on a roll of 0, while dropping off
    // has a chance of 100 and is silent because its one entry is no sound.
    for (uint32_t roll : {0u, 99u}) {
        NextDrawsWillBe({Roll(roll), 0});
        EXPECT_EQ(speech->PickTakingOffSound(), nullptr) << roll;
        NextDrawsWillBe({Roll(roll), 0});
        EXPECT_EQ(speech->PickDroppingOffSquadSound(), nullptr) << roll;  // held as empty
    }
    speech->WriteVariables();
    EXPECT_EQ(Listed(*speech, "SpeechLanding"), (std::vector<std::string>{"Pilot_Landing"}));
    // The entry that was no sound is not written back.
    EXPECT_TRUE(Listed(*speech, "SpeechDroppingOffSquad").empty());

    auto* fresh = new ResourceObjectSpeechDropship;
    // The default chance of 100 passes any roll, so it is the empty list that gives null here.
    EXPECT_EQ(fresh->PickLandingSound(), nullptr);  // empty list
    EXPECT_FLOAT_EQ(fresh->GetLandingChance(), 100.0f);
}

TEST_F(SpeechBankTest, ADropshipChanceOf100AlwaysSpeaks) {
    ResourceSound* sound = MakeResource("Pilot_Drop");
    // No chance is given, so the default of 100 holds. Rolls end at 99, so even the strict
    // comparison passes each time, whatever the seeded generator draws.
    auto* speech = MakeResource<ResourceObjectSpeechDropship>("DropshipSpeech");
    SetList(*speech, "SpeechDroppingOffSquad", {"Pilot_Drop"});
    speech->ReadVariables();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(speech->PickDroppingOffSquadSound(), sound);
}

}  // namespace

// Human characters and the soldiers wearing them: what a character reads and writes, the
// overrides it takes over and hands to the soldiers already placed, the speech switch, how a
// soldier picks its character, and the scripted line a squad says.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIEntityNonPhysicalPresence.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "ai/humans/ResourceHumanCharacter.h"
#include "audio/ResourceSpeechType.h"
#include "audio/SpeechLine.h"
#include "audio/SpeechQueueManager.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableEnum.h"
#include "core/RandomR250.h"
#include "resources/ResourceStringTable.h"
#include "tests/ai/AITestEntity.h"
#include "tests/models/ModelsSupport.h"

namespace {

using namespace models_test;

// Carries a name, a speaker and a priority of 2; the playable is left to the base class, since
// these tests count queued lines and do not run time.
class Line : public GameObject, public SpeechLine {
    PQ_DECLARE_CLASS(Line)
public:
    explicit Line(const std::string& name) { SetName(name); }
    Abstract* GetLineSpeaker() const override { return m_Speaker; }
    void SetLineSpeaker(Abstract* speaker) override { m_Speaker = speaker; }
    int32_t GetLinePriority() const override { return 2; }
    bool IsScriptLine() const override { return false; }

private:
    Abstract* m_Speaker = nullptr;
};

class HumanCharacterTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        SeedRandomR250();
        // The switch is global and is turned off again in TearDown, so that tests outside this
        // fixture do not inherit speech.
        ResourceSpeechBank::SetSpeechBanksEnabled(true);
        SpeechQueueManager::Instance().Clear();
    }
    void TearDown() override {
        // The queues go first, while the lines they were given still exist; the lines are
        // destroyed right after.
        SpeechQueueManager::Instance().Clear();
        m_Lines.clear();
        ResourceSpeechBank::SetSpeechBanksEnabled(false);
        ModelsTest::TearDown();
    }
    // A missing variable gives "(none)", so a check against the empty string also proves that the
    // variable is there.
    static std::string Text(Abstract& object, const char* name) {
        PQVariable* variable = object.GetVariableSet()->Find(name);
        return variable ? variable->ToString() : "(none)";
    }
    // Returns an empty list both for a list without elements and for a name that has no such list.
    static std::vector<std::string> Listed(Abstract& object, const char* name) {
        std::vector<std::string> out;
        auto* list = object.GetVariableSet()->FindAs<PQVariableListAbstractRef>(name);
        for (size_t i = 0; list && i < list->GetCount(); ++i) out.push_back(list->GetElementText(i));
        return out;
    }
    // A character of that type read from a script, with a model and a bank when named.
    static ResourceHumanCharacter* Character(const std::string& name, const char* type,
                                             const std::string& body = "") {
        // The body goes into the script as it stands, so it has to bring its own tabs and line
        // ends. The object is then found by name, and the result is null if the script made none.
        Load("class_ResourceHumanCharacter:\n{\n\t__GUID: { \"" + name + "\" }\n\tHumanType: { \"" + type +
             "\" }\n" + body + "}\n");
        return Find<ResourceHumanCharacter>(name);
    }
    // A medic bank whose "GRUNT_CONTACT" has one line.
    ResourceSpeechBank* Bank() {
        auto* type = new ResourceSpeechType;
        type->SetName("Type_Contact");
        type->SetSpeechTypeName("GRUNT_CONTACT");
        // At 100 the speech type does not depend on a draw, so what Say returns turns on the
        // switch and the bank.
        type->SetChance(100);
        // The fixture owns the line; the speech type is given a plain pointer to it.
        m_Lines.push_back(std::make_unique<Line>("Contact_1"));
        type->AddSpeech(m_Lines.back().get());
        auto* bank = new ResourceSpeechBankMedic;
        bank->SetName("Bank_Medic");
        // The list refers to the speech type by name and, being changed from outside, takes effect
        // in the bank only with the read that follows.
        bank->GetVariableSet()->FindAs<PQVariableListAbstractRef>("SpeechSets")->Append("Type_Contact", true);
        bank->ReadVariables();
        return bank;
    }

    std::vector<std::unique_ptr<Line>> m_Lines;
};

TEST_F(HumanCharacterTest, ANewCharacterShowsAGruntAndNothingElse) {
    auto* character = new ResourceHumanCharacter;
    // Nothing has been read, so the write shows the defaults of the constructor: a grunt. A script
    // without a type gives a different default, as the end of the test shows.
    character->WriteVariables();
    EXPECT_EQ(Text(*character, "HumanType"), "AIHUMAN_KELTAN_GRUNT");
    EXPECT_EQ(Text(*character, "Model"), "");
    EXPECT_EQ(Text(*character, "SpeechBank"), "");
    EXPECT_TRUE(Listed(*character, "ShaderOverrides").empty());
    EXPECT_EQ(character->GetPackageName(), "global_aihumanchar");
    EXPECT_EQ(character->GetInternedKeyName(), InternedName("ResourceHumanCharacter"));

    // A script that leaves the type out reads the table's first name.
    Load("class_ResourceHumanCharacter:\n{\n\t__GUID: { \"Char_Untyped\" }\n}\n");
    EXPECT_EQ(Find<ResourceHumanCharacter>("Char_Untyped")->GetHumanType(), AIHUMAN_NOTYPE);
}

TEST_F(HumanCharacterTest, OverridesAreTakenOverRenamedAndWrittenInReadOrder) {
    auto* gloss = new TestShader;
    gloss->SetName("Shader_Gloss");
    auto* tinted = new TestShaderParams;
    tinted->SetName("Tint");
    // The shader gives the override its new name; the other one has no shader and gets
    // "UnknownShader" in that place.
    tinted->SetShaderResource(gloss);
    auto* plain = new TestShaderParams;
    plain->SetName("Plain");
    MakeModel("Model_Halberdier");
    // The list names a model between the two overrides. It is no set of shader parameters, so it
    // is skipped and does not come back when the list is written.
    ResourceHumanCharacter* character = Character(
        "Char_Tessa", "AIHUMAN_KELTAN_MEDIC",
        "\tModel: { \"Model_Halberdier\" }\n\tShaderOverrides: { [ \"Plain\" , \"Model_Halberdier\" , \"Tint\" ] }\n");
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(plain->GetName(), "Char_Tessa_UnknownShader_Template");
    EXPECT_EQ(tinted->GetName(), "Char_Tessa_Shader_Gloss_Template");
    EXPECT_EQ(tinted->GetPackageName(), "global_aihumanchar");
    // The order is that of the script, plain before tinted, although tinted was made first.
    EXPECT_EQ(character->GetShaderOverrides(), (std::vector<ShaderParams*>{plain, tinted}));
    EXPECT_EQ(character->GetModel(), Find<ResourceObjectModel>("Model_Halberdier"));
    character->WriteVariables();
    // The list is written with the new names, because the old ones no longer belong to any object
    // and could not be found by a later read.
    EXPECT_EQ(Listed(*character, "ShaderOverrides"),
              (std::vector<std::string>{"Char_Tessa_UnknownShader_Template", "Char_Tessa_Shader_Gloss_Template"}));
    EXPECT_EQ(Text(*character, "HumanType"), "AIHUMAN_KELTAN_MEDIC");
}

TEST_F(HumanCharacterTest, SayNeedsTheSwitchAndABank) {
    Bank();
    // Made after the bank, which it refers to by name.
    ResourceHumanCharacter* voiced = Character("Char_Voiced", "AIHUMAN_KELTAN_MEDIC", "\tSpeechBank: { \"Bank_Medic\" }\n");
    ResourceHumanCharacter* mute = Character("Char_Mute", "AIHUMAN_KELTAN_MEDIC");
    auto* medic = new AIHuman;
    EXPECT_TRUE(voiced->Say(SPEECHSET_GRUNT_CONTACT, medic));
    EXPECT_EQ(SpeechQueueManager::Instance().GetQueue(medic)->GetEntries().size(), 1u);
    EXPECT_FALSE(mute->Say(SPEECHSET_GRUNT_CONTACT, medic));
    ResourceSpeechBank::SetSpeechBanksEnabled(false);
    EXPECT_FALSE(ResourceHumanCharacter::IsSpeechEnabled());
    // The same character and line as the call that succeeded above; just the switch differs.
    EXPECT_FALSE(voiced->Say(SPEECHSET_GRUNT_CONTACT, medic));
    delete medic;
}

// Editing a character reaches the soldiers of the running session; without a session there are
// no placed soldiers to update, and reading must not go looking for them.
TEST_F(HumanCharacterTest, PlacedHumansTakeTheOverridesOfACharacterReadAgain) {
    ResourceHumanCharacter* character = Character("Char_Vos", "AIHUMAN_KELTAN_GRUNT");
    // The session is made current before the soldier, so that he is placed in it and a later read
    // of the character can reach him.
    GameObjectList session;
    GameObjectList::SetCurrent(&session);
    auto* placed = new AIHuman;
    // The single grunt character there is, so the soldier's random pick has one possible outcome.
    ASSERT_EQ(placed->GetCharacter(), character);
    EXPECT_TRUE(placed->GetShaderOverrides().empty());

    auto* tint = new TestShaderParams;
    tint->SetName("Tint");
    // Adding to the list changes the variable alone; the character and its soldiers take it over
    // when the character is read.
    character->GetVariableSet()->FindAs<PQVariableListAbstractRef>("ShaderOverrides")->Append("Tint", true);
    character->ReadVariables();
    EXPECT_EQ(placed->GetShaderOverrides().size(), 1u);

    // Besides ending the session for the second half, this detaches a local list that would
    // otherwise be left behind as the current one.
    GameObjectList::SetCurrent(nullptr);
    auto* second = new TestShaderParams;
    second->SetName("Second");
    character->GetVariableSet()->FindAs<PQVariableListAbstractRef>("ShaderOverrides")->Append("Second", true);
    // The character itself takes the second override, but the soldier keeps the one he had.
    character->ReadVariables();
    EXPECT_EQ(character->GetShaderOverrides().size(), 2u);
    EXPECT_EQ(placed->GetShaderOverrides().size(), 1u);  // not reached without a session
    delete placed;
}

TEST_F(HumanCharacterTest, AHumanPicksACharacterOfItsTypeButNeverTheLastOfSeveral) {
    MakeModel("Model_Grunt");
    ResourceHumanCharacter* first = Character("Grunt_A", "AIHUMAN_KELTAN_GRUNT", "\tModel: { \"Model_Grunt\" }\n");
    ResourceHumanCharacter* second = Character("Grunt_B", "AIHUMAN_KELTAN_GRUNT");
    ResourceHumanCharacter* third = Character("Grunt_C", "AIHUMAN_KELTAN_GRUNT");
    ResourceHumanCharacter* medic = Character("Medic_A", "AIHUMAN_KELTAN_MEDIC");
    // Repeated because the pick is random: if the third had an equal share, forty picks would miss
    // it with a chance of (2/3)^40, less than one in ten million.
    for (int i = 0; i < 40; ++i) {
        AIHuman human;
        EXPECT_NE(human.GetCharacter(), third);
        EXPECT_TRUE(human.GetCharacter() == first || human.GetCharacter() == second);
    }
    AIHuman human;
    // Changing the type picks again. The rule against the last candidate does not apply when there
    // is just one, or a lone character could not be chosen.
    human.SetHumanType(AIHUMAN_KELTAN_MEDIC);
    EXPECT_EQ(human.GetCharacter(), medic);  // the only one
    human.SetHumanType(AIHUMAN_KELTAN_COMMS);  // none of the kind: the character stays
    EXPECT_EQ(human.GetHumanType(), AIHUMAN_KELTAN_COMMS);
    EXPECT_EQ(human.GetCharacter(), medic);

    // A grunt's character shows its model; "AIHUMAN_NOTYPE" reads as a grunt.
    Load("class_AIHuman:\n{\n\t__GUID: { \"Private_Jory\" }\n\tHuman_Type: { \"AIHUMAN_NOTYPE\" }\n"
         "\tCharacter: { \"Grunt_A\" }\n}\n");
    // The script names the character, so here it is not a matter of chance, and the model comes
    // along with it.
    auto* jory = Find<AIHuman>("Private_Jory");
    ASSERT_NE(jory, nullptr);
    EXPECT_EQ(jory->GetHumanType(), AIHUMAN_KELTAN_GRUNT);
    EXPECT_EQ(jory->GetCharacter(), first);
    EXPECT_EQ(jory->GetModel(), Find<ResourceObjectModel>("Model_Grunt"));
    jory->WriteVariables();
    EXPECT_EQ(Text(*jory, "Human_Type"), "AIHUMAN_KELTAN_GRUNT");
    EXPECT_EQ(Text(*jory, "Character"), "Grunt_A");
    delete jory;
}

TEST_F(HumanCharacterTest, APickGoesByTheOrderCharactersWereMadeAndPassesOverTheGoneAndTheRetyped) {
    // The order made is Ash, Bly, Cole, Dunn, Eyre, so the grunts are Ash, Cole, Dunn and Eyre.
    // Eyre, as the last, is out of reach and the largest draw lands on Dunn.
    ResourceHumanCharacter* ash = Character("Grunt_Ash", "AIHUMAN_KELTAN_GRUNT");
    ResourceHumanCharacter* bly = Character("Medic_Bly", "AIHUMAN_KELTAN_MEDIC");
    ResourceHumanCharacter* cole = Character("Grunt_Cole", "AIHUMAN_KELTAN_GRUNT");
    ResourceHumanCharacter* dunn = Character("Grunt_Dunn", "AIHUMAN_KELTAN_GRUNT");
    Character("Grunt_Eyre", "AIHUMAN_KELTAN_GRUNT");
    // Every draw the largest: the pick is the second last candidate (the only one of one).
    const auto pick = [](eAIHumanType type) {
        std::array<uint32_t, RandomR250Generator::kSize> table{};
        // Many words are filled, since making the soldier already draws for a grunt's character
        // and changing the type draws once more.
        for (size_t i = 0; i < 100; ++i) table[i] = 0xFFFFFFFFu;
        // The state is not put back here; SetUp seeds the generator again for each test of this
        // fixture.
        GlobalRandomR250().Restore(table, 0);
        AIHuman human;  // made a grunt, with a grunt's character
        // He is a grunt from the start, so just the other types need the change, and with it the
        // second pick.
        if (type != AIHUMAN_KELTAN_GRUNT) human.SetHumanType(type);
        return human.GetCharacter();
    };
    EXPECT_EQ(pick(AIHUMAN_KELTAN_GRUNT), dunn);
    delete dunn;
    // With Dunn deleted the grunts are Ash, Cole and Eyre, and the second last is now Cole.
    EXPECT_EQ(pick(AIHUMAN_KELTAN_GRUNT), cole);
    // Cole stays in his place in the order but changes type on the read: he leaves the grunts and
    // joins the medics behind Bly.
    cole->GetVariableSet()->FindAs<PQVariableEnum<eAIHumanType>>("HumanType")->Set(AIHUMAN_KELTAN_MEDIC);
    cole->ReadVariables();
    EXPECT_EQ(pick(AIHUMAN_KELTAN_GRUNT), ash);  // of Ash and Eyre
    // Cole is the last of the medics because he was made after Bly, so even the largest draw gives
    // Bly.
    EXPECT_EQ(pick(AIHUMAN_KELTAN_MEDIC), bly);  // of Bly and Cole
}

TEST_F(HumanCharacterTest, ASquadLetsANamedOrARandomLivingMemberSpeak) {
    // The bank comes before the character that names it, and the character before the medics that
    // pick it; without this order they would have no voice.
    Bank();
    Character("Medic_Voice", "AIHUMAN_KELTAN_MEDIC", "\tSpeechBank: { \"Bank_Medic\" }\n");
    AISquad squad;
    std::vector<AIHuman*> members;
    for (int i = 0; i < 6; ++i) {
        members.push_back(new AIHuman);
        members.back()->SetHumanType(AIHUMAN_KELTAN_MEDIC);
        EXPECT_TRUE(squad.AddMember(members.back()));
    }
    auto* seventh = new AIHuman;
    // Six members fill the squad; the seventh, one who already belongs to it and a null pointer
    // are all turned away.
    EXPECT_FALSE(squad.AddMember(seventh));
    EXPECT_FALSE(squad.AddMember(members[0]));
    EXPECT_FALSE(squad.AddMember(nullptr));

    // A soldier without a queue counts as having no lines, so the check needs no queue to exist.
    auto queued = [](AIHuman* human) {
        SpeechQueue* queue = SpeechQueueManager::Instance().GetQueue(human);
        return queue ? queue->GetEntries().size() : 0u;
    };
    members[1]->SetMode(AIMODE_DYING);
    EXPECT_TRUE(squad.SaySpeechBank(SPEECHSET_GRUNT_CONTACT, members[1], false));  // dying may speak
    EXPECT_EQ(queued(members[1]), 1u);

    members[2]->SetMode(AIMODE_DEAD);
    // With false as the last argument nobody stands in for the named speaker, so a dead one means
    // that nothing is said.
    EXPECT_FALSE(squad.SaySpeechBank(SPEECHSET_GRUNT_CONTACT, members[2], false));
    EXPECT_FALSE(squad.SaySpeechBank(SPEECHSET_GRUNT_CONTACT, seventh, false));  // not a member
    // Leaves the second member dying and the others dead.
    for (AIHuman* member : members)
        if (member != members[1] && member != members[2]) member->SetMode(AIMODE_DEAD);
    EXPECT_FALSE(squad.SaySpeechBank(SPEECHSET_GRUNT_CONTACT, members[2], true));  // nobody left
    // Only a level file's mode brings the dead back (reading does not pass through SetMode).
    members[4]->WriteVariables();
    members[4]->GetVariableSet()->FindAs<PQVariableSet>("AIEntity")->Find("MovementMode")->FromString("AIMODE_STILL", true);
    members[4]->ReadVariables();
    ASSERT_EQ(members[4]->GetMode(), AIMODE_STILL);
    EXPECT_TRUE(squad.SaySpeechBank(SPEECHSET_GRUNT_CONTACT, members[2], true));
    EXPECT_EQ(queued(members[4]), 1u);
    // With nobody named a living member is picked even though the last argument is false.
    EXPECT_TRUE(squad.SaySpeechBank(SPEECHSET_GRUNT_CONTACT, nullptr, false));

    delete members[4];  // a member that went is no candidate
    EXPECT_EQ(squad.GetMembers().size(), 5u);
    // The one dying and four dead members that remain give no candidate.
    EXPECT_FALSE(squad.SaySpeechBank(SPEECHSET_GRUNT_CONTACT, nullptr, true));
    for (AIHuman* member : squad.GetMembers()) delete member;
    delete seventh;
}

// Captions name a speaker by its "Name" entry: the radio voice and the soldiers carry one (the
// commander's and a grunt's by default), plain entities none. The radio voice is always a
// dummy, inactive and never saved in a state.
TEST_F(HumanCharacterTest, SpeakersAreNamedByTheirNameEntry) {
    // Held by the test and not by the entities, so that it can be destroyed at the end while they
    // still refer to it.
    auto table = std::make_unique<ResourceStringTable>();
    table->SetName("CharacterNames_StringTable");
    Load("class_AIEntityNonPhysicalPresence:\n{\n\t__GUID: { \"Voice_Radio\" }\n}\n"
         "class_AIEntityNonPhysicalPresence:\n{\n\t__GUID: { \"Voice_Tower\" }\n"
         "\tName: { \"CharacterNames_StringTable:TOWER\" }\n}\n"
         "class_AIHuman:\n{\n\t__GUID: { \"Private_Osk\" }\n}\n");
    struct Case {
        const char* name;
        const char* key;
    };
    // The first and the last script have no "Name" entry and so show the defaults; the tower gives
    // its own key, which has to win over the default of its class.
    for (const Case& c : {Case{"Voice_Radio", "COMMANDER"}, Case{"Voice_Tower", "TOWER"}, Case{"Private_Osk", "GRUNT"}}) {
        SCOPED_TRACE(c.name);
        auto* entity = Find<AIEntity>(c.name);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetCharacterNames().Get(), table.get());
        EXPECT_EQ(entity->GetCharacterNames().GetKey().GetText(), c.key);
        // The expected text is asked of the table itself, so the check ties the entity to its key
        // and not to a certain wording.
        EXPECT_EQ(entity->GetCharacterNameText(), table->Lookup(InternedName(c.key)));
        entity->WriteVariables();
        // Written back as table and key joined by a colon, the form the script uses, so it can be
        // read again.
        EXPECT_EQ(Text(*entity, "Name"), std::string("CharacterNames_StringTable:") + c.key);
    }
    auto* radio = Find<AIEntityNonPhysicalPresence>("Voice_Radio");
    EXPECT_TRUE(radio->IsDummy());
    EXPECT_FALSE(radio->IsActive());
    EXPECT_EQ(radio->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    radio->PickCharacterName(ResourcePtr<ResourceStringTable>(table.get(), InternedName("TOWER")));
    EXPECT_EQ(radio->GetCharacterNames().GetKey().GetText(), "TOWER");

    AITestEntity plain;
    // The same call that changed the radio voice has no effect on a plain entity, which stays
    // without a table.
    plain.PickCharacterName(ResourcePtr<ResourceStringTable>(table.get(), InternedName("TOWER")));
    EXPECT_EQ(plain.GetCharacterNames().Get(), nullptr);
    EXPECT_TRUE(plain.GetCharacterNameText().empty());
    // The reference has to notice that the table is gone; a plain pointer would now be read after
    // its object was destroyed.
    table.reset();
    EXPECT_TRUE(radio->GetCharacterNameText().empty());  // no table, no name
}

}  // namespace

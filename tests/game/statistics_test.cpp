// The level statistics register, the kill tallies and the rag-doll list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/KillTally.h"
#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "game/RagDollList.h"
#include "ai/RegisterManager.h"
#include "ai/ScoreValues.h"
#include "core/GameMode.h"
#include "profile_support.h"
#include "world/RagDoll.h"

namespace {

using K = RegisterManager;

// The world around the register, recording what a death touched, in order.
class RecordingServices : public RegisterServices {
public:
    // Each override adds one string to m_Calls, so a test can compare subject and order together.
    // The second argument is left out of the text, so a check on m_Calls can't tell who the killer
    // was.
    void PassDeathToObjectives(CombatEntity* entity, CombatEntity*) override {
        m_Calls.push_back("objectives " + entity->GetObjectName());
    }
    void ClearUpDeadBody(CombatEntity* entity) override {
        m_Calls.push_back("bodies " + entity->GetObjectName());
    }
    int GetMultiplayerMode() const override { return m_MultiplayerMode; }
    // This and the next query give the same entity, so these tests can't tell which of the two the
    // register asked for.
    CombatEntity* GetFirstPlayerEntity() const override { return m_Player; }
    CombatEntity* GetAIPlayerEntity() const override { return m_Player; }
    // The time comes from m_Now, which a test moves by hand. It starts at 1000.0, the value the
    // comment times are later compared with.
    bool GetSessionTimes(double& gameTime, float& par) const override {
        gameTime = m_Now;
        par = 0.0f;
        return true;
    }
    void SetHUDKillCount(uint32_t kills) override { m_Calls.push_back("kills " + std::to_string(kills)); }
    void SetHUDScore(uint32_t score) override { m_Calls.push_back("score " + std::to_string(score)); }
    // The cast cuts x to a whole number, so a body at x = 42.0 reads "at 42"; y and z are not
    // recorded.
    void ShowHUDScorePopup(uint32_t value, const Vec3& at) override {
        m_Calls.push_back("popup +" + std::to_string(value) + " at " + std::to_string(int(at.x)));
    }

    int m_MultiplayerMode = 0;
    CombatEntity* m_Player = nullptr;
    double m_Now = 1000.0;
    std::vector<std::string> m_Calls;
};

class Statistics : public ::testing::Test {
protected:
    void SetUp() override {
        delete ScoreValues::Instance();  // the defaults
        m_Register.SetServices(&m_Services);
        m_Services.m_Player = &m_Player;
    }
    void TearDown() override {
        // Deleted again after the test, and the game mode put back, because both are shared by the
        // whole process and some tests here switch to level attack.
        delete ScoreValues::Instance();
        SetGameMode(GAMEMODE_CAMPAIGN);
    }

    FakeEntity m_Player{"Player01", {AITYPEID_HUMAN, AITYPEID_PLAYER}};
    FakeEntity m_Soldier{"Vanner Vell", {AITYPEID_HUMAN}};
    RecordingServices m_Services;
    // Declared last, so it is destroyed first, while the services it was given and the two
    // entities still exist.
    RegisterManager m_Register;
};

TEST_F(Statistics, WhoseKillsCount) {
    struct Case {
        const char* what;
        int multiplayerMode;
        CombatEntity* killer;
        // The expected warrior count is also the expected total, because a fresh register sees a
        // single death in each case.
        uint32_t warriors;
    } cases[] = {
        {"the player's kill", 0, &m_Player, 1},
        {"a soldier's kill", 0, &m_Soldier, 0},
        {"no killer", 0, nullptr, 1},
        {"a soldier's kill in a server game", 1, &m_Soldier, 1},
        {"a soldier's kill in a client game", 2, &m_Soldier, 1},
    };
    for (const Case& c : cases) {
        RegisterManager reg;
        RecordingServices services;
        services.m_Player = &m_Player;
        services.m_MultiplayerMode = c.multiplayerMode;
        reg.SetServices(&services);
        // The victim answers for three kinds, yet the total must equal the warrior count: one
        // death adds to one counter, not to one for each kind.
        FakeEntity warrior("Warrior07", {AITYPEID_BUG, AITYPEID_BUGWARRIORBASE, AITYPEID_BUGWARRIOR});
        reg.RegisterDeath(&warrior, c.killer);
        EXPECT_EQ(reg.GetKills(K::KILLS_WARRIOR), c.warriors) << c.what;
        EXPECT_EQ(reg.GetTotalKills(), c.warriors) << c.what;
    }
}

TEST_F(Statistics, AKillIsCountedForTheFirstKindTestedInOrder) {
    // A kind that also answers for a later kind of the table is counted for the earlier one.
    FakeEntity hopper("Hopper02", {AITYPEID_BUGHOPPERFIREFLY, AITYPEID_BUGHOPPER});
    // The entity names the firefly kind first and still lands in the hopper counter, so the order
    // of the register's table decides and not the order of the victim's kinds.
    m_Register.RegisterDeath(&hopper, nullptr);
    EXPECT_EQ(m_Register.GetKills(K::KILLS_HOPPER), 1u);
    EXPECT_EQ(m_Register.GetKills(K::KILLS_FIREFLY), 0u);

    struct Case {
        eAITypeID type;
        K::eKillCounter counter;
    } cases[] = {
        {AITYPEID_BUGTIGERSPIT, K::KILLS_TIGERSPIT}, {AITYPEID_BUGHOPPERRIPPLER, K::KILLS_RIPPLER},
        {AITYPEID_BUGBABYTANKER, K::KILLS_BABYTANKER}, {AITYPEID_BUGCLIFFMITE, K::KILLS_CLIFFMITE},
        {AITYPEID_BUGMIND, K::KILLS_MIND}, {AITYPEID_BUGROYALX, K::KILLS_ROYALX},
    };
    for (const Case& c : cases) {
        RegisterManager reg;
        FakeEntity bug("Bug", {c.type});
        // Without a killer the kill counts as the player's does, so these cases need no services
        // and no player.
        reg.RegisterDeath(&bug, nullptr);
        EXPECT_EQ(reg.GetKills(c.counter), 1u) << c.type;
        EXPECT_EQ(reg.GetTotalKills(), 1u) << c.type;
    }
}

TEST_F(Statistics, StepsRunInOrderAndLevelAttackShowsTheKill) {
    SetGameMode(GAMEMODE_LEVELATTACK);
    FakeEntity tiger("Tiger03", {AITYPEID_BUGTIGER});
    tiger.m_Position = {42.0f, 0.0f, 0.0f};
    m_Register.RegisterDeath(&tiger, &m_Player);
    // The whole list is compared, so an extra call fails as surely as a wrong order. The score of
    // 25 depends on the default score values that SetUp brings back, and 42 is the tiger's x.
    EXPECT_EQ(m_Services.m_Calls,
              (std::vector<std::string>{"objectives Tiger03", "bodies Tiger03", "kills 1", "score 25",
                                        "popup +25 at 42"}));
    // The player is both the killer and the entity the services return, so this shows that the
    // victim was passed on once, not which of the two roles received it.
    ASSERT_EQ(m_Player.m_Sighted.size(), 1u);
    EXPECT_EQ(m_Player.m_Sighted[0], &tiger);
}

TEST_F(Statistics, SoldiersAreCountedWhoeverKilledThemButNotInMultiplayer) {
    SetGameMode(GAMEMODE_LEVELATTACK);
    FakeEntity bug("Warrior09", {AITYPEID_BUGWARRIOR});
    m_Register.RegisterDeath(&m_Soldier, &bug);  // not the player's kill
    EXPECT_EQ(m_Register.GetNumKeltansKilled(), 1u);
    FakeEntity other("Vanner Anse", {AITYPEID_HUMAN});
    m_Register.RegisterDeath(&other, &m_Player);  // a floating score of 0 at its position
    EXPECT_EQ(m_Register.GetNumKeltansKilled(), 2u);
    // Looks at the last call alone. The soldier was given no position, hence x = 0, and a soldier
    // brings no score, yet the popup is still shown.
    EXPECT_EQ(m_Services.m_Calls.back(), "popup +0 at 0");
    // Soldiers go into their own counter and leave the total of kills at 0.
    EXPECT_EQ(m_Register.GetTotalKills(), 0u);

    m_Services.m_MultiplayerMode = 1;
    // The same death that would have made 3 in single player leaves the count at 2 in mode 1.
    m_Register.RegisterDeath(&other, nullptr);
    EXPECT_EQ(m_Register.GetNumKeltansKilled(), 2u);
}

TEST_F(Statistics, ASoldierNearThePlayerThanksHimOnceInAWhile) {
    FakeEntity soldier("Vanner Grey", {AITYPEID_HUMAN});
    soldier.m_HasSpeech = true;
    soldier.m_Health = 0.4f;
    soldier.m_Position = {10.0f, 0.0f, 0.0f};
    FakeEntity warrior("Warrior11", {AITYPEID_BUGWARRIOR});
    // The victim's target is how the register finds the soldier who was in danger; the soldier
    // himself is not an argument of RegisterDeath.
    warrior.m_Target = &soldier;
    // Puts the last comment 1000 seconds before m_Now, so the waiting time can't be what keeps him
    // silent in the first part.
    m_Register.SetLastCommentTime(0.0);

    m_Register.RegisterDeath(&warrior, &m_Player);
    EXPECT_EQ(soldier.m_Spoken, (std::vector<int>{19}));
    // The register and the soldier both take the session time of the comment. The second death
    // below comes 10 seconds later and must add no line.
    EXPECT_EQ(m_Register.GetLastCommentTime(), 1000.0);
    EXPECT_EQ(soldier.m_LastComment, 1000.0);

    // Too soon for anyone.
    m_Services.m_Now = 1010.0;
    m_Register.RegisterDeath(&warrior, &m_Player);
    EXPECT_EQ(soldier.m_Spoken.size(), 1u);

    // Each rule alone keeps him silent.
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing. Each one changes a
        // single property of a pair that is otherwise set up for the soldier to speak.
        void (*spoil)(FakeEntity& soldier, FakeEntity& victim);
    } cases[] = {
        {"a cliff mite died", [](FakeEntity&, FakeEntity& v) { v.m_Kinds = {AITYPEID_BUGCLIFFMITE}; }},
        {"no speech set", [](FakeEntity& s, FakeEntity&) { s.m_HasSpeech = false; }},
        {"the player", [](FakeEntity& s, FakeEntity&) { s.m_Kinds.push_back(AITYPEID_PLAYER); }},
        {"dead", [](FakeEntity& s, FakeEntity&) { s.m_Mode = AIMODE_RAGDOLL; }},
        {"healthy", [](FakeEntity& s, FakeEntity&) { s.m_Health = 0.6f; }},
        {"too far", [](FakeEntity& s, FakeEntity&) { s.m_Position = {20.0f, 0.0f, 0.0f}; }},
    };
    for (const Case& c : cases) {
        RegisterManager reg;
        RecordingServices services;
        services.m_Player = &m_Player;
        reg.SetServices(&services);
        FakeEntity s("Vanner Pell", {AITYPEID_HUMAN});
        s.m_HasSpeech = true;
        // Health of 0.4 lets him speak where 0.6 does not, so the limit lies between them. No
        // position is set, so he stands at x = 0 until the "too far" case moves him to 20; at 10,
        // above, he still spoke.
        s.m_Health = 0.4f;
        FakeEntity v("Bug", {AITYPEID_BUGWARRIOR});
        v.m_Target = &s;
        // Must come after the setup and before the death, or the setup would overwrite the change
        // or the register would not see it.
        c.spoil(s, v);
        reg.RegisterDeath(&v, &m_Player);
        EXPECT_TRUE(s.m_Spoken.empty()) << c.what;
    }
}

TEST_F(Statistics, TheSavedValuesTravelThroughAVariableSet) {
    FakeEntity warrior("Warrior", {AITYPEID_BUGWARRIOR});
    FakeEntity hopper("Hopper", {AITYPEID_BUGHOPPER});
    // The same entity dies twelve times: the register keeps no record of victims, so each call
    // counts.
    for (int i = 0; i < 12; ++i) m_Register.RegisterDeath(&warrior, nullptr);
    for (int i = 0; i < 3; ++i) m_Register.RegisterDeath(&hopper, nullptr);
    m_Register.AddDestroyedObject();
    m_Register.SetLevelResult(61.5f, 0.25f, 300.0f, 2);

    PQVariableSet saved("QuickSave");
    // Declaring creates the group that WriteVariables later fills. Writing to a set without the
    // group does nothing, so the order matters.
    m_Register.DeclareVariables(&saved);
    auto* group = saved.FindAs<PQVariableSet>("RegisterManager");
    ASSERT_NE(group, nullptr);
    // An assertion that stops the test, since the lines below index up to member 23. They fix the
    // places of some members as well as their names.
    ASSERT_EQ(group->GetCount(), 24u);
    EXPECT_EQ(group->GetMembers()[0]->GetName(), "NumWarriorsKilled");
    EXPECT_EQ(group->GetMembers()[19]->GetName(), "NumKeltansKilled");
    EXPECT_EQ(group->GetMembers()[21]->GetTypeName(), "float");
    EXPECT_EQ(group->GetMembers()[23]->GetName(), "NumDestroyedObjects");
    m_Register.WriteVariables(&saved);

    RegisterManager loaded;
    loaded.ReadVariables(&saved);
    EXPECT_EQ(loaded.GetKills(K::KILLS_WARRIOR), 12u);
    EXPECT_EQ(loaded.GetKills(K::KILLS_HOPPER), 3u);
    // 61.5 and 0.25 have exact binary forms, so plain equality holds after the trip through the
    // set.
    EXPECT_EQ(loaded.GetTimePlayed(), 61.5f);
    EXPECT_EQ(loaded.GetHealthLeft(), 0.25f);
    EXPECT_EQ(loaded.GetNumDestroyedObjects(), 1u);
    EXPECT_EQ(loaded.GetDifficulty(), 0);  // not saved
    EXPECT_EQ(loaded.GetParTime(), 0.0f);  // not saved

    // A set without the group, or none, reads and writes nothing.
    PQVariableSet other("Other");
    loaded.ReadVariables(&other);
    loaded.ReadVariables(nullptr);
    loaded.WriteVariables(nullptr);
    // Still 12: a read that finds no group leaves the earlier values alone and does not clear
    // them.
    EXPECT_EQ(loaded.GetKills(K::KILLS_WARRIOR), 12u);

    m_Register.Reset();
    EXPECT_EQ(m_Register.GetTotalKills(), 0u);
    EXPECT_EQ(m_Register.GetNumDestroyedObjects(), 1u);  // kept by a reset
    EXPECT_EQ(m_Register.GetParTime(), 300.0f);
}

// ---- Kill tallies -------------------------------------------------------------------------------

TEST(KillTally, GroupKillerAndTypeFilters) {
    // Made-up addresses stand for two groups. They serve for comparison only and must never be
    // read through.
    const auto* squadA = reinterpret_cast<const AIGroup*>(uintptr_t{0x100});
    const auto* squadB = reinterpret_cast<const AIGroup*>(uintptr_t{0x200});
    FakeEntity bugA("BugA", {AITYPEID_BUG});
    bugA.m_Group = squadA;
    FakeEntity bugB("BugB", {AITYPEID_BUG});
    bugB.m_Group = squadB;
    FakeEntity humanA("HumanA", {AITYPEID_HUMAN});
    humanA.m_Group = squadA;
    FakeEntity player("Player", {AITYPEID_HUMAN, AITYPEID_PLAYER});

    KillTally byGroup(AITYPEID_BUG, squadA, nullptr);  // counts from the start
    EXPECT_TRUE(byGroup.IsCounting());
    // A null group or killer means no filter on it. Unlike the tally with a group above, this one
    // starts switched off.
    KillTally byKiller(AITYPEID_BUG, nullptr, &player);
    EXPECT_FALSE(byKiller.IsCounting());
    // Calls the tally directly; the calls below go through the list, which passes the death to the
    // tallies in it.
    byKiller.RegisterDeath(&bugA, &player);
    EXPECT_EQ(byKiller.GetCount(), 0);  // not counting yet
    byKiller.SetCounting(true);

    KillTallyList::RegisterDeath(&bugA, &player);
    KillTallyList::RegisterDeath(&bugB, &player);
    KillTallyList::RegisterDeath(&humanA, &player);
    KillTallyList::RegisterDeath(&bugA, nullptr);
    // Of the four deaths, bugB is in the other group and humanA is no bug, which leaves bugA
    // twice. The second time there is no killer, which counts here because this tally has no
    // killer filter.
    EXPECT_EQ(byGroup.GetCount(), 2);   // bugA twice
    EXPECT_EQ(byKiller.GetCount(), 2);  // bugA and bugB by the player

    // Setting the kind it already has keeps the count; a different kind starts again from 0, as
    // the old count belonged to the old kind.
    byGroup.SetType(AITYPEID_BUG);
    EXPECT_EQ(byGroup.GetCount(), 2);
    byGroup.SetType(AITYPEID_HUMAN);
    EXPECT_EQ(byGroup.GetCount(), 0);
}

TEST(KillTally, TalliesJoinAndLeaveTheList) {
    // The list is shared by the whole process, so the sizes are checked against this starting
    // value and not against 0.
    const size_t before = KillTallyList::GetCount();
    FakeEntity bug("Bug", {AITYPEID_BUG});
    auto first = std::make_unique<KillTally>();
    first->SetType(AITYPEID_BUG);
    first->SetCounting(true);
    {
        // Lives in an inner block so that it leaves the list by its destructor while the older
        // tally is still in it.
        KillTally second(AITYPEID_ENTITY, nullptr, nullptr);
        second.SetCounting(true);
        EXPECT_EQ(KillTallyList::GetCount(), before + 2);
        KillTallyList::RegisterDeath(&bug, nullptr);
        EXPECT_EQ(second.GetCount(), 1);
    }
    first.reset();
    EXPECT_EQ(KillTallyList::GetCount(), before);
    KillTallyList::RegisterDeath(&bug, nullptr);  // nothing dangling is called
}

TEST(KillTally, EachTallyOfAMixOfKindsCountsByItsOwnKind) {
    // Tallies of alternating kinds in list order: a walk that kept the victim's answer for one
    // kind and used it for the next tally of another would count the wrong ones.
    const eAITypeID kinds[] = {AITYPEID_BUG, AITYPEID_HUMAN, AITYPEID_BUG, AITYPEID_BUG, AITYPEID_ENTITY,
                               AITYPEID_HUMAN, AITYPEID_BUG};
    // Held by pointer, so the tallies keep their addresses when the vector grows.
    std::vector<std::unique_ptr<KillTally>> tallies;
    for (eAITypeID kind : kinds) {
        tallies.push_back(std::make_unique<KillTally>(kind, nullptr, nullptr));
        tallies.back()->SetCounting(true);
    }
    tallies[3]->SetCounting(false);
    FakeEntity bug("Bug", {AITYPEID_BUG});  // every fake entity is an entity too
    FakeEntity soldier("Soldier", {AITYPEID_HUMAN});
    KillTallyList::RegisterDeath(&bug, nullptr);
    KillTallyList::RegisterDeath(&soldier, nullptr);
    KillTallyList::RegisterDeath(&bug, nullptr);
    // A death without a victim must be accepted and change no count, not even for the entity kind.
    KillTallyList::RegisterDeath(nullptr, nullptr);
    // Two bugs and one soldier died: 2 for bugs, 1 for humans, 3 for entities, and 0 for the tally
    // switched off.
    const int32_t expected[] = {2, 1, 2, 0, 3, 1, 2};
    for (size_t i = 0; i < tallies.size(); ++i) EXPECT_EQ(tallies[i]->GetCount(), expected[i]) << "tally " << i;
}

TEST(KillTally, TheFirstCountingTallyAsksTheVictimWhateverItsKind) {
    // The walk keeps the victim's answer for the kind it asked last; before its first ask no kind
    // has been asked, the null kind (a tally's default) included.
    KillTally ofNoKind(AITYPEID_NULL, nullptr, nullptr);
    ofNoKind.SetCounting(true);
    KillTally ofBugs(AITYPEID_BUG, nullptr, nullptr);
    ofBugs.SetCounting(true);
    FakeEntity oddity("Oddity", {AITYPEID_NULL});
    KillTallyList::RegisterDeath(&oddity, nullptr);
    // If the walk began with null as the kind already asked, it would reuse an answer the victim
    // never gave and this would stay 0.
    EXPECT_EQ(ofNoKind.GetCount(), 1);
    EXPECT_EQ(ofBugs.GetCount(), 0);
}

TEST(KillTally, TalliesLeavingOutOfOrderLeaveTheOthersTheirOwnCountsAndFilters) {
    // The list holds what each tally counts; a tally leaving from the middle moves the later
    // ones down, and each must still read and count its own, not a neighbour's.
    const auto* squad = reinterpret_cast<const AIGroup*>(uintptr_t{0x300});
    FakeEntity bug("Bug", {AITYPEID_BUG});
    bug.m_Group = squad;
    FakeEntity soldier("Soldier", {AITYPEID_HUMAN});
    struct Case {
        eAITypeID kind;
        const AIGroup* group;
        bool counting;
        // Different starting counts let a mixed-up entry show itself: a tally reading its
        // neighbour's would be off by tens.
        int32_t start;
    };
    const Case cases[] = {{AITYPEID_BUG, nullptr, true, 10},  {AITYPEID_HUMAN, nullptr, true, 20},
                          {AITYPEID_BUG, squad, true, 30},    {AITYPEID_ENTITY, nullptr, false, 40},
                          {AITYPEID_HUMAN, squad, true, 50},  {AITYPEID_ENTITY, nullptr, true, 60}};
    std::vector<std::unique_ptr<KillTally>> tallies;
    for (const Case& c : cases) {
        tallies.push_back(std::make_unique<KillTally>(c.kind, c.group, nullptr));
        tallies.back()->SetCounting(c.counting);
        tallies.back()->SetCount(c.start);
    }
    // Taken after all six have joined, so it includes them and whatever was listed before.
    const size_t listed = KillTallyList::GetCount();
    // The middle leaves first, then two from nearer the front, so the later tallies are moved down
    // more than once.
    tallies[3].reset();
    tallies[1].reset();
    tallies[0].reset();
    EXPECT_EQ(KillTallyList::GetCount(), listed - 3);
    auto late = std::make_unique<KillTally>(AITYPEID_BUG, nullptr, nullptr);
    late->SetCounting(true);
    KillTallyList::RegisterDeath(&bug, nullptr);
    KillTallyList::RegisterDeath(&soldier, nullptr);
    // The bug is in the squad and the soldier in none: 30 + 1 = 31 for squad bugs, 50 unchanged
    // for squad humans, 60 + 2 = 62 for entities. The zeros belong to the tallies that left and
    // are not compared.
    const int32_t expected[] = {0, 0, 31, 0, 50, 62};
    for (size_t i = 0; i < tallies.size(); ++i) {
        if (!tallies[i]) continue;
        EXPECT_EQ(tallies[i]->GetType(), cases[i].kind) << "tally " << i;
        EXPECT_EQ(tallies[i]->IsCounting(), cases[i].counting) << "tally " << i;
        EXPECT_EQ(tallies[i]->GetCount(), expected[i]) << "tally " << i;
    }
    EXPECT_EQ(late->GetCount(), 1);
    tallies.clear();
    late.reset();
    // The late tally joined and left again, so the difference is the six from the table.
    EXPECT_EQ(KillTallyList::GetCount(), listed - 6);
}

// ---- Rag-doll list ------------------------------------------------------------------------------

TEST(RagDollList, EntriesComeAndGoWithoutDeletingBodies) {
    RagDollList list;
    // These bodies are on the stack, so a list that deleted its entries would break here.
    RagDoll a(nullptr, true), b(nullptr, false), notListed;
    list.Add(&a);
    list.Add(&b);
    // Adding a body twice makes two entries, and removing one that was never added changes
    // nothing: hence 3.
    list.Add(&a);
    list.RemoveRagDoll(&notListed);
    EXPECT_EQ(list.GetCount(), 3u);
    list.RemoveRagDoll(&a);  // the first entry only
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(0), &b);
    EXPECT_EQ(list.GetAt(1), &a);
    list.UpdateAll(0.5f);
    // The body is listed once by now and has taken a single step of 0.5, a value floats hold
    // exactly.
    EXPECT_EQ(a.GetTimeActive(), 0.5f);
    EXPECT_EQ(b.GetTimeActive(), 0.5f);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(RagDollList, AddMakesABodyAndADeadEntryIsPassedOver) {
    RagDollList list;
    // The count of active bodies is measured against this value, since it may not start at 0.
    const int32_t active = list.GetActiveCount();
    EXPECT_EQ(list.AddRagDoll(nullptr, true), 1u);
    RagDoll* made = list.GetAt(0);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsFullRagdoll());
    EXPECT_TRUE(made->IsDeletable());
    // A new body starts active; a second activation counts once.
    made->SetActive(1);
    EXPECT_EQ(list.GetActiveCount(), active + 1);
    delete made;  // its model deleted it without taking it out
    EXPECT_EQ(list.GetActiveCount(), active);
    // The entry reads as null after its body is gone, not as a pointer to freed memory. The body
    // also took itself off the active count.
    EXPECT_EQ(list.GetAt(0), nullptr);
    // The update walks past the dead entry and drops it, which brings the count to 0.
    list.UpdateAll(0.1f);
    EXPECT_EQ(list.GetCount(), 0u);
}

}  // namespace

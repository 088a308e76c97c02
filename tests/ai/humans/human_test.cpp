// The soldier as a level object: its type and start-weapon properties read and written, the
// quick-save group round trip, the first start and first initialisation, refused moves once
// dying, the animation rows filled from the model and the slots played through the queue, and
// scripted animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ai/AIAnimation.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/HumanHooks.h"
#include "Multiplayer/MultiplayerGame.h"
#include "particles/effects/ResourceObjectSFXHuman.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableSetMath.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimationSet.h"
#include "render/models/RenModelInstance.h"
#include "tests/ai/PlannerWorld.h"
#include "tests/models/ModelsSupport.h"
#include "world/CollisionInfo.h"

namespace {

using namespace models_test;

// Much of what these tests touch is global: the session clock, the playback and human hooks, the
// object registry. SetUp installs its own and TearDown takes them back out, so a test that changes
// a hook or a phase must not let it outlive its own body.
class HumanTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        SeedRandomR250();
        SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks());
        // Key times expected below count from this 50: a first start puts key 0 at 49, and a
        // scripted animation two seconds long ends with key 1 at 52.
        m_Clock.Reset(50.0);
        GameTime::SetSessionClock(&m_Clock);
    }
    void TearDown() override {
        // The registry is asked first whether the soldier still lives, so one that a test has
        // already deleted is not deleted a second time.
        for (AIHuman* human : s_Loaded)
            if (ObjectRegistry::Instance().FindLiveAs<AIHuman>(human)) delete human;
        // The list is static and outlasts the fixture object; left filled, it would hand the next
        // test's TearDown pointers to soldiers long gone.
        s_Loaded.clear();
        SetHumanHooks({});
        // GameTime holds a bare pointer to m_Clock, a member of the fixture. It has to be dropped
        // here, before the fixture and the clock in it are destroyed.
        GameTime::SetSessionClock(nullptr);
        ModelsTest::TearDown();
        SetPlaybackAnimationHooks({});
    }
    // Reads a variable by a path of set names. "StartWeapons/StartWeapon_Slot_1" looks up the set
    // StartWeapons, then the variable in it. A missing set or variable gives "(none)", so a wrong
    // path fails as a text mismatch instead of a null dereference.
    static std::string Text(Abstract& object, const std::string& path) {
        PQVariableSet* set = object.GetVariableSet();
        std::string rest = path;
        // Each round takes the part before the first slash as a nested set and keeps the
        // remainder. Once a set is not found, the null carries through the remaining parts.
        for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest = rest.substr(slash + 1))
            set = set ? set->FindAs<PQVariableSet>(rest.substr(0, slash)) : nullptr;
        PQVariable* variable = set ? set->Find(rest) : nullptr;
        return variable ? variable->ToString() : "(none)";
    }
    // A soldier read from a script with the given property lines.
    static AIHuman* Soldier(const std::string& name, const std::string& body = "") {
        // Loads the script and then finds the soldier by its name, which is why the loops below
        // number their names: Orsk_0, Orsk_1 and so on. The result can be null, and callers assert
        // on it before use.
        Load(ScriptObject("AIHuman", name, body));
        AIHuman* human = Find<AIHuman>(name);
        s_Loaded.push_back(human);
        return human;
    }
    // Static because Soldier is static. It collects what TearDown has to delete.
    static inline std::vector<AIHuman*> s_Loaded;
    // Ties a soldier type to a model by loading a character resource. The animation tests load
    // these before giving a soldier its type, and then find that type's row filled from the model.
    static void Character(const std::string& name, const char* type, const std::string& model) {
        Load(ScriptObject("ResourceHumanCharacter", name,
                          "\tHumanType: { \"" + std::string(type) + "\" }\n\tModel: { \"" + model + "\" }\n"));
    }

    // Must live for as long as GameTime points at it, that is from SetUp to TearDown.
    GameTime m_Clock;
};

// ---- Properties ------------------------------------------------------------------------------------

TEST_F(HumanTest, TypesOutsideTheSoldiersReadAsAGrunt) {
    // A missing line, the no-type value and the end marker of the enum all fall back to the grunt.
    // The medic row shows that a real type is kept, so the fallback cannot pass by answering grunt
    // for everything.
    const struct {
        const char* line;
        eAIHumanType want;
    } cases[] = {
        {"", AIHUMAN_KELTAN_GRUNT},
        {"\tHuman_Type: { \"AIHUMAN_NOTYPE\" }\n", AIHUMAN_KELTAN_GRUNT},
        {"\tHuman_Type: { \"AIHUMAN_MAX_TYPES__DO_NOT_USE\" }\n", AIHUMAN_KELTAN_GRUNT},
        {"\tHuman_Type: { \"AIHUMAN_KELTAN_MEDIC\" }\n", AIHUMAN_KELTAN_MEDIC},
    };
    int n = 0;
    for (const auto& c : cases) {
        AIHuman* human = Soldier("Orsk_" + std::to_string(n++), c.line);
        ASSERT_NE(human, nullptr);
        EXPECT_EQ(human->GetHumanType(), c.want) << c.line;
        // Whatever type was read, the soldier answers to human and not to player.
        EXPECT_FALSE(human->IsA(AITYPEID_PLAYER));
        EXPECT_TRUE(human->IsA(AITYPEID_HUMAN));
    }
}

// A slot works as input only: reading one switches on the flag of the weapon it names, after which
// the slot itself reads AIWT_NONE. The lasting state is in the flags. Two slots naming the rocket
// launcher therefore give one flag, and a slot naming AIWT_STATIC_DOUBLE gives none of the carried
// ones.
TEST_F(HumanTest, StartWeaponSlotsSwitchTheirFlagOnAndReadBackNone) {
    const struct {
        const char* body;
        std::vector<eAIWeaponType> flagged;
    } cases[] = {
        // Slots left out read their first value: the Mk4.
        {"", {AIWT_MORITIA_MK4}},
        {"\tStartWeapons: {\n\t\tStartWeapon_Slot_1: { \"AIWT_ROCKET_LAUNCHER\" }\n"
         "\t\tStartWeapon_Slot_2: { \"AIWT_ROCKET_LAUNCHER\" }\n\t\tStartWeapon_Slot_3: { \"AIWT_NONE\" }\n\t}\n",
         {AIWT_ROCKET_LAUNCHER}},
        {"\tStartWeapons: {\n\t\tStartWeapon_Slot_1: { \"AIWT_STATIC_DOUBLE\" }\n"
         "\t\tStartWeapon_Slot_2: { \"AIWT_NONE\" }\n\t\tStartWeapon_Slot_3: { \"AIWT_NONE\" }\n"
         "\t\tAIWT_MORITIA_MK2_SHOTGUN: { \"1\" }\n\t}\n",
         {AIWT_MORITIA_MK2_SHOTGUN}},
    };
    int n = 0;
    for (const auto& c : cases) {
        AIHuman* human = Soldier("Vesk_" + std::to_string(n++), c.body);
        ASSERT_NE(human, nullptr);
        // Goes through all carried weapons and not just the expected ones, so that a flag switched
        // on by mistake fails as well as one left off.
        for (int t = 0; t < AIHuman::kCarriedWeapons; ++t) {
            const bool want = std::find(c.flagged.begin(), c.flagged.end(), eAIWeaponType(t)) != c.flagged.end();
            EXPECT_EQ(human->GetStartWeapon(eAIWeaponType(t)), want) << c.body << t;
        }
        for (int slot = 1; slot <= 3; ++slot)
            EXPECT_EQ(Text(*human, "StartWeapons/StartWeapon_Slot_" + std::to_string(slot)), "AIWT_NONE");
        // Written files carry the flags and keep the slots empty.
        human->WriteVariables();
        EXPECT_EQ(Text(*human, "StartWeapons/StartWeapon_Slot_1"), "AIWT_NONE");
        // The flag variables are named by the text of the weapon's enum value. The expected text
        // comes from a real PQVariableBool set to true, which keeps the test free of how a bool is
        // spelled.
        for (eAIWeaponType t : c.flagged)
            EXPECT_EQ(Text(*human, std::string("StartWeapons/") + EnumTableOf<eAIWeaponType>().GetText(t)),
                      PQVariableBool("x", true).ToString());
    }
    // A slot variable is locked against ordinary assignment.
    AIHuman* human = Find<AIHuman>("Vesk_0");
    // Vesk_0 of the first case is still alive here, since loaded soldiers are deleted only in
    // TearDown.
    auto* slot = human->GetVariableSet()->FindAs<PQVariableSet>("StartWeapons")->Find("StartWeapon_Slot_1");
    EXPECT_EQ(slot->GetLockState(), 2);
}

// ResetStartWeaponFlags works from the soldier's type, so the type is set first. Pilots and actors
// name AIWT_NONE as their default. The multiplayer type gets the shotgun here, where no game is
// joined; the joined case is in the last test below and gives the Mk4.
TEST_F(HumanTest, TheTypesDefaultStartWeaponIsFlagged) {
    const struct {
        eAIHumanType type;
        eAIWeaponType weapon;
    } cases[] = {
        {AIHUMAN_KELTAN_GRUNT, AIWT_MORITIA_MK2_SHOTGUN}, {AIHUMAN_KELTAN_MARAUDER, AIWT_MORITIA_MK4},
        {AIHUMAN_KELTAN_PSYOP, AIWT_PSIOP_FAKE},          {AIHUMAN_PILOT, AIWT_NONE},
        {AIHUMAN_ACTOR, AIWT_NONE},                       {AIHUMAN_MULTIPLAYER__DO_NOT_USE, AIWT_MORITIA_MK2_SHOTGUN},
    };
    for (const auto& c : cases) {
        AIHuman human;
        human.SetHumanType(c.type);
        human.ResetStartWeaponFlags();
        for (int t = 0; t < AIHuman::kCarriedWeapons; ++t)
            EXPECT_EQ(human.GetStartWeapon(eAIWeaponType(t)), t == c.weapon) << c.type << " " << t;
    }
}

// ---- Quick save -------------------------------------------------------------------------------------

// The text of a member (the members of a vector or matrix set, in order).
std::string MemberText(PQVariable* variable) {
    // A list of a and b becomes "[a,b,]" and an empty one "[]", so a difference in length shows in
    // the text as well as one in content.
    if (auto* list = dynamic_cast<PQVariableListAbstractRef*>(variable)) {
        std::string out = "[";
        for (const PQVariableAbstractRef& element : list->GetElements()) out += element.ToString() + ",";
        return out + "]";
    }
    // Sets are flattened by recursion, which lets a whole matrix set be compared as one string.
    if (auto* set = dynamic_cast<PQVariableSet*>(variable)) {
        std::string out;
        for (PQVariable* member : set->GetMembers()) out += MemberText(member) + ",";
        return out;
    }
    return variable ? variable->ToString() : "(none)";
}

// Takes the group as plain text keyed by member name. The snapshot stays valid after the soldier
// is deleted or its variables are written again, and two of them can be compared in one
// expectation. The group must exist, as it is not checked here.
std::map<std::string, std::string> QuickSaveTexts(AIHuman& human) {
    std::map<std::string, std::string> out;
    auto* group = human.GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_AIHuman");
    for (PQVariable* member : group->GetMembers()) out[member->GetName()] = MemberText(member);
    return out;
}

// Every member of the group given a value unlike the one a new soldier writes.
void GiveOtherValues(AIHuman& human, Abstract& target, Abstract& weapon, int animationId) {
    auto* group = human.GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_AIHuman");
    // The group is normally locked at state 2, so it is opened before values are put in. It is not
    // locked again here; the test checks later that the lock is back.
    group->SetLocked(0);
    // Counts up for each variable visited, sets included, so that numeric members get different
    // values. The first visited is at 4; if that is a set, its first member is at 5.
    int k = 3;
    // A std::function and not a plain auto lambda, because it calls itself for the members of a
    // set.
    std::function<void(PQVariable*)> give = [&](PQVariable* v) {
        ++k;
        if (auto* set = dynamic_cast<PQVariableSet*>(v)) {
            for (PQVariable* member : set->GetMembers()) give(member);
        } else if (auto* b = dynamic_cast<PQVariableBool*>(v)) {
            b->SetValue(!b->Get());
        } else if (auto* i = dynamic_cast<PQVariableInt*>(v)) {
            // The loop animation is stored as an id, so it gets that of an animation the test
            // keeps alive; the counter would name no such object.
            i->SetValue(v->GetName() == "m_pLoopAnim" ? animationId : k);
        } else if (auto* f = dynamic_cast<PQVariableFloat*>(v)) {
            // Quarters are exact in binary, for example k = 5 gives 1.25, so no rounding enters
            // the text.
            f->SetValue(0.25f * float(k));
        } else if (auto* d = dynamic_cast<PQVariableDouble*>(v)) {
            d->SetValue(0.5 * double(k));
        } else if (auto* e = dynamic_cast<PQVariableEnumBase*>(v)) {
            // An enum standing at index 1 is given 2 and any other is given 1, so one that is at 1
            // already does not keep its value.
            e->SetValue(e->GetIndex() == 1 ? 2 : 1);
        } else if (auto* list = dynamic_cast<PQVariableListAbstractRef*>(v)) {
            list->AppendFromString(std::string(), target.GetName(), true);
        } else if (auto* ref = dynamic_cast<PQVariableAbstractRef*>(v)) {
            // The weapon to switch to takes an AIWeapon; the other references take the target
            // entity.
            ref->Set(v->GetName() == "m_pSwitchWeapon" ? &weapon : &target, true);
        }
    };
    for (PQVariable* member : group->GetMembers()) give(member);
}

// The group is only a carrier: WriteVariables fills it from the soldier, and ReadVariables takes
// it up only during a quick load. The test shows both by filling the group with odd values,
// reading it in and out of that phase, and writing again to see what the soldier itself holds.
TEST_F(HumanTest, AQuickSaveReadBackGivesEveryMemberAgain) {
    auto* spot = new AIHuman;  // an entity, so that every reference takes it
    spot->SetName("Spot_Fennel");
    auto* weapon = new AIWeapon;
    weapon->SetName("Spot_Carbine");
    AIAnimation loop;
    // The texts of a new soldier. The group is first filled with other values, so the result also
    // proves that writing replaces every one of them with the soldier's own state. The soldier
    // dies with the lambda, and only the texts are kept.
    const auto fresh = [&] {
        AIHuman human;
        // Given values outside a quick load, which it does not read.
        GiveOtherValues(human, *spot, *weapon, loop.GetId());
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
        human.WriteVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        return QuickSaveTexts(human);
    }();

    auto* human = new AIHuman;
    auto* group = human->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_AIHuman");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetLockState(), 2);
    // The members in their order, after the key matrices' set.
    ASSERT_EQ(group->GetMembers().size(), 61u);
    // The count above is an ASSERT because these lines index into the members. First, second and
    // last name pin the order, so adding or moving a member shows up here.
    EXPECT_EQ(group->GetMembers()[0]->GetName(), "AIThreeStateMatrix");
    EXPECT_EQ(group->GetMembers()[1]->GetName(), "m_pSwitchWeapon");
    EXPECT_EQ(group->GetMembers().back()->GetName(), "m_pPQVB_m_bShouldUsePelvisPos");

    GiveOtherValues(*human, *spot, *weapon, loop.GetId());
    // Outside a quick load the members are not read.
    human->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    human->WriteVariables();
    // Equal to the new soldier's texts: the ordinary read let none of the given values through.
    EXPECT_EQ(QuickSaveTexts(*human), fresh);

    // The write above has put the soldier's own values back into the group, so the other values
    // have to be given again before the quick load.
    GiveOtherValues(*human, *spot, *weapon, loop.GetId());
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    human->ReadVariables();
    // Written out again before comparing, so that the texts show what the soldier took up and not
    // merely what was put into the group.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    human->WriteVariables();
    const auto given = QuickSaveTexts(*human);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // A member that the quick load failed to read would be written with its starting value and
    // match the fresh text. Each must therefore differ, with only the key matrices' set left out
    // of the comparison.
    for (const auto& [name, text] : fresh) {
        if (name != "AIThreeStateMatrix") {
            EXPECT_NE(given.at(name), text) << name;
        }
    }
    EXPECT_EQ(group->GetLockState(), 2);

    // A dummy keeps no quick-save members.
    auto* dummy = new AIHuman;
    dummy->SetDummyEntity(true);
    GiveOtherValues(*dummy, *spot, *weapon, loop.GetId());
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    dummy->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(dummy->GetSpecialMode(), AIHSM_NONE);
    delete dummy;
    // The soldiers are deleted before the spot and the weapon that their references were given.
    delete human;
    delete spot;
    delete weapon;
}

// GetPosition depends on the phase for a flying body: in play it gives the present place, (4, 0,
// 4), and while a quick save is written the first flight key, (1, 2, 3).
TEST_F(HumanTest, AQuickSaveOfABodyInFlightRecordsWhereTheFlightBegan) {
    AIHuman human;
    human.SetPositionAndKeys({4, 0, 4});
    Matrix44 start = MatrixTranslation(1, 2, 3);
    human.AddFlightKey(start);
    // A second key, so that answering with the latest one instead of the first would be caught.
    human.AddFlightKey(MatrixTranslation(9, 9, 9));
    human.SetSpecialModeValue(AIHSM_FLYING);
    EXPECT_EQ(human.GetPosition(), (Vec3{4, 0, 4}));
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    EXPECT_EQ(human.GetPosition(), (Vec3{1, 2, 3}));
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
}

// ---- Life -------------------------------------------------------------------------------------------

TEST_F(HumanTest, StartAndFirstInitialisationRunOnceAndNeverForADummy) {
    AIHuman human;
    human.StartInPlay();
    human.BuildCollidables();
    EXPECT_TRUE(human.HasStarted());
    EXPECT_TRUE(human.HasInitialised());
    // One second behind the clock's 50.
    EXPECT_DOUBLE_EQ(human.GetKeyTime(0), 49.0);
    // 150 is 128 + 16 + 4 + 2; the dead body at the end of this test is left with the 2 alone.
    EXPECT_EQ(human.GetCollisionInfo().GetFlags(), 150u);
    EXPECT_FLOAT_EQ(human.GetEyeMatrix().m[3][1], human.GetMatrix().m[3][1] + 1.75f);
    // With the clock moved on, a second start that was carried out would put key 0 at 59. That it
    // still reads 49 shows the call did nothing.
    m_Clock.Reset(60.0);
    human.StartInPlay();
    human.BuildCollidables();
    EXPECT_DOUBLE_EQ(human.GetKeyTime(0), 49.0);

    AIHuman dummy;
    dummy.SetDummyEntity(true);
    dummy.StartInPlay();
    dummy.BuildCollidables();
    EXPECT_FALSE(dummy.HasStarted());
    EXPECT_FALSE(dummy.HasInitialised());

    // A body keeps only what bullets strike.
    AIHuman body;
    // The mode is set before the first initialisation, since that is where the collision flags are
    // chosen and it runs only once.
    body.SetMode(AIMODE_DEAD);
    body.BuildCollidables();
    EXPECT_EQ(body.GetCollisionInfo().GetFlags(), 2u);
}

TEST_F(HumanTest, ADyingOrDeadSoldierCannotBeMovedOrTurned) {
    // Immobile soldiers still move here: the mode does not stop a position or heading given from
    // outside. Only dying and dead refuse it.
    const struct {
        eAIMode mode;
        bool moves;
    } cases[] = {{AIMODE_STILL, true}, {AIMODE_IMMOBILE, true}, {AIMODE_DYING, false}, {AIMODE_DEAD, false}};
    for (const auto& c : cases) {
        AIHuman human;
        human.SetMode(c.mode);
        human.SetPosition({3, 0, 5});
        human.SetHeading(1.0f);
        EXPECT_EQ(human.GetMatrixPosition() == (Vec3{3, 0, 5}), c.moves) << c.mode;
        // This element is the sine of the heading, so it stays zero on a soldier that has not been
        // turned.
        EXPECT_EQ(human.GetMatrix().m[2][0] != 0.0f, c.moves) << c.mode;
        if (c.moves) {
            // An accepted move must reach the keys as well as the matrix. The heading of 1 radian
            // shows in key 1 as sin(1), about 0.84.
            EXPECT_EQ(human.GetKeyMatrix(2).m[3][2], 5.0f);
            EXPECT_FLOAT_EQ(human.GetKeyMatrix(1).m[2][0], std::sin(1.0f));
        }
    }
}

TEST_F(HumanTest, MakeUprightStandsTheMatrixUpAndKeepsAVerticalOne) {
    // Tilted forward by half a radian and placed at (1, 2, 3). Standing it up must level the axes
    // while the translation stays.
    Matrix44 tilted = MatrixRotationX(0.5f) * MatrixTranslation(1, 2, 3);
    Matrix44 out;
    AIHuman::MakeUpright(tilted, out);
    EXPECT_FLOAT_EQ(out.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(out.m[1][0], 0.0f);
    EXPECT_FLOAT_EQ(out.m[2][1], 0.0f);
    EXPECT_FLOAT_EQ(out.m[3][2], 3.0f);
    // Straight down: no heading to keep.
    Matrix44 down = MatrixRotationX(1.5707964f);
    // The cosine of a float right angle is not quite zero. Without clearing these two, a tiny
    // horizontal part would remain and pass for a heading.
    down.m[2][0] = down.m[2][2] = 0.0f;
    AIHuman::MakeUpright(down, out);
    // Compared byte for byte, because the matrix is to come back unchanged and not merely close to
    // it.
    EXPECT_EQ(0, std::memcmp(&out, &down, sizeof out));
    // While a quick save is read the matrix is copied.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    AIHuman::MakeUpright(tilted, out);
    EXPECT_EQ(0, std::memcmp(&out, &tilted, sizeof out));
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
}

// Built on the planner's world and not on HumanTest, as the drop needs a floor to hit. The clock
// and hooks set up by HumanTest are not installed here.
class HumanGroundTest : public planner_world::PlannerWorldTest {};

// The first start does the drop. From 1.5 the search runs from 2.5 down to -0.5 and meets the
// floor at 0; from -0.5 it runs from 0.5 to -2.5 and lifts the soldier. From 2.5 it ends at 0.5,
// and from -1.5 it begins at -0.5, so both miss and the height is kept.
TEST_F(HumanGroundTest, DropToGroundLooksFromOneAboveToTwoBelow) {
    Floor(0.0f);
    const struct {
        float height;
        float want;
    } cases[] = {{1.5f, 0.0f}, {-0.5f, 0.0f}, {2.5f, 2.5f}, {-1.5f, -1.5f}};
    for (const auto& c : cases) {
        auto* human = new AIHuman;
        human->SetPositionAndKeys({0, c.height, 0});
        human->StartInPlay();
        EXPECT_FLOAT_EQ(human->GetMatrixPosition().y, c.want) << c.height;
        delete human;
    }
}

// ---- Animation ------------------------------------------------------------------------------------

TEST_F(HumanTest, ARowIsFilledOnceFromTheFirstModelAndShared) {
    ModelWithSets("Model_Warden", {"Static_Idle_Basic", "Fire_Stood_HopperDuck", "Walk_Level_Idle"});
    ModelWithSets("Model_Other", {"Static_Idle_Basic"});
    Character("Char_Warden", "AIHUMAN_KELTAN_GRUNT", "Model_Warden");
    // Both types use the same model, so a difference between their rows comes from the type and
    // not from the animations available.
    Character("Char_Seer", "AIHUMAN_KELTAN_PSYOP", "Model_Warden");
    AIHuman first;
    first.SetHumanType(AIHUMAN_KELTAN_GRUNT);
    AIHumanAnimationTable* table = AIHuman::GetAnimationTable();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->IsRowFilled(AIHUMAN_KELTAN_GRUNT));
    // Kept for comparing after the second grunt, which must find this very set again.
    ResourceObjectAnimationSet* idle = table->GetAnimationSet(AIHUMAN_KELTAN_GRUNT, 0);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(table->GetAnimationSet(AIHUMAN_KELTAN_GRUNT, 31), Find<ResourceObjectAnimationSet>("Model_Warden_Fire_Stood_HopperDuck"));
    EXPECT_EQ(table->GetFlags(AIHUMAN_KELTAN_GRUNT, 68), 2);
    EXPECT_EQ(table->GetPose(AIHUMAN_KELTAN_GRUNT, 0), STANDARD_POSE_IDLE);
    EXPECT_EQ(table->GetAnimationSet(AIHUMAN_KELTAN_GRUNT, 5), nullptr);  // the model has none

    // A second grunt on another model shares the row as it was filled.
    AIHuman second;
    second.SetModel(Find<ResourceObjectModel>("Model_Other"));
    // The row is already filled, so building it again changes nothing, even from another model.
    // The model of the first soldier of a type thus decides for those that follow.
    second.BuildAnimationTable(AIHUMAN_KELTAN_GRUNT);
    EXPECT_EQ(table->GetAnimationSet(AIHUMAN_KELTAN_GRUNT, 0), idle);

    // The psi-ops row leaves out the hopper duck: the slot plays nothing.
    AIHuman seer;
    seer.SetHumanType(AIHUMAN_KELTAN_PSYOP);
    EXPECT_NE(table->GetAnimationSet(AIHUMAN_KELTAN_PSYOP, 0), nullptr);
    EXPECT_EQ(table->GetAnimationSet(AIHUMAN_KELTAN_PSYOP, 31), nullptr);
    seer.PlayAnimSlot(31, 0);
    EXPECT_TRUE(seer.GetAnimationQueue().GetSegment(1).IsEmpty());
    // The grunt plays the same slot number and does queue an entry, so the empty queue above is
    // due to the psi-ops row alone.
    first.PlayAnimSlot(31, 0);
    ASSERT_EQ(first.GetAnimationQueue().GetSegment(1).entries.size(), 1u);
    EXPECT_EQ(first.GetAnimationQueue().GetSegment(1).entries[0].flags, 2);

    // A soldier without a model empties every row's cells and is hidden.
    AIHuman bare;
    // The table is shared, so this reaches beyond the soldier that caused it: the grunt's idle
    // found above is now null, and the row still counts as filled.
    bare.SetModel(nullptr);
    bare.BuildAnimationTable(AIHUMAN_KELTAN_GRUNT);
    EXPECT_EQ(table->GetAnimationSet(AIHUMAN_KELTAN_GRUNT, 0), nullptr);
    EXPECT_TRUE(table->IsRowFilled(AIHUMAN_KELTAN_GRUNT));
    EXPECT_FALSE(bare.GetRenderInstance()->IsVisible());
}

// The chance is that of the first slot given. Both ends are tried twenty times over, since a
// comparison wrong at its bound might fail on some draws only.
TEST_F(HumanTest, PlayBySlotChanceOneAlwaysPlaysTheFirstAndZeroTheSecond) {
    ModelWithSets("Model_Warden", {"Static_Idle_Basic", "Static_Idle_Attract"});
    Character("Char_Warden", "AIHUMAN_KELTAN_GRUNT", "Model_Warden");
    AIHuman human;
    human.SetHumanType(AIHUMAN_KELTAN_GRUNT);
    const auto* idle = Find<ResourceObjectAnimationSet>("Model_Warden_Static_Idle_Basic");
    const auto* attract = Find<ResourceObjectAnimationSet>("Model_Warden_Static_Idle_Attract");
    for (const auto& [chance, want] : {std::pair{1.0f, idle}, std::pair{0.0f, attract}}) {
        for (int i = 0; i < 20; ++i) {
            human.PlayAnimSlotByChance(0, 1, chance);
            const auto& pending = human.GetAnimationQueue().GetSegment(1).entries;
            ASSERT_EQ(pending.size(), 1u);
            EXPECT_EQ(pending[0].animation->GetOwner()->GetSet(), want);
            // Takes the waiting entry out of the segment; without it the next round would find two
            // entries and stop at the size check.
            human.GetAnimationQueue().Update();
        }
    }
}

TEST_F(HumanTest, AScriptedAnimationOnLevelTwoLeavesTheSoldierAlert) {
    HumanHooks hooks;
    // Static, so that the hooks can read them without capturing anything. Changing them for each
    // case changes what the hooks answer without installing them again.
    static int32_t level = 2;
    static bool demonstration = false;
    hooks.levelId = [] { return level; };
    hooks.isDemonstration = [] { return demonstration; };
    SetHumanHooks(hooks);
    AIAnimation wave;
    wave.SetLength(2.0f);
    const struct {
        int32_t level;
        bool demonstration;
        eAIAlert want;
    } cases[] = {{2, false, AIALERT_ALERT}, {29, true, AIALERT_ALERT}, {29, false, AIALERT_IDLE},
                 {2, true, AIALERT_IDLE}};
    // Level 2 leaves the soldier alert only outside a demonstration, and level 29 only inside one.
    // The swapped pairs show that neither the level nor the demonstration decides alone.
    for (const auto& c : cases) {
        level = c.level;
        demonstration = c.demonstration;
        AIHuman human;
        human.SetPositionAndKeys({2, 0, 7});
        const Matrix44 before = human.GetMatrix();
        human.PlayScriptedAnimation(&wave, false);
        EXPECT_EQ(human.GetAlertState(), c.want) << c.level << c.demonstration;
        EXPECT_EQ(human.GetSpecialMode(), AIHSM_PLAYANIM);
        EXPECT_TRUE(human.GetShouldUsePelvisPos());
        // Without a spine bone the body stays where it stands.
        EXPECT_EQ(0, std::memcmp(&human.GetWorldEndAnim(), &before, sizeof before));
        // The start at 50 plus the animation's length of 2.
        EXPECT_DOUBLE_EQ(human.GetKeyTime(1), 52.0);
    }
    // A dying soldier plays nothing.
    AIHuman dying;
    dying.SetMode(AIMODE_DYING);
    dying.PlayScriptedAnimation(&wave, true);
    EXPECT_EQ(dying.GetSpecialMode(), AIHSM_NONE);
}

}  // namespace

namespace {

// A soldier picks up the hit sound when it is constructed. One made before the resource keeps
// null, and one made while an instance is current gets its sound.
TEST_F(HumanTest, TheFirstEffectsResourceGivesLaterSoldiersTheirHitSound) {
    auto* before = new AIHuman;
    auto* thud = new QuietSound;
    // Named before the script is loaded, because the script refers to the sound by this name.
    thud->SetName("Snd_Thud");
    Load(ScriptObject("ResourceObjectSFXHuman", "Human_Effects", "\tSoundGibBounce: { \"Snd_Thud\" }\n"));
    ResourceObjectSFXHuman* first = ResourceObjectSFXHuman::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGibBounceSound(), thud);
    EXPECT_EQ(first->GetPackageName(), "global_aigrunt");
    // A later instance does not take the first one's place as the current one.
    auto* second = new ResourceObjectSFXHuman;
    EXPECT_EQ(ResourceObjectSFXHuman::GetInstance(), first);
    auto* after = new AIHuman;
    EXPECT_EQ(after->GetHitSoundResource(), thud);
    EXPECT_EQ(before->GetHitSoundResource(), nullptr);
    // Any instance going leaves none current.
    delete second;
    EXPECT_EQ(ResourceObjectSFXHuman::GetInstance(), nullptr);
    // With no current instance, a new soldier is back to having no hit sound.
    auto* later = new AIHuman;
    EXPECT_EQ(later->GetHitSoundResource(), nullptr);
    delete later;
    delete after;
    delete before;
}

// Goes through three states: no game, a game joined without a local player, and one with the
// player set. Only the middle state denies that the soldier is local.
TEST(MultiplayerSliceTest, OutsideAGameThePlayerIsTheDefaultAndNothingIsJoined) {
    AIHuman human;
    EXPECT_FALSE(IsMultiplayerJoined());
    EXPECT_TRUE(IsLocalPlayerEntity(&human, true));
    EXPECT_TRUE(IsLocalPlayerEntity(&human, false));  // outside a game every entity is local
    {
        // The inner scope matters: destroying the game ends the joined state, which is checked
        // after the brace. Nothing else here switches it back.
        MultiplayerClientGame game;
        SetMultiplayerJoined(true);
        EXPECT_TRUE(IsMultiplayerJoined());
        EXPECT_FALSE(IsLocalPlayerEntity(&human, true));
        game.SetLocalPlayerEntity(&human);
        EXPECT_TRUE(IsLocalPlayerEntity(&human, false));
        // A multiplayer game flags the Mk4 alone.
        human.ResetStartWeaponFlags();
        EXPECT_TRUE(human.GetStartWeapon(AIWT_MORITIA_MK4));
        EXPECT_FALSE(human.GetStartWeapon(AIWT_MORITIA_MK2_SHOTGUN));
    }
    EXPECT_FALSE(IsMultiplayerJoined());
}

}  // namespace

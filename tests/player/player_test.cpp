// The player's soldier as a level object: its sphere table from the movement tuning (with the
// tuning's bad values), its kind, its type whatever the level says, the quick-save group read
// and written only in its phases with references of the right class only, the once-only
// initialisation, and its entries in the AI manager and the viewpoint list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIManager.h"
#include "ai/AvoidanceVolume.h"
#include "ai/AIPickupItem.h"
#include "ai/AIMarkerBox.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "particles/systems/ParticleSystemDustStorm.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeapon.h"
#include "player/weapons/AIWeaponMoritiaMk2Carbine.h"
#include "render/scene/RenAtmosphere.h"
#include "tests/models/ModelsSupport.h"
#include "world/Collidable.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"
#include "world/PlayerTransformList.h"
#include "world/WorldObjectLightTorch.h"

namespace {

using namespace models_test;

// Makes players the way a level does, by loading script text and finding them by name, so that the
// bound properties are tested along with the code. The helpers turn the quick-save group into
// plain text, which lets whole states be compared at once.
class PlayerTest : public ModelsTest {
protected:
    // Players are deleted before the base fixture ends, and only those the registry still knows,
    // since the list keeps plain pointers.
    void TearDown() override {
        for (AIPlayer* player : m_Loaded)
            if (ObjectRegistry::Instance().FindLiveAs<AIPlayer>(player)) delete player;
        ModelsTest::TearDown();
    }
    // The name must be new within a test, as the player is looked up by it after loading. The
    // fixture deletes the player, so a test must not.
    AIPlayer* Player(const std::string& name, const std::string& body = "") {
        Load(ScriptObject("AIPlayer", name, body));
        auto* player = Find<AIPlayer>(name);
        m_Loaded.push_back(player);
        return player;
    }
    static PQVariableSet* QuickSave(AIPlayer& player) {
        return player.GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_AIPlayer");
    }
    // Keyed by member name, so that two states can be compared as a whole or member by member. The
    // text shows what the group holds, which is the player's own state only after a write in the
    // quick-save phase.
    static std::map<std::string, std::string> QuickSaveTexts(AIPlayer& player) {
        std::map<std::string, std::string> out;
        for (PQVariable* member : QuickSave(player)->GetMembers()) out[member->GetName()] = Text(member);
        return out;
    }
    // A vector's or matrix's members joined; an empty reference reads the same written or not.
    static std::string Text(PQVariable* variable) {
        // Sets are walked recursively, so a vector of 4, 1, 2 becomes its three texts, each
        // followed by a comma.
        if (auto* set = dynamic_cast<PQVariableSet*>(variable)) {
            std::string out;
            for (PQVariable* member : set->GetMembers()) out += Text(member) + ",";
            return out;
        }
        const std::string text = variable->ToString();
        return text == "_NULL_" ? std::string() : text;
    }
    std::vector<AIPlayer*> m_Loaded;
};

// About 0.865. The lowest sphere's height depends on it, so the expected numbers below change with
// it.
const float kCosThirty = std::cos(30.0f * 0.017452007f) - 0.001f;

TEST(PlayerSphereTableTest, DefaultTuningGivesFourSpheresAndBadRadiiTakeTheDefault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float radius : {0.375f, 0.0f, -1.0f, nan, inf}) {
        // The lowest height is 0.25 + 0.375 / 0.865, about 0.6835. The ducked top is 1.25 - 0.375
        // = 0.875 and the standing top 1.875 - 0.375 = 1.5, each one radius below its height, and
        // 1.1875 lies midway between them. The bad radii must give these same numbers, since 0.375
        // takes their place before anything is worked out.
        const PlayerSphereTable table = PlayerSphereTable::Build(radius, 0.25f, 1.25f, 1.875f, kCosThirty);
        EXPECT_FLOAT_EQ(table.radius, 0.375f) << radius;
        ASSERT_EQ(table.heights.size(), 4u) << radius;
        EXPECT_NEAR(table.heights[0], 0.6835036f, 1e-6f);
        EXPECT_NEAR(table.heights[1], 0.875f, 1e-6f);
        EXPECT_NEAR(table.heights[2], 1.1875f, 1e-6f);
        EXPECT_NEAR(table.heights[3], 1.5f, 1e-6f);
        // Both are indices into heights: spheres 0 to 1 serve while ducked, 0 to 3 while standing.
        EXPECT_EQ(table.duckTop, 1);
        EXPECT_EQ(table.standTop, 3);
    }
}

TEST(PlayerSphereTableTest, HugeOrBrokenHeightsNeverMakeMoreThanThirtyTwoSpheres) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases cover heights too large to step through, a ducked height above the standing one,
    // NaN, a negative height, and plain sizes that are merely too tall. At the default table's
    // spacing of about 0.31, a height of 60 would need some 190 spheres.
    const struct {
        float duck, stand;
    } cases[] = {{1e30f, 2e30f}, {1.25f, 1e30f}, {1e30f, 1.875f}, {nan, nan}, {-1e30f, 1e30f}, {40.0f, 60.0f}};
    for (const auto& c : cases) {
        const PlayerSphereTable table = PlayerSphereTable::Build(0.375f, 0.25f, c.duck, c.stand, kCosThirty);
        EXPECT_LE(table.heights.size(), PlayerSphereTable::kMaxSpheres) << c.duck << " " << c.stand;
        // What must hold for any input: at least two spheres while ducked, at least one more while
        // standing, and the standing top as the last entry. An index taken from the table is then
        // always within it.
        EXPECT_GE(table.duckTop, 1);
        EXPECT_GT(table.standTop, table.duckTop);
        EXPECT_EQ(size_t(table.standTop) + 1, table.heights.size());
    }
}

TEST_F(PlayerTest, APlayerIsAnEntityAHumanAndAPlayerAndNothingElse) {
    AIPlayer player;
    // The loop runs up to and including AITYPEID_NUM, so the value after the last kind is also
    // shown to match nothing.
    for (int type = 0; type <= AITYPEID_NUM; ++type) {
        const bool want = type == AITYPEID_ENTITY || type == AITYPEID_HUMAN || type == AITYPEID_PLAYER;
        EXPECT_EQ(player.IsA(eAITypeID(type)), want) << type;
    }
}

TEST_F(PlayerTest, AnyHumanTypeTheLevelGivesReadsBackAsThePlayer) {
    int n = 0;
    // Three levels: one that gives no type, one that gives another soldier's, and one that gives
    // the no-type value. The counter keeps the three names apart.
    for (const char* line : {"", "\tHuman_Type: { \"AIHUMAN_KELTAN_MEDIC\" }\n", "\tHuman_Type: { \"AIHUMAN_NOTYPE\" }\n"}) {
        AIPlayer* player = Player("Varnel_" + std::to_string(n++), line);
        ASSERT_NE(player, nullptr) << line;
        EXPECT_EQ(player->GetHumanType(), AIHUMAN_PLAYER) << line;
        // The written variable is checked as well, so that saving does not carry the level's type
        // on.
        player->WriteVariables();
        EXPECT_EQ(player->GetVariableSet()->Find("Human_Type")->ToString(), "AIHUMAN_PLAYER") << line;
    }
}

TEST_F(PlayerTest, TheLevelsPropertiesAreBoundAndTheMarauderDisablesTheWeapon) {
    AIPlayer* player = Player("Varnel_Oska", "\tDisableWeapon: { \"1\" }\n\tStartInDropPod: { \"1\" }\n"
                                             "\tDropPodJustEnd: { \"0\" }\n");
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->m_bDisableWeapon);
    EXPECT_TRUE(player->m_bStartInDropPod);
    EXPECT_FALSE(player->m_bDropPodJustEnd);

    AIPlayer ride;
    // The level already disabled the weapon, so one ride is taken and left first to clear the
    // flag. Only then does the second ride prove that the Marauder sets it. Leaving a ride clears
    // the flag even when the level had set it.
    player->SetMarauder(&ride);
    player->SetMarauder(nullptr);
    EXPECT_FALSE(player->m_bDisableWeapon);
    player->SetMarauder(&ride);
    EXPECT_TRUE(player->m_bDisableWeapon);

    const Vec3 feet = player->m_Position;
    player->m_bDropping = false;
    // A kick also lifts the player by 0.1 and marks it as dropping, so the height is noted and the
    // flag cleared beforehand.
    player->AddVelocity(1, 2, 3);
    EXPECT_FLOAT_EQ(player->m_Position.y, feet.y + 0.1f);
    EXPECT_FLOAT_EQ(player->m_Vel.z, 3.0f);
    EXPECT_TRUE(player->m_bDropping);
}

// Every member given a value a new player does not have; references name the target.
void GiveOtherValues(AIPlayer& player, Abstract& target) {
    PQVariableSet* group = player.GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_AIPlayer");
    // The group rests locked, so it is opened before its members are set directly.
    group->SetLocked(0);
    int k = 3;
    for (PQVariable* v : group->GetMembers()) {
        // Each member gets its own number, from 4 for the first upwards, so that two members mixed
        // up in a load would show. Floats are quarters, which are exact in binary. Bools are
        // flipped from what the group holds at the time, so a call is made after the group was
        // written from the player.
        ++k;
        if (auto* b = dynamic_cast<PQVariableBool*>(v)) b->SetValue(!b->Get());
        else if (auto* i = dynamic_cast<PQVariableInt*>(v)) i->SetValue(k);
        else if (auto* f = dynamic_cast<PQVariableFloat*>(v)) f->SetValue(0.25f * float(k));
        else if (auto* e = dynamic_cast<PQVariableEnumBase*>(v)) e->SetValue(1);
        else if (auto* r = dynamic_cast<PQVariableAbstractRef*>(v)) r->Set(&target, true);
        else if (auto* vec = dynamic_cast<PQVariableSetVector3*>(v)) vec->SetValue({float(k), 1, 2});
        else if (auto* m = dynamic_cast<PQVariableSetMatrix*>(v)) {
            // Only the x of the translation is changed, which is enough to tell the matrix from a
            // new player's.
            Matrix44 x;
            x.m[3][0] = float(k);
            m->SetValue(x);
        }
    }
}

TEST_F(PlayerTest, TheQuickSaveGroupTravelsOnlyInItsPhases) {
    AIPlayer* player = Player("Varnel_Tesk");
    ASSERT_NE(player, nullptr);
    PQVariableSet* group = QuickSave(*player);
    ASSERT_NE(group, nullptr);
    // State 2 is the group's resting state; the test ends by checking that reads and writes put it
    // back.
    EXPECT_EQ(group->GetLockState(), 2);
    // The number of members and the first and last names are fixed here, so adding or moving a
    // member has to be matched in this test.
    ASSERT_EQ(group->GetMembers().size(), 20u);
    EXPECT_EQ(group->GetMembers().front()->GetName(), "m_ViewPitch");
    EXPECT_EQ(group->GetMembers().back()->GetName(), "m_bEvilEyeOn");

    // A ladder and a torch of their own classes, and a player where neither belongs.
    auto* ladder = new AIMarkerBox;
    ladder->SetName("Ladder_Quorrow");
    auto* torch = new WorldObjectLightTorch;
    torch->SetName("Torch_Quorrow");

    // In this phase WriteVariables copies the player into the group, which gives the new player's
    // state to compare with.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    player->WriteVariables();
    const auto fresh = QuickSaveTexts(*player);

    // Outside a quick load the members are not read.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // The group now differs from the player. If the read took anything, the write that follows in
    // the saving phase would bring it back and the text would no longer equal fresh.
    GiveOtherValues(*player, *ladder);
    player->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    player->WriteVariables();
    EXPECT_EQ(QuickSaveTexts(*player), fresh);

    // Outside a quick save the members are not written.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    GiveOtherValues(*player, *ladder);
    const auto given = QuickSaveTexts(*player);
    // A change in the player that must not reach the group while the game is merely running. The
    // later load overwrites it with the group's value.
    player->m_VelFactor = 9.0f;
    player->WriteVariables();
    EXPECT_EQ(QuickSaveTexts(*player), given);

    // In a quick load every member comes back; a reference to an object of another class is
    // not taken.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    // The references all name the ladder, so only m_pLadder may take it; the torch and the floor
    // object come back empty.
    player->ReadVariables();
    EXPECT_TRUE(player->m_bLocalPlayer);
    EXPECT_EQ(player->m_pLadder.Get(), ladder);
    EXPECT_EQ(player->m_pTorch.Get(), nullptr);
    EXPECT_EQ(player->m_pFloorObject.Get(), nullptr);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    // Written back from the player, the group shows what was really taken. Members of a fitting
    // kind must equal the given text, and the three references to other classes must not.
    player->WriteVariables();
    const auto back = QuickSaveTexts(*player);
    for (const auto& [name, text] : given) {
        if (name == "m_pTorch" || name == "m_pFloorObject" || name == "m_pDropPod") {
            EXPECT_NE(back.at(name), text) << name;  // wrong class: left empty
        } else {
            EXPECT_EQ(back.at(name), text) << name;
        }
    }
    EXPECT_EQ(group->GetLockState(), 2);

    // The same the other way round. The player held the ladder from the load before, so this also
    // shows that a reference of the wrong class empties the old one and does not leave it in
    // place.
    GiveOtherValues(*player, *torch);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    player->ReadVariables();
    EXPECT_EQ(player->m_pTorch.Get(), torch);
    EXPECT_EQ(player->m_pLadder.Get(), nullptr);
    // The registry is shared between tests, so the phase is put back. The player's torch reference
    // is emptied before the torch is deleted.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    player->m_pTorch.Set(nullptr);
    delete ladder;
    delete torch;
}

TEST_F(PlayerTest, ASecondActivationMakesNoSecondColliderOrTorch) {
    AIPlayer* player = Player("Varnel_Brue");
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->HasCollider());
    // Soldiers steer round half a unit about the player and its second volume is a point, from
    // construction and still after the soldier's set-up (which gives a soldier its capsule).
    const auto radii = [&] {
        // A lambda, so that the two volumes are read afresh at each check and not kept from the
        // first.
        return std::pair{player->GetAvoidance(0)->GetRadius(), player->GetAvoidance(1)->GetRadius()};
    };
    EXPECT_EQ(radii(), std::pair(0.5f, 0.0f));
    // Init comes before SetUpForPlay, here and in the other tests; the collider is there only
    // after them.
    player->Init();
    player->SetUpForPlay();
    ASSERT_TRUE(player->HasCollider());
    EXPECT_EQ(radii(), std::pair(0.5f, 0.0f));
    // Met as a box at every distance by bullets, objects and the electric fence, and by nothing
    // else (not as the model's flags had it).
    CollisionInfo& collision = player->GetCollisionInfo();
    EXPECT_EQ(collision.GetFlags(), uint32_t(COLTYPE_BULLET | COLTYPE_OBJECT | COLTYPE_EFENCE));
    // All four detail levels must have the box, since a level left with another shape would make
    // hits depend on distance.
    for (int level = 0; level < 4; ++level) {
        ASSERT_NE(collision.GetCollidable(level), nullptr) << level;
        EXPECT_NE(dynamic_cast<CollidableAABB*>(collision.GetCollidable(level)), nullptr) << level;
    }
    WorldObjectLightTorch* torch = player->m_pTorch.Get();
    ASSERT_NE(torch, nullptr);
    // Its light is the atmosphere's second light, which lights every zone it overlaps.
    ASSERT_NE(RenAtmosphere::Existing(), nullptr);
    EXPECT_EQ(RenAtmosphere::Existing()->m_SecondLight, torch->GetRenLight());
    EXPECT_TRUE(player->m_bLocalPlayer);
    EXPECT_FALSE(player->GetRenderInstance()->IsVisible());  // seen from inside
    // The whole set-up is run again, and the torch must be the same object as before.
    player->Init();
    player->SetUpForPlay();
    EXPECT_EQ(player->m_pTorch.Get(), torch);
    // The table the game uses, built from the movement tuning, agrees with the one built from
    // plain numbers above.
    const PlayerSphereTable& spheres = AIPlayer::GetSphereTable();
    ASSERT_EQ(spheres.heights.size(), 4u);
    EXPECT_NEAR(spheres.heights[0], 0.6835036f, 1e-6f);
}

TEST_F(PlayerTest, TheStowedAmmunitionIsBoundAndClampedToTheCapacityAtSetUp) {
    AIPlayer* player = Player("Varnel_Hask",
                              "\tAmmoStowed: {\n\t\tBullet: { \"1500\" }\n\t\tGrenade: { \"-3\" }\n"
                              "\t\tShotgun: { \"40\" }\n\t\tHandGrenade: { \"2\" }\n\t}\n");
    ASSERT_NE(player, nullptr);
    // As the level gave them until the player is set up: the capacities come with the tuning.
    EXPECT_EQ(player->GetAmmo(AIAT_BULLET), 1500);
    EXPECT_EQ(player->GetAmmo(AIAT_GRENADE), -3);
    player->Init();
    player->SetUpForPlay();
    // Bullets are cut from 1500 to 1000 and grenades raised from -3 to 0, while 40 and 2 fit and
    // stay. Rockets and slugs, which the level does not name, are 0.
    const struct {
        int kind;
        int capacity, count;
    } cases[] = {{AIAT_BULLET, 1000, 1000}, {AIAT_GRENADE, 100, 0}, {AIAT_SHOTGUN, 40, 40},
                 {AIAT_ROCKET, 100, 0},     {AIAT_SLUG, 100, 0},    {AIAT_HANDGRENADE, 10, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(player->GetMaxAmmo(c.kind), c.capacity) << c.kind;
        EXPECT_EQ(player->GetAmmo(c.kind), c.count) << c.kind;
    }
    // The clamped count is what is written, so the level's 1500 does not come back with a save.
    player->WriteVariables();
    EXPECT_EQ(player->GetVariableSet()->FindAs<PQVariableSet>("AmmoStowed")->Find("Bullet")->ToString(), "1000");
}

TEST_F(PlayerTest, TheWeaponInHandBecomesThePlayersAndAForeignOneIsLetGoOnAKick) {
    AIPlayer* player = Player("Varnel_Drum", "\tStartWeapons: {\n\t\tStartWeapon_Slot_1: { \"AIWT_MORITIA_MK2_CARBINE\" }\n"
                                             "\t\tStartWeapon_Slot_2: { \"AIWT_NONE\" }\n"
                                             "\t\tStartWeapon_Slot_3: { \"AIWT_NONE\" }\n\t}\n");
    ASSERT_NE(player, nullptr);
    player->Init();
    player->SetUpForPlay();
    AIWeapon* carbine = player->GetActiveWeapon();
    ASSERT_NE(carbine, nullptr);
    EXPECT_EQ(carbine->GetOwner(), player);
    EXPECT_TRUE(carbine->IsPlayerHeld());
    // The weapon aims through the address of the player's own view matrix, so it follows the view
    // without being told of each change.
    EXPECT_EQ(carbine->GetAimMatrix(), &player->m_ViewMatrix);
    EXPECT_FALSE(player->IsHoldingForeignWeapon());

    // A gun that is none of the carried ones: no head bob behind it, and a kick lets it go.
    AIWeapon gun;
    player->SetActiveWeapon(&gun);
    EXPECT_TRUE(player->IsHoldingForeignWeapon());
    // Part of a step is under way, which could move the view up or down; with a foreign gun the
    // height must equal the plain view matrix's.
    player->m_StepDistance = 0.9f;
    EXPECT_EQ(player->GetViewMatrix(false).m[3][1], player->m_ViewMatrix.m[3][1]);
    // The gun is first asked to stay in hand, so that the later mode can only come from the kick.
    gun.SetDesiredMode(AIWEAPMODE_INHAND);
    player->AddVelocity(0, 1, 0);
    EXPECT_EQ(gun.GetDesiredMode(), AIWEAPMODE_NOOWNER);
    // The gun lives on the stack, so the player must let go of it before the test returns. An
    // empty hand does not count as foreign.
    player->SetActiveWeapon(nullptr);
    EXPECT_FALSE(player->IsHoldingForeignWeapon());
}

TEST_F(PlayerTest, APickUpCallOfKindZeroIsAWeaponsAndAnyOtherAPickupItems) {
    MultiplayerServerGame server;
    AIPlayer* player = Player("Varnel_Quill");
    ASSERT_NE(player, nullptr);
    player->CreateNetObject(0, 1, 0, 1);
    auto* carbine = new AIWeaponMoritiaMk2Carbine;
    // Shown first, so that its vanishing later can only come from the pick-up.
    carbine->SetRender(true);
    carbine->SetNetIndex(server.RegisterWeapon(carbine));
    Load(ScriptObject("AIPickupItemHealth", "Varnel_Medkit", ""));
    auto* kit = Find<AIPickupItemHealth>("Varnel_Medkit");
    ASSERT_NE(kit, nullptr);
    // The item is started in play before its index is read for the comparison.
    kit->StartInPlay();
    // One index in both tables: the kind alone says which is meant.
    ASSERT_EQ(kit->GetPickupIndex(), carbine->GetNetIndex());
    // Kind 1 must hide the kit and leave the weapon of the same index alone; kind 0 then takes the
    // weapon.
    player->OnNetPickedUp(kit->GetPickupIndex(), 1, false, true);
    EXPECT_TRUE(kit->IsHidden());
    EXPECT_TRUE(carbine->GetRenderInstance()->IsVisible());
    player->OnNetPickedUp(carbine->GetNetIndex(), 0, true, true);
    EXPECT_FALSE(carbine->GetRenderInstance()->IsVisible());
    // The pick-up may have used up the weapon or given it an owner, so the test deletes it only if
    // it still lives and belongs to nobody.
    if (ObjectRegistry::Instance().FindLiveAs<AIWeapon>(carbine) && !carbine->GetOwner()) delete carbine;
}

TEST_F(PlayerTest, ADestroyedPlayerLeavesNoEntryBehind) {
    AIManager manager;
    // The manager has to be current before the players are made, or they would not enter
    // themselves in it.
    AIManager::SetCurrent(&manager);
    // The viewpoint list and the player count are shared with whatever ran before, so they are
    // compared with their values here. The manager is new, so its count is checked outright.
    const size_t viewpoints = PlayerTransformList::Instance().GetCount();
    const int players = AIPlayer::GetPlayerCount();
    // A storm of an earlier level does not blow on for a new player.
    ParticleSystemDustStorm::SetStormActive(true);
    {
        // The block ends the players' lives before the last checks, which is what shows that their
        // destructors take out all three kinds of entry.
        AIPlayer first;
        EXPECT_FALSE(ParticleSystemDustStorm::IsStormActive());
        EXPECT_FALSE(ParticleSystemDustStorm::IsAtmosphereChangeAsked());
        AIPlayer second;
        EXPECT_EQ(manager.GetPlayerCount(), 2);
        EXPECT_EQ(manager.GetPlayer(0), &first);
        EXPECT_EQ(PlayerTransformList::Instance().GetCount(), viewpoints + 2);
        EXPECT_EQ(AIPlayer::GetPlayerCount(), players + 2);
    }
    EXPECT_EQ(manager.GetPlayerCount(), 0);
    EXPECT_EQ(PlayerTransformList::Instance().GetCount(), viewpoints);
    EXPECT_EQ(AIPlayer::GetPlayerCount(), players);
    // The manager is local to the test, so the current pointer must not outlast it.
    AIManager::SetCurrent(nullptr);
}

}  // namespace

// The weapon base: its holder link, the walk-over pick-up, the fire flags and the saved state.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "models/animation/AnimationRegistry.h"
#include "tests/player/weapons/WeaponTestSupport.h"

namespace {

// The empty subclass gives these tests a suite name of their own and keeps the set-up of
// WeaponTest.
class WeaponBaseTest : public WeaponTest {};

TEST_F(WeaponBaseTest, TheBaseAnswersTheDefaultsOfAWeaponWithoutAClass) {
    auto* weapon = new AIWeapon;
    EXPECT_EQ(weapon->GetWeaponType(), AIWT_NONE);
    EXPECT_EQ(weapon->GetMode(), AIWEAPMODE_NOOWNER);
    EXPECT_FALSE(weapon->IsActive());
    EXPECT_EQ(weapon->GetProcessGroup(), 2);
    EXPECT_FLOAT_EQ(weapon->GetDensity(), 0.25f);
    EXPECT_EQ(weapon->GetStorageClass(), GameObject::STORAGE_INSTANCE);
    // A soldier never picks fire mode 1 of a weapon that does not set its own ranges.
    EXPECT_FLOAT_EQ(weapon->GetMinRange(0), 1.0f);
    EXPECT_FLOAT_EQ(weapon->GetMaxRange(0), 100.0f);
    EXPECT_FLOAT_EQ(weapon->GetMinRange(1), 1000001.0f);
    EXPECT_FLOAT_EQ(weapon->GetMaxRange(1), 1000100.0f);
    EXPECT_FLOAT_EQ(weapon->GetFireInterval(0), 0.1f);
    EXPECT_EQ(weapon->GetUsePrompt().GetKey(), InternedName("USEWEAPONBASE"));
    EXPECT_EQ(weapon->GetPickUpPrompt().GetKey(), InternedName("PICKUPWEAPONBASE"));
    ViewZoomRecord zoom;
    // The record is filled with a zoomed, active view first, so the checks show that GetViewZoom
    // overwrites both values and does not merely leave them alone.
    zoom.factor = 3.0f;
    zoom.active = 1;
    weapon->GetViewZoom(zoom, true);
    EXPECT_FLOAT_EQ(zoom.factor, 1.0f);
    EXPECT_EQ(zoom.active, 0);
    // The default clicks before an automatic reload.
    EXPECT_EQ(AIWeapon::GetClicksBeforeReload(), 2u);
    // Nothing creates a bare weapon by name.
    EXPECT_EQ(BuilderRegistry::Instance().CreateByName(AIWeapon::StaticClassKey()), nullptr);
}

TEST_F(WeaponBaseTest, SetModeTurnsProcessingOnExceptForLyingAndStowedAndIgnoresTheSameMode) {
    struct Case {
        eAIWeapMode mode;
        bool active;
    };
    // No mode follows itself here, since SetMode ignores a repeated mode. The modes that turn
    // processing off each come after one that turns it on, so every change of the active flag is
    // seen.
    const Case cases[] = {{AIWEAPMODE_INHAND, true},  {AIWEAPMODE_STOWED, false}, {AIWEAPMODE_RELOAD, true},
                          {AIWEAPMODE_NOOWNER, false}, {AIWEAPMODE_PICKUP, true}, {AIWEAPMODE_THROWAWAY, true}};
    auto* weapon = new TestWeapon;
    for (const Case& c : cases) {
        weapon->SetMode(c.mode);
        EXPECT_EQ(weapon->GetMode(), c.mode);
        EXPECT_EQ(weapon->IsActive(), c.active) << EnumTableOf<eAIWeapMode>().GetText(c.mode);
    }
    // The same mode again leaves processing as someone else set it.
    weapon->SetActive(true);
    weapon->SetMode(AIWEAPMODE_THROWAWAY);
    EXPECT_TRUE(weapon->IsActive());
    // This switches processing off. It is then switched on by hand, and the repeated mode must not
    // switch it off again, as a real change to this mode would.
    weapon->SetMode(AIWEAPMODE_NOOWNER);
    weapon->SetActive(true);
    weapon->SetMode(AIWEAPMODE_NOOWNER);
    EXPECT_TRUE(weapon->IsActive());
}

TEST_F(WeaponBaseTest, TheOwnerIsALivePointerAndTheHolderSetsTheSoundSettings) {
    auto* holder = new TestHolder;
    auto* weapon = new TestWeapon;
    auto* target = new AITestEntity;
    Matrix44 view;
    // The second argument tells a player's weapon from a soldier's. For a player the aim matrix is
    // kept and sounds get priority 5 with flag 0x1000; for a soldier they get priority 1 and no
    // flags.
    weapon->SetOwner(holder, true);
    weapon->SetAimMatrix(&view);
    weapon->SetTarget(target);
    EXPECT_EQ(weapon->GetOwner(), holder);
    EXPECT_EQ(weapon->GetHolder(), holder);
    EXPECT_EQ(weapon->GetAimMatrix(), &view);
    EXPECT_EQ(weapon->GetSoundPriority(), 5);
    EXPECT_EQ(weapon->GetSoundFlags(), 0x1000u);
    // A soldier's weapon: no aim matrix, no target kept from before.
    weapon->SetOwner(holder, false);
    // The holder has not changed, only the flag, so taking the weapon as a soldier's clears the
    // aim matrix and target by itself, even for the same owner.
    EXPECT_EQ(weapon->GetAimMatrix(), nullptr);
    EXPECT_EQ(weapon->GetTarget(), nullptr);
    EXPECT_EQ(weapon->GetSoundPriority(), 1);
    EXPECT_EQ(weapon->GetSoundFlags(), 0u);
    weapon->SetAimMatrix(&view);
    EXPECT_EQ(weapon->GetAimMatrix(), nullptr);
    // A target that dies is gone; an owner that dies counts as none.
    weapon->SetTarget(target);
    // The target is deleted while the weapon still refers to it. The getter then has to answer
    // null, not the old address, and the same goes for the owner deleted next.
    delete target;
    EXPECT_EQ(weapon->GetTarget(), nullptr);
    delete holder;
    EXPECT_EQ(weapon->GetOwner(), nullptr);
    EXPECT_EQ(weapon->GetHolder(), nullptr);
    // Without an owner the mode cycle does nothing.
    weapon->SetMode(AIWEAPMODE_INHAND);
    // The desired mode differs from the current one, so an update with a live owner would have
    // something to change. That makes the unchanged mode below meaningful.
    weapon->SetDesiredMode(AIWEAPMODE_STOWED);
    weapon->Process();
    EXPECT_EQ(weapon->GetMode(), AIWEAPMODE_INHAND);
}

TEST_F(WeaponBaseTest, ALiveSpawnerIsToldOnceInPlayAndADeadOneNever) {
    int told = 0;
    auto count = [&told](Abstract*, AIWeapon*) { ++told; };
    auto* holder = new TestHolder;
    auto* spawner = new AITestEntity;
    auto* weapon = new TestWeapon;
    // Outside play the spawner stays recorded.
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    weapon->SetSpawner(spawner, count);
    weapon->SetOwner(holder, false);
    EXPECT_EQ(told, 0);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // The same call as before now reports to the spawner, so the phase alone makes the difference.
    // The link is cleared with the report, which is why deleting the weapon afterwards does not
    // count a second time.
    weapon->SetOwner(holder, false);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(weapon->GetSpawner(), nullptr);
    delete weapon;
    EXPECT_EQ(told, 1);
    // A spawner that died first is not told, neither when taken nor when the weapon goes.
    auto* other = new TestWeapon;
    // The spawner is deleted between being recorded and the weapon being taken, so both later
    // occasions for a report find it dead and the count stays at 1.
    other->SetSpawner(spawner, count);
    delete spawner;
    other->SetOwner(holder, false);
    delete other;
    EXPECT_EQ(told, 1);
}

TEST_F(WeaponBaseTest, AHumanWalkingWithinTwoMetresPicksTheWeaponUp) {
    struct Case {
        float distanceSq;
        bool taken;
    };
    // The limit is strict and works on the squared distance: 2 m gives exactly 4.0 and is refused,
    // while 3.99, about 1.997 m, is taken.
    for (const Case c : {Case{4.0f, false}, Case{3.99f, true}}) {
        auto* holder = new TestHolder;
        auto* weapon = new TestWeapon;
        weapon->SetRender(true);
        holder->SetPosition(Vec3{0.0f, 0.0f, std::sqrt(c.distanceSq)});
        // The pick-up happens inside IsUsable as a side effect. The answer is false even when the
        // weapon has just been taken, so success shows only in the holder's list.
        EXPECT_FALSE(weapon->IsUsable(holder));
        EXPECT_EQ(holder->added.size(), c.taken ? 1u : 0u) << c.distanceSq;
        if (c.taken) {
            EXPECT_EQ(weapon->GetOwner(), holder);
            EXPECT_EQ(weapon->GetMode(), AIWEAPMODE_STOWED);
        }
    }
}

TEST_F(WeaponBaseTest, OnlyAVisibleWeaponWithoutAnOwnerIsTakenAndOnlyByAHuman) {
    auto* human = new TestHolder;
    auto* bystander = new AITestEntity;
    auto* weapon = new TestWeapon;
    // Hidden: nothing.
    EXPECT_FALSE(weapon->IsUsable(human));
    weapon->SetRender(true);
    EXPECT_FALSE(weapon->IsUsable(bystander));
    EXPECT_FALSE(weapon->IsUsable(nullptr));
    EXPECT_TRUE(human->added.empty());
    EXPECT_FALSE(weapon->IsUsable(human));
    ASSERT_EQ(human->added.size(), 1u);
    // Owned now: a second human walking over it takes nothing.
    auto* second = new TestHolder;
    // The weapon is made visible again so that having an owner is the only reason left to refuse
    // the second human.
    weapon->SetRender(true);
    EXPECT_FALSE(weapon->IsUsable(second));
    EXPECT_TRUE(second->added.empty());
    // Using it switches to it.
    weapon->Use(bystander);
    // The bystander's use just before must leave no trace. The list is compared as a whole, so it
    // has to hold exactly this one switch by the human.
    weapon->Use(human);
    EXPECT_EQ(human->switchedTo, std::vector<AIWeapon*>{weapon});
}

TEST_F(WeaponBaseTest, ACarrierOfTheTypeTakesTheAmmunitionAndTheWeaponGoesWhenAllOfItFits) {
    auto* carried = new TestWeapon;
    auto* holder = new TestHolder;
    // Filling the slot of the lying weapon's type makes the holder a carrier: only ammunition
    // moves across, and the weapon itself is not added.
    holder->slots[AIWT_MORITIA_MK2_CARBINE] = carried;
    holder->maximum = 100;
    holder->reserve[AIAT_BULLET] = 80;
    auto* lying = new TestWeapon;
    lying->SetRender(true);
    EXPECT_FALSE(lying->IsUsable(holder));
    // 20 of the 30 fit: the weapon keeps 10 and stays.
    EXPECT_EQ(holder->GetAmmo(AIAT_BULLET), 100);
    EXPECT_EQ(lying->magazine, 10);
    EXPECT_TRUE(holder->added.empty());
    // No deletion may be queued while rounds remain in the lying weapon.
    EXPECT_EQ(EventQueue::Instance().GetCount(), 0u);
    // With an empty reserve there is room for 100, so the remaining 10 rounds all fit. The
    // magazine drops to 0 and this time the weapon's deletion is queued.
    holder->reserve[AIAT_BULLET] = 0;
    EXPECT_FALSE(lying->IsUsable(holder));
    EXPECT_EQ(lying->magazine, 0);
    EXPECT_EQ(EventQueue::Instance().GetCount(), 1u);
    // Until the queue runs, the weapon still exists. Afterwards its pointer serves only as a key
    // for the registry lookup and must not be dereferenced.
    EventQueue::Instance().Process();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(lying), nullptr);
}

TEST_F(WeaponBaseTest, ThePlayerThrowsTheWeaponTurnedAndGivesTheMagazineFirst) {
    auto* holder = new TestHolder;
    holder->playerHeld = true;
    auto* weapon = new TestWeapon;
    weapon->SetOwner(holder, true);
    weapon->SetMatrixPosition({1.0f, 2.0f, 3.0f});
    weapon->ThrowAway();
    EXPECT_EQ(holder->GetAmmo(AIAT_BULLET), TestWeapon::kMagazineMax);
    EXPECT_EQ(weapon->GetOwner(), nullptr);
    EXPECT_EQ(weapon->GetMode(), AIWEAPMODE_NOOWNER);
    EXPECT_FALSE(weapon->IsActive());
    // R x M with R the turn of 0.78534 about z moved by (0.1, -0.5, 0).
    const Matrix44& m = weapon->GetMatrix();
    // The weapon's own matrix holds no turn, so the upper rows are those of R alone. 0.78534 is an
    // eighth of a turn, just under 45 degrees.
    EXPECT_NEAR(m.m[0][0], std::cos(0.78534f), 1e-6f);
    EXPECT_NEAR(m.m[0][1], std::sin(0.78534f), 1e-6f);
    EXPECT_NEAR(m.m[1][0], -std::sin(0.78534f), 1e-6f);
    // The shift of R is added to the old place: 1 + 0.1, 2 - 0.5 and 3 + 0. In the other order the
    // place itself would be turned about the origin, which would put x near -0.61.
    EXPECT_NEAR(m.m[3][0], 1.1f, 1e-6f);
    EXPECT_NEAR(m.m[3][1], 1.5f, 1e-6f);
    EXPECT_NEAR(m.m[3][2], 3.0f, 1e-6f);
}

TEST_F(WeaponBaseTest, ASoldiersWeaponDropsWhereItIsAndKeepsItsMagazine) {
    auto* holder = new TestHolder;
    auto* weapon = new TestWeapon;
    weapon->SetOwner(holder, false);
    weapon->SetMatrixPosition({1.0f, 2.0f, 3.0f});
    // This has to be a copy: a reference would follow the weapon's matrix and the comparison below
    // would hold whatever ThrowAway did.
    const Matrix44 before = weapon->GetMatrix();
    weapon->ThrowAway();
    EXPECT_EQ(holder->GetAmmo(AIAT_BULLET), 0);
    EXPECT_EQ(weapon->magazine, TestWeapon::kMagazineMax);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(weapon->GetMatrix().m[r][c], before.m[r][c]);
}

// ---- Fire flags --------------------------------------------------------------------------------

TEST_F(WeaponBaseTest, ReceivedFireFlagsApplyStartBeforeStop) {
    struct Case {
        uint8_t flags;
        bool primary, secondary;
    };
    // 2 starts and 1 stops the primary fire, 8 starts and 4 stops the secondary. So 3 is 2 + 1,
    // started and then stopped, and ends off; with the stop applied first it would end on. 10 is 2
    // + 8 and starts both.
    const Case cases[] = {{2, true, false}, {3, false, false}, {8, false, true}, {12, false, false}, {10, true, true}};
    for (const Case& c : cases) {
        // A new weapon for each case keeps the flags of one from carrying over into the next.
        auto* weapon = new TestWeapon;
        weapon->ApplyFireFlags(c.flags);
        EXPECT_EQ(weapon->IsPrimaryFiring(), c.primary) << int(c.flags);
        EXPECT_EQ(weapon->IsSecondaryFiring(), c.secondary) << int(c.flags);
    }
}

TEST_F(WeaponBaseTest, FireFlagsTravelFromTheGhostOfAClientAndTheObjectOfAServer) {
    auto* holder = new TestHolder;
    auto* weapon = new TestWeapon;
    weapon->SetOwner(holder, true);
    // No game: nothing, and no net object to send from anyway.
    weapon->SetPrimaryFiring(true, true);
    EXPECT_TRUE(weapon->IsPrimaryFiring());
    // The ghost is the network layer's, not the entity's: the test keeps it.
    auto ghostHeld = std::make_unique<MultiplayerNetObject>();
    MultiplayerNetObject* ghost = ghostHeld.get();
    holder->SetNetGhost(ghost);
    // The holder now has both a ghost and a net object, so each block below can check which of the
    // two carried the call and that the other stayed silent.
    holder->CreateNetObject(1, 1, 0, 1);
    {
        // The block ends the client game before the server game is made, so only one game exists
        // at a time.
        MultiplayerClientGame client;
        weapon->SetPrimaryFiring(false, true);
        weapon->SendPrimaryShot();
        weapon->SetSecondaryFiring(true, false);
        // Three calls but two messages: the last one passes false for sending, so it changes the
        // weapon only locally.
        ASSERT_EQ(ghost->GetSentCalls().size(), 2u);
        EXPECT_EQ(ghost->GetSentCalls()[0].call, NETCALL_PLAYERFIRE_TO_SERVER);
        // The first byte holds the fire flags, here 1 for the primary stop, and the second the
        // weapon type, by which the receiver finds the weapon.
        EXPECT_EQ(ghost->GetSentCalls()[0].bytes[0], 1);
        EXPECT_EQ(ghost->GetSentCalls()[0].bytes[1], AIWT_MORITIA_MK2_CARBINE);
        // A single shot travels as flag 16, apart from the start and stop bits.
        EXPECT_EQ(ghost->GetSentCalls()[1].bytes[0], 16);
        EXPECT_TRUE(holder->GetNetObject()->GetSentCalls().empty());
    }
    {
        MultiplayerServerGame server;
        // On the server the same kind of change leaves through the holder's net object, with 4 for
        // the secondary stop. The ghost's count is checked again after the block and is still 2.
        weapon->SetSecondaryFiring(false, true);
        ASSERT_EQ(holder->GetNetObject()->GetSentCalls().size(), 1u);
        EXPECT_EQ(holder->GetNetObject()->GetSentCalls()[0].call, NETCALL_PLAYERFIRE_TO_CLIENT);
        EXPECT_EQ(holder->GetNetObject()->GetSentCalls()[0].bytes[0], 4);
    }
    EXPECT_EQ(ghost->GetSentCalls().size(), 2u);
}

TEST_F(WeaponBaseTest, AReceivedFireReachesOnlyACarriedWeaponOfTheType) {
    auto* holder = new TestHolder;
    auto* weapon = new TestWeapon;
    holder->slots[AIWT_MORITIA_MK2_CARBINE] = weapon;
    holder->CreateNetObject(1, 1, 0, 1);
    MultiplayerServerGame server;
    // Four calls that must neither touch the weapon nor be sent on: a type whose slot is empty,
    // the first value past the carried types, a value far beyond them, and no player at all. The
    // type comes from a message, so it has to be checked before it serves as an index.
    AIWeapon::ReceivePlayerFire(holder, 2, AIWT_RAILGUN, true);
    AIWeapon::ReceivePlayerFire(holder, 2, AIWT_NUMCARRIEDWEAPS, true);
    AIWeapon::ReceivePlayerFire(holder, 2, 200, true);
    AIWeapon::ReceivePlayerFire(nullptr, 2, AIWT_MORITIA_MK2_CARBINE, true);
    EXPECT_FALSE(weapon->IsPrimaryFiring());
    EXPECT_TRUE(holder->GetNetObject()->GetSentCalls().empty());
    // The server applies it and sends it on.
    AIWeapon::ReceivePlayerFire(holder, 2, AIWT_MORITIA_MK2_CARBINE, true);
    EXPECT_TRUE(weapon->IsPrimaryFiring());
    ASSERT_EQ(holder->GetNetObject()->GetSentCalls().size(), 1u);
    EXPECT_EQ(holder->GetNetObject()->GetSentCalls()[0].call, NETCALL_PLAYERFIRE_TO_CLIENT);
    // A client leaves its own player's weapon alone.
    holder->localInMultiplayer = true;
    // Flag 1 would stop the fire, yet the weapon keeps firing because the holder counts as the
    // local player. The same message is applied once that mark is removed.
    AIWeapon::ReceivePlayerFire(holder, 1, AIWT_MORITIA_MK2_CARBINE, false);
    EXPECT_TRUE(weapon->IsPrimaryFiring());
    holder->localInMultiplayer = false;
    AIWeapon::ReceivePlayerFire(holder, 1, AIWT_MORITIA_MK2_CARBINE, false);
    EXPECT_FALSE(weapon->IsPrimaryFiring());
}

TEST_F(WeaponBaseTest, AMultiplayerPickUpIsRefusedForAnUnknownIndexAnOwnedOrAHiddenWeapon) {
    MultiplayerServerGame server;
    auto* holder = new TestHolder;
    holder->CreateNetObject(1, 1, 0, 1);
    auto* weapon = new TestWeapon;
    weapon->SetRender(true);
    // The index handed out by the server is stored in the weapon, since a pick-up message names a
    // weapon only by that index.
    weapon->SetNetIndex(server.RegisterWeapon(weapon));
    AIWeapon::ReceivePlayerPickedUp(holder, 7, 0, true, true);
    // This differs from the accepted call further down only in its third argument, so that
    // argument alone causes the refusal.
    AIWeapon::ReceivePlayerPickedUp(holder, weapon->GetNetIndex(), 1, true, true);
    EXPECT_TRUE(weapon->GetRenderInstance()->IsVisible());
    EXPECT_TRUE(holder->pendingTaken.empty());
    AIWeapon::ReceivePlayerPickedUp(holder, weapon->GetNetIndex(), 0, true, true);
    // An accepted pick-up hides the weapon, notes its type as pending with the holder and is sent
    // to the clients once. The refused calls before it left all of this untouched.
    EXPECT_FALSE(weapon->GetRenderInstance()->IsVisible());
    EXPECT_EQ(holder->pendingTaken, std::vector<eAIWeaponType>{AIWT_MORITIA_MK2_CARBINE});
    ASSERT_EQ(holder->GetNetObject()->GetSentCalls().size(), 1u);
    EXPECT_EQ(holder->GetNetObject()->GetSentCalls()[0].call, NETCALL_PLAYERPICKEDUP_S2C);
    // The respawn list knows it is gone; a second pick-up of it is refused.
    EXPECT_EQ(server.GetWeaponById(weapon->GetNetIndex()), nullptr);
    weapon->SetRender(false);
    // Called directly, without the index lookup, so the refusal here rests on the weapon being
    // hidden. The pending list keeps its single entry.
    weapon->OnPickedUp(holder, true);
    EXPECT_EQ(holder->pendingTaken.size(), 1u);
}

// ---- Saved state -----------------------------------------------------------------------------------

TEST_F(WeaponBaseTest, TheModeMachineIsSavedOnlyInAQuickSaveAndReadOnlyInAQuickLoad) {
    auto* anim = new Animation;
    AnimationRegistry::Instance().Register(anim);
    auto* target = new AITestEntity;
    target->SetName("Thessaly_Target");
    auto* weapon = new TestWeapon;
    weapon->DeclareVariables();
    PQVariableSet* group = weapon->GetVariableSet()->FindAs<PQVariableSet>(AIWeapon::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    auto* mode = group->FindAs<PQVariableEnum<eAIWeapMode>>("m_Mode");
    auto* animIndex = group->FindAs<PQVariableTemplate<int32_t>>("m_pAnim");
    auto* start = group->FindAs<PQVariableTemplate<float>>("m_ModeStartTime");
    ASSERT_TRUE(mode && animIndex && start && group->FindAs<PQVariableAbstractRef>("m_pTarget"));
    weapon->ForceMode(AIWEAPMODE_RELOAD);
    // Both times are exact as floats, so they pass through the saved float variables without
    // rounding and can be compared exactly after loading.
    weapon->SetModeTimes(1.5, 2.5);
    weapon->WriteVariables();
    // Outside a quick save the write leaves the group at its default, although the weapon is in
    // reload mode.
    EXPECT_EQ(mode->GetIndex(), AIWEAPMODE_NOOWNER);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    weapon->WriteVariables();
    EXPECT_EQ(mode->GetIndex(), AIWEAPMODE_RELOAD);
    // Without a current animation the saved index is -1.
    EXPECT_EQ(animIndex->Get(), -1);
    EXPECT_FLOAT_EQ(start->Get(), 1.5f);
    // Read back in a quick load: the animation by its registry index, the target by name.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    group->SetLocked(0);
    // The group now holds an animation, a target and a mode that all differ from the weapon's. A
    // read outside a quick load must therefore leave the mode at reload, and one inside it must
    // change all three.
    animIndex->SetValue(anim->GetId());
    group->FindAs<PQVariableAbstractRef>("m_pTarget")->Set(target);
    mode->Set(AIWEAPMODE_FIRE1);
    weapon->ReadVariables();
    EXPECT_EQ(weapon->GetMode(), AIWEAPMODE_RELOAD);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    weapon->ReadVariables();
    EXPECT_EQ(weapon->GetMode(), AIWEAPMODE_FIRE1);
    EXPECT_EQ(weapon->GetCurrentAnim(), anim);
    EXPECT_EQ(weapon->GetTarget(), target);
    // The end time was not edited by the test: it is the value stored by the quick save write
    // above.
    EXPECT_DOUBLE_EQ(weapon->GetModeEndTime(), 2.5);
    // An index the registry lacks reads as no animation.
    animIndex->SetValue(int32_t(AnimationRegistry::Instance().GetCount()) + 5);
    // The weapon still has the animation from the previous read, so this shows that a bad index
    // clears the pointer and does not just leave the old one in place.
    weapon->ReadVariables();
    EXPECT_EQ(weapon->GetCurrentAnim(), nullptr);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // The registry holds a plain pointer to the animation, so it is taken out before it is
    // deleted.
    AnimationRegistry::Instance().Remove(anim);
    delete anim;
}

}  // namespace

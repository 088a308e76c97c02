// The mounted double gun under the player: the look, the view on the gun, the lag, the barrels,
// the heat, the zoom, leaving, the HUD meter, use, destruction and the quick save.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Geometry.h"
#include "particles/systems/ParticleSystemAnimatedOABB.h"
#include "particles/systems/ParticleSystemShotgunMuzzleFlash.h"
#include "tests/player/weapons/StaticGunTestSupport.h"
#include "ui/hud/HUDBar.h"
#include "render/screen/ScreenSprite.h"

namespace {

// The turn that a look delta of 1 gives in one frame, in radians: a delta of 0.1 turns the view by
// 9 degrees, whatever the frame's length.
constexpr float kRate = 90.0f * StaticGunTuning::kDegreesToRadians;

// Drives the gun through a player's controls, one processed frame at a time. Manned puts a fresh
// player at the gun, and Hold feeds that player's controls to it, so a test has to call Manned
// first.
class MannedGunTest : public StaticGunTest {
protected:
    // A gun at the placement manned by a player standing at it, as the player's switch leaves
    // it: owned, player-held, wanted in hand, processing.
    AIStaticGunDouble* Manned(const Matrix44& placement = MatrixIdentity(), const GunProperties& properties = {}) {
        AIStaticGunDouble* gun = Gun(placement, properties);
        // Only x and z follow the placement; the player's height is 0.5 whatever the placement's
        // own height.
        m_Player = Stand(new MountedPlayer, Vec3{placement.m[3][0], 0.5f, placement.m[3][2]});
        gun->SetOwner(m_Player, true);
        gun->SetDesiredMode(AIWEAPMODE_INHAND);
        gun->SetActive(true);
        return gun;
    }
    // Frames with the controls set afresh before each (the gun spends them).
    void Hold(AIStaticGunDouble* gun, double seconds, const AIWeaponHolder::MountedControls& controls, float step = 0.1f) {
        // Rounded, not cut off: 0.1f is slightly more than 0.1, so 0.3 / 0.1f comes out just under
        // 3 and a plain cast would run two frames instead of three.
        const int count = int(std::lround(seconds / double(step)));
        for (int i = 0; i < count; ++i) {
            m_Player->controls = controls;
            m_Now += double(step);
            gun->Process(m_Now, step);
        }
    }
    static AIWeaponHolder::MountedControls Firing() {
        AIWeaponHolder::MountedControls c;
        c.firePrimary = true;
        return c;
    }
    // The player made by the latest call of Manned; a second call replaces the pointer without
    // deleting the earlier player. Hold writes through it, so once the player is deleted a test
    // must step the gun by itself.
    MountedPlayer* m_Player = nullptr;
};

TEST_F(MannedGunTest, TheLookTurnsTheViewAndTheGunFollowsWithItsLag) {
    AIStaticGunDouble* gun = Manned();
    AIWeaponHolder::MountedControls look;
    look.headingDelta = 0.1f;
    look.pitchDelta = 0.05f;
    // One frame only, so that the per-frame look and the first step of the lag can be checked
    // exactly.
    Hold(gun, 0.01, look, 0.01f);
    // Per frame, not per second.
    EXPECT_NEAR(gun->GetViewHeading(), 0.1f * kRate, 1e-5f);
    EXPECT_NEAR(gun->GetViewPitch(), 0.05f * kRate, 1e-5f);
    // The share of the gap between view and gun that one frame closes: the square root of the step
    // over the lag. Here it is 0.1 / 0.375 = 0.267, so with the view 9 degrees ahead the gun turns
    // 2.4.
    const float c = std::sqrt(0.01f) / 0.375f;
    EXPECT_NEAR(gun->GetGunHeading(), 0.1f * kRate * c, 1e-5f);
    EXPECT_NEAR(gun->GetGunPitch(), 0.05f * kRate * c, 1e-5f);
    EXPECT_EQ(m_Player->clears, 1);
    // The player's eye: the view turned on the rest frame, 0.4 up and 0.3 back from the pivot.
    const Matrix44 V = MatrixRotationYawPitchRoll(gun->GetViewHeading(), gun->GetViewPitch(), 0) * gun->GetRestMatrix();
    // The rows of V are its axes: row 1 is up, row 2 forward. The offset is taken along the turned
    // view's axes but starts from the rest pivot, so the eye swings round the pivot as the player
    // looks.
    for (int k = 0; k < 3; ++k) {
        const float want = gun->GetRestMatrix().m[3][k] + 0.4f * V.m[1][k] - 0.3f * V.m[2][k];
        EXPECT_NEAR(m_Player->view.m[3][k], want, 1e-5f) << k;
        EXPECT_NEAR(m_Player->view.m[2][k], V.m[2][k], 1e-5f) << k;
    }
    // Zoomed in, the look is slower by the zoom.
    AIWeaponHolder::MountedControls none;
    Hold(gun, 2.0, none);
    const float before = gun->GetViewHeading();
    AIWeaponHolder::MountedControls zoom;
    zoom.fireSecondary = true;
    Hold(gun, 0.1, zoom);
    // The zoom must reach its end before the look is measured, as the zoom divides the turn. At
    // 1.5 the same delta of 0.1 gives 6 degrees instead of 9.
    Hold(gun, 1.0, none);
    ASSERT_FLOAT_EQ(gun->GetZoom(), 1.5f);
    Hold(gun, 0.1, look);
    EXPECT_NEAR(gun->GetViewHeading() - before, 0.1f * kRate / 1.5f, 1e-5f);
}

TEST_F(MannedGunTest, TheViewIsClampedToTheFullRangesAndWrapsPastHalfATurn) {
    // 90 degrees: the manned gun turns to +-90 (the automatic one would stop at 45).
    AIStaticGunDouble* gun = Manned(MatrixIdentity(), {90.0f});
    AIWeaponHolder::MountedControls look;
    look.headingDelta = 1.0f;
    look.pitchDelta = -1.0f;
    // Each frame asks for 90 degrees both ways, 270 over the three. The heading stops at the
    // placed gun's own 90, while the pitch stops at 45 although the heading range was widened.
    Hold(gun, 0.3, look);
    EXPECT_NEAR(gun->GetViewHeading(), 90.0f * StaticGunTuning::kDegreesToRadians, 1e-5f);
    EXPECT_NEAR(gun->GetViewPitch(), -45.0f * StaticGunTuning::kDegreesToRadians, 1e-5f);
    // A full half turn of range: past -3.1413612 both headings gain a turn.
    AIStaticGunDouble* round = Manned(MatrixIdentity(), {180.0f});
    // The gun's aim comes first and the view's second: the gun stands at -3.1, the view at -3.14.
    round->SetAim(-3.1f, 0.0f, -3.14f, 0.0f);
    // Dividing by the rate makes the frame's turn exactly -0.005 radians, which carries the view
    // from -3.14 to -3.145, just past the wrap point.
    look.headingDelta = -0.005f / kRate;
    look.pitchDelta = 0.0f;
    Hold(round, 0.01, look, 0.01f);
    // The expected value builds on the full -3.145, so the view must not be cut to the range's end
    // before it wraps. If the gun did not gain the same turn, it would lag behind by nearly a
    // whole turn and swing the long way round.
    EXPECT_NEAR(round->GetViewHeading(), -3.145f + AIStaticGunDouble::kWrapTurn, 1e-4f);
    EXPECT_GT(round->GetGunHeading(), 3.0f) << "the gun wrapped with the view, not swinging round";
}

TEST_F(MannedGunTest, TheBarrelsAlternateFromTheLeftOne) {
    AIStaticGunDouble* gun = Manned();
    Hold(gun, 0.1, Firing());
    ASSERT_EQ(gun->GetShotCount(), 1u);
    Vec3 local;
    // Taken back into the gun's own space, the shot's origin shows its barrel by the sign of x,
    // however the gun is turned.
    InverseTransformPoint(gun->GetLastShotOrigin(), gun->GetGunMatrix(), local);
    EXPECT_NEAR(local.x, -0.15f, 1e-4f);
    EXPECT_NEAR(local.z, 1.15f, 1e-4f);
    // The barrel number already names the next barrel to fire, while the flash that started
    // belongs to the one that has just fired.
    EXPECT_EQ(gun->GetBarrelNum(), 1);
    EXPECT_EQ(gun->GetMuzzleFlash(0)->GetStartCount(), 1u);
    Hold(gun, 0.1, Firing());
    ASSERT_EQ(gun->GetShotCount(), 2u);
    InverseTransformPoint(gun->GetLastShotOrigin(), gun->GetGunMatrix(), local);
    EXPECT_NEAR(local.x, 0.15f, 1e-4f);
    EXPECT_EQ(gun->GetMuzzleFlash(1)->GetStartCount(), 1u);
}

TEST_F(MannedGunTest, HundredShotsOverheatItThenItWaitsAndFiresOnceBelowFull) {
    AIStaticGunDouble* gun = Manned();
    // 200 frames of 0.05 s at ten shots a second make 100 shots. Each adds 0.01 of heat and
    // nothing cools between them, so the last one fills the gun exactly.
    Hold(gun, 10.0, Firing(), 0.05f);
    EXPECT_EQ(gun->GetShotCount(), 100u);
    EXPECT_FLOAT_EQ(gun->GetTemperature(), 1.0f);
    // The tolerance is one frame, since the last shot may fall in the frame before the end and
    // part of the wait may already be spent.
    EXPECT_NEAR(gun->GetOverheatTime(), 1.0, 0.051);
    EXPECT_FLOAT_EQ(gun->GetTemperatureMeter() ? 1.0f : 0.0f, 1.0f);
    // Held on: nothing for the overheat time, then the first cooling step makes it ready.
    Hold(gun, 1.0, Firing(), 0.05f);
    EXPECT_EQ(gun->GetShotCount(), 100u);
    // Three frames, yet one shot: a cooling step takes 0.005 off, the gun fires at 0.995, and the
    // shot's 0.01 brings it back to the full 1, which starts the wait again.
    Hold(gun, 0.15, Firing(), 0.05f);
    EXPECT_EQ(gun->GetShotCount(), 101u);
    // That shot filled it again: released, it waits its second and cools fully in 10 s.
    AIWeaponHolder::MountedControls none;
    Hold(gun, 1.0, none, 0.05f);
    EXPECT_FLOAT_EQ(gun->GetTemperature(), 1.0f);
    Hold(gun, 5.0, none, 0.05f);
    // Cooling runs at 0.1 a second, so 5 s take off half. The tolerance is a little over one
    // frame's 0.005, and the extra 0.1 s below makes up for such a frame.
    EXPECT_NEAR(gun->GetTemperature(), 0.5f, 0.006f);
    Hold(gun, 5.1, none, 0.05f);
    EXPECT_FLOAT_EQ(gun->GetTemperature(), 0.0f);
}

TEST_F(MannedGunTest, TheMeterShowsTheHeatAndItsIconPulsesAboveThreeQuarters) {
    AIStaticGunDouble* gun = Manned();
    HUDBar* meter = gun->GetTemperatureMeter();
    ASSERT_NE(meter, nullptr);
    ScreenSprite* icon = gun->GetHUDSprite(0);
    ASSERT_NE(icon, nullptr);
    // 50 shots bring the heat to 0.5, under the icon's threshold; the 30 shots of the next 3 s
    // bring it to 0.8, above it.
    Hold(gun, 5.0, Firing(), 0.05f);
    EXPECT_NEAR(gun->GetTemperature(), 0.5f, 1e-4f);
    EXPECT_FALSE(icon->flags & ScreenSprite::kFlashing);
    Hold(gun, 3.0, Firing(), 0.05f);
    EXPECT_TRUE(icon->flags & ScreenSprite::kFlashing);
    // Off the player, the meter goes.
    gun->SetOwner(nullptr, false);
    EXPECT_EQ(gun->GetTemperatureMeter(), nullptr);
}

TEST_F(MannedGunTest, TheZoomTogglesOnlyAtItsEnds) {
    AIStaticGunDouble* gun = Manned();
    AIWeaponHolder::MountedControls zoom;
    zoom.fireSecondary = true;
    AIWeaponHolder::MountedControls none;
    Hold(gun, 0.1, zoom);
    EXPECT_FLOAT_EQ(gun->GetDesiredZoom(), 1.5f);
    EXPECT_NEAR(gun->GetZoom(), 1.2f, 1e-5f) << "2 a second";
    // A press while it moves does nothing.
    Hold(gun, 0.1, zoom);
    EXPECT_FLOAT_EQ(gun->GetDesiredZoom(), 1.5f);
    EXPECT_NEAR(gun->GetZoom(), 1.4f, 1e-5f);
    Hold(gun, 0.1, none);
    EXPECT_FLOAT_EQ(gun->GetZoom(), 1.5f) << "it stops at its end";
    ViewZoomRecord record;
    gun->GetViewZoom(record, false);
    EXPECT_FLOAT_EQ(record.factor, 1.5f);
    EXPECT_EQ(record.active, 0);
    // Now the zoom rests at an end, so the same press is taken and turns the goal back to 1.
    Hold(gun, 0.1, zoom);
    EXPECT_FLOAT_EQ(gun->GetDesiredZoom(), 1.0f);
}

TEST_F(MannedGunTest, EveryWayOfLeavingPutsThePlayerBehindTheBase) {
    struct Case {
        bool use, next, prev, dying;
        const char* what;
    };
    const Case cases[] = {{true, false, false, false, "use"},
                          {false, true, false, false, "next weapon"},
                          {false, false, true, false, "previous weapon"},
                          {false, false, false, true, "death"}};
    // Turned and moved off the origin, so that the spot behind the base must be worked out in the
    // placement's frame; a plain step along the world's z would miss it.
    const Matrix44 placed = MatrixRotationYawPitchRoll(1.0f, 0, 0) * MatrixTranslation(-6, 1, 12);
    for (const Case& c : cases) {
        AIStaticGunDouble* gun = Manned(placed);
        AIWeaponHolder::MountedControls look;
        look.headingDelta = 0.2f;
        // Heats the gun and then turns it, so that the zero heat and heading checked after leaving
        // show a reset rather than the starting state.
        Hold(gun, 0.5, Firing());
        Hold(gun, 0.2, look);
        AIWeaponHolder::MountedControls leave;
        leave.use = c.use;
        leave.nextWeapon = c.next;
        leave.prevWeapon = c.prev;
        // Death comes through the player's mode, not the controls; the gun has to notice it in its
        // own frame, with no control set.
        if (c.dying) m_Player->SetMode(AIMODE_DYING);
        Hold(gun, 0.1, leave);
        Vec3 behind;
        TransformPoint({0, 0, -0.75f}, placed, behind);
        EXPECT_NEAR(m_Player->GetPosition().x, behind.x, 1e-4f) << c.what;
        EXPECT_NEAR(m_Player->GetPosition().z, behind.z, 1e-4f) << c.what;
        ASSERT_FALSE(m_Player->switchedTo.empty()) << c.what;
        EXPECT_EQ(m_Player->switchedTo.back(), nullptr) << c.what;
        EXPECT_EQ(gun->GetOwner(), nullptr) << c.what;
        EXPECT_EQ(gun->GetMode(), AIWEAPMODE_NOOWNER) << c.what;
        EXPECT_FALSE(gun->IsActive()) << c.what;
        EXPECT_TRUE(gun->IsParked()) << c.what;
        EXPECT_FLOAT_EQ(gun->GetTemperature(), 0.0f) << c.what;
        EXPECT_FLOAT_EQ(gun->GetGunHeading(), 0.0f) << c.what;
        EXPECT_NEAR(gun->GetMatrix().m[2][0], placed.m[2][0], 1e-6f) << c.what;
        // Both are deleted before the next case, as Manned makes a new gun at the same placement
        // and overwrites the player pointer.
        delete gun;
        delete m_Player;
    }
}

TEST_F(MannedGunTest, AGunnerWhoIsDeletedResetsTheGunAsALeaveDoes) {
    AIStaticGunDouble* gun = Manned();
    AIWeaponHolder::MountedControls look;
    look.headingDelta = 0.3f;
    Hold(gun, 0.5, look);
    // The gun is not told: it still counts as owned and finds the gunner gone only in its next
    // frame. That frame is run by hand, because Hold would write to the deleted player.
    delete m_Player;
    m_Now += 0.1;
    gun->Process(m_Now, 0.1f);
    EXPECT_EQ(gun->GetOwner(), nullptr);
    EXPECT_FALSE(gun->IsPlayerHeld());
    EXPECT_FALSE(gun->IsActive());
    EXPECT_FLOAT_EQ(gun->GetViewHeading(), 0.0f);
    EXPECT_EQ(gun->GetMode(), AIWEAPMODE_NOOWNER);
    // A soldier deleted at the gun: the same.
    AIStaticGunDouble* manned = Gun();
    auto* soldier = Stand(new PosedSoldier, {0, 0.5f, -1});
    manned->SetOwner(soldier, false);
    manned->SetDesiredMode(AIWEAPMODE_INHAND);
    Stand(new ShapedEntity, Ahead(30.0f, 0.2f));
    // The target is 0.2 radians off, 11.5 degrees, which takes about 0.51 s at 22.5 degrees a
    // second. The gun is therefore turned and firing when the soldier goes, and must park within
    // one frame instead of turning back slowly.
    Frames(manned, 1.0);
    ASSERT_EQ(manned->GetMode(), AIWEAPMODE_FIRE1);
    delete soldier;
    Frames(manned, 0.1);
    EXPECT_EQ(manned->GetMode(), AIWEAPMODE_NOOWNER);
    EXPECT_FALSE(manned->IsActive());
    EXPECT_TRUE(manned->IsParked());
}

TEST_F(MannedGunTest, ADestroyedOrSwitchedOffGunOffersNoUse) {
    AIStaticGunDouble* gun = Gun();
    auto* walker = Stand(new MountedPlayer, {0, 0.5f, 0});
    auto* far = Stand(new MountedPlayer, {20, 0.5f, 0});
    EXPECT_TRUE(gun->IsUsable(walker));
    EXPECT_FALSE(gun->IsUsable(far)) << "outside the gun's box";
    // Each cause of refusal is undone before the next is set, so each refusal has a single cause.
    gun->SetSwitchedOn(false);
    EXPECT_FALSE(gun->IsUsable(walker));
    gun->SetSwitchedOn(true);
    gun->SetDestroyed(true);
    EXPECT_FALSE(gun->IsUsable(walker));
    gun->SetDestroyed(false);
    EXPECT_TRUE(gun->IsUsable(walker));
    // Owned, it answers only its owner.
    gun->SetOwner(walker, true);
    EXPECT_TRUE(gun->IsUsable(walker));
    EXPECT_FALSE(gun->IsUsable(far));
}

TEST_F(MannedGunTest, DestroyedItThrowsItsGunnerOutAndStartsASmokeBox) {
    const Matrix44 placed = MatrixTranslation(4, 0, 4);
    AIStaticGunDouble* gun = Manned(placed);
    Hold(gun, 0.5, Firing());
    // No frame is run after this: the gunner is thrown out and the smoke started within the call
    // itself.
    gun->SetDestroyed(true);
    EXPECT_TRUE(gun->IsDestroyed());
    EXPECT_EQ(gun->GetOwner(), nullptr);
    ASSERT_FALSE(m_Player->switchedTo.empty());
    EXPECT_EQ(m_Player->switchedTo.back(), nullptr);
    EXPECT_NEAR(m_Player->GetPosition().z, 4.0f - 0.75f, 1e-4f);
    ParticleSystemAnimatedOABB* smoke = nullptr;
    for (GameObject* object : m_Objects)
        if (auto* s = dynamic_cast<ParticleSystemAnimatedOABB*>(object)) smoke = s;
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->GetType(), ModelAttachedParticles::kSmoke);
    EXPECT_EQ(smoke->GetResourceRef().GetKeptName(), "AnimatedOABB_Smoke_Resource");
    EXPECT_FLOAT_EQ(smoke->GetRateFactor(), 25.0f);
    // The box stands over the placement at (4, 0, 4): 0.125 to each side, and from 0.125 to 0.375
    // above the pivot at 1.125, which gives 1.25 to 1.5.
    const AABoundingBox box = smoke->GetParticleWorldBox();
    EXPECT_NEAR(box.GetMin().y, 1.25f, 1e-5f);
    EXPECT_NEAR(box.GetMax().y, 1.5f, 1e-5f);
    EXPECT_NEAR(box.GetMin().x, 3.875f, 1e-5f);
    EXPECT_NEAR(box.GetMax().z, 4.125f, 1e-5f);
}

TEST_F(MannedGunTest, TheQuickSaveCarriesTheAimAndHeatInItsPhasesOnly) {
    AIStaticGunDouble* gun = Manned(MatrixTranslation(2, 0, 3));
    AIWeaponHolder::MountedControls look;
    look.headingDelta = 0.2f;
    Hold(gun, 0.3, look);
    Hold(gun, 2.0, Firing());
    // The phase is set only around the call that needs it and put back at once, so the rest of the
    // test runs in the normal phase.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    gun->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // This copy is never placed or processed; declaring its variables gives it the group to fill,
    // and the test deletes it itself.
    auto* copy = new AIStaticGunDouble;
    copy->DeclareVariables();
    PQVariableSet* from = FindMember<PQVariableSet>(gun->GetVariableSet(), AIStaticGunDouble::kQuickSaveGroup);
    PQVariableSet* to = FindMember<PQVariableSet>(copy->GetVariableSet(), AIStaticGunDouble::kQuickSaveGroup);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    // Pins the size of the saved group: a value added to it or dropped from it has to change this
    // count too.
    ASSERT_EQ(from->GetCount(), 15u);
    // The lock is lifted just for the copy and set again before the gun reads the group.
    to->SetLocked(0);
    from->CopyInto(*to, true, true);
    to->SetLocked(2);
    // Outside a quick-save read nothing of it is taken.
    copy->ReadVariables();
    EXPECT_FLOAT_EQ(copy->GetTemperature(), 0.0f);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    copy->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_NEAR(copy->GetTemperature(), gun->GetTemperature(), 1e-6f);
    EXPECT_NEAR(copy->GetViewHeading(), gun->GetViewHeading(), 1e-6f);
    EXPECT_NEAR(copy->GetGunHeading(), gun->GetGunHeading(), 1e-6f);
    EXPECT_EQ(copy->GetBarrelNum(), gun->GetBarrelNum());
    // The copy was given no placement, so the base at x 2 and the pivot at 1.125 can only come
    // from the quick save.
    EXPECT_EQ(copy->GetBaseMatrix().m[3][0], 2.0f);
    EXPECT_NEAR(copy->GetRestMatrix().m[3][1], 1.125f, 1e-6f);
    delete copy;
}

}  // namespace

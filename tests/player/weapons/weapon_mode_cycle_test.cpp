// The standard mode cycle, read as a trace of (mode, start, end) frame by frame, over a weapon
// whose sets hold one variant each of known lengths.
#include <gtest/gtest.h>

#include "tests/player/weapons/WeaponTestSupport.h"

namespace {

struct Step {
    eAIWeapMode mode;
    double start, end;
};

class ModeCycleTest : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        TestWeapon::SetAnimLengths({{AIWAS_PICKUP, 0.5f},
                                    {AIWAS_INHAND, 1.0f},
                                    {AIWAS_FIRE1, 0.1f},
                                    {AIWAS_RELOAD, 2.0f},
                                    {AIWAS_OFFSCREEN1, 0.4f},
                                    {AIWAS_OFFSCREEN2, 0.6f},
                                    {AIWAS_OFFSCREEN3, 0.3f},
                                    {AIWAS_PUTONBACK, 0.8f},
                                    {AIWAS_TAKEOFFBACK, 0.4f},
                                    {AIWAS_THROWAWAY, 0.5f}});
        m_Holder = new TestHolder;
        m_Weapon = new TestWeapon;
        m_Weapon->SetOwner(m_Holder, false);
        m_Weapon->SetActive(true);
    }
    void TearDown() override {
        AIWeapon::SetAutoReloadSetting(nullptr);
        WeaponTest::TearDown();
    }
    // One frame at the time, then the machine's state.
    Step Frame(double time, eAIWeapMode desired) {
        At(time);
        m_Weapon->SetDesiredMode(desired);
        m_Weapon->Process();
        return {m_Weapon->GetMode(), m_Weapon->GetModeStartTime(), m_Weapon->GetModeEndTime()};
    }
    void Expect(const Step& got, const Step& want, const char* what) {
        EXPECT_EQ(got.mode, want.mode) << what;
        EXPECT_NEAR(got.start, want.start, 1e-6) << what;
        EXPECT_NEAR(got.end, want.end, 1e-6) << what;
    }
    TestHolder* m_Holder = nullptr;
    TestWeapon* m_Weapon = nullptr;
};

TEST_F(ModeCycleTest, ModesChainOnTheirEndsAndALongFramePassesSeveral) {
    const struct {
        double time;
        eAIWeapMode desired;
        Step want;
        const char* what;
    } frames[] = {
        {0.0, AIWEAPMODE_INHAND, {AIWEAPMODE_PICKUP, 0.0, 0.5}, "a weapon just given plays its pick-up from now"},
        {0.6, AIWEAPMODE_INHAND, {AIWEAPMODE_INHAND, 0.5, 1.5}, "idle starts where the pick-up ended"},
        {3.2, AIWEAPMODE_INHAND, {AIWEAPMODE_INHAND, 2.5, 3.5}, "one long frame passes two idle ends"},
        {3.6, AIWEAPMODE_OFFSCREEN2, {AIWEAPMODE_OFFSCREEN1, 3.6, 3.8}, "off-screen lasts half its variant"},
        {3.9, AIWEAPMODE_OFFSCREEN2, {AIWEAPMODE_OFFSCREEN2, 3.8, 4.4}, "then holds off-screen"},
        {4.5, AIWEAPMODE_OFFSCREEN2, {AIWEAPMODE_OFFSCREEN2, 4.4, 5.0}, "another variant while it is asked for"},
        {4.7, AIWEAPMODE_INHAND, {AIWEAPMODE_OFFSCREEN3, 4.7, 5.0}, "asked back, it comes back at once"},
        {5.1, AIWEAPMODE_INHAND, {AIWEAPMODE_INHAND, 5.0, 6.0}, "and idles"},
    };
    for (const auto& f : frames) Expect(Frame(f.time, f.desired), f.want, f.what);
}

TEST_F(ModeCycleTest, ObstructedTheWeaponIsPolledEveryHundredthOfASecond) {
    Frame(0.0, AIWEAPMODE_INHAND);
    Frame(0.6, AIWEAPMODE_INHAND);
    Expect(Frame(1.0, AIWEAPMODE_OBSTRUCTED_STOWED), {AIWEAPMODE_OBSTRUCTED_PUTONBACK, 1.0, 1.8}, "put away");
    Expect(Frame(2.0, AIWEAPMODE_OBSTRUCTED_STOWED), {AIWEAPMODE_OBSTRUCTED_STOWED, 1.0, 1.8}, "hidden");
    EXPECT_FALSE(m_Weapon->GetRenderInstance()->IsVisible());
    EXPECT_TRUE(m_Weapon->IsActive());
    Expect(Frame(2.5, AIWEAPMODE_OBSTRUCTED_STOWED), {AIWEAPMODE_OBSTRUCTED_STOWED, 2.5, 2.51}, "polled");
    Expect(Frame(2.505, AIWEAPMODE_OBSTRUCTED_STOWED), {AIWEAPMODE_OBSTRUCTED_STOWED, 2.5, 2.51}, "not yet");
    Expect(Frame(2.52, AIWEAPMODE_INHAND), {AIWEAPMODE_TAKEOFFBACK, 2.52, 2.92}, "clear: taken out again");
    EXPECT_TRUE(m_Weapon->GetRenderInstance()->IsVisible());
}

TEST_F(ModeCycleTest, StowingHalfWayThroughTheTakeOffStartsThePutAwayAQuarterEarly) {
    m_Weapon->ForceMode(AIWEAPMODE_STOWED);
    Expect(Frame(10.0, AIWEAPMODE_INHAND), {AIWEAPMODE_TAKEOFFBACK, 10.0, 10.4}, "taken off the back");
    // c = 0.5 of d = 0.4: the put-away starts c * c * d = 0.1 before now.
    Expect(Frame(10.2, AIWEAPMODE_STOWED), {AIWEAPMODE_PUTONBACK, 10.1, 10.9}, "put back");
    Expect(Frame(11.0, AIWEAPMODE_STOWED), {AIWEAPMODE_STOWED, 10.1, 10.9}, "stowed");
    EXPECT_FALSE(m_Weapon->IsActive());
    EXPECT_FALSE(m_Weapon->GetRenderInstance()->IsVisible());
}

TEST_F(ModeCycleTest, StowingDuringAReloadAbandonsItWithoutFillingTheMagazine) {
    m_Holder->reserve[AIAT_BULLET] = 100;
    m_Weapon->magazine = 10;
    Frame(0.0, AIWEAPMODE_INHAND);
    Frame(0.6, AIWEAPMODE_INHAND);
    Expect(Frame(0.7, AIWEAPMODE_RELOAD), {AIWEAPMODE_RELOAD, 0.7, 2.7}, "reload cuts idle short");
    Expect(Frame(1.5, AIWEAPMODE_STOWED), {AIWEAPMODE_PUTONBACK, 1.5, 2.3}, "abandoned for the back");
    EXPECT_EQ(m_Weapon->magazine, 10);
    EXPECT_EQ(m_Holder->GetAmmo(AIAT_BULLET), 100);
}

TEST_F(ModeCycleTest, AReloadThatEndsFillsTheMagazineFromTheReserve) {
    m_Holder->reserve[AIAT_BULLET] = 15;
    m_Weapon->magazine = 10;
    Frame(0.0, AIWEAPMODE_INHAND);
    Frame(0.6, AIWEAPMODE_RELOAD);
    // The reload was chained on the pick-up's end (0.5), so it ended at 2.5.
    Expect(Frame(2.7, AIWEAPMODE_INHAND), {AIWEAPMODE_INHAND, 2.5, 3.5}, "reloaded, then idle");
    EXPECT_EQ(m_Weapon->magazine, 25);
    EXPECT_EQ(m_Holder->GetAmmo(AIAT_BULLET), 0);
    // Nothing left in reserve: a reload is not even started.
    m_Weapon->magazine = 1;
    Expect(Frame(2.8, AIWEAPMODE_RELOAD), {AIWEAPMODE_INHAND, 2.5, 3.5}, "no reserve");
}

TEST_F(ModeCycleTest, TheEmptyClickSoundsAtMostOnceASecondAndAutoReloadTakesTheSecond) {
    // A long idle: an idle that ends asks for the hand again, which would hide a click.
    TestWeapon::SetAnimLengths({{AIWAS_PICKUP, 0.5f}, {AIWAS_INHAND, 10.0f}, {AIWAS_RELOAD, 2.0f}});
    m_Holder->reserve[AIAT_BULLET] = 100;
    m_Weapon->magazine = 0;
    Frame(0.0, AIWEAPMODE_INHAND);
    Frame(0.6, AIWEAPMODE_INHAND);
    // Without AutoReload the clicks only count.
    const struct {
        double time;
        uint32_t clicks;
    } clicks[] = {{0.9, 0}, {1.0, 0}, {1.01, 1}, {1.5, 1}, {2.01, 1}, {2.02, 2}, {3.5, 3}};
    for (const auto& c : clicks) {
        Frame(c.time, AIWEAPMODE_FIRE1);
        EXPECT_EQ(m_Weapon->GetDryClicks(), c.clicks) << c.time;
        EXPECT_EQ(m_Weapon->GetMode(), AIWEAPMODE_INHAND) << c.time;
    }
    // With it, the frame after the second click reloads and starts the count again.
    AIWeapon::SetAutoReloadSetting([] { return true; });
    m_Weapon->ClearDryClicks();
    Frame(4.6, AIWEAPMODE_FIRE1);
    Frame(5.7, AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Weapon->GetDryClicks(), 2u);
    Frame(5.8, AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Weapon->GetMode(), AIWEAPMODE_RELOAD);
    EXPECT_EQ(m_Weapon->GetDryClicks(), 0u);
}

TEST_F(ModeCycleTest, ShotsChainOnTheirIntervalSoALongFrameFiresSeveral) {
    Frame(0.0, AIWEAPMODE_INHAND);
    // The first shot is chained on the pick-up's end (0.5), the second at 0.6 is due at once.
    Frame(0.65, AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Weapon->GetMode(), AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Weapon->fireBranches, 2);
    // 0.35 s later: the shots at 0.7, 0.8 and 0.9 were due.
    Frame(0.95, AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Weapon->fireBranches, 5);
    EXPECT_NEAR(m_Weapon->GetModeStartTime(), 0.9, 1e-6);
}

TEST_F(ModeCycleTest, AClassWithoutTheAnimationsMovesOnAtOnceAndAFrameStopsAtItsLimit) {
    TestWeapon::SetAnimLengths({});
    // Every set empty: each mode takes no time; the fire branch loops until its limit.
    Frame(0.0, AIWEAPMODE_FIRE1);
    EXPECT_LE(m_Weapon->fireBranches, AIWeapon::kMaxTransitionsPerFrame);
    EXPECT_GT(m_Weapon->fireBranches, 0);
    EXPECT_EQ(m_Weapon->GetCurrentAnim(), nullptr);
}

TEST_F(ModeCycleTest, ThrowingAwayEndsOwnerlessAndInactive) {
    Frame(0.0, AIWEAPMODE_INHAND);
    Frame(0.6, AIWEAPMODE_INHAND);
    Expect(Frame(0.7, AIWEAPMODE_NOOWNER), {AIWEAPMODE_THROWAWAY, 0.7, 1.2}, "thrown");
    Frame(1.3, AIWEAPMODE_NOOWNER);
    EXPECT_EQ(m_Weapon->GetMode(), AIWEAPMODE_NOOWNER);
    EXPECT_EQ(m_Weapon->GetOwner(), nullptr);
    EXPECT_FALSE(m_Weapon->IsActive());
}

}  // namespace

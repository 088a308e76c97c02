// The player's weapons in hand: the ring of weapon slots for next and previous, the keys, the
// switch that waits for the old weapon, the one throw per press, the script's disabling, the
// mode wanted by the fire controls, the sway and bob, obstruction, the torch and the zoom.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIMarkerBox.h"
#include "game/objects/Processable.h"
#include "player/weapons/AIHandGrenadeFirstPerson.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "tests/player/PlayerTestSupport.h"
#include "world/WorldObjectLightTorch.h"

namespace {

using namespace player_test;

// A weapon of a chosen kind whose mode only the test changes.
class SlotWeapon : public AIWeapon {
    PQ_DECLARE_CLASS(SlotWeapon)
public:
    explicit SlotWeapon(eAIWeaponType type) : m_Type(type) {}
    eAIWeaponType GetWeaponType() const override { return m_Type; }
    bool IsObstructed() override { return obstructed; }
    // Mode 0 is the magazine; any other mode number gives the secondary rounds, and GetAmmoType
    // below splits the same way.
    int32_t GetAmmo(int mode) const override { return mode == 0 ? loaded : secondary; }
    int32_t GetAmmoType(int mode) const override { return mode == 0 ? AIAT_BULLET : AIAT_GRENADE; }
    bool IsLowAmmo() const override { return loaded < 5; }
    // The record is reset first, so nothing the caller left in it survives. The active flag is 1
    // in both cases, which tells a record filled by a weapon from the one the player gives with
    // empty hands, where it is 0.
    void GetViewZoom(ViewZoomRecord& out, bool unzoomed) const override {
        out = ViewZoomRecord{};
        out.factor = unzoomed ? 1.0f : 3.0f;
        out.active = 1;
    }
    // Set by a test between frames, to be read when the player next asks about the muzzle.
    bool obstructed = false;
    int32_t loaded = 30;
    int32_t secondary = 2;

private:
    eAIWeaponType m_Type;
};

// The first-person hand grenade as far as the player sees it: an object whose processing is
// the throw.
class ThrowCounter : public GameObject, public Processable {
    PQ_DECLARE_CLASS(ThrowCounter)
public:
    // Starts switched off, so that the first throw is a change to active and gets counted. The
    // count already holds its zero here, since member initialisers run before the constructor's
    // body, and switching off adds nothing.
    ThrowCounter() { SetActive(false); }
    // Counts starts alone. To count a second throw the test must first end the running one with
    // SetActive(false), since the count rises on a change to active.
    void OnProcessActiveChanged(bool active) override { throws += active ? 1 : 0; }
    int throws = 0;
};

// The time step in seconds, which the sway and bob checks rely on: 15 frames make half a second.
constexpr float kStep = 1.0f / 30.0f;

class PlayerWeaponsTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        m_Player = MakePlayer("Oslet_Varran");
        ASSERT_NE(m_Player, nullptr);
    }
    // A weapon carried in its slot; the first taken into the hand, in hand.
    SlotWeapon* Carry(eAIWeaponType type, bool inHand = false) {
        // The slot is the weapon's own type, so the numbers given to Keys are these same type
        // values: the carbine answers to 5, the railgun to 7.
        auto* weapon = new SlotWeapon(type);
        m_Player->SetCarriedWeapon(type, weapon);
        weapon->SetOwner(m_Player, true);
        weapon->SetMode(AIWEAPMODE_STOWED);
        if (inHand) {
            m_Player->SetActiveWeapon(weapon);
            // Set last, after the weapon is made active, so the player starts with a weapon that
            // already reports itself in hand and no switch is pending.
            weapon->SetMode(AIWEAPMODE_INHAND);
        }
        return weapon;
    }
    // One frame of the weapon step with these controls.
    void Frame(const ControlInput& input = {}) {
        // The controls are replaced whole, so a frame without an argument is one with every button
        // released. The tests use that to end a press.
        m_Player->m_ControlInput = input;
        m_Now += kStep;
        m_Player->UpdateWeapon(m_Now, kStep);
    }
    // Several numbers press several keys in the same frame. Each must be a valid index of the
    // weapon array, as nothing checks it here.
    static ControlInput Keys(std::initializer_list<int> weapons) {
        ControlInput input;
        for (int w : weapons) input.weapon[w] = true;
        return input;
    }
    AIPlayer* m_Player = nullptr;
    double m_Now = 0.0;
};

TEST_F(PlayerWeaponsTest, NextAndPreviousGoRoundTheFilledSlotsAndTheKeysSkipTheWeaponInHand) {
    SlotWeapon* w0 = Carry(AIWT_MORITIA_MK4);
    SlotWeapon* w2 = Carry(AIWT_MORITIA_MK2_GRENADE);
    Carry(AIWT_RAILGUN, true);
    const struct {
        const char* what;
        ControlInput input;
        // Null means that the controls must start no switch.
        AIWeapon* chosen;
    } cases[] = {
        {"next wraps from 7 to 0", [] { ControlInput i; i.nextWeapon = true; return i; }(), w0},
        {"previous goes back to 2", [] { ControlInput i; i.prevWeapon = true; return i; }(), w2},
        {"the key of the weapon in hand with another's", Keys({7, 2}), w2},
        {"the key of the weapon in hand alone", Keys({7}), nullptr},
        {"the key of an empty slot", Keys({4}), nullptr},
    };
    for (const auto& c : cases) {
        // Both the pending switch and the wanted mode are put back, or a choice made by one case
        // would pass for the result of the next.
        m_Player->ClearSwitchWeapon();
        m_Player->m_WeaponDesMode = AIWEAPMODE_INHAND;
        m_Player->m_ControlInput = c.input;
        // Called directly instead of through Frame, so the choice is seen before the rest of the
        // weapon step can act on it.
        m_Player->SelectWeaponFromInput();
        EXPECT_EQ(m_Player->GetSwitchWeapon(), c.chosen) << c.what;
        // A choice also asks for the weapon in hand to be stowed; with no choice the wanted mode
        // is left alone.
        EXPECT_EQ(m_Player->m_WeaponDesMode, c.chosen ? AIWEAPMODE_STOWED : AIWEAPMODE_INHAND) << c.what;
    }
    // Only the weapon in hand carried: next and previous find nothing.
    m_Player->ClearSwitchWeapon();
    m_Player->SetCarriedWeapon(AIWT_MORITIA_MK4, nullptr);
    m_Player->SetCarriedWeapon(AIWT_MORITIA_MK2_GRENADE, nullptr);
    for (bool next : {true, false}) {
        ControlInput input;
        (next ? input.nextWeapon : input.prevWeapon) = true;
        m_Player->m_ControlInput = input;
        m_Player->SelectWeaponFromInput();
        EXPECT_EQ(m_Player->GetSwitchWeapon(), nullptr) << next;
    }
    // These two were taken out of their slots above, so the test deletes them itself.
    delete w0;
    delete w2;
}

TEST_F(PlayerWeaponsTest, ASwitchCompletesTheFrameAfterTheOldWeaponReportsItsModeAndAtOnceWithNoneInHand) {
    SlotWeapon* rifle = Carry(AIWT_MORITIA_MK4, true);
    SlotWeapon* carbine = Carry(AIWT_MORITIA_MK2_CARBINE);
    Frame(Keys({5}));
    EXPECT_EQ(m_Player->GetActiveWeapon(), rifle);
    EXPECT_EQ(rifle->GetDesiredMode(), AIWEAPMODE_STOWED);
    // However many frames pass, the rifle stays in hand, because it has been asked to stow but
    // still reports INHAND.
    Frame();
    EXPECT_EQ(m_Player->GetActiveWeapon(), rifle);
    // The rifle's answer, which the next frame's update finds and completes the switch with.
    rifle->SetMode(AIWEAPMODE_STOWED);
    Frame();
    EXPECT_EQ(m_Player->GetActiveWeapon(), carbine);
    EXPECT_EQ(m_Player->GetSwitchWeapon(), nullptr);
    EXPECT_EQ(m_Player->m_WeaponDesMode, AIWEAPMODE_INHAND);
    EXPECT_EQ(carbine->GetOwner(), m_Player);
    EXPECT_TRUE(carbine->IsPlayerHeld());
    EXPECT_TRUE(carbine->IsActive());
    // The addresses are compared, not the values: the weapon aims through the player's own view
    // matrix and so follows it as it changes.
    EXPECT_EQ(carbine->GetAimMatrix(), &m_Player->m_ViewMatrix);

    // A foreign weapon (a mounted gun) is let go: its slot was none, the carried best comes.
    auto* gun = new SlotWeapon(AIWT_STATIC_DOUBLE);
    m_Player->SetActiveWeapon(gun);
    gun->SetMode(AIWEAPMODE_INHAND);
    EXPECT_TRUE(m_Player->IsHoldingForeignWeapon());
    // Null names no successor. The wanted mode is then NOOWNER instead of STOWED, as the gun has
    // no slot to go back to.
    m_Player->SwitchToWeapon(nullptr);
    EXPECT_EQ(m_Player->m_WeaponDesMode, AIWEAPMODE_NOOWNER);
    gun->SetMode(AIWEAPMODE_NOOWNER);
    Frame();
    // Both rifle and carbine are carried here, and the rifle is the one taken up.
    EXPECT_EQ(m_Player->GetActiveWeapon(), rifle);
    EXPECT_FALSE(m_Player->IsHoldingForeignWeapon());

    // Nothing in hand: the switch completes in the frame it is asked.
    m_Player->SetActiveWeapon(nullptr);
    m_Player->SwitchToWeapon(carbine);
    Frame();
    EXPECT_EQ(m_Player->GetActiveWeapon(), carbine);
    // A weapon that died while waiting is not taken up.
    m_Player->SetActiveWeapon(nullptr);
    auto* doomed = new SlotWeapon(AIWT_RAILGUN);
    // The weapon is deleted between the request and the frame that would complete it. The pending
    // switch must not keep a dangling pointer, so the hand stays empty.
    m_Player->SwitchToWeapon(doomed);
    delete doomed;
    Frame();
    EXPECT_EQ(m_Player->GetActiveWeapon(), nullptr);
    // The gun was never put into a slot, so it is the test's to delete.
    delete gun;
}

TEST_F(PlayerWeaponsTest, OnePressAsksOneThrowWhichWaitsForTheWeaponToBeLowered) {
    SlotWeapon* rifle = Carry(AIWT_MORITIA_MK4, true);
    auto* grenade = new ThrowCounter;
    m_Player->m_pHandGrenade.Set(grenade);
    ControlInput press;
    press.grenade = true;
    // No hand grenades: nothing.
    Frame(press);
    EXPECT_FALSE(m_Player->m_bDesHandGrenade);
    // Releases the button, so that the next press counts as a fresh one and not as the same one
    // held on.
    Frame();
    m_Player->SetMaxAmmo(AIAT_HANDGRENADE, 5);
    // Two grenades, enough for both throws below, so a missing second throw could not be blamed on
    // an empty supply.
    m_Player->AddAmmo(AIAT_HANDGRENADE, 2);
    Frame(press);
    EXPECT_TRUE(m_Player->m_bDesHandGrenade);
    // The request lowers the rifle first; no throw is counted until the rifle reports OFFSCREEN2.
    EXPECT_EQ(rifle->GetDesiredMode(), AIWEAPMODE_OFFSCREEN2);
    EXPECT_EQ(grenade->throws, 0);
    rifle->SetMode(AIWEAPMODE_OFFSCREEN2);
    Frame(press);
    EXPECT_EQ(grenade->throws, 1);
    // The request is used up as the throw starts, while the button is still down; otherwise the
    // next frame would ask again.
    EXPECT_FALSE(m_Player->m_bDesHandGrenade);
    EXPECT_TRUE(m_Player->GetHandGrenadeControls().grenade);
    // Held on, and while the throw runs: no second request.
    grenade->SetActive(false);
    for (int frame = 0; frame < 3; ++frame) Frame(press);
    EXPECT_EQ(grenade->throws, 1);
    // A fresh press: the weapon is still lowered, so the second throw starts at once.
    Frame();
    Frame(press);
    EXPECT_EQ(grenade->throws, 2);
    delete grenade;
}

TEST_F(PlayerWeaponsTest, ADisabledWeaponStaysLoweredAndDoesNothingUntilEnabled) {
    SlotWeapon* rifle = Carry(AIWT_MORITIA_MK4, true);
    Carry(AIWT_MORITIA_MK2_CARBINE);
    m_Player->SetMaxAmmo(AIAT_HANDGRENADE, 5);
    m_Player->AddAmmo(AIAT_HANDGRENADE, 2);
    m_Player->SetWeaponEnabled(false);
    // Key 5 and next are pressed together with the fire controls, so each way of starting
    // something is tried in the same frame.
    ControlInput everything = Keys({5});
    everything.firePrimary = everything.fireSecondary = everything.reload = everything.grenade = true;
    everything.nextWeapon = true;
    Frame(everything);
    EXPECT_EQ(m_Player->m_WeaponDesMode, AIWEAPMODE_OFFSCREEN2);
    EXPECT_EQ(rifle->GetDesiredMode(), AIWEAPMODE_OFFSCREEN2);
    EXPECT_EQ(m_Player->GetSwitchWeapon(), nullptr);
    EXPECT_FALSE(m_Player->m_bDesHandGrenade);
    // The player's own copy of the controls is checked: the step clears these buttons in it, so
    // code that reads them later in the frame sees them released.
    EXPECT_FALSE(m_Player->m_ControlInput.firePrimary);
    EXPECT_FALSE(m_Player->m_ControlInput.fireSecondary);
    EXPECT_FALSE(m_Player->m_ControlInput.reload);
    EXPECT_FALSE(m_Player->m_ControlInput.grenade);
    // Disabled, an obstructed muzzle does not override the lowered weapon.
    rifle->obstructed = true;
    Frame();
    EXPECT_EQ(m_Player->m_WeaponDesMode, AIWEAPMODE_OFFSCREEN2);
    rifle->obstructed = false;
    m_Player->SetWeaponEnabled(true);
    Frame();
    // One frame without controls is enough to bring the wanted mode back from OFFSCREEN2.
    EXPECT_EQ(m_Player->m_WeaponDesMode, AIWEAPMODE_INHAND);
}

TEST_F(PlayerWeaponsTest, TheFireControlsChooseTheModeSecondaryFirstAndAnObstructedMuzzleStowsTheWeapon) {
    SlotWeapon* rifle = Carry(AIWT_MORITIA_MK4, true);
    const struct {
        bool primary, secondary, reload, obstructed;
        eAIWeapMode mode;
    } cases[] = {
        {false, false, false, false, AIWEAPMODE_INHAND}, {true, false, false, false, AIWEAPMODE_FIRE1},
        {true, true, true, false, AIWEAPMODE_FIRE2},     {true, false, true, false, AIWEAPMODE_FIRE1},
        {false, false, true, false, AIWEAPMODE_RELOAD},  {true, true, false, true, AIWEAPMODE_OBSTRUCTED_STOWED},
    };
    for (const auto& c : cases) {
        // Each case starts from the weapon wanted in hand, so the mode found comes from this
        // frame's controls and not from the case before.
        m_Player->m_WeaponDesMode = AIWEAPMODE_INHAND;
        rifle->obstructed = c.obstructed;
        ControlInput input;
        input.firePrimary = c.primary;
        input.fireSecondary = c.secondary;
        input.reload = c.reload;
        Frame(input);
        EXPECT_EQ(m_Player->m_WeaponDesMode, c.mode) << c.primary << c.secondary << c.reload << c.obstructed;
        // The wanted mode must also reach the weapon in the same frame, not just the player's
        // field.
        EXPECT_EQ(rifle->GetDesiredMode(), c.mode);
    }
    // On a ladder the weapon is lowered.
    rifle->obstructed = false;
    m_Player->m_WeaponDesMode = AIWEAPMODE_INHAND;
    auto* ladder = new AIMarkerBox;
    m_Player->m_pLadder.Set(ladder);
    ControlInput fire;
    fire.firePrimary = true;
    // Fire is held on the ladder, which shows that the ladder wins over the fire controls.
    Frame(fire);
    EXPECT_EQ(m_Player->m_WeaponDesMode, AIWEAPMODE_OFFSCREEN2);
    m_Player->m_pLadder.Set(nullptr);
    delete ladder;
}

TEST_F(PlayerWeaponsTest, TheSwayLagsTheLookWithinItsLimitAndTheBobRunsWithTheForwardAxis) {
    Carry(AIWT_MORITIA_MK4, true);
    ControlInput turn;
    turn.look = {-5.0f, 5.0f, 0.0f};  // a fast turn and tilt
    float previous = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        Frame(turn);
        const Vec3& dir = m_Player->m_WeaponSwayDir;
        // The sway may move by 0.1 a second, about 0.0033 a frame. The limit of 0.05 thus takes at
        // least 15 frames to reach, and 40 frames leave ample time to settle.
        EXPECT_LE(std::abs(dir.x - previous), 0.1f * kStep + 1e-6f) << frame;
        EXPECT_LE(std::abs(dir.x), 0.05f + 1e-6f);
        EXPECT_LE(std::abs(dir.y), 0.05f + 1e-6f);
        previous = dir.x;
    }
    // A look of -5 in x gives a positive sway, so the weapon trails behind the turn. The lower
    // bound of 0.04 also proves that the limits above were not met by a sway that stayed at zero.
    EXPECT_GT(m_Player->m_WeaponSwayDir.x, 0.04f);
    EXPECT_GT(m_Player->m_WeaponSwayDir.y, 0.04f);

    // Standing still leaves the bob; half a second forward is one whole cycle.
    const float phase = m_Player->m_WeaponBobPhase;
    for (int frame = 0; frame < 5; ++frame) Frame();
    EXPECT_FLOAT_EQ(m_Player->m_WeaponBobPhase, phase);
    ControlInput walk;
    walk.movement = {0.0f, 0.0f, 1.0f};
    for (int frame = 0; frame < 15; ++frame) Frame(walk);
    // Two cycles a second over 15 frames of 1/30 s add 1.0. The tolerance allows for the rounding
    // of 15 small additions.
    EXPECT_NEAR(m_Player->m_WeaponBobPhase, phase + 1.0f, 1e-3f);
    EXPECT_NEAR(m_Player->m_WeaponSwayOffset.z, -0.0125f, 1e-6f);
}

TEST_F(PlayerWeaponsTest, TheTorchSwitchesOnlyToTheOtherStateAndTheZoomIsTheWeaponsInHand) {
    auto* torch = new WorldObjectLightTorch;
    m_Player->m_pTorch.Set(torch);
    // Asking for the state the torch already has must leave it inactive.
    m_Player->SwitchTorch(false);
    EXPECT_FALSE(torch->IsActive());
    EXPECT_FALSE(m_Player->IsTorchOn());
    m_Player->SwitchTorch(true);
    EXPECT_TRUE(torch->IsActive());
    // Skips any gradual lighting, so that the lit state can be checked without running frames.
    torch->SetImmediate(true);
    EXPECT_TRUE(m_Player->IsTorchOn());
    EXPECT_TRUE(m_Player->IsTorchLit());
    m_Player->m_pTorch.Set(nullptr);
    delete torch;
    // With no torch the request is accepted and does nothing.
    m_Player->SwitchTorch(true);
    EXPECT_FALSE(m_Player->IsTorchOn());

    EXPECT_FLOAT_EQ(m_Player->GetViewZoom().factor, 1.0f);
    // With empty hands the player supplies a neutral record: factor 1 and not active.
    EXPECT_EQ(m_Player->GetViewZoom().active, 0);
    Carry(AIWT_MORITIA_MK2_ZOOM, true);
    ViewZoomRecord zoom;
    m_Player->GetViewZoom(zoom, false);
    EXPECT_FLOAT_EQ(zoom.factor, 3.0f);
    m_Player->GetViewZoom(zoom, true);
    EXPECT_FLOAT_EQ(zoom.factor, 1.0f);
    // Still 1 when unzoomed, so this record comes from the weapon and is not the neutral one seen
    // above.
    EXPECT_EQ(zoom.active, 1);
}

TEST_F(PlayerWeaponsTest, TheSetUpMakesOneHandGrenadeOfThePlayersWhichAPressWithNoWeaponInHandThrows) {
    m_Player->Init();
    m_Player->SetUpForPlay();
    auto* grenade = dynamic_cast<AIHandGrenadeFirstPerson*>(m_Player->m_pHandGrenade.Get());
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->GetOwner(), m_Player);
    EXPECT_FALSE(grenade->IsActive());
    m_Player->SetUpForPlay();
    // A second set-up keeps the grenade made by the first. The same pointer shows that it was
    // neither replaced nor doubled.
    EXPECT_EQ(m_Player->m_pHandGrenade.Get(), grenade);
    // With nothing in hand there is no weapon to lower, so the request is made, carried out and
    // cleared within the single frame below.
    m_Player->SetActiveWeapon(nullptr);
    m_Player->SetMaxAmmo(AIAT_HANDGRENADE, 5);
    m_Player->AddAmmo(AIAT_HANDGRENADE, 1);
    ControlInput press;
    press.grenade = true;
    Frame(press);
    EXPECT_TRUE(grenade->IsActive());
    EXPECT_FALSE(m_Player->m_bDesHandGrenade);
}

}  // namespace

// The player's frame, step by step: the controls smoothed before anything reads them, the kill
// plane, the use of what is in reach, the chat line under the HUD setting, a manned gun keeping
// the controls, a dead player's view and meters, the warnings of low health and a recent loss,
// and the hit effect's fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIManager.h"
#include "ai/AIUsable.h"
#include "render/post/PostProcessDistortion.h"
#include "render/screen/ScreenSprite.h"
#include "tests/player/PlayerTestSupport.h"
#include "ui/hud/HUDBar.h"

namespace player_test {
namespace {

constexpr float kProcessFrame = 1.0f / 30.0f;

// Something the player can use, that counts the uses and may do more when used.
class Lever : public AIUsable {
public:
    bool IsUsable(AIEntity*) override { return true; }
    void Use(AIEntity*) override {
        ++uses;
        if (onUse) onUse();
    }
    int uses = 0;
    std::function<void()> onUse;
};

// A gun on a mount, manned by whoever holds it.
class MountedGun : public AIWeapon {
    PQ_DECLARE_CLASS(MountedGun)
public:
    eAIWeaponType GetWeaponType() const override { return AIWT_STATIC_DOUBLE; }
};

class ProcessTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        AIManager::SetCurrent(&m_Manager);
        AIPlayer::Movement() = AIPlayer::MovementTuning();
        AIPlayer::DamageTuning() = PlayerDamageTuning();
        m_Player = MakeHearingPlayer("Corven_Ashby");
        ASSERT_NE(m_Player, nullptr);
    }
    void TearDown() override {
        AIPlayer::Movement() = AIPlayer::MovementTuning();
        PlayerFixture::TearDown();
        AIManager::SetCurrent(nullptr);
    }
    // A frame with the controls the test sets; the movement of a player without a collider does
    // nothing, so what is seen is the frame's own work.
    void Frame(const std::function<void(ControlInput&)>& controls = {}, float dt = kProcessFrame) {
        m_Player->m_ControlInput.ClearActions();
        if (controls) controls(m_Player->m_ControlInput);
        m_Now += dt;
        m_Player->Process(m_Now, dt);
    }
    AIManager m_Manager;
    AIPlayer* m_Player = nullptr;
    double m_Now = 10.0;
};

TEST_F(ProcessTest, TheControlsAreSmoothedBeforeTheMovementReadsThem) {
    struct Case {
        const char* name;
        Vec3 move, look;
        float dt, moveLag;
        float prevMove[2], prevLook[2];
        float move0, move1, look0, look1;  // the smoothed values the frame kept
    };
    const Case cases[] = {
        {"a diagonal is no faster", {1, 0, 1}, {}, kProcessFrame, 1000.0f, {0, 0}, {0, 0}, 0.70710677f, 0.70710677f, 0, 0},
        {"the axes change at the move lag's rate", {1, 0, -1}, {}, kProcessFrame, 8.0f, {0, 0}, {0, 0},
         8.0f * kProcessFrame, -8.0f * kProcessFrame, 0, 0},
        {"a turn lag of a whole frame passes the look", {}, {0.3f, -0.2f, 0}, 0.04f, 8.0f, {0, 0}, {1, 1}, 0, 0,
         0.3f, -0.2f},
        {"a frame of no time repeats the last look", {}, {0.3f, -0.2f, 0}, 0.0f, 8.0f, {0, 0}, {0.5f, 0.25f}, 0, 0,
         0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIPlayer::Movement().moveLag = c.moveLag;
        m_Player->m_PrevMove[0] = c.prevMove[0];
        m_Player->m_PrevMove[1] = c.prevMove[1];
        m_Player->m_PrevLook[0] = c.prevLook[0];
        m_Player->m_PrevLook[1] = c.prevLook[1];
        Frame(
            [&c](ControlInput& in) {
                in.movement = c.move;
                in.look = c.look;
            },
            c.dt);
        EXPECT_FLOAT_EQ(m_Player->m_PrevMove[0], c.move0);
        EXPECT_FLOAT_EQ(m_Player->m_PrevMove[1], c.move1);
        EXPECT_FLOAT_EQ(m_Player->m_PrevLook[0], c.look0);
        EXPECT_FLOAT_EQ(m_Player->m_PrevLook[1], c.look1);
        // The frame ends by clearing the controls.
        EXPECT_EQ(m_Player->m_ControlInput.movement.z, 0.0f);
    }
}

TEST_F(ProcessTest, TheKillPlaneKillsOnlyBelowAHeightOtherThanOne) {
    struct Case {
        const char* name;
        float plane, feet;
        bool dies;
    };
    const Case cases[] = {
        {"the default of 1 is off", 1.0f, -500.0f, false},
        {"above the plane", -20.0f, -19.0f, false},
        {"below it", -20.0f, -21.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Player = MakeHearingPlayer(std::string("Lisset_Marrow_") + c.name);
        ASSERT_NE(m_Player, nullptr);
        AIPlayer::Movement().killPlaneHeight = c.plane;
        m_Player->SetPosition({0, c.feet, 0});
        Frame();
        EXPECT_EQ(m_Player->GetHealth() <= 0.0f, c.dies);
        EXPECT_EQ(m_Player->m_ShieldVal == 0.0f, c.dies);
    }
}

TEST_F(ProcessTest, OnePressUsesEveryUsableInReachEvenWhenAUseChangesTheList) {
    // The list is newest first: the first lever is asked first.
    auto* doomed = new Lever;
    Lever second;
    Lever first;
    Lever* made = nullptr;
    // The first use removes one lever and adds another: neither is asked in this frame.
    first.onUse = [&] {
        made = new Lever;
        delete doomed;
        doomed = nullptr;
    };
    Frame();
    EXPECT_EQ(first.uses + second.uses, 0);
    Frame([](ControlInput& in) { in.use = true; });
    EXPECT_EQ(first.uses, 1);
    EXPECT_EQ(second.uses, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->uses, 0);
    delete made;
}

// In a network game the chat keys open the HUD's chat line, which takes the controls while it is
// typed; with the HUD switched off they do nothing, and a line being typed is dropped.
TEST_F(ProcessTest, TheChatKeysOpenALineOnlyWhileTheHUDIsShown) {
    static int hud = 1;
    static int asked = 0;
    PlayerHooks hooks;
    hooks.hudSetting = [] {
        ++asked;
        return hud;
    };
    SetPlayerHooks(hooks);
    MultiplayerServerGame server;
    server.SetLocalPlayerEntity(m_Player);
    Lever lever;
    const auto chatAndUse = [](ControlInput& in) { in.chat = in.use = true; };
    const auto use = [](ControlInput& in) { in.use = true; };

    hud = 0;
    asked = 0;
    Frame(chatAndUse);
    EXPECT_GT(asked, 0) << "the player asks the HUD setting";
    EXPECT_EQ(lever.uses, 1) << "no line opened: the use goes through";
    Frame(use);
    EXPECT_EQ(lever.uses, 2);

    hud = 1;
    Frame(chatAndUse);
    EXPECT_EQ(lever.uses, 2) << "the line opened and took the controls";
    hud = 0;
    Frame(use);
    EXPECT_EQ(lever.uses, 3) << "the line was dropped with the HUD";
    hud = 1;
    Frame(use);
    EXPECT_EQ(lever.uses, 4) << "and does not come back";
}

TEST_F(ProcessTest, AMannedGunKeepsTheControlsUntilItLetsGo) {
    MountedGun gun;
    gun.SetMode(AIWEAPMODE_INHAND);
    m_Player->SetActiveWeapon(&gun);
    AIPlayer::s_bLastTorchControl = false;
    Frame([](ControlInput& in) {
        in.jump = true;
        in.torch = true;
    });
    // The gun took the frame: the controls stay and the torch control was never read.
    EXPECT_TRUE(m_Player->m_ControlInput.jump);
    EXPECT_FALSE(AIPlayer::s_bLastTorchControl);
    // Let go: the frame goes on and ends with the controls cleared.
    gun.SetMode(AIWEAPMODE_NOOWNER);
    Frame([](ControlInput& in) { in.jump = true; });
    EXPECT_FALSE(m_Player->m_ControlInput.jump);
    m_Player->SetActiveWeapon(nullptr);
}

TEST_F(ProcessTest, ADeadPlayerLiesOnItsSideWithItsWeaponHiddenAndBothMetersEmpty) {
    m_Player->CreateHUD();
    ASSERT_NE(m_Player->m_pHealthMeter, nullptr);
    ASSERT_NE(m_Player->m_pShieldMeter, nullptr);
    AIWeapon carbine;
    carbine.SetRender(true);
    m_Player->SetActiveWeapon(&carbine);
    m_Player->SetPosition({3, 2, 1});
    m_Player->SetHealth(0.1f);
    Frame();
    EXPECT_TRUE(m_Player->m_pHealthMeter->GetFill()->flags & ScreenSprite::kFlashing);
    m_Player->SetMode(AIMODE_DEAD);
    Frame();
    const Matrix44& eye = m_Player->m_ViewMatrix;
    EXPECT_NEAR(eye.m[3][0], 3.0f, 1e-5f);
    EXPECT_NEAR(eye.m[3][1], 2.25f, 1e-5f);
    EXPECT_NEAR(eye.m[3][2], 1.0f, 1e-5f);
    // Rolled a quarter round: the eye's right points down.
    EXPECT_NEAR(eye.m[0][1], -1.0f, 1e-5f);
    EXPECT_FALSE(carbine.GetRenderInstance()->IsVisible());
    EXPECT_EQ(carbine.GetDesiredMode(), AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Player->m_pHealthMeter->GetFill()->scaleX, 0.0f);
    EXPECT_EQ(m_Player->m_pShieldMeter->GetFill()->scaleX, 0.0f);
    EXPECT_FALSE(m_Player->m_pHealthMeter->GetFill()->flags & ScreenSprite::kFlashing);
    m_Player->SetActiveWeapon(nullptr);
}

TEST_F(ProcessTest, LowHealthPulsesItsMeterAndLoopsItsWarningOnceARecentLossPulsesTheShield) {
    m_Player->CreateHUD();
    AudioPlayable* critical = m_Player->GetSoundEffect(PSFXT_HEALTHCRITICAL);
    ASSERT_NE(critical, nullptr);
    ScreenSprite* health = m_Player->m_pHealthMeter->GetFill();
    ScreenSprite* shield = m_Player->m_pShieldMeter->GetFill();

    m_Player->SetHealth(0.2f);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(health->flags & ScreenSprite::kFlashing);
    EXPECT_EQ(Plays(critical), 1);
    EXPECT_EQ(LastFlags(critical), 0x109u);
    EXPECT_FLOAT_EQ(health->scaleX, 0.2f);
    Quiet(critical)->status = 1;  // the loop sounds
    m_Player->SetHealth(1.0f);
    Frame();
    EXPECT_FALSE(health->flags & ScreenSprite::kFlashing);
    EXPECT_FALSE(m_Player->m_bCriticalHealthSound);

    // The shield meter pulses within the recharge delay of a loss, and stops after it.
    m_Player->m_ShieldDamageTime = float(m_Now);
    Frame();
    EXPECT_TRUE(shield->flags & ScreenSprite::kFlashing);
    Frame({}, float(AIPlayer::DamageTuning().rechargeDelay) + 0.1f);
    EXPECT_FALSE(shield->flags & ScreenSprite::kFlashing);
}

TEST_F(ProcessTest, TheHitEffectFadesOverASecondAndLeavesTheFinalList) {
    PostProcessEffectHit* effect = AIPlayer::GetHitEffect();
    ASSERT_NE(effect, nullptr);
    auto& final = PostProcessManager::Instance().GetList(PostProcessManager::kFinal);
    m_Player->ShowHitFromPosition({0, 1, 5});
    ASSERT_EQ(std::count(final.begin(), final.end(), effect), 1);
    PostProcessEffectHit::SetSplat(true);
    Frame({}, 0.5f);
    EXPECT_FLOAT_EQ(effect->GetTimeLeft(), 0.5f);
    EXPECT_FLOAT_EQ(PostProcessEffectHit::GetClassTimeLeft(), 0.5f);
    EXPECT_EQ(std::count(final.begin(), final.end(), effect), 1);
    Frame({}, 0.5f);
    EXPECT_EQ(m_Player->m_HitEffectTime, 0.0f);
    EXPECT_FALSE(PostProcessEffectHit::IsSplat());
    EXPECT_EQ(std::count(final.begin(), final.end(), effect), 0);
}

}  // namespace
}  // namespace player_test

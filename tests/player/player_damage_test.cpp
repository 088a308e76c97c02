// The player's damage: the shield in front of the health per damage type and toughness (the
// tuning's bad toughness taking nothing), the soldiers' harmless shots, the ducked blast, the
// kill, death onto the end screens, the side a hit comes from and the shared hit effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ai/AIAction.h"
#include "ai/RegisterManager.h"
#include "core/GameMode.h"
#include "particles/systems/ParticleSystemSimple3D.h"
#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"
#include "render/post/PostProcessDistortion.h"
#include "tests/ai/AITestEntity.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/world/world_support.h"
#include "ui/UIScreen.h"

namespace {

using namespace player_test;

// The damage tuning, the splat flag and the game mode are static state shared by every test in the
// program. The fixture therefore puts the tuning back to its defaults on both sides of a test and
// the other two afterwards, so a toughness or mode set by one test can't leak into the next.
class PlayerDamageTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        AIPlayer::DamageTuning() = PlayerDamageTuning();
    }
    void TearDown() override {
        AIPlayer::DamageTuning() = PlayerDamageTuning();
        PostProcessEffectHit::SetSplat(false);
        SetGameMode(GAMEMODE_CAMPAIGN);
        PlayerFixture::TearDown();
    }
    // Builds a hit with a single damage type set; a test that wants a second type writes it into
    // m_Intensity afterwards. The hit lies at z 5 and its source at z 10, so for a player facing
    // +z it comes from the front, which the hit effect test relies on.
    static DamageInfo Hit(int type, float intensity, Abstract* aggressor = nullptr, float damage = 1.0f) {
        DamageInfo d({0, 1, 5}, {0, 0, -1}, {0, 1, 10}, aggressor, damage);
        d.m_Intensity[type] = intensity;
        return d;
    }
};

TEST_F(PlayerDamageTest, TheShieldTakesEveryTypeWhileItHoldsAnyChargeThenTheHealthThreeTimesOver) {
    struct Case {
        const char* what;
        // A charge below the loss must stop at 0 without passing the rest on: 500 / 180 is a loss
        // of about 2.8 against a shield of 0.01, yet the health stays at 1.
        float shield;
        float duck;
        // Scales a blast by the crouch factor while the player is ducked: 36 × 0.25 / 180 takes
        // 0.05 of the shield. With a duck value of 0 the same factor is ignored and 36 / 180 takes
        // 0.2.
        float crouchFactor;
        float vulnerability;
        int type;
        // Divided by the toughness to give the loss, and tripled when it falls on the health:
        // sonic 9 takes 9 × 3 / 180 = 0.15, where the shield would lose 0.05.
        float intensity;
        int toughnessType;  // -1: the defaults
        float toughness;
        bool soldier;
        float shieldAfter;
        float healthAfter;
    } cases[] = {
        {"a large hit on a little shield stops it at 0", 0.01f, 0, 1, 1, DAMAGETYPE_BLAST, 500.0f, -1, 0, false, 0.0f, 1.0f},
        {"pierce-hard 1 on the shield", 1.0f, 0, 1, 1, DAMAGETYPE_PIERCEHARD, 1.0f, -1, 0, false, 1.0f - 1.0f / 180.0f, 1.0f},
        {"pierce-hard 1 on the health", 0.0f, 0, 1, 1, DAMAGETYPE_PIERCEHARD, 1.0f, -1, 0, false, 0.0f, 1.0f - 3.0f / 180.0f},
        {"sonic, the eleventh type", 0.0f, 0, 1, 1, 10, 9.0f, -1, 0, false, 0.0f, 1.0f - 27.0f / 180.0f},
        {"a ducked player's blast", 1.0f, 1, 0.25f, 1, DAMAGETYPE_BLAST, 36.0f, -1, 0, false, 0.95f, 1.0f},
        {"a standing player's blast is whole", 1.0f, 0, 0.25f, 1, DAMAGETYPE_BLAST, 36.0f, -1, 0, false, 0.8f, 1.0f},
        {"the vulnerability scales the shield", 1.0f, 0, 1, 0.5f, DAMAGETYPE_SLASH, 36.0f, -1, 0, false, 0.9f, 1.0f},
        {"no vulnerability, no loss", 1.0f, 0, 1, 0, DAMAGETYPE_SLASH, 36.0f, -1, 0, false, 1.0f, 1.0f},
        {"a soldier's bullets do nothing", 0.0f, 0, 1, 1, DAMAGETYPE_PIERCESOFT, 50.0f, -1, 0, true, 0.0f, 1.0f},
        {"a toughness of 0 takes nothing", 1.0f, 0, 1, 1, DAMAGETYPE_HEAT, 5.0f, DAMAGETYPE_HEAT, 0.0f, false, 1.0f, 1.0f},
        {"nor does a negative one heal", 0.0f, 0, 1, 1, DAMAGETYPE_HEAT, 5.0f, DAMAGETYPE_HEAT, -20.0f, false, 0.0f, 1.0f},
        {"the default light toughness takes nothing", 1.0f, 0, 1, 1, DAMAGETYPE_LIGHT, 5.0f, -1, 0, false, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        AIPlayer* player = MakePlayer("Oslet_Varran");
        ASSERT_NE(player, nullptr);
        // The player remembers its last aggressor, so this entity has to outlive it. It does: the
        // player is deleted at the end of the body, before the entity goes out of scope.
        AITestEntity soldier(AITYPEID_HUMAN);
        // Starts again from the defaults for each row. Otherwise the heat toughness of 0 or -20
        // from one row, or its crouch factor, would still hold in the following ones.
        AIPlayer::DamageTuning() = PlayerDamageTuning();
        AIPlayer::DamageTuning().crouchBlast = c.crouchFactor;
        if (c.toughnessType >= 0) {
            // Both tables get the value, so the row means the same whether its shield or its
            // health takes the hit.
            AIPlayer::DamageTuning().shieldToughness[size_t(c.toughnessType)] = c.toughness;
            AIPlayer::DamageTuning().healthToughness[size_t(c.toughnessType)] = c.toughness;
        }
        player->m_ShieldVal = c.shield;
        player->m_DuckVal = c.duck;
        player->SetVulnerability(c.vulnerability);
        DamageInfo d = Hit(c.type, c.intensity, c.soldier ? &soldier : nullptr);
        player->ApplyDamage(d);
        EXPECT_NEAR(player->m_ShieldVal, c.shieldAfter, 1e-6f) << c.what;
        EXPECT_NEAR(player->GetHealth(), c.healthAfter, 1e-6f) << c.what;
        delete player;
        // Empties the fixture's list along with the delete, so no pointer to a dead player stays
        // in it.
        m_Players.clear();
    }
}

// The player keeps the last aggressor it found between hits: what is made at the address of a
// soldier that died (no entity at all) hits as what it is, not as the soldier.
TEST_F(PlayerDamageTest, AHitFromWhatWasMadeWhereADeadSoldierStoodIsNoSoldiersShot) {
    AIPlayer* player = MakePlayer("Oslet_Varran");
    ASSERT_NE(player, nullptr);
    player->m_ShieldVal = 0.0f;
    // The block has to hold either object, because both are built in it one after the other. Two
    // ordinary allocations might not land on the same address, and then the remembered pointer
    // would never be put to the test.
    constexpr size_t kSize = std::max(sizeof(AITestEntity), sizeof(WorldObject));
    void* block = GameObject::operator new(kSize);
    // The global placement form is spelled out because an operator new declared in a class hides
    // it from an unqualified new expression.
    auto* soldier = ::new (block) AITestEntity(AITYPEID_HUMAN);
    DamageInfo shot = Hit(DAMAGETYPE_PIERCESOFT, 50.0f, soldier);
    player->ApplyDamage(shot);
    EXPECT_EQ(player->GetHealth(), 1.0f);  // a soldier's bullets do nothing
    // Ends the soldier's life but keeps its memory, so the next object can take over the address
    // the player still remembers.
    soldier->~AITestEntity();

    auto* stone = ::new (block) WorldObject;
    // Two different base layouts could shift the pointers apart. If the addresses differed, the
    // rest of the test would pass without showing anything.
    ASSERT_EQ(static_cast<void*>(stone), static_cast<void*>(soldier));
    DamageInfo thrown = Hit(DAMAGETYPE_PIERCESOFT, 50.0f, stone);
    player->ApplyDamage(thrown);
    EXPECT_LT(player->GetHealth(), 1.0f);
    stone->~WorldObject();
    // Memory from the class's operator new goes back through the matching operator delete, with
    // the same size and after the destructor, since placement new leaves both steps to the caller.
    GameObject::operator delete(block, kSize);
}

TEST_F(PlayerDamageTest, BulletsOfBothKindsGoTogetherToWhereTheFirstWentAndALossRestartsTheRechargeClock) {
    AIPlayer* player = MakePlayer("Oslet_Varran");
    // Little enough that the soft part alone empties it. If the choice between shield and health
    // were made again for the hard part, the health would lose 18 × 3 / 180 = 0.3 and the check
    // below would fail.
    player->m_ShieldVal = 0.001f;
    m_Clock.Reset(12.5);
    DamageInfo d = Hit(DAMAGETYPE_PIERCESOFT, 18.0f);
    d.m_Intensity[DAMAGETYPE_PIERCEHARD] = 18.0f;
    player->ApplyDamage(d);
    // The soft part emptied the shield; the hard part still went to the shield, not the health.
    EXPECT_EQ(player->m_ShieldVal, 0.0f);
    EXPECT_FLOAT_EQ(player->GetHealth(), 1.0f);
    EXPECT_FLOAT_EQ(player->m_ShieldDamageTime, 12.5f);
}

// The register's result flags, all set before the death: a death that clears the result leaves
// the mode's success flag and the failure unset (1), one that does not leaves them set (0).
void SetResultFlags() {
    RegisterManager* results = RegisterManager::Instance();
    results->SetCampaignWon(true);
    results->SetModeWon(true);
    results->SetFailed(true);
}
// Picks the success flag by mode: level attack has its own, and the other modes are judged by the
// campaign's. The result is 1 when both that flag and the failure are gone; if just one of them
// was cleared it is 0.
int ResultCleared(int mode) {
    const RegisterManager* results = RegisterManager::Instance();
    const bool won = mode == GAMEMODE_LEVELATTACK ? results->GetModeWon() : results->GetCampaignWon();
    return !won && !results->GetFailed() ? 1 : 0;
}

TEST_F(PlayerDamageTest, KillAlwaysKillsAndACampaignDeathOpensTheMissionEndOnceUnlessAScreenShows) {
    struct Case {
        eGameMode mode;
        bool screenShowing;
        int clears;
        // The screen expected to be current after the death. 0 stands for none, as in multiplayer,
        // while a pause screen that was already showing must stay.
        int screen;
    } cases[] = {
        {GAMEMODE_CAMPAIGN, false, 1, UIManager::kMissionEndScreen},
        {GAMEMODE_LEVELATTACK, false, 1, UIManager::kLevelAttackScoreScreen},
        {GAMEMODE_MULTIPLAYER, false, 0, 0},
        {GAMEMODE_CAMPAIGN, true, 0, UIManager::kPauseScreen},
        {GAMEMODE_LEVELATTACK, true, 0, UIManager::kPauseScreen},
    };
    for (const Case& c : cases) {
        // A fresh manager for each row, so the end screen opened by the previous death doesn't
        // count as a screen already showing in this one.
        UIManager::DestroyInstance();
        SetGameMode(c.mode);
        SetResultFlags();
        UIManager& ui = UIManager::Instance();
        for (int id : {UIManager::kPauseScreen, UIManager::kLevelAttackScoreScreen, UIManager::kMissionEndScreen})
            ui.AddScreen(std::make_unique<UIScreen>(id));
        // The pause screen has to be current before the player dies, as the death looks at what is
        // showing. That is why an update follows the request here, before the player is even made.
        if (c.screenShowing) {
            ui.ShowScreen(UIManager::kPauseScreen);
            ui.Update(0.0f);
        }
        AIPlayer* player = MakePlayer("Tamsin_Orrow");
        player->Kill();
        EXPECT_EQ(player->m_ShieldVal, 0.0f) << c.mode;
        EXPECT_EQ(player->GetHealth(), 0.0f) << c.mode;
        EXPECT_EQ(player->GetMode(), AIMODE_DEAD) << c.mode;
        // An update of no length lets a screen requested by the death become current before its id
        // is read.
        ui.Update(0.0f);
        EXPECT_EQ(ResultCleared(c.mode), c.clears) << c.mode;
        EXPECT_EQ(ui.GetCurrentScreenId(), c.screen) << c.mode;
        // Dead, the player takes nothing more and opens nothing again.
        SetResultFlags();
        player->Kill();
        DamageInfo d = Hit(DAMAGETYPE_BLAST, 100.0f);
        player->ApplyDamage(d);
        // The flags were set again after the first death, so a second run of the death handling
        // would clear them and give 1 here in the rows that clear.
        EXPECT_EQ(ResultCleared(c.mode), 0) << c.mode;
        delete player;
        m_Players.clear();
    }
}

TEST_F(PlayerDamageTest, AScriptsKickLowersTheShieldByItsForceOverTheToughnessAndTheThirdKills) {
    AIPlayer* player = MakePlayer("Oslet_Varran");
    Load(ScriptObject("AIA_PhysicsKicker", "Kick_Oslet",
                      "\tTarget: { \"Oslet_Varran\" }\n\tForce: { \"150\" }\n\tOffset:\n\t{\n\t\tx: { \"0\" }\n"
                      "\t\ty: { \"1\" }\n\t\tz: { \"-2\" }\n\t}\n"));
    auto* kick = Find<AIAction>("Kick_Oslet");
    ASSERT_NE(kick, nullptr);
    // The first kick takes 150 / 180 = 0.83 and leaves a shield of 0.17. The second asks for more
    // than that and stops at 0 with the health whole. The third meets no shield and asks 150 × 3 /
    // 180 = 2.5 of the health, which ends at 0.
    kick->Run(nullptr);
    EXPECT_NEAR(player->m_ShieldVal, 1.0f - 150.0f / 180.0f, 1e-6f);
    EXPECT_FLOAT_EQ(player->GetHealth(), 1.0f);
    kick->Run(nullptr);
    EXPECT_EQ(player->m_ShieldVal, 0.0f);
    EXPECT_FLOAT_EQ(player->GetHealth(), 1.0f);
    kick->Run(nullptr);
    EXPECT_EQ(player->GetHealth(), 0.0f);
    EXPECT_EQ(player->GetMode(), AIMODE_DEAD);
    delete kick;
}

TEST_F(PlayerDamageTest, AHitComesFromTheSideOfTheSmallestAngleATieKeepingTheLowerIndex) {
    // Turned a quarter to the right: forward is +x, right is -z.
    Matrix44 world = MatrixIdentity();
    // Row 0 of the matrix is the right axis and row 2 the forward axis, so these four values alone
    // make the quarter turn.
    world.m[0][0] = 0, world.m[0][2] = -1;
    world.m[2][0] = 1, world.m[2][2] = 0;
    const struct {
        // Points from the player towards where the hit came from, so +x, the forward axis here,
        // gives side 0. It needn't have unit length: {3, 0.1, 0} still picks the front.
        Vec3 incoming;
        // With 4 the choice is among front, right, back and left, numbered 0 to 3. With 6, up and
        // down join as 4 and 5, so a hit from straight above gives 4 instead of falling back to 0.
        int axes;
        int side;
    } cases[] = {
        {{1, 0, 0}, 4, 0},   {{0, 0, -1}, 4, 1}, {{-1, 0, 0}, 4, 2}, {{0, 0, 1}, 4, 3},
        {{1, 0, -1}, 4, 0},  // between front and right
        {{-1, 0, 1}, 4, 2},  // between back and left
        {{0, 1, 0}, 4, 0},   // square to all four
        {{0, 1, 0}, 6, 4},   {{0, -1, 0}, 6, 5}, {{0.2f, -1, 0}, 6, 5}, {{3, 0.1f, 0}, 6, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIPlayer::ChooseHitSide(world, c.incoming, c.axes), c.side)
            << c.incoming.x << "," << c.incoming.y << "," << c.incoming.z << " of " << c.axes;
}

TEST_F(PlayerDamageTest, TheHitEffectJoinsTheFinalListOnceInTheShieldsColourAndOnlyWithPostProcessing) {
    Effects();
    AIPlayer* player = MakePlayer("Oslet_Varran");
    PostProcessEffectHit* effect = AIPlayer::GetHitEffect();
    ASSERT_NE(effect, nullptr);
    // Counts entries instead of looking for one, so a second hit that added the effect again would
    // show as 2. The captured pointer is compared but never followed, which lets the last check
    // run after the effect is gone.
    const auto inFinal = [effect] {
        const auto& list = PostProcessManager::Instance().GetList(PostProcessManager::kFinal);
        return std::count(list.begin(), list.end(), effect);
    };
    for (int hit = 0; hit < 2; ++hit) {
        DamageInfo d = Hit(DAMAGETYPE_PIERCESOFT, 1.0f);
        player->ApplyDamage(d);
    }
    EXPECT_EQ(inFinal(), 1);
    EXPECT_FLOAT_EQ(player->m_HitEffectTime, 1.0f);
    // From the front: the aggressor stands further along +z than the hit.
    EXPECT_EQ(player->m_HitEffectSide, 0);

    // Another player without post-processing: the time runs, nothing joins, no side is set.
    PlayerHooks hooks;
    // A setting of 0 turns post-processing off for the second player. The entry made by the first
    // player's hits stays, so the count below is still 1, not 0.
    hooks.postProcessingSetting = [] { return 0; };
    SetPlayerHooks(hooks);
    AIPlayer* second = MakePlayer("Brin_Halloway");
    EXPECT_EQ(AIPlayer::GetHitEffect(), effect);
    DamageInfo d = Hit(DAMAGETYPE_PUNCH, 1.0f);
    second->ApplyDamage(d);
    EXPECT_FLOAT_EQ(second->m_HitEffectTime, 1.0f);
    // -1 means that no side has been chosen.
    EXPECT_EQ(second->m_HitEffectSide, -1);
    EXPECT_EQ(inFinal(), 1);
    // The shared effect goes with the last player.
    delete player;
    EXPECT_EQ(AIPlayer::GetHitEffect(), effect);
    delete second;
    m_Players.clear();
    EXPECT_EQ(AIPlayer::GetHitEffect(), nullptr);
    EXPECT_EQ(inFinal(), 0);
}

TEST_F(PlayerDamageTest, AFlashBehindAWallDoesNothingAnUnblockedOneAtTheDefaultToughnessOnlyFlashes) {
    Effects();
    AIPlayer* player = MakeHearingPlayer("Oslet_Varran");
    player->SetPosition({0, 0, 0});
    AITestEntity glower(AITYPEID_BUGSENTINEL);
    // Box and matrix agree on a centre at (0, 1, 10), so whichever of the two the sight test uses,
    // the line from the player at the origin passes through the wall at z 4 to 5.
    glower.GetWorldBox().Set({-0.5f, 0.5f, 9.5f}, {0.5f, 1.5f, 10.5f});
    glower.SetMatrixPosition({0, 1, 10});
    auto* wall = new world_test::Block(world_test::Box({-5, -5, 4}, {5, 5, 5}));
    wall->UpdateContext();
    DamageInfo d = Hit(DAMAGETYPE_LIGHT, 1.0f, &glower);
    player->ApplyDamage(d);
    EXPECT_EQ(player->GetFlashCount(), 0);
    EXPECT_EQ(Plays(player->GetDamageSoundPlayable(DAMAGETYPE_LIGHT)), 0);

    // Moves the wall behind the glower, to z 40. The same hit is then applied again, so the wall's
    // place is the one thing that changed between the two results.
    wall->MoveTo(world_test::Box({-5, -5, 40}, {5, 5, 41}));
    player->ApplyDamage(d);
    EXPECT_EQ(player->GetFlashCount(), 1);
    EXPECT_EQ(Plays(player->GetDamageSoundPlayable(DAMAGETYPE_LIGHT)), 1);
    EXPECT_FLOAT_EQ(player->m_ShieldVal, 1.0f);
    EXPECT_FLOAT_EQ(player->GetHealth(), 1.0f);
    delete wall;
}

// The flash over the view: an overlay of each of the flash's two looks, owned by the player, their
// alpha the opacity (the looks' colours kept otherwise) and their fade starting there, lent the
// camera's matrix; the one quad of each covers the view one unit before the eye, wherever the
// camera goes. A look the installation lacks makes no overlay.
TEST_F(PlayerDamageTest, AFlashLaysAnOverlayOfEachLookBeforeTheCameraAtItsOpacity) {
    // Gathers the overlays in the order of the object list. The checks below depend on that order:
    // the first must be the plain flash and the second the distortion.
    const auto flashes = [this] {
        std::vector<ParticleSystemSimple3D*> out;
        for (GameObject* object : m_Objects)
            if (auto* system = dynamic_cast<ParticleSystemSimple3D*>(object)) out.push_back(system);
        return out;
    };
    RenCamera camera;
    camera.MakeCurrent();
    // Places the camera by inverting a world matrix into its view. The world matrix is returned
    // because the expected corners are worked out from its axes.
    const auto look = [&camera](const Vec3& eye, float heading) {
        Matrix44 world = MatrixRotationYawPitchRoll(heading, 0.0f, 0.0f);
        world.m[3][0] = eye.x;
        world.m[3][1] = eye.y;
        world.m[3][2] = eye.z;
        Matrix44 view;
        MatrixInverse(view, nullptr, world);
        camera.SetView(view);
        return world;
    };
    look({4, 1.6f, -2}, 0.7f);
    AIPlayer* player = MakePlayer("Oslet_Varran");
    player->SpawnFlashParticles(0.5f);
    EXPECT_TRUE(flashes().empty()) << "no looks, no overlays";

    Load(ScriptObject("ResourceParticleSimple3D", "Simple3DResource_SentinelFlash",
                      "\tAlignToScreen: { \"0\" }\n\tLifeTime: { \"0.3\" }\n\tColour: { \"4291620607\" }\n"));
    Load(ScriptObject("ResourceParticleSimple3D", "Simple3DResource_SentinelFlashDistort",
                      "\tAlignToScreen: { \"0\" }\n\tLifeTime: { \"0.4\" }\n"));
    player->SpawnFlashParticles(0.5f);
    const std::vector<ParticleSystemSimple3D*> made = flashes();
    ASSERT_EQ(made.size(), 2u);
    // The looks' colours without their alpha. The first comes from the loaded Colour; the second
    // look sets none and is white.
    const uint32_t own[] = {0x00CCEEFFu, 0x00FFFFFFu};
    for (size_t i = 0; i < 2; ++i) {
        ParticleSystemSimple3D& flash = *made[i];
        ASSERT_NE(flash.GetResource(), nullptr);
        EXPECT_EQ(flash.GetResource()->GetName(), i == 0 ? "Simple3DResource_SentinelFlash"
                                                         : "Simple3DResource_SentinelFlashDistort");
        EXPECT_DOUBLE_EQ(flash.GetTimeActive(), 5.0);
        // The alpha byte is the opacity of strength 0.5: 0.5² × 255 = 63.75, cut to 63.
        for (uint32_t colour : flash.m_QuadColours) EXPECT_EQ(colour, (63u << 24) | own[i]) << i;
        EXPECT_FLOAT_EQ(flash.m_AlphaScale, 63.0f);
        EXPECT_EQ(flash.GetAttachmentSlot(0), ParticleSystemSimple3D::GetCameraMatrix());
        ASSERT_EQ(flash.GetQuads().size(), 1u);
        EXPECT_EQ(flash.GetQuads()[0].slot, 0);
    }
    // The first pose is the one the flash was made under. The second moves and turns the camera
    // without making the overlays again, so the quad can match only if it follows the lent matrix.
    for (const auto& [eye, heading] : {std::pair{Vec3{4, 1.6f, -2}, 0.7f}, std::pair{Vec3{-3, 0.5f, 8}, 2.9f}}) {
        const Matrix44 world = look(eye, heading);
        const Vec3 right{world.m[0][0], world.m[0][1], world.m[0][2]}, up{world.m[1][0], world.m[1][1], world.m[1][2]},
            forward{world.m[2][0], world.m[2][1], world.m[2][2]};
        // Each pose advances the flash by 0.075 s, together half of its 0.3 s life. Another pose
        // or a different step would change the colour expected after the loop.
        made[0]->Simulate(m_Clock.GetGameTime(), 0.075f);
        const auto& corners = made[0]->GetQuads()[0].particle.Corners();
        // The corners run right-up, left-up, right-down, left-down, 1.2 to either side of a point
        // one unit ahead of the eye.
        const Vec3 expected[4] = {eye + forward + right * 1.2f + up * 1.2f, eye + forward - right * 1.2f + up * 1.2f,
                                  eye + forward + right * 1.2f - up * 1.2f, eye + forward - right * 1.2f - up * 1.2f};
        for (size_t c = 0; c < 4; ++c) {
            EXPECT_NEAR(corners[c].x, expected[c].x, 1e-4f) << c;
            EXPECT_NEAR(corners[c].y, expected[c].y, 1e-4f) << c;
            EXPECT_NEAR(corners[c].z, expected[c].z, 1e-4f) << c;
        }
    }
    // Half its life gone: half its opacity left.
    EXPECT_EQ(made[0]->GetQuads()[0].particle.m_Colour, (31u << 24) | own[0]);
}

TEST(PlayerFlashTest, TheStrengthFadesBetweenFallOffAndCutOffAndTheOpacityIsTheSquaredStrength) {
    const struct {
        // Half way means (50 - 20) / (80 - 20) = 0.5. When the cut-off is equal to or below the
        // fall-off, that division would have a span of 0 or less, so the distance is left out and
        // the strength stays 1.
        float facing, distance, falloff, cutoff, strength;
    } cases[] = {
        {1.0f, 10.0f, 20.0f, 80.0f, 1.0f},          // inside the fall-off
        {1.0f, 50.0f, 20.0f, 80.0f, 0.75f},         // half way: 1 - 0.5²
        {0.5f, 100.0f, 20.0f, 80.0f, 0.5f},         // beyond the cut-off the facing stays
        {-0.3f, 10.0f, 20.0f, 80.0f, 0.0f},         // looking away
        {1.0f, 50.0f, 20.0f, 20.0f, 1.0f},          // no span to fade over: no fall-off
        {1.0f, 50.0f, 30.0f, 10.0f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AIPlayer::FlashStrength(c.facing, c.distance, c.falloff, c.cutoff), c.strength, 1e-6f)
            << c.distance << " " << c.falloff << " " << c.cutoff;
    const struct {
        float strength;
        int opacity;
    } opacities[] = {{0.5f, 63}, {1.0f, 255}, {0.0f, 0}, {1.7f, 255}, {-2.0f, 0}};
    for (const auto& o : opacities) EXPECT_EQ(int(AIPlayer::FlashOpacity(o.strength)), o.opacity) << o.strength;
}

}  // namespace

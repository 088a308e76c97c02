// The missile launcher and its guided missile: the launch phase (slow, straight, the nose
// rising), a hit in the first update, the turn limit, the flight onto the launcher's aim line,
// one let go flying on and one never guided returning to its launch line, the two blasts and
// the end; the launcher's stance toggled by the second fire, one missile at a time, a reload
// asked in the stance, the zoom, a soldier's spending, the refill, and a launcher gone while
// its missile flies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/Builder.h"
#include "models/animation/Animation.h"
#include "particles/effects/ResourceObjectSFXMissile.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "player/weapons/AIMissileMissile.h"
#include "player/weapons/AIWeaponMissile.h"
#include "tests/player/weapons/RocketTestSupport.h"
#include "world/DamageInfo.h"

namespace {

using world_test::Box;

// A sixteenth of a second is exact in binary, so summed frames do not drift and the animation
// lengths below are whole frames: 0.25 s is 4, 0.5 s is 8 and 1 s is 16.
constexpr double kStep = 0.0625;

// The tuning and the launcher's animation lists belong to the classes, not to one object, so
// whatever SetUp changes there must be undone in TearDown or it would leak into later tests.
class MissileTest : public RocketTest {
protected:
    void SetUp() override {
        RocketTest::SetUp();
        AIMissileMissile::AddClassUser();
        // Saved before the defaults replace it, so that the expectations rest on a default
        // MissileTuning, whatever was set before.
        m_Saved = AIMissileMissile::GetTuning();
        AIMissileMissile::SetTuning(MissileTuning{});
        AIWeaponClassData& data = AIWeaponMissile::SharedClassData();
        for (auto& list : data.anims) list.clear();
        const std::pair<eAIWeaponAnimSet, float> lengths[] = {{AIWAS_INHAND, 1.0f}, {AIWAS_FIRE1, 0.25f},
                                                             {AIWAS_FIRE2, 0.25f}, {AIWAS_MODE12, 0.5f},
                                                             {AIWAS_INHAND2, 1.0f}, {AIWAS_MODE21, 0.5f},
                                                             {AIWAS_RELOAD, 1.0f}};
        for (auto [set, length] : lengths) {
            auto anim = std::make_unique<Animation>();
            anim->SetLength(length);
            // The class data keeps only a raw pointer; m_Anims owns the animation. The lists must
            // therefore be emptied before the fixture is destroyed.
            data.anims[set].push_back(anim.get());
            m_Anims.push_back(std::move(anim));
        }
        data.setsBound = true;
        m_Holder = Stand(new TestPlayer, {0, 10, -2});
        m_Launcher = new AIWeaponMissile;
        m_Launcher->SetPosition({0, 10, 0});
    }
    void TearDown() override {
        // The launcher goes first, while the world and its class data still stand. Deleting null
        // does nothing, so a test may have deleted the launcher itself, provided it cleared the
        // pointer.
        delete m_Launcher;
        AIWeaponClassData& data = AIWeaponMissile::SharedClassData();
        for (auto& list : data.anims) list.clear();
        data.setsBound = false;
        RocketTest::TearDown();
        AIMissileMissile::SetTuning(m_Saved);
        AIMissileMissile::RemoveClassUser();
    }
    // Puts the launcher straight in hand, so a test need not run through a pick-up first. The
    // holder's own flag and the one given to SetOwner must agree.
    void Hold(bool player = false) {
        m_Holder->playerHeld = player;
        m_Launcher->SetOwner(m_Holder, player);
        m_Launcher->SetMode(AIWEAPMODE_INHAND);
        m_Launcher->SetModeTimes(0.0, 0.0);
        m_Launcher->SetActive(true);
    }
    // Frames of the launcher (and of every missile) asking for the mode.
    void Run(double seconds, eAIWeapMode desired) {
        // Adding a half rounds to the nearest frame: 0.5 s gives 8 frames and kStep gives exactly
        // one.
        const int frames = int(seconds / kStep + 0.5);
        for (int i = 0; i < frames; ++i) {
            Step(kStep);
            m_Launcher->SetDesiredMode(desired);
            m_Launcher->Process();
            // The list is gathered after the launcher has run, so a missile fired in this frame
            // also flies in it. It is a copy, which lets m_Objects change while the missiles are
            // processed.
            for (AIMissileMissile* missile : Missiles())
                if (missile->IsActive()) missile->Process();
        }
    }
    std::vector<AIMissileMissile*> Missiles() {
        std::vector<AIMissileMissile*> missiles;
        for (GameObject* object : m_Objects)
            if (auto* missile = dynamic_cast<AIMissileMissile*>(object)) missiles.push_back(missile);
        return missiles;
    }
    // Launches a missile without a launcher: it is unguided until SetWeapon is called, and its
    // owner may be null.
    AIMissileMissile* Fire(const Vec3& at, const Vec3& direction, AIEntity* owner = nullptr) {
        auto* missile = new AIMissileMissile;
        missile->Launch(at, direction, owner);
        return missile;
    }
    // Moves only the given missile. The launcher is not processed, so its matrix stays as the test
    // set it.
    void Fly(AIMissileMissile* missile, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Step(kStep);
            missile->Process();
        }
    }
    MissileTuning m_Saved;
    std::vector<std::unique_ptr<Animation>> m_Anims;
    TestPlayer* m_Holder = nullptr;
    AIWeaponMissile* m_Launcher = nullptr;
};

TEST_F(MissileTest, InTheLaunchPhaseItMovesSlowlyAlongTheLaunchAndOnlyItsNoseRises) {
    const MissileTuning& t = AIMissileMissile::GetTuning();
    AIMissileMissile* missile = Fire({0, 10, 0}, {0, 0, 1});
    // Seven frames, up to 0.4375 s, stay within the launch phase.
    for (int frame = 1; frame < 8; ++frame) {
        Fly(missile);
        const float time = float(kStep) * float(frame);
        EXPECT_NEAR(missile->GetPosition().z, t.launchSpeed * time, 1e-4f) << frame;
        EXPECT_NEAR(missile->GetPosition().y, 10.0f, 1e-5f);
        const Vec3 f = missile->GetForward();
        // It is the slope of the nose that grows evenly with time, not its angle. Halfway the
        // slope is 0.414 / 2 = 0.207, which is 11.7 degrees and not 11.25.
        EXPECT_NEAR(std::atan2(f.y, f.z), std::atan(t.tanPitchingAngle / t.launchingTime * time), 1e-4f);
    }
    // The phase over, the nose has risen by the whole angle (22.5 degrees).
    EXPECT_NEAR(std::atan(t.tanPitchingAngle), 22.5f * MissileTuning::kDegreesToRadians, 1e-4f);
}

TEST_F(MissileTest, AHitInTheFirstUpdateExplodesAtTheContactPushedOutByTheNormal) {
    Place(Box({-5, 5, 0.2f}, {5, 15, 3}));
    AIMissileMissile* missile = Fire({0, 10, 0}, {0, 0, 1});
    // Kept only as a key for the registry lookup at the end. By then the missile has been deleted
    // and must not be read through.
    const void* address = missile;
    Fly(missile);
    ASSERT_TRUE(missile->HasExploded());
    // The wall's face is at z 0.2 and its normal points back along -z, so one unit outwards gives
    // -0.8, behind the point of launch.
    EXPECT_NEAR(missile->GetPosition().z, 0.2f - 1.0f, 1e-4f);
    // Two staged blasts where it was; without an explosion sound it goes at once.
    int blasts = 0;
    for (GameObject* object : m_Objects) blasts += dynamic_cast<ParticleSystemNuclearBlast*>(object) ? 1 : 0;
    EXPECT_EQ(blasts, 2);
    EXPECT_FALSE(missile->IsWaitingForSound());
    // The missile is removed by a queued event and not inside Process, which is why its state
    // could still be read above.
    RunEvents();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(address), nullptr);
}

TEST_F(MissileTest, TheMainBlastAndThePiercingCoreStrikeWhatIsNear) {
    // The missile ends a metre off the wall it meets: a crate there takes both blasts.
    Place(Box({-5, 5, 0.2f}, {5, 15, 3}));
    // The crate surrounds the burst point (0, 10, -0.8) yet lies behind the launch point, so the
    // missile does not run into it on its way to the wall.
    auto* crate = Place(Box({-0.2f, 9.8f, -1.0f}, {0.2f, 10.2f, -0.6f}));
    AIMissileMissile* missile = Fire({0, 10, 0}, {0, 0, 1}, m_Holder);
    Fly(missile);
    ASSERT_TRUE(missile->HasExploded());
    // One record for each blast, the main one first; the indices below depend on that order.
    ASSERT_EQ(crate->m_Damage.size(), 2u);
    const DamageInfo& main = crate->m_Damage[0];
    const DamageInfo& core = crate->m_Damage[1];
    EXPECT_FLOAT_EQ(main.m_Intensity[DAMAGETYPE_BLAST], 100.0f);
    EXPECT_FLOAT_EQ(main.m_Intensity[DAMAGETYPE_HEAT], 100.0f);
    EXPECT_FLOAT_EQ(core.m_Intensity[DAMAGETYPE_PIERCEHARD], 5000.0f);
    EXPECT_FLOAT_EQ(core.m_Intensity[DAMAGETYPE_BLAST], 0.0f);
    EXPECT_EQ(core.m_pAggressor, m_Holder);
}

TEST_F(MissileTest, GuidedItTurnsOntoTheLaunchersLineNoFasterThanItsRate) {
    const MissileTuning& t = AIMissileMissile::GetTuning();
    // The launcher looks along x from beside the missile's path.
    Matrix44 aim = MatrixIdentity();
    // The rows are the axes: the side axis becomes -z and the forward axis x, with y unchanged, so
    // the frame stays a proper rotation. The last row holds the position.
    aim.m[0][0] = 0, aim.m[0][2] = -1;
    aim.m[2][0] = 1, aim.m[2][2] = 0;
    aim.m[3][1] = 10;
    m_Launcher->SetMatrix(aim);
    AIMissileMissile* missile = Fire({0, 10, 0}, {0, 0, 1});
    missile->SetWeapon(m_Launcher);
    Fly(missile, 8);  // past the launch phase
    float turned = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const Vec3 before = missile->GetForward();
        Fly(missile);
        // The distance between two unit headings is never more than the angle between them in
        // radians, so it can be held against the turn rate times the step.
        const float change = Vec3Length(missile->GetForward() - before);
        EXPECT_LE(change, t.turnRate * float(kStep) + 1e-5f) << frame;
        turned += change;
    }
    // A heading with x above 0.5 has swung more than 30 degrees away from its launch along z.
    EXPECT_GT(missile->GetForward().x, 0.5f) << "bent towards the new line";
    EXPECT_GT(turned, 0.5f);
}

// Both missiles end up with no weapon, yet behave differently: what counts is whether one was ever
// set. A missile let go keeps the heading it had at that moment, while one never guided steers
// back.
TEST_F(MissileTest, LetGoItFliesOnAlongItsHeadingAndNeverGuidedItReturnsToItsLaunchLine) {
    AIMissileMissile* released = Fire({0, 10, 0}, {0, 0, 1});
    released->SetWeapon(m_Launcher);
    Fly(released, 10);
    released->SetWeapon(nullptr);
    const Vec3 heading = released->GetForward();
    Fly(released, 10);
    EXPECT_NEAR(Vec3Length(released->GetForward() - heading), 0.0f, 1e-4f);

    // Never guided: the nose has risen in the launch phase and comes back down to the line.
    AIMissileMissile* free = Fire({0, 20, 0}, {0, 0, 1});
    Fly(free, 8);
    const float risen = free->GetForward().y;
    // The full rise of 22.5 degrees gives a y of sin 22.5 = 0.38, so 0.3 shows that the nose did
    // rise before its return is tested.
    EXPECT_GT(risen, 0.3f);
    Fly(free, 40);
    EXPECT_LT(free->GetForward().y, risen - 0.2f);
}

TEST_F(MissileTest, AVerticalLaunchKeepsAFrameOfNumbers) {
    // Straight up and straight down are parallel to the world's up axis. A side axis made by
    // crossing the two would have no length, and normalising it would fill the matrix with NaN.
    for (const Vec3 up : {Vec3{0, 1, 0}, Vec3{0, -1, 0}}) {
        // Twelve frames cover the launch phase and some of the steering after it.
        AIMissileMissile* missile = Fire({0, 50, 0}, up);
        Fly(missile, 12);
        const Matrix44& m = missile->GetMatrix();
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) ASSERT_TRUE(std::isfinite(m.m[r][k]));
    }
}

TEST_F(MissileTest, TheStanceTogglesOnTheSecondFireAndGuidesOneMissileAtATime) {
    ASSERT_NE(BuilderRegistry::Instance().FindByType<AIWeaponMissile>(), nullptr);
    EXPECT_EQ(m_Launcher->GetWeaponType(), AIWT_MISSILE_LAUNCHER);
    EXPECT_EQ(m_Launcher->GetMissiles(), 2);
    Hold(true);
    Run(kStep, AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Launcher->GetMode(), AIWEAPMODE_MODE12);
    // Eight frames, the whole length of the Mode12 animation, after which the stance is reached.
    Run(0.5, AIWEAPMODE_INHAND2);
    ASSERT_EQ(m_Launcher->GetMode(), AIWEAPMODE_INHAND2);
    ViewZoomRecord zoom;
    m_Launcher->GetViewZoom(zoom, false);
    EXPECT_FLOAT_EQ(zoom.factor, 1.5f) << "the whole zoom at the end of Mode12";
    // Fired in the stance: guided, one at a time.
    Run(kStep, AIWEAPMODE_FIRE1);
    AIMissileMissile* guided = m_Launcher->GetCurrentMissile();
    ASSERT_NE(guided, nullptr);
    EXPECT_EQ(guided->GetWeapon(), m_Launcher);
    EXPECT_EQ(m_Launcher->GetMissiles(), 1);
    // Sixteen frames of held fire outlast the 0.25 s shot four times over. The wish is refused
    // because a missile is being guided, not for want of ammunition, so no dry click is counted.
    Run(1.0, AIWEAPMODE_FIRE1);
    EXPECT_EQ(Missiles().size(), 1u) << "no second while one flies";
    EXPECT_EQ(m_Launcher->GetDryClicks(), 0u);
    // Asking again lowers it; the missile flies on unguided.
    Run(kStep, AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Launcher->GetMode(), AIWEAPMODE_MODE21);
    EXPECT_EQ(m_Launcher->GetCurrentMissile(), nullptr);
    EXPECT_EQ(guided->GetWeapon(), nullptr);
    // From the hip the next one leaves at once, unguided.
    Run(0.5, AIWEAPMODE_INHAND);
    Run(kStep, AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Launcher->GetMissiles(), 0);
    // The first missile is still flying. Since it is no longer guided it does not hold back this
    // shot, and the new one does not become the current missile.
    EXPECT_EQ(Missiles().size(), 2u);
    EXPECT_EQ(m_Launcher->GetCurrentMissile(), nullptr);
}

TEST_F(MissileTest, AReloadAskedInTheStanceLowersFirstThenReloadsInHand) {
    m_Holder->reserve[AIAT_MISSILE] = 5;
    m_Launcher->SetMissiles(0);
    Hold();
    Run(kStep, AIWEAPMODE_FIRE2);
    Run(0.5, AIWEAPMODE_INHAND2);
    ASSERT_EQ(m_Launcher->GetMode(), AIWEAPMODE_INHAND2);
    // The reload is asked for in a single frame. The later frames ask only for the in-hand mode,
    // so it is the pending flag that carries the request through the lowering.
    Run(kStep, AIWEAPMODE_RELOAD);
    EXPECT_EQ(m_Launcher->GetMode(), AIWEAPMODE_MODE21);
    EXPECT_TRUE(m_Launcher->IsReloadPending());
    Run(0.5, AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Launcher->GetMode(), AIWEAPMODE_RELOAD);
    EXPECT_FALSE(m_Launcher->IsReloadPending());
    Run(1.0, AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Launcher->GetMissiles(), 2);
    // The empty launcher takes its full load of 2 from the reserve of 5.
    EXPECT_EQ(m_Holder->reserve[AIAT_MISSILE], 3);
}

TEST_F(MissileTest, ASoldierSpendsTooAndARefillKeepsTheDryClicks) {
    // Held by a soldier, as Hold's default is not the player.
    Hold();
    Run(kStep, AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Launcher->GetMissiles(), 1);
    // A dry click is added by hand, so the refill has a count that it could wrongly clear.
    m_Launcher->AddDryClick();
    m_Launcher->RefillAmmo();
    EXPECT_EQ(m_Launcher->GetMissiles(), 2);
    EXPECT_EQ(m_Launcher->GetDryClicks(), 1u);
}

// A sound that loads nothing, for the effect resource to name.
class LaunchSound : public ResourceSound {
    PQ_DECLARE_CLASS(LaunchSound)
public:
    // Only sets the loaded flag, so the sound counts as loaded without any file.
    void Load() override { m_bLoaded = true; }
};

TEST_F(MissileTest, OneShotSoundFeedsBothFiresAndAReSetResourceReachesOnlyNewLaunchers) {
    // The resource must exist before the launcher is made, since the launcher takes its sounds on
    // construction. Both fire slots share the one shot sound, and the other slots stay null.
    auto* effects = new ResourceObjectSFXMissile;
    auto* first = new LaunchSound;
    auto* second = new LaunchSound;
    effects->GetSoundReference(ResourceObjectSFXMissile::SOUND_SHOT)->Set(first);
    auto* launcher = new AIWeaponMissile;
    EXPECT_EQ(launcher->GetSound(AIWeapon::SOUND_SHOT_PRIMARY), first);
    EXPECT_EQ(launcher->GetSound(AIWeapon::SOUND_SHOT_SECONDARY), first);
    for (int slot : {AIWeapon::SOUND_EMPTY, AIWeapon::SOUND_RELOAD, AIWeapon::SOUND_TAILOFF_PRIMARY,
                     AIWeapon::SOUND_TAILOFF_SECONDARY})
        EXPECT_EQ(launcher->GetSound(slot), nullptr) << slot;

    // The first launcher keeps the sound pointer it took when made; only one constructed after the
    // change sees the new sound.
    effects->GetSoundReference(ResourceObjectSFXMissile::SOUND_SHOT)->Set(second);
    auto* later = new AIWeaponMissile;
    EXPECT_EQ(launcher->GetSound(AIWeapon::SOUND_SHOT_PRIMARY), first);
    EXPECT_EQ(later->GetSound(AIWeapon::SOUND_SHOT_SECONDARY), second);
    delete later;
    delete launcher;
    // With no resource a launcher is made silent, not broken.
    delete effects;
    auto* silent = new AIWeaponMissile;
    EXPECT_EQ(silent->GetSound(AIWeapon::SOUND_SHOT_PRIMARY), nullptr);
    delete silent;
    // The sounds go last, because the launchers and the resource pointed at them until they were
    // deleted.
    delete second;
    delete first;
}

TEST_F(MissileTest, ALauncherGoneWhileItsMissileFliesIsNeverCalled) {
    Hold();
    Run(kStep, AIWEAPMODE_FIRE2);
    Run(0.5, AIWEAPMODE_INHAND2);
    Run(kStep, AIWEAPMODE_FIRE1);
    AIMissileMissile* guided = m_Launcher->GetCurrentMissile();
    ASSERT_NE(guided, nullptr);
    // The launcher's destructor must clear the missile's pointer to it, or the next guided update
    // would read freed memory.
    delete m_Launcher;
    // Cleared so that TearDown cannot delete the launcher a second time.
    m_Launcher = nullptr;
    EXPECT_EQ(guided->GetWeapon(), nullptr);
    // The wall is 100 units wide and high, so the missile meets it even if its path has bent.
    Place(Box({-50, -50, 30}, {50, 50, 31}));
    // At most 80 frames, or 5 s. The loop ends at the explosion, so an exploded missile is not
    // processed again.
    for (int i = 0; i < 80 && !guided->HasExploded(); ++i) Fly(guided);
    EXPECT_TRUE(guided->HasExploded());
    m_Launcher = new AIWeaponMissile;
}

}  // namespace

// The soldier's frame and fight step: when it thinks, where its eye is, the point others aim at,
// impacts of its body, the aim blend, the grenade decision and the psi-ops beam.
#include <array>
#include <cmath>

#include "ai/AIMarkerBox.h"
#include "ai/humans/PsiOpsBeam.h"
#include "particles/systems/ParticleSystemSimple3D.h"
#include "ai/humans/AIHumanState.h"
#include "particles/systems/ParticleSystemBloodSpurt.h"
#include "tests/ai/humans/squad_support.h"

namespace {

using namespace squad_test;

// A bug of a kind, which is a bug as well.
class TestBug : public AITestEntity {
public:
    // The kind goes to the base as the entity's own type, and IsA adds the general bug type on
    // top. A warrior thus answers to both, which the target priorities rely on.
    explicit TestBug(eAITypeID kind) : AITestEntity(kind) {}
    bool IsA(eAITypeID type) const override { return type == AITYPEID_BUG || AITestEntity::IsA(type); }
};

// Adds bugs and weapons to the squad fixture, whose Soldier, At and Keep are used throughout.
class HumanThinkTest : public SquadTest {
protected:
    AITestEntity* BugAt(const Vec3& at, eAITypeID kind = AITYPEID_BUGWARRIOR) {
        auto* bug = Keep(new TestBug(kind));
        bug->SetPosition(at);
        // The bounds are brought up to date after the move, so that they lie around the new place
        // and not the old one.
        bug->UpdateBounds();
        return bug;
    }
    // Gives the soldier a bare weapon. Tests that depend on where it is set its matrix themselves.
    AIWeapon* Armed(AIHuman* human) {
        auto* weapon = Keep(new AIWeapon);
        human->SetActiveWeapon(weapon);
        return weapon;
    }
};

TEST_F(HumanThinkTest, AThinkComesAtTheEndOfTheSegmentAndMovesKeyTwoOnlyWhenEarlier) {
    AIHuman* human = Soldier();
    human->SetActive(true);
    At(10.0);
    // The keys at 9, 11 and 12 are worked through three times. At 10 key 1 is still ahead and
    // nothing moves. At 11.5 key 0 takes the 11 of key 1, which becomes 11.5, and key 2 stays at
    // 12. At 12.5 key 2 has fallen behind key 1 and is set to 13.5.
    human->SetKey(0, 9.0, MatrixIdentity(), false);
    human->SetKey(1, 11.0, MatrixIdentity(), false);
    human->SetKey(2, 12.0, MatrixIdentity(), false);
    human->Process();  // before key 1: no think
    EXPECT_DOUBLE_EQ(human->GetKeyTime(0), 9.0);
    At(11.5);
    human->Process();  // a think: the keys shift, nothing queued gives the game time back
    EXPECT_DOUBLE_EQ(human->GetKeyTime(0), 11.0);
    EXPECT_DOUBLE_EQ(human->GetKeyTime(1), 11.5);
    EXPECT_DOUBLE_EQ(human->GetKeyTime(2), 12.0);  // later than key 1: kept
    At(12.5);
    human->Process();
    EXPECT_DOUBLE_EQ(human->GetKeyTime(1), 12.5);
    EXPECT_DOUBLE_EQ(human->GetKeyTime(2), 13.5);  // earlier: key 1 + 1
}

TEST_F(HumanThinkTest, AMannedStaticGunFreezesTheProcess) {
    AIHuman* human = Soldier();
    human->SetActive(true);
    human->SetSpecialModeValue(AIHSM_MANSTATICGUN);
    human->SetBlindTime(1.0f);
    At(10.0);
    // Key 1 lies five seconds in the past, so a soldier not on a gun would be due to think. That
    // it stays at 5, and that the blind time does not run down, shows the process was left early.
    human->SetKey(1, 5.0, MatrixIdentity(), false);
    const uint16_t processed = AIHuman::s_nHumansProcessed;
    human->Process();
    // The soldier is still counted. The cast back to 16 bits is needed because the subtraction is
    // done in int: when the counter wraps from 65535 to 0, the difference still comes out as 1.
    EXPECT_EQ(uint16_t(AIHuman::s_nHumansProcessed - processed), 1u);
    EXPECT_DOUBLE_EQ(human->GetKeyTime(1), 5.0);
    EXPECT_FLOAT_EQ(human->GetBlindTime(), 1.0f);
}

TEST_F(HumanThinkTest, TheEyeIsAtTheWeaponOnlyWhileAttacking) {
    AIHuman* human = Soldier({3, 0, 4});
    human->SetActive(true);
    AIWeapon* weapon = Armed(human);
    Matrix44 at = MatrixIdentity();
    // The weapon is put at x = 7 while the soldier stands at x = 3, so an eye at 7 can only come
    // from the weapon.
    at.m[3][0] = 7;
    at.m[3][1] = 1.2f;
    weapon->SetMatrix(at);
    At(10.0);
    human->Process();
    EXPECT_NEAR(human->GetEyeMatrix().m[3][1], 1.75f, 1e-5f);
    // Only the alert state changes between the two calls, and the next Process moves the eye from
    // 1.75 above the ground to the weapon's 1.2.
    human->SetAlertState(AIALERT_ATTACK);
    human->Process();
    EXPECT_NEAR(human->GetEyeMatrix().m[3][0], 7.0f, 1e-5f);
    EXPECT_NEAR(human->GetEyeMatrix().m[3][1], 1.2f, 1e-5f);
}

TEST_F(HumanThinkTest, OthersAimThreeQuartersUpOrWhereTheSoldierWillBe) {
    AIHuman* human = Soldier({2, 0, 0});
    // The height aimed at is a share of the bounds, so they are updated first. Three quarters
    // giving 1.5 means bounds 2 high.
    human->UpdateBounds();
    const Vec3 now = human->GetTargetPoint(0.0f);
    EXPECT_NEAR(now.x, 2.0f, 1e-5f);
    EXPECT_NEAR(now.y, 1.5f, 1e-5f);
    At(10.0);
    Matrix44 ahead = MatrixIdentity();
    ahead.m[3][2] = 10.0f;
    // Keys 0 and 1 run from time 10 to 12 and from z = 0 to z = 10. One second ahead of the
    // clock's 10 is halfway, hence z = 5, with the same 1.5 of height added.
    human->SetKey(0, 10.0, human->GetKeyMatrix(0), true);
    human->SetKey(1, 12.0, ahead, true);
    human->SetKey(2, 12.0, ahead, true);
    const Vec3 later = human->GetTargetPoint(1.0f);
    EXPECT_NEAR(later.z, 5.0f, 1e-3f);
    EXPECT_NEAR(later.y, 1.5f, 1e-3f);
}

// No target at all and a fellow soldier both score 0, so null may be passed in. Bugs score 1, also
// when only the general type is known, and hoppers a tenth of that.
TEST_F(HumanThinkTest, OnlyBugsArePreferredTargetsHoppersLeast) {
    AIHuman* human = Soldier();
    EXPECT_FLOAT_EQ(human->GetTargetPriority(nullptr), 0.0f);
    EXPECT_FLOAT_EQ(human->GetTargetPriority(Soldier()), 0.0f);
    EXPECT_FLOAT_EQ(human->GetTargetPriority(BugAt({}, AITYPEID_BUGWARRIOR)), 1.0f);
    EXPECT_FLOAT_EQ(human->GetTargetPriority(BugAt({}, AITYPEID_BUGHOPPER)), 0.1f);
    EXPECT_FLOAT_EQ(human->GetTargetPriority(BugAt({}, AITYPEID_BUG)), 1.0f);
}

TEST_F(HumanThinkTest, AnImpactOfTwentyFiveMakesNoBloodJustAboveItDoes) {
    AIHuman* human = Soldier();
    // The count is a total for the whole class, so only its change means anything here.
    const uint64_t before = ParticleSystemBloodSpurt::GetTotalStartCount();
    human->OnImpact({1, 2, 3}, {0, 1, 0}, 25.0f, 0);
    EXPECT_EQ(ParticleSystemBloodSpurt::GetTotalStartCount(), before);
    human->OnImpact({1, 2, 3}, {0, 1, 0}, 26.0f, 0);
    EXPECT_EQ(ParticleSystemBloodSpurt::GetTotalStartCount(), before + 1);
    // The spurt flies along the impact's direction at 0.13, which is 26 times 0.005.
    EXPECT_NEAR(ParticleSystemBloodSpurt::GetLastSpurt().velocity.y, 0.13f, 1e-6f);
}

// The aim is read as x to the side and z forward. The target is level with the weapon at 1.2, so y
// should stay near 0. Dead behind has no side of its own and goes to +x, while one unit to the
// left is enough to give -x.
TEST_F(HumanThinkTest, TheAimWeightsTurnFullySidewaysBehindAndFullyForwardAhead) {
    const struct {
        const char* what;
        Vec3 target;
        Vec3 aim;
    } cases[] = {
        {"straight ahead", {0, 1.2f, 30}, {0, 0, 1}},
        {"dead behind", {0, 1.2f, -30}, {1, 0, 0}},
        {"behind to the left", {-1, 1.2f, -30}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        AIHuman* human = Soldier();
        // With the grenade chance at zero the fight step cannot turn into a throw and goes on to
        // aim.
        human->SetPersonalGrenadeChance(0.0f);
        AIWeapon* weapon = Armed(human);
        Matrix44 at = MatrixIdentity();
        at.m[3][1] = 1.2f;
        weapon->SetMatrix(at);
        weapon->UpdateBounds();
        human->SetTarget(BugAt(c.target), true);
        At(10.0);
        human->FightTarget(10.0);
        EXPECT_NEAR(human->GetLastAim().x, c.aim.x, 1e-3f) << c.what;
        EXPECT_NEAR(human->GetLastAim().y, c.aim.y, 2e-2f) << c.what;
        EXPECT_NEAR(human->GetLastAim().z, c.aim.z, 1e-3f) << c.what;
    }
}

// Each row after the first changes one thing from it, so a refusal has a single cause. The range
// is open at both ends: 30 is accepted, 15 and 50 are not. The large personal chance keeps the
// random draw from deciding the rows that must throw.
TEST_F(HumanThinkTest, GrenadesGoOnlyWithinTheRangeFacingAndByChance) {
    const struct {
        const char* what;
        Vec3 target;
        float personal;
        eAIHumanType type;
        eAITypeID kind;
        bool throws;
    } cases[] = {
        {"ahead at 30", {0, 0, 30}, 100000, AIHUMAN_KELTAN_GRUNT, AITYPEID_BUGWARRIOR, true},
        {"behind at 30", {0, 0, -30}, 100000, AIHUMAN_KELTAN_GRUNT, AITYPEID_BUGWARRIOR, true},
        {"to the side", {30, 0, 0}, 100000, AIHUMAN_KELTAN_GRUNT, AITYPEID_BUGWARRIOR, false},
        {"at the near bound", {0, 0, 15}, 100000, AIHUMAN_KELTAN_GRUNT, AITYPEID_BUGWARRIOR, false},
        {"at the far bound", {0, 0, 50}, 100000, AIHUMAN_KELTAN_GRUNT, AITYPEID_BUGWARRIOR, false},
        {"no personal chance", {0, 0, 30}, 0, AIHUMAN_KELTAN_GRUNT, AITYPEID_BUGWARRIOR, false},
        {"a psi-ops soldier", {0, 0, 30}, 100000, AIHUMAN_KELTAN_PSYOP, AITYPEID_BUGWARRIOR, false},
        {"a cliff mite", {0, 0, 30}, 100000, AIHUMAN_KELTAN_GRUNT, AITYPEID_BUGCLIFFMITE, false},
    };
    for (const auto& c : cases) {
        AIHuman* human = Soldier();
        human->SetHumanType(c.type);
        human->SetPersonalGrenadeChance(c.personal);
        human->SetTarget(BugAt(c.target, c.kind), true);
        // The last throw is put a hundred seconds back, so that the time since then does not hold
        // up the throw.
        human->SetLastGrenadeTime(0.0);
        At(100.0);
        EXPECT_EQ(human->TryThrowGrenade(100.0), c.throws) << c.what;
        // The return value, the special mode and the rethink time must agree: a refused throw
        // leaves no trace in the other two.
        EXPECT_EQ(human->GetSpecialMode() == AIHSM_THROWGRENADE, c.throws) << c.what;
        EXPECT_EQ(human->GetRethinkTime() > 0.0, c.throws) << c.what;
    }
}

TEST_F(HumanThinkTest, InsideANoGrenadeBoxOnlyTheNearestSideIsThrownThroughFortyFiveDegreesIncluded) {
    auto* box = new AIMarkerBox;
    box->SetType(AIMBT_NOGRENADE);
    // Seen from the soldier at z = -3, the -z side is 2 away, the x sides 5 and the +z side 8, so
    // only -z is open to a throw.
    box->GetWorldBox().Set({-5, -1, -5}, {5, 3, 5});
    box->SetSwitchedOn(true);
    const struct {
        const char* what;
        Vec3 target;
        float heading;  // degrees
        bool throws;
    } cases[] = {
        {"out through the near side", {0, 0, -33}, 180, true},
        {"back across the box", {0, 0, 27}, 0, false},
        {"45 degrees off the near side", {-30, 0, -33}, -135, true},
        {"out through another side", {30, 0, -3}, 90, false},
    };
    for (const auto& c : cases) {
        AIHuman* human = Soldier({0, 0, -3});  // nearest the box's -z side
        human->SetHeading(c.heading * 0.017453292f);
        human->UpdateBounds();
        human->SetPersonalGrenadeChance(100000);
        human->SetTarget(BugAt(c.target), true);
        At(100.0);
        EXPECT_EQ(human->TryThrowGrenade(100.0), c.throws) << c.what;
    }
    // The box was not passed to Keep, so the test deletes it itself.
    delete box;
}

TEST_F(HumanThinkTest, ABeamTwoPointSixLongHasThreeQuadsPerStrip) {
    const PsiOpsBeam beam = PsiOpsBeam::Build({0, 0, 0}, {0, 0, 2.6f});
    for (int k : {PsiOpsBeam::kTwirl, PsiOpsBeam::kTwirlDistort, PsiOpsBeam::kProfile, PsiOpsBeam::kProfileDistort})
        EXPECT_EQ(beam.quads[size_t(k)].size(), 3u) << k;
    EXPECT_TRUE(beam.quads[PsiOpsBeam::kBeam].empty());
    // Along z: side (1, 0, 0), second axis (0, -1, 0); the first twirl is half wide at 1.0.
    const PsiOpsBeam::Quad& twirl = beam.quads[PsiOpsBeam::kTwirl][0];
    // The corners are the centre (0, 0, 1) plus or minus half of each axis. The first adds both
    // halves, 0.5 of the side and 0.5 of the downward axis, giving (0.5, -0.5, 1); the second
    // takes the side away instead.
    const Vec3 want[4] = {{0.5f, -0.5f, 1}, {-0.5f, -0.5f, 1}, {0.5f, 0.5f, 1}, {-0.5f, 0.5f, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(twirl[size_t(i)].x, want[i].x, 1e-5f) << i;
        EXPECT_NEAR(twirl[size_t(i)].y, want[i].y, 1e-5f) << i;
        EXPECT_NEAR(twirl[size_t(i)].z, want[i].z, 1e-5f) << i;
    }
    const PsiOpsBeam::Quad& profile = beam.quads[PsiOpsBeam::kProfile][2];
    EXPECT_NEAR(profile[0].z, 2.25f + 2.5f, 1e-5f);
    EXPECT_NEAR(profile[0].y, -1.0f, 1e-5f);  // h = 1.0 at the third step
    EXPECT_NEAR(profile[1].z, 1.0f + 2.5f, 1e-5f);
    EXPECT_NEAR(beam.drift[PsiOpsBeam::kTwirl].z, 2.5f, 1e-5f);
    EXPECT_NEAR(beam.linger[PsiOpsBeam::kTwirlDistort], 0.25f, 1e-6f);
    // A beam with both ends in one place has no direction to build along and gives no quads.
    EXPECT_TRUE(PsiOpsBeam::Build({1, 1, 1}, {1, 1, 1}).quads[0].empty());
}

// The beam is shown as five systems of the class-wide resources, named while soldiers exist:
// each holds its strip's quads in world space, drifts along the beam (the plain beam stays) and
// the twirl's distortion starts a quarter of a second late.
TEST_F(HumanThinkTest, AShownBeamIsFiveSystemsOfTheSoldiersResources) {
    // Checked before any soldier exists, as it is the soldier's existence that names the
    // resources.
    EXPECT_FALSE(PsiOpsBeam::ResourcesNamed());
    std::array<ResourceParticleSimple3D*, PsiOpsBeam::kSystemCount> looks{};
    // The looks are created and named before the soldier, so that they are there to be found by
    // name when it is made.
    for (int k = 0; k < PsiOpsBeam::kSystemCount; ++k) {
        looks[size_t(k)] = new ResourceParticleSimple3D;
        looks[size_t(k)]->SetName(PsiOpsBeam::kResourceNames[k]);
    }
    AIHuman* human = Soldier({0, 0, 0});
    ASSERT_NE(human, nullptr);
    EXPECT_TRUE(PsiOpsBeam::ResourcesNamed());
    // A class-wide total, so it is taken just before the beam is shown and compared by its change.
    const uint64_t made = ParticleSystemSimple3D::GetMadeCount();
    const PsiOpsBeam beam = PsiOpsBeam::Build({0, 0, 0}, {0, 0, 2.6f});
    const auto systems = PsiOpsBeam::Show(beam);
    EXPECT_EQ(ParticleSystemSimple3D::GetMadeCount(), made + 5);
    for (int k = 0; k < PsiOpsBeam::kSystemCount; ++k) {
        SCOPED_TRACE(PsiOpsBeam::kResourceNames[k]);
        ParticleSystemSimple3D* system = systems[size_t(k)];
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetResource(), looks[size_t(k)]);
        // This holds for the plain beam too: it has no quads, yet still gets a system of its own.
        EXPECT_EQ(system->GetQuads().size(), beam.quads[size_t(k)].size());
        for (const ParticleSystemSimple3D::Quad& quad : system->GetQuads()) EXPECT_EQ(quad.slot, -1);
        EXPECT_NEAR(system->m_Velocity.z, k == PsiOpsBeam::kBeam ? 0.0f : 2.5f, 1e-5f);
        EXPECT_DOUBLE_EQ(system->GetTimeActive(), 5.0);
        EXPECT_DOUBLE_EQ(system->GetStartDelay(), k == PsiOpsBeam::kTwirlDistort ? 0.25 : 0.0);
    }
    EXPECT_EQ(systems[PsiOpsBeam::kProfile]->GetQuads()[2].corners[0].z, beam.quads[PsiOpsBeam::kProfile][2][0].z);
    // The systems point at the looks, so they are deleted first.
    for (ParticleSystemSimple3D* system : systems) delete system;
    for (ResourceParticleSimple3D* look : looks) delete look;
}

}  // namespace

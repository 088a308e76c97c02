// The sample level's player and the two heavy weapons the level leaves about, in the running
// program with the headless mixer recording: handed the railgun, the player fires one slug over
// the street, the shot is heard in the mix and the shockwave's blasts run from the event queue
// one after another, each farther out and later than the one before; then, handed the Mk4 rifle,
// the player holds the trigger through half the magazine, lets go, and the vents' hiss follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ControllerAction.h"
#include "app/GameController.h"
#include "audio/AudioPlayable.h"
#include "core/ObjectRegistry.h"
#include "platform/audio/Audio.h"
#include "platform/audio/HeadlessAudio.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeaponMoritiaMk4.h"
#include "particles/systems/ParticleSystemFlare.h"
#include "particles/systems/ParticleSystemSimple3D.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "player/weapons/AIMissileFlare.h"
#include "player/weapons/AIMissileRocket.h"
#include "player/weapons/AIWeaponRocket.h"
#include "player/weapons/AIWeaponRailgun.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/app/HeardSound.h"
#include "tests/support/WavSamples.h"
#include "world/EventColliderBlast.h"

namespace {

constexpr int kHeavyWeaponsFramesPerSecond = 30;
constexpr size_t kHeavyWeaponsSamplesPerFrame = 44100 / kHeavyWeaponsFramesPerSecond;
constexpr int kHeavyWeaponsMostFrames = 60 * kHeavyWeaponsFramesPerSecond;
// Radians of pitch (positive looks down): a little above the street, so that the beam runs its
// full range over the roofs and lays its whole row of blasts.
constexpr float kLookUp = -0.1f;
// The Mk4 is let go once this many of its hundred rounds are left: a run that long vents with
// the long hiss.
constexpr int32_t kLetGoAt = 40;
// The long hiss's length in mix frames, and a little more.
constexpr uint64_t kVentFrames = 44100 + 10 * kHeavyWeaponsSamplesPerFrame;


std::vector<double> WeaponSound(const char* file) {
    const std::vector<int16_t> samples = testsupport::WavSamples(
        std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Sounds/FX/Weapons/" + file);
    return std::vector<double>(samples.begin(), samples.end());
}

// One blast of the shot's row, as it waited in the queue.
struct QueuedBlast {
    const void* event = nullptr;
    float distance = 0.0f;  // from where the shot left
    double fireTime = 0.0;
    double goneAt = -1.0;  // the game time of the first frame it was gone (run and deleted)
};

class AppHeavyWeaponsTest : public AppRecordedLevelTest {};

}  // namespace

TEST_F(AppHeavyWeaponsTest, TheRailgunsBlastsRunOutAfterItsShotAndTheMk4VentsWhenLetGo) {
    enum Stage {
        WAITING_FOR_VIEW,
        TAKING_RAILGUN,
        FIRING_RAILGUN,
        BLASTS,
        TAKING_MK4,
        FIRING_MK4,
        VENTING,
        LISTENING,
        DONE
    };
    struct {
        Stage stage = WAITING_FOR_VIEW;
        bool firstTrigger = false;
        uint64_t shots = 0;
        int blastsLaid = 0;
        int segments = 0;        // the beam's segments of the shot
        int32_t beamQuads = 0;   // the simple 3-D quads alive in the frame of the shot
        int32_t beamSystems = 0;
        int32_t quadsBefore = 0, systemsBefore = 0;
        double shotAt = 0.0;
        uint64_t shotMixed = 0, ventMixed = 0, letGoMixed = 0;
        bool shotPlaying = false, ventPlaying = false;
        Vec3 muzzle{0, 0, 0};
        std::vector<QueuedBlast> blasts;
        uint64_t ventsBefore = 0;
        int32_t letGoWith = 0;
    } run;
    // The shot is looked for in the first frame of the mix it sounds in, which the level's speech
    // and music drown or not by chance: the wardens' chatter at the well talks on through the run
    // (the theme once it stops), and whether the slug's frame falls on a syllable hangs on how
    // long putting the carbine away takes. They go, with the bell and the shaft's flares; the
    // steady wind and fires stay, as they do for the vents' hiss.
    m_Hooks.Sample().SilenceMusicAndBell();
    App().CreatePlayers();
    App().CreateGameWindow();
    AppHooksTest::RunSampleLevel(kHeavyWeaponsMostFrames, [&](GameSession& session) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!player || run.stage == DONE) return;
        auto* railgun = Named<AIWeaponRailgun>("Cinderholt_ShaftRailgun");
        auto* mk4 = Named<AIWeaponMoritiaMk4>("Cinderholt_RidgeEv4");
        const double now = session.GetClock().GetGameTime();
        player->m_ViewPitch = kLookUp;
        switch (run.stage) {
            case WAITING_FOR_VIEW: {
                if (session.GetMasterViewportOwner() != player || player->m_pDropPod.Get()) return;
                ControllerManager::Instance().Clear();
                auto* controller = new GameController;
                ControllerManager::Instance().Register(controller);
                controller->AddBinding(
                    ACTION_FIREPRIMARY,
                    new HeldBinding(ACTION_FIREPRIMARY, controller, run.firstTrigger));
                if (!railgun || !mk4) {
                    ADD_FAILURE() << "the level holds its railgun and its Mk4 rifle";
                    run.stage = DONE;
                    return;
                }
                player->AddWeapon(railgun);
                player->SwitchToWeapon(railgun);
                run.stage = TAKING_RAILGUN;
                return;
            }
            case TAKING_RAILGUN:
                if (player->GetActiveWeapon() != railgun || railgun->GetMode() != AIWEAPMODE_INHAND)
                    return;
                run.shots = railgun->GetShotCount();
                run.quadsBefore = ParticleSystemSimple3D::GetLiveQuadCount();
                run.systemsBefore = ParticleSystemSimple3D::GetLiveCount();
                run.firstTrigger = true;
                run.stage = FIRING_RAILGUN;
                return;
            case FIRING_RAILGUN: {
                if (railgun->GetShotCount() == run.shots) return;
                run.firstTrigger = false;
                run.shotAt = now;
                run.shotMixed = m_Device ? m_Device->FramesMixed() : 0;
                run.blastsLaid = railgun->GetLastBlastCount();
                run.segments = railgun->GetLastSegmentCount();
                run.beamQuads = ParticleSystemSimple3D::GetLiveQuadCount() - run.quadsBefore;
                run.beamSystems = ParticleSystemSimple3D::GetLiveCount() - run.systemsBefore;
                if (AudioPlayable* shot = railgun->GetPlayable(AIWeapon::SOUND_SHOT_PRIMARY))
                    run.shotPlaying = shot->IsPlaying();
                Vec3 direction;
                railgun->GetShotRay(run.muzzle, direction);
                // The row as it waits: every blast the shot laid and the queue has not yet run.
                for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                    if (auto* blast = dynamic_cast<EventColliderBlast*>(object);
                        blast && blast->GetFireTime() >= now - 1e-9)
                        run.blasts.push_back(
                            {blast, Vec3Length(blast->m_Pos - run.muzzle), blast->GetFireTime()});
                std::sort(run.blasts.begin(), run.blasts.end(),
                          [](const QueuedBlast& a, const QueuedBlast& b) {
                              return a.fireTime < b.fireTime;
                          });
                run.stage = BLASTS;
                return;
            }
            case BLASTS: {
                bool waiting = false;
                for (QueuedBlast& blast : run.blasts) {
                    if (blast.goneAt >= 0.0) continue;
                    if (ObjectRegistry::Instance().FindLiveAs<EventColliderBlast>(blast.event))
                        waiting = true;
                    else
                        blast.goneAt = now;
                }
                if (waiting) return;
                player->AddWeapon(mk4);
                player->SwitchToWeapon(mk4);
                run.stage = TAKING_MK4;
                return;
            }
            case TAKING_MK4:
                if (player->GetActiveWeapon() != mk4 || mk4->GetMode() != AIWEAPMODE_INHAND) return;
                run.ventsBefore = mk4->GetVentSoundCount(false);
                run.firstTrigger = true;
                run.stage = FIRING_MK4;
                return;
            case FIRING_MK4:
                if (mk4->GetBullets() > kLetGoAt) return;
                run.firstTrigger = false;
                run.letGoWith = mk4->GetBullets();
                run.letGoMixed = m_Device ? m_Device->FramesMixed() : 0;
                run.stage = VENTING;
                return;
            case VENTING:
                if (mk4->GetVentSoundCount(false) == run.ventsBefore) return;
                run.ventMixed = m_Device ? m_Device->FramesMixed() : 0;
                if (AudioPlayable* vent = mk4->GetVentPlayable())
                    run.ventPlaying = vent->IsPlaying();
                run.stage = LISTENING;
                return;
            case LISTENING:
                // Until the mix holds the whole hiss.
                if (m_Device && m_Device->FramesMixed() < run.ventMixed + kVentFrames) return;
                run.stage = DONE;
                session.SetFinished(true);
                return;
            case DONE:
                return;
        }
    });
    ControllerManager::Instance().Clear();
    App().DestroyGameWindow();
    App().DeletePlayers();
    ASSERT_TRUE(m_Device);
    ASSERT_EQ(run.stage, DONE) << "the run stopped at stage " << int(run.stage);

    // The slug's beam ran its full range and laid its row from the fall-off distance on, a
    // spacing apart, each a delay after the last. The row waited in the queue (but a first blast
    // due at the shot's own time, which may have run in that frame) and ran in its order, each
    // farther out than the last, none before its time.
    const RailgunTuning& tuning = AIWeaponRailgun::GetTuning();
    EXPECT_GE(run.blastsLaid, 10);
    // The beam: five systems (two twirls, two profiles, the beam) and two muzzle stars, each
    // segment of it two twirl quads across, three profile quads and three beam quads along.
    EXPECT_GT(run.segments, 0);
    EXPECT_GE(run.beamSystems, 7);
    EXPECT_GE(run.beamQuads, 8 * run.segments);
    ASSERT_GE(run.blasts.size() + 1, size_t(run.blastsLaid));
    ASSERT_LE(run.blasts.size(), size_t(run.blastsLaid));
    for (size_t i = 0; i < run.blasts.size(); ++i) {
        const QueuedBlast& blast = run.blasts[i];
        EXPECT_GE(blast.fireTime, run.shotAt - 1e-9);
        EXPECT_GE(blast.goneAt, blast.fireTime - 1e-9) << "blast " << i << " ran before its time";
        if (i == 0) continue;
        EXPECT_GT(blast.distance, run.blasts[i - 1].distance) << "blast " << i;
        EXPECT_NEAR(blast.fireTime - run.blasts[i - 1].fireTime, tuning.timeDelay, 1e-4)
            << "blast " << i;
        EXPECT_GE(blast.goneAt, run.blasts[i - 1].goneAt) << "blast " << i;
    }
    EXPECT_NEAR(run.blasts.back().fireTime - run.shotAt,
                double(run.blastsLaid - 1) * tuning.timeDelay, 1e-3);
    EXPECT_NEAR(run.blasts.back().distance,
                tuning.falloff + float(run.blastsLaid - 1) * tuning.spacing, 1.5f);

    // The shot and the hiss are in the mix, from the frames they started in.
    const std::vector<int16_t>& mix = m_Device->Capture();
    ASSERT_EQ(m_Device->CaptureStartFrame(), 0u);
    EXPECT_TRUE(run.shotPlaying);
    const std::vector<double> shot = WeaponSound("railgun_shot.wav");
    ASSERT_GT(shot.size(), kHeavyWeaponsSamplesPerFrame);
    const auto [shotFrom, shotMatch] = Onset(
        mix, shot, run.shotMixed > 2 * kHeavyWeaponsSamplesPerFrame ? run.shotMixed - 2 * kHeavyWeaponsSamplesPerFrame : 0,
        run.shotMixed + 4 * kHeavyWeaponsSamplesPerFrame, kHeavyWeaponsSamplesPerFrame);
    EXPECT_GT(shotMatch, 0.5) << "the railgun's shot heard from mix frame " << shotFrom;
    EXPECT_GE(shotFrom + kHeavyWeaponsSamplesPerFrame, run.shotMixed);

    EXPECT_LE(run.letGoWith, kLetGoAt);
    EXPECT_TRUE(run.ventPlaying);
    // The long hiss starts with the frame that played it. It is soft, rolling noise, as are the
    // rifle's own echo (let go in the same frame) and the level's wind: over most of its length
    // it matches there far better than at any frame of the second before the trigger was let go.
    const std::vector<double> vent = WeaponSound("mk4_vent.wav");
    const size_t span = vent.size() * 6 / 10;
    ASSERT_GT(span, 10 * kHeavyWeaponsSamplesPerFrame);
    const auto [ventFrom, ventMatch] = Onset(
        mix, vent, run.ventMixed > 2 * kHeavyWeaponsSamplesPerFrame ? run.ventMixed - 2 * kHeavyWeaponsSamplesPerFrame : 0,
        run.ventMixed + 4 * kHeavyWeaponsSamplesPerFrame, span);
    double elsewhere = 0.0;
    for (uint64_t frames = 1; frames <= 30 && frames * kHeavyWeaponsSamplesPerFrame <= run.letGoMixed;
         ++frames) {
        const size_t at = run.letGoMixed - frames * kHeavyWeaponsSamplesPerFrame;
        elsewhere = std::max(elsewhere, Onset(mix, vent, at, at + 1, span).second);
    }
    EXPECT_GT(ventMatch, 2.0 * std::max(elsewhere, 0.02))
        << "the vents' hiss heard from mix frame " << ventFrom << " (best before it " << elsewhere
        << ")";
    // And it is found where it started, not a frame or more before.
    EXPECT_GE(ventFrom + kHeavyWeaponsSamplesPerFrame, run.ventMixed);
    std::printf(
        "[ heavy    ] %d blasts laid, %zu waited in the queue; shot matched %.2f at %zu (played by "
        "%llu); "
        "hiss %.2f at %zu (played by %llu; %.2f before; let go at %d)\n",
        run.blastsLaid, run.blasts.size(), shotMatch, shotFrom, (unsigned long long)run.shotMixed,
        ventMatch, ventFrom, (unsigned long long)run.ventMixed, elsewhere, run.letGoWith);
}

// Handed the depot's rocket launcher, the player fires one rocket: while it flies, its flame and
// smoke trails lay puffs behind it; when it ends, both are let go (no more puffs, no matrix
// read) and each goes once its last puff has died. Then a flare thrown up beside the player
// burns: its flame and smoke rise and its light shines, and once past its last burn time, both
// lists empty, it is finished and the falling flare that carried it deletes itself.
TEST_F(AppHeavyWeaponsTest, ARocketTrailsSmokeThatOutlivesItAndAFlareBurnsOut) {
    enum Stage { WAITING_FOR_VIEW, TAKING_LAUNCHER, FIRING, FLYING, TRAILS_FADING, FLARE, DONE };
    struct {
        Stage stage = WAITING_FOR_VIEW;
        bool trigger = false;
        SerialPointer<AIMissileRocket> rocket;
        bool fired = false;
        SerialPointer<ParticleSystemSmokeTrail> trails[2];
        size_t puffs[2] = {};
        bool letGo[2] = {};
        double firedAt = -1.0, endedAt = -1.0, trailsGoneAt = -1.0;
        SerialPointer<AIMissileFlare> carrier;
        SerialPointer<ParticleSystemFlare> flare;
        bool flareMade = false;
        size_t flames = 0, smoke = 0;
        bool lit = false, finishedBeforeGone = false;
        double flareAt = -1.0, flareGoneAt = -1.0;
    } run;
    App().CreatePlayers();
    App().CreateGameWindow();
    ObjectRegistry& registry = ObjectRegistry::Instance();
    AppHooksTest::RunSampleLevel(kHeavyWeaponsMostFrames, [&](GameSession& session) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!player || run.stage == DONE) return;
        auto* launcher = Named<AIWeaponRocket>("Cinderholt_DepotRockets");
        const double now = session.GetClock().GetGameTime();
        player->m_ViewPitch = kLookUp;
        switch (run.stage) {
            case WAITING_FOR_VIEW: {
                if (session.GetMasterViewportOwner() != player || player->m_pDropPod.Get()) return;
                ControllerManager::Instance().Clear();
                auto* controller = new GameController;
                ControllerManager::Instance().Register(controller);
                controller->AddBinding(ACTION_FIREPRIMARY, new HeldBinding(ACTION_FIREPRIMARY, controller, run.trigger));
                if (!launcher) {
                    ADD_FAILURE() << "the level holds its rocket launcher";
                    run.stage = DONE;
                    return;
                }
                player->AddWeapon(launcher);
                player->SwitchToWeapon(launcher);
                run.stage = TAKING_LAUNCHER;
                return;
            }
            case TAKING_LAUNCHER:
                if (player->GetActiveWeapon() != launcher || launcher->GetMode() != AIWEAPMODE_INHAND) return;
                run.trigger = true;
                run.stage = FIRING;
                return;
            case FIRING:
                for (Abstract* object : registry.GetLiveObjects())
                    if (auto* rocket = dynamic_cast<AIMissileRocket*>(object)) run.rocket.Set(rocket);
                if (!run.rocket.Get()) return;
                run.fired = true;
                run.trails[0].Set(run.rocket.Get()->GetFlameTrail());
                run.trails[1].Set(run.rocket.Get()->GetSmokeTrail());
                run.trigger = false;
                run.firedAt = now;
                run.stage = FLYING;
                [[fallthrough]];
            case FLYING:
                // In flight until it goes off (it then stays a moment, hidden and still).
                if (AIMissileRocket* rocket = run.rocket.Get(); rocket && !rocket->HasExploded()) {
                    for (int i = 0; i < 2; ++i)
                        if (ParticleSystemSmokeTrail* trail = run.trails[i].Get())
                            run.puffs[i] = std::max(run.puffs[i], trail->GetPuffs().size());
                    return;
                }
                run.endedAt = now;
                for (int i = 0; i < 2; ++i)
                    if (ParticleSystemSmokeTrail* trail = run.trails[i].Get())
                        run.letGo[i] = !trail->m_bLaunch && trail->m_bAutoDelete && !trail->GetAttachment() &&
                                       !trail->GetPuffs().empty();
                run.stage = TRAILS_FADING;
                return;
            case TRAILS_FADING:
                if (run.trails[0].Get() || run.trails[1].Get()) {
                    if (now > run.endedAt + 30.0) run.stage = DONE;
                    return;
                }
                run.trailsGoneAt = now;
                {
                    // Up and a little ahead of the player, where nothing stops its fall at once.
                    Matrix44 world;
                    player->GetTransform(world);
                    const Vec3 ahead{world.m[2][0], 0.0f, world.m[2][2]};
                    auto* carrier = new AIMissileFlare;
                    carrier->Launch(player->GetPosition() + ahead * 4.0f + Vec3{0, 6, 0}, {0, 2, 0});
                    run.carrier.Set(carrier);
                    run.flare.Set(carrier->GetFlare());
                    run.flareMade = carrier->GetFlare() != nullptr;
                    run.flareAt = now;
                }
                run.stage = FLARE;
                return;
            case FLARE:
                if (run.carrier.Get()) {
                    if (ParticleSystemFlare* flare = run.flare.Get()) {
                        run.flames = std::max(run.flames, flare->GetFlames().size());
                        run.smoke = std::max(run.smoke, flare->GetSmoke().size());
                        run.lit = run.lit || flare->GetLight() != nullptr;
                        run.finishedBeforeGone = flare->IsFinished();
                    }
                    if (now > run.flareAt + 30.0) run.stage = DONE;
                    return;
                }
                run.flareGoneAt = now;
                run.stage = DONE;
                session.SetFinished(true);
                return;
            case DONE:
                return;
        }
    });
    ControllerManager::Instance().Clear();
    App().DestroyGameWindow();
    App().DeletePlayers();
    ASSERT_TRUE(run.fired) << "no rocket left the launcher";
    ASSERT_GT(run.puffs[0] + run.puffs[1], 0u) << "the rocket flew without its trails";
    EXPECT_GT(run.puffs[0], 0u) << "the flame trail laid no puff";
    EXPECT_GT(run.puffs[1], 0u) << "the smoke trail laid no puff";
    ASSERT_GE(run.endedAt, 0.0) << "the rocket never ended";
    std::printf("[ rocket  ] flew %.2f s, puffs %zu and %zu; trails gone %.2f s after; flare gone %.2f s after its launch\n",
                run.endedAt - run.firedAt, run.puffs[0], run.puffs[1], run.trailsGoneAt - run.endedAt,
                run.flareGoneAt - run.flareAt);
    EXPECT_TRUE(run.letGo[0] && run.letGo[1]) << "a trail was not let go with its puffs alive when the rocket ended";
    ASSERT_GE(run.trailsGoneAt, 0.0) << "the trails outlived their puffs";
    ASSERT_TRUE(run.flareMade) << "the flare carried no flare effect";
    EXPECT_GT(run.flames, 0u);
    EXPECT_GT(run.smoke, 0u);
    EXPECT_TRUE(run.lit) << "the flare never shone";
    ASSERT_GE(run.flareGoneAt, 0.0) << "the flare never burnt out";
    // It burns for its last burn time at least ("BurnTime3" 7 s).
    EXPECT_GE(run.flareGoneAt - run.flareAt, 7.0);
    EXPECT_TRUE(run.finishedBeforeGone) << "the flare went before its effect was finished";
}

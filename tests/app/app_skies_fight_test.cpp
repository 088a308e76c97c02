// The hoppers over the square, in a level run through the application's own services: the
// player walks under the square's skies; the trigger box there wakes the hoppers, which take the
// flyer zone above and circle inside it, one making for the player to fly over it, whose strike
// takes the player's health (the hopper's aim bends its leg into the player's body); a carbine's
// worth of rounds kills a hopper, which falls as a rag doll, and the level's register counts it
// once. The ridge's fireflies sleep on their path meanwhile. A hopper shot down low bursts into
// the armoured bugs' hit effects, whose shell pieces fly and whose splats land on the square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ai/AIMarkerBox.h"
#include "ai/bugs/AIBugHopper.h"
#include "ai/bugs/AIBugHopperFirefly.h"
#include "audio/AudioPlayable.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/objects/GameTime.h"
#include "ai/RegisterManager.h"
#include "app/Settings.h"
#include "particles/systems/ParticleSystemWarriorBulletHit.h"
#include "render/effects/ResourceDecal.h"
#include "platform/audio/HeadlessAudio.h"
#include "player/AIPlayer.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/support/MixSearch.h"
#include "tests/support/WavSamples.h"
#include "world/DamageInfo.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectDecal.h"

namespace {

struct Skies : RunFindings {
    enum Stage { WAITING, WAKING, CIRCLING, SHOT, DONE } stage = WAITING;
    double since = 0.0;
    Vec3 start[3];
    bool madeForPlayer = false;
    bool strayed = false;
    // The player's health a frame ago; whether a fly-over's strike lowered it.
    float health = 0.0f;
    bool struck = false;
};

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
using SkiesFightTest = AppRecordedLevelTest;

// The run plays a thirtieth of a second a frame on its own stopwatch, for at most its stages'
// limits and a margin: on the wall clock it played as many frames as the machine could.
constexpr int kSkiesMostFrames = 150 * 30;

bool Inside(const AABoundingBox& box, const Vec3& p) {
    return p.x >= box.GetMin().x && p.x <= box.GetMax().x && p.z >= box.GetMin().z && p.z <= box.GetMax().z &&
           p.y >= box.GetMin().y - 1.0f && p.y <= box.GetMax().y + 1.0f;
}

}  // namespace

TEST_F(SkiesFightTest, TheSquaresHoppersWakeCircleInTheirZoneMakeForThePlayerAndOneShotIsCounted) {
    Skies skies;
    uint32_t killsBefore = 0;
    RunSteppedSampleLevel(kSkiesMostFrames, [&](GameSession& session, double now) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        auto* zone = Named<AIMarkerBox>("Cinderholt_SquareSkies");
        std::vector<AIBugHopper*> hoppers;
        for (const char* name : {"Cinderholt_SkyHopper_1", "Cinderholt_SkyHopper_2", "Cinderholt_SkyHopper_3"})
            if (auto* hopper = Named<AIBugHopper>(name)) hoppers.push_back(hopper);
        auto stop = [&](bool holds, const std::string& what) {
            skies.Expect(holds, what);
            skies.stage = Skies::DONE;
            session.SetFinished(true);
        };
        switch (skies.stage) {
            case Skies::WAITING: {
                if (now < 1.0) return;
                if (!player || !zone || hoppers.size() != 3)
                    return stop(false, "the player, the skies' zone and three hoppers are placed");
                for (AIBugHopper* hopper : hoppers) skies.Expect(!hopper->IsActive(), "a hopper sleeps");
                for (const char* name : {"Cinderholt_RidgeFirefly_1", "Cinderholt_RidgeFirefly_2"}) {
                    auto* firefly = Named<AIBugHopperFirefly>(name);
                    skies.Expect(firefly && !firefly->IsActive(), "a firefly sleeps on the ridge");
                }
                if (auto* firefly = Named<AIBugHopperFirefly>("Cinderholt_RidgeFirefly_2"))
                    skies.Expect(firefly->GetAttackType() == AIFIREFLY_FIREBALL, "the second spits fireballs");
                player->SetPosition({55.0f, 0.0f, -55.0f});
                player->UpdateContext();
                skies.since = now;
                skies.stage = Skies::WAKING;
                return;
            }
            case Skies::WAKING: {
                bool awake = true;
                for (AIBugHopper* hopper : hoppers) awake = awake && hopper->IsActive() && hopper->GetFlyerZone() == zone;
                if (awake && hoppers.size() == 3) {
                    for (size_t i = 0; i < 3; ++i) skies.start[i] = hoppers[i]->GetPosition();
                    skies.stage = Skies::CIRCLING;
                    skies.since = now;
                } else if (now > skies.since + 10.0) {
                    stop(false, "the trigger under the skies wakes the hoppers and they take the zone");
                }
                return;
            }
            case Skies::CIRCLING: {
                player->SetPosition({55.0f, 0.0f, -55.0f});  // it stands its ground
                // Its shield worn through (as the ridge's shards wear it): what a strike takes
                // comes off its health.
                player->m_ShieldVal = 0.0f;
                const float health = player->GetHealth();
                bool flyingOver = false;
                for (AIBugHopper* hopper : hoppers)
                    flyingOver = flyingOver || (hopper->IsAlive() && hopper->GetTarget() == player && hopper->IsFlyOverTarget());
                if (skies.health > 0.0f && health < skies.health && flyingOver) skies.struck = true;
                skies.health = health;
                const AABoundingBox box = zone->GetWorldBox();
                for (AIBugHopper* hopper : hoppers) {
                    if (!hopper->IsAlive()) continue;
                    if (!Inside(box, hopper->GetPosition()) && !skies.strayed) {
                        skies.strayed = true;
                        const Vec3 p = hopper->GetPosition();
                        skies.Expect(false, "a hopper keeps to its zone, not at " + std::to_string(p.x) + " " +
                                                std::to_string(p.y) + " " + std::to_string(p.z));
                    }
                    if (hopper->GetTarget() == player && hopper->IsFlyOverTarget()) skies.madeForPlayer = true;
                }
                // (The square's watch may shoot one down meanwhile: those still flying count.)
                bool moved = !hoppers.empty();
                for (size_t i = 0; i < hoppers.size() && i < 3; ++i)
                    moved = moved && (!hoppers[i]->IsAlive() ||
                                      Vec3Length(hoppers[i]->GetPosition() - skies.start[i]) > 5.0f);
                if (moved && skies.madeForPlayer && skies.struck) {
                    // A burst of carbine rounds from the player into a hopper still flying.
                    AIBugHopper* victim = nullptr;
                    for (AIBugHopper* hopper : hoppers)
                        if (hopper->IsAlive()) victim = hopper;
                    if (!victim) return stop(false, "a hopper is still flying to be shot");
                    DamageInfo rounds(victim->GetPosition(), {0, 1, 0}, player->GetPosition(), player, 1.0f);
                    rounds.m_Intensity[DAMAGETYPE_PIERCESOFT] = 400.0f;
                    // Its death blast may take a neighbour flying close by: the register counts
                    // each hopper this call killed, the victim among them, and a second burst into
                    // the body counts none.
                    auto counted = [&] {
                        int n = 0;
                        for (AIBugHopper* hopper : hoppers) n += hopper->IsKillCounted() ? 1 : 0;
                        return n;
                    };
                    const int countedBefore = counted();
                    killsBefore = RegisterManager::Instance()->GetKills(RegisterManager::KILLS_HOPPER);
                    victim->ApplyDamage(rounds);
                    skies.Expect(victim->GetMode() == AIMODE_DEAD, "the rounds kill the hopper");
                    skies.Expect(victim->GetRagDoll() != nullptr, "it falls as a rag doll");
                    skies.Expect(victim->IsKillCounted(), "its kill is counted as it dies");
                    const uint32_t killed = uint32_t(counted() - countedBefore);
                    victim->ApplyDamage(rounds);
                    skies.Expect(RegisterManager::Instance()->GetKills(RegisterManager::KILLS_HOPPER) == killsBefore + killed,
                                 "the register counts each hopper killed once");
                    skies.stage = Skies::SHOT;
                } else if (now > skies.since + 60.0) {
                    stop(false, std::string("within 60 s") + (moved ? "" : " every hopper circles") +
                                    (skies.madeForPlayer ? "" : " a hopper makes for the player") +
                                    (skies.struck ? "" : " a fly-over strikes the player"));
                }
                return;
            }
            case Skies::SHOT:
                return stop(true, "");
            case Skies::DONE:
                return;
        }
    });
    ASSERT_EQ(skies.stage, Skies::DONE);
    EXPECT_TRUE(skies.problems.empty()) << ::testing::PrintToString(skies.problems);
}

namespace {

// The bugs' green splats placed in the zone tree under the zone from the time on.
int32_t GreenSplatsUnder(const WorldObjectContext* zone, double since) {
    if (!zone) return 0;
    const ResourceDecal* green[] = {Named<ResourceDecal>(ParticleSystemWarriorBulletHit::kDefaultSplat1),
                                    Named<ResourceDecal>(ParticleSystemWarriorBulletHit::kDefaultSplat2)};
    int32_t n = 0;
    for (const WorldObjectDecal* decal : zone->GetDecals())
        if (decal->GetCreationTime() >= since && decal->GetResource() &&
            (decal->GetResource() == green[0] || decal->GetResource() == green[1]))
            ++n;
    for (const WorldObjectContext* child : zone->GetChildren()) n += GreenSplatsUnder(child, since);
    for (const WorldObjectContext* child : zone->GetSplitChildren()) n += GreenSplatsUnder(child, since);
    return n;
}

struct Downed : RunFindings {
    enum Stage { WAITING, WAKING, SWOOPING, FALLING, DONE } stage = WAITING;
    double since = 0.0;
    int32_t adaptive = -1;  // the setting before the run changed it
    size_t bursts = 0;      // the bursts made by the kill
    uint64_t splats = 0;    // splats the bursts scheduled
    int32_t decals = 0;     // green splats placed since the kill
    double killedAt = 0.0;  // the session's game time of the kill
};

}  // namespace

// A hopper shot down as it swoops low over the square bursts, as any flyer dies, into sixteen
// of the armoured bugs' hit effects: each throws a piece of shell, drawn with the shared hit
// look, and about every other one that meets the ground within its fall schedules a green
// splat, which the level's zones then hold.
TEST_F(SkiesFightTest, AHopperShotDownLowBurstsIntoShellPiecesAndSplatsTheSquare) {
    Downed downed;
    RunSteppedSampleLevel(kSkiesMostFrames, [&](GameSession& session, double now) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        std::vector<AIBugHopper*> hoppers;
        for (const char* name : {"Cinderholt_SkyHopper_1", "Cinderholt_SkyHopper_2", "Cinderholt_SkyHopper_3"})
            if (auto* hopper = Named<AIBugHopper>(name)) hoppers.push_back(hopper);
        auto stop = [&](bool holds, const std::string& what) {
            downed.Expect(holds, what);
            downed.stage = Downed::DONE;
            session.SetFinished(true);
        };
        switch (downed.stage) {
            case Downed::WAITING: {
                if (now < 1.0) return;
                if (!player || hoppers.size() != 3) return stop(false, "the player and three hoppers are placed");
                // A splat is placed only above 30 frames a second of real time with adaptive
                // effects, which a loaded test machine may not reach.
                downed.adaptive = Settings::Instance()->GetAdaptivePerformance();
                Settings::Instance()->SetAdaptivePerformance(0);
                // The hit look is the sample's: a burst made now draws its shell piece.
                auto* probe = new ParticleSystemWarriorBulletHit;
                downed.Expect(probe->GetShellPiece().m_Type != nullptr, "the shared hit look has a particle type");
                delete probe;
                player->SetPosition({55.0f, 0.0f, -55.0f});
                player->UpdateContext();
                downed.since = now;
                downed.stage = Downed::WAKING;
                return;
            }
            case Downed::WAKING:
            case Downed::SWOOPING: {
                player->SetPosition({55.0f, 0.0f, -55.0f});
                AIBugHopper* low = nullptr;
                for (AIBugHopper* hopper : hoppers)
                    if (hopper->IsActive() && hopper->IsAlive() && hopper->GetPosition().y < 3.0f) low = hopper;
                if (!low) {
                    if (now > downed.since + 60.0) stop(false, "within 60 s a hopper swoops below 3 m");
                    return;
                }
                const size_t burstsBefore = ParticleSystemWarriorBulletHit::GetLiveCount();
                const uint64_t splatsBefore = ParticleSystemWarriorBulletHit::GetSplatCount();
                DamageInfo rounds(low->GetPosition(), {0, 1, 0}, player->GetPosition(), player, 1.0f);
                rounds.m_Intensity[DAMAGETYPE_PIERCESOFT] = 400.0f;
                low->ApplyDamage(rounds);
                downed.Expect(low->GetMode() == AIMODE_DEAD, "the rounds kill the hopper");
                downed.bursts = ParticleSystemWarriorBulletHit::GetLiveCount() - burstsBefore;
                downed.splats = ParticleSystemWarriorBulletHit::GetSplatCount() - splatsBefore;
                downed.killedAt = GameTime::GetSessionGameTime();
                downed.since = now;
                downed.stage = Downed::FALLING;
                return;
            }
            case Downed::FALLING: {
                // The splats land within a second of the bursts (two half-second steps of fall).
                if (now < downed.since + 1.5) return;
                downed.decals = GreenSplatsUnder(WorldObjectContext::GetRoot(), downed.killedAt);
                stop(true, "");
                return;
            }
            case Downed::DONE:
                return;
        }
    });
    if (downed.adaptive >= 0) Settings::Instance()->SetAdaptivePerformance(downed.adaptive);
    ASSERT_EQ(downed.stage, Downed::DONE);
    EXPECT_TRUE(downed.problems.empty()) << ::testing::PrintToString(downed.problems);
    EXPECT_GE(downed.bursts, 16u) << "the dying hopper's gib bursts";
    EXPECT_GE(downed.splats, 1u) << "a burst low over the ground schedules its splat";
    // (A splat where others already cover the ground is not placed, so not every one lands.)
    EXPECT_GE(downed.decals, 1) << "a splat is placed in the level's zones";
}

namespace {

// The skies' run heard: the headless sound device mixing on the game clock and keeping its mix.
class SkiesHeardTest : public AppSampleLevelTest {
protected:
    void SetUp() override {
        snd::HeadlessConfig config;
        config.callLog = false;
        config.clock = [] {
            GameSession* session = GameSession::GetCurrent();
            return session ? session->GetClock().GetGameTime() : 0.0;
        };
        snd::SetDeviceFactory(snd::HeadlessDeviceFactory(config, &m_Device));
        // The level's other sounds, the player's own, the hopper's screech as it spots the player
        // and the watch's carbines firing at the hoppers would sound over the glide.
        const SampleDataCopy& data = m_Hooks.Sample();
        data.SilenceAllButThePlayer();
        data.SilencePlayer();
        const auto sound = [](const std::string& folder, const std::string& file) {
            return "Filename: { \"OV\\\\Globals\\\\Sounds\\\\FX\\\\" + folder + "\\\\" + file + "\" }";
        };
        data.SilenceSound("OV/Globals/Scripts/global_aibugs.resources", sound("Bugs", "hopper_screech.wav"));
        for (const char* shot : {"carbine_shot_primary.wav", "carbine_tailoff_primary.wav"})
            data.SilenceSound("OV/Globals/Scripts/global_aiweapons.resources", sound("Weapons", shot));
        AppSampleLevelTest::SetUp();
    }
    void TearDown() override {
        snd::SetDeviceFactory({});
        AppSampleLevelTest::TearDown();
    }
    snd::Ref<snd::HeadlessDevice> m_Device;
};

// How well one channel of the mix from frame `at` is the sound read from its start at `pitch`
// samples a frame, at the least-squares gain, over `span` frames: the part of the mix's power
// the sound leaves unexplained (0: the sound alone), and the gain.
std::pair<double, double> Unexplained(const std::vector<int16_t>& mix, int channel, size_t at,
                                      const std::vector<int16_t>& sound, double pitch, size_t span) {
    const auto [cross, power, heard] = testsupport::PitchedSumsAt(mix, channel, at, sound, 0.0, pitch, span);
    if (!(power > 0) || !(heard > 0)) return {1.0, 0.0};
    const double gain = cross / power;
    return {1.0 - gain * cross / heard, gain};
}

}  // namespace

// A hopper making for the player flies by it and is heard: the frame its glide starts, the mix
// from there is the glide's own samples (at whatever pitch the flight gives them), at one gain,
// heard on at least one side.
TEST_F(SkiesHeardTest, AHopperFlyingByThePlayerIsHeardGliding) {
    struct {
        bool woken = false;
        uint64_t before = 0, from = 0, to = 0;
        int after = -1;
    } run;
    RunSteppedSampleLevel(kSkiesMostFrames, [&](GameSession& session, double now) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!player || !m_Device) return;
        if (now < 1.0) return;
        player->SetPosition({55.0f, 0.0f, -55.0f});  // under the skies, standing its ground
        if (!run.woken) {
            player->UpdateContext();
            run.woken = true;
        }
        const uint64_t mixed = m_Device->FramesMixed();
        if (run.after < 0) {
            for (const char* name : {"Cinderholt_SkyHopper_1", "Cinderholt_SkyHopper_2", "Cinderholt_SkyHopper_3"})
                if (auto* hopper = Named<AIBugHopper>(name))
                    if (AudioPlayable* glide = hopper->GetGlideSound(); glide && glide->IsPlaying() && run.after < 0) {
                        run.from = run.before;
                        run.to = mixed;
                        run.after = 0;
                    }
        } else if (++run.after > 10) {
            session.SetFinished(true);
        }
        run.before = mixed;
        if (now > 60.0) session.SetFinished(true);
    });
    ASSERT_GE(run.after, 0) << "no hopper glided by within a minute";
    const std::vector<int16_t>& mix = m_Device->Capture();
    const uint64_t kept = m_Device->CaptureStartFrame();
    ASSERT_GE(run.from, kept);
    const std::vector<int16_t> glide =
        testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Sounds/FX/Bugs/hopper_glide.wav");
    ASSERT_GT(glide.size(), 4410u);
    // The start lies between the mix before and after the frame that started it; the pitch
    // within what a flight of 80 a second can give. A coarse search, then a fine one about it.
    constexpr size_t kSpan = 441;
    struct Best {
        double unexplained = 2.0, gain = 0, pitch = 1;
        size_t at = 0;
    } best;
    auto search = [&](size_t from, size_t to, size_t step, double low, double high, double pitchStep) {
        for (size_t at = from; at <= to; at += step)
            for (double pitch = low; pitch <= high; pitch += pitchStep) {
                const auto [left, gl] = Unexplained(mix, 0, at, glide, pitch, kSpan);
                const auto [right, gr] = Unexplained(mix, 1, at, glide, pitch, kSpan);
                const double worse = std::max(left, right);
                if (worse < best.unexplained) best = {worse, std::max(gl, gr), pitch, at};
            }
    };
    const size_t from = size_t(run.from - kept) > 8 ? size_t(run.from - kept) - 8 : 0;
    search(from, size_t(run.to - kept) + 8, 4, 0.75, 1.3, 0.01);
    const Best coarse = best;
    search(coarse.at > 4 ? coarse.at - 4 : 0, coarse.at + 4, 1, coarse.pitch - 0.01, coarse.pitch + 0.01, 0.0005);
    std::printf("[ glide    ] at mix frame %zu (%.3f s), pitch %.3f, gain %.3f, %.4f unexplained\n", best.at,
                double(best.at + kept) / 44100.0, best.pitch, best.gain, best.unexplained);
    EXPECT_LT(best.unexplained, 0.05);
    EXPECT_GT(best.gain, 0.05);
}

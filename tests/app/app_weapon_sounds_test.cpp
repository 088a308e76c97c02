// The weapons' and the explosions' sounds in a run of the sample level, with the headless mixer
// recording: the player takes up the carbine the campaign fights with and fires one shot, then
// the depot's rocket launcher and fires one rocket at the ground ahead, which goes off there; a
// hand grenade laid on the open ground goes off when its fuse runs out. Each sound is the one its
// weapon's or projectile's resource names, and each is found in the mix where the frame that
// started it left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ControllerAction.h"
#include "app/GameController.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/LivePointer.h"
#include "platform/audio/HeadlessAudio.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIMissileRocket.h"
#include "player/weapons/AIWeapon.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/app/HeardSound.h"
#include "tests/support/WavSamples.h"

namespace {

constexpr int kWeaponSoundsFramesPerSecond = 30;
constexpr size_t kWeaponSoundsSamplesPerFrame = 44100 / kWeaponSoundsFramesPerSecond;
constexpr int kWeaponSoundsMostFrames = 60 * kWeaponSoundsFramesPerSecond;
// Between two sounds: the one before has died away.
constexpr double kGap = 1.5;

// A sound started in the run: what started it, its sound resource and that resource's file, and
// the mix frame of the run's frame that started it.
struct WeaponSoundsStarted {
    std::string what;
    std::string resource;
    std::string file;
    uint64_t mixed = 0;
};

WeaponSoundsStarted Heard(const std::string& what, AudioPlayable* playable, uint64_t mixed) {
    ResourceSound* sound = playable ? playable->GetResource() : nullptr;
    std::string file = sound ? sound->GetFileName() : "";
    std::replace(file.begin(), file.end(), '\\', '/');
    return {what, sound ? sound->GetName() : "<none>", file, mixed};
}

bool Sounding(AudioPlayable* playable) {
    return playable && AudioPlayableManager::Instance().IsSounding(playable);
}

class AppWeaponSoundsTest : public AppRecordedLevelTest {
protected:
    AppWeaponSoundsTest() : AppRecordedLevelTest(size_t(kWeaponSoundsMostFrames / kWeaponSoundsFramesPerSecond + 5)) {}
};

}  // namespace

TEST_F(AppWeaponSoundsTest, EachWeaponsShotAndEachExplosionIsHeardAtItsFrame) {
    enum Stage { WAITING, CARBINE_UP, CARBINE_FIRING, LAUNCHER_UP, LAUNCHER_FIRING, ROCKET_FLYING, GRENADE_LAID, TAIL, DONE };
    Stage stage = WAITING;
    bool trigger = false;
    double since = 0.0;
    SerialPointer<AIMissileRocket> rocket;
    SerialPointer<AIMissileHandGrenade> grenade;
    std::vector<WeaponSoundsStarted> started;
    RunFindings findings;
    App().CreatePlayers();
    App().CreateGameWindow();
    AppHooksTest::RunSampleLevel(kWeaponSoundsMostFrames, [&](GameSession& session) {
        const double now = session.GetClock().GetGameTime();
        const uint64_t mixed = m_Device ? m_Device->FramesMixed() : 0;
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        auto* carbine = Named<AIWeapon>("Cinderholt_WellCarbine");
        auto* launcher = Named<AIWeapon>("Cinderholt_DepotRockets");
        if (!player || !carbine || !launcher || stage == DONE) {
            findings.Expect(player && carbine && launcher, "the level has its player, the well's carbine and the depot's launcher");
            session.SetFinished(true);
            return;
        }
        player->m_ControlInput.firePrimary = trigger;
        // Whatever goes off near the player, the player keeps standing.
        player->SetVulnerability(0.0f);
        const auto takeUp = [&](AIWeapon* weapon) {
            player->AddWeapon(weapon);
            player->SwitchToWeapon(weapon);
            since = now;
        };
        const auto inHand = [&](AIWeapon* weapon) {
            return player->GetActiveWeapon() == weapon && weapon->GetMode() == AIWEAPMODE_INHAND && now > since + kGap;
        };
        switch (stage) {
            case WAITING: {
                if (session.GetMasterViewportOwner() != player || player->m_pDropPod.Get()) return;
                ControllerManager::Instance().Clear();
                auto* controller = new GameController;
                ControllerManager::Instance().Register(controller);
                controller->AddBinding(ACTION_FIREPRIMARY, new HeldBinding(ACTION_FIREPRIMARY, controller, trigger));
                session.SetListenerEntity(player);
                takeUp(carbine);
                stage = CARBINE_UP;
                return;
            }
            case CARBINE_UP:
                player->m_ViewPitch = 0.0f;
                if (!inHand(carbine)) return;
                trigger = true;
                stage = CARBINE_FIRING;
                return;
            case CARBINE_FIRING:
                // The trigger held until the shot sounds: one shot.
                if (!Sounding(carbine->GetPlayable(AIWeapon::SOUND_SHOT_PRIMARY))) return;
                trigger = false;
                started.push_back(Heard("the carbine's shot", carbine->GetPlayable(AIWeapon::SOUND_SHOT_PRIMARY), mixed));
                takeUp(launcher);
                stage = LAUNCHER_UP;
                return;
            case LAUNCHER_UP:
                // At the ground some strides ahead.
                player->m_ViewPitch = 0.35f;
                if (!inHand(launcher)) return;
                trigger = true;
                stage = LAUNCHER_FIRING;
                return;
            case LAUNCHER_FIRING:
                if (!rocket.Get())
                    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                        if (auto* missile = dynamic_cast<AIMissileRocket*>(object)) rocket.Set(missile);
                if (!Sounding(launcher->GetPlayable(AIWeapon::SOUND_SHOT_PRIMARY))) return;
                trigger = false;
                started.push_back(Heard("the launcher's shot", launcher->GetPlayable(AIWeapon::SOUND_SHOT_PRIMARY), mixed));
                stage = ROCKET_FLYING;
                return;
            case ROCKET_FLYING: {
                AIMissileRocket* missile = rocket.Get();
                findings.Expect(missile != nullptr, "the rocket flies until it goes off");
                if (!missile) {
                    stage = DONE;
                    return;
                }
                if (!missile->HasExploded()) return;
                if (!Sounding(missile->GetExplosionSound().Get())) return;
                started.push_back(Heard("the rocket's explosion", missile->GetExplosionSound().Get(), mixed));
                since = now;
                stage = GRENADE_LAID;
                return;
            }
            case GRENADE_LAID: {
                if (!grenade.Get()) {
                    if (now < since + kGap) return;
                    // On the open ground, more than twelve paces off: nobody near keeps its fuse waiting.
                    const Vec3 at = player->GetPosition() + Vec3{-13.0f, 1.0f, 0.0f};
                    auto* missile = new AIMissileHandGrenade;
                    missile->Launch(player, at, {0.0f, 0.0f, 0.0f}, 1.0);
                    grenade.Set(missile);
                    return;
                }
                AIMissileHandGrenade* missile = grenade.Get();
                if (!missile->HasExploded() || !Sounding(missile->GetExplosionSound().Get())) return;
                started.push_back(Heard("the hand grenade's explosion", missile->GetExplosionSound().Get(), mixed));
                since = now;
                stage = TAIL;
                return;
            }
            case TAIL:
                // The last sound's opening mixed and kept.
                if (now < since + 1.0) return;
                stage = DONE;
                session.SetFinished(true);
                return;
            case DONE:
                return;
        }
    });
    ControllerManager::Instance().Clear();
    App().DestroyGameWindow();
    App().DeletePlayers();
    EXPECT_TRUE(findings.problems.empty()) << ::testing::PrintToString(findings.problems);
    ASSERT_EQ(stage, DONE) << "stopped at stage " << int(stage);
    // Each from the resource its weapon or projectile names.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"the carbine's shot", "SndCarbineShotPrimary"},
        {"the launcher's shot", "SndRocketShotPrimary"},
        {"the rocket's explosion", "SndRocketExplode"},
        {"the hand grenade's explosion", AIMissileHandGrenade::kExplodeSound},
    };
    ASSERT_EQ(started.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(started[i].what, expected[i].first);
        EXPECT_EQ(started[i].resource, expected[i].second) << started[i].what;
    }

    // Each sound starts in the mix within a few frames of the frame that started it.
    ASSERT_TRUE(m_Device);
    const std::vector<int16_t>& mix = m_Device->Capture();
    const uint64_t first = m_Device->CaptureStartFrame();
    for (const WeaponSoundsStarted& s : started) {
        SCOPED_TRACE(s.what);
        const std::vector<int16_t> samples = testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/" + s.file);
        ASSERT_FALSE(samples.empty()) << s.file;
        const std::vector<double> sound(samples.begin(), samples.end());
        const size_t span = std::min(sound.size() * 2 / 3, size_t(44100 / 4));
        ASSERT_GE(s.mixed, first + 44100 + 2 * kWeaponSoundsSamplesPerFrame) << "the start and the second before it are in the mix kept";
        const size_t at = size_t(s.mixed - first);
        const auto [from, match] = Onset(mix, sound, at - 2 * kWeaponSoundsSamplesPerFrame, at + 4 * kWeaponSoundsSamplesPerFrame, span);
        // The same sound sought in the second before it was started: what the mix matches by chance.
        const auto [elsewhere, chance] = Onset(mix, sound, at - 44100, at - 3 * kWeaponSoundsSamplesPerFrame, span);
        std::printf("[ weapon sounds ] %s (%s): match %.2f at mix frame %zu, started by frame %zu; by chance %.2f at %zu\n",
                    s.what.c_str(), s.resource.c_str(), match, from, at, chance, elsewhere);
        // Noisy sounds, some over the tail of the one before: twice what chance gives.
        EXPECT_GT(match, 0.2) << "heard from mix frame " << from;
        EXPECT_GT(match, 2.0 * std::max(chance, 0.05)) << "heard from mix frame " << from;
    }
}

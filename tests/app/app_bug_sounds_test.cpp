// The bugs' and the relief dropship's sounds in a run of the sample level, with the headless
// mixer recording: a chariot shot in the square shows its material's effects, and the chariot,
// a ridge blaster and a ridge mite each play their death sound as they die; the dropship sent
// off takes its engine, hover and ascend playables from its class's effect resource, its engine
// sounding in flight, its hover as it holds a hover by the square, and its climb when it is told
// to climb from there. Each sound is traced to the
// resource it was made from, and each is found in the mix where the frame that started it
// left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "ai/bugs/AIBug.h"
#include "ai/vehicles/AIDropship.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "particles/effects/ResourceObjectSFXFlyingVehicle.h"
#include "particles/effects/ResourceObjectSFXGroundBug.h"
#include "particles/materials/ResourceMaterial.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "platform/audio/HeadlessAudio.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/app/HeardSound.h"
#include "tests/support/WavSamples.h"
#include "world/DamageInfo.h"

namespace {

constexpr int kFramesPerSecond = 30;
constexpr size_t kSamplesPerFrame = 44100 / kFramesPerSecond;
constexpr int kBugSoundsMostFrames = 30 * kFramesPerSecond;
constexpr double kSendAt = 9.0;
// The climb is asked once the dropship has hovered a second, and the run ends a while after.
constexpr double kClimbAfterHover = 1.0;
constexpr double kEndAfterClimb = 3.0;

// A sound started in the run: what started it, the resource it should come from, its file, and
// the mix frame of the run's frame that started it.
struct Started {
    std::string what;
    std::string resource;
    std::string file;
    uint64_t mixed = 0;
    bool seen = false;
};

std::string ResourceOf(const AudioPlayable* playable) {
    ResourceSound* sound = playable ? playable->GetResource() : nullptr;
    return sound ? sound->GetName() : "<none>";
}

class AppBugSoundsTest : public AppRecordedLevelTest {
protected:
    AppBugSoundsTest() : AppRecordedLevelTest(size_t(kBugSoundsMostFrames / kFramesPerSecond + 5)) {}
};

}  // namespace

TEST_F(AppBugSoundsTest, TheBugsDeathsAndTheDropshipsFlightAreHeardFromTheirEffectResources) {
    struct Death {
        const char* bug;
        double at;
        const char* sound;
        const char* file;
    };
    const Death deaths[] = {
        {"Cinderholt_SquareChariot_1", 1.0, "SndChariotDeath", "Bugs/chariot_death.wav"},
        {"Cinderholt_RidgeBlaster_1", 3.0, "SndBlasterDeath", "Bugs/blaster_death.wav"},
        {"Cinderholt_RidgeMite_1", 5.0, "SndCliffMiteDeath", "Bugs/cliff_mite_death.wav"},
    };
    std::vector<Started> started;
    std::vector<const Death*> dying;
    size_t nextDeath = 0;
    bool sent = false, climbed = false, engineStarted = false, hoverStarted = false;
    double hoverAt = 0.0, climbAt = 0.0;
    std::string hoverFrom, chariotMaterial;
    uint64_t hitEffects = 0;
    RunFindings findings;
    App().CreateGameWindow();
    AppHooksTest::RunSampleLevel(kBugSoundsMostFrames, [&](GameSession& session) {
        const double now = session.GetClock().GetGameTime();
        const uint64_t mixed = m_Device ? m_Device->FramesMixed() : 0;
        // The listener rides with the next thing to be heard, half a second before it is.
        if (nextDeath < std::size(deaths) && now >= deaths[nextDeath].at - 0.5 && dying.empty())
            if (auto* next = Named<AIBug>(deaths[nextDeath].bug)) session.SetListenerEntity(next);
        if (nextDeath == std::size(deaths) && dying.empty() && now >= kSendAt - 0.5)
            if (auto* craft = Named<AIDropshipGrunt>("Cinderholt_Dropship_Relief")) session.SetListenerEntity(craft);
        if (nextDeath < std::size(deaths) && now >= deaths[nextDeath].at) {
            const Death& d = deaths[nextDeath++];
            auto* bug = Named<AIBug>(d.bug);
            findings.Expect(bug != nullptr, std::string(d.bug) + " is in the level");
            if (!bug) return;
            // Woken as the level's triggers wake them when the player comes near.
            bug->SetActive(true);
            bug->StartInPlay();
            // A buried mite cannot be hurt until it has climbed out.
            bug->SetVulnerability(1.0f);
            if (nextDeath == 1) {
                // A round into the chariot first: its material's effects show where it struck.
                if (const ResourceObjectSFXChariot* effects = ResourceObjectSFXChariot::GetInstance())
                    if (ResourceMaterial* material = effects->GetMaterial()) chariotMaterial = material->GetName();
                AABoundingBox box = bug->GetWorldBox();
                const Vec3 at = box.GetCentre();
                DamageInfo hit(at, {0, 1, 0}, at + Vec3{0, 0, -5}, nullptr, 1.0f);
                hit.m_Intensity[DAMAGETYPE_PIERCESOFT] = 5.0f;
                bug->SetHealth(1000.0f);
                const uint64_t before = ParticleSystemGeneric::GetStartCount();
                bug->ApplyDamage(hit);
                hitEffects = ParticleSystemGeneric::GetStartCount() - before;
            }
            bug->Kill(false, false, 0.0f);
            dying.push_back(&d);
        }
        // A bug's death sound starts in the frame its dying begins (a mite's a frame or so after
        // it is killed).
        for (auto it = dying.begin(); it != dying.end();) {
            auto* bug = Named<AIBug>((*it)->bug);
            if (bug && bug->GetDeathPlayable()) {
                findings.Expect(ResourceOf(bug->GetDeathPlayable()) == (*it)->sound,
                                std::string((*it)->bug) + " plays " + (*it)->sound + ", not " +
                                    ResourceOf(bug->GetDeathPlayable()));
                started.push_back({std::string((*it)->bug) + "'s death", (*it)->sound, (*it)->file, mixed});
                it = dying.erase(it);
            } else {
                ++it;
            }
        }
        auto* dropship = Named<AIDropshipGrunt>("Cinderholt_Dropship_Relief");
        if (!dropship) return;
        if (!sent && now >= kSendAt) {
            sent = true;
            for (const char* name : {"Cinderholt_Relief_Start", "Cinderholt_Relief_Speed"})
                if (auto* action = Named<AIAction>(name)) action->Execute(nullptr);
        }
        if (AudioPlayable* engine = dropship->GetEngineSound();
            sent && !engineStarted && engine && AudioPlayableManager::Instance().IsSounding(engine)) {
            engineStarted = true;
            started.push_back({"the dropship's engine", "SndGruntEngine", "Vehicles/dropship_engine.wav", mixed});
            findings.Expect(ResourceOf(engine) == "SndGruntEngine", "the engine is made from SndGruntEngine");
            hoverFrom = ResourceOf(dropship->GetHoverSound());
        }
        if (AudioPlayable* hover = dropship->GetHoverSound();
            sent && !hoverStarted && hover && AudioPlayableManager::Instance().IsSounding(hover)) {
            hoverStarted = true;
            hoverAt = now;
            findings.Expect(dropship->GetSpecialMode() == AIFVSM_OLDHOVER, "the hover sounds as the dropship hovers");
            started.push_back({"the dropship's hover", "SndGruntHover", "Vehicles/dropship_hover.wav", mixed});
        }
        if (hoverStarted && !climbed && now >= hoverAt + kClimbAfterHover) {
            climbed = true;
            climbAt = now;
            dropship->Ascend();
            AudioPlayable* climb = dropship->GetAscendSound();
            findings.Expect(ResourceOf(climb) == "SndGruntAscend", "the climb is made from SndGruntAscend");
            findings.Expect(climb && AudioPlayableManager::Instance().IsSounding(climb), "the climb sounds at once");
            started.push_back({"the dropship's climb", "SndGruntAscend", "Vehicles/dropship_ascend.wav", mixed});
        }
        if (climbed && now >= climbAt + kEndAfterClimb) session.SetFinished(true);
    });
    App().DestroyGameWindow();
    EXPECT_TRUE(findings.problems.empty()) << ::testing::PrintToString(findings.problems);
    EXPECT_EQ(chariotMaterial, "ResourceMaterial_SheetMetal") << "the chariot's hits show its resource's material";
    EXPECT_GT(hitEffects, 0u) << "the round into the chariot showed its material's particles";
    EXPECT_EQ(hoverFrom, "SndGruntHover") << "the hover slot is filled from its resource";
    ASSERT_TRUE(engineStarted) << "the dropship's engine never sounded";
    ASSERT_TRUE(hoverStarted) << "the dropship's hover never sounded";
    ASSERT_TRUE(climbed);
    ASSERT_EQ(started.size(), std::size(deaths) + 3);

    // Each sound starts in the mix within a few frames of the frame that started it.
    ASSERT_TRUE(m_Device);
    const std::vector<int16_t>& mix = m_Device->Capture();
    const uint64_t first = m_Device->CaptureStartFrame();
    for (const Started& s : started) {
        SCOPED_TRACE(s.what);
        const std::vector<int16_t> samples =
            testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Sounds/FX/" + s.file);
        ASSERT_FALSE(samples.empty()) << s.file;
        const std::vector<double> sound(samples.begin(), samples.end());
        const size_t span = std::min(sound.size() * 2 / 3, size_t(44100 / 4));
        ASSERT_GE(s.mixed, first + 2 * kSamplesPerFrame) << "the start is in the mix kept";
        const size_t at = size_t(s.mixed - first);
        const auto [from, match] = Onset(mix, sound, at - 2 * kSamplesPerFrame, at + 4 * kSamplesPerFrame, span);
        // The same sound sought in the second before it was started: what the mix matches by chance.
        const size_t quietFrom = at > 44100 + first ? at - 44100 : 0;
        const auto [elsewhere, chance] = Onset(mix, sound, quietFrom, at - 3 * kSamplesPerFrame, span);
        std::printf("[ bug sounds ] %s (%s): match %.2f at mix frame %zu, started by frame %zu; by chance %.2f at %zu\n",
                    s.what.c_str(), s.resource.c_str(), match, from, at, chance, elsewhere);
        // These are noisy sounds, and the engine's and the mite's are started over others (the
        // pilot's call, the mite's climb), so the bar is half again what chance gives.
        EXPECT_GT(match, 1.5 * std::max(chance, 0.05)) << "heard from mix frame " << from;
    }
}

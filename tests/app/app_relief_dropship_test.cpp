// The relief dropship and the bomber in a run of the sample level. The run sends them at the
// opening, with the same actions the dropship and shaft objectives run: the dropship flies its
// route, slows into a hover by the square as it passes its third waypoint (its hover loop heard
// while it hovers, silent once it is down), sinks onto the ash and
// lets its two grunts climb off in the drop-off formation; the bomber takes to its beat and lays
// napalm on the shaft's mouth, the view shaking as the line takes (the shake waits out the fall).
// A save taken once the grunts stand on the ground holds the dropship landed and still, carrying
// no squad, and the grunts out of their dropship mode. Both craft trail contrails, each holding
// the contrail resource its craft names, and the flying dropship's lay points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "ai/vehicles/AIBomber.h"
#include "ai/vehicles/AIDropship.h"
#include "audio/AudioPlayableManager.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/PerformanceReport.h"
#include "packages/CompressedScript.h"
#include "particles/systems/EventAnimatedNapalmLaunch.h"
#include "particles/systems/ParticleSystemAnimatedNapalm.h"
#include "particles/systems/ParticleSystemConTrail.h"
#include "particles/systems/ParticleSystemDustRing.h"
#include "render/scene/RenCamera.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/support/TempFolder.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"

namespace {

namespace fs = std::filesystem;

constexpr double kReliefDropshipSendAt = 1.0;
constexpr double kLandAt = kReliefDropshipSendAt + 10.0;
constexpr double kUnloadAt = kLandAt + 16.0;
constexpr double kReliefDropshipGiveUpAt = 70.0;

std::string ReliefDropshipBlock(const std::string& text, const std::string& name) {
    const size_t guid = text.find("__GUID: { \"" + name + "\" }");
    if (guid == std::string::npos) return "";
    const size_t end = text.find("\n}\n", guid);
    return text.substr(guid, end == std::string::npos ? std::string::npos : end - guid);
}

void Run(const char* name) {
    if (auto* action = Named<AIAction>(name)) action->Execute(nullptr);
}

struct Relief {
    bool sent = false, landingAsked = false, unloaded = false, napalmDropped = false, saved = false;
    size_t ringMotes = 0;  // the most the downdraft's ring had alive in a frame
    std::string ringLook;  // the ring's resource, the ground's
    bool hovered = false, landed = false, ringSeen = false, engineHeard = false, flyByHeard = false;
    bool hoverHeard = false, hoverAfterLanding = false;  // the hover loop, while hovering and once down
    bool contrailsNamed = false, contrailPoints = false;
    std::string reportOnceNamed;  // the performance report of the frame the contrails held theirs
    int bursts = 0;
    double droppedAt = -1.0, firstBurstAt = -1.0, lastBurstAt = -1.0, shakeDueAt = -1.0;
    size_t shakersBefore = 0;
    bool shaken = false;
    const AIHuman* grunts[2] = {};
    RunFindings findings;
};

bool OnTheGround(const AIHuman& grunt) {
    return grunt.IsActive() && grunt.GetSpecialMode() == AIHSM_NONE;
}

void ReliefDropshipSave(Relief& r, GameSession& session) {
    TempFolder folder("reliefsave");
    const std::string path = (fs::path(folder.Path()) / "state.sav").string();
    r.findings.Expect(session.WriteStateFile(path), "the state is written");
    std::vector<uint8_t> bytes;
    r.findings.Expect(ReadCompressedScript(path, bytes), "the state reads back");
    const std::string text(bytes.begin(), bytes.end());
    const std::string dropship = ReliefDropshipBlock(text, "Cinderholt_Dropship_Relief");
    r.findings.Expect(dropship.find("m_FVSpecialMode: { \"AIFVSM_OLDLANDED\" }") != std::string::npos,
                      "the save holds the dropship landed");
    r.findings.Expect(dropship.find("MovementMode: { \"AIMODE_STILL\" }") != std::string::npos,
                      "the save holds the dropship still");
    r.findings.Expect(dropship.find("Squad: { \"Cinderholt_Squad_Relief\" }") == std::string::npos,
                      "the save holds the squad gone from the dropship");
    for (const char* grunt : {"Cinderholt_Relief_Oskett", "Cinderholt_Relief_Brennic"})
        r.findings.Expect(ReliefDropshipBlock(text, grunt).find("AIHSM_DROPSHIP") == std::string::npos,
                          std::string(grunt) + " is out of its dropship mode in the save");
    r.saved = true;
}

void ReliefDropshipWatch(Relief& r, GameSession& session, double now) {
    auto* dropship = Named<AIDropshipGrunt>("Cinderholt_Dropship_Relief");
    auto* bomber = Named<AIBomber>("Cinderholt_Bomber");
    r.findings.Expect(dropship && bomber, "the relief dropship and the bomber are there");
    if (!dropship || !bomber) {
        session.SetFinished(true);
        return;
    }
    if (!r.sent && now >= kReliefDropshipSendAt) {
        r.sent = true;
        for (const char* action : {"Cinderholt_Relief_Start", "Cinderholt_Relief_Speed", "Cinderholt_Bomber_Start"})
            Run(action);
        AISquad* squad = dropship->GetSquad();
        r.findings.Expect(squad && squad->GetMembers().size() == 2, "the dropship carries its squad of two");
        if (squad)
            for (size_t i = 0; i < 2 && i < squad->GetMembers().size(); ++i) r.grunts[i] = squad->GetMembers()[i];
    }
    if (dropship->GetSpecialMode() == AIFVSM_OLDHOVER) r.hovered = true;
    if (AudioPlayable* hover = dropship->GetHoverSound(); hover && AudioPlayableManager::Instance().IsSounding(hover)) {
        if (dropship->GetSpecialMode() == AIFVSM_OLDHOVER) r.hoverHeard = true;
        if (dropship->GetSpecialMode() == AIFVSM_OLDLANDED) r.hoverAfterLanding = true;
    }
    if (r.sent && !r.contrailsNamed) {
        // The dropship's outer pair holds the first of its two resources, the inner pair the second.
        const auto held = [](ParticleSystemConTrail* trail, const char* name) {
            return trail && trail->GetConTrailResource() && trail->GetConTrailResource()->GetName() == name;
        };
        r.contrailsNamed = held(dropship->GetConTrail(0), "ConTrail_Resource_DropShipGrunt1") &&
                           held(dropship->GetConTrail(1), "ConTrail_Resource_DropShipGrunt1") &&
                           held(dropship->GetConTrail(2), "ConTrail_Resource_DropShipGrunt2") &&
                           held(dropship->GetConTrail(3), "ConTrail_Resource_DropShipGrunt2") &&
                           held(bomber->GetConTrail(0), AIBomber::kConTrailName) &&
                           held(bomber->GetConTrail(1), AIBomber::kConTrailName);
        if (r.contrailsNamed) r.reportOnceNamed = WritePerformanceReport(0x8, PerformanceFigures{});
    }
    if (ParticleSystemConTrail* trail = dropship->GetConTrail(0); trail && !trail->GetPuffs().empty())
        r.contrailPoints = true;
    if (ParticleSystemDustRing* ring = dropship->GetDustRing(); ring && ring->GetResource()) {
        r.ringSeen = true;
        r.ringMotes = std::max(r.ringMotes, ring->GetLiveCount());
        r.ringLook = ring->GetResource()->GetName();
    }
    if (AudioPlayable* engine = dropship->GetEngineSound();
        engine && AudioPlayableManager::Instance().IsSounding(engine))
        r.engineHeard = true;
    if (AudioPlayable* flyBy = bomber->GetFlyBySoundInstance();
        flyBy && AudioPlayableManager::Instance().IsSounding(flyBy))
        r.flyByHeard = true;
    RenCamera* camera = RenCamera::Current();
    const size_t shakers = camera ? camera->GetShakerCount() : 0;
    if (!r.napalmDropped && now >= kReliefDropshipSendAt + 4.0) {
        r.napalmDropped = true;
        // As the shaft objective's success runs them: the drop, and the shake that waits for it.
        Run("Cinderholt_Bomber_Napalm");
        Run("Cinderholt_Napalm_Shake");
        r.droppedAt = now;
        auto* shake = Named<AIAction>("Cinderholt_Napalm_Shake");
        r.findings.Expect(shake && shake->GetDelayMin() > 0.0, "the napalm's shake waits for the fall");
        if (shake) r.shakeDueAt = now + shake->GetDelayMin();
        r.shakersBefore = shakers;
    }
    if (r.shakeDueAt >= 0.0 && !r.shaken && now >= r.shakeDueAt && shakers > r.shakersBefore) r.shaken = true;
    if (r.shakeDueAt >= 0.0 && now < r.shakeDueAt) r.shakersBefore = shakers;
    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
        if (auto* napalm = dynamic_cast<ParticleSystemAnimatedNapalm*>(object)) {
            const int launched = int(napalm->GetLaunchCount());
            if (launched > 0 && r.firstBurstAt < 0.0) r.firstBurstAt = now;
            if (launched > r.bursts) r.lastBurstAt = now;
            r.bursts = std::max(r.bursts, launched);
        }
    if (!r.landingAsked && now >= kLandAt) {
        r.landingAsked = true;
        r.findings.Expect(r.hovered, "the dropship hovers by the square before it lands");
        Run("Cinderholt_Relief_Land");
    }
    if (dropship->GetSpecialMode() == AIFVSM_OLDLANDED) r.landed = true;
    if (!r.unloaded && now >= kUnloadAt) {
        r.unloaded = true;
        r.findings.Expect(r.landed, "the dropship is down before its squad gets off");
        Run("Cinderholt_Relief_Unload");
    }
    const bool off = r.unloaded && r.grunts[0] && r.grunts[1] &&
                     ObjectRegistry::Instance().FindLive(r.grunts[0]) && ObjectRegistry::Instance().FindLive(r.grunts[1]) &&
                     OnTheGround(*r.grunts[0]) && OnTheGround(*r.grunts[1]);
    if (off && r.bursts > 0 && r.shaken && !r.saved) {
        ReliefDropshipSave(r, session);
        session.SetFinished(true);
    }
    if (now >= kReliefDropshipGiveUpAt) session.SetFinished(true);
}

// A small box laid on a launch point of the napalm line, which remembers the heat it takes. Not
// saved: it is the test's, not the level's. Its box stands for it at every distance, as the
// game's own small objects' boxes do: with a shape for the nearest level alone, a player more
// than a few metres away would find it holding no shape and nothing could touch it.
class HeatRecorder : public WorldObject {
public:
    explicit HeatRecorder(const Vec3& at) {
        SetStorageClass(STORAGE_TRANSIENT);
        m_Box.Set(at - Vec3{0.5f, 0.5f, 0.5f}, at + Vec3{0.5f, 0.5f, 0.5f});
        for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
            GetCollisionInfo().SetCollidable(level, COLLIDABLE_BOUNDINGBOX, 1.0f);
        UpdateContext();
    }
    void ApplyDamage(DamageInfo& damage) override {
        heat = std::max(heat, damage.m_Intensity[DAMAGETYPE_HEAT]);
        blast = std::max(blast, damage.m_Intensity[DAMAGETYPE_BLAST]);
    }
    float heat = 0.0f, blast = 0.0f;
};

struct HeatRun {
    bool sent = false, dropped = false;
    std::vector<HeatRecorder*> recorders;  // the level's objects: they go with it
    std::vector<float> heat, blast;        // what each took, read while the level runs
    int launched = 0;
    float value = 0.0f;
};

void WatchHeat(HeatRun& h, GameSession& session, double now) {
    if (!h.sent && now >= kReliefDropshipSendAt) {
        h.sent = true;
        Run("Cinderholt_Bomber_Start");
    }
    if (h.sent && !h.dropped && now >= kReliefDropshipSendAt + 4.0) {
        h.dropped = true;
        Run("Cinderholt_Bomber_Napalm");
    }
    // As soon as the bomb has spread the line's launches: a recorder on each point.
    if (h.dropped && h.recorders.empty())
        for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
            if (auto* launch = dynamic_cast<EventAnimatedNapalmLaunch*>(object))
                h.recorders.push_back(new HeatRecorder(launch->GetPosition()));
    h.heat.resize(h.recorders.size());
    h.blast.resize(h.recorders.size());
    for (size_t i = 0; i < h.recorders.size(); ++i)
        if (ObjectRegistry::Instance().FindLive(h.recorders[i])) {
            h.heat[i] = h.recorders[i]->heat;
            h.blast[i] = h.recorders[i]->blast;
        }
    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
        if (auto* napalm = dynamic_cast<ParticleSystemAnimatedNapalm*>(object)) {
            h.launched = std::max(h.launched, int(napalm->GetLaunchCount()));
            h.value = napalm->GetDamageValue();
        }
    const bool allLaunched = !h.recorders.empty() && h.launched >= int(h.recorders.size());
    if (allLaunched || now >= kReliefDropshipGiveUpAt) session.SetFinished(true);
}

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
using ReliefDropshipRunTest = AppRecordedLevelTest;

}  // namespace

TEST_F(ReliefDropshipRunTest, TheReliefLandsByTheSquareItsGruntsClimbOffAndTheBomberLaysNapalm) {
    Relief r;
    // The game's view, whose camera takes the shakes.
    App().CreateGameWindow();
    // On the run's own stopwatch, a thirtieth of a second a frame, as the napalm run below.
    RunSteppedSampleLevel(int(kReliefDropshipGiveUpAt * 30.0),
                          [&r](GameSession& session, double now) {
                              ReliefDropshipWatch(r, session, now);
                          });
    App().DestroyGameWindow();
    EXPECT_TRUE(r.landed) << "the dropship never landed";
    EXPECT_TRUE(r.saved) << "the grunts never stood on the ground (or no napalm burst)";
    EXPECT_TRUE(r.ringSeen) << "the downdraft never raised its ring over the ash";
    EXPECT_GT(r.ringMotes, 0u) << "the ring's dust shows on the ash";
    EXPECT_EQ(r.ringLook, "DustRing_Resource_Ash");
    EXPECT_TRUE(r.engineHeard) << "the dropship's engine was never heard";
    EXPECT_TRUE(r.hoverHeard) << "the dropship's hover was never heard while it hovered by the square";
    EXPECT_FALSE(r.hoverAfterLanding) << "the hover went on sounding once the dropship was down";
    EXPECT_TRUE(r.flyByHeard) << "the bomber never passed the listener";
    EXPECT_TRUE(r.contrailsNamed) << "the craft's contrails never held the resources their craft name";
    EXPECT_TRUE(r.contrailPoints) << "the flying dropship's contrail never laid a point";
    // The report names each contrail resource with a count for every system reading it.
    const auto counts = [&r](const std::string& name) {
        const size_t at = r.reportOnceNamed.find("Effect " + name + ": ");
        return at == std::string::npos ? 0 : std::atoi(r.reportOnceNamed.c_str() + at + name.size() + 9);
    };
    for (const char* name : {"ConTrail_Resource_DropShipGrunt1", "ConTrail_Resource_DropShipGrunt2", AIBomber::kConTrailName})
        EXPECT_GE(counts(name), 2) << name << " in\n" << r.reportOnceNamed;
    EXPECT_GT(r.bursts, 0) << "the napalm laid no bursts";
    // The shake comes while the line is being laid: after its first burst, before its last.
    EXPECT_TRUE(r.shaken) << "the view never shook for the napalm";
    EXPECT_GE(r.shakeDueAt, r.firstBurstAt) << "dropped at " << r.droppedAt;
    EXPECT_LE(r.shakeDueAt, r.lastBurstAt) << "dropped at " << r.droppedAt;
    EXPECT_TRUE(r.findings.problems.empty()) << ::testing::PrintToString(r.findings.problems);
}

// The bomber's napalm in the headless run: its bomb spreads a line of launches, and each launch's
// heat blast reaches what lies on its point (heat only: the napalm deals no blast).
TEST_F(ReliefDropshipRunTest, TheBombersNapalmLineBurnsWhatLiesOnEachLaunchPoint) {
    HeatRun h;
    RunSteppedSampleLevel(int(kReliefDropshipGiveUpAt * 30.0), [&h](GameSession& session, double now) { WatchHeat(h, session, now); });
    ASSERT_TRUE(h.dropped) << "the bomber never dropped its napalm";
    ASSERT_FALSE(h.recorders.empty()) << "the napalm bomb spread no launches";
    EXPECT_EQ(h.launched, int(h.recorders.size())) << "not every launch went off";
    EXPECT_GT(h.value, 0.0f);
    for (size_t i = 0; i < h.recorders.size(); ++i) {
        EXPECT_GT(h.heat[i], 0.0f) << "launch point " << i;
        EXPECT_EQ(h.blast[i], 0.0f) << "launch point " << i;
    }
}

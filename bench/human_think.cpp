// Soldiers at the well, idle: 100 to 5,000 of them, for 60 s of frames at 30 a second.
//
// Frames: every soldier's Process each frame, as the session runs it (the frame's new matrix
// re-files the soldier, which updates its bounds: nothing else is called after it). Counters:
// "ns_soldier_frame" = one soldier's frame, thinks included; "x_floor" = the frames without a
// think over the floor, the key schedule's Evaluate and the bounds update alone for the same
// soldiers in the same frames (goal: within 2); "ns_floor" = the floor per soldier, which reads
// the same soldiers: the frame can grow with their number no less than it does. Above 100
// soldiers, the same frames of 100 run after them: "over_100" = one soldier's frame over its
// figure with 100, "floor_over_100" the floor's own growth, and "growth_over_floor" the first
// over the second (flat: at most 1.3; 5,000 soldiers do not fit in the caches, so the floor
// itself grows).
//
// Think: one think (RunHumanThink) of soldiers set up for each state on the path: idle, alert,
// attacking a bug (the fight step), walking to a squad slot and standing sentry. Counter
// "ns_think" = one think.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/AIWaypoint.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AIHumanState.h"
#include "ai/humans/AISquad.h"
#include "bench/BenchmarkData.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimation.h"
#include "models/ResourceObjectModel.h"
#include "tests/ai/AITestEntity.h"

namespace {

constexpr int kFramesPerSecond = 30;
constexpr int kSeconds = 60;

// The soldiers' model: one clip of two seconds in every slot the states on the path play, so
// that a soldier thinks once a segment, as in the game.
void MakeWardenModel() {
    static bool made = false;
    if (made) return;
    made = true;
    SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks());
    auto* model = new ResourceObjectModel;
    model->SetName("Bench_Warden");
    std::string script;
    for (const char* role : {"Static_Idle_Basic", "Static_Idle_Attract", "Static_Idle_Turn_Left", "Static_Idle_Turn_Right",
                             "Static_Alert_Basic", "Static_Alert_Attract", "Static_Alert_Turn_Left",
                             "Static_Alert_Turn_Right", "Fire_Stood_Mid", "Fire_Stood_Left", "Fire_Stood_Right",
                             "Fire_Stood_Up", "Fire_Stood_Down", "Walk_Level_Idle", "Run_Level_Idle"}) {
        auto* clip = new ResourceObjectAnimation;
        clip->SetName(std::string("Bench_Warden_") + role + "_Clip");
        clip->GetPlayback().SetLength(2.0f);
        script += std::string("class_ResourceObjectAnimationSet:\n{\n\t__GUID: { \"Bench_Warden_") + role +
                  "\" }\n\tAnimation Type: { \"" + role + "\" }\n\tAnimations: { [ \"" + clip->GetName() +
                  "\" ] }\n\tRef_Model: { \"Bench_Warden\" }\n}\n";
    }
    script += "class_ResourceHumanCharacter:\n{\n\t__GUID: { \"Bench_Warden_Character\" }\n\tHumanType: { "
              "\"AIHUMAN_KELTAN_GRUNT\" }\n\tModel: { \"Bench_Warden\" }\n}\n";
    LoadScriptText("bench.instances", script);
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
}

struct Watch {
    std::vector<std::unique_ptr<AIHuman>> soldiers;
    GameTime clock{true};

    explicit Watch(int count) {
        MakeWardenModel();
        clock.Reset(10.0);
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
        const int side = 1 + int(std::sqrt(double(count)));
        for (int i = 0; i < count; ++i) {
            auto soldier = std::make_unique<AIHuman>();
            soldier->SetPosition({24.0f + 2.0f * float(i % side), 0.0f, 28.0f + 2.0f * float(i / side)});
            soldier->SetActive(true);
            soldiers.push_back(std::move(soldier));
        }
    }
    ~Watch() {
        soldiers.clear();
        GameTime::SetSessionClock(nullptr);
    }
};

// What a run of frames of one watch cost: all its soldiers' frames, the calm soldiers' frames
// alone and their floor, in thread seconds, with the count of calm soldier-frames.
struct FrameCosts {
    double all = 0, calm = 0, floor = 0, calmFrames = 0, frames = 0;
};

// One frame of every soldier of the watch, then the floor of the calm ones in the same frame.
void RunFrame(Watch& watch, FrameCosts& costs, std::vector<AIHuman*>& calm, std::vector<AIHuman*>& thinking,
              float& sink) {
    watch.clock.Advance();
    const double now = watch.clock.GetGameTime();
    calm.clear();
    thinking.clear();
    for (auto& soldier : watch.soldiers) (now > soldier->GetKeyTime(1) ? thinking : calm).push_back(soldier.get());
    double start = benchdata::ThreadSeconds();
    for (AIHuman* soldier : thinking) soldier->Process();
    const double thinkTime = benchdata::ThreadSeconds() - start;
    start = benchdata::ThreadSeconds();
    for (AIHuman* soldier : calm) soldier->Process();
    const double calmPass = benchdata::ThreadSeconds() - start;
    start = benchdata::ThreadSeconds();
    for (AIHuman* soldier : calm) {
        Matrix44 m;
        soldier->Evaluate(m, now);
        soldier->UpdateBounds();
        sink += m.m[3][0];
    }
    costs.floor += benchdata::ThreadSeconds() - start;
    costs.calm += calmPass;
    costs.calmFrames += double(calm.size());
    costs.all += thinkTime + calmPass;
    costs.frames += double(watch.soldiers.size());
}

constexpr int kSmallWatch = 100;

void BM_HumanFrames(benchmark::State& state) {
    Watch watch(int(state.range(0)));
    std::vector<AIHuman*> calm;
    std::vector<AIHuman*> thinking;
    FrameCosts costs;
    float sink = 0;
    for (auto _ : state) {
        RunFrame(watch, costs, calm, thinking, sink);
        benchmark::DoNotOptimize(sink);
    }
    const auto perFrame = [](const FrameCosts& c) { return c.frames > 0 ? c.all * 1e9 / c.frames : 0; };
    const auto perFloor = [](const FrameCosts& c) { return c.calmFrames > 0 ? c.floor * 1e9 / c.calmFrames : 0; };
    state.counters["ns_soldier_frame"] = perFrame(costs);
    state.counters["x_floor"] = costs.floor > 0 ? costs.calm / costs.floor : 0;
    state.counters["ns_floor"] = perFloor(costs);
    state.counters["calm_share"] = costs.frames > 0 ? costs.calmFrames / costs.frames : 0;
    // The same frames of a small watch in the same run, after the large one's: the growth of one
    // soldier's frame and of its floor from 100 soldiers to this many.
    if (watch.soldiers.size() <= size_t(kSmallWatch)) return;
    FrameCosts smallCosts;
    {
        Watch small(kSmallWatch);
        for (int64_t i = 0; i < state.iterations(); ++i) RunFrame(small, smallCosts, calm, thinking, sink);
        benchmark::DoNotOptimize(sink);
    }
    GameTime::SetSessionClock(&watch.clock);
    const double growth = perFrame(costs) / perFrame(smallCosts);
    const double floorGrowth = perFloor(costs) / perFloor(smallCosts);
    benchdata::GrowthOverFloor(state, "over_100", growth, floorGrowth);
}

enum Setup { kIdle, kAlert, kAttack, kMoving, kSentry };

void BM_HumanThinkPath(benchmark::State& state) {
    const auto setup = Setup(state.range(0));
    Watch watch(200);
    std::vector<std::unique_ptr<AITestEntity>> bugs;
    std::vector<std::unique_ptr<AISquad>> squads;
    std::vector<std::unique_ptr<AIWeapon>> weapons;
    for (size_t i = 0; i < watch.soldiers.size(); ++i) {
        AIHuman* soldier = watch.soldiers[i].get();
        soldier->SetPersonalGrenadeChance(0.0f);
        switch (setup) {
        case kIdle: break;
        case kAlert: soldier->SetAlertState(AIALERT_ALERT); break;
        case kAttack: {
            auto bug = std::make_unique<AITestEntity>(AITYPEID_BUGWARRIOR);
            bug->SetPosition(soldier->GetPosition() + Vec3{0, 0, 30});
            auto weapon = std::make_unique<AIWeapon>();
            soldier->SetActiveWeapon(weapon.get());
            soldier->SetTarget(bug.get(), true);
            soldier->SetAlertState(AIALERT_ATTACK);
            bugs.push_back(std::move(bug));
            weapons.push_back(std::move(weapon));
            break;
        }
        case kMoving: {
            if (i % AISquad::kMaxMembers == 0) {
                squads.push_back(std::make_unique<AISquad>());
                squads.back()->SetPosition(soldier->GetPosition() + Vec3{0, 0, 40});
            }
            squads.back()->AddMember(soldier);
            break;
        }
        case kSentry: soldier->SetSpecialModeValue(AIHSM_SENTRY); break;
        }
    }
    double thinkTime = 0;
    for (auto _ : state) {
        watch.clock.Advance();
        const double start = benchdata::ThreadSeconds();
        for (auto& soldier : watch.soldiers) RunHumanThink(soldier.get());
        thinkTime += benchdata::ThreadSeconds() - start;
        // The keys go back where they were, so that every think plans the same step.
        for (auto& soldier : watch.soldiers) soldier->SetPosition(soldier->GetPosition());
    }
    const double thinks = double(state.iterations()) * double(watch.soldiers.size());
    state.counters["ns_think"] = thinks > 0 ? thinkTime * 1e9 / thinks : 0;
    for (auto& soldier : watch.soldiers) soldier->SetActiveWeapon(nullptr);
    // A squad owns its members and deletes them with itself; these soldiers belong to the
    // watch, so they leave their squads first.
    for (auto& squad : squads)
        for (AIHuman* member : squad->GetMembers()) squad->RemoveMember(member);
    squads.clear();
}

}  // namespace

BENCHMARK(BM_HumanFrames)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(kFramesPerSecond * kSeconds);
BENCHMARK(BM_HumanThinkPath)->DenseRange(kIdle, kSentry);

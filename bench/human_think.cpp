// Soldiers at the well, idle: 100 to 5,000 of them, for 60 s of frames at 30 a second.
//
// Frames: every soldier's Process each frame, as the session runs it (the frame's new matrix
// re-files the soldier, which updates its bounds: nothing else is called after it). Counters:
// "ns_soldier_frame" = one soldier's frame, thinks included (flat: at 5,000 at most 1.3 times
// its figure at 100); "x_floor" = the frames without a think over the floor, the key schedule's
// Evaluate and the bounds update alone for the same soldiers in the same frames (goal: within
// 2); "ns_floor" = the floor per soldier, which reads the same soldiers: the frame can grow
// with their number no less than it does.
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

void BM_HumanFrames(benchmark::State& state) {
    Watch watch(int(state.range(0)));
    std::vector<AIHuman*> calm;
    std::vector<AIHuman*> thinking;
    double all = 0, calmTime = 0, floorTime = 0;
    double calmFrames = 0;
    float sink = 0;
    for (auto _ : state) {
        watch.clock.Advance();
        const double now = watch.clock.GetGameTime();
        calm.clear();
        thinking.clear();
        for (auto& soldier : watch.soldiers)
            (now > soldier->GetKeyTime(1) ? thinking : calm).push_back(soldier.get());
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
        floorTime += benchdata::ThreadSeconds() - start;
        calmTime += calmPass;
        calmFrames += double(calm.size());
        all += thinkTime + calmPass;
        benchmark::DoNotOptimize(sink);
    }
    const double frames = double(state.iterations()) * double(watch.soldiers.size());
    state.counters["ns_soldier_frame"] = frames > 0 ? all * 1e9 / frames : 0;
    state.counters["x_floor"] = floorTime > 0 ? calmTime / floorTime : 0;
    state.counters["ns_floor"] = calmFrames > 0 ? floorTime * 1e9 / calmFrames : 0;
    state.counters["calm_share"] = frames > 0 ? calmFrames / frames : 0;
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

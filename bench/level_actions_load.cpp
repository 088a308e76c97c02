// Reading script actions from level text: 10,000 action objects, every action class this folder
// registers in turn, each naming a target and the properties of its kind, built and read as a level load
// builds and reads them, against the same text with every object a plain game object (a counter,
// which declares one property of its own, so every other property is kept as read).
//
// Ratio shown, each half timed in the same iterations (taking turns at going first):
// - BM_ActionsLoad "ratio": the cost per action object over the cost per plain object.
//   Goal: at most 1.5.
// Only the reading (building the objects, reading their properties, binding the references) is
// timed; the objects are deleted untimed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/Abstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"

namespace {

// The action classes and the properties a level gives each kind beyond "Target".
struct Kind {
    const char* className;
    const char* properties;
};

const Kind kKinds[] = {
    {"AIA_Door_Open", ""}, {"AIA_Door_Close", ""}, {"AIA_Door_LockOpen", ""}, {"AIA_Door_LockClosed", ""},
    {"AIA_Lift_Up", ""}, {"AIA_Lift_Down", ""}, {"AIA_Switch_SwitchOn", ""}, {"AIA_Switch_SwitchOff", ""},
    {"AIA_Light_On", ""}, {"AIA_Light_Off", ""}, {"AIA_SwitchOnOff", "\tSwitch: { \"0\" }\n"},
    {"AIA_PortalOnOff", "\tSwitch: { \"1\" }\n"}, {"AIA_LightUpdateContexts", ""},
    {"AIA_Counter_SetValue", "\tValue: { \"4\" }\n"}, {"AIA_Counter_IncrementValue", "\tValue: { \"1\" }\n"},
    {"AIA_Counter_DecrementValue", "\tValue: { \"2\" }\n"},
    {"AIA_Player_AddVelocity", "\tVel_X: { \"0\" }\n\tVel_Y: { \"10\" }\n\tVel_Z: { \"0\" }\n"},
    {"AIA_Player_SetVelFactor", "\tSpeedFactor_Percent: { \"60\" }\n"}, {"AIA_Player_SetLadder", "\tLadder: { \"Bench_Counter_1\" }\n"},
    {"AIA_Player_EnableWeapon", ""}, {"AIA_Player_DisableWeapon", ""}, {"AIA_Player_SwitchTorch", "\tSwitch: { \"1\" }\n"},
    {"AIA_Player_EnableTorch", "\tEnable: { \"1\" }\n"},
    {"AIA_ObjectiveMarker_SetPos",
     "\tPositionValid: { \"1\" }\n\tPositionType: { \"WorldPosition\" }\n\tPosition:\n\t{\n\t\tx: { \"1\" }\n\t\ty: { \"2\" }\n"
     "\t\tz: { \"3\" }\n\t}\n\tRadius: { \"2\" }\n\tSubObjective: { \"Bench_Counter_2\" }\n"},
    {"AIA_ClearUpDeadBodies", ""}, {"AIA_Conversation_Start", ""}, {"AIA_Conversation_Stop", ""},
    {"AIA_EnableSpeechBank", "\tEnable: { \"0\" }\n"}, {"AIA_ChatScriptStart", ""}, {"AIA_QueueSpeech", "\tChatScript: { \"Bench_Counter_3\" }\n"},
    {"AIA_SetAsViewpoint", "\tEntity: { \"Bench_Counter_4\" }\n"}, {"AIA_Camera_SetSpeed", "\tSpeed: { \"2\" }\n"},
    {"AIA_CameraShake",
     "\tLength: { \"1\" }\n\tAngle:\n\t{\n\t\tPitch: { \"1\" }\n\t\tHeading: { \"2\" }\n\t\tRoll: { \"5\" }\n\t}\n"
     "\tFrequency:\n\t{\n\t\tPitch: { \"5\" }\n\t\tHeading: { \"5\" }\n\t\tRoll: { \"5\" }\n\t}\n\tRandom: { \"0\" }\n"},
    {"AIA_SetViewFade",
     "\tActive: { \"1\" }\n\tStartColour: { \"0\" }\n\tEndColour: { \"4278190080\" }\n\tDuration: { \"2\" }\n"
     "\tBlur: { \"0\" }\n\tFadeBackToStart: { \"0\" }\n\tHoldDuration: { \"0\" }\n"},
    {"AIA_Delete", ""}, {"AIA_SetActive", ""}, {"AIA_SetInactive", ""}, {"AIA_Action_SetChance", "\tChance: { \"50\" }\n"},
    {"AIA_Model_SetRender", "\tRender: { \"0\" }\n"}, {"AIA_PlaySound", ""}, {"AIA_MusicStop", ""},
    {"AIA_Script", ""},
    {"AIA_SpawnGroup_StartSpawning", ""},
    {"AIA_SpawnGroup_StopSpawning", ""},
    {"AIA_LaunchMenu", ""},
    {"AIA_SetPhysicsControlled", ""},
    {"AIA_PhysicsKicker", ""},
    {"AIA_MusicStart", ""},
    {"AIA_MusicVolume", ""},
    {"AIA_MusicFadeTo", ""},
    {"AIA_MusicCrossfade", ""},
    {"AIA_StampedeRumble", ""},
    {"AIA_StampedeRumbleReqVolModifier", ""},
    {"AIA_Group_ApplyActions", ""},
    {"AIA_DustStorm", ""},
    {"AIA_HUDDisplay", ""},
    {"AIA_AmbientSoundObject_Start", ""},
    {"AIA_AmbientSoundObject_Stop", ""},
    {"AIA_DeleteGroup", ""},
    {"AIA_Spawner_StartSpawning", ""},
    {"AIA_Spawner_StopSpawning", ""},
};
constexpr int kTargets = 8;

// The level text: the targets first, then the objects, each of its own class or the plain one.
std::string LevelText(int objects, bool plain) {
    std::string text;
    for (int t = 0; t < kTargets; ++t)
        text += "class_AICounter:\n{\n\t__GUID: { \"Bench_Counter_" + std::to_string(t) + "\" }\n}\n";
    const int kinds = int(std::size(kKinds));
    for (int i = 0; i < objects; ++i) {
        const Kind& kind = kKinds[i % kinds];
        text += std::string("class_") + (plain ? "AICounter" : kind.className) + ":\n{\n\t__GUID: { \"Bench_" +
                std::to_string(i) + "\" }\n\tPercent_Chance: { \"100\" }\n\tTarget: { \"Bench_Counter_" +
                std::to_string(i % kTargets) + "\" }\n" + kind.properties + "}\n";
    }
    return text;
}

// Seconds to build and read the text's objects; they are deleted afterwards, untimed.
double TimedRead(const std::string& text) {
    LoadedObjectList().clear();
    const double start = benchdata::ThreadSeconds();
    const bool loaded = LoadScriptText("bench", text);
    ReflectLoadedObjects(false);
    const double seconds = benchdata::ThreadSeconds() - start;
    std::vector<Abstract*> objects(LoadedObjectList().begin(), LoadedObjectList().end());
    LoadedObjectList().clear();
    for (Abstract* object : objects)
        if (Abstract* live = ObjectRegistry::Instance().FindLive(object)) delete live;
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    return loaded ? seconds : -1.0;
}

void BM_ActionsLoad(benchmark::State& state) {
    const int objects = int(state.range(0));
    const std::string actions = LevelText(objects, false);
    const std::string plain = LevelText(objects, true);
    // One untimed read of each first: the first read of a process pays for the heap's growth
    // from the kernel, which a loader reading level after level does not, and it would land on
    // the actions alone (they go first in the first iteration), a quarter of their samples.
    if (TimedRead(actions) < 0.0 || TimedRead(plain) < 0.0) {
        state.SkipWithError("the level text did not read");
        return;
    }
    double actionSeconds = 0.0, plainSeconds = 0.0;
    bool actionsFirst = true;
    for (auto _ : state) {
        double a = 0.0, p = 0.0;
        if (actionsFirst) {
            a = TimedRead(actions);
            p = TimedRead(plain);
        } else {
            p = TimedRead(plain);
            a = TimedRead(actions);
        }
        actionsFirst = !actionsFirst;
        if (a < 0.0 || p < 0.0) {
            state.SkipWithError("the level text did not read");
            return;
        }
        actionSeconds += a;
        plainSeconds += p;
        state.SetIterationTime(a + p);
    }
    state.counters["ns_action"] = 1e9 * actionSeconds / double(state.iterations()) / objects;
    state.counters["ns_plain"] = 1e9 * plainSeconds / double(state.iterations()) / objects;
    state.counters["ratio"] = plainSeconds > 0.0 ? actionSeconds / plainSeconds : 0.0;
}
BENCHMARK(BM_ActionsLoad)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

// A headless run of a copy of the sample level, played by an input script as a player would,
// and the state the program saved as it left; with the look-ups the run tests make in that state.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "packages/CompressedScript.h"
#include "packages/File.h"
#include "tests/entry/GameProcess.h"
#include "tests/support/SampleDataCopy.h"

// The sample level's instances, the file the run tests rewrite.
inline const char* const kSampleLevelInstances =
    "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";

// The player starts on foot at (x, y, z) (numbers as the script writes them), out of the drop pod.
inline void StartPlayerOnFootAt(const SampleDataCopy& data, const std::string& x,
                                const std::string& y, const std::string& z) {
    data.Replace(kSampleLevelInstances,
                 "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"16\" }\n\t\ty: { "
                 "\"0\" }\n\t\tz: "
                 "{ \"30\" }\n\t}",
                 "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"" + x +
                     "\" }\n\t\ty: { \"" + y + "\" }\n\t\tz: { \"" + z + "\" }\n\t}");
    data.Replace(kSampleLevelInstances, "StartInDropPod: { \"1\" }", "StartInDropPod: { \"0\" }");
}

// An input script that leaves the briefing by Return; a run lasts until its script's last
// event, here at `endMs`.
inline std::string LeaveBriefingThenEndAt(int endMs) {
    return "600 keyboard 28 press\n650 keyboard 28 release\n" + std::to_string(endMs) +
           " keyboard 57 release\n";
}

struct SavedLevelRun {
    GameRun run;
    std::string state;  // empty when the program saved nothing
};

// Plays the level of `data` headless, its home, documents and runtime folders in `home`, saving
// "AtTheEnd" as it leaves. With a `script`, the run is played by it (without one the program
// plays its frames on its own); `extra` adds to the program's environment.
inline SavedLevelRun PlayLevelAndSave(
    const SampleDataCopy& data, const std::string& home, const std::string& script,
    const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    std::filesystem::create_directories(home + "/home");
    std::vector<std::pair<std::string, std::string>> environment = {
        {"HOME", home + "/home"},
        {"TOLVENAR_DATA_ROOT", data.Path()},
        {"TOLVENAR_DOCUMENTS", home + "/Documents"},
        {"TOLVENAR_RUNTIME_DIR", home},
        {"TOLVENAR_GFX", "recording"},
        {"TOLVENAR_AUDIO", "headless"},
        {"TOLVENAR_SAVE_GAME", "AtTheEnd"}};
    if (!script.empty()) {
        std::ofstream(home + "/input.txt") << script;
        environment.push_back({"TOLVENAR_INPUT_SCRIPT", home + "/input.txt"});
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    SavedLevelRun result;
    result.run = RunGameProcess(data.Path(), {"--headless", "-l", "Level_Cinderholt"}, environment);
    if (FileDataRef saved = OpenCompressedScript(home + "/Documents/Tolvenar/OVS/Saves/AtTheEnd"))
        result.state.assign(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    return result;
}

// The text of one object of a saved state, from its name to the next object; empty when the
// state has no object of that name.
inline std::string SavedObject(const std::string& state, const std::string& name) {
    const size_t at = state.find("__GUID: { \"" + name + "\" }");
    if (at == std::string::npos) return {};
    const size_t end = state.find("\nclass_", at);
    return state.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

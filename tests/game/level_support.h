// Shared pieces of the level tests: a fixture whose data root is a fresh folder, with helpers
// to write level files, a recorder of loading progress and a chosen player difficulty.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/TextObjectReader.h"
#include "game/LevelStats.h"
#include "models/CompiledTerrain.h"
#include "packages/FileSystem.h"
#include "resources/ResourceHooks.h"
#include "resources/ResourceManager.h"
#include "session_support.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace level_test {

// Points the engine's loading at a fresh folder and records what it reports. SetUp installs plain
// functions as the progress hook and the difficulty provider, so their data sits in globals that a
// test can read or change while it runs. Tests write scripts below the data root, let the session
// load them, then compare the recorded calls in order.
struct Progress {
    std::string text;
    int kind;
    int value;
    bool operator==(const Progress& other) const {
        return text == other.text && kind == other.kind && value == other.value;
    }
};
inline std::vector<Progress> g_Progress;
inline void RecordProgress(const std::string& text, int kind, int value) {
    g_Progress.push_back({text, kind, value});
}

inline int g_Difficulty = 1;
inline int CurrentDifficulty() {
    return g_Difficulty;
}

class LevelTest : public session_test::SessionTest {
protected:
    LevelTest() : m_Guard(m_Root.Path()) {}

    // The two globals outlive a fixture object, so they are reset here; otherwise a test would
    // start with its predecessor's progress and difficulty.
    void SetUp() override {
        SessionTest::SetUp();
        g_Progress.clear();
        g_Difficulty = 1;
        SetLoadingProgressHook(&RecordProgress);
        TuningDataManager::SetDifficultyProvider(&CurrentDifficulty);
        FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_FIRST);
        LoadedObjectList().clear();
    }
    void TearDown() override {
        // The session goes first, while the hooks, the resource manager and the terrain instance
        // are still in place.
        GameSession::DestroyCurrent();
        LoadedObjectList().clear();
        SetLoadingProgressHook(static_cast<LoadingProgressFunction>(nullptr));
        TuningDataManager::SetDifficultyProvider(nullptr);
        ResourceManager::DestroyInstance();
        CompiledTerrain::DestroyInstance();
        SessionTest::TearDown();
    }

    // Writes a file below the data root (relative with '/').
    std::string Write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path path = std::filesystem::path(m_Root.Path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned. Binary mode keeps "\n" as written on every platform.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // A file that can't be opened reads as an empty string; Exists tells the two apart.
    std::string Read(const std::string& relative) const {
        std::ifstream in(std::filesystem::path(m_Root.Path()) / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(std::filesystem::path(m_Root.Path()) / relative);
    }
    // A level script file of the level.
    std::string WriteLevelScript(const std::string& level, const std::string& file,
                                 const std::string& text) const {
        return Write("OV/" + level + "/Scripts/" + file, text);
    }
    std::string WriteGlobalScript(const std::string& file, const std::string& text) const {
        return Write("OV/Globals/Scripts/" + file, text);
    }

    // A text object of a class with a name, a package and extra property lines.
    static std::string Object(const std::string& className, const std::string& name,
                              const std::string& package = "", const std::string& extra = "") {
        // Name and package go in unescaped, so a quote in them would end the value early. The
        // extra text is added verbatim and must bring its own tabs and line ends.
        std::string text = "class_" + className + ":\n{\n\t__GUID: { \"" + name + "\" }\n";
        if (!package.empty()) text += "\tPackage: { \"" + package + "\" }\n";
        return text + extra + "}\n";
    }

    // Must stay declared before m_Guard: the guard's constructor takes this folder's path, and
    // members are destroyed in reverse order, so the guard goes while the folder object still
    // exists.
    TempFolder m_Root{"levels"};
    DataRootGuard m_Guard;
};

}  // namespace level_test

// The settings file at start-up: the user's "global.settings" and the adapter's overrides named
// by "dev_id.map". The input is the user's file, then, after a line "--- dev_id.map ---", the
// map; without that line there is no map. An empty user part means no user file.
//
// Promises: the map's entries are what its rules give (checked against a model of them); no
// override outside the overrides folder is read. A user file that is refused is kept aside
// byte for byte, never overwritten by the next save, and leaves the settings as a first run
// leaves them. An accepted one is the only file read; the settings it gives, written, read again
// and written, give the same text. No object outlives the run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "fuzz/FuzzSupport.h"
#include "ai/ScoreValues.h"
#include "platform/os/Os.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMapLine = "\n--- dev_id.map ---\n";

// One adapter that always says who it is; its keys are "4318_ALL" and "4318_65".
class OneAdapter : public DisplayAdapters {
public:
    bool GetAdapterIdentifier(int adapter, AdapterIdentifier& out) const override {
        if (adapter != 0) return false;
        out = {4318, 65};
        return true;
    }
    std::vector<DisplayMode> GetDisplayModes(int) const override { return {}; }
    int GetCurrentAdapter() const override { return 0; }
};

std::string Block(const std::string& key, int value) {
    return "class_Settings:\n{\n\t__GUID: { \"GlobalSettings\" }\n\tGraphics:\n\t{\n\t\t" + key +
           ": { \"" + std::to_string(value) + "\" }\n\t}\n}\n";
}

// The map's rules, line by line: blanks, tabs and CRs before a key are passed over; '#' there
// makes a comment; the key ends at a blank, tab, comma, CR or '#'; blanks, tabs and commas
// separate it from the value, which ends at the same characters; a key without a value on its
// line gives no entry.
OverrideMap MapModel(std::string_view text) {
    OverrideMap map;
    auto ends = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '#'; };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i == line.size() || line[i] == '#') continue;
        const size_t keyStart = i;
        while (i < line.size() && !ends(line[i])) ++i;
        const std::string key(line.substr(keyStart, i - keyStart));
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
        const size_t valueStart = i;
        while (i < line.size() && !ends(line[i])) ++i;
        if (i > valueStart) map.emplace(key, std::string(line.substr(valueStart, i - valueStart)));
    }
    return map;
}

struct Folders {
    fs::path root, settings, overrides, reference;
    SettingsFolders Data(const fs::path& settingsFolder) const {
        return {settingsFolder.string() + "\\", overrides.string() + "\\"};
    }
};

const Folders& GetFolders() {
    static const Folders folders = [] {
        Folders f;
        f.root = fuzz::Scratch();
        f.settings = f.root / "Settings";
        f.overrides = f.root / "SettingOverrides";
        f.reference = f.root / "Reference";
        fs::create_directories(f.overrides);
        DataRootNode().SetName(f.root.string());
        ScoreValues::Instance();  // made with any first profile and kept: not the input's doing
        // Override files the map may name, and one outside the folder it must never reach.
        fuzz::WriteFile(f.overrides / "4318_ALL.settings", Block("ShaderQuality", 3));
        fuzz::WriteFile(f.overrides / "4318_65.settings", Block("TextureQuality", 0));
        fuzz::WriteFile(f.overrides / "common.settings", Block("Shadows", 4));
        fuzz::WriteFile(f.root / "escape.settings", Block("AAQuality", 9));
        return f;
    }();
    return folders;
}

// What the settings write now, as text.
std::string Written(const fs::path& folder) {
    fuzz::FreshFolder(folder.string());
    FUZZ_CHECK(SaveSettings(folder.string() + "\\", false));
    return fuzz::ReadFile(folder / kSettingsFileName);
}

// Loads the settings from what was last written to the reference folder, and writes them again.
std::string ReadAndWrite(const Folders& folders, const DisplayAdapters& adapter) {
    Settings::DestroyInstance();
    const SettingsLoadReport report = LoadSettings(folders.Data(folders.reference), &adapter);
    FUZZ_CHECK(report.readUserFile);
    return Written(folders.reference);
}

std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folders& folders = GetFolders();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find(kMapLine);
    const std::string_view user = input.substr(0, split);
    const bool hasMap = split != std::string_view::npos;
    const std::string_view mapText = hasMap ? input.substr(split + kMapLine.size()) : "";

    const OverrideMap map = ParseOverrideMap(mapText);
    FUZZ_CHECK(map == MapModel(mapText));

    const fs::path mapFile = folders.overrides / kOverrideMapFileName;
    if (hasMap)
        fuzz::WriteFile(mapFile, mapText);
    else
        fs::remove(mapFile);

    ObjectRegistry& registry = ObjectRegistry::Instance();
    OneAdapter adapter;
    Settings::DestroyInstance();
    LoadedObjectList().clear();
    const size_t liveBefore = registry.GetLiveCount();

    // A first run: no user file. Only files of the overrides folder are read.
    fuzz::FreshFolder(folders.settings.string());
    const SettingsLoadReport first = LoadSettings(folders.Data(folders.settings), &adapter);
    FUZZ_CHECK(!first.readUserFile && first.keptAsideAs.empty());
    static const std::string inside = fs::weakly_canonical(folders.overrides).string() + "/";
    for (const std::string& read : first.overridesRead) {
        const std::string path = fs::weakly_canonical(
            plat::ResolvePath(folders.Data(folders.settings).overrides + read)).string();
        FUZZ_CHECK(path.compare(0, inside.size(), inside) == 0);
    }
    const std::string firstRun = Written(folders.reference);
    Settings::DestroyInstance();
    FUZZ_CHECK(registry.GetLiveCount() == liveBefore);
    if (user.empty()) return 0;

    fuzz::FreshFolder(folders.settings.string());
    const fs::path userFile = folders.settings / kSettingsFileName;
    fuzz::WriteFile(userFile, user);
    const SettingsLoadReport report = LoadSettings(folders.Data(folders.settings), &adapter);
    if (!report.readUserFile) {
        // Kept aside whole, and the save that follows a start leaves the copy alone.
        FUZZ_CHECK(!report.keptAsideAs.empty());
        FUZZ_CHECK(!fs::exists(userFile));
        FUZZ_CHECK(fuzz::ReadFile(report.keptAsideAs) == user);
        FUZZ_CHECK(report.overridesRead == first.overridesRead);
        FUZZ_CHECK(SaveSettings(folders.settings.string() + "\\", false));
        FUZZ_CHECK(fuzz::ReadFile(report.keptAsideAs) == user);
        FUZZ_CHECK(fuzz::ReadFile(userFile) == firstRun);
    } else {
        FUZZ_CHECK(report.keptAsideAs.empty() && report.overridesRead.empty());
        // Written, read again and written: the same keys and values. The reader reverses the
        // members of a nested block each time, which shows in a group no key of the program
        // declares (kept whole); so the text itself comes back every second round.
        const std::string once = Written(folders.reference);
        const std::string twice = ReadAndWrite(folders, adapter);
        if (SortedLines(twice) != SortedLines(once))
            std::fprintf(stderr, "written:\n%s\nread and written:\n%s\n", once.c_str(),
                         twice.c_str());
        FUZZ_CHECK(SortedLines(twice) == SortedLines(once));
        FUZZ_CHECK(ReadAndWrite(folders, adapter) == once);
    }
    Settings::DestroyInstance();
    LoadedObjectList().clear();
    FUZZ_CHECK(registry.GetLiveCount() == liveBefore);
    return 0;
}

#include "app/SettingsFile.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "app/Settings.h"
#include "core/Abstract.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/Paths.h"
#include "core/StringUtil.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"
#include "packages/File.h"
#include "packages/FileSystem.h"
#include "packages/ScriptLoader.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"

namespace {

// Starts empty; each hook is tested before it is called, so loading and saving work without any.
SettingsFileHooks s_Hooks;
constexpr char kDisplayModeCaption[] = "Display mode";
const HookTableDeclaration<SettingsFileHooks> kFileHooks(
    "app/SettingsFile.h:SetSettingsFileHooks", []() -> const SettingsFileHooks& { return s_Hooks; },
    {
        {"saveAllProfiles", &SettingsFileHooks::saveAllProfiles, &CountPointerHook<[]() -> auto& { return s_Hooks.saveAllProfiles; }>},
        {"applyProfileBindings", &SettingsFileHooks::applyProfileBindings, &CountPointerHook<[]() -> auto& { return s_Hooks.applyProfileBindings; }>},
    });

void ApplyProfileBindings() {
    if (s_Hooks.applyProfileBindings) s_Hooks.applyProfileBindings();
}

// Reads one text object file, reflects what it built and empties the list of built objects.
// Only the settings live on: anything else the file built (a profile, a score) would stay
// unowned for the whole run, and a profile would answer to its name in place of the player's
// own file.
bool ReadSettingsScript(const std::string& name) {
    // Marks where this file's objects begin in the shared list, so that objects listed earlier are
    // not deleted below.
    const size_t before = LoadedObjectList().size();
    const bool read = LoadScriptFile(name);
    // Copied out because the list is cleared before the objects are deleted. A failed read is
    // copied as well, since it may have built some objects before it stopped.
    const std::vector<Abstract*> built(LoadedObjectList().begin() + before, LoadedObjectList().end());
    // Must come before the list is cleared: it is what carries the values read into the objects,
    // the settings among them.
    if (read) ReflectLoadedObjects(true);
    LoadedObjectList().clear();
    const Settings* settings = Settings::Instance();
    for (Abstract* object : built) {
        // Deleting one object may delete others it owns, so each is looked up alive first.
        Abstract* live = ObjectRegistry::Instance().FindLive(object);
        // The settings can be among the built objects, because their builder hands back the
        // singleton. They must survive the clean-up.
        if (live && live != settings) delete live;
    }
    return read;
}

// A map value names a file in the overrides folder; one that would leave it is not read.
bool StaysInFolder(const std::string& name) {
    // The colon test also refuses drive-relative names such as "C:x.settings", which need not
    // count as absolute.
    if (name.empty() || IsAbsolutePath(name) || name.find(':') != std::string::npos) return false;
    size_t start = 0;
    // Runs up to and including size, so that an empty part after a last separator is still looked
    // at; start then becomes size + 1 and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        // Only a whole part equal to ".." is refused. "a/../b" splits into "a", ".." and "b" and
        // fails at the second; "a..b" is one part and passes.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// Moves an unreadable settings file out of the way of the next save.
std::string KeepAside(const std::string& settingsFolder) {
    const std::string path = plat::ResolvePath(settingsFolder + kSettingsFileName);
    if (!plat::FileExists(path)) return std::string();  // in a pack: nothing to overwrite
    // An empty result means the file could not be moved. The caller gets an empty string then, and
    // also when there was no file on disk to move.
    const std::string aside = plat::KeepFileAside(path);
    plat::ReportDamagedFile("Settings", path, "cannot be read",
                            aside.empty() ? "it cannot be moved aside; defaults in use"
                                          : "kept as " + aside + ", defaults in use");
    return aside;
}

// Nothing but blanks and line ends (or nothing at all).
bool IsBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

bool IsMapBlank(char c) {
    return c == ' ' || c == '\t';
}
// '\r' ends a key or value too, so in files with CR LF line ends no '\r' sticks to a file name.
bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

void SetSettingsFileHooks(const SettingsFileHooks& hooks) {
    s_Hooks = hooks;
}

// ---- Overrides ------------------------------------------------------------------------------

OverrideMap ParseOverrideMap(std::string_view text, OverrideMapDamage* damage) {
    // A line holds a key, then blanks or commas, then a value; whatever follows the value is
    // ignored. "1234_ALL, a.settings # note" gives the key "1234_ALL" and the value "a.settings".
    OverrideMap map;
    size_t i = 0;
    const size_t n = text.size();
    int line = 1;  // of the character at i
    // Stops at the '\n' without passing it, so that the main loop steps over it and counts the
    // line. Passing it here would make the reported line numbers too low.
    auto skipLine = [&] {
        while (i < n && text[i] != '\n') ++i;
    };
    auto isControl = [](char c) {
        // Through unsigned char, because a plain char may be signed and bytes from 0x80 up would
        // then be negative and count as control characters.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7F;
    };
    while (i < n) {
        const char c = text[i];
        if (IsMapBlank(c) || IsLineEnd(c)) {
            if (c == '\n') ++line;
            ++i;
            continue;
        }
        if (c == '#') {
            skipLine();
            continue;
        }
        const size_t keyStart = i;
        // A line that starts with a comma gives an empty key. That matches no adapter, as the keys
        // looked up contain an underscore.
        while (i < n && !IsMapBlank(text[i]) && text[i] != ',' && !IsLineEnd(text[i]) &&
               text[i] != '#')
            ++i;
        std::string key(text.substr(keyStart, i - keyStart));
        while (i < n && (IsMapBlank(text[i]) || text[i] == ',')) ++i;
        // The separators skipped before this point do not include line ends, so a key alone on its
        // line has no value and does not take the next line's key for one.
        const size_t valueStart = i;
        while (i < n && !IsMapBlank(text[i]) && text[i] != ',' && !IsLineEnd(text[i]) &&
               text[i] != '#')
            ++i;
        const bool hasValue = i > valueStart;
        if (hasValue)
            map.emplace(std::move(key), std::string(text.substr(valueStart, i - valueStart)));
        skipLine();
        if (damage) {
            // From the key to the end of the line, so a control character in a trailing comment
            // also marks the line as damaged. If the line has a value, its entry is in the map all
            // the same.
            const std::string_view whole = text.substr(keyStart, i - keyStart);
            if (!hasValue || std::any_of(whole.begin(), whole.end(), isControl)) {
                // The old count is compared, so firstLine is set once, at the first damaged line;
                // later ones only raise the count.
                if (damage->lines++ == 0) damage->firstLine = line;
            }
        }
    }
    return map;
}

std::string VendorOverrideKey(const AdapterIdentifier& adapter) {
    return std::to_string(adapter.vendorId) + "_ALL";
}

std::string DeviceOverrideKey(const AdapterIdentifier& adapter) {
    // Vendor 1234 with device 56 gives "1234_56", beside the vendor's key "1234_ALL".
    return std::to_string(adapter.vendorId) + "_" + std::to_string(adapter.deviceId);
}

std::vector<std::string> ListOverrideFiles(const OverrideMap& map,
                                           const AdapterIdentifier& adapter) {
    std::vector<std::string> files;
    // The vendor comes before the device because files are read in this order and a later one
    // overwrites the keys it shares with earlier ones: the more specific file wins.
    for (const std::string& key : {VendorOverrideKey(adapter), DeviceOverrideKey(adapter)}) {
        const auto [first, last] = map.equal_range(key);
        for (auto it = first; it != last; ++it) files.push_back(it->second);
        // Follows the files the map names for the same key. With "1234_ALL" mapped to a.settings,
        // the list is a.settings, 1234_ALL.settings, 1234_56.settings. Names are listed unchecked;
        // LoadSettings tests whether they stay in the folder and exist.
        files.push_back(key + ".settings");
    }
    return files;
}

// ---- Loading and saving ---------------------------------------------------------------------

SettingsLoadReport LoadSettings(const SettingsFolders& folders, const DisplayAdapters* adapters) {
    SettingsLoadReport report;
    Settings::Instance();  // every Settings block read below lands in the one object
    // Without a settings folder (no user folders) there is no user file to read.
    const std::string userFile = folders.settings + kSettingsFileName;
    if (!folders.settings.empty() && FileSystem::HasFile(userFile)) {
        // A user file that can be read settles it: the override files are not looked at, so they
        // shape only starts without a usable user file.
        if (ReadSettingsScript(userFile)) {
            report.readUserFile = true;
            report.source = plat::ResolvePath(userFile);
            ApplyProfileBindings();
            return report;
        }
        // Saving defaults over a file that merely failed to parse would lose the user's
        // settings for good; it goes aside and this start counts as a first run.
        report.keptAsideAs = KeepAside(folders.settings);
    }

    AdapterIdentifier adapter;
    // Without an adapter to identify there are no keys to look up. The defaults stand, and the
    // report has no source.
    if (!adapters || !adapters->GetAdapterIdentifier(0, adapter)) return report;

    OverrideMap map;
    const std::string mapName = folders.overrides + kOverrideMapFileName;
    FileDataRef mapFile;
    mapFile.Open(mapName);
    // Only the adapter's own files (its keys + ".settings") are read without a map.
    const char* const withoutMap = "only the adapter's own override files are read";
    // A map of size zero may have no data without having failed, so it goes on to the next branch
    // and is reported as empty. A map that does not exist takes neither branch and is not
    // reported.
    if (mapFile && (mapFile->LoadFailed() || (!mapFile->GetData() && mapFile->GetSize() != 0))) {
        plat::ReportDamagedFile("Settings", mapName, "cannot be read", withoutMap);
    } else if (mapFile) {
        const std::string_view text(reinterpret_cast<const char*>(mapFile->GetData()),
                                    mapFile->GetSize());
        OverrideMapDamage damage;
        map = ParseOverrideMap(text, &damage);
        // Tested on the raw text, not on the parsed map: a map with nothing but comments has no
        // entries either, but is not reported.
        if (IsBlankText(text))
            plat::ReportDamagedFile("Settings", mapName, "is empty", withoutMap);
        else if (damage.lines > 0)
            plat::ReportDamagedFile("Settings", mapName,
                                    "has " + std::to_string(damage.lines) + " damaged line" +
                                        (damage.lines == 1 ? "" : "s") + " (the first is line " +
                                        std::to_string(damage.firstLine) + ")",
                                    "each is read as far as it goes");
    }
    // Released once the text is no longer needed. The view pointed into the file's data, while the
    // map holds copies of its own.
    mapFile.Reset();

    // Limits the messages, not the reading: a good file that is listed twice is read twice.
    std::set<std::string> said;  // a file the map names twice is said once
    for (const std::string& file : ListOverrideFiles(map, adapter)) {
        if (!StaysInFolder(file)) {
            if (said.insert(file).second)
                plat::ReportDamagedFile("Settings", mapName,
                                        "names \"" + file + "\" outside its folder",
                                        "that entry is skipped");
            continue;
        }
        const std::string name = folders.overrides + file;
        // Most adapters need no file of their own, so a missing one is passed over without a
        // message.
        if (!FileSystem::HasFile(name)) continue;
        if (IsBlankScriptFile(name)) {
            if (said.insert(file).second)
                plat::ReportDamagedFile("Settings", name, "is empty", "the override is skipped");
            continue;
        }
        if (ReadSettingsScript(name)) {
            report.overridesRead.push_back(file);
            // Overwritten by each file read, so source ends up naming the last one, although
            // values from earlier files may still be in force.
            report.source = plat::ResolvePath(name);
        } else if (said.insert(file).second) {
            plat::ReportDamagedFile("Settings", name, "cannot be read", "the override is skipped");
        }
    }
    return report;
}

bool SaveSettings(const std::string& settingsFolder, bool saveProfiles) {
    Settings* settings = Settings::Instance();
    // The plain setters change just the members, and the writer works from the properties. Without
    // this step the file would carry old values.
    settings->WriteVariables();
    ObjectSet objects;
    objects.Add(settings);
    // No settings folder: the user's folders could not be had, and nothing is written.
    const bool written = !settingsFolder.empty() &&
                         WriteObjectsFileAtomic(settingsFolder + kSettingsFileName, objects);
    // Done whether or not the settings were written; the returned value speaks for the settings
    // file alone.
    if (saveProfiles && s_Hooks.saveAllProfiles) s_Hooks.saveAllProfiles();
    ApplyProfileBindings();
    return written;
}

// ---- Display mode ---------------------------------------------------------------------------

int FindDisplayMode(const std::vector<DisplayMode>& modes, int32_t width, int32_t height,
                    int32_t refreshRate, int32_t format) {
    // Width and height must match exactly, while 0 for the rate or the format accepts any. The
    // first match wins: 1024x768 with rate 0 takes the first 1024x768 mode in the adapter's list,
    // whatever its rate.
    for (size_t i = 0; i < modes.size(); ++i) {
        const DisplayMode& mode = modes[i];
        if (mode.width != width || mode.height != height) continue;
        if (refreshRate != 0 && mode.refreshRate != refreshRate) continue;
        if (format != 0 && mode.format != format) continue;
        return static_cast<int>(i);
    }
    return kNoDisplayMode;
}

DisplayModeChoice FindDisplayModeFromSettings(const DisplayAdapters& adapters) {
    const Settings* settings = Settings::Instance();
    DisplayModeChoice choice;
    choice.adapter = adapters.GetCurrentAdapter();
    // With the built-in defaults this asks for 1024x768 at any rate and in any format.
    choice.asked = {settings->GetScreenXRes(), settings->GetScreenYRes(),
                    settings->GetScreenRefreshRate(), settings->GetScreenFormat()};
    choice.mode =
        FindDisplayMode(adapters.GetDisplayModes(0), choice.asked.width, choice.asked.height,
                        choice.asked.refreshRate, choice.asked.format);
    return choice;
}

DisplayModeChoice ChooseDisplayMode(const std::string& option, const DisplayAdapters& adapters) {
    struct Forced {
        const char* option;
        int32_t width, height;
    };
    static const Forced kForced[] = {{"hires", 1024, 768}, {"lowres", 640, 480}};
    for (const Forced& forced : kForced) {
        if (!EqualsNoCase(option, forced.option)) continue;
        DisplayModeChoice choice;
        choice.adapter = 0;
        // Unlike the defaults, a forced size names an exact rate and format. When the display
        // lacks that rate, FindStandIn tries the same size and format at any rate.
        choice.asked = {forced.width, forced.height, 70, kDisplayFormatX8R8G8B8};
        choice.mode = FindDisplayMode(adapters.GetDisplayModes(0), forced.width, forced.height, 70,
                                      kDisplayFormatX8R8G8B8);
        choice.forced = true;
        // Set even when no mode matched. It changes the member only; SelectDisplayMode does not
        // save after a forced choice.
        Settings::Instance()->SetShadows(5);
        return choice;
    }
    return FindDisplayModeFromSettings(adapters);
}

std::string DescribeMissingDisplayMode(const std::string& option, const DisplayModeChoice& choice,
                                       const std::vector<DisplayMode>& offered,
                                       const std::string& settingsSource) {
    auto size = [](const DisplayMode& mode) {
        return std::to_string(mode.width) + "x" + std::to_string(mode.height);
    };
    auto format = [](int32_t code) { return std::string(gfx::FormatName(uint32_t(code))); };
    const DisplayMode& asked = choice.asked;
    // For a forced "hires" the line starts "No display mode matches 1024x768 at 70 Hz in", then
    // the format's name and "(asked by -m hires)". A rate of 0 reads "any rate", and a format of 0
    // is left out.
    std::string line =
        "No display mode matches " + size(asked) + " at " +
        (asked.refreshRate ? std::to_string(asked.refreshRate) + " Hz" : "any rate") +
        (asked.format ? " in " + format(asked.format) : std::string()) + " (" +
        (choice.forced            ? "asked by -m " + option
         : settingsSource.empty() ? std::string("from the settings' defaults")
                                  : "from the settings in " + settingsSource) +
        "); ";
    if (offered.empty()) return line + "the adapter offers no mode";
    // Each size and format once, with its rates in the adapter's order.
    std::vector<std::pair<std::string, std::string>> groups;
    for (const DisplayMode& mode : offered) {
        const std::string key = size(mode) + " " + format(mode.format);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& entry) { return entry.first == key; });
        if (group == groups.end()) {
            groups.emplace_back(key, std::to_string(mode.refreshRate));
        } else {
            // Modes of the same size and format at 60 and 75 Hz end up as one entry, "at 60, 75
            // Hz".
            group->second += ", " + std::to_string(mode.refreshRate);
        }
    }
    line += "the adapter offers ";
    for (size_t i = 0; i < groups.size(); ++i)
        line += (i ? "; " : "") + groups[i].first + " at " + groups[i].second + " Hz";
    return line;
}

namespace {

std::string DescribeMode(const DisplayMode& mode) {
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) +
           (mode.refreshRate ? " at " + std::to_string(mode.refreshRate) + " Hz" : std::string());
}

// The stand-in for a mode the adapter does not list, and the line that names it; the choice is
// left as it was when nothing stands in.
void FindStandIn(const std::string& option, const DisplayAdapters& adapters, const DisplayModeRun& run,
                 DisplayModeChoice& choice, std::string& said) {
    // A reference into choice, which stays valid because just choice.mode is changed below.
    const DisplayMode& asked = choice.asked;
    const std::vector<DisplayMode> modes = adapters.GetDisplayModes(choice.adapter);
    if (run.windowed) {
        // A window has the desktop's rate and colour: only the size counts.
        int mode = FindDisplayMode(modes, asked.width, asked.height, 0, 0);
        // The window's size becomes a mode of its own in the adapter's list. Callers must
        // therefore fetch the list again, as the copy in modes does not have the new entry.
        if (mode == kNoDisplayMode) mode = adapters.AddWindowMode(choice.adapter, asked.width, asked.height);
        if (mode >= 0) choice.mode = mode;
        // No line is made for a window: it gets the size that was asked for, so there is nothing
        // to tell the user.
        return;
    }
    if (choice.forced) {
        const int mode = FindDisplayMode(modes, asked.width, asked.height, 0, asked.format);
        if (mode == kNoDisplayMode) return;
        choice.mode = mode;
        said = "Display: -m " + option + " asks for " + DescribeMode(asked) +
               ", which the display does not offer; " + DescribeMode(modes[mode]) + " is used";
        return;
    }
    // On later starts the mode comes from saved settings, and no other is put in its place;
    // SelectDisplayMode then shows the message and returns false.
    if (!run.firstRun) return;
    const int mode = adapters.GetStartMode();
    // The start mode is an index that may be negative or lie beyond this adapter's list, and modes
    // is indexed with it below.
    if (mode < 0 || mode >= static_cast<int>(modes.size())) return;
    choice.mode = mode;
    said = "Display: the display does not offer " + DescribeMode(asked) + "; its own mode " +
           DescribeMode(modes[mode]) + " is used and written to the settings";
}

}  // namespace

bool SelectDisplayMode(const std::string& option, const DisplayAdapters& adapters,
                       const std::string& settingsFolder,
                       const std::function<void(int adapter, int mode)>& openDisplay,
                       const std::string& settingsSource, const DisplayModeRun& run, std::string* said) {
    DisplayModeChoice choice = ChooseDisplayMode(option, adapters);
    // The index is looked for among adapter 0's modes; the adapter in use may list fewer.
    auto listed = [&] {
        // Fetches the list at each call, because FindStandIn may have added a window mode since
        // the last one.
        return choice.adapter >= 0 && choice.mode >= 0 &&
               choice.mode < static_cast<int>(adapters.GetDisplayModes(choice.adapter).size());
    };
    std::string line;
    if (!listed() && choice.adapter >= 0) {
        const DisplayModeChoice asked = choice;
        FindStandIn(option, adapters, run, choice, line);
        if (!listed()) choice = asked;
    }
    if (!listed()) {
        // Start-up ends here: the user is told what was asked and what there is to choose.
        plat::ShowMessageBox(kDisplayModeCaption,
                             DescribeMissingDisplayMode(option, choice, adapters.GetDisplayModes(0),
                                                        settingsSource));
        return false;
    }
    // Empty when the mode asked for was found or a window was used. When no mode is found, the
    // caller's string is not touched.
    if (said) *said = line;
    if (openDisplay) openDisplay(choice.adapter, choice.mode);

    // The real values of the chosen mode, which may differ from those asked for: a rate of 0 in
    // the settings becomes the rate of the mode that was matched.
    const DisplayMode mode = adapters.GetDisplayModes(choice.adapter)[choice.mode];
    Settings* settings = Settings::Instance();
    settings->SetScreenXRes(mode.width);
    settings->SetScreenYRes(mode.height);
    settings->SetScreenRefreshRate(mode.refreshRate);
    settings->SetScreenFormat(mode.format);
    // A forced mode is not saved here, so the option does not by itself replace the user's stored
    // choice. On a first run this save creates the user file, and the next LoadSettings reads that
    // in place of the overrides. A failed save does not change the result, as the display is
    // already chosen.
    if (!choice.forced) SaveSettings(settingsFolder, true);
    return true;
}

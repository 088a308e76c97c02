// The user's settings file and the first-run overrides per graphics card, and the choice of
// the display mode at start-up. The application's LoadSettings, SelectDisplayMode and
// SaveSettings are made of these.
//
// Files (folders are data names ending in a backslash):
//   settings folder + "global.settings"   the user's settings, read and written whole;
//   overrides folder + "dev_id.map"       a plain text map from adapter keys to override files;
//   overrides folder + any mapped name, or a key + ".settings"   override files, read in order.
//
// The graphics device is reached only through DisplayAdapters, so that start-up can hand the
// render device's adapter list in once the device exists, and tests a list of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The PCI vendor and device numbers of a graphics adapter.
struct AdapterIdentifier {
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
};

// One display mode as the adapter lists it; format is the pixel-format code.
struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    int32_t format = 0;
};

// The pixel-format code of 32-bit colour without alpha, forced by the "-m" modes.
inline constexpr int32_t kDisplayFormatX8R8G8B8 = 22;

// What the settings need of the graphics adapters.
class DisplayAdapters {
public:
    virtual ~DisplayAdapters() = default;
    // False when the adapter cannot say who it is.
    virtual bool GetAdapterIdentifier(int adapter, AdapterIdentifier& out) const = 0;
    // The adapter's display modes in the device's own order; empty for an unknown adapter.
    virtual std::vector<DisplayMode> GetDisplayModes(int adapter) const = 0;
    // The adapter the device uses now.
    virtual int GetCurrentAdapter() const = 0;
    // The mode the device starts in on the adapter in use (the desktop's, or the listed mode
    // nearest to it); -1 when there is none.
    virtual int GetStartMode() const { return -1; }
    // A game shown in a window may take any size: adds a mode of that size (at the desktop's
    // rate, in 32-bit colour) to the adapter's list and answers its index; -1 when the adapter
    // takes no window of that size.
    virtual int AddWindowMode(int /*adapter*/, int32_t /*width*/, int32_t /*height*/) const { return -1; }
};

// What the settings file asks of the layers above it, installed by them at start-up; each
// may be empty.
struct SettingsFileHooks {
    // Writes every loaded player profile (SaveSettings with its flag set).
    void (*saveAllProfiles)() = nullptr;
    // Makes controller 0's bindings again from the current profile; run after
    // "global.settings" has been read or written.
    void (*applyProfileBindings)() = nullptr;
};
void SetSettingsFileHooks(const SettingsFileHooks& hooks);

inline constexpr char kSettingsFileName[] = "global.settings";
inline constexpr char kOverrideMapFileName[] = "dev_id.map";

// ---- Overrides ------------------------------------------------------------------------------

// Key to override file name; all lines of a key count, in file order.
using OverrideMap = std::multimap<std::string, std::string>;

// Reads the map text. A line whose first non-blank character is '#' is a comment. An entry is
// a key, one or more blanks, tabs or commas, then a value that ends at '#', a blank, a tab, a
// comma or the line's end; the rest of its line is ignored. Line ends may be LF or CR LF. A key
// without a value on its line gives no entry.
//
// Damaged lines (a key without a value, or bytes that no text holds: control characters other
// than tab, CR and LF) are read as far as they go and counted, with the number of the first.
struct OverrideMapDamage {
    int lines = 0;
    int firstLine = 0;  // from 1
};
OverrideMap ParseOverrideMap(std::string_view text, OverrideMapDamage* damage = nullptr);

// The adapter's two keys: vendor + "_ALL", and vendor + "_" + device, in decimal.
std::string VendorOverrideKey(const AdapterIdentifier& adapter);
std::string DeviceOverrideKey(const AdapterIdentifier& adapter);

// The override files to try, in reading order: for the vendor key and then the device key,
// each file mapped from the key, then the key + ".settings".
std::vector<std::string> ListOverrideFiles(const OverrideMap& map,
                                           const AdapterIdentifier& adapter);

// ---- Loading and saving ---------------------------------------------------------------------

struct SettingsFolders {
    std::string settings;   // the user's "Settings" folder
    std::string overrides;  // the installation's "SettingOverrides" folder
};

// What LoadSettings did.
struct SettingsLoadReport {
    bool readUserFile = false;               // "global.settings" was read; no override applied
    std::string keptAsideAs;                 // the unreadable user file's new name, when moved
    std::vector<std::string> overridesRead;  // override files read, in order
    std::string source;  // the last settings file read (its path); none: the defaults stand
};

// Start-up: reads "global.settings" when the file system has it and stops there. Otherwise
// (or when that file cannot be read) the adapter's overrides change the defaults. A user file
// that cannot be read is first moved aside on disk under a free name "global.settings.bad",
// "global.settings.bad2", ..., and a line says so on the error output, so that the next save
// does not overwrite the user's settings with defaults. Without adapters, or when adapter 0
// cannot say who it is, the defaults stay.
SettingsLoadReport LoadSettings(const SettingsFolders& folders, const DisplayAdapters* adapters);

// Copies the members into their properties and writes the settings object alone to
// "global.settings": a temporary file that then replaces the old one, so that a failure leaves
// the old file whole. With saveProfiles, every loaded profile is written too. False when the
// settings file could not be written; the settings in memory stay as they are either way.
bool SaveSettings(const std::string& settingsFolder, bool saveProfiles);

// ---- Display mode ---------------------------------------------------------------------------

inline constexpr int kNoDisplayMode = -2;

// The index of the first mode of that size; a refresh rate or format of 0 asks for any.
// kNoDisplayMode when none matches.
int FindDisplayMode(const std::vector<DisplayMode>& modes, int32_t width, int32_t height,
                    int32_t refreshRate, int32_t format);

struct DisplayModeChoice {
    int adapter = kNoDisplayMode;
    int mode = kNoDisplayMode;
    bool forced = false;  // chosen by the "-m" option: not written to the settings file
    DisplayMode asked;    // what was looked for; a refresh rate or format of 0 takes any
};

// The current adapter, and the mode of adapter 0 that matches the settings' mode.
DisplayModeChoice FindDisplayModeFromSettings(const DisplayAdapters& adapters);

// "hires" (1024 by 768) or "lowres" (640 by 480), in any letter case, force adapter 0's mode of
// that size at 70 Hz in 32-bit colour and set "Shadows" to 5; anything else follows the
// settings.
DisplayModeChoice ChooseDisplayMode(const std::string& option, const DisplayAdapters& adapters);

// The line that says why no mode was chosen: the mode asked for, who asked (the option, or the
// settings and the file they came from), and the modes the adapter offers.
std::string DescribeMissingDisplayMode(const std::string& option, const DisplayModeChoice& choice,
                                       const std::vector<DisplayMode>& offered,
                                       const std::string& settingsSource = {});

// How the run shows the game, for the choice of its mode.
struct DisplayModeRun {
    // In a window: any size opens, whatever the display lists, and a refresh rate means nothing.
    bool windowed = false;
    // No settings file was read: a full-screen mode the display lacks gives way to the mode the
    // device starts in, which is then written to the new settings file.
    bool firstRun = false;
};

// Chooses the mode. Full screen, the settings' mode must be listed; "-m" asks for its size at
// 70 Hz, and the same size at the display's own rate stands in when no 70 Hz mode is listed. In
// a window the asked size is used whatever the display lists. False, with the line of
// DescribeMissingDisplayMode shown as a message, when nothing fits (start-up then ends).
// Otherwise hands the adapter and mode to openDisplay (select them on the device, attach the
// window's devices, make the overlay text), writes the mode as the adapter lists it into the
// settings and, unless the mode was forced, saves the settings with the profiles. When a mode
// other than the one asked for is used, `said` (when given) receives one line naming it.
bool SelectDisplayMode(const std::string& option, const DisplayAdapters& adapters,
                       const std::string& settingsFolder,
                       const std::function<void(int adapter, int mode)>& openDisplay,
                       const std::string& settingsSource = {}, const DisplayModeRun& run = {},
                       std::string* said = nullptr);

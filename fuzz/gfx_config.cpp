// The recording graphics backend's configuration text, the file TOLVENAR_GFX_CONFIG names. The
// input is the file.
//
// Promises: the text is taken exactly when every line follows the statement rules (worked out
// here on their own); a refused text names its first bad line, leaves the caller's configuration
// as it was, and a headless run then has the default configuration. An accepted one gives the
// adapters, their capabilities, desktops and modes the lines give, and a recording system made
// from it answers with them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/RecordingGfx.h"

using namespace gfx;

namespace {

// A line never holds '\n' by the time this is asked, because Model splits there. The '\r' of a
// CRLF line counts as blank and so drops off the end of a description.
bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// 99 marks a character that is no digit in either base, so one comparison refuses it together with
// hex letters in base 10: 'a' gives 10, which is not below 10, hence -1.
int Digit(char c, int base) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
    return v < base ? v : -1;
}

// Digits only, the whole word, at most `limit`.
bool Number(std::string_view word, int base, uint64_t limit, uint64_t& out) {
    // The prefix is optional and goes only when something follows it. "0x1F" and "1F" both give
    // 31, while a bare "0x" keeps its 'x' and fails as a digit.
    if (base == 16 && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word.remove_prefix(2);
    if (word.empty()) return false;
    out = 0;
    for (char c : word) {
        if (Digit(c, base) < 0) return false;
        out = out * base + Digit(c, base);
        // Testing after each digit stops a long word before it can wrap: limits here are at most
        // 0xFFFFFFFF, so one more hex digit still fits 64 bits. Leading zeros are accepted in any
        // number. A refused word can leave a partial value in `out`, so callers use it only on
        // true.
        if (out > limit) return false;
    }
    return true;
}

// The match is exact, case included, and `out` keeps its old value when no name fits. These five
// values are the same ones CheckSystem lists modes by; a format added here must be added there
// too.
bool Format(std::string_view name, uint32_t& out) {
    const std::pair<const char*, uint32_t> names[] = {{"A8R8G8B8", 21}, {"X8R8G8B8", 22}, {"R5G6B5", 23},
                                                      {"X1R5G5B5", 24}, {"A1R5G5B5", 25}};
    for (const auto& [text, value] : names)
        if (name == text) {
            out = value;
            return true;
        }
    return false;
}

// 0.0 means no shaders and gives plain 0. Otherwise major sits in bits 8 and up, and minor below:
// 2.1 gives 0xFFFF0201. Callers hold major to 3 and minor to 9, so the two cannot overlap.
uint32_t Version(uint64_t major, uint64_t minor) {
    return major + minor == 0 ? 0 : 0xFFFF0000u | uint32_t(major << 8 | minor);
}

// Lines count from 1, so badLine stays 0 while ok is true. A refused outcome has no adapters.
struct Outcome {
    bool ok = true;
    int badLine = 0;
    std::vector<RecordingAdapter> adapters;
};

// Goes through the lines once, with the last adapter added as the state: an adapter line appends
// one, and the statements after it change that one until the next adapter line. The first bad line
// ends the walk. Empty text, or nothing but comments, is accepted with no adapters.
Outcome Model(std::string_view text) {
    Outcome r;
    int number = 0;
    size_t start = 0;
    // A final '\n' starts no further line, while empty lines in between do count towards the
    // number.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Without a '#' find gives npos and substr keeps the whole line. The cut comes before the
        // words are split, so a '#' inside a description ends it too.
        line = line.substr(0, line.find('#'));
        std::vector<size_t> after;
        const std::vector<std::string_view> words = fuzz::Words(line, &after);
        if (words.empty()) continue;
        // Drops adapters from the good lines before this one, so a refusal never yields half a
        // configuration.
        auto bad = [&] {
            r.ok = false;
            r.badLine = number;
            r.adapters.clear();
            return r;
        };
        if (words[0] == "adapter") {
            RecordingAdapter a;
            uint64_t vendor, device, major, minor;
            // The count is tested first because the later operands index the words. Four words are
            // enough: the description may be missing and is then empty.
            if (words.size() < 4 || !Number(words[1], 16, 0xFFFFFFFF, vendor) || !Number(words[2], 16, 0xFFFFFFFF, device))
                return bad();
            const std::string_view shader = words[3];
            const size_t dot = shader.find('.');
            // Both halves must be whole numbers, so "3." fails on its empty minor and "1.2.3"
            // fails on the second dot.
            if (dot == std::string_view::npos || !Number(shader.substr(0, dot), 10, 3, major) ||
                !Number(shader.substr(dot + 1), 10, 9, minor))
                return bad();
            a.identifier.vendorId = uint32_t(vendor);
            a.identifier.deviceId = uint32_t(device);
            a.identifier.driver = "recording.drv";
            // The description is cut from the line, not joined from words, so inner spacing
            // survives: "adapter 1 2 3.0  Big  Card " gives "Big  Card".
            std::string_view rest = line.substr(after[3]);
            while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
            while (!rest.empty() && Blank(rest.back())) rest.remove_suffix(1);
            a.identifier.description = std::string(rest);
            // The drawing capabilities come with the shader version; the version is the line's.
            a.caps = RecordingCaps(Version(major, minor));
            FUZZ_CHECK(a.caps.pixelShaderVersion == Version(major, minor) &&
                       a.caps.vertexShaderVersion == Version(major, minor));
            // An adapter with shaders has the full register file of vertex constants.
            FUZZ_CHECK(a.caps.maxVertexShaderConst == (major + minor == 0 ? 0u : 256u));
            // Read before the push, so the first adapter gets 0, the index CheckSystem later asks
            // for it by.
            a.caps.adapterOrdinal = uint32_t(r.adapters.size());
            r.adapters.push_back(a);
        } else if (r.adapters.empty()) {
            // The branches below use adapters.back(), which needs an adapter to exist.
            return bad();
        } else if (words[0] == "mode" || words[0] == "desktop") {
            uint64_t w, h, rate;
            DisplayMode m;
            // A refresh rate of 0 is accepted, a width or height of 0 is not; the upper limits
            // themselves are allowed.
            if (words.size() != 5 || !Number(words[1], 10, 65536, w) || !Number(words[2], 10, 65536, h) ||
                !Number(words[3], 10, 1000, rate) || w == 0 || h == 0 || !Format(words[4], m.format))
                return bad();
            m.width = uint32_t(w);
            m.height = uint32_t(h);
            m.refreshRate = uint32_t(rate);
            // Modes pile up in line order, duplicates included, whereas a later desktop line
            // replaces an earlier one.
            if (words[0] == "mode") r.adapters.back().modes.push_back(m);
            else r.adapters.back().desktop = m;
        } else if (words[0] == "device-type" && words.size() == 2 &&
                   (words[1] == "hal" || words[1] == "ref" || words[1] == "sw")) {
            r.adapters.back().caps.deviceType = words[1] == "hal" ? 1 : words[1] == "ref" ? 2 : 3;
        } else if (words[0] == "vertex-shader") {
            // A wrong word count becomes an empty view, which has no dot and so is refused by the
            // same test as a malformed version.
            const std::string_view shader = words.size() == 2 ? words[1] : std::string_view();
            const size_t dot = shader.find('.');
            uint64_t major, minor;
            if (dot == std::string_view::npos || !Number(shader.substr(0, dot), 10, 3, major) ||
                !Number(shader.substr(dot + 1), 10, 9, minor))
                return bad();
            // The pixel shader version keeps what the adapter line gave, so the two may differ
            // from here on.
            r.adapters.back().caps.vertexShaderVersion = Version(major, minor);
            r.adapters.back().caps.maxVertexShaderConst = major + minor == 0 ? 0 : 256;
        } else if (words[0] == "no-float-targets" && words.size() == 1) {
            r.adapters.back().floatTargets = false;
        } else if (words[0] == "software-only" && words.size() == 1) {
            r.adapters.back().hardwareVertexProcessing = false;
        } else {
            return bad();
        }
    }
    return r;
}

bool SameCaps(const Caps& a, const Caps& b) {
    return a.deviceType == b.deviceType && a.adapterOrdinal == b.adapterOrdinal && a.devCaps == b.devCaps &&
           a.maxTextureWidth == b.maxTextureWidth && a.maxTextureHeight == b.maxTextureHeight &&
           a.maxSimultaneousTextures == b.maxSimultaneousTextures && a.maxStreams == b.maxStreams &&
           a.vertexShaderVersion == b.vertexShaderVersion && a.pixelShaderVersion == b.pixelShaderVersion &&
           a.maxUserClipPlanes == b.maxUserClipPlanes && a.textureCaps == b.textureCaps &&
           a.maxVertexShaderConst == b.maxVertexShaderConst && a.numSimultaneousRTs == b.numSimultaneousRTs;
}

// creationFails matters although no statement sets it: it tells the caller's starting adapter from
// one made by a text.
bool SameAdapter(const RecordingAdapter& a, const RecordingAdapter& b) {
    const AdapterIdentifier &x = a.identifier, &y = b.identifier;
    return x.driver == y.driver && x.description == y.description && x.deviceName == y.deviceName &&
           x.driverVersion == y.driverVersion && x.vendorId == y.vendorId && x.deviceId == y.deviceId &&
           x.subSysId == y.subSysId && x.revision == y.revision && x.whqlLevel == y.whqlLevel &&
           SameCaps(a.caps, b.caps) && a.desktop == b.desktop && a.modes == b.modes &&
           a.hardwareVertexProcessing == b.hardwareVertexProcessing && a.creationFails == b.creationFails &&
           a.floatTargets == b.floatTargets;
}

bool SameConfig(const RecordingConfig& a, const std::vector<RecordingAdapter>& b) {
    // Equal sizes must be settled first, as the loop indexes both lists by b's size. Order counts
    // as well.
    if (a.adapters.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (!SameAdapter(a.adapters[i], b[i])) return false;
    return true;
}

// A system made from the configuration answers with its adapters and modes.
void CheckSystem(const std::vector<RecordingAdapter>& adapters) {
    RecordingSystem system(RecordingConfig{adapters});
    FUZZ_CHECK(system.GetAdapterCount() == adapters.size());
    // The caps of 8 adapters and 16 modes per format bound the work for one input; the counts are
    // still checked in full for the adapters visited.
    for (uint32_t i = 0; i < adapters.size() && i < 8; ++i) {
        AdapterIdentifier id;
        FUZZ_CHECK(system.GetAdapterIdentifier(i, 0, id) == kOk && id.description == adapters[i].identifier.description &&
                   id.vendorId == adapters[i].identifier.vendorId && id.deviceId == adapters[i].identifier.deviceId);
        DisplayMode desktop;
        FUZZ_CHECK(system.GetAdapterDisplayMode(i, desktop) == kOk && desktop == adapters[i].desktop);
        Caps caps;
        FUZZ_CHECK(system.GetDeviceCaps(i, kDevTypeHal, caps) == kOk &&
                   caps.pixelShaderVersion == adapters[i].caps.pixelShaderVersion && caps.adapterOrdinal == i);
        // Mode indices run within one format. With modes of formats 22, 23, 22, index 1 of format
        // 22 is the third mode, so the expected list is filtered the same way.
        for (uint32_t format : {21u, 22u, 23u, 24u, 25u}) {
            std::vector<DisplayMode> listed;
            for (const DisplayMode& m : adapters[i].modes)
                if (m.format == format) listed.push_back(m);
            FUZZ_CHECK(system.GetAdapterModeCount(i, format) == listed.size());
            for (uint32_t n = 0; n < listed.size() && n < 16; ++n) {
                DisplayMode m;
                FUZZ_CHECK(system.EnumAdapterModes(i, format, n, m) == kOk && m == listed[n]);
            }
            DisplayMode past;
            // One past the end must be refused; for a format with no modes that is index 0.
            FUZZ_CHECK(system.EnumAdapterModes(i, format, uint32_t(listed.size()), past) != kOk);
        }
    }
    AdapterIdentifier none;
    FUZZ_CHECK(system.GetAdapterIdentifier(uint32_t(adapters.size()), 0, none) != kOk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Outcome expected = Model(text);

    // The caller's configuration before the call: one adapter that no text gives.
    RecordingConfig config;
    // The space after \x01 also ends the hex escape, which would otherwise swallow following hex
    // digits.
    config.adapters.emplace_back().identifier.description = "\x01 before";
    config.adapters.back().creationFails = true;
    const RecordingConfig before = config;
    // Starts non-empty, so the later empty() check shows that a successful parse cleared it.
    std::string error = "\x01";
    const bool ok = ParseRecordingConfig(text, config, error);
    FUZZ_CHECK(ok == expected.ok);
    if (!ok) {
        FUZZ_CHECK(error.rfind("line " + std::to_string(expected.badLine) + ": ", 0) == 0);
        FUZZ_CHECK(SameConfig(config, before.adapters));
    } else {
        FUZZ_CHECK(error.empty());
        FUZZ_CHECK(SameConfig(config, expected.adapters));
        CheckSystem(expected.adapters);
    }

    // A headless run reading the file: the file's configuration, or the default one.
    const std::string path = fuzz::WriteScratchFile("graphics.cfg", data, size);
    setenv("TOLVENAR_GFX_CONFIG", path.c_str(), 1);
    const RecordingConfig fromFile = RecordingConfigFromEnvironment();
    unsetenv("TOLVENAR_GFX_CONFIG");
    // A refused file falls back to the default as a whole; the adapters read before the bad line
    // are not kept.
    FUZZ_CHECK(SameConfig(fromFile, ok ? expected.adapters : DefaultRecordingConfig().adapters));
    return 0;
}

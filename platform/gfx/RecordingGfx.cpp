#include "platform/gfx/RecordingGfx.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/os/Os.h"

namespace gfx {

// What the objects of one device share with it: the count of default-pool objects that would
// hold back a Reset, and the log. Objects may outlive their device; the state outlives both.
struct RecordingDevice::State {
    int liveDefault = 0;
    std::shared_ptr<CallLog> log;
};

namespace {

using State = RecordingDevice::State;

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string WithResult(std::string entry, Result r) {
    if (r != kOk) {
        entry += " = ";
        entry += ResultName(r);
    }
    return entry;
}

// Counts itself among the default-pool objects while it lives, when it is one.
class Counted {
public:
    Counted(std::shared_ptr<State> state, bool counts) : m_State(std::move(state)), m_Counts(counts) {
        if (m_Counts) ++m_State->liveDefault;
    }
    ~Counted() {
        if (m_Counts) --m_State->liveDefault;
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    State& GetState() const { return *m_State; }

private:
    std::shared_ptr<State> m_State;
    bool m_Counts;
};

uint8_t Channel(uint32_t colour, int shift) { return static_cast<uint8_t>((colour >> shift) & 0xFF); }

// One pixel of the colour in the format, little-endian as the image keeps it.
void PackColour(uint32_t format, uint32_t colour, uint8_t* out) {
    const uint32_t a = Channel(colour, 24), r = Channel(colour, 16), g = Channel(colour, 8), b = Channel(colour, 0);
    uint32_t value = 0;
    switch (format) {
        case kFmtA8R8G8B8:
        case kFmtX8R8G8B8: value = colour; break;
        case kFmtR8G8B8: value = colour & 0xFFFFFF; break;
        case kFmtR5G6B5: value = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); break;
        case kFmtX1R5G5B5:
        case kFmtA1R5G5B5: value = ((a >= 128) ? 0x8000u : 0u) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); break;
        case kFmtA4R4G4B4: value = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4); break;
        case kFmtA8: value = a; break;
        case kFmtL8: value = (r * 77 + g * 150 + b * 29) >> 8; break;
        default: break;
    }
    for (uint32_t i = 0; i < BytesPerPixel(format); ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool IsColourFormat(uint32_t format) {
    switch (format) {
        case kFmtA8R8G8B8:
        case kFmtX8R8G8B8:
        case kFmtR8G8B8:
        case kFmtR5G6B5:
        case kFmtX1R5G5B5:
        case kFmtA1R5G5B5:
        case kFmtA4R4G4B4:
        case kFmtA8:
        case kFmtL8: return true;
        default: return false;
    }
}

// Clips a rectangle to 0..width x 0..height; false when nothing is left.
bool Clip(Rect& rect, uint32_t width, uint32_t height) {
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min<int64_t>(rect.right, width);
    rect.bottom = std::min<int64_t>(rect.bottom, height);
    return rect.left < rect.right && rect.top < rect.bottom;
}

class RecSurface : public Surface {
public:
    RecSurface(std::shared_ptr<State> state, const SurfaceDesc& desc, bool counts, Resource* container = nullptr)
        : m_Counted(std::move(state), counts), m_Desc(desc) {
        SetContainer(container);
        m_Pitch = RowPitch(desc.format, desc.width);
        m_Pixels.assign(static_cast<size_t>(m_Pitch) * RowCount(desc.format, desc.height), 0);
    }

    SurfaceDesc GetDesc() const override { return m_Desc; }

    Result LockRect(LockedRect& out, const Rect* rect, uint32_t) override {
        out = {};
        if (m_Locked || (m_Desc.usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0) return kErrInvalidCall;
        size_t offset = 0;
        if (rect) {
            Rect r = *rect;
            if (r.left < 0 || r.top < 0 || r.right > static_cast<int64_t>(m_Desc.width) ||
                r.bottom > static_cast<int64_t>(m_Desc.height) || r.left >= r.right || r.top >= r.bottom)
                return kErrInvalidCall;
            const uint32_t block = BytesPerBlock(m_Desc.format);
            if (block)
                offset = static_cast<size_t>(r.top / 4) * m_Pitch + static_cast<size_t>(r.left / 4) * block;
            else
                offset = static_cast<size_t>(r.top) * m_Pitch + static_cast<size_t>(r.left) * BytesPerPixel(m_Desc.format);
        }
        m_Locked = true;
        out.pitch = static_cast<int32_t>(m_Pitch);
        out.bits = m_Pixels.data() + offset;
        return kOk;
    }

    Result UnlockRect() override {
        if (!m_Locked) return kErrInvalidCall;
        m_Locked = false;
        return kOk;
    }

    void Fill(const Rect& rect, uint32_t colour) {
        const uint32_t bpp = BytesPerPixel(m_Desc.format);
        if (bpp == 0) return;
        uint8_t pixel[4] = {};
        PackColour(m_Desc.format, colour, pixel);
        for (int32_t y = rect.top; y < rect.bottom; ++y) {
            uint8_t* row = m_Pixels.data() + static_cast<size_t>(y) * m_Pitch;
            for (int32_t x = rect.left; x < rect.right; ++x) std::memcpy(row + static_cast<size_t>(x) * bpp, pixel, bpp);
        }
    }

    uint8_t* PixelAt(uint32_t x, uint32_t y) {
        return m_Pixels.data() + static_cast<size_t>(y) * m_Pitch + static_cast<size_t>(x) * BytesPerPixel(m_Desc.format);
    }
    std::vector<uint8_t>& Pixels() { return m_Pixels; }
    bool IsRenderTarget() const { return (m_Desc.usage & kUsageRenderTarget) != 0; }

private:
    Counted m_Counted;
    SurfaceDesc m_Desc;
    uint32_t m_Pitch = 0;
    std::vector<uint8_t> m_Pixels;
    bool m_Locked = false;
};

class RecTexture : public Texture {
public:
    RecTexture(std::shared_ptr<State> state, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
               uint32_t format, uint32_t pool)
        : m_Counted(state, pool == kPoolDefault) {
        for (uint32_t i = 0; i < levels; ++i) {
            SurfaceDesc desc{format, kRTypeSurface, usage, pool, std::max(1u, width >> i), std::max(1u, height >> i)};
            m_Levels.push_back(std::make_unique<RecSurface>(state, desc, false, this));
        }
    }
    uint32_t GetLevelCount() const override { return static_cast<uint32_t>(m_Levels.size()); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& out) const override {
        if (level >= m_Levels.size()) return kErrInvalidCall;
        out = m_Levels[level]->GetDesc();
        return kOk;
    }
    Result GetSurfaceLevel(uint32_t level, Ref<Surface>& out) override {
        if (level >= m_Levels.size()) return kErrInvalidCall;
        out = Ref<Surface>(m_Levels[level].get());
        return kOk;
    }
    Result LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) override {
        if (level >= m_Levels.size()) return kErrInvalidCall;
        return m_Levels[level]->LockRect(out, rect, flags);
    }
    Result UnlockRect(uint32_t level) override {
        if (level >= m_Levels.size()) return kErrInvalidCall;
        return m_Levels[level]->UnlockRect();
    }

private:
    Counted m_Counted;
    std::vector<std::unique_ptr<RecSurface>> m_Levels;
};

// Vertex and index buffers: bytes in memory.
template <class Base>
class RecBuffer : public Base {
public:
    RecBuffer(std::shared_ptr<State> state, uint32_t length, uint32_t pool, uint32_t format = 0)
        : m_Counted(std::move(state), pool == kPoolDefault), m_Bytes(length), m_Pool(pool), m_Format(format) {}
    uint32_t GetLength() const override { return static_cast<uint32_t>(m_Bytes.size()); }
    uint32_t GetPool() const override { return m_Pool; }
    uint32_t GetFormat() const { return m_Format; }
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t) override {
        if (!data) return kErrInvalidCall;
        *data = nullptr;
        if (m_Locked) return kErrInvalidCall;
        if (offset == 0 && size == 0) size = GetLength();
        if (static_cast<uint64_t>(offset) + size > m_Bytes.size()) return kErrInvalidCall;
        m_Locked = true;
        *data = m_Bytes.data() + offset;
        return kOk;
    }
    Result Unlock() override {
        if (!m_Locked) return kErrInvalidCall;
        m_Locked = false;
        return kOk;
    }

private:
    Counted m_Counted;
    std::vector<uint8_t> m_Bytes;
    uint32_t m_Pool;
    uint32_t m_Format;
    bool m_Locked = false;
};

class RecVertexBuffer : public RecBuffer<VertexBuffer> {
    using RecBuffer::RecBuffer;
};
class RecIndexBuffer : public RecBuffer<IndexBuffer> {
public:
    using RecBuffer::RecBuffer;
    uint32_t GetFormat() const override { return RecBuffer::GetFormat(); }
};

class RecStateBlock : public StateBlock {
public:
    RecStateBlock(std::shared_ptr<State> state, uint32_t type) : m_Counted(std::move(state), true), m_Type(type) {}
    Result Capture() override {
        m_Counted.GetState().log->Add("StateBlock::Capture " + std::to_string(m_Type));
        return kOk;
    }
    Result Apply() override {
        m_Counted.GetState().log->Add("StateBlock::Apply " + std::to_string(m_Type));
        return kOk;
    }

private:
    Counted m_Counted;
    uint32_t m_Type;
};

// Declarations and shaders survive a reset: nothing to count.
class RecVertexDeclaration : public VertexDeclaration {};
class RecVertexShader : public VertexShader {};
class RecPixelShader : public PixelShader {};

class RecFont : public Font {
public:
    RecFont(std::shared_ptr<State> state, const FontDesc& desc) : m_Counted(std::move(state), true), m_Desc(desc) {}
    FontDesc GetDesc() const override { return m_Desc; }
    int DrawText(const std::wstring& text, const Rect& rect, uint32_t format, uint32_t colour) override {
        std::ostringstream entry;
        entry << "DrawText \"" << plat::WideToNarrow1252(text) << "\" " << rect.left << ' ' << rect.top << ' '
              << rect.right << ' ' << rect.bottom << ' ' << Hex(format) << ' ' << Hex(colour);
        m_Counted.GetState().log->Add(entry.str());
        return text.empty() ? 0 : m_Desc.height;
    }

private:
    Counted m_Counted;
    FontDesc m_Desc;
};

RecSurface* AsRec(Surface* surface) { return dynamic_cast<RecSurface*>(surface); }

}  // namespace

// ---- Configuration ------------------------------------------------------------------------------

RecordingConfig DefaultRecordingConfig() {
    RecordingAdapter adapter;
    adapter.identifier.driver = "recording.drv";
    adapter.identifier.description = "Recording Graphics Adapter";
    adapter.identifier.deviceName = "\\\\.\\DISPLAY1";
    adapter.identifier.vendorId = 0x1234;
    adapter.identifier.deviceId = 0x0001;
    adapter.caps.pixelShaderVersion = ShaderVersion(2, 0);
    adapter.caps.vertexShaderVersion = ShaderVersion(2, 0);
    adapter.caps.maxVertexShaderConst = 256;
    const uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    for (uint32_t format : {kFmtX8R8G8B8})
        for (auto& size : sizes)
            // 70 Hz is the rate the game's forced "-m" modes ask for.
            for (uint32_t refresh : {60u, 70u, 75u})
                adapter.modes.push_back({size[0], size[1], refresh, format});
    RecordingConfig config;
    config.adapters.push_back(adapter);
    return config;
}

namespace {
bool ParseFormat(const std::string& name, uint32_t& out) {
    for (uint32_t f : {kFmtA8R8G8B8, kFmtX8R8G8B8, kFmtR5G6B5, kFmtX1R5G5B5, kFmtA1R5G5B5})
        if (name == FormatName(f)) {
            out = f;
            return true;
        }
    return false;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// The line's words, and after each one where the rest of the line starts.
struct Words {
    std::vector<std::string> words;
    std::vector<size_t> ends;
};
Words SplitWords(const std::string& line) {
    Words w;
    size_t at = 0;
    for (;;) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        if (at == line.size()) return w;
        const size_t start = at;
        while (at < line.size() && !IsBlank(line[at])) ++at;
        w.words.push_back(line.substr(start, at - start));
        w.ends.push_back(at);
    }
}

// A number that is the whole word, in the base, at most `limit`; no sign. Hex may start "0x".
bool WholeNumber(std::string word, int base, uint64_t limit, uint64_t& out) {
    if (base == 16 && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word.erase(0, 2);
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out, base);
    return ec == std::errc() && end == word.data() + word.size() && out <= limit;
}

// "<width> <height> <refresh> <format>": the words after the statement's own.
bool ParseMode(const std::vector<std::string>& words, DisplayMode& mode) {
    if (words.size() != 5) return false;
    uint64_t w = 0, h = 0, r = 0;
    const uint64_t kMax = 65536;
    if (!WholeNumber(words[1], 10, kMax, w) || !WholeNumber(words[2], 10, kMax, h) ||
        !WholeNumber(words[3], 10, 1000, r) || w == 0 || h == 0)
        return false;
    mode = {static_cast<uint32_t>(w), static_cast<uint32_t>(h), static_cast<uint32_t>(r), 0};
    return ParseFormat(words[4], mode.format);
}

// "<major>.<minor>", at most 3.9.
bool ParseShaderVersion(const std::string& word, uint32_t& version) {
    const size_t dot = word.find('.');
    uint64_t major = 0, minor = 0;
    if (dot == std::string::npos || !WholeNumber(word.substr(0, dot), 10, 3, major) ||
        !WholeNumber(word.substr(dot + 1), 10, 9, minor))
        return false;
    version = (major == 0 && minor == 0) ? 0 : ShaderVersion(static_cast<uint32_t>(major), static_cast<uint32_t>(minor));
    return true;
}
}  // namespace

// Every word of a line has a meaning: a word the statement does not take refuses the line
// rather than being passed over, so a line is never half understood.
bool ParseRecordingConfig(const std::string& text, RecordingConfig& out, std::string& error) {
    RecordingConfig config;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const Words split = SplitWords(line);
        const std::vector<std::string>& words = split.words;
        if (words.empty()) continue;
        auto fail = [&](const char* why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        const std::string& word = words[0];
        if (word == "adapter") {
            RecordingAdapter adapter;
            uint64_t vendor = 0, device = 0;
            if (words.size() < 4 || !WholeNumber(words[1], 16, UINT32_MAX, vendor) ||
                !WholeNumber(words[2], 16, UINT32_MAX, device))
                return fail("adapter needs a vendor, a device and a pixel shader version");
            adapter.identifier.vendorId = static_cast<uint32_t>(vendor);
            adapter.identifier.deviceId = static_cast<uint32_t>(device);
            if (!ParseShaderVersion(words[3], adapter.caps.pixelShaderVersion)) return fail("bad pixel shader version");
            adapter.caps.vertexShaderVersion = adapter.caps.pixelShaderVersion;
            adapter.caps.adapterOrdinal = static_cast<uint32_t>(config.adapters.size());
            // The rest of the line, without the blanks around it (a line break's CR among them).
            std::string description = line.substr(split.ends[3]);
            const size_t first = description.find_first_not_of(" \t\v\f\r\n");
            description.erase(0, first == std::string::npos ? description.size() : first);
            while (!description.empty() && IsBlank(description.back())) description.pop_back();
            adapter.identifier.description = description;
            adapter.identifier.driver = "recording.drv";
            config.adapters.push_back(adapter);
        } else if (config.adapters.empty()) {
            return fail("a statement before the first adapter");
        } else if (word == "desktop" || word == "mode") {
            DisplayMode mode;
            if (!ParseMode(words, mode)) return fail("a mode needs width, height, refresh and a known format");
            if (word == "desktop")
                config.adapters.back().desktop = mode;
            else
                config.adapters.back().modes.push_back(mode);
        } else if (word == "device-type") {
            auto& caps = config.adapters.back().caps;
            const std::string type = words.size() == 2 ? words[1] : "";
            if (type == "hal")
                caps.deviceType = kDevTypeHal;
            else if (type == "ref")
                caps.deviceType = kDevTypeRef;
            else if (type == "sw")
                caps.deviceType = kDevTypeSw;
            else
                return fail("device-type is hal, ref or sw");
        } else if (word == "software-only") {
            if (words.size() != 1) return fail("software-only takes nothing after it");
            config.adapters.back().hardwareVertexProcessing = false;
        } else {
            return fail("unknown statement");
        }
    }
    out = std::move(config);
    error.clear();
    return true;
}

RecordingConfig RecordingConfigFromEnvironment() {
    const char* path = std::getenv("TOLVENAR_GFX_CONFIG");
    if (!path || !*path) return DefaultRecordingConfig();
    std::ifstream file(path, std::ios::binary);
    // A configuration is a few lines; a huge file is not one.
    constexpr std::streamsize kMaxBytes = 64 * 1024;
    std::string error = "cannot be read";
    if (file) {
        std::vector<char> bytes(kMaxBytes + 1);
        file.read(bytes.data(), kMaxBytes + 1);
        const std::streamsize got = file.gcount();
        RecordingConfig config;
        if (got > kMaxBytes)
            error = "is too large";
        else if (ParseRecordingConfig(std::string(bytes.data(), static_cast<size_t>(got)), config, error))
            return config;
    }
    std::fprintf(stderr, "Graphics configuration %s %s; using the default adapter\n", path, error.c_str());
    return DefaultRecordingConfig();
}

std::vector<std::string> CallLog::Only(const std::vector<std::string>& words) const {
    std::vector<std::string> result;
    for (const std::string& entry : m_Entries) {
        const std::string first = entry.substr(0, entry.find(' '));
        if (std::find(words.begin(), words.end(), first) != words.end()) result.push_back(entry);
    }
    return result;
}

// ---- System -------------------------------------------------------------------------------------

RecordingSystem::RecordingSystem(RecordingConfig config)
    : m_Config(std::move(config)),
      m_Log(std::make_shared<CallLog>()),
      m_Devices(std::make_shared<std::vector<RecordingDevice*>>()) {}

RecordingSystem::~RecordingSystem() = default;

uint32_t RecordingSystem::GetAdapterCount() {
    m_Log->Add("GetAdapterCount");
    return static_cast<uint32_t>(m_Config.adapters.size());
}

Result RecordingSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier& out) {
    m_Log->Add("GetAdapterIdentifier " + std::to_string(adapter));
    if (adapter >= m_Config.adapters.size()) return kErrInvalidCall;
    out = m_Config.adapters[adapter].identifier;
    return kOk;
}

Result RecordingSystem::GetDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps& out) {
    m_Log->Add("GetDeviceCaps " + std::to_string(adapter) + " " + std::to_string(deviceType));
    if (adapter >= m_Config.adapters.size()) return kErrInvalidCall;
    out = m_Config.adapters[adapter].caps;
    out.adapterOrdinal = adapter;
    if (deviceType != kDevTypeHal) out.deviceType = deviceType;
    return kOk;
}

uint32_t RecordingSystem::GetAdapterModeCount(uint32_t adapter, uint32_t format) {
    m_Log->Add("GetAdapterModeCount " + std::to_string(adapter) + " " + FormatName(format));
    if (adapter >= m_Config.adapters.size()) return 0;
    const auto& modes = m_Config.adapters[adapter].modes;
    return static_cast<uint32_t>(
        std::count_if(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.format == format; }));
}

Result RecordingSystem::EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode& out) {
    m_Log->Add("EnumAdapterModes " + std::to_string(adapter) + " " + FormatName(format) + " " + std::to_string(index));
    if (adapter >= m_Config.adapters.size()) return kErrInvalidCall;
    for (const DisplayMode& mode : m_Config.adapters[adapter].modes)
        if (mode.format == format && index-- == 0) {
            out = mode;
            return kOk;
        }
    return kErrInvalidCall;
}

Result RecordingSystem::GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) {
    m_Log->Add("GetAdapterDisplayMode " + std::to_string(adapter));
    if (adapter >= m_Config.adapters.size()) return kErrInvalidCall;
    out = m_Config.adapters[adapter].desktop;
    return kOk;
}

Result RecordingSystem::CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow, uint32_t flags,
                                     PresentParameters& params, Ref<Device>& out) {
    out = nullptr;
    char flagText[16];
    std::snprintf(flagText, sizeof flagText, "0x%02X", flags);
    const std::string entry = "CreateDevice " + std::to_string(adapter) + " " + flagText;
    auto answer = [&](Result r) {
        m_Log->Add(WithResult(entry, r));
        return r;
    };
    if (adapter >= m_Config.adapters.size() || deviceType != kDevTypeHal) return answer(kErrInvalidCall);
    const RecordingAdapter& config = m_Config.adapters[adapter];
    const int processing = ((flags & kCreateHardwareVertexProcessing) ? 1 : 0) +
                           ((flags & kCreateSoftwareVertexProcessing) ? 1 : 0) +
                           ((flags & kCreateMixedVertexProcessing) ? 1 : 0);
    if (processing != 1) return answer(kErrInvalidCall);
    if (!params.windowed && !focusWindow && !params.deviceWindow) return answer(kErrInvalidCall);
    if (config.creationFails) return answer(kErrNotAvailable);
    if ((flags & (kCreateHardwareVertexProcessing | kCreateMixedVertexProcessing)) && !config.hardwareVertexProcessing)
        return answer(kErrNotAvailable);
    PresentParameters filled = params;
    if (filled.windowed) {
        if (filled.backBufferWidth == 0) filled.backBufferWidth = config.desktop.width;
        if (filled.backBufferHeight == 0) filled.backBufferHeight = config.desktop.height;
        if (filled.backBufferFormat == kFmtUnknown) filled.backBufferFormat = config.desktop.format;
    }
    if (!RecordingDevice::ModeSupported(config, filled)) return answer(kErrInvalidCall);
    params = filled;
    out = Ref<Device>(new RecordingDevice(*this, adapter, flags, filled));
    return answer(kOk);
}

RecordingDevice* RecordingSystem::CurrentDevice() const { return m_Devices->empty() ? nullptr : m_Devices->back(); }

// ---- Device -------------------------------------------------------------------------------------

RecordingDevice::RecordingDevice(RecordingSystem& system, uint32_t adapter, uint32_t flags,
                                 const PresentParameters& params)
    : m_Log(system.m_Log),
      m_Devices(system.m_Devices),
      m_AdapterConfig(system.m_Config.adapters[adapter]),
      m_Adapter(adapter),
      m_Flags(flags),
      m_Params(params),
      m_State(std::make_shared<State>()) {
    m_State->log = m_Log;
    m_Devices->push_back(this);
    MakeSwapChain();
}

RecordingDevice::~RecordingDevice() {
    for (auto& target : m_Targets) target = nullptr;
    m_BackBuffer = nullptr;
    std::erase(*m_Devices, this);
    m_Log->Add("ReleaseDevice");
}

bool RecordingDevice::ModeSupported(const RecordingAdapter& adapter, const PresentParameters& params) {
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0 || !IsColourFormat(params.backBufferFormat))
        return false;
    if (params.backBufferWidth > 16384 || params.backBufferHeight > 16384) return false;
    if (params.enableAutoDepthStencil && BytesPerPixel(params.autoDepthStencilFormat) == 0) return false;
    if (params.windowed) return true;
    // Full screen needs a listed mode of that size and rate; the display format of an alpha
    // back buffer is its alpha-less twin.
    for (const DisplayMode& mode : adapter.modes)
        if (mode.width == params.backBufferWidth && mode.height == params.backBufferHeight &&
            (params.fullScreenRefreshRateInHz == 0 || mode.refreshRate == params.fullScreenRefreshRateInHz))
            return true;
    return false;
}

void RecordingDevice::MakeSwapChain() {
    for (auto& target : m_Targets) target = nullptr;
    SurfaceDesc desc{m_Params.backBufferFormat, kRTypeSurface, kUsageRenderTarget, kPoolDefault,
                     m_Params.backBufferWidth, m_Params.backBufferHeight};
    m_BackBuffer = Ref<Surface>(new RecSurface(m_State, desc, false));
    m_Targets[0] = m_BackBuffer;
    m_Viewport = {0, 0, desc.width, desc.height, 0.0f, 1.0f};
    const size_t pixels = m_Params.enableAutoDepthStencil ? static_cast<size_t>(desc.width) * desc.height : 0;
    m_Depth.assign(pixels, 1.0f);
    m_Stencil.assign(pixels, 0);
    m_InScene = false;
}

int RecordingDevice::LiveDefaultPoolObjects() const {
    // The device holds two references of its own to the back buffer: its member and render
    // target 0 (which Reset makes the back buffer again before it counts).
    const int own = (m_Targets[0] == m_BackBuffer) ? 2 : 1;
    const int outside = m_BackBuffer ? static_cast<int>(m_BackBuffer->RefCount()) - own : 0;
    return m_State->liveDefault + std::max(outside, 0);
}

void RecordingDevice::InjectLoss(int lostAnswers) {
    m_Status = Status::Lost;
    m_LostAnswers = std::max(lostAnswers, 1);
    m_Log->Add("(device lost)");
}

void RecordingDevice::InjectDriverError() {
    m_Status = Status::DriverError;
    m_Log->Add("(driver error)");
}

Result RecordingDevice::TestCooperativeLevel() {
    Result r = kOk;
    switch (m_Status) {
        case Status::Ok: break;
        case Status::DriverError: r = kErrDriverInternalError; break;
        case Status::NotReset: r = kErrDeviceNotReset; break;
        case Status::Lost:
            if (m_LostAnswers > 0) {
                --m_LostAnswers;
                r = kErrDeviceLost;
            } else {
                m_Status = Status::NotReset;
                r = kErrDeviceNotReset;
            }
            break;
    }
    m_Log->Add(WithResult("TestCooperativeLevel", r));
    return r;
}

Result RecordingDevice::Reset(PresentParameters& params) {
    std::string entry = "Reset " + std::to_string(params.backBufferWidth) + "x" +
                        std::to_string(params.backBufferHeight) + " " + FormatName(params.backBufferFormat);
    auto answer = [&](Result r) {
        m_Log->Add(WithResult(entry, r));
        return r;
    };
    if (m_Status == Status::DriverError) return answer(kErrDriverInternalError);
    if (m_Status == Status::Lost && m_LostAnswers > 0) return answer(kErrDeviceLost);
    // The device lets go of the targets it holds, as a reset does, before it counts.
    for (auto& target : m_Targets) target = nullptr;
    m_Targets[0] = m_BackBuffer;
    const bool held = LiveDefaultPoolObjects() > 0;
    if (held || m_FailResets > 0 || !ModeSupported(m_AdapterConfig, params)) {
        if (m_FailResets > 0) --m_FailResets;
        m_Status = Status::NotReset;
        return answer(kErrInvalidCall);
    }
    m_Params = params;
    MakeSwapChain();
    m_Transforms.clear();
    m_Status = Status::Ok;
    return answer(kOk);
}

Result RecordingDevice::Present(const Rect*, const Rect*, WindowHandle window) {
    std::string entry = "Present";
    if (window) {
        char text[32];
        std::snprintf(text, sizeof text, " %p", window);
        entry += text;
    }
    Result r = kOk;
    if (m_Status == Status::DriverError)
        r = kErrDriverInternalError;
    else if (m_Status != Status::Ok)
        r = kErrDeviceLost;
    else if (m_InScene)
        r = kErrInvalidCall;
    else
        ++m_Presents;
    m_Log->Add(WithResult(entry, r));
    return r;
}

Result RecordingDevice::Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                              uint32_t stencil) {
    std::ostringstream entry;
    entry << "Clear " << count << ' ' << flags << ' ' << Hex(colour) << ' ' << z << ' ' << stencil;
    auto answer = [&](Result r) {
        m_Log->Add(WithResult(entry.str(), r));
        return r;
    };
    if ((count > 0 && !rects) || flags == 0 || (flags & ~(kClearTarget | kClearZBuffer | kClearStencil)))
        return answer(kErrInvalidCall);
    if ((flags & (kClearZBuffer | kClearStencil)) && m_Depth.empty()) return answer(kErrInvalidCall);
    if (m_Status != Status::Ok) return answer(kOk);  // a lost device draws nothing, quietly
    auto* target = AsRec(m_Targets[0].Get());
    std::vector<Rect> areas;
    const Rect whole{static_cast<int32_t>(m_Viewport.x), static_cast<int32_t>(m_Viewport.y),
                     static_cast<int32_t>(m_Viewport.x + m_Viewport.width),
                     static_cast<int32_t>(m_Viewport.y + m_Viewport.height)};
    if (count == 0) {
        areas.push_back(whole);
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            Rect r = rects[i];
            r.left = std::max(r.left, whole.left);
            r.top = std::max(r.top, whole.top);
            r.right = std::min(r.right, whole.right);
            r.bottom = std::min(r.bottom, whole.bottom);
            areas.push_back(r);
        }
    }
    for (Rect area : areas) {
        if ((flags & kClearTarget) && target) {
            Rect r = area;
            if (Clip(r, target->GetDesc().width, target->GetDesc().height)) target->Fill(r, colour);
        }
        Rect r = area;
        if (!m_Depth.empty() && Clip(r, m_Params.backBufferWidth, m_Params.backBufferHeight))
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x) {
                    const size_t i = static_cast<size_t>(y) * m_Params.backBufferWidth + static_cast<size_t>(x);
                    if (flags & kClearZBuffer) m_Depth[i] = z;
                    if (flags & kClearStencil) m_Stencil[i] = static_cast<uint8_t>(stencil);
                }
    }
    return answer(kOk);
}

float RecordingDevice::DepthAt(uint32_t x, uint32_t y) const {
    if (x >= m_Params.backBufferWidth || y >= m_Params.backBufferHeight || m_Depth.empty()) return 0.0f;
    return m_Depth[static_cast<size_t>(y) * m_Params.backBufferWidth + x];
}

uint8_t RecordingDevice::StencilAt(uint32_t x, uint32_t y) const {
    if (x >= m_Params.backBufferWidth || y >= m_Params.backBufferHeight || m_Stencil.empty()) return 0;
    return m_Stencil[static_cast<size_t>(y) * m_Params.backBufferWidth + x];
}

Result RecordingDevice::BeginScene() {
    const Result r = m_InScene ? kErrInvalidCall : kOk;
    m_InScene = true;
    m_Log->Add(WithResult("BeginScene", r));
    return r;
}

Result RecordingDevice::EndScene() {
    const Result r = m_InScene ? kOk : kErrInvalidCall;
    m_InScene = false;
    m_Log->Add(WithResult("EndScene", r));
    return r;
}

Result RecordingDevice::SetTransform(uint32_t state, const Matrix44& matrix) {
    m_Transforms[state] = matrix;
    m_Log->Add("SetTransform " + std::to_string(state));
    return kOk;
}

Result RecordingDevice::GetTransform(uint32_t state, Matrix44& out) {
    m_Log->Add("GetTransform " + std::to_string(state));
    auto it = m_Transforms.find(state);
    out = it != m_Transforms.end() ? it->second : Matrix44{};
    return kOk;
}

Result RecordingDevice::SetViewport(const Viewport& viewport) {
    std::ostringstream entry;
    entry << "SetViewport " << viewport.x << ' ' << viewport.y << ' ' << viewport.width << ' ' << viewport.height;
    const auto* target = AsRec(m_Targets[0].Get());
    const uint64_t w = target ? target->GetDesc().width : 0, h = target ? target->GetDesc().height : 0;
    Result r = kOk;
    if (static_cast<uint64_t>(viewport.x) + viewport.width > w || static_cast<uint64_t>(viewport.y) + viewport.height > h)
        r = kErrInvalidCall;
    else
        m_Viewport = viewport;
    m_Log->Add(WithResult(entry.str(), r));
    return r;
}

Result RecordingDevice::GetViewport(Viewport& out) {
    m_Log->Add("GetViewport");
    out = m_Viewport;
    return kOk;
}

Result RecordingDevice::GetBackBuffer(uint32_t index, Ref<Surface>& out) {
    out = nullptr;
    const Result r = index == 0 ? kOk : kErrInvalidCall;
    if (r == kOk) out = m_BackBuffer;
    m_Log->Add(WithResult("GetBackBuffer " + std::to_string(index), r));
    return r;
}

Result RecordingDevice::SetRenderTarget(uint32_t index, Surface* surface) {
    std::string entry = "SetRenderTarget " + std::to_string(index) + (surface == m_BackBuffer.Get() ? " backbuffer" : "");
    auto answer = [&](Result r) {
        m_Log->Add(WithResult(entry, r));
        return r;
    };
    auto* rec = AsRec(surface);
    if (index >= std::size(m_Targets) || index >= std::max(m_AdapterConfig.caps.numSimultaneousRTs, 1u))
        return answer(kErrInvalidCall);
    if (index == 0 && !surface) return answer(kErrInvalidCall);
    if (surface && (!rec || !rec->IsRenderTarget() || rec->GetDesc().pool != kPoolDefault)) return answer(kErrInvalidCall);
    m_Targets[index] = Ref<Surface>(surface);
    if (index == 0) m_Viewport = {0, 0, rec->GetDesc().width, rec->GetDesc().height, 0.0f, 1.0f};
    return answer(kOk);
}

Result RecordingDevice::GetRenderTarget(uint32_t index, Ref<Surface>& out) {
    out = nullptr;
    const Result r = (index >= std::size(m_Targets) || !m_Targets[index]) ? kErrNotAvailable : kOk;
    if (r == kOk) out = m_Targets[index];
    m_Log->Add(WithResult("GetRenderTarget " + std::to_string(index), r));
    return r;
}

Result RecordingDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                                    Ref<Surface>& out) {
    out = nullptr;
    std::string entry = "CreateOffscreenPlainSurface " + std::to_string(width) + "x" + std::to_string(height) + " " +
                        FormatName(format) + " " + std::to_string(pool);
    Result r = kOk;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || RowPitch(format, width) == 0 ||
        pool == kPoolManaged)
        r = kErrInvalidCall;
    else
        out = Ref<Surface>(new RecSurface(m_State, {format, kRTypeSurface, 0, pool, width, height}, pool == kPoolDefault));
    m_Log->Add(WithResult(entry, r));
    return r;
}

Result RecordingDevice::GetRenderTargetData(Surface* target, Surface* dest) {
    auto* src = AsRec(target);
    auto* dst = AsRec(dest);
    Result r = kOk;
    if (!src || !dst || !src->IsRenderTarget() || dst->GetDesc().pool != kPoolSystemMem ||
        src->GetDesc().width != dst->GetDesc().width || src->GetDesc().height != dst->GetDesc().height ||
        src->GetDesc().format != dst->GetDesc().format)
        r = kErrInvalidCall;
    else if (m_Status != Status::Ok)
        r = kErrDeviceLost;
    else
        dst->Pixels() = src->Pixels();
    m_Log->Add(WithResult("GetRenderTargetData", r));
    return r;
}

Result RecordingDevice::StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect) {
    auto* src = AsRec(source);
    auto* dst = AsRec(dest);
    auto answer = [&](Result r) {
        m_Log->Add(WithResult("StretchRect", r));
        return r;
    };
    if (!src || !dst || src == dst || src->GetDesc().pool != kPoolDefault || dst->GetDesc().pool != kPoolDefault ||
        !dst->IsRenderTarget() || src->GetDesc().format != dst->GetDesc().format ||
        BytesPerPixel(src->GetDesc().format) == 0)
        return answer(kErrInvalidCall);
    const SurfaceDesc sd = src->GetDesc(), dd = dst->GetDesc();
    Rect s = sourceRect ? *sourceRect : Rect{0, 0, static_cast<int32_t>(sd.width), static_cast<int32_t>(sd.height)};
    Rect d = destRect ? *destRect : Rect{0, 0, static_cast<int32_t>(dd.width), static_cast<int32_t>(dd.height)};
    const Rect s0 = s, d0 = d;
    if (!Clip(s, sd.width, sd.height) || !Clip(d, dd.width, dd.height) || s.left != s0.left || s.top != s0.top ||
        s.right != s0.right || s.bottom != s0.bottom || d.left != d0.left || d.top != d0.top || d.right != d0.right ||
        d.bottom != d0.bottom)
        return answer(kErrInvalidCall);
    if (m_Status != Status::Ok) return answer(kOk);
    const uint32_t bpp = BytesPerPixel(sd.format);
    const int64_t sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    for (int64_t y = 0; y < dh; ++y)
        for (int64_t x = 0; x < dw; ++x) {
            const auto sx = static_cast<uint32_t>(s.left + x * sw / dw), sy = static_cast<uint32_t>(s.top + y * sh / dh);
            std::memcpy(dst->PixelAt(static_cast<uint32_t>(d.left + x), static_cast<uint32_t>(d.top + y)),
                        src->PixelAt(sx, sy), bpp);
        }
    return answer(kOk);
}

Result RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                      uint32_t pool, Ref<Texture>& out) {
    out = nullptr;
    std::ostringstream entry;
    entry << "CreateTexture " << width << 'x' << height << ' ' << levels << ' ' << Hex(usage) << ' '
          << FormatName(format) << ' ' << pool;
    Result r = kOk;
    uint32_t chain = 1;
    while ((std::max(width, height) >> chain) > 0) ++chain;
    if (levels == 0 || levels > chain) levels = chain;
    if (width == 0 || height == 0 || width > m_AdapterConfig.caps.maxTextureWidth ||
        height > m_AdapterConfig.caps.maxTextureHeight || RowPitch(format, 1) == 0 || pool == kPoolScratch)
        r = kErrInvalidCall;
    else if ((usage & kUsageRenderTarget) && (pool != kPoolDefault || !IsColourFormat(format)))
        r = kErrInvalidCall;
    else if ((usage & kUsageDynamic) && pool == kPoolManaged)
        r = kErrInvalidCall;
    else
        out = Ref<Texture>(new RecTexture(m_State, width, height, levels, usage, format, pool));
    m_Log->Add(WithResult(entry.str(), r));
    return r;
}

Result RecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t, uint32_t pool,
                                           Ref<VertexBuffer>& out) {
    out = nullptr;
    Result r = (length == 0 || pool == kPoolScratch) ? kErrInvalidCall : kOk;
    if (r == kOk) out = Ref<VertexBuffer>(new RecVertexBuffer(m_State, length, pool));
    m_Log->Add(WithResult("CreateVertexBuffer " + std::to_string(length) + " " + Hex(usage) + " " + std::to_string(pool), r));
    return r;
}

Result RecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                          Ref<IndexBuffer>& out) {
    out = nullptr;
    Result r = (length == 0 || pool == kPoolScratch || (format != kFmtIndex16 && format != kFmtIndex32)) ? kErrInvalidCall
                                                                                                         : kOk;
    if (r == kOk) out = Ref<IndexBuffer>(new RecIndexBuffer(m_State, length, pool, format));
    m_Log->Add(WithResult("CreateIndexBuffer " + std::to_string(length) + " " + Hex(usage) + " " + FormatName(format) +
                              " " + std::to_string(pool),
                          r));
    return r;
}

Result RecordingDevice::CreateStateBlock(uint32_t type, Ref<StateBlock>& out) {
    out = nullptr;
    Result r = (type < kStateBlockAll || type > kStateBlockVertex) ? kErrInvalidCall : kOk;
    if (r == kOk) out = Ref<StateBlock>(new RecStateBlock(m_State, type));
    m_Log->Add(WithResult("CreateStateBlock " + std::to_string(type), r));
    return r;
}

Result RecordingDevice::CreateVertexDeclaration(const VertexElement* elements, Ref<VertexDeclaration>& out) {
    out = nullptr;
    Result r = kErrInvalidCall;
    if (elements) {
        // A table without its end marker within a sane length is refused rather than overrun.
        for (int i = 0; i < 65; ++i)
            if (elements[i].stream == kVertexElementEnd.stream && elements[i].type == kVertexElementEnd.type) {
                r = kOk;
                break;
            }
    }
    if (r == kOk) out = Ref<VertexDeclaration>(new RecVertexDeclaration);
    m_Log->Add(WithResult("CreateVertexDeclaration", r));
    return r;
}

namespace {
// Shaders survive a reset and are only kept, not run: any non-empty program is taken.
template <class Made, class Interface>
Result MakeShader(CallLog& log, const char* call, const uint32_t* code, size_t words, Ref<Interface>& out) {
    out = nullptr;
    const Result r = (code && words > 0) ? kOk : kErrInvalidCall;
    if (r == kOk) out = Ref<Interface>(new Made);
    log.Add(WithResult(std::string(call) + " " + std::to_string(words), r));
    return r;
}
}  // namespace

Result RecordingDevice::CreateVertexShader(const uint32_t* code, size_t words, Ref<VertexShader>& out) {
    return MakeShader<RecVertexShader>(*m_Log, "CreateVertexShader", code, words, out);
}

Result RecordingDevice::CreatePixelShader(const uint32_t* code, size_t words, Ref<PixelShader>& out) {
    return MakeShader<RecPixelShader>(*m_Log, "CreatePixelShader", code, words, out);
}

Result RecordingDevice::CreateFont(const FontDesc& desc, Ref<Font>& out) {
    out = nullptr;
    Result r = (desc.height == 0 || desc.faceName.size() > 31) ? kErrInvalidCall : kOk;
    if (r == kOk) out = Ref<Font>(new RecFont(m_State, desc));
    m_Log->Add(WithResult("CreateFont " + std::to_string(desc.height) + " " + std::to_string(desc.width) + " " +
                              std::to_string(desc.weight) + " " + desc.faceName,
                          r));
    return r;
}

}  // namespace gfx

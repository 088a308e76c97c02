// The registry store, "registry.values" in the user's settings folder. The input is the file.
//
// Promises: every value read back through a key is the one the file gives under the format's
// rules (worked out here on their own: the header line, tab-separated fields, the escapes, the
// number and hex forms, the last line for a value winning, letter case ignored in paths and
// names); lines that break a rule change nothing. A value written is read back the same, every
// value of the file survives the rewrite a write makes, and writing again gives the same text.
// A file whose first line is not the header is not overwritten: the first write keeps it aside,
// byte for byte, as "registry.values.bad".
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/RegistryKey.h"
#include "fuzz/FuzzSupport.h"
#include "platform/os/Os.h"

namespace {

struct Value {
    int32_t kind = RegistryKey::kMissing;
    int32_t integer = 0;
    std::string bytes;
    bool operator==(const Value&) const = default;
};

std::string Folded(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// A map whose keys ignore letter case; it keeps the spelling that came first.
template <typename T>
struct NoCaseMap {
    std::map<std::string, std::pair<std::string, T>> entries;
    T& operator[](const std::string& key) {
        auto [it, made] = entries.try_emplace(Folded(key), key, T{});
        return it->second.second;
    }
    bool operator==(const NoCaseMap&) const = default;
};
using Values = NoCaseMap<Value>;
using Store = NoCaseMap<Values>;

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescaped(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 == text.size()) return false;
        const char c = text[++i];
        if (c == '\\' || c == 't' || c == 'n' || c == 'r') {
            out += c == '\\' ? '\\' : c == 't' ? '\t' : c == 'n' ? '\n' : '\r';
        } else if (c == 'x' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
            out += char(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// A decimal number filling the whole field: white space before it, a sign, digits.
bool Decimal(std::string_view text, int32_t& out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\v' || text[i] == '\f' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
}

std::vector<std::string_view> Fields(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(separator, start);
        fields.push_back(line.substr(start, end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

bool HeaderReads(std::string_view text) {
    return text.substr(0, text.find('\n')) == "tolvenar-registry 1";
}

Store Model(std::string_view text) {
    Store store;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);  // no empty line after the last
    std::vector<std::string_view> lines = Fields(text, '\n');
    if (text.empty() || lines[0] != "tolvenar-registry 1") return store;
    for (size_t n = 1; n < lines.size(); ++n) {
        const std::vector<std::string_view> f = Fields(lines[n], '\t');
        std::string path, name;
        if (f[0] == "key" && f.size() == 2 && Unescaped(f[1], path)) {
            store[path];
            continue;
        }
        if (f.size() != 4 || !Unescaped(f[1], path) || !Unescaped(f[2], name)) continue;
        Value v;
        if (f[0] == "int" && Decimal(f[3], v.integer)) {
            v.kind = RegistryKey::kInteger;
        } else if (f[0] == "string" && Unescaped(f[3], v.bytes)) {
            v.kind = RegistryKey::kString;
        } else if (f[0] == "binary" && f[3].size() % 2 == 0) {
            v.kind = RegistryKey::kBinary;
            for (size_t i = 0; i < f[3].size() && v.kind; i += 2) {
                if (Hex(f[3][i]) < 0 || Hex(f[3][i + 1]) < 0) v.kind = RegistryKey::kMissing;
                else v.bytes += char(Hex(f[3][i]) * 16 + Hex(f[3][i + 1]));
            }
        }
        if (v.kind != RegistryKey::kMissing) store[path][name] = v;
    }
    return store;
}

std::string Flipped(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return text;
}

// What the key answers for the value matches the value (missing: kind kMissing).
void CheckRead(const RegistryKey& key, const std::string& name, const Value& v) {
    FUZZ_CHECK(key.ValueType(name) == v.kind);
    FUZZ_CHECK(key.HasValue(name) == (v.kind != RegistryKey::kMissing));
    const int32_t kDefault = 0x5EED;
    FUZZ_CHECK(key.ReadInt(name, kDefault) == (v.kind == RegistryKey::kInteger ? v.integer : kDefault));
    const bool text = v.kind == RegistryKey::kString;
    FUZZ_CHECK(key.ReadString(name, "\x01") ==
               (text && v.bytes.size() <= RegistryKey::kMaxStringLength ? v.bytes : "\x01"));
    char storage[64];
    char* buffer = storage;
    const int32_t stored = key.ReadStringInto(name, &buffer, sizeof storage);
    if (text && v.bytes.size() < sizeof storage) {
        FUZZ_CHECK(stored == int32_t(v.bytes.size() + 1) && buffer == storage);
        FUZZ_CHECK(std::memcmp(storage, v.bytes.data(), v.bytes.size()) == 0 && storage[v.bytes.size()] == 0);
    } else {
        FUZZ_CHECK(stored == 0 && buffer == nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Scratch();  // first: the documents folder moves inside it
    const std::string path = RegistryKey::StorePath();
    FUZZ_CHECK(path.rfind(fuzz::Scratch(), 0) == 0);
    static const bool made = plat::CreateFolderTree(path.substr(0, path.find_last_of('/'))) !=
                             plat::CreateFolderResult::Failed;
    FUZZ_CHECK(made);
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(path, file);
    Store expected = Model(file);

    // Reading changes nothing on disk.
    size_t checked = 0;
    for (const auto& [foldedPath, key] : expected.entries) {
        const RegistryKey open(key.first, true);
        // Each read parses the whole store again: a few values are enough to check per run.
        for (const auto& [foldedName, value] : key.second.entries) {
            if (++checked > 10) break;
            CheckRead(open, value.first, value.second);
            if (checked % 4 == 1) CheckRead(RegistryKey(Flipped(key.first), true), Flipped(value.first), value.second);
        }
        CheckRead(open, "\x02 absent", Value{});
        CheckRead(RegistryKey(key.first, false), key.second.entries.empty() ? "x" : key.second.entries.begin()->second.first,
                  Value{});  // a closed key answers nothing
        if (checked > 10) break;
    }
    FUZZ_CHECK(fuzz::ReadFile(path) == file);

    // Values made from the input, written and read back; the rest of the store comes through.
    const std::string probePath = "Fuzz\\Probe";
    const std::string raw(file.substr(0, 40));
    int32_t number = 0;
    std::memcpy(&number, raw.data(), std::min(raw.size(), sizeof number));
    RegistryKey probe(probePath, true);
    FUZZ_CHECK(probe.WriteInt("Number", number));
    FUZZ_CHECK(probe.WriteString("Text", raw));
    FUZZ_CHECK(probe.WriteBinary("Bytes", raw.data(), raw.size()));
    expected[probePath]["Number"] = {RegistryKey::kInteger, number, {}};
    expected[probePath]["Text"] = {RegistryKey::kString, 0, std::string(raw.c_str())};
    expected[probePath]["Bytes"] = {RegistryKey::kBinary, 0, raw};
    const std::string written = fuzz::ReadFile(path);
    FUZZ_CHECK(Model(written) == expected);
    const std::string aside = path + ".bad";
    const bool keptAside = !file.empty() && !HeaderReads(file);
    FUZZ_CHECK(plat::FileExists(aside) == keptAside);
    if (keptAside) {
        FUZZ_CHECK(fuzz::ReadFile(aside) == file);
        plat::DeleteFile(aside);
    }
    CheckRead(probe, "number", expected[probePath]["Number"]);
    CheckRead(probe, "TEXT", expected[probePath]["Text"]);
    CheckRead(probe, "Bytes", expected[probePath]["Bytes"]);

    // Writing what is already there gives the same text.
    FUZZ_CHECK(probe.WriteInt("Number", number));
    FUZZ_CHECK(fuzz::ReadFile(path) == written);
    return 0;
}

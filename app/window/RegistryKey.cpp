// The store's text form: a first line "tolvenar-registry 1", then one entry per line, its fields
// separated by tabs:
//   key     <path>
//   int     <path> <name> <decimal>
//   string  <path> <name> <text>
//   binary  <path> <name> <hex bytes>
// Paths, names and texts escape backslash, tab, line breaks and other control bytes. Lines that
// do not parse are skipped. Key paths and value names ignore letter case.
#include "app/window/RegistryKey.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "core/StringUtil.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"

namespace {

constexpr char kHeader[] = "tolvenar-registry 1";

// The kind decides which field counts: integer for kInteger, bytes for the other two stored kinds.
struct Value {
    int32_t kind = RegistryKey::kMissing;
    int32_t integer = 0;
    std::string bytes;  // the text, or the raw bytes
};

using ValueMap = std::map<std::string, Value, NoCaseLessThan>;
using Store = std::map<std::string, ValueMap, NoCaseLessThan>;

// The result holds no raw tab or line break, which the splitting into lines and fields on loading
// depends on. The loop takes unsigned bytes so that those from 0x80 up, as in UTF-8 text, do not
// compare as below 0x20 and pass through unchanged. A byte of value 1 becomes \x01.
std::string Escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes Escape. On false, out holds whatever was decoded before the bad sequence, so the caller
// must discard it, as LoadStore does by skipping the line.
bool Unescape(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x': {
                // Here i stands on the x, and both digits after it must exist: "\x4" has size 3
                // and i is 1, so it is refused.
                if (i + 2 >= text.size()) return false;
                int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

// Empty fields are kept, since the loader checks the field count: two tabs in a row give an empty
// part between them, and an empty line gives one empty part.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        // With no further tab the length is far larger than the rest, and substr cuts it at the
        // end of the line.
        parts.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

// A number too large even for long long is clamped by strtoll to its limits, which the range test
// then refuses too. "2147483647" passes, "2147483648" and "12a" do not.
bool ParseInt(const std::string& text, int32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole field is the number: a zero byte inside it ends the parse early, not the field.
    if (end != text.c_str() + text.size() || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Reads the whole file afresh on each call; nothing is cached between operations. A file that
// cannot be opened gives an empty store, so a first run needs no setup.
Store LoadStore() {
    Store store;
    const std::string path = RegistryKey::StorePath();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in) return store;
    if (!std::getline(in, line) || line != kHeader) {
        // A store this version cannot read (damaged, another version, other line ends) would
        // be lost to the next write: it goes aside, as an unreadable settings file does.
        const bool empty = line.empty() && in.eof();
        in.close();
        if (empty) return store;  // an empty file holds nothing to keep
        const std::string aside = plat::KeepFileAside(path);
        plat::ReportDamagedFile("Registry", path, "cannot be read",
                                aside.empty() ? "it cannot be moved aside; defaults in use"
                                              : "kept as " + aside + ", defaults in use");
        return store;
    }
    while (std::getline(in, line)) {
        std::vector<std::string> f = SplitTabs(line);
        std::string path, name;
        if (f.size() < 2 || !Unescape(f[1], path)) continue;
        if (f[0] == "key" && f.size() == 2) {
            // The lookup itself inserts the key, so a key without values survives a save and a
            // load.
            store[path];
            continue;
        }
        if (f.size() != 4 || !Unescape(f[2], name)) continue;
        Value v;
        if (f[0] == "int") {
            if (!ParseInt(f[3], v.integer)) continue;
            v.kind = RegistryKey::kInteger;
        } else if (f[0] == "string") {
            if (!Unescape(f[3], v.bytes)) continue;
            v.kind = RegistryKey::kString;
        } else if (f[0] == "binary") {
            const std::string& hex = f[3];
            if (hex.size() % 2) continue;
            bool ok = true;
            for (size_t i = 0; i < hex.size() && ok; i += 2) {
                int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
                ok = hi >= 0 && lo >= 0;
                // A bad digit gives a meaningless byte here, but ok is then false and the whole
                // value is dropped. "0aff" gives the two bytes 0x0A and 0xFF.
                v.bytes += static_cast<char>(hi * 16 + lo);
            }
            if (!ok) continue;
            v.kind = RegistryKey::kBinary;
        } else {
            continue;
        }
        // A later line for the same name replaces the earlier value, and "Size" and "size" are the
        // same name. The key is made here if it had no line of its own.
        store[path][name] = std::move(v);
    }
    return store;
}

// Writes the whole store, so the caller must pass everything that is to be kept, not just a
// change. False means that the folder or the file could not be written.
bool SaveStore(const Store& store) {
    const std::string path = RegistryKey::StorePath();
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (plat::CreateFolderTree(folder) == plat::CreateFolderResult::Failed) return false;
    std::ostringstream text;
    text << kHeader << '\n';
    for (const auto& [keyPath, values] : store) {
        text << "key\t" << Escape(keyPath) << '\n';
        for (const auto& [name, v] : values) {
            const char* kind = v.kind == RegistryKey::kInteger  ? "int"
                               : v.kind == RegistryKey::kString ? "string"
                                                                : "binary";
            text << kind << '\t' << Escape(keyPath) << '\t' << Escape(name) << '\t';
            if (v.kind == RegistryKey::kInteger) {
                text << v.integer;
            } else if (v.kind == RegistryKey::kString) {
                text << Escape(v.bytes);
            } else {
                static const char kHex[] = "0123456789abcdef";
                // The unsigned type keeps both table indexes within 0 to 15; a signed byte above
                // 0x7F would give a negative one. 0xA5 is written as "a5".
                for (unsigned char c : v.bytes) text << kHex[c >> 4] << kHex[c & 15];
            }
            text << '\n';
        }
    }
    // A reader sees the old file or the new one, never a cut one.
    return plat::WriteFileAtomically(path, text.str());
}

// The pointer leads into the given store and is valid only while that store lives, so callers keep
// the store in a local variable and copy the value out before returning.
const Value* FindValue(const std::string& keyPath, const std::string& name, const Store& store) {
    auto k = store.find(keyPath);
    if (k == store.end()) return nullptr;
    auto v = k->second.find(name);
    return v == k->second.end() ? nullptr : &v->second;
}

}  // namespace

// Backslashes inside the text stay as they are: "\Streams\Error\" becomes "Streams\Error". A text
// of nothing but backslashes becomes empty.
std::string TrimBackslashes(const std::string& text) {
    size_t first = text.find_first_not_of('\\');
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of('\\');
    return text.substr(first, last - first + 1);
}

std::string RegistryKey::StorePath() {
    return plat::DocumentsFolder() + "/Tolvenar/OVS/Settings/registry.values";
}

void RegistryKey::Open(const std::string& path, RegistryKey*& out) {
    out = nullptr;
    std::string trimmed = TrimBackslashes(path);
    Store store = LoadStore();
    // The file is written only when the key is new, so opening an existing key changes nothing on
    // disk. Keys are a flat list of full paths: making "Streams\Error" does not make "Streams".
    if (!store.count(trimmed)) {
        store[trimmed];
        if (!SaveStore(store)) return;
    }
    out = new RegistryKey(trimmed, true);
}

void RegistryKey::OpenSubKey(const std::string& basePath, const std::string& subPath,
                             RegistryKey*& out) {
    // An empty sub-path leaves a backslash at the end, which Open trims, so the base key itself is
    // opened.
    Open(basePath + "\\" + TrimBackslashes(subPath), out);
}

// Walks back from the end, counting one level at each backslash, and cuts the path there:
// "Streams\Error\Log" with one level opens "Streams\Error". With zero levels the path itself is
// opened.
void RegistryKey::OpenParent(const std::string& path, int levels, RegistryKey*& out) {
    size_t n = path.size();
    while (levels > 0) {
        if (n == 0) return;
        --n;
        if (path[n] == '\\') --levels;
    }
    Open(path.substr(0, n), out);
}

// Neither reads nor trims anything: the path must already be in the form the store uses, which
// Open sees to.
RegistryKey::RegistryKey(std::string path, bool open) : m_Path(std::move(path)), m_Open(open) {}

RegistryKey::~RegistryKey() {
    Close();
}

void RegistryKey::OpenSubKey(const std::string& subPath, RegistryKey*& out) const {
    OpenSubKey(m_Path, subPath, out);
}

bool RegistryKey::HasValue(const std::string& name) const {
    return ValueType(name) != kMissing;
}

// Reads the file on each call, so it sees values written through other key objects. A closed key
// answers kMissing for every name.
int32_t RegistryKey::ValueType(const std::string& name) const {
    Store store = LoadStore();
    const Value* v = m_Open ? FindValue(m_Path, name, store) : nullptr;
    return v ? v->kind : kMissing;
}

namespace {
// Loads the current store, changes one value and saves it all, so values written earlier through
// other keys are kept. The old value is replaced whatever its kind, and a key missing from the
// file is made again.
bool Write(bool open, const std::string& keyPath, const std::string& name, Value v) {
    if (!open) return false;
    Store store = LoadStore();
    store[keyPath][name] = std::move(v);
    return SaveStore(store);
}
}  // namespace

bool RegistryKey::WriteInt(const std::string& name, int32_t value) {
    return Write(m_Open, m_Path, name, {kInteger, value, {}});
}

bool RegistryKey::WriteBool(const std::string& name, bool value) {
    // Booleans have no kind of their own: ValueType answers kInteger for them, and ReadBool takes
    // any number but zero as true.
    return WriteInt(name, value ? 1 : 0);
}

bool RegistryKey::WriteString(const std::string& name, const std::string& value) {
    // The stored text ends at its first zero, as a terminated string does.
    return Write(m_Open, m_Path, name, {kString, 0, std::string(value.c_str())});
}

bool RegistryKey::WriteBinary(const std::string& name, const void* bytes, size_t size) {
    // A null pointer is accepted only with size zero, which stores an empty value.
    if (size && !bytes) return false;
    std::string raw(static_cast<const char*>(bytes), size);
    return Write(m_Open, m_Path, name, {kBinary, 0, std::move(raw)});
}

int32_t RegistryKey::ReadInt(const std::string& name, int32_t defaultValue) const {
    Store store = LoadStore();
    const Value* v = m_Open ? FindValue(m_Path, name, store) : nullptr;
    // Kinds are not converted: the text "12" read as an integer gives the default.
    return v && v->kind == kInteger ? v->integer : defaultValue;
}

bool RegistryKey::ReadBool(const std::string& name, bool defaultValue) const {
    return ReadInt(name, defaultValue ? 1 : 0) != 0;
}

std::string RegistryKey::ReadString(const std::string& name,
                                    const std::string& defaultValue) const {
    Store store = LoadStore();
    const Value* v = m_Open ? FindValue(m_Path, name, store) : nullptr;
    // The limit does not count a terminating zero: 2047 bytes are returned whole, 2048 give the
    // default. Writing does not apply it, so a longer text can be stored and still be reported by
    // ValueType.
    if (!v || v->kind != kString || v->bytes.size() > kMaxStringLength) return defaultValue;
    return v->bytes;
}

int32_t RegistryKey::ReadStringInto(const std::string& name, char** buffer,
                                    size_t bufferSize) const {
    if (!buffer) return 0;
    Store store = LoadStore();
    const Value* v = m_Open ? FindValue(m_Path, name, store) : nullptr;
    // The terminating zero needs room as well: "abc" fits a buffer of 4 and fails with 3. As
    // failure clears the caller's pointer, a caller who allocated the buffer needs a second copy
    // of the pointer to free it.
    if (!*buffer || !v || v->kind != kString || v->bytes.size() + 1 > bufferSize) {
        *buffer = nullptr;
        return 0;
    }
    std::memcpy(*buffer, v->bytes.c_str(), v->bytes.size() + 1);
    // An empty text answers 1 for its terminating zero, so 0 means failure only.
    return static_cast<int32_t>(v->bytes.size() + 1);
}

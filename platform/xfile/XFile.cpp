#include "platform/xfile/XFile.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace xfile {

bool Guid::operator==(const Guid& other) const {
    return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
           std::memcmp(data4, other.data4, sizeof data4) == 0;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[at].
bool HexField(std::string_view text, size_t at, size_t digits, uint64_t& out) {
    if (at + digits > text.size()) return false;
    out = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int v = HexValue(text[at + i]);
        if (v < 0) return false;
        out = out * 16 + uint64_t(v);
    }
    return true;
}

}  // namespace

bool Guid::Parse(std::string_view text, Guid& out) {
    if (text.size() >= 2 && ((text.front() == '{' && text.back() == '}') || (text.front() == '<' && text.back() == '>')))
        text = text.substr(1, text.size() - 2);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
    uint64_t a = 0, b = 0, c = 0, d = 0, e = 0;
    if (!HexField(text, 0, 8, a) || !HexField(text, 9, 4, b) || !HexField(text, 14, 4, c) ||
        !HexField(text, 19, 4, d) || !HexField(text, 24, 12, e))
        return false;
    Guid g;
    g.data1 = uint32_t(a);
    g.data2 = uint16_t(b);
    g.data3 = uint16_t(c);
    g.data4[0] = uint8_t(d >> 8);
    g.data4[1] = uint8_t(d);
    for (int i = 0; i < 6; ++i) g.data4[2 + i] = uint8_t(e >> (8 * (5 - i)));
    out = g;
    return true;
}

std::string Guid::ToString() const {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", unsigned(data1),
                  unsigned(data2), unsigned(data3), data4[0], data4[1], data4[2], data4[3], data4[4], data4[5],
                  data4[6], data4[7]);
    return text;
}

namespace guids {
namespace {
Guid Make(const char* text) {
    Guid g;
    Guid::Parse(text, g);
    return g;
}
}  // namespace
const Guid kMesh = Make("3D82AB44-62DA-11CF-AB39-0020AF71E433");
const Guid kFrameTransformMatrix = Make("F6F23F41-7686-11CF-8F52-0040333594A3");
const Guid kAnimationSet = Make("3D82AB50-62DA-11CF-AB39-0020AF71E433");
const Guid kAnimation = Make("3D82AB4F-62DA-11CF-AB39-0020AF71E433");
const Guid kFrame = Make("3D82AB46-62DA-11CF-AB39-0020AF71E433");
const Guid kMeshMaterialList = Make("F6F23F42-7686-11CF-8F52-0040333594A3");
const Guid kMaterial = Make("3D82AB4D-62DA-11CF-AB39-0020AF71E433");
const Guid kTextureFilename = Make("A42790E1-7810-11CF-8F52-0040333594A3");
const Guid kMeshNormals = Make("F6F23F43-7686-11CF-8F52-0040333594A3");
const Guid kMeshTextureCoords = Make("F6F23F40-7686-11CF-8F52-0040333594A3");
const Guid kMeshVertexColors = Make("1630B821-7842-11CF-8F52-0040333594A3");
const Guid kExporterHeader = Make("DF5D5095-30DD-412A-B9E6-4E6EFD24A010");
}  // namespace guids

// ============================================================ tokens

namespace {

enum class Tok { End, Name, Number, String, Guid, OBrace, CBrace, Separator, Other, Bad };

struct Token {
    Tok kind = Tok::End;
    std::string_view text;
    double number = 0.0;
    size_t offset = 0;
};

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

class TextTokens {
public:
    TextTokens(const char* data, size_t size, size_t start) : m_Data(data), m_Size(size), m_At(start) {}

    Token Next() {
        SkipSpace();
        Token t;
        t.offset = m_At;
        if (m_At >= m_Size) return t;
        const char c = m_Data[m_At];
        if (c == '{') return Single(t, Tok::OBrace);
        if (c == '}') return Single(t, Tok::CBrace);
        if (c == ',' || c == ';') return Single(t, Tok::Separator);
        if (c == '"') {
            const size_t start = m_At + 1;
            const void* end = std::memchr(m_Data + start, '"', m_Size - start);
            if (!end) {
                t.kind = Tok::Bad;
                return t;
            }
            const size_t stop = size_t(static_cast<const char*>(end) - m_Data);
            t.kind = Tok::String;
            t.text = std::string_view(m_Data + start, stop - start);
            m_At = stop + 1;
            return t;
        }
        if (c == '<') {
            const size_t start = m_At + 1;
            size_t stop = start;
            while (stop < m_Size && stop - start <= 40 && m_Data[stop] != '>') ++stop;
            if (stop >= m_Size || m_Data[stop] != '>') {
                t.kind = Tok::Bad;
                return t;
            }
            t.kind = Tok::Guid;
            t.text = std::string_view(m_Data + start, stop - start);
            m_At = stop + 1;
            return t;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            const char* first = m_Data + m_At + (c == '+' ? 1 : 0);
            double value = 0.0;
            const std::from_chars_result r = std::from_chars(first, m_Data + m_Size, value);
            if (r.ec == std::errc() && r.ptr > first) {
                t.kind = Tok::Number;
                t.number = value;
                t.text = std::string_view(m_Data + m_At, size_t(r.ptr - (m_Data + m_At)));
                m_At = size_t(r.ptr - m_Data);
                return t;
            }
            if (r.ec == std::errc::result_out_of_range) {
                t.kind = Tok::Bad;
                return t;
            }
            return Single(t, Tok::Other);
        }
        if (IsNameStart(c)) {
            const size_t start = m_At;
            while (m_At < m_Size && IsNameChar(m_Data[m_At])) ++m_At;
            t.kind = Tok::Name;
            t.text = std::string_view(m_Data + start, m_At - start);
            return t;
        }
        return Single(t, Tok::Other);
    }

private:
    Token Single(Token& t, Tok kind) {
        t.kind = kind;
        t.text = std::string_view(m_Data + m_At, 1);
        ++m_At;
        return t;
    }

    void SkipSpace() {
        while (m_At < m_Size) {
            const char c = m_Data[m_At];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0') {
                ++m_At;
            } else if (c == '#' || (c == '/' && m_At + 1 < m_Size && m_Data[m_At + 1] == '/')) {
                while (m_At < m_Size && m_Data[m_At] != '\n') ++m_At;
            } else {
                break;
            }
        }
    }

    const char* m_Data;
    size_t m_Size;
    size_t m_At;
};

}  // namespace

// ============================================================ parser

class Parser {
public:
    Parser(Document& doc, TextTokens& tokens, const std::string& name) : m_Doc(doc), m_Tokens(tokens), m_Name(name) {
        m_Look = m_Tokens.Next();
    }

    bool Run() {
        while (m_Look.kind != Tok::End) {
            if (m_Look.kind == Tok::Name && m_Look.text == "template") {
                if (!Template()) return false;
                continue;
            }
            if (m_Look.kind == Tok::Name) {
                const DataObject* object = Object(0);
                if (!object) return false;
                m_Doc.m_TopLevel.push_back(object);
                continue;
            }
            if (m_Look.kind == Tok::Separator) {  // stray separators between objects
                Advance();
                continue;
            }
            return Fail("a template or a data object expected");
        }
        return true;
    }

    const std::string& Error() const { return m_Error; }

private:
    void Advance() { m_Look = m_Tokens.Next(); }

    bool Fail(const std::string& why) {
        if (m_Error.empty()) {
            m_Error = "X file " + (m_Name.empty() ? std::string("(unnamed)") : "\"" + m_Name + "\"") + ": " +
                      (m_Look.kind == Tok::Bad ? std::string("unreadable token") : why) + " at byte " +
                      std::to_string(m_Look.offset);
        }
        return false;
    }

    // template Name { <GUID> members... } : only the name and GUID are kept.
    bool Template() {
        Advance();
        if (m_Look.kind != Tok::Name) return Fail("template name expected");
        const std::string name(m_Look.text);
        Advance();
        if (m_Look.kind != Tok::OBrace) return Fail("'{' expected after the template name");
        Advance();
        Guid guid;
        if (m_Look.kind != Tok::Guid || !Guid::Parse(m_Look.text, guid)) return Fail("template GUID expected");
        Advance();
        size_t depth = 1;
        while (depth > 0) {
            if (m_Look.kind == Tok::End || m_Look.kind == Tok::Bad) return Fail("template \"" + name + "\" not closed");
            if (m_Look.kind == Tok::OBrace) ++depth;
            if (m_Look.kind == Tok::CBrace) --depth;
            Advance();
        }
        m_Doc.m_Templates[name] = guid;
        return true;
    }

    // Name [name] { [<GUID>] values, objects, references }
    const DataObject* Object(size_t depth) {
        if (depth >= Document::kMaxDepth) {
            Fail("objects nested too deeply");
            return nullptr;
        }
        if (m_Doc.m_Objects.size() >= Document::kMaxObjects) {
            Fail("too many objects");
            return nullptr;
        }
        m_Doc.m_Objects.push_back(std::make_unique<DataObject>());
        DataObject& object = *m_Doc.m_Objects.back();
        object.m_TemplateName = std::string(m_Look.text);
        auto known = m_Doc.m_Templates.find(object.m_TemplateName);
        if (known != m_Doc.m_Templates.end()) object.m_Type = known->second;
        Advance();
        if (m_Look.kind == Tok::Name) {
            object.m_Name = std::string(m_Look.text);
            Advance();
        }
        if (m_Look.kind != Tok::OBrace) {
            Fail("'{' expected after \"" + object.m_TemplateName + "\"");
            return nullptr;
        }
        Advance();
        if (m_Look.kind == Tok::Guid) {
            if (!Guid::Parse(m_Look.text, object.m_Id)) {
                Fail("bad object GUID");
                return nullptr;
            }
            object.m_HasId = true;
            Advance();
        }
        for (;;) {
            switch (m_Look.kind) {
            case Tok::CBrace:
                Advance();
                if (!object.m_Name.empty()) m_Named.emplace(object.m_Name, &object);
                return &object;
            case Tok::Number:
                object.m_Numbers.push_back(m_Look.number);
                Advance();
                break;
            case Tok::String:
                object.m_Strings.emplace_back(m_Look.text);
                Advance();
                break;
            case Tok::Separator:
                Advance();
                break;
            case Tok::Name: {
                const DataObject* child = Object(depth + 1);
                if (!child) return nullptr;
                object.m_Children.push_back(child);
                object.m_IsReference.push_back(false);
                break;
            }
            case Tok::OBrace: {
                Advance();
                if (m_Look.kind != Tok::Name) {
                    Fail("reference name expected");
                    return nullptr;
                }
                const std::string target(m_Look.text);
                Advance();
                if (m_Look.kind == Tok::Guid) Advance();
                if (m_Look.kind != Tok::CBrace) {
                    Fail("'}' expected after the reference to \"" + target + "\"");
                    return nullptr;
                }
                Advance();
                // Only objects already closed can be named: a reference never leads back into
                // the object that holds it.
                auto found = m_Named.find(target);
                if (found == m_Named.end()) {
                    Fail("reference to unknown object \"" + target + "\"");
                    return nullptr;
                }
                object.m_Children.push_back(found->second);
                object.m_IsReference.push_back(true);
                break;
            }
            case Tok::End:
                Fail("object \"" + object.m_TemplateName + "\" not closed");
                return nullptr;
            default:
                Fail("unexpected character in \"" + object.m_TemplateName + "\"");
                return nullptr;
            }
        }
    }

    Document& m_Doc;
    TextTokens& m_Tokens;
    const std::string& m_Name;
    Token m_Look;
    std::string m_Error;
    std::unordered_map<std::string, const DataObject*> m_Named;
};

// ============================================================ document

namespace {

void AddStandardTemplates(std::map<std::string, Guid>& templates) {
    templates["Mesh"] = guids::kMesh;
    templates["FrameTransformMatrix"] = guids::kFrameTransformMatrix;
    templates["AnimationSet"] = guids::kAnimationSet;
    templates["Animation"] = guids::kAnimation;
    templates["Frame"] = guids::kFrame;
    templates["MeshMaterialList"] = guids::kMeshMaterialList;
    templates["Material"] = guids::kMaterial;
    templates["TextureFilename"] = guids::kTextureFilename;
    templates["MeshNormals"] = guids::kMeshNormals;
    templates["MeshTextureCoords"] = guids::kMeshTextureCoords;
    templates["MeshVertexColors"] = guids::kMeshVertexColors;
}

}  // namespace

Document::Document() { AddStandardTemplates(m_Templates); }
Document::~Document() = default;

void Document::Clear() {
    m_Objects.clear();
    m_TopLevel.clear();
    m_Templates.clear();
    AddStandardTemplates(m_Templates);
    m_FloatSize = 32;
}

bool Document::Parse(const uint8_t* data, size_t size, const std::string& name) {
    Clear();
    m_Error.clear();
    const std::string label = name.empty() ? std::string("(unnamed)") : "\"" + name + "\"";
    // Header: "xof " major minor (2 digits each), format (4 characters), float size (4 digits).
    if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0) {
        m_Error = "X file " + label + ": no \"xof\" header";
        return false;
    }
    const std::string_view format(reinterpret_cast<const char*>(data) + 8, 4);
    const std::string_view floats(reinterpret_cast<const char*>(data) + 12, 4);
    if (floats == "0032") {
        m_FloatSize = 32;
    } else if (floats == "0064") {
        m_FloatSize = 64;
    } else {
        m_Error = "X file " + label + ": float size \"" + std::string(floats) + "\" unknown";
        return false;
    }
    if (format != "txt ") {
        m_Error = "X file " + label + ": format \"" + std::string(format) + "\" not read (text files only)";
        return false;
    }
    TextTokens tokens(reinterpret_cast<const char*>(data), size, 16);
    Parser parser(*this, tokens, name);
    if (!parser.Run()) {
        const std::string error = parser.Error();
        Clear();
        m_Error = error;
        return false;
    }
    return true;
}

}  // namespace xfile

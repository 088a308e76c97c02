/*
 * Turns X files into a tree of data objects, and can rewrite the 32-bit text form as the binary
 * form. Document::Parse checks the 16-byte header, inflates a compressed body, then gives the
 * bytes to a text or a binary token reader. Both yield the same kinds of token, so one recursive
 * Parser with a single token of lookahead serves both. The Document owns the objects, and the
 * links between them are plain pointers. Token text points into the bytes being read, so these
 * must outlive the parse. NumberReader hands out a list of numbers in order, checking each.
 */
#include "platform/xfile/XFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include <zlib.h>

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
    // The 64 bits hold 16 digits; the longest field asked for here has 12. When a later character
    // is no hex digit, out keeps the part read so far, so callers must not use it after false.
    out = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int v = HexValue(text[at + i]);
        if (v < 0) return false;
        out = out * 16 + uint64_t(v);
    }
    return true;
}

}  // namespace

// Takes 36 characters, bare or inside one matching pair of {} or <>, with hex digits in either
// case. The result is built in a local and copied to out at the end, so on false the caller's
// value is unchanged.
bool Guid::Parse(std::string_view text, Guid& out) {
    if (text.size() >= 2 && ((text.front() == '{' && text.back() == '}') || (text.front() == '<' && text.back() == '>')))
        text = text.substr(1, text.size() - 2);
    // The length is tested first, which keeps the four dash positions in range.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
    uint64_t a = 0, b = 0, c = 0, d = 0, e = 0;
    if (!HexField(text, 0, 8, a) || !HexField(text, 9, 4, b) || !HexField(text, 14, 4, c) ||
        !HexField(text, 19, 4, d) || !HexField(text, 24, 12, e))
        return false;
    Guid g;
    g.data1 = uint32_t(a);
    g.data2 = uint16_t(b);
    g.data3 = uint16_t(c);
    // The last two groups are plain bytes, highest digits first. For "AB39-0020AF71E433", d is
    // 0xAB39 and gives AB, 39; e then gives 00 at i = 0 (shift 40), 20 at i = 1 (shift 32) and 33
    // at i = 5 (shift 0).
    g.data4[0] = uint8_t(d >> 8);
    g.data4[1] = uint8_t(d);
    for (int i = 0; i < 6; ++i) g.data4[2 + i] = uint8_t(e >> (8 * (5 - i)));
    out = g;
    return true;
}

std::string Guid::ToString() const {
    // The text is 36 characters and its null, so 37 bytes are used. It is upper case without
    // brackets, a form that Parse reads back to an equal Guid.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", unsigned(data1),
                  unsigned(data2), unsigned(data3), data4[0], data4[1], data4[2], data4[3], data4[4], data4[5],
                  data4[6], data4[7]);
    return text;
}

namespace guids {
namespace {
// The result of Parse is not looked at: a text it refuses gives a default Guid without notice, so
// check new constants with care.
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

// Separator stands for both ',' and ';'. Other is punctuation that Parser steps over inside
// template declarations but refuses in data objects. Bad is input that cannot be read, and it ends
// the parse.
enum class Tok { End, Name, Number, String, Guid, OBrace, CBrace, Separator, Other, Bad };

// Which fields count depends on kind: number for Number, guid for Guid, text for Name and String.
// The text reader also fills text for numbers and punctuation, which TextToBinary relies on; the
// binary reader does not. offset is where the token starts, for error messages.
struct Token {
    Tok kind = Tok::End;
    std::string_view text;
    double number = 0.0;
    Guid guid;
    size_t offset = 0;
};

// The source of tokens for Parser. Once the data is used up, Next goes on answering End, so a
// caller may ask again.
class Tokens {
public:
    virtual ~Tokens() = default;
    virtual Token Next() = 0;
};

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// A name may hold digits, '-' and '.' but not begin with them: "0abc" is read as the number 0
// followed by the name "abc".
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

class TextTokens : public Tokens {
public:
    TextTokens(const char* data, size_t size, size_t start) : m_Data(data), m_Size(size), m_At(start) {}

    Token Next() override {
        SkipSpace();
        Token t;
        t.offset = m_At;
        if (m_At >= m_Size) return t;
        const char c = m_Data[m_At];
        if (c == '{') return Single(t, Tok::OBrace);
        if (c == '}') return Single(t, Tok::CBrace);
        if (c == ',' || c == ';') return Single(t, Tok::Separator);
        if (c == '"') {
            // There are no escapes: the string runs to the next quote, across line ends if need
            // be, and its text leaves out both quotes. Without a closing quote m_At stays put, so
            // each further call answers Bad again.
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
            // The search for '>' gives up after about forty characters, enough for the 36 of a
            // GUID, so a stray '<' does not scan the rest of the file.
            const size_t start = m_At + 1;
            size_t stop = start;
            while (stop < m_Size && stop - start <= 40 && m_Data[stop] != '>') ++stop;
            if (stop >= m_Size || m_Data[stop] != '>') {
                t.kind = Tok::Bad;
                return t;
            }
            t.text = std::string_view(m_Data + start, stop - start);
            t.kind = Guid::Parse(t.text, t.guid) ? Tok::Guid : Tok::Bad;
            m_At = stop + 1;
            return t;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            // std::from_chars accepts a leading '-' but no '+', so the plus is stepped over here;
            // the token's text still includes it.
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
            // A number that a double cannot hold, such as 1e999, is an error. Falling through
            // would hand out its first digit as punctuation and read the rest as another number.
            if (r.ec == std::errc::result_out_of_range) {
                t.kind = Tok::Bad;
                return t;
            }
            // A sign or dot that begins no number lands here. The "[...]" of an open template thus
            // gives five Other tokens: the bracket, three dots and the bracket.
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

    // Null bytes count as space, and '#' or "//" starts a comment up to the line end. Next reads a
    // quoted string whole, so these marks inside quotes never get here.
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


// The binary form: 16-bit token codes, each followed by its data. Number lists are handed out
// one number at a time; every length is checked against the bytes that remain.
class BinaryTokens : public Tokens {
public:
    BinaryTokens(const uint8_t* data, size_t size, size_t start, bool doubles)
        : m_Data(data), m_Size(size), m_At(start), m_Doubles(doubles) {}

    Token Next() override {
        Token t;
        // Inside a number list there are no token codes, only raw values, so this must come before
        // a code is read. No length check is needed: the whole list was measured when its count
        // was read.
        if (m_ListLeft > 0) {
            t.offset = m_At;
            t.kind = Tok::Number;
            if (m_ListFloats) {
                if (m_Doubles) {
                    double d;
                    // Values may start at any byte, so they are copied out instead of being read
                    // through a cast pointer.
                    std::memcpy(&d, m_Data + m_At, 8);
                    t.number = d;
                    m_At += 8;
                } else {
                    float f;
                    std::memcpy(&f, m_Data + m_At, 4);
                    t.number = f;
                    m_At += 4;
                }
            } else {
                // Integers are unsigned: four FF bytes give 4294967295, not -1. A double holds
                // every 32-bit value exactly.
                t.number = double(U32(m_At));
                m_At += 4;
            }
            --m_ListLeft;
            return t;
        }
        t.offset = m_At;
        if (m_At >= m_Size) return t;
        if (m_Size - m_At < 2) return Bad(t);
        const uint16_t code = uint16_t(m_Data[m_At] | (m_Data[m_At + 1] << 8));
        m_At += 2;
        switch (code) {
        case 1:    // name: length, characters
        case 2: {  // string: length, characters, then the separator token that ends it
            if (!Has(4)) return Bad(t);
            const uint32_t length = U32(m_At);
            m_At += 4;
            if (!Has(length)) return Bad(t);
            t.text = std::string_view(reinterpret_cast<const char*>(m_Data + m_At), length);
            m_At += length;
            t.kind = code == 1 ? Tok::Name : Tok::String;
            if (code == 2) {
                // The two bytes of the separator token are skipped without a look at their value.
                // TextToBinary must therefore write a code after each string, or the next token
                // would be lost.
                if (!Has(2)) return Bad(t);
                m_At += 2;
            }
            return t;
        }
        case 3:  // integer
            if (!Has(4)) return Bad(t);
            t.kind = Tok::Number;
            t.number = double(U32(m_At));
            m_At += 4;
            return t;
        case 5:  // GUID: u32, u16, u16, 8 bytes
            if (!Has(16)) return Bad(t);
            t.kind = Tok::Guid;
            t.guid.data1 = U32(m_At);
            t.guid.data2 = uint16_t(m_Data[m_At + 4] | (m_Data[m_At + 5] << 8));
            t.guid.data3 = uint16_t(m_Data[m_At + 6] | (m_Data[m_At + 7] << 8));
            std::memcpy(t.guid.data4, m_Data + m_At + 8, 8);
            m_At += 16;
            return t;
        case 6:    // integer list
        case 7: {  // float list
            if (!Has(4)) return Bad(t);
            const uint32_t count = U32(m_At);
            m_At += 4;
            const size_t each = code == 6 ? 4 : (m_Doubles ? 8 : 4);
            // Dividing the bytes that remain avoids the overflow that count * each could meet.
            // With 10 bytes left and 4 for each number, a count of 2 passes and 3 is refused. The
            // list branch at the top of Next depends on this check.
            if (count > (m_Size - m_At) / each) return Bad(t);
            m_ListLeft = count;
            m_ListFloats = code == 7;
            return Next();
        }
        case 10: return Kind(t, Tok::OBrace);
        case 11: return Kind(t, Tok::CBrace);
        case 19:
        case 20: return Kind(t, Tok::Separator);
        // The keyword has a code of its own here; it is given the text that the text form would
        // have, so that Parser needs one test for both.
        case 31:
            t.kind = Tok::Name;
            t.text = "template";
            return t;
        default:
            // Punctuation and type keywords of template declarations.
            if ((code >= 12 && code <= 18) || (code >= 40 && code <= 53)) return Kind(t, Tok::Other);
            return Bad(t);
        }
    }

private:
    // Keeps to the rule that m_At never passes m_Size; otherwise the subtraction would wrap and
    // every length would seem to fit. Document::Parse makes sure of the 16 header bytes before it
    // starts a reader at 16.
    bool Has(size_t n) const { return m_Size - m_At >= n; }
    uint32_t U32(size_t at) const {
        return uint32_t(m_Data[at]) | (uint32_t(m_Data[at + 1]) << 8) | (uint32_t(m_Data[at + 2]) << 16) |
               (uint32_t(m_Data[at + 3]) << 24);
    }
    static Token Kind(Token& t, Tok kind) {
        t.kind = kind;
        return t;
    }
    Token Bad(Token& t) {
        t.kind = Tok::Bad;
        // After damage the position of the next code is unknown, so the reader jumps to the end
        // and answers End from then on.
        m_At = m_Size;
        return t;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At;
    bool m_Doubles;
    uint32_t m_ListLeft = 0;
    bool m_ListFloats = false;
};

// The compressed forms: after the 16-byte header, the whole file's size (u32, the header
// included), then blocks of: the block's inflated size (u16), its stored size (u16, counting
// the two signature bytes), "CK" and raw deflate data, each block inflated with the one before
// it as its dictionary. Sizes are believed only as far as deflate can expand its data.
bool InflateBody(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& why) {
    // 16 header bytes and the 4 of the total size must be there before the size is read.
    if (size < 20) {
        why = "compressed file cut short";
        return false;
    }
    uint32_t total = 0;
    std::memcpy(&total, data + 16, 4);
    size_t at = 20;
    // The total counts the header, so less than 16 cannot be right. Deflate expands by at most
    // about 1032 to 1, which bounds the other side; this must come before the reserve below, which
    // would else ask for whatever memory the file names.
    if (total < 16 || uint64_t(total) > uint64_t(size) * 1032 + 1024) {
        why = "compressed file's size not possible";
        return false;
    }
    // The header is kept in front of the inflated data, so the token readers start at byte 16
    // whether or not the file was compressed.
    out.assign(data, data + 16);
    out.reserve(total);
    std::vector<uint8_t> previous;
    // Ends as soon as the total is reached; bytes after the last block needed are ignored.
    while (at < size && out.size() < total) {
        if (size - at < 6) {
            why = "compressed block cut short";
            return false;
        }
        const uint16_t inflated = uint16_t(data[at] | (data[at + 1] << 8));
        const uint16_t stored = uint16_t(data[at + 2] | (data[at + 3] << 8));
        // The order matters. stored must cover the two signature bytes, or stored - 2 would wrap
        // below, and the block must lie within the file before inflate is pointed at it. The last
        // test keeps the output from growing past the total.
        if (stored < 2 || size - at - 4 < stored || data[at + 4] != 'C' || data[at + 5] != 'K' ||
            out.size() + inflated > total) {
            why = "compressed block damaged";
            return false;
        }
        z_stream z{};
        // Negative window bits tell zlib that the data is raw deflate, without its usual header
        // and checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            why = "inflater not available";
            return false;
        }
        // The first block has nothing before it. Later ones may copy from the block before, which
        // a new stream does not know until it is given as the dictionary.
        bool ok = previous.empty() ||
                  inflateSetDictionary(&z, previous.data(), uInt(previous.size())) == Z_OK;
        std::vector<uint8_t> block(inflated);
        z.next_in = const_cast<Bytef*>(data + at + 6);
        z.avail_in = uInt(stored - 2);
        z.next_out = block.data();
        z.avail_out = uInt(block.size());
        const int result = ok ? inflate(&z, Z_FINISH) : Z_DATA_ERROR;
        // The stream must both end and fill the block: a block that inflates to fewer bytes than
        // it states is refused as well.
        ok = ok && result == Z_STREAM_END && z.avail_out == 0;
        // Comes before the test of ok so that the stream is released on failure too.
        inflateEnd(&z);
        if (!ok) {
            why = "compressed block does not inflate to its size";
            return false;
        }
        out.insert(out.end(), block.begin(), block.end());
        previous = std::move(block);
        // stored already counts "CK", so only the two size fields are added: with stored = 102
        // there are 100 bytes of deflate data and the next block starts 106 bytes on.
        at += 4 + size_t(stored);
    }
    if (out.size() != total) {
        why = "compressed file shorter than its size";
        return false;
    }
    return true;
}

}  // namespace

// ============================================================ parser

class Parser {
public:
    Parser(Document& doc, Tokens& tokens, const std::string& name) : m_Doc(doc), m_Tokens(tokens), m_Name(name) {
        // Loads the lookahead. From here on m_Look is the next token not yet used, and each method
        // leaves it on the token after what it has read.
        m_Look = m_Tokens.Next();
    }

    bool Run() {
        while (m_Look.kind != Tok::End) {
            // Must come before the test for other names, or a template declaration would be read
            // as an object.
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
        // Only the first error is kept, as it is the nearest to the cause. A Bad token replaces
        // the caller's reason, since the grammar was not what failed. For compressed files the
        // byte counts in the inflated data.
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
        if (m_Look.kind != Tok::Guid) return Fail("template GUID expected");
        guid = m_Look.guid;
        Advance();
        // The opening brace is already used, hence 1. Members are skipped without being
        // understood; only braces are counted, and the Advance after the last '}' moves on to what
        // follows the declaration.
        size_t depth = 1;
        while (depth > 0) {
            if (m_Look.kind == Tok::End || m_Look.kind == Tok::Bad) return Fail("template \"" + name + "\" not closed");
            if (m_Look.kind == Tok::OBrace) ++depth;
            if (m_Look.kind == Tok::CBrace) --depth;
            Advance();
        }
        // A later declaration replaces an earlier or a standard one of that name, but only for
        // objects that come after it: Object looks the type up when it starts.
        m_Doc.m_Templates[name] = guid;
        return true;
    }

    // Name [name] { [<GUID>] values, objects, references }
    const DataObject* Object(size_t depth) {
        // Each nested object is one more call of this method, so the limit also bounds the stack.
        if (depth >= Document::kMaxDepth) {
            Fail("objects nested too deeply");
            return nullptr;
        }
        if (m_Doc.m_Objects.size() >= Document::kMaxObjects) {
            Fail("too many objects");
            return nullptr;
        }
        m_Doc.m_Objects.push_back(std::make_unique<DataObject>());
        // Nested calls add to m_Objects while this reference is in use. It stays good because the
        // vector holds pointers: growing moves these, not the objects.
        DataObject& object = *m_Doc.m_Objects.back();
        object.m_TemplateName = std::string(m_Look.text);
        auto known = m_Doc.m_Templates.find(object.m_TemplateName);
        // An unknown template is no error; the object keeps its default type and can still be told
        // by m_TemplateName.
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
        // A GUID is accepted only here, right after the brace. Later in the body it is an error,
        // except inside a reference.
        if (m_Look.kind == Tok::Guid) {
            object.m_Id = m_Look.guid;
            object.m_HasId = true;
            Advance();
        }
        for (;;) {
            switch (m_Look.kind) {
            case Tok::CBrace:
                Advance();
                // Names are entered at the closing brace, for nested objects as well, into one
                // table for the whole file. emplace keeps the first of two equal names, so
                // references go to the earlier one.
                if (!object.m_Name.empty()) m_Named.emplace(object.m_Name, &object);
                return &object;
            case Tok::Number:
                // Separators are dropped, so "2; 1.0; 2.0;, 3.0; 4.0;;" becomes 2, 1, 2, 3, 4.
                // Where one element ends must be worked out from the counts. Numbers and children
                // go to separate lists, so their order relative to each other is not kept.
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
                // Runs parallel to m_Children: the two must grow together, or the flags would
                // belong to the wrong children.
                object.m_IsReference.push_back(false);
                break;
            }
            // A brace without a template name before it is a reference, "{ Name }", to an object
            // found elsewhere in the file.
            case Tok::OBrace: {
                Advance();
                if (m_Look.kind != Tok::Name) {
                    Fail("reference name expected");
                    return nullptr;
                }
                const std::string target(m_Look.text);
                Advance();
                // A GUID after the name is allowed but not compared; the name alone picks the
                // target.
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
                // The same object can thus be a child of several parents. m_Objects still owns it
                // once, so children must not be deleted through these lists.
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
    Tokens& m_Tokens;
    // A reference, not a copy: the string given to the constructor must outlive the parser.
    const std::string& m_Name;
    Token m_Look;
    std::string m_Error;
    std::unordered_map<std::string, const DataObject*> m_Named;
};


namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

// Answers an empty vector for null data, for a header other than 32-bit text and for a token that
// cannot be read. The grammar is not checked: tokens are translated one by one, so misplaced ones
// come out misplaced.
std::vector<uint8_t> TextToBinary(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0 || std::memcmp(data + 8, "txt 0032", 8) != 0)
        return out;
    out.assign(data, data + 16);
    // Only the format field changes; the version and the float size of the header stay as they
    // were.
    std::memcpy(out.data() + 8, "bin ", 4);
    TextTokens tokens(reinterpret_cast<const char*>(data), size, 16);
    for (Token t = tokens.Next(); t.kind != Tok::End; t = tokens.Next()) {
        switch (t.kind) {
        case Tok::Name:
            if (t.text == "template") {
                PutU16(out, 31);
            } else {
                PutU16(out, 1);
                PutU32(out, uint32_t(t.text.size()));
                out.insert(out.end(), t.text.begin(), t.text.end());
            }
            break;
        case Tok::String:
            PutU16(out, 2);
            PutU32(out, uint32_t(t.text.size()));
            out.insert(out.end(), t.text.begin(), t.text.end());
            PutU16(out, 20);
            break;
        case Tok::Number: {
            // The spelling decides, not just the value: "3" becomes an integer token, while "3.0"
            // becomes a float list of one, with the bytes 00 00 40 40. Negative numbers and those
            // above 32 bits also go as floats, since the integer token is unsigned. BinaryTokens
            // reads either back as a Number.
            const bool whole = t.text.find_first_of(".eE") == std::string_view::npos && t.number >= 0.0 &&
                               t.number <= 4294967295.0;
            if (whole) {
                PutU16(out, 3);
                PutU32(out, uint32_t(t.number));
            } else {
                PutU16(out, 7);
                PutU32(out, 1);
                const float f = float(t.number);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                PutU32(out, bits);
            }
            break;
        }
        case Tok::Guid:
            PutU16(out, 5);
            PutU32(out, t.guid.data1);
            PutU16(out, t.guid.data2);
            PutU16(out, t.guid.data3);
            out.insert(out.end(), t.guid.data4, t.guid.data4 + 8);
            break;
        case Tok::OBrace: PutU16(out, 10); break;
        case Tok::CBrace: PutU16(out, 11); break;
        case Tok::Separator: break;  // lists and values carry their own ends
        case Tok::Other:
            // Any other punctuation is written as 18. BinaryTokens gives Other for all three
            // codes, so Parser steps over them alike.
            PutU16(out, t.text == "[" ? 14 : t.text == "]" ? 15 : 18);
            break;
        default: return {};
        }
    }
    return out;
}

// ============================================================ document

namespace {

// Lets files use these templates without declaring them. Clear must call it again after emptying
// the map, or such objects would get no type in the next parse.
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

// Frees every object, so pointers taken from an earlier parse are dead afterwards. The error text
// is left alone, which is why Parse clears it separately.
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
    // The size matters only for float lists in the binary form; text numbers are read as doubles
    // either way.
    if (floats == "0032") {
        m_FloatSize = 32;
    } else if (floats == "0064") {
        m_FloatSize = 64;
    } else {
        m_Error = "X file " + label + ": float size \"" + std::string(floats) + "\" unknown";
        return false;
    }
    // Declared before the token reader and the parser because both read from it once data is
    // pointed at it; in a narrower scope it would be gone while they still run.
    std::vector<uint8_t> inflated;
    if (format == "tzip" || format == "bzip") {
        std::string why;
        if (!InflateBody(data, size, inflated, why)) {
            m_Error = "X file " + label + ": " + why;
            return false;
        }
        data = inflated.data();
        size = inflated.size();
    }
    std::unique_ptr<Tokens> tokens;
    if (format == "txt " || format == "tzip") {
        tokens = std::make_unique<TextTokens>(reinterpret_cast<const char*>(data), size, 16);
    } else if (format == "bin " || format == "bzip") {
        tokens = std::make_unique<BinaryTokens>(data, size, 16, m_FloatSize == 64);
    } else {
        m_Error = "X file " + label + ": format \"" + std::string(format) + "\" unknown";
        return false;
    }
    Parser parser(*this, *tokens, name);
    if (!parser.Run()) {
        const std::string error = parser.Error();
        // Objects read before the error are dropped, so a failed parse leaves an empty document
        // and not half a tree.
        Clear();
        m_Error = error;
        return false;
    }
    return true;
}

bool NumberReader::Count(uint32_t& out) {
    if (m_At >= m_Values.size()) return false;
    const double value = m_Values[m_At++];
    // Written as !(value >= 0.0) so that NaN is refused too. 3.0 passes, 2.5 and -1 do not. A
    // refused value is still used up, and the count is not compared with how many values remain.
    if (!(value >= 0.0) || value > 4294967295.0 || std::floor(value) != value) return false;
    out = uint32_t(value);
    return true;
}

bool NumberReader::Float(float& out) {
    if (m_At >= m_Values.size()) return false;
    out = float(m_Values[m_At++]);
    // Infinity and NaN give false, though out has been written and the value used up by then.
    return std::isfinite(out);
}

bool NumberReader::Vec(float* out, size_t n) {
    // On false the elements before the failing one are already written and their values taken, so
    // a caller cannot simply try again.
    for (size_t i = 0; i < n; ++i)
        if (!Float(out[i])) return false;
    return true;
}

}  // namespace xfile

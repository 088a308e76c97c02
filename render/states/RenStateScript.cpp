/*
 * Turns the text of a render-state script into RenState objects, gives them to a RenStateBlock and
 * remembers scripted blocks so that they can be read again. A Reader with one shared cursor looks
 * for a technique header, then a pass header, then takes the pass line by line. The name on a line
 * selects a Rule, and the Rule decides how the word after the "=" becomes the 32-bit value. A name
 * or keyword that no table knows makes no setting, and the reading goes on. Lines end at CR:
 * headers are located by counting CRs, so text with LF alone yields no settings. The registry
 * holds plain pointers, which is why blocks leave it in their destructor.
 */
#include "render/states/RenStateScript.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "core/FileManager.h"
#include "platform/gfx/GfxStates.h"
#include "platform/gfx/GfxTypes.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderGlobals.h"
#include "render/device/ShaderProgramText.h"
#include "render/states/RenState.h"

namespace {

// ---- Tables -------------------------------------------------------------------------------------

struct Keyword {
    // Upper case throughout the tables, because tokens are upper-cased before they are compared.
    const char* name;
    uint32_t value;
};
using Keywords = std::span<const Keyword>;

// The numbers in these tables go to the device unchanged and match the Direct3D 9 enumerations, so
// an entry's position means nothing and gaps in the numbering are intended.
constexpr Keyword kBoolean[] = {{"TRUE", 1}, {"FALSE", 0}};
// Depth testing has a table of its own because it takes USEW (2) besides the two booleans.
constexpr Keyword kZBuffer[] = {{"FALSE", 0}, {"TRUE", 1}, {"USEW", 2}};
constexpr Keyword kFill[] = {{"POINT", 1}, {"WIREFRAME", 2}, {"SOLID", 3}};
constexpr Keyword kShade[] = {{"FLAT", 1}, {"GOURAUD", 2}, {"PHONG", 3}};
constexpr Keyword kBlend[] = {{"ZERO", 1},          {"ONE", 2},           {"SRCCOLOR", 3},       {"INVSRCCOLOR", 4},
                              {"SRCALPHA", 5},      {"INVSRCALPHA", 6},   {"DESTALPHA", 7},      {"INVDESTALPHA", 8},
                              {"DESTCOLOR", 9},     {"INVDESTCOLOR", 10}, {"SRCALPHASAT", 11},   {"BOTHSRCALPHA", 12},
                              {"BOTHINVSRCALPHA", 13}, {"BLENDFACTOR", 14}, {"INVBLENDFACTOR", 15}};
constexpr Keyword kCull[] = {{"NONE", 1}, {"CW", 2}, {"CCW", 3}};
constexpr Keyword kCompare[] = {{"NEVER", 1},   {"LESS", 2},     {"EQUAL", 3},        {"LESSEQUAL", 4},
                                {"GREATER", 5}, {"NOTEQUAL", 6}, {"GREATEREQUAL", 7}, {"ALWAYS", 8}};
constexpr Keyword kFog[] = {{"NONE", 0}, {"EXP", 1}, {"EXP2", 2}, {"LINEAR", 3}};
constexpr Keyword kStencilOp[] = {{"KEEP", 1},    {"ZERO", 2},   {"REPLACE", 3}, {"INCRSAT", 4},
                                  {"DECRSAT", 5}, {"INVERT", 6}, {"INCR", 7},    {"DECR", 8}};
constexpr Keyword kMaterialSource[] = {{"MATERIAL", 0}, {"COLOR1", 1}, {"COLOR2", 2}};
// Names such as 2WEIGHTS start with a digit; they reach this table whole because digits count as
// identifier characters.
constexpr Keyword kVertexBlend[] = {{"DISABLE", 0},  {"1WEIGHTS", 1},   {"2WEIGHTS", 2},
                                    {"3WEIGHTS", 3}, {"TWEENING", 255}, {"0WEIGHTS", 256}};
constexpr Keyword kPatchEdge[] = {{"DISCRETE", 0}, {"CONTINUOUS", 1}};
// ENABLE is 0 and DISABLE is 1 here, the reverse of kBoolean, so the two tables cannot be
// exchanged.
constexpr Keyword kDebugMonitor[] = {{"ENABLE", 0}, {"DISABLE", 1}};
constexpr Keyword kBlendOp[] = {{"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}, {"MIN", 4}, {"MAX", 5}};
constexpr Keyword kDegree[] = {{"LINEAR", 1}, {"QUADRATIC", 2}, {"CUBIC", 3}, {"QUINTIC", 5}};
constexpr Keyword kAddress[] = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}};
constexpr Keyword kFilter[] = {{"NONE", 0},        {"POINT", 1},         {"LINEAR", 2},
                               {"ANISOTROPIC", 3}, {"PYRAMIDALQUAD", 6}, {"GAUSSIANQUAD", 7}};
constexpr Keyword kTextureOp[] = {
    {"DISABLE", 1},           {"SELECTARG1", 2},          {"SELECTARG2", 3},
    {"MODULATE", 4},          {"MODULATE2X", 5},          {"MODULATE4X", 6},
    {"ADD", 7},               {"ADDSIGNED", 8},           {"ADDSIGNED2X", 9},
    {"SUBTRACT", 10},         {"ADDSMOOTH", 11},          {"BLENDDIFFUSEALPHA", 12},
    {"BLENDTEXTUREALPHA", 13}, {"BLENDFACTORALPHA", 14},  {"BLENDTEXTUREALPHAPM", 15},
    {"BLENDCURRENTALPHA", 16}, {"PREMODULATE", 17},       {"MODULATEALPHA_ADDCOLOR", 18},
    {"MODULATECOLOR_ADDALPHA", 19}, {"MODULATEINVALPHA_ADDCOLOR", 20}, {"MODULATEINVCOLOR_ADDALPHA", 21},
    {"BUMPENVMAP", 22},       {"BUMPENVMAPLUMINANCE", 23}, {"DOTPRODUCT3", 24},
    {"MULTIPLYADD", 25},      {"LERP", 26}};
constexpr Keyword kArgument[] = {{"DIFFUSE", 0},  {"CURRENT", 1}, {"TEXTURE", 2},  {"TFACTOR", 3},
                                 {"SPECULAR", 4}, {"TEMP", 5},    {"CONSTANT", 6}, {"SELECTMASK", 15}};
// A value of this kind is looked up as one name, so a line selects exactly one of these entries.
constexpr Keyword kTransformFlags[] = {{"DISABLE", 0}, {"COUNT1", 1}, {"COUNT2", 2},
                                       {"COUNT3", 3},  {"COUNT4", 4}, {"PROJECTED", 256}};
// These are flags that are ORed onto a coordinate set number; they are looked up only after a "|".
constexpr Keyword kCoordinateGeneration[] = {{"PASSTHRU", gfx::kTciPassThru},
                                             {"CAMERASPACENORMAL", gfx::kTciCameraSpaceNormal},
                                             {"CAMERASPACEPOSITION", gfx::kTciCameraSpacePosition},
                                             {"CAMERASPACEREFLECTIONVECTOR", gfx::kTciCameraSpaceReflectionVector},
                                             {"SPHEREMAP", gfx::kTciSphereMap}};
// Single bits that may be joined. COORD0, COORDU and U are three spellings of bit 1, so "U |
// COORD1" gives 1 | 2 = 3.
constexpr Keyword kWrapNames[] = {{"COORD0", 1}, {"COORD1", 2}, {"COORD2", 4}, {"COORD3", 8}, {"COORDU", 1},
                                  {"COORDV", 2}, {"COORDW", 4}, {"U", 1},      {"V", 2},      {"W", 4}};

// Exact, case-sensitive search. An empty result differs from a found value of 0, which is a real
// setting (FALSE, for example).
std::optional<uint32_t> Find(Keywords table, std::string_view name) {
    for (const Keyword& keyword : table)
        if (name == keyword.name) return keyword.value;
    return std::nullopt;
}

// How a state's value is written.
enum class Form { kKeyword, kInteger, kFloat, kWrap, kCoordinateIndex, kNone };
// `keywords` is filled only for Form::kKeyword. A default Rule has Form::kNone, which Convert
// turns into no value, so a state without a rule is recognised by name but never set.
struct Rule {
    Form form = Form::kNone;
    Keywords keywords;
};

// Chooses how the value of a render state is written. A state added to the device's name table
// needs a case here too, or its lines are read and make no setting.
Rule RenderRule(uint32_t state) {
    using namespace gfx;
    switch (state) {
    case kRsZEnable: return {Form::kKeyword, kZBuffer};
    case kRsFillMode: return {Form::kKeyword, kFill};
    case kRsShadeMode: return {Form::kKeyword, kShade};
    case kRsZWriteEnable: case kRsAlphaTestEnable: case kRsLastPixel: case kRsDitherEnable:
    case kRsAlphaBlendEnable: case kRsFogEnable: case kRsSpecularEnable: case kRsRangeFogEnable:
    case kRsStencilEnable: case kRsClipping: case kRsLighting: case kRsColorVertex: case kRsLocalViewer:
    case kRsNormalizeNormals: case kRsPointSpriteEnable: case kRsPointScaleEnable: case kRsMultiSampleAntialias:
    case kRsIndexedVertexBlendEnable: case kRsScissorTestEnable: case kRsAntialiasedLineEnable:
    case kRsEnableAdaptiveTessellation: case kRsTwoSidedStencilMode: case kRsSrgbWriteEnable:
    case kRsSeparateAlphaBlendEnable:
        return {Form::kKeyword, kBoolean};
    case kRsSrcBlend: case kRsDestBlend: case kRsSrcBlendAlpha: case kRsDestBlendAlpha:
        return {Form::kKeyword, kBlend};
    case kRsCullMode: return {Form::kKeyword, kCull};
    case kRsZFunc: case kRsAlphaFunc: case kRsStencilFunc: case kRsCcwStencilFunc:
        return {Form::kKeyword, kCompare};
    case kRsFogTableMode: case kRsFogVertexMode: return {Form::kKeyword, kFog};
    case kRsStencilFail: case kRsStencilZFail: case kRsStencilPass: case kRsCcwStencilFail:
    case kRsCcwStencilZFail: case kRsCcwStencilPass:
        return {Form::kKeyword, kStencilOp};
    case kRsDiffuseMaterialSource: case kRsSpecularMaterialSource: case kRsAmbientMaterialSource:
    case kRsEmissiveMaterialSource:
        return {Form::kKeyword, kMaterialSource};
    case kRsVertexBlend: return {Form::kKeyword, kVertexBlend};
    case kRsPatchEdgeStyle: return {Form::kKeyword, kPatchEdge};
    case kRsDebugMonitorToken: return {Form::kKeyword, kDebugMonitor};
    case kRsBlendOp: case kRsBlendOpAlpha: return {Form::kKeyword, kBlendOp};
    case kRsPositionDegree: case kRsNormalDegree: return {Form::kKeyword, kDegree};
    case kRsAlphaRef: case kRsStencilRef: case kRsStencilMask: case kRsStencilWriteMask: case kRsClipPlaneEnable:
    case kRsMultiSampleMask: case kRsColorWriteEnable: case kRsColorWriteEnable1: case kRsColorWriteEnable2:
    case kRsColorWriteEnable3:
        return {Form::kInteger, {}};
    case kRsFogStart: case kRsFogEnd: case kRsFogDensity: case kRsPointSize: case kRsPointSizeMin:
    case kRsPointSizeMax: case kRsPointScaleA: case kRsPointScaleB: case kRsPointScaleC: case kRsTweenFactor:
    case kRsSlopeScaleDepthBias: case kRsDepthBias: case kRsMinTessellationLevel: case kRsMaxTessellationLevel:
    case kRsAdaptiveTessX: case kRsAdaptiveTessY: case kRsAdaptiveTessZ: case kRsAdaptiveTessW:
        return {Form::kFloat, {}};
    default:
        // The sixteen wrap states lie in two separate number ranges, so each range is tested by
        // its own bounds.
        if ((state >= kRsWrap0 && state <= kRsWrap7) || (state >= kRsWrap8 && state <= kRsWrap15))
            return {Form::kWrap, {}};
        return {};  // FOGCOLOR, TEXTUREFACTOR, AMBIENT, BLENDFACTOR: named, never set
    }
}

// As RenderRule, for sampler states. The sRGB switch and the element index are plain numbers here:
// a script writes 1, not TRUE, since a word without leading digits reads as 0.
Rule SamplerRule(uint32_t state) {
    using namespace gfx;
    switch (state) {
    case kSampAddressU: case kSampAddressV: case kSampAddressW: return {Form::kKeyword, kAddress};
    case kSampMagFilter: case kSampMinFilter: case kSampMipFilter: return {Form::kKeyword, kFilter};
    case kSampMipMapLodBias: return {Form::kFloat, {}};
    case kSampMaxMipLevel: case kSampMaxAnisotropy: case kSampSrgbTexture: case kSampElementIndex:
    case kSampDmapOffset:
        return {Form::kInteger, {}};
    default: return {};  // BORDERCOLOR
    }
}

// As RenderRule, for texture stages. The coordinate index has its own form because a generation
// name may follow the number.
Rule StageRule(uint32_t state) {
    using namespace gfx;
    switch (state) {
    case kTssColorOp: case kTssAlphaOp: return {Form::kKeyword, kTextureOp};
    case kTssColorArg1: case kTssColorArg2: case kTssAlphaArg1: case kTssAlphaArg2: case kTssColorArg0:
    case kTssAlphaArg0: case kTssResultArg:
        return {Form::kKeyword, kArgument};
    case kTssBumpEnvMat00: case kTssBumpEnvMat01: case kTssBumpEnvMat10: case kTssBumpEnvMat11:
    case kTssBumpEnvLScale: case kTssBumpEnvLOffset:
        return {Form::kFloat, {}};
    case kTssTexCoordIndex: return {Form::kCoordinateIndex, {}};
    case kTssTextureTransformFlags: return {Form::kKeyword, kTransformFlags};
    default: return {};  // CONSTANT
    }
}

// ---- Numbers --------------------------------------------------------------------------------------

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The longest leading decimal integer (optional sign, digits), saturated to 32 bits; 0 for none.
int32_t LeadingInteger(std::string_view text) {
    // Blanks are skipped because an index arrives as the raw text between the brackets, as in "[ 3
    // ]".
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // The running value is held at 2147483648, one above INT32_MAX, so a long row of digits cannot
    // overflow the 64-bit product, and the lowest 32-bit integer can still be formed by negation.
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
    if (negative) return static_cast<int32_t>(-value);
    // Positive numbers stop at 2147483647: "4294967295" gives 2147483647, not all bits set.
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

// The longest leading decimal number (digits, a point, digits, an exponent); 0 for none.
double LeadingNumber(std::string_view text) {
    // The extent of the number is found by hand first, so that strtod never sees forms it would
    // also accept, such as hexadecimal, "inf" or "nan".
    size_t i = 0;
    bool digits = false;
    while (i < text.size() && IsDigit(text[i])) ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, digits = true;
    }
    // A lone "." is no number; at least one digit before or after the point is needed.
    if (!digits) return 0.0;
    // `end` moves past an exponent only when the exponent has digits: "2E3" gives 2000, while "2E"
    // ends before the letter and gives 2.
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            end = j;
        }
    }
    // The copy supplies the terminating null that strtod needs and a string_view does not promise.
    return std::strtod(std::string(text.substr(0, end)).c_str(), nullptr);
}

// Changes only ASCII letters, whatever the locale, which is all the tables need.
std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The point is included so that a number such as 0.5 stays one token.
bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '.' || c == '_';
}

// ---- The reader ---------------------------------------------------------------------------------

constexpr size_t kStateScriptNone = std::string_view::npos;

// Reads one script. It keeps a view of the text, so the text must outlive Run; the settings it
// returns hold only numbers and do not refer to the text.
class Reader {
public:
    // The text ends at its first null character, if it has one. m_End takes its size from the
    // shortened m_Text, which relies on m_Text being declared before m_End.
    explicit Reader(std::string_view text) : m_Text(text.substr(0, text.find('\0'))), m_End(m_Text.size()) {
        // Collected front to back, so the positions are sorted, as the binary search in FindHeader
        // requires.
        for (size_t i = 0; i < m_End; ++i)
            if (m_Text[i] == '\r') m_Returns.push_back(i);
    }

    std::vector<std::unique_ptr<RenState>> Run() {
        // Each technique starts past the brace of the one before, so the reading moves forward
        // whatever a pass did with the cursor.
        size_t floor = 0;
        while (true) {
            // Reading a header can set the cursor back to a line before its brace. The floor keeps
            // each search beyond the last technique's brace, so the braces found strictly increase
            // and the loop ends.
            m_Cursor = std::max(m_Cursor, floor);
            const size_t brace = ReadTechnique();
            if (brace == kStateScriptNone) break;
            floor = brace + 1;
        }
        // Moves the list out, so a Reader is good for one run.
        return std::move(m_Settings);
    }

private:
    // kOther means that a brace was passed whose header lacks the keyword and the search may go
    // on; kNoMore that no brace is left; kEnd that such a brace was the last character of the
    // text.
    enum class Header { kFound, kOther, kNoMore, kEnd };
    enum class Identifier { kFound, kComment, kNone };

    // Where Next line would move the cursor from `from`: past the next CR and every CR and LF
    // after it; the end of the text when there is no CR (a last line without a line end, or
    // lines ended by LF alone), so that no search runs past the text.
    size_t LineLimit(size_t from) const {
        // A cursor standing on a CR finds that same CR, so the limit is then the start of the next
        // line with content.
        const size_t cr = m_Text.find('\r', from);
        if (cr == kStateScriptNone) return m_End;
        size_t p = cr + 1;
        while (p < m_End && (m_Text[p] == '\r' || m_Text[p] == '\n')) ++p;
        return p;
    }

    // False at the end of the text (the cursor then stands at the end).
    bool NextLine() {
        const size_t cr = m_Text.find('\r', m_Cursor);
        // A CR that is the last character starts no further line, so it counts as the end of the
        // text.
        if (cr == kStateScriptNone || cr + 1 >= m_End) {
            m_Cursor = m_End;
            return false;
        }
        // A run of CRs and LFs is skipped as one line end, so empty lines are never visited.
        m_Cursor = LineLimit(m_Cursor);
        return m_Cursor < m_End;
    }

    // The line is the one the cursor is on, from the cursor onward; `from` only moves the start of
    // the search. A failed find gives the largest size_t, which is never below the limit, so one
    // comparison covers both cases.
    size_t FindOnLine(char c, size_t from) const {
        const size_t p = m_Text.find(c, from);
        return p < LineLimit(m_Cursor) ? p : kStateScriptNone;
    }
    size_t FindOnLine(char c) const { return FindOnLine(c, m_Cursor); }

    // A "//" anywhere between the cursor and the line's end counts, so a statement followed by a
    // comment on its own line is passed over as a whole.
    bool IsCommentLine() const {
        const size_t p = m_Text.find("//", m_Cursor);
        return p != kStateScriptNone && p < LineLimit(m_Cursor);
    }

    // Puts the next identifier of the line, upper-cased, into m_Token. Without one, the token and
    // the cursor stay as they were, and callers depend on that.
    Identifier ReadIdentifier() {
        if (IsCommentLine()) return Identifier::kComment;
        const size_t limit = LineLimit(m_Cursor);
        size_t start = m_Cursor;
        while (start < limit && !IsIdentifierChar(m_Text[start])) ++start;
        if (start >= limit) return Identifier::kNone;
        size_t stop = start;
        while (stop < m_End && IsIdentifierChar(m_Text[stop])) ++stop;
        // An identifier that touches the end of the text is not reported; something, if only a
        // line end, must follow it.
        if (stop >= m_End) return Identifier::kNone;
        m_Token = UpperCase(m_Text.substr(start, stop - start));
        // The cursor stops at the identifier's first character, not behind it. Callers move on by
        // looking for "=", "[" or "|", or by taking the next line.
        m_Cursor = start;
        return Identifier::kFound;
    }

    // The header of the next "{" when it holds the keyword; the cursor is then at its start.
    Header FindHeader(std::string_view keyword) {
        const size_t brace = m_Text.find('{', m_Cursor);
        if (brace == kStateScriptNone) return Header::kNoMore;
        // The brace is kept separately because the cursor moves on a match to the header's start,
        // and the technique loop needs the brace itself.
        m_Cursor = m_HeaderBrace = brace;
        // The second CR before the brace; the text's first character is never looked at.
        auto after = std::lower_bound(m_Returns.begin(), m_Returns.end(), brace);
        const size_t before = static_cast<size_t>(after - m_Returns.begin());
        size_t second = kStateScriptNone;
        // With "technique T" on one line and "{" on the next, the nearest CR ends the header line
        // and the one before it ends the preceding line, so the header starts after the latter. A
        // header therefore needs a line before it: on the first line of the text it is not
        // recognised.
        if (before >= 2 && m_Returns[before - 2] >= 1) second = m_Returns[before - 2];
        if (second != kStateScriptNone) {
            size_t start = second + 1;
            while (start < brace && (m_Text[start] == '\r' || m_Text[start] == '\n')) ++start;
            // The header may span two lines, and the keyword may be anywhere in it. Since the text
            // is upper-cased here, the keyword must be passed in upper case.
            const std::string header = UpperCase(m_Text.substr(start, brace - start));
            if (header.find(keyword) != std::string::npos) {
                m_Cursor = start;
                return Header::kFound;
            }
        }
        // Not this kind: the search goes on after the brace.
        m_Cursor = brace + 1;
        return m_Cursor >= m_End ? Header::kEnd : Header::kOther;
    }

    // Steps over braces of other kinds. It ends because FindHeader leaves the cursor beyond each
    // brace that it rejects.
    Header FindBlock(std::string_view keyword) {
        while (true) {
            const Header found = FindHeader(keyword);
            if (found != Header::kOther) return found;
        }
    }

    // Reads one technique's first pass; answers the technique's brace, or kStateScriptNone when there is
    // no technique left.
    size_t ReadTechnique() {
        if (FindBlock("TECHNIQUE") != Header::kFound) return kStateScriptNone;
        // Copied now, because the search for the pass overwrites m_HeaderBrace.
        const size_t techniqueBrace = m_HeaderBrace;
        m_Cursor = techniqueBrace + 1;
        // A brace that ends the text is still returned; the next search then starts at the end and
        // finds nothing.
        if (m_Cursor >= m_End) return techniqueBrace;
        // Later passes of the technique are not read: their headers lack the word TECHNIQUE, so
        // the next search steps over them.
        if (FindBlock("PASS") == Header::kFound) ReadPass();
        return techniqueBrace;
    }

    // Expects the cursor at the start of the header, where FindHeader left it. The statements add
    // to m_Settings in the order of the script.
    void ReadPass() {
        m_PassOpen = m_Text.find('{', m_Cursor);
        m_PassClose = m_Text.find('}', m_Cursor);
        if (m_PassOpen == kStateScriptNone || m_PassClose == kStateScriptNone) return;
        // Two steps lead from the header to the first statement: one leaves the header's first
        // line, and the second is taken only if the line reached holds the "{". This serves a
        // brace on its own line as well as one behind the pass name.
        if (!NextLine()) return;
        if (FindOnLine('{') != kStateScriptNone && !NextLine()) return;
        // Statements up to the first "}" after the header. A cursor that passes it (a "}" in a
        // comment line, a statement on the brace's line) ends the pass too.
        do {
            const size_t before = m_Cursor;
            if (!ReadStatement()) return;
            // A statement reading that finds only a "{" under the cursor moves nothing. The extra
            // step prevents an endless loop; at the closing brace it is left out, since the loop
            // condition ends the pass there.
            if (m_Cursor == before && m_Cursor != m_PassClose && !NextLine()) return;
        } while (m_Cursor < m_PassClose);
    }

    // False at the end of the text.
    bool ReadStatement() {
        switch (ReadIdentifier()) {
        case Identifier::kComment: return NextLine();
        case Identifier::kNone: {
            // This is how the statements reach the pass's closing brace.
            if (const size_t open = FindOnLine('{'); open != kStateScriptNone) m_Cursor = open;
            else if (const size_t close = FindOnLine('}'); close != kStateScriptNone) m_Cursor = close;
            else return NextLine();
            return true;
        }
        case Identifier::kFound: break;
        }
        // The tables are asked in this order, so a name known as a render state is never taken as
        // a sampler or stage state. A name found in none of them falls through to the next line.
        if (const gfx::StateInfo* info = gfx::FindRenderState(m_Token)) {
            ReadRenderValue(info->number);
        } else if (const gfx::StateInfo* sampler = gfx::FindSamplerState(m_Token)) {
            ReadIndexedValue(sampler->number, true);
        } else if (const gfx::StateInfo* stage = gfx::FindTextureStageState(m_Token)) {
            ReadIndexedValue(stage->number, false);
        }
        // One statement is read per line; what follows the first on the same line is ignored.
        return NextLine();
    }

    // The value identifier after an "=" on the line (or, without one, the next identifier from
    // the cursor); the token stays as it was when there is none.
    void ReadValueIdentifier() {
        // Moving to the "=" first matters: the cursor still stands on the state's name, which
        // would otherwise be read again as the value.
        if (const size_t equals = FindOnLine('='); equals != kStateScriptNone) m_Cursor = equals;
        ReadIdentifier();
    }

    // The value of a keyword, integer or float state; nothing for a name or number it refuses.
    std::optional<uint32_t> Convert(const Rule& rule) const {
        switch (rule.form) {
        case Form::kKeyword: return Find(rule.keywords, m_Token);
        // A word without leading digits gives 0 and still makes a setting, unlike an unknown
        // keyword.
        case Form::kInteger: return static_cast<uint32_t>(LeadingInteger(m_Token));
        case Form::kFloat: {
            // A number beyond the float's range makes no setting rather than an infinity.
            const float value = static_cast<float>(LeadingNumber(m_Token));
            if (!std::isfinite(value)) return std::nullopt;
            // The device takes floats as raw words: 0.5 is passed as 0x3F000000.
            return gfx::FloatBits(value);
        }
        default: return std::nullopt;
        }
    }

    void ReadRenderValue(uint32_t state) {
        ReadValueIdentifier();
        const Rule rule = RenderRule(state);
        std::optional<uint32_t> value;
        if (rule.form == Form::kWrap) value = ReadWrap();
        else value = Convert(rule);
        // States with Form::kNone end here without a value, so their lines have no effect.
        if (value) m_Settings.push_back(std::make_unique<RenStateRender>(state, *value));
    }

    // Up to four names joined by "|"; a reading that finds no name after a "|" stops there.
    uint32_t ReadWrap() {
        // `named` tells whether a name was recognised. If none was, the last word is read as a
        // number, so both "U | V" and "3" give 3.
        uint32_t value = 0;
        bool named = false;
        std::string last = m_Token;
        for (int names = 1;; ++names) {
            if (auto bit = Find(kWrapNames, m_Token)) {
                value |= *bit;
                named = true;
            }
            last = m_Token;
            // The limit is checked after the fourth name has been added, so four names count and a
            // fifth is ignored.
            if (names == 4) break;
            const size_t bar = FindOnLine('|');
            if (bar == kStateScriptNone) break;
            m_Cursor = bar;
            if (ReadIdentifier() != Identifier::kFound) break;
        }
        return named ? value : static_cast<uint32_t>(LeadingInteger(last));
    }

    // Reads a line of the form NAME[index] = value. With "[2] = LINEAR" on a filter state, the
    // setting is for sampler 2 with value 2. A line without both brackets makes no setting.
    void ReadIndexedValue(uint32_t state, bool sampler) {
        const size_t open = FindOnLine('[');
        if (open == kStateScriptNone) return;
        const size_t close = FindOnLine(']', open);
        if (close == kStateScriptNone) return;
        const int32_t index = LeadingInteger(m_Text.substr(open + 1, close - open - 1));
        // Going on from the "]" keeps the index itself from being read as the value when the line
        // has no "=".
        m_Cursor = close;
        ReadValueIdentifier();
        // Samplers and stages the device does not have make no setting.
        const uint32_t limit = sampler ? gfx::kMaxSamplers : gfx::kMaxTextureStages;
        // Checked as signed first, because a negative index cast to unsigned would be a huge
        // number. Empty brackets read as index 0.
        if (index < 0 || static_cast<uint32_t>(index) >= limit) return;
        const auto slot = static_cast<uint32_t>(index);
        if (sampler) {
            if (auto value = Convert(SamplerRule(state)))
                m_Settings.push_back(std::make_unique<RenStateSampler>(slot, state, *value));
            return;
        }
        const Rule rule = StageRule(state);
        std::optional<uint32_t> value;
        if (rule.form == Form::kCoordinateIndex) value = ReadCoordinateIndex();
        else value = Convert(rule);
        if (value) m_Settings.push_back(std::make_unique<RenStateTextureStage>(slot, state, *value));
    }

    // A coordinate set, with a generation keyword after a "|".
    std::optional<uint32_t> ReadCoordinateIndex() {
        // Capped at 65535 so that the set number stays in the low 16 bits, below the Direct3D
        // generation flags. A fraction is cut off: 2.7 gives 2.
        const double number = std::min(LeadingNumber(m_Token), 65535.0);
        uint32_t value = std::isfinite(number) ? static_cast<uint32_t>(number) : 0;
        const size_t bar = FindOnLine('|');
        if (bar == kStateScriptNone) return value;
        m_Cursor = bar;
        // Once a "|" is there, a missing or unknown generation name drops the whole setting rather
        // than passing on the bare set number.
        if (ReadIdentifier() != Identifier::kFound) return std::nullopt;
        const auto generation = Find(kCoordinateGeneration, m_Token);
        if (!generation) return std::nullopt;
        return value | *generation;
    }

    std::string_view m_Text;
    // Must stay after m_Text, because members are initialised in the order of declaration.
    size_t m_End;
    std::vector<size_t> m_Returns;  // positions of every CR
    size_t m_Cursor = 0;
    // Brace of the header examined last; each FindHeader call that finds a brace replaces it.
    size_t m_HeaderBrace = 0;
    size_t m_PassOpen = 0;
    // First "}" at or after the start of the pass header; statements are read while the cursor is
    // before it.
    size_t m_PassClose = 0;
    // Last identifier read, upper-cased. It keeps its old content when a reading finds none.
    std::string m_Token;
    std::vector<std::unique_ptr<RenState>> m_Settings;
};

// ---- The registry ---------------------------------------------------------------------------------

struct ScriptRecord {
    std::string name;
    std::vector<RenState*>* parsed;
    RenStateBlock* block;
};

// A function-local static, made on first use, so blocks can be entered whatever the order in which
// other static objects are set up.
std::vector<ScriptRecord>& Registry() {
    static std::vector<ScriptRecord> records;
    return records;
}

}  // namespace

std::vector<std::unique_ptr<RenState>> ParseStateInformation::ParseText(std::string_view text) {
    return Reader(text).Run();
}

std::string ParseStateInformation::ScriptPath(const std::string& scriptName) {
    const std::string name = ProgramName(scriptName);
    // An empty path is the refusal: the constructor then reads nothing and leaves the block as it
    // is.
    if (name.empty() || !IsProgramNameInside(name)) return {};
    // Joined without a separator, so the folder's path has to end with one.
    return ShaderAsmFolderNode.GetFullPath() + name;
}

ParseStateInformation::ParseStateInformation(const std::string& scriptName, std::vector<RenState*>* parsed,
                                             RenStateBlock* block, bool enlist) {
    if (!block) return;
    // Entered before the file is looked for, so a script that is absent now is still tried at the
    // next reload.
    if (enlist) Registry().push_back({scriptName, parsed, block});
    const std::string path = ScriptPath(scriptName);
    if (path.empty()) return;
    FileManager& files = FileManager::Instance();
    if (!files.FileExists(path)) return;
    const std::unique_ptr<FileReader> file = files.OpenReader(path);
    if (!file) return;
    // Set once the file is open; a script without a single usable line counts as read as well.
    m_Read = true;
    std::vector<std::unique_ptr<RenState>> settings = ParseText(ProgramFileText(file->Data(), file->Size()));
    if (parsed) {
        // `parsed` is replaced while the block is appended to, so the two agree only if the block
        // was empty beforehand; ReloadStateScripts clears it for that reason.
        parsed->clear();
        // The plain pointers are taken before the owners move into the block. Moving a unique_ptr
        // leaves its object in place, so they stay valid until the block deletes its settings.
        for (const auto& setting : settings) parsed->push_back(setting.get());
    }
    for (auto& setting : settings) block->Add(std::move(setting));
    RenderDevice* device = RenderDevice::Existing();
    // Records only when a device exists; otherwise the block is recorded when the device objects
    // are made. After a reload the old recording is still there, so this call does nothing and the
    // new settings take effect after the next reset.
    if (device && device->GetDevice()) block->CreateDeviceBlock();
}

void ReloadStateScripts() {
    // A copy: reading cannot add records (enlist is off), but the loop must not care.
    const std::vector<ScriptRecord> records = Registry();
    for (const ScriptRecord& record : records) {
        // The list named the settings the block deletes now.
        if (record.parsed) record.parsed->clear();
        // Needed because reading only appends: without it each reload would add the script's
        // settings once more. If the file is gone by now, the list stays empty.
        record.block->Clear();
        ParseStateInformation(record.name, record.parsed, record.block, false);
    }
}

size_t StateScriptCount() { return Registry().size(); }

void ForgetStateScript(const RenStateBlock* block) {
    // Matches by address and does not touch the block, so it may run from the block's destructor.
    // For a block without a script it finds nothing.
    std::erase_if(Registry(), [block](const ScriptRecord& record) { return record.block == block; });
}

// The text rules of program files: the text ends at the first zero byte; the profile named next
// to an entry point, the program embedded under its tag and the name rules answer parts of the
// text they are given, and equal a model that scans character by character. The text's constant
// lines give a table within the stage's registers or a refusal; its include lines, expanded from
// files cut out of the same text, never open a file that is not closed again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/ProgramConstants.h"
#include "render/device/ShaderProgramText.h"

namespace {

// Where `part` first occurs in `text` at or after `from`, or npos: one character at a time.
size_t Find(std::string_view text, std::string_view part, size_t from) {
    if (part.size() > text.size()) return std::string_view::npos;
    for (size_t i = from; i + part.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < part.size() && text[i + k] == part[k]) ++k;
        if (k == part.size()) return i;
    }
    return std::string_view::npos;
}

// Include files of the text: "a.inc" is the text itself, "b.inc" its second half.
class TextIncludes final : public gfx::IncludeHandler {
public:
    explicit TextIncludes(std::string_view text) : m_Text(text) {}
    int Open(std::string_view, std::string_view name, std::string& resolved, const char*& data, size_t& size) override {
        std::string_view file;
        if (name == "a.inc") file = m_Text;
        else if (name == "b.inc") file = m_Text.substr(m_Text.size() / 2);
        else return 1;
        resolved = std::string(name);
        // Each file held on its own: an include opened while another is open must not move the
        // other's text (a short one lives inside its string, which a growing list would move).
        m_Open.push_back(std::make_unique<std::string>(file));
        data = m_Open.back()->data();
        size = m_Open.back()->size();
        ++open;
        return 0;
    }
    int Close(const char* data) override {
        for (auto it = m_Open.begin(); it != m_Open.end(); ++it)
            if ((*it)->data() == data) {
                m_Open.erase(it);
                ++closed;
                return 0;
            }
        return 1;
    }
    int open = 0, closed = 0;

private:
    std::string_view m_Text;
    std::vector<std::unique_ptr<std::string>> m_Open;
};

bool Within(std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string entry = input.ConsumeRandomLengthString(40);
    const std::string caller = input.ConsumeRandomLengthString(16);
    // The file in a block of exactly its size, so that a read past it is seen.
    const std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[file.size() ? file.size() : 1]);
    if (!file.empty()) std::memcpy(bytes.get(), file.data(), file.size());

    const std::string_view text = ProgramFileText(bytes.get(), file.size());
    size_t zero = 0;
    while (zero < file.size() && file[zero] != 0) ++zero;
    FUZZ_CHECK(text.data() == reinterpret_cast<const char*>(bytes.get()) && text.size() == zero);

    // The profile: the caller's, or the text between "#>" and "<#" after the entry point's
    // first occurrence, when both come before the first brace after it.
    const std::string_view profile = ProgramProfile(text, entry, caller);
    std::string_view expected = caller;
    const size_t at = Find(text, entry, 0);
    if (at != std::string_view::npos) {
        const size_t open = Find(text, "#>", at), close = Find(text, "<#", at), brace = Find(text, "{", at);
        if (open != std::string_view::npos && close != std::string_view::npos && brace != std::string_view::npos &&
            open < close && close < brace)
            expected = text.substr(open + 2, close - open - 2);
    }
    FUZZ_CHECK(profile == expected);
    FUZZ_CHECK(profile.data() == caller.data() || Within(profile, text));

    // The embedded program.
    const std::string_view embedded = EmbeddedProgramText(text, entry);
    std::string_view model;
    const size_t tag = Find(text, "PQASM(" + entry + ")", 0);
    if (tag != std::string_view::npos) {
        const size_t open = Find(text, "{", tag), close = Find(text, "}", tag);
        if (open != std::string_view::npos && close != std::string_view::npos && close > open)
            model = text.substr(open + 1, close - open - 1);
    }
    FUZZ_CHECK(embedded == model);
    FUZZ_CHECK(embedded.empty() || Within(embedded, text));

    // The name rules, on the entry point's text as a name.
    const std::string name = ProgramName(entry);
    size_t lead = 0;
    while (lead < entry.size() && entry[lead] == '\\') ++lead;
    FUZZ_CHECK(name == entry.substr(lead));
    bool climbs = false;
    std::string part;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            climbs = climbs || part == "..";
            part.clear();
        } else {
            part += name[i];
        }
    }
    FUZZ_CHECK(IsProgramNameInside(name) == !climbs);

    // Constant lines: a table within the stage's registers, each name once, or a refusal.
    for (gfx::ProgramStage stage : {gfx::ProgramStage::Vertex, gfx::ProgramStage::Pixel}) {
        gfx::ConstantTable table;
        std::string error;
        if (gfx::ParseConstantTable(text, stage, table, error)) {
            const uint32_t limit = stage == gfx::ProgramStage::Vertex ? 256u : 32u;
            for (const gfx::ProgramConstant& c : table.constants) {
                FUZZ_CHECK(c.count > 0 && c.reg < limit && c.count <= limit - c.reg);
                FUZZ_CHECK(table.Find(c.name) == &c);
            }
        } else {
            FUZZ_CHECK(!error.empty() && table.constants.empty());
        }
    }
    // Includes: whatever happens, every file opened is closed; a success has no include left.
    TextIncludes includes(text);
    std::string expanded, error;
    const bool ok = gfx::ExpandIncludes(text, "main.vsh", includes, expanded, error);
    FUZZ_CHECK(includes.open == includes.closed);
    FUZZ_CHECK(includes.open <= 1 << 10);
    FUZZ_CHECK(ok || !error.empty());
    return 0;
}

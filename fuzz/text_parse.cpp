// The text object format, parse only: a refused text leaves no declarations, the trailing zero
// bytes of a data block change nothing, and the variables made of the declarations write a text
// that parses again and, once written again, keeps its form.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "core/PQVariable.h"
#include "core/TextObjectReader.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Parsed {
    bool ok = false;
    std::string written;  // the declarations' variables written back, one after another
    size_t count = 0;
};

Parsed Parse(std::string_view text) {
    ScriptContext context;
    context.m_SourceName = "fuzz";
    context.m_Text = text;
    Parsed parsed;
    parsed.ok = ParseScript(context);
    if (!parsed.ok) {
        FUZZ_CHECK(context.m_Declarations.empty());
        return parsed;
    }
    parsed.count = context.m_Declarations.size();
    std::ostringstream out;
    for (const auto& decl : context.m_Declarations) {
        FUZZ_CHECK(decl != nullptr);
        PQVariable* variable = decl->MakeVariable();
        if (!variable) continue;
        variable->WriteText(out, 0);
        delete variable;
    }
    parsed.written = out.str();
    return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Parsed first = Parse(text);

    // As the file layer hands it on: the same text followed by four zero bytes.
    const std::string block = text + std::string(4, '\0');
    const Parsed again = Parse(block);
    FUZZ_CHECK(again.ok == first.ok);
    FUZZ_CHECK(again.count == first.count);
    FUZZ_CHECK(again.written == first.written);
    if (!first.ok) return 0;

    // What is written parses again. The first writing may normalise (a block whose members
    // write nothing reads back as an empty value), and the reader keeps a block's members in
    // reverse order, so from the first rewrite on the text repeats every second round.
    const Parsed second = Parse(first.written);
    FUZZ_CHECK(second.ok);
    const Parsed third = Parse(second.written);
    FUZZ_CHECK(third.ok);
    const Parsed fourth = Parse(third.written);
    FUZZ_CHECK(fourth.ok);
    if (getenv("FUZZ_VERBOSE"))
        fprintf(stderr, "first:\n%s\nsecond:\n%s\nthird:\n%s\nfourth:\n%s\n",
                first.written.c_str(), second.written.c_str(), third.written.c_str(),
                fourth.written.c_str());
    FUZZ_CHECK(fourth.written == second.written);
    FUZZ_CHECK(third.written.size() == second.written.size());
    return 0;
}

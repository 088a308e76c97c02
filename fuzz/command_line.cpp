// The command line and the console's typed lines: words, options and their values.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CommandLine.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool IsWordByte(unsigned char c) {
    return c >= 33 && c <= 126;
}

// The words as the format describes them, worked out independently of the parser.
std::vector<std::string> ExpectedWords(const std::string& text) {
    std::vector<std::string> words;
    if (text.empty()) return words;
    size_t at = 0;
    while (words.size() < size_t(CommandLine::kMaxWords)) {
        std::string word;
        while (at < text.size() && IsWordByte(text[at])) word.push_back(text[at++]);
        if (word.size() > size_t(CommandLine::kWordSize - 1))
            word.resize(CommandLine::kWordSize - 1);
        words.push_back(word);
        while (at < text.size() && !IsWordByte(text[at])) ++at;
        if (at == text.size()) break;
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parser takes a zero-terminated text: it ends at the first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    auto line = std::make_unique<CommandLine>();
    line->Parse(text.c_str());
    line->BuildOptionMap();

    const std::vector<std::string> expected = ExpectedWords(text);
    FUZZ_CHECK(line->GetWordCount() == int(expected.size()));
    for (int i = 0; i < line->GetWordCount(); ++i) FUZZ_CHECK(line->GetWord(i) == expected[i]);

    // Every option word is an option; each of its values is a word that is not an option.
    for (int i = 0; i < line->GetWordCount(); ++i) {
        const char* word = line->GetWord(i);
        if (!IsOptionWord(word)) continue;
        FUZZ_CHECK(line->HasOption(word));
        const int count = line->GetOptionValueCount(word);
        FUZZ_CHECK(count >= 0 && count < line->GetWordCount());
        for (int v = 0; v < count; ++v) {
            const std::string value = line->GetOptionValue(word, v, "\x01");
            FUZZ_CHECK(value != "\x01" && !IsOptionWord(value.c_str()));
        }
        FUZZ_CHECK(line->GetOptionValue(word, count, "\x01") == "\x01");
        FUZZ_CHECK(line->GetOptionValue(word, -1, "\x01") == "\x01");
    }
    FUZZ_CHECK(line->GetOptionValueCount("") == -1 || line->GetWordCount() > 0);

    // Parsing again gives the same words: nothing of the last line is left over.
    line->Parse(text.c_str());
    FUZZ_CHECK(line->GetWordCount() == int(expected.size()));
    return 0;
}

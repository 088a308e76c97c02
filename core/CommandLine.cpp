/*
 * Splits a command line into a fixed table of words and groups them into options with values.
 * Parse or SetWords fills the table, BuildOptionMap derives the map from it, and the queries read
 * only that map, so it must be rebuilt after the words change.
 */
#include "core/CommandLine.h"

#include <algorithm>

// A digit after the dash marks a negative number: "-5" is a value and "-w" an option, while a lone
// "-" is a value too.
bool IsOptionWord(const char* word) {
    if (!word || word[0] != '-' || word[1] == '\0') return false;
    return !(word[1] >= '0' && word[1] <= '9');
}

namespace {
bool IsWordChar(unsigned char c) {
    return c >= 33 && c <= 126;
}
}  // namespace

void CommandLine::Parse(const char* text) {
    m_WordCount = 0;
    if (!text || *text == '\0') return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (m_WordCount < kMaxWords) {
        // A line that starts with a separator yields an empty first word; it is never an
        // option and never a value that a query can see.
        char* word = m_Words[m_WordCount].data();
        int length = 0;
        while (*p && IsWordChar(*p)) {
            // Characters past the size limit are dropped but still consumed, so a long word is
            // cut, not split in two.
            if (length < kWordSize - 1) word[length++] = static_cast<char>(*p);
            ++p;
        }
        word[length] = '\0';
        ++m_WordCount;
        while (*p && !IsWordChar(*p)) ++p;
        // Without this, trailing separators would add an empty last word.
        if (!*p) break;
    }
}

void CommandLine::SetWords(const std::vector<std::string>& words) {
    m_WordCount = 0;
    for (const std::string& given : words) {
        if (m_WordCount == kMaxWords) break;
        char* word = m_Words[m_WordCount++].data();
        const size_t length = std::min(given.size(), size_t{kWordSize - 1});
        std::copy_n(given.data(), length, word);
        word[length] = '\0';
    }
}

void CommandLine::BuildOptionMap() {
    m_Options.clear();
    std::string current;
    for (int i = 0; i < m_WordCount; ++i) {
        const char* word = m_Words[i].data();
        if (IsOptionWord(word)) {
            current = word;
            std::vector<std::string> values;
            if (i + 1 < m_WordCount && !IsOptionWord(m_Words[i + 1].data())) {
                values.emplace_back(m_Words[i + 1].data());
                ++i;  // the first value is consumed, even when the option repeats
            }
            m_Options.emplace(current, std::move(values));  // a repeat keeps the first entry
        } else {
            // With "-a 1 -a 2 3" the 2 goes with the ignored repeat and the 3 joins the first
            // entry, giving 1 and 3. A word before the first option finds no entry and is dropped.
            auto it = m_Options.find(current);
            if (it != m_Options.end()) it->second.emplace_back(word);
        }
    }
}

bool CommandLine::HasOption(const std::string& name) const {
    return m_Options.count(name) != 0;
}

std::string CommandLine::GetOptionValue(const std::string& name, int index,
                                        const std::string& defaultValue) const {
    auto it = m_Options.find(name);
    if (it == m_Options.end() || index < 0 || static_cast<size_t>(index) >= it->second.size())
        return defaultValue;
    return it->second[static_cast<size_t>(index)];
}

int CommandLine::GetOptionValueCount(const std::string& name) const {
    auto it = m_Options.find(name);
    // -1 means the option is absent, 0 that it was given without values.
    return it == m_Options.end() ? -1 : static_cast<int>(it->second.size());
}

// Splits a line of text into words and gathers the words into options with their values.
// Used for the program's own command line and for each line typed into the console.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

// A word of at least two characters that starts with '-' and whose second character is not a
// decimal digit: "-l" and "-!" are options, "-" and "-5" are values. False for no word.
bool IsOptionWord(const char* word);

class CommandLine {
public:
    static constexpr int kMaxWords = 256;
    static constexpr int kWordSize = 256;  // 255 characters and the terminator

    // Splits the text into words (bytes 33 to 126 are word characters, every other byte
    // separates). Words past the 256th are dropped and a word longer than 255 characters is
    // cut. The option map is left alone: call BuildOptionMap afterwards.
    void Parse(const char* text);
    // Takes words already split, as a program's arguments come from the shell: each is one word
    // whatever bytes it holds (blanks and bytes past 126 included), cut and counted as Parse
    // cuts and counts. The option map is left alone.
    void SetWords(const std::vector<std::string>& words);
    void BuildOptionMap();

    // Option names are the whole word, dash included, and are case-sensitive.
    bool HasOption(const std::string& name) const;
    std::string GetOptionValue(const std::string& name, int index,
                               const std::string& defaultValue) const;
    // -1 when the option is absent, else the number of its values.
    int GetOptionValueCount(const std::string& name) const;

    int GetWordCount() const { return m_WordCount; }
    const char* GetWord(int i) const { return m_Words[i].data(); }

private:
    std::map<std::string, std::vector<std::string>> m_Options;
    std::array<std::array<char, kWordSize>, kMaxWords> m_Words{};
    int m_WordCount = 0;
};

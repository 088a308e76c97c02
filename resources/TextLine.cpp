/*
 * Each public constructor first sets colours and time through the protected one, which leaves the
 * text absent, and then stores its own copy of the text.
 */
#include "resources/TextLine.h"

#include "resources/ResourceStringTable.h"

TextLine::TextLine(float c0, float c1, float c2, float c3, double displayTime)
    : m_Colour{c0, c1, c2, c3}, m_DisplayTime(displayTime) {}

TextLine::TextLine(const wchar_t* text, float c0, float c1, float c2, float c3, double displayTime)
    : TextLine(c0, c1, c2, c3, displayTime) {
    SetText(text);
}

TextLine::TextLine(const std::wstring& text, float c0, float c1, float c2, float c3,
                   double displayTime)
    : TextLine(c0, c1, c2, c3, displayTime) {
    m_Text = text;
}

TextLine::TextLine(const ResourcePtr<ResourceStringTable>& entry, float c0, float c1, float c2,
                   float c3, double displayTime)
    : TextLine(c0, c1, c2, c3, displayTime) {
    // Without a table this points into a buffer that the next such call overwrites, so SetText
    // copies it at once.
    const wchar_t* text = entry.GetText();
    SetText(text ? text : L"Invalid String Table entry");
}

void TextLine::SetText(const wchar_t* text) {
    // Only null clears the text; L"" is stored and still counts as having text.
    if (text) {
        m_Text = std::wstring(text);
    } else {
        m_Text.reset();
    }
}

TextLine& TextLine::Append(const TextLine& other) {
    if (!m_Text && !other.m_Text) return *this;
    // Joining in a copy keeps a line appended to itself intact: "ab" gives "abab".
    std::wstring joined = m_Text.value_or(std::wstring());
    if (other.m_Text) joined += *other.m_Text;
    m_Text = std::move(joined);
    return *this;
}

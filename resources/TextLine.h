// A coloured line of text for the HUD messages, subtitles and text boxes: its own copy of a wide
// text (or no text at all), four colour components on a 0 to 255 scale in the order the text's
// display takes them, and how long it is shown.
#pragma once

#include <optional>
#include <string>

#include "resources/ResourcePtr.h"

class TextLine {
public:
    static constexpr double kDefaultDisplayTime = 10.0;  // seconds

    // No text (null) gives a line without text.
    TextLine(const wchar_t* text, float c0, float c1, float c2, float c3,
             double displayTime = kDefaultDisplayTime);
    TextLine(const std::wstring& text, float c0, float c1, float c2, float c3,
             double displayTime = kDefaultDisplayTime);
    // The text of a string-table entry (resources/ResourceStringTable.h): the table's text,
    // its missing-entry text or the bracketed key; "Invalid String Table entry" should the
    // reference give none.
    TextLine(const ResourcePtr<ResourceStringTable>& entry, float c0, float c1, float c2, float c3,
             double displayTime = kDefaultDisplayTime);

    // The text, or null when the line has none. Valid until the line changes.
    const wchar_t* GetText() const { return m_Text ? m_Text->c_str() : nullptr; }
    bool HasText() const { return m_Text.has_value(); }
    // Appends the other line's text (a subtitle: the speaker's name, then the spoken line);
    // colours and time stay this line's. A line without text counts as an empty text here, and
    // two lines without text leave this one without.
    TextLine& Append(const TextLine& other);

    float GetColour(int component) const { return m_Colour[component & 3]; }
    double GetDisplayTime() const { return m_DisplayTime; }

protected:
    // For the constructors that find their text elsewhere (a string table).
    TextLine(float c0, float c1, float c2, float c3, double displayTime);
    void SetText(const wchar_t* text);

private:
    std::optional<std::wstring> m_Text;
    float m_Colour[4];
    double m_DisplayTime;
};

// Text boxes: a short list of coloured lines inside a rectangle of the 1024 x 768 screen, as the
// HUD's message, subtitle and user-information boxes and the menus' static text show them. Text
// reaches a box as a TextLine (a text with a colour on a 0 to 255 scale and a display time); the
// box wraps it at blanks into lines that fit its width, shows them one under the other (or
// stacked up from its bottom edge), lets each line live for its display time, fades it out over
// a quarter of a second and removes it.
//
//   TextBoxMessages, TextBoxSubtitles  lines age and fade (the same behaviour under two names)
//   TextBoxUserInfo                    keeps only its latest text, drawn centred
//   TextBoxStatic                      lines never age; those pushed above a bottom-up box's top
//                                      edge go at once
//
// The owner calls Update with the frame's seconds and then Draw, every frame. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class HudTextElement;
class RenFont;
class TextLine;

// One line of a box: its drawable text (none for a line made without text, which is neither
// laid out nor drawn and goes at the first ageing), the colour it was made with and its age.
class TextBoxLine {
public:
    static constexpr float kFadeRate = 4.0f;  // alpha (0 to 1) lost per second once spent
    // The element's scale and flags until the box lays the line out.
    static constexpr float kMadeScale = 2.0f;
    static constexpr uint32_t kMadeFlags = 0x52;  // shadowed, centred on x and y

    // Without a text (null) no element is made. The colour is on a 0 to 255 scale.
    TextBoxLine(const wchar_t* text, float r, float g, float b, float a, float lifetime);
    ~TextBoxLine();
    TextBoxLine(const TextBoxLine&) = delete;
    TextBoxLine& operator=(const TextBoxLine&) = delete;

    // One update's ageing; false when the line is to go: it has no element, or its lifetime is
    // spent and its alpha had reached 0. A permanent line always stays.
    bool Age(float seconds);

    bool HasText() const { return m_HasText; }
    HudTextElement* GetElement() const { return m_Element.get(); }

    float lifetime;  // seconds left before the fade starts
    float red, green, blue, alpha;
    float fadeRate = kFadeRate;
    bool permanent = false;

private:
    std::unique_ptr<HudTextElement> m_Element;
    bool m_HasText;
};

class TextBox {
public:
    // Font flags of the layout: shadowed and centred vertically on the line's y, hanging from x
    // at its left end or its right end.
    static constexpr uint32_t kLeftFlags = 0x51;
    static constexpr uint32_t kRightFlags = 0x54;
    // The flags text is measured with while wrapping.
    static constexpr uint32_t kMeasureFlags = 0x09;

    // The rectangle in screen units; the font is the owner's and must outlive the box (a box
    // without one draws nothing and never wraps).
    TextBox(int32_t left, int32_t top, int32_t right, int32_t bottom, RenFont* font, float scale);
    virtual ~TextBox();
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    // The text's lines (AddText), then Update with 0 seconds.
    virtual void AddLine(const TextLine& text);
    // Ages or lays out the lines.
    virtual void Update(float seconds) = 0;
    // The lines of a visible box, in one batch of the font.
    virtual void Draw();
    virtual void Hook() {}
    // Deletes every line.
    virtual void Clear();
    // Sets the permanent flag of the lines present; lines added later still age.
    virtual void SetLinesPermanent(bool permanent);

    void SetRect(int32_t l, int32_t t, int32_t r, int32_t b);
    // Wraps the text into lines no wider than the box and appends them. A text that fits stays
    // one line, unchanged (runs of blanks and '#' included). Otherwise it is split into words
    // at blanks (U+0020 only; a run of them is one separator), each line ending with one blank;
    // a word beginning with '#' ends the line and adds a line of one blank, and is dropped; a
    // word too wide for a line of its own still gets one (after an empty line when it is the
    // text's first).
    void AddText(const TextLine& text);

    using LineList = std::list<std::unique_ptr<TextBoxLine>>;
    const LineList& GetLines() const { return lines; }
    // The y of the first line laid out, and one line's height.
    float FirstLineY() const;
    float LineStep() const;

    int32_t left, top, right, bottom;
    bool visible = true;
    RenFont* font;
    float scale;
    bool bottomUp = false;
    bool rightAligned = false;

protected:
    // Ages every line in list order, deleting those that go.
    void AgeLines(float seconds);
    // The draw of every box: lines with text from FirstLineY down at x with the flags; in a
    // bottom-up box a line above the top edge has its lifetime spent, to fade from the next
    // update.
    void DrawLines(float x, uint32_t flags);
    // The width of the text measured at the box's scale.
    float MeasureWidth(const std::wstring& text) const;
    void AppendLine(const wchar_t* text, const TextLine& from);

    LineList lines;  // oldest first
};

class TextBoxMessages : public TextBox {
public:
    using TextBox::TextBox;
    void Update(float seconds) override { AgeLines(seconds); }
};

class TextBoxSubtitles : public TextBox {
public:
    using TextBox::TextBox;
    void Update(float seconds) override { AgeLines(seconds); }
};

class TextBoxUserInfo : public TextBox {
public:
    using TextBox::TextBox;
    // Only the latest text: the box is cleared first.
    void AddLine(const TextLine& text) override;
    void Update(float seconds) override { AgeLines(seconds); }
    // Centred on the box's middle (its right edge when right-aligned), flags 0x52.
    void Draw() override;
};

class TextBoxStatic : public TextBox {
public:
    using TextBox::TextBox;
    // The layout only; no line ages. In a bottom-up box a line that would stand above the top
    // edge is deleted at once.
    void Update(float seconds) override;
};

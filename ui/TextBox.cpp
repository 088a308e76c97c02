/*
 * Wraps text records into lines that fit a rectangle, ages and fades those lines, and draws them
 * with the box's font. AddText splits a record by measured width, and AppendLine gives each piece
 * its own colour and lifetime. Positions are worked out later from the current list, so lines move
 * as others come and go, but keep their breaks when the rectangle changes.
 */
#include "ui/TextBox.h"

#include "render/screen/RenFont.h"
#include "render/screen/TextElement.h"
#include "resources/TextLine.h"

// ---- Lines ---------------------------------------------------------------------------------

TextBoxLine::TextBoxLine(const wchar_t* text, float r, float g, float b, float a, float life)
    : lifetime(life), red(r), green(g), blue(b), alpha(a), m_HasText(text != nullptr) {
    if (!text) return;
    m_Element = std::make_unique<HudTextElement>();
    m_Element->Init(text, 0.0f, 0.0f, 0.0f, r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f, kMadeScale,
                    kMadeFlags);
    m_Element->SetShown(true);
}

TextBoxLine::~TextBoxLine() = default;

// Returns false once the line can be removed. The lifetime runs out first, then alpha falls by
// fadeRate per second: from 1 at a rate of 0.5, a half-second step leaves 0.75. The step that
// brings alpha to 0 still returns true, so removal comes one call later.
bool TextBoxLine::Age(float seconds) {
    if (!m_Element) return false;
    // Tested before the subtraction, so a permanent line keeps its remaining lifetime for when the
    // flag is cleared.
    if (permanent) return true;
    lifetime -= seconds;
    if (lifetime > 0.0f) return true;
    if (m_Element->alpha <= 0.0f) return false;
    const float faded = m_Element->alpha - seconds * fadeRate;
    m_Element->alpha = faded > 0.0f ? faded : 0.0f;
    return true;
}

// ---- The box -------------------------------------------------------------------------------

TextBox::TextBox(int32_t l, int32_t t, int32_t r, int32_t b, RenFont* f, float s)
    : left(l), top(t), right(r), bottom(b), font(f), scale(s) {}

TextBox::~TextBox() { TextBox::Clear(); }

// Leaves the box visible even if it was hidden before the call.
void TextBox::SetRect(int32_t l, int32_t t, int32_t r, int32_t b) {
    visible = false;
    left = l;
    top = t;
    right = r;
    bottom = b;
    visible = true;
}

void TextBox::AddLine(const TextLine& text) {
    AddText(text);
    Update(0.0f);
}

void TextBox::Clear() { lines.clear(); }

void TextBox::SetLinesPermanent(bool permanent) {
    for (auto& line : lines) line->permanent = permanent;
}

float TextBox::MeasureWidth(const std::wstring& text) const {
    return font ? font->MeasureString(text, 0.0f, 0.0f, scale, kMeasureFlags).right : 0.0f;
}

void TextBox::AppendLine(const wchar_t* text, const TextLine& from) {
    lines.push_back(std::make_unique<TextBoxLine>(text, from.GetColour(0), from.GetColour(1), from.GetColour(2),
                                                  from.GetColour(3), static_cast<float>(from.GetDisplayTime())));
}

void TextBox::AddText(const TextLine& text) {
    const wchar_t* whole = text.GetText();
    const auto boxWidth = static_cast<float>(right - left);
    // A record without text still takes its place in the list, as a line that is never drawn.
    if (!whole || MeasureWidth(whole) <= boxWidth) {
        AppendLine(whole, text);
        return;
    }

    const std::wstring copy(whole);
    std::wstring current, trial;
    size_t at = 0;
    while (at < copy.size()) {
        if (copy[at] == L' ') {
            ++at;
            continue;
        }
        const size_t end = copy.find(L' ', at);
        const std::wstring word = copy.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        at = end == std::wstring::npos ? copy.size() : end;
        if (word[0] == L'#') {
            // A paragraph break: the line so far (even an empty one), then a blank line.
            AppendLine(current.c_str(), text);
            current.clear();
            trial.clear();
            AppendLine(L" ", text);
            continue;
        }
        // trial runs one word ahead of current, which takes the word only if the line still fits,
        // trailing space included. With room for "aa bb " but not "aa bb cc ", the box gets "aa bb
        // " and the next line starts as "cc ".
        trial += word;
        trial += L' ';
        if (MeasureWidth(trial) <= boxWidth) {
            current += word;
            current += L' ';
        } else {
            AppendLine(current.c_str(), text);
            current = word + L' ';
            trial = current;
        }
    }
    if (!current.empty()) AppendLine(current.c_str(), text);
}

void TextBox::AgeLines(float seconds) {
    for (auto it = lines.begin(); it != lines.end();) {
        if ((*it)->Age(seconds))
            ++it;
        else
            it = lines.erase(it);
    }
}

float TextBox::LineStep() const { return font ? scale * font->GetLineHeight() : 0.0f; }

// When bottomUp is set, the start rises one step per line in the list: with bottom 160, a step of
// 20 and 4 lines it is 80, which is above a top of 100.
float TextBox::FirstLineY() const {
    if (!bottomUp) return static_cast<float>(top);
    return static_cast<float>(bottom) - static_cast<float>(lines.size()) * LineStep();
}

// Overflow only cuts a line's lifetime here: the line is still drawn now and fades through Age,
// while a permanent one stays.
void TextBox::DrawLines(float x, uint32_t flags) {
    if (lines.empty() || !visible || !font) return;
    const float step = LineStep();
    float y = FirstLineY();
    Set2DRenderState();
    font->BeginBatch();
    for (auto& line : lines) {
        HudTextElement* element = line->GetElement();
        if (!line->HasText() || !element) continue;
        // Pushed above the top: it starts fading at the next update.
        if (bottomUp && static_cast<float>(top) > y) line->lifetime = 0.0f;
        element->SetPosition(x, y, 0.0f);
        element->scale = scale;
        element->flags = flags;
        font->DrawTextRecord(*element);
        y += step;
    }
    font->EndBatch();
    Reset2DRenderState();
}

void TextBox::Draw() {
    DrawLines(static_cast<float>(rightAligned ? right : left), rightAligned ? kRightFlags : kLeftFlags);
}

// ---- The kinds -----------------------------------------------------------------------------

void TextBoxUserInfo::AddLine(const TextLine& text) {
    // The box holds only the latest record, though wrapping may turn it into several lines.
    Clear();
    TextBox::AddLine(text);
}

void TextBoxUserInfo::Draw() {
    // The middle in whole units, as the rectangle is.
    DrawLines(static_cast<float>(rightAligned ? right : (left + right) / 2), TextBoxLine::kMadeFlags);
}

// The elapsed time is ignored, so lines here neither count down nor fade.
void TextBoxStatic::Update(float) {
    const float step = LineStep();
    const float x = static_cast<float>(rightAligned ? right : left);
    const uint32_t flags = rightAligned ? kRightFlags : kLeftFlags;
    float y = FirstLineY();
    for (auto it = lines.begin(); it != lines.end();) {
        HudTextElement* element = (*it)->GetElement();
        if (!(*it)->HasText() || !element) {
            ++it;
            continue;
        }
        if (bottomUp && static_cast<float>(top) > y) {
            // Overflowed the top: gone at once, and the rest laid out again from the new count.
            it = lines.erase(it);
            // With a positive step y only grows down the list, so lines are dropped from the front
            // before one is placed. With top 100, bottom 160, a step of 20 and 5 lines, those at
            // 60 and 80 go and the third lands at 100.
            y = FirstLineY();
            continue;
        }
        element->SetPosition(x, y, 0.0f);
        element->scale = scale;
        element->flags = flags;
        y += step;
        ++it;
    }
}

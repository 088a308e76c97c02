/*
 * Sets and formats the values of a text line and passes a HUD line that is shown to the font,
 * which does the drawing.
 */
#include "render/screen/TextElement.h"

#include <sstream>

#include "render/screen/RenFont.h"

void TextElement::Init(const std::wstring& value, float px, float py, float pz, float r, float g, float b, float a,
                       float size, uint32_t styleFlags) {
    text = value;
    SetPosition(px, py, pz);
    SetColour(r, g, b, a);
    scale = size;
    flags = styleFlags;
    cachedNumber = kNoNumber;
    numberValid = false;
}

void TextElement::SetNumber(int32_t value) {
    // The flag is tested as well because kNoNumber is itself a possible number: SetNumber(-9999)
    // right after Init still has to format.
    if (numberValid && value == cachedNumber) return;
    cachedNumber = value;
    numberValid = true;
    std::wostringstream out;
    out << value;
    text = out.str();
    ++m_Formats;
}

HudTextElement::HudTextElement() {
    red = green = blue = alpha = 0.0f;
    scale = 0.0f;
    fixedAdvance = 0.0f;
}

int HudTextElement::Draw(RenFont& font) {
    if (!IsShown()) return 0;
    font.DrawTextRecord(*this);
    return 1;
}

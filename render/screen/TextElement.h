// One line of text in the virtual screen, kept by its owner (a widget, a screen, a HUD item) and
// measured and drawn by a RenFont: the wide text, position, colour, scale, alignment and style
// flags (RenFont's flag bits). Numbers go through SetNumber, which formats only when the value
// changes, so counters cost nothing on frames where they stay the same.
#pragma once

#include <cstdint>
#include <string>

class RenFont;

class TextElement {
public:
    // The value of cachedNumber meaning that no number is shown.
    static constexpr int32_t kNoNumber = -9999;

    // Empty, at 0, opaque white, scale 1, flags 0, fixed advance 20.
    TextElement() = default;
    virtual ~TextElement() = default;
    TextElement(const TextElement&) = default;
    TextElement& operator=(const TextElement&) = default;

    void SetText(const std::wstring& value) {
        text = value;
        cachedNumber = kNoNumber;
        numberValid = false;
    }
    void SetPosition(float px, float py, float pz) {
        x = px;
        y = py;
        z = pz;
    }
    void SetColour(float r, float g, float b, float a) {
        red = r;
        green = g;
        blue = b;
        alpha = a;
    }
    // Everything but fixedAdvance and masked.
    void Init(const std::wstring& value, float px, float py, float pz, float r, float g, float b, float a,
              float size, uint32_t styleFlags);
    // Shows the value as a decimal integer; nothing happens when it shows already.
    void SetNumber(int32_t value);
    // How many times SetNumber formatted (a test and profiling aid).
    uint32_t GetFormatCount() const { return m_Formats; }

    std::wstring text;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
    float scale = 1.0f;
    uint32_t flags = 0;
    float fixedAdvance = 20.0f;
    int32_t cachedNumber = 0;
    bool numberValid = false;
    // Measured and drawn as one mask character per character (password entry).
    bool masked = false;

private:
    uint32_t m_Formats = 0;
};

// A HUD text: a shown flag and its owner; every TextElement value starts at zero until the HUD
// gives it values with Init.
class HudTextElement : public TextElement {
public:
    HudTextElement();

    void SetShown(bool shown) { shownFlags = shown ? shownFlags | 1u : shownFlags & ~1u; }
    void SetShownBits(uint32_t bits) { shownFlags |= bits; }
    void ClearShownBits(uint32_t bits) { shownFlags &= ~bits; }
    bool IsShown() const { return (shownFlags & 1u) != 0; }
    // The HUD calls it every frame; nothing to do yet.
    int Update() { return 0; }
    // Draws through the font when shown: 1, else 0 and nothing drawn.
    int Draw(RenFont& font);

    uint32_t shownFlags = 1;
    void* owner = nullptr;
};

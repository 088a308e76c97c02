// The menus' simple widgets, which the framework itself builds (the screens' furniture, the
// version line, the dialogs, the backdrop and the movie player): a line of text
// (UIWidgetStaticText), a line of text that can be chosen and leads to a screen
// (UIWidgetTextButton), a block of wrapped lines (UIWidgetTextBox) and a picture
// (UIWidgetTexturedQuad). Only the button reacts to the pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/screen/TextElement.h"
#include "resources/ResourcePtr.h"
#include "ui/UIWidget.h"

class RenFont;
class ResourceStringTable;
class TextBoxStatic;
class UIQuad;

// One line of text, fading in from transparent white.
class UIWidgetStaticText : public UIWidget {
public:
    UIWidgetStaticText(int32_t id, const std::wstring& value, uint32_t textFlags);

    void SetText(const std::wstring& value) { text.SetText(value); }
    bool FadeIn() override;
    bool FadeOut() override;
    // The chosen font's measure of the text where it stands.
    void GetBounds(FloatRect& bounds) const override;
    void Draw() override;

    TextElement text;
    // Drawn and measured with the first font of the interface, not the second.
    bool firstFont = false;
};

// A line of text in the first font; select over it (Return or a left click, the pointer on the
// text) activates it for that frame, with the beep.
class UIWidgetTextButton : public UIWidget {
public:
    UIWidgetTextButton(int32_t id, const std::wstring& value, uint32_t textFlags);

    int32_t Update() override;
    // The label's colour follows: disabled, else highlighted, else normal.
    void SetHighlighted(bool on) override;
    // The label's colour becomes its resting one for the disabled state, its alpha rising to
    // 1 (0.5 disabled).
    bool FadeIn() override;
    bool FadeOut() override;
    void GetBounds(FloatRect& bounds) const override;
    void Draw() override;

    // Shown on the screen's help line while the button is highlighted; empty: none.
    std::wstring tooltip;
    TextElement label;
};

// Wrapped lines that stay (a static text box, drawn in the second font); it shows and vanishes
// without fading.
class UIWidgetTextBox : public UIWidget {
public:
    // The rectangle in interface units; the font must outlive the widget.
    UIWidgetTextBox(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom, RenFont* font, float scale);
    ~UIWidgetTextBox() override;

    // The entry's text in the colour (0 to 255 each), wrapped into the box.
    void AddText(const ResourcePtr<ResourceStringTable>& entry, float red, float green, float blue, float alpha,
                 double seconds);
    // A text of its own, in opaque white (the manager's message lines).
    void AddLine(const std::wstring& value);
    // Lays the lines out from the box's top down.
    int32_t Update() override;
    void Draw() override;
    const TextBoxStatic& GetBox() const { return *m_Box; }

private:
    std::unique_ptr<TextBoxStatic> m_Box;
};

// A picture: one quad, created without a texture, which its user configures directly.
class UIWidgetTexturedQuad : public UIWidget {
public:
    explicit UIWidgetTexturedQuad(int32_t id);
    ~UIWidgetTexturedQuad() override;

    void Draw() override;
    UIQuad& GetQuad() { return *m_Quad; }
    const UIQuad& GetQuad() const { return *m_Quad; }

private:
    std::unique_ptr<UIQuad> m_Quad;
};

// The library's controls: windows of the platform's own control classes, each made from its
// class record with a fixed style and the parent's next child identifier, plus two editors
// built from them, one for an ARGB colour and one for a transform matrix. Controls keep the
// platform's procedures; their notifications reach their parent as command messages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/window/Window.h"
#include "platform/window/NativeGdi.h"

class GroupBox : public Window {
public:
    GroupBox(Window* parent, const plat::WinRect& rect, const std::string& title);
};

class PushButton : public Window {
public:
    PushButton(Window* parent, const plat::WinRect& rect, const std::string& title);
};

class RadioButton : public Window {
public:
    RadioButton(Window* parent, const plat::WinRect& rect, const std::string& title, bool checked);
};

class CheckBox : public Window {
public:
    CheckBox(Window* parent, const plat::WinRect& rect, const std::string& title, bool checked);
    bool IsChecked();
};

// A check box of three states: 0, 1 or 2 (indeterminate).
class CheckBoxEx : public Window {
public:
    CheckBoxEx(Window* parent, const plat::WinRect& rect, const std::string& title, int32_t state);
};

class StaticText : public Window {
public:
    StaticText(Window* parent, const plat::WinRect& rect, const std::string& text, uint32_t extraStyle);
    StaticText(plat::WindowHandle existing, Window* parent);
};

class StaticPicture : public Window {
public:
    StaticPicture(Window* parent, const plat::WinRect& rect, uint32_t extraStyle);
};

class EditBox : public Window {
public:
    EditBox(Window* parent, const plat::WinRect& rect, const std::string& text, bool editable);
};

// Takes digits only when typed into.
class EditBoxInteger : public Window {
public:
    EditBoxInteger(Window* parent, const plat::WinRect& rect, const std::string& text);
};

class ListBox : public Window {
public:
    ListBox(Window* parent, const plat::WinRect& rect, const std::string& title);
};

// A horizontal slider.
class Slider : public Window {
public:
    Slider(Window* parent, const plat::WinRect& rect);
    void SetRange(int32_t low, int32_t high);
    void SetPosition(int32_t position);  // kept within the range
    int32_t GetPosition();
};

class ComboBox : public Window {
public:
    // The items in order; a non-empty text selects the first item equal to it, letter case
    // ignored, and none when no item is.
    ComboBox(Window* parent, const plat::WinRect& rect, const std::string& text,
             const std::vector<std::string>& items, uint32_t extraStyle);
    int32_t GetSelection();  // -1: none
    void SetSelection(int32_t index);
};

// Item 1 selected for the texts "1" and "true" in any letter case, item 0 otherwise.
class ComboBoxBool : public ComboBox {
public:
    ComboBoxBool(Window* parent, const plat::WinRect& rect, const std::string& text,
                 const std::vector<std::string>& items);
};

// Hidden until shown; the platform's range 0 to 100 and step 10.
class ProgressBar : public Window {
public:
    ProgressBar(Window* parent, const plat::WinRect& rect);
    ProgressBar(plat::WindowHandle existing, Window* parent);
    void Step();
};

// Arrows beside an integer edit (its buddy), which shows the position.
class SpinButton : public Window {
public:
    SpinButton(Window* parent, Window* buddy, int32_t low, int32_t high);
};

// Keeps the digits and the first decimal point: "12.3.4a" becomes "12.34".
void KeepDecimalCharacters(std::string& text);

// The alpha of an ARGB colour: the top byte.
constexpr uint32_t AlphaOf(uint32_t colour) {
    return colour >> 24;
}

// Reads a decimal number as the colour editor does: leading white space and one sign are
// skipped, then the digits up to the first non-digit, wrapping modulo 2^32.
uint32_t ReadDecimalWrapping(const std::string& text);

class ImageList {
public:
    ImageList() = default;
    ~ImageList() { Destroy(); }
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;
    bool Create(int32_t width, int32_t height, uint32_t flags, int32_t initial, int32_t grow);
    // The icon resource of the application instance, appended; its index or -1.
    int32_t AddIcon(uint16_t resource);
    void Destroy();
    plat::ImageListHandle GetHandle() const { return m_List; }

private:
    plat::ImageListHandle m_List = nullptr;
};

// A 32-bit ARGB colour edited as four numbers, with a swatch. Its parts are siblings of the
// group box (children of the same parent) and belong to the selector. The group box's caption
// shows the value; the owner paints the swatch with GetBrush and calls Update when the numbers
// change.
class ColourSelector : public GroupBox {
public:
    ColourSelector(Window* parent, const plat::WinRect& rect, const std::string& valueText);
    ~ColourSelector() override;

    // Reads the four numbers, makes a new brush and shows their value in the caption.
    void Update();
    void SetComponents(int32_t alpha, int32_t red, int32_t green, int32_t blue);
    void SetValue(uint32_t argb);

    uint32_t GetValue() const { return m_Value; }
    plat::BrushHandle GetBrush() const { return m_Brush; }
    EditBoxInteger* GetEdit(int index) const { return m_Edits[static_cast<size_t>(index)]; }
    SpinButton* GetSpin(int index) const { return m_Spins[static_cast<size_t>(index)]; }
    StaticText* GetLabel(int index) const { return m_Labels[static_cast<size_t>(index)]; }
    StaticText* GetSwatch() const { return m_Swatch; }

private:
    uint32_t m_Value = 0;
    std::array<StaticText*, 4> m_Labels{};      // alpha, red, green, blue; owned
    std::array<EditBoxInteger*, 4> m_Edits{};   // owned
    std::array<SpinButton*, 4> m_Spins{};       // owned
    StaticText* m_Swatch = nullptr;             // owned
    plat::BrushHandle m_Brush = nullptr;        // owned
};

// A transform matrix (row-major 4x4) shown as its translation and three angles in degrees.
class MatrixEdit : public GroupBox {
public:
    MatrixEdit(Window* parent, const plat::WinRect& rect, const std::array<float, 16>& matrix);
    ~MatrixEdit() override;

    void SetMatrix(const std::array<float, 16>& matrix);
    const std::array<float, 16>& GetMatrix() const { return m_Matrix; }
    // 0 to 2: X, Y, Z; and heading, pitch, roll.
    EditBox* GetPositionEdit(int index) const { return m_PositionEdits[static_cast<size_t>(index)]; }
    EditBoxInteger* GetAngleEdit(int index) const { return m_AngleEdits[static_cast<size_t>(index)]; }

private:
    std::array<float, 16> m_Matrix{};
    std::array<StaticText*, 3> m_PositionLabels{};  // owned, as every part below
    std::array<EditBox*, 3> m_PositionEdits{};
    std::array<StaticText*, 3> m_AngleLabels{};
    std::array<EditBoxInteger*, 3> m_AngleEdits{};
    std::array<SpinButton*, 3> m_AngleSpins{};
};

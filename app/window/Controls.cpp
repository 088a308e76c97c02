/*
 * Thin wrappers create the standard native controls as children of a parent window and turn their
 * methods into control messages. Two composite editors, one for a packed colour and one for a
 * matrix, are group boxes that build rows of labels, edit boxes and spin buttons. Those parts are
 * created in the same parent as the group box, not inside it, so they are placed in the parent's
 * coordinates and may be destroyed before their owner. For that reason the editors check
 * IsLiveWindow before they touch an edit or delete a part. The edit boxes hold the colour's
 * working state: setters write their text and Update reads it back.
 */
#include "app/window/Controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/window/NativeControls.h"

namespace {

using plat::kStyleVisible;
constexpr uint32_t kChild = plat::kStyleChild;
const plat::WinRect kNoRect{0, 0, 0, 0};

const WindowClassRecord& Record(WindowClassId id) {
    return GetWindowClassRecord(id);
}

plat::LParam TextParam(const std::string& text) {
    // Points into the string's own buffer, so the string must outlive the message. SendMessage
    // returns only after the control has dealt with it, which makes this enough for the calls
    // below.
    return reinterpret_cast<plat::LParam>(text.c_str());
}

// Deletes a part unless its window has gone already.
template <typename T>
void DeletePart(T*& part) {
    if (IsLiveWindow(part)) delete part;
    // The part is passed by reference, so this clears the owner's own member and leaves no stale
    // pointer behind, whether or not the delete ran.
    part = nullptr;
}

}  // namespace

// ---- Window operations that serve the controls ---------------------------------------------

void Window::SetCheck(bool checked) {
    SetCheckState(checked ? 1 : 0);
}

void Window::SetCheckState(int32_t state) {
    // Going through an unsigned 32-bit value keeps a negative state from being sign-extended into
    // a wider WParam.
    SendMessage(plat::bm::SetCheck, static_cast<plat::WParam>(static_cast<uint32_t>(state)), 0);
}

void Window::SetText(const std::string& text) {
    plat::SetNativeWindowText(GetHandle(), text);
}

// ---- Simple controls -----------------------------------------------------------------------

GroupBox::GroupBox(Window* parent, const plat::WinRect& rect, const std::string& title)
    : Window(Record(WindowClassId::GroupBox), title, kChild | plat::kButtonStyleGroupBox, rect, parent, 0) {}

PushButton::PushButton(Window* parent, const plat::WinRect& rect, const std::string& title)
    : Window(Record(WindowClassId::PushButton), title,
             kChild | kStyleVisible | plat::kStyleTabStop | plat::kButtonStylePush, rect, parent, 0) {}

RadioButton::RadioButton(Window* parent, const plat::WinRect& rect, const std::string& title, bool checked)
    : Window(Record(WindowClassId::RadioButton), title, kChild | kStyleVisible | plat::kButtonStyleRadio,
             rect, parent, 0) {
    SetCheck(checked);
}

CheckBox::CheckBox(Window* parent, const plat::WinRect& rect, const std::string& title, bool checked)
    : Window(Record(WindowClassId::CheckBox), title, kChild | kStyleVisible | plat::kButtonStyleCheckBox,
             rect, parent, 0) {
    SetCheck(checked);
}

bool CheckBox::IsChecked() {
    // Only state 1 counts as checked; the indeterminate state 2 of a three-state button would read
    // as false.
    return SendMessage(plat::bm::GetCheck, 0, 0) == 1;
}

CheckBoxEx::CheckBoxEx(Window* parent, const plat::WinRect& rect, const std::string& title, int32_t state)
    : Window(Record(WindowClassId::CheckBoxEx), title, kChild | kStyleVisible | plat::kButtonStyle3State,
             rect, parent, 0) {
    SetCheckState(state);
}

StaticText::StaticText(Window* parent, const plat::WinRect& rect, const std::string& text, uint32_t extraStyle)
    : Window(Record(WindowClassId::StaticText), text, kChild | kStyleVisible | extraStyle, rect, parent, 0) {}

// Wraps a native window that exists already; no new one is created.
StaticText::StaticText(plat::WindowHandle existing, Window* parent) : Window(existing, parent) {}

StaticPicture::StaticPicture(Window* parent, const plat::WinRect& rect, uint32_t extraStyle)
    : Window(Record(WindowClassId::StaticPicture), "", kChild | kStyleVisible | extraStyle, rect, parent, 0) {}

EditBox::EditBox(Window* parent, const plat::WinRect& rect, const std::string& text, bool editable)
    : Window(Record(WindowClassId::EditBox), text,
             kChild | kStyleVisible | plat::kStyleBorder | plat::kStyleTabStop | plat::kEditAutoHScroll |
                 (editable ? 0 : plat::kEditReadOnly),
             plat::kExStyleClientEdge, rect, parent, 0) {}

// The number style limits what can be typed, not what SetText stores, so readers of the text still
// have to parse it with care.
EditBoxInteger::EditBoxInteger(Window* parent, const plat::WinRect& rect, const std::string& text)
    : Window(Record(WindowClassId::EditBoxInteger), text,
             kChild | kStyleVisible | plat::kStyleBorder | plat::kStyleTabStop | plat::kEditNumber, rect,
             parent, 0) {}

ListBox::ListBox(Window* parent, const plat::WinRect& rect, const std::string& title)
    : Window(Record(WindowClassId::ListBox), title,
             kChild | kStyleVisible | plat::kStyleVScroll | plat::kListHasStrings | plat::kListNotify, rect,
             parent, 0) {}

Slider::Slider(Window* parent, const plat::WinRect& rect)
    : Window(Record(WindowClassId::Slider), "", kChild | kStyleVisible, rect, parent, 0) {}

void Slider::SetRange(int32_t low, int32_t high) {
    // Both ends share one parameter, low in the lower word and high in the upper, so each is cut
    // to 16 bits: 0 to 100 travels as 100 * 65536 = 6553600. The 1 asks for a redraw.
    SendMessage(plat::tbm::SetRange, 1,
                static_cast<plat::LParam>(plat::MakeWParam(static_cast<uint32_t>(low), static_cast<uint32_t>(high))));
}

void Slider::SetPosition(int32_t position) {
    SendMessage(plat::tbm::SetPos, 1, position);
}

int32_t Slider::GetPosition() {
    return static_cast<int32_t>(SendMessage(plat::tbm::GetPos, 0, 0));
}

ComboBox::ComboBox(Window* parent, const plat::WinRect& rect, const std::string& text,
                   const std::vector<std::string>& items, uint32_t extraStyle)
    : Window(Record(WindowClassId::ComboBox), text,
             kChild | kStyleVisible | plat::kStyleVScroll | plat::kStyleTabStop | plat::kComboDropDownList |
                 extraStyle,
             rect, parent, 0) {
    // The items must be in the list before the search below can find the initial text among them.
    for (const std::string& item : items) SendMessage(plat::cb::AddString, 0, TextParam(item));
    if (text.empty()) return;
    // A start index of -1 makes the search cover the whole list. Only a whole item matches,
    // regardless of case; text that matches none leaves the box without a selection.
    plat::LResult found = SendMessage(plat::cb::FindStringExact, static_cast<plat::WParam>(-1), TextParam(text));
    if (found != plat::kListError) SendMessage(plat::cb::SetCurSel, static_cast<plat::WParam>(found), 0);
}

int32_t ComboBox::GetSelection() {
    return static_cast<int32_t>(SendMessage(plat::cb::GetCurSel, 0, 0));
}

void ComboBox::SetSelection(int32_t index) {
    SendMessage(plat::cb::SetCurSel, static_cast<plat::WParam>(index), 0);
}

ComboBoxBool::ComboBoxBool(Window* parent, const plat::WinRect& rect, const std::string& text,
                           const std::vector<std::string>& items)
    : ComboBox(parent, rect, text, items, 0) {
    std::string lower = text;
    // std::tolower is undefined for negative values, hence the cast to unsigned char for
    // characters beyond ASCII.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Relies on the item order: index 0 stands for false and index 1 for true. "TRUE" and "1"
    // select item 1, while other text, empty included, selects item 0. This replaces any selection
    // the base constructor made by matching the text.
    SetSelection(lower == "1" || lower == "true" ? 1 : 0);
}

// Created without the visible style, so the bar has to be shown before it appears.
ProgressBar::ProgressBar(Window* parent, const plat::WinRect& rect)
    : Window(Record(WindowClassId::ProgressBar), "", kChild, rect, parent, 0) {}

ProgressBar::ProgressBar(plat::WindowHandle existing, Window* parent) : Window(existing, parent) {}

void ProgressBar::Step() {
    SendMessage(plat::pbm::StepIt, 0, 0);
}

// The empty rectangle is enough because the spin button takes its place and height from the buddy
// it is aligned to. Leaving out thousands separators matters to ReadDecimalWrapping, which stops
// at the first character that is no digit: "1,024" would read as 1.
SpinButton::SpinButton(Window* parent, Window* buddy, int32_t low, int32_t high)
    : Window(Record(WindowClassId::SpinButton), "",
             kChild | kStyleVisible | plat::kSpinSetBuddyInt | plat::kSpinAlignLeft | plat::kSpinArrowKeys |
                 plat::kSpinNoThousands,
             kNoRect, parent, 0) {
    plat::WindowHandle buddyHandle = buddy ? buddy->GetHandle() : nullptr;
    SendMessage(plat::udm::SetBuddy, reinterpret_cast<plat::WParam>(buddyHandle), 0);
    // Unlike the slider's range, this message carries each end in a parameter of its own, so full
    // 32-bit limits fit.
    SendMessage(plat::udm::SetRange32, static_cast<plat::WParam>(static_cast<uint32_t>(low)), high);
}

// ---- Helpers -------------------------------------------------------------------------------

void KeepDecimalCharacters(std::string& text) {
    // Keeps digits and the first point and drops the rest, signs and exponents included: "1.2.3a"
    // becomes "1.23". A text without digits can end up empty or as a lone point.
    std::string kept;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            kept.push_back(c);
        } else if (c == '.' && !point) {
            kept.push_back(c);
            point = true;
        }
    }
    text = kept;
}

uint32_t ReadDecimalWrapping(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Reading stops at the first character that is no digit, so "42px" gives 42 and a text without
    // a leading number gives 0. Large numbers wrap instead of failing: 4294967297 gives 1.
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');  // wraps modulo 2^32
    return value;
}

bool ImageList::Create(int32_t width, int32_t height, uint32_t flags, int32_t initial, int32_t grow) {
    // Releases the list of an earlier call, which would leak when the handle is overwritten. If
    // creation then fails, the object holds no list at all.
    Destroy();
    m_List = plat::CreateImageList(width, height, flags, initial, grow);
    return m_List != nullptr;
}

int32_t ImageList::AddIcon(uint16_t resource) {
    return plat::AddIconResource(m_List, GetInstanceHandle(), resource);
}

void ImageList::Destroy() {
    if (m_List) plat::DestroyImageList(m_List);
    // Clearing the handle makes a repeated Destroy harmless, as when Create follows an explicit
    // one.
    m_List = nullptr;
}

// ---- Colour selector -----------------------------------------------------------------------

namespace {
constexpr uint32_t kLabelStyle = plat::kStaticCentre | plat::kStaticEndEllipsis;
constexpr int32_t kEditWidth = 40;
}  // namespace

ColourSelector::ColourSelector(Window* parent, const plat::WinRect& r, const std::string& valueText)
    : GroupBox(parent, r, "ARGB Colour") {
    // The group box's own text carries the value, so the title given to the base is replaced at
    // once; Update later writes the new value to the same place.
    SetText(valueText);
    m_Value = ReadDecimalWrapping(valueText);
    const int32_t left = r.left + 4, right = r.right - 4, bottom = r.bottom - 4;
    const int32_t column = (right - left) / 4;
    // Centres each edit under its label: half a column in, less half of kEditWidth. With r.left 0
    // and r.right 208, left is 4, a column is 50 wide and the first edit starts at 25 + 4 - 20 =
    // 9, so it spans 9 to 49 around the column's middle at 29.
    const int32_t editStart = (right - left) / 8 + left - 20;
    static const char* const kNames[] = {"Alpha", "Red", "Green", "Blue"};
    // Alpha sits in the top byte: 0x80FF4010 splits into 128, 255, 64 and 16.
    const uint32_t bytes[] = {m_Value >> 24, (m_Value >> 16) & 0xFF, (m_Value >> 8) & 0xFF, m_Value & 0xFF};
    for (int i = 0; i < 4; ++i) {
        m_Labels[i] = new StaticText(parent, {left + i * column, r.top + 16, left + (i + 1) * column, r.top + 38},
                                     kNames[i], kLabelStyle);
    }
    for (int i = 0; i < 4; ++i) {
        int32_t x = editStart + i * column;
        // The edit has to exist before its spin button, which takes the edit's handle as its
        // buddy.
        m_Edits[i] = new EditBoxInteger(parent, {x, r.top + 38, x + kEditWidth, r.top + 56}, std::to_string(bytes[i]));
        m_Spins[i] = new SpinButton(parent, m_Edits[i], 0, 255);
    }
    m_Swatch = new StaticText(parent, {left, r.top + 62, right, bottom}, "", kLabelStyle);
    // The brush takes red, green and blue only; alpha does not affect it.
    m_Brush = plat::CreateSolidBrush(plat::MakeColourRef(bytes[1], bytes[2], bytes[3]));
}

ColourSelector::~ColourSelector() {
    for (StaticText*& label : m_Labels) DeletePart(label);
    // Spin buttons go before the edits they are attached to.
    for (SpinButton*& spin : m_Spins) DeletePart(spin);
    for (EditBoxInteger*& edit : m_Edits) DeletePart(edit);
    DeletePart(m_Swatch);
    if (m_Brush) plat::DeleteBrush(m_Brush);
}

void ColourSelector::Update() {
    if (m_Brush) plat::DeleteBrush(m_Brush);
    uint32_t c[4] = {};
    // An edit whose window has gone counts as 0. Entries are not clamped: alpha 1 and red 256 with
    // the rest 0 add up to 0x02000000, so the excess red raises alpha to 2.
    for (int i = 0; i < 4; ++i) c[i] = IsLiveWindow(m_Edits[i]) ? ReadDecimalWrapping(m_Edits[i]->GetText()) : 0;
    m_Brush = plat::CreateSolidBrush(plat::MakeColourRef(c[1], c[2], c[3]));
    // Components above a byte carry into the next one; the sum wraps as a 32-bit value.
    m_Value = (c[0] << 24) + (c[1] << 16) + (c[2] << 8) + c[3];
    SetText(std::to_string(m_Value));
}

void ColourSelector::SetComponents(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    const int32_t values[] = {alpha, red, green, blue};
    for (int i = 0; i < 4; ++i)
        if (IsLiveWindow(m_Edits[i])) m_Edits[i]->SetText(std::to_string(values[i]));
    // The value is rebuilt from the edits, not from the arguments, so a component whose edit has
    // gone ends up as 0.
    Update();
}

void ColourSelector::SetValue(uint32_t v) {
    // Each part fits a byte, so nothing carries in Update and the same value comes back as long as
    // the four edits are alive.
    SetComponents(static_cast<int32_t>(v >> 24), static_cast<int32_t>((v >> 16) & 0xFF),
                  static_cast<int32_t>((v >> 8) & 0xFF), static_cast<int32_t>(v & 0xFF));
}

// ---- Matrix editor -------------------------------------------------------------------------

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// asin of a ratio kept within its domain: rounding in a matrix must not give no angle at all.
float SafeAsin(float v) {
    // std::clamp lets a NaN through, so it has to be caught first. A ratio such as 1.0000001 is
    // then cut to 1 and gives a quarter turn.
    if (std::isnan(v)) return 0.0f;
    return std::asin(std::clamp(v, -1.0f, 1.0f));
}

std::string DegreesText(float radians) {
    float degrees = radians * kDegreesPerRadian;
    // The cast drops the fraction towards zero: 89.9 shows as 89 and -45.7 as -45. Infinity and
    // NaN show as 0, since converting them to an integer is undefined.
    return std::to_string(std::isfinite(degrees) ? static_cast<int32_t>(degrees) : 0);
}

std::string SignificantText(float v) {
    char buffer[32];
    // Seven significant digits hide the noise of widening to double, so 0.1f shows as 0.1. The
    // longest result, with sign, point and exponent, stays well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(v));
    return buffer;
}

}  // namespace

MatrixEdit::MatrixEdit(Window* parent, const plat::WinRect& r, const std::array<float, 16>& matrix)
    : GroupBox(parent, r, "Matrix elements"), m_Matrix(matrix) {
    const int32_t left = r.left + 4;
    const int32_t third = (r.right - 4 - left) / 3;
    // The same centring as in the colour selector, here over three columns: a sixth of the width
    // is half a column.
    const int32_t editStart = (r.right - 4 - left) / 6 + left - 20;
    static const char* const kPositionNames[] = {"X", "Y", "Z"};
    static const char* const kAngleNames[] = {"Heading", "Pitch", "Roll"};
    for (int i = 0; i < 3; ++i)
        m_PositionLabels[i] = new StaticText(
            parent, {left + i * third, r.top + 16, left + (i + 1) * third, r.top + 38}, kPositionNames[i], kLabelStyle);
    for (int i = 0; i < 3; ++i) {
        int32_t x = editStart + i * third;
        m_PositionEdits[i] = new EditBox(parent, {x, r.top + 38, x + kEditWidth, r.top + 56}, "0", true);
    }
    for (int i = 0; i < 3; ++i)
        m_AngleLabels[i] = new StaticText(
            parent, {left + i * third, r.top + 78, left + (i + 1) * third, r.top + 100}, kAngleNames[i], kLabelStyle);
    for (int i = 0; i < 3; ++i) {
        int32_t x = editStart + i * third;
        m_AngleEdits[i] = new EditBoxInteger(parent, {x, r.top + 100, x + kEditWidth, r.top + 118}, "0");
        m_AngleSpins[i] = new SpinButton(parent, m_AngleEdits[i], 0, 255);
    }
    // Has to come last: it replaces the placeholder zeros in edits that must exist by now.
    SetMatrix(matrix);
}

MatrixEdit::~MatrixEdit() {
    for (StaticText*& label : m_PositionLabels) DeletePart(label);
    for (EditBox*& edit : m_PositionEdits) DeletePart(edit);
    for (StaticText*& label : m_AngleLabels) DeletePart(label);
    // As in the colour selector, spin buttons go before their edits.
    for (SpinButton*& spin : m_AngleSpins) DeletePart(spin);
    for (EditBoxInteger*& edit : m_AngleEdits) DeletePart(edit);
}

void MatrixEdit::SetMatrix(const std::array<float, 16>& m) {
    m_Matrix = m;
    // Elements 12 to 14, the start of the fourth row, hold the position.
    for (int i = 0; i < 3; ++i)
        if (IsLiveWindow(m_PositionEdits[i])) m_PositionEdits[i]->SetText(SignificantText(m[12 + i]));
    const float pi = std::numbers::pi_v<float>;
    // Heading is the direction of the third row in the plane of elements 8 and 10. The identity
    // gives 0; m[8] = 1 with m[10] = 0 gives 90 degrees.
    float heading = std::atan2(m[8], m[10]);
    // Element 9 is the sine of the pitch with its sign turned: 0.5 gives about -30 degrees.
    float pitch = -SafeAsin(m[9]);
    // A matrix whose third row has no horizontal part leaves only the sign of m1.
    float horizontal = std::sqrt(m[8] * m[8] + m[10] * m[10]);
    // Dividing by the horizontal length takes the pitch's share out of m[1]. The test also keeps a
    // zero length from being a divisor; the roll then becomes a quarter turn either way, or 0.
    float ratio = horizontal > 0.0f ? m[1] / horizontal : (m[1] > 0.0f ? 1.0f : m[1] < 0.0f ? -1.0f : 0.0f);
    float roll = SafeAsin(ratio);
    // An arcsine covers only -90 to 90 degrees, so a negative m[5] marks a roll beyond that and
    // mirrors it: 30 becomes 150, -30 becomes -150, and 0 becomes -180.
    if (m[5] < 0.0f) roll = roll > 0.0f ? pi - roll : -pi - roll;
    const float angles[] = {heading, pitch, roll};
    for (int i = 0; i < 3; ++i)
        if (IsLiveWindow(m_AngleEdits[i])) m_AngleEdits[i]->SetText(DegreesText(angles[i]));
}

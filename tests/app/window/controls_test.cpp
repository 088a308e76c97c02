// The library's controls and the colour and matrix editors over the headless window layer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window/Controls.h"
#include "platform/window/NativeControls.h"

namespace {

// Checks the library's controls and the colour and matrix editors built from them, by comparing
// what the objects report with what the headless native window holds. Each test makes its controls
// under one parent panel from the fixture and mostly walks a table of inputs and expected results.
// Controls are made with new and mostly left in place; TearDown destroys the windows before it
// resets the native layer. The editor tests also count drawing objects or the panel's children, to
// prove that deleting an editor takes its brush and its parts along.
const plat::WinRect kRect{10, 10, 110, 40};
// "Beta" and "beta" differ in case alone, so a search that ignores case has two candidates and the
// test can tell that the first one wins.
const std::vector<std::string> kItems{"Alpha", "Beta", "gamma", "beta"};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetWindowSystem();
        // A top-level panel without a parent. It starts with no children, which the identifier and
        // cleanup checks count on.
        parent = new Window(GetWindowClassRecord(WindowClassId::Window), "Panel", 0, {0, 0, 400, 300}, nullptr, 0);
    }
    void TearDown() override {
        // Has to come before the reset, while the native windows behind the library's objects
        // still exist.
        DestroyAllWindows();
        plat::ResetWindowSystem();
    }
    // Asks the native button by message instead of the object, so a state that the object
    // remembered but didn't pass on would be noticed.
    static int32_t Check(Window* w) { return static_cast<int32_t>(w->SendMessage(plat::bm::GetCheck, 0, 0)); }
    Window* parent = nullptr;
};

// Reads the native window's text, which may differ from what the object's own GetText reports.
std::string Text(Window* w) {
    return plat::GetNativeWindowText(w->GetHandle());
}

}  // namespace

TEST_F(ControlsTest, EachControlIsMadeWithItsClassStyleAndTheNextChildId) {
    using plat::kStyleChild, plat::kStyleVisible, plat::kStyleTabStop, plat::kStyleBorder, plat::kStyleVScroll;
    struct Case {
        const char* name;
        // A factory and not a finished control, so that the loop can count the panel's children
        // just before each control is made.
        std::function<Window*(Window*)> make;
        const char* className;
        uint32_t style;
        uint32_t exStyle;
        const char* text;
    };
    const Case cases[] = {
        {"group", [](Window* p) { return new GroupBox(p, kRect, "Lights"); }, "BUTTON",
         kStyleChild | plat::kButtonStyleGroupBox, 0, "Lights"},
        {"push", [](Window* p) { return new PushButton(p, kRect, "Apply"); }, "BUTTON",
         kStyleChild | kStyleVisible | kStyleTabStop | plat::kButtonStylePush, 0, "Apply"},
        {"radio", [](Window* p) { return new RadioButton(p, kRect, "Day", true); }, "BUTTON",
         kStyleChild | kStyleVisible | plat::kButtonStyleRadio, 0, "Day"},
        {"check", [](Window* p) { return new CheckBox(p, kRect, "Fog", false); }, "BUTTON",
         kStyleChild | kStyleVisible | plat::kButtonStyleCheckBox, 0, "Fog"},
        {"check3", [](Window* p) { return new CheckBoxEx(p, kRect, "Mixed", 2); }, "BUTTON",
         kStyleChild | kStyleVisible | plat::kButtonStyle3State, 0, "Mixed"},
        {"static", [](Window* p) { return new StaticText(p, kRect, "Name", plat::kStaticCentre); }, "STATIC",
         kStyleChild | kStyleVisible | plat::kStaticCentre, 0, "Name"},
        {"picture", [](Window* p) { return new StaticPicture(p, kRect, plat::kStaticBitmap); }, "STATIC",
         kStyleChild | kStyleVisible | plat::kStaticBitmap, 0, ""},
        {"edit", [](Window* p) { return new EditBox(p, kRect, "12", true); }, "EDIT",
         kStyleChild | kStyleVisible | kStyleBorder | kStyleTabStop | plat::kEditAutoHScroll,
         plat::kExStyleClientEdge, "12"},
        {"readonly", [](Window* p) { return new EditBox(p, kRect, "12", false); }, "EDIT",
         kStyleChild | kStyleVisible | kStyleBorder | kStyleTabStop | plat::kEditAutoHScroll | plat::kEditReadOnly,
         plat::kExStyleClientEdge, "12"},
        {"integer", [](Window* p) { return new EditBoxInteger(p, kRect, "7"); }, "EDIT",
         kStyleChild | kStyleVisible | kStyleBorder | kStyleTabStop | plat::kEditNumber, 0, "7"},
        {"list", [](Window* p) { return new ListBox(p, kRect, "Units"); }, "LISTBOX",
         kStyleChild | kStyleVisible | kStyleVScroll | plat::kListHasStrings | plat::kListNotify, 0, "Units"},
        {"slider", [](Window* p) { return new Slider(p, kRect); }, "msctls_trackbar32", kStyleChild | kStyleVisible,
         0, ""},
        {"combo", [](Window* p) { return new ComboBox(p, kRect, "x", kItems, 0x100); }, "COMBOBOX",
         kStyleChild | kStyleVisible | kStyleVScroll | kStyleTabStop | plat::kComboDropDownList | 0x100, 0, "x"},
        {"progress", [](Window* p) { return new ProgressBar(p, kRect); }, "msctls_progress32", kStyleChild, 0, ""},
        {"spin", [](Window* p) { return new SpinButton(p, nullptr, 0, 9); }, "msctls_updown32",
         kStyleChild | kStyleVisible | plat::kSpinSetBuddyInt | plat::kSpinAlignLeft | plat::kSpinArrowKeys |
             plat::kSpinNoThousands,
         0, ""},
    };
    for (const Case& c : cases) {
        // Taken before the control is made, because its identifier is 50000 plus the number of
        // children already there: the first control gets 50000 and the one after it 50001.
        size_t children = parent->GetChildren().size();
        Window* w = c.make(parent);
        plat::WindowHandle h = w->GetHandle();
        // Stops the test here, as the checks below would have no window to read from.
        ASSERT_NE(h, nullptr) << c.name;
        EXPECT_EQ(plat::GetNativeClassName(h), c.className) << c.name;
        EXPECT_EQ(plat::GetNativeStyle(h), c.style) << c.name;
        EXPECT_EQ(plat::GetNativeExStyle(h), c.exStyle) << c.name;
        EXPECT_EQ(Text(w), c.text) << c.name;
        EXPECT_EQ(plat::GetNativeId(h), 50000 + children) << c.name;
        EXPECT_EQ(plat::GetNativeParent(h), parent->GetHandle()) << c.name;
        // Derived from the expected style. The group box and the progress bar are made without the
        // visible style and so have to start hidden.
        EXPECT_EQ(plat::IsNativeWindowVisible(h), (c.style & kStyleVisible) != 0) << c.name;
    }
}

TEST_F(ControlsTest, ButtonsStartWithTheirCheckStates) {
    struct Case {
        Window* control;
        int32_t state;
    };
    const Case cases[] = {
        {new RadioButton(parent, kRect, "On", true), 1},   {new RadioButton(parent, kRect, "Off", false), 0},
        {new CheckBox(parent, kRect, "On", true), 1},      {new CheckBox(parent, kRect, "Off", false), 0},
        {new CheckBoxEx(parent, kRect, "Mixed", 2), 2},    {new CheckBoxEx(parent, kRect, "On", 1), 1},
    };
    // The state given to the constructor has to reach the native button; 2 is the mixed state of a
    // three-state box.
    for (const Case& c : cases) EXPECT_EQ(Check(c.control), c.state) << Text(c.control);
    auto* box = new CheckBox(parent, kRect, "Fog", false);
    box->SetCheck(true);
    EXPECT_TRUE(box->IsChecked());
    // The mixed state is kept as 2, but IsChecked is true for state 1 alone, so a caller can't
    // tell mixed from unchecked by it.
    box->SetCheckState(2);
    EXPECT_EQ(Check(box), 2);
    EXPECT_FALSE(box->IsChecked());
}

TEST_F(ControlsTest, ComboBoxSelectsTheFirstWholeMatchIgnoringCase) {
    struct Case {
        const char* text;
        int32_t selection;
    };
    // A selection of -1 means none. "BETA" picks item 1 and not the equal "beta" at 3, while "Bet"
    // and "Alpha " show that neither a prefix nor a trailing space counts as a match.
    const Case cases[] = {{"", -1}, {"Beta", 1}, {"BETA", 1}, {"gamma", 2}, {"Bet", -1}, {"Delta", -1}, {"Alpha ", -1}};
    for (const Case& c : cases) {
        auto* combo = new ComboBox(parent, kRect, c.text, kItems, 0);
        // The items keep the order they were given in, which the expected indices depend on.
        EXPECT_EQ(plat::GetListItems(combo->GetHandle()), kItems);
        EXPECT_EQ(combo->GetSelection(), c.selection) << '"' << c.text << '"';
        // The text given to the constructor is reported even when no item matches: "Delta" stays
        // the text while the selection is -1.
        EXPECT_EQ(combo->GetText(), c.text);
    }
}

TEST_F(ControlsTest, ComboBoxBoolSelectsItemOneForTrueAndOne) {
    struct Case {
        const char* text;
        int32_t selection;
    };
    // Item 1 is chosen for "1" and for "true" in any case; other texts, the empty one included,
    // give item 0 and not an empty selection. "11" and "true " show that the whole text is
    // compared.
    const Case cases[] = {{"TRUE", 1}, {"True", 1}, {"true", 1}, {"1", 1},     {"yes", 0},
                          {"", 0},     {"0", 0},    {"false", 0}, {"11", 0}, {"true ", 0}};
    for (const Case& c : cases) {
        auto* combo = new ComboBoxBool(parent, kRect, c.text, {"False", "True"});
        EXPECT_EQ(combo->GetSelection(), c.selection) << '"' << c.text << '"';
    }
}

TEST_F(ControlsTest, SliderKeepsItsPositionWithinTheRange) {
    auto* slider = new Slider(parent, kRect);
    // Set before any position, since the limits decide what a position is cut to.
    slider->SetRange(1, 10);
    struct Case {
        int32_t set, read;
    };
    // Both ends belong to the range, and values outside move to the nearer end: 0 and -40 read
    // back as 1, 11 as 10.
    for (Case c : {Case{5, 5}, Case{1, 1}, Case{10, 10}, Case{0, 1}, Case{11, 10}, Case{-40, 1}}) {
        slider->SetPosition(c.set);
        EXPECT_EQ(slider->GetPosition(), c.read) << c.set;
    }
}

TEST_F(ControlsTest, ProgressBarStepsByTheDefaultStepAndStartsOver) {
    auto* bar = new ProgressBar(parent, kRect);
    EXPECT_FALSE(plat::IsNativeWindowVisible(bar->GetHandle()));
    // Relies on the default range of 0 to 100 and the default step of 10, so ten steps fill the
    // bar exactly.
    for (int i = 0; i < 10; ++i) bar->Step();
    EXPECT_EQ(bar->SendMessage(plat::pbm::GetPos, 0, 0), 100);
    // One step more would be 110, past the end, so the bar wraps and stands at 10, not at 0 or
    // 100.
    bar->Step();
    EXPECT_EQ(bar->SendMessage(plat::pbm::GetPos, 0, 0), 10);
    // Binds a second object to a handle that already has one. Both know the handle, but looking
    // the handle up still gives the first object.
    auto* wrapped = new ProgressBar(bar->GetHandle(), parent);
    EXPECT_EQ(Window::FromHandle(bar->GetHandle()), bar);  // the first binding stays
    EXPECT_EQ(wrapped->GetHandle(), bar->GetHandle());
}

TEST_F(ControlsTest, SpinButtonDrivesItsBuddyWithinItsRange) {
    auto* edit = new EditBoxInteger(parent, kRect, "0");
    auto* spin = new SpinButton(parent, edit, 0, 255);
    // The constructor takes no rectangle, so the stored one stays empty.
    EXPECT_EQ(spin->GetStoredRect(), (plat::WinRect{0, 0, 0, 0}));
    // The edit is passed as the buddy, so it has to be made first; the spin button answers with
    // the edit's native handle.
    EXPECT_EQ(spin->SendMessage(plat::udm::GetBuddy, 0, 0), reinterpret_cast<plat::LResult>(edit->GetHandle()));
    plat::ControlRange range = plat::GetControlRange(spin->GetHandle());
    EXPECT_EQ(range.low, 0);
    EXPECT_EQ(range.high, 255);
    // 300 lies above the upper limit and becomes 255, and the control writes that number into the
    // buddy's text by itself.
    spin->SendMessage(plat::udm::SetPos32, 0, 300);
    EXPECT_EQ(edit->GetText(), "255");
}

TEST_F(ControlsTest, KeepDecimalCharactersKeepsDigitsAndTheFirstPoint) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Digits after a second point stay, just the point goes: "12.3.4a" becomes "12.34". A sign, a
    // comma or an exponent letter is dropped without ending the text, so "-1,5e3" becomes "153".
    const Case cases[] = {{"12.3.4a", "12.34"}, {".5.5", ".55"}, {"abc", ""},      {"", ""},
                          {"-1,5e3", "153"},    {"..", "."},     {"0.25", "0.25"}, {"7.", "7."}};
    for (const Case& c : cases) {
        std::string text = c.in;
        // Filters the string in place, hence the copy of the case's text.
        KeepDecimalCharacters(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST_F(ControlsTest, ColourTextsReadAsDecimalModulo2To32) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    // Reading skips leading blanks and a sign, then stops at the first character that is no digit,
    // so "  +12x" gives 12 and "x1" gives 0. The minus is not applied: "-7" gives 7. Too large a
    // number wraps, even past 64 bits: the last text is 2 to the 64th plus 1 and gives 1.
    const Case cases[] = {{"4278190335", 4278190335u}, {"4294967295", 4294967295u}, {"4294967296", 0u},
                          {"4294967297", 1u},          {"  +12x", 12u},            {"\t42", 42u},
                          {"-7", 7u},                  {"", 0u},                   {"x1", 0u},
                          {"18446744073709551617", 1u}};
    for (const Case& c : cases) EXPECT_EQ(ReadDecimalWrapping(c.text), c.value) << c.text;
    // Alpha is the top byte of the colour value.
    EXPECT_EQ(AlphaOf(0x80FF7F01u), 0x80u);
    EXPECT_EQ(AlphaOf(0x00FFFFFFu), 0u);
}

TEST_F(ControlsTest, ColourSelectorShowsTheValueTextAndItsComponents) {
    // Taken before the selector exists, so that later counts show its brush alone.
    size_t before = plat::LiveDrawingObjectCount();
    // 4278190335 is 0xFF0000FF, which splits into alpha 255, red 0, green 0 and blue 255.
    auto* selector = new ColourSelector(parent, {0, 0, 200, 150}, "4278190335");
    EXPECT_EQ(selector->GetText(), "4278190335");
    EXPECT_EQ(selector->GetValue(), 4278190335u);
    const char* expected[] = {"255", "0", "0", "255"};
    const char* names[] = {"Alpha", "Red", "Green", "Blue"};
    // Inner span 4..196: columns of 48; edits start at 192 / 8 + 4 - 20 = 8.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(selector->GetEdit(i)->GetText(), expected[i]) << i;
        EXPECT_EQ(selector->GetLabel(i)->GetText(), names[i]);
        // The labels stand edge to edge: the last one runs from 4 + 144 = 148 to 196, the end of
        // the inner span.
        EXPECT_EQ(selector->GetLabel(i)->GetStoredRect(), (plat::WinRect{4 + 48 * i, 16, 52 + 48 * i, 38}));
        EXPECT_EQ(selector->GetEdit(i)->GetStoredRect(), (plat::WinRect{8 + 48 * i, 38, 48 + 48 * i, 56}));
        plat::ControlRange range = plat::GetControlRange(selector->GetSpin(i)->GetHandle());
        EXPECT_EQ(range.high, 255);
        // The parts are the group box's siblings.
        EXPECT_EQ(selector->GetEdit(i)->GetParent(), parent);
    }
    EXPECT_EQ(selector->GetSwatch()->GetStoredRect(), (plat::WinRect{4, 62, 196, 146}));
    uint32_t colour = 0;
    ASSERT_TRUE(plat::GetBrushColour(selector->GetBrush(), colour));
    // The brush holds red, green and blue only; the alpha of 255 has no part in it.
    EXPECT_EQ(colour, plat::MakeColourRef(0, 0, 255));
    // With unchanged edits the caption has to come out the same, even though the brush is made
    // anew.
    selector->Update();
    EXPECT_EQ(selector->GetText(), "4278190335");
    EXPECT_EQ(plat::LiveDrawingObjectCount(), before + 1);  // the old brush went
    delete selector;
    EXPECT_EQ(plat::LiveDrawingObjectCount(), before);
    // The labels, edits, spin buttons and swatch are children of the panel, so the selector has to
    // delete them itself; its native window wouldn't take them along.
    EXPECT_EQ(parent->GetChildren().size(), 0u);
}

TEST_F(ControlsTest, ColourSelectorCaptionAddsTheComponentsModulo2To32) {
    struct Case {
        int32_t a, r, g, b;
        const char* caption;
        uint32_t brush;
    };
    // The caption is alpha * 2^24 + red * 2^16 + green * 2^8 + blue, cut to 32 bits. For 1, 2, 3,
    // 4 that is 16777216 + 131072 + 768 + 4 = 16909060.
    const Case cases[] = {
        {1, 2, 3, 4, "16909060", plat::MakeColourRef(2, 3, 4)},
        {255, 255, 255, 255, "4294967295", plat::MakeColourRef(255, 255, 255)},
        {256, 0, 0, 0, "0", 0},                                         // alpha wraps out
        {0, 256, 0, 0, "16777216", 0},                                  // red carries into alpha
        {0, 300, 0, 0, "19660800", plat::MakeColourRef(300 & 0xFF, 0, 0)},  // the brush keeps a byte
        {128, 0, 0, 256, "2147483904", plat::MakeColourRef(0, 0, 0)},
    };
    // One selector serves all cases, so a component left over from the case before would show.
    auto* selector = new ColourSelector(parent, {0, 0, 200, 150}, "0");
    for (const Case& c : cases) {
        selector->SetComponents(c.a, c.r, c.g, c.b);
        EXPECT_EQ(selector->GetText(), c.caption) << c.caption;
        // The edit keeps the number as given, 300 for instance, while the caption carries it over
        // and the brush cuts it to 300 & 0xFF = 44.
        EXPECT_EQ(selector->GetEdit(1)->GetText(), std::to_string(c.r));
        uint32_t colour = 0;
        ASSERT_TRUE(plat::GetBrushColour(selector->GetBrush(), colour));
        EXPECT_EQ(colour, c.brush) << c.caption;
    }
    // The way back: the value is split into its bytes 0x80, 0xFF, 0x7F and 0x01, and the caption
    // shows the same value in decimal.
    selector->SetValue(0x80FF7F01u);
    const char* expected[] = {"128", "255", "127", "1"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(selector->GetEdit(i)->GetText(), expected[i]);
    EXPECT_EQ(selector->GetText(), "2164227841");
}

TEST_F(ControlsTest, MatrixEditShowsTranslationAndTruncatedAngles) {
    using M = std::array<float, 16>;
    const M identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Builds a matrix from the identity by replacing single elements, addressed by flat index.
    // Elements 12, 13 and 14 are the translation.
    auto with = [&](std::initializer_list<std::pair<int, float>> changes) {
        M m = identity;
        for (auto [i, v] : changes) m[static_cast<size_t>(i)] = v;
        return m;
    };
    struct Case {
        const char* name;
        M matrix;
        const char* x;
        const char* y;
        const char* z;
        const char* heading;
        const char* pitch;
        const char* roll;
    };
    // atan2(0.6, 0.8) = asin(0.6) = 36.87 degrees; 180 - 36.87 = 143.13.
    const Case cases[] = {
        {"identity", identity, "0", "0", "0", "0", "0", "0"},
        {"translation", with({{12, 1.5f}, {13, -2.0f}, {14, 3.25f}}), "1.5", "-2", "3.25", "0", "0", "0"},
        {"seven digits", with({{12, 1.0f / 3.0f}, {13, 1234567.8f}}), "0.3333333", "1234568", "0", "0", "0", "0"},
        {"heading", with({{8, 0.6f}, {10, 0.8f}}), "0", "0", "0", "36", "0", "0"},
        {"pitch", with({{9, -0.6f}}), "0", "0", "0", "0", "36", "0"},
        {"negative pitch", with({{9, 0.6f}}), "0", "0", "0", "0", "-36", "0"},
        {"roll", with({{1, 0.6f}, {5, 0.8f}}), "0", "0", "0", "0", "0", "36"},
        {"roll upside down", with({{1, 0.6f}, {5, -0.8f}}), "0", "0", "0", "0", "0", "143"},
        {"negative roll upside down", with({{1, -0.6f}, {5, -0.8f}}), "0", "0", "0", "0", "0", "-143"},
        // No horizontal part in the third row: no angle may come out undefined.
        {"straight down", with({{8, 0.0f}, {9, -0.6f}, {10, 0.0f}, {1, 0.0f}}), "0", "0", "0", "0", "36", "0"},
        {"beyond the domain", with({{9, -1.5f}, {1, 3.0f}}), "0", "0", "0", "0", "90", "90"},
    };
    auto* edit = new MatrixEdit(parent, {0, 0, 240, 130}, identity);
    EXPECT_EQ(edit->GetText(), "Matrix elements");
    // The angles are cut toward zero and not rounded: 36.87 shows as 36, and -36.87 as -36 where
    // rounding down would give -37. Heading follows elements 8 and 10, pitch element 9 with its
    // sign turned, roll elements 1 and 5. Positions show seven significant digits without trailing
    // zeros.
    for (const Case& c : cases) {
        edit->SetMatrix(c.matrix);
        EXPECT_EQ(edit->GetPositionEdit(0)->GetText(), c.x) << c.name;
        EXPECT_EQ(edit->GetPositionEdit(1)->GetText(), c.y) << c.name;
        EXPECT_EQ(edit->GetPositionEdit(2)->GetText(), c.z) << c.name;
        EXPECT_EQ(edit->GetAngleEdit(0)->GetText(), c.heading) << c.name;
        EXPECT_EQ(edit->GetAngleEdit(1)->GetText(), c.pitch) << c.name;
        EXPECT_EQ(edit->GetAngleEdit(2)->GetText(), c.roll) << c.name;
        // The matrix comes back exactly as it was set. Rebuilding it from the shortened texts
        // would lose digits and the fractions of the angles.
        EXPECT_EQ(edit->GetMatrix(), c.matrix) << c.name;
    }
}

TEST_F(ControlsTest, MatrixEditLaysOutThreeColumns) {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    auto* edit = new MatrixEdit(parent, {0, 0, 244, 130}, m);
    // Span 4..240: thirds of 78; edits start at 236 / 6 + 4 - 20 = 23.
    for (int i = 0; i < 3; ++i) {
        // The third column starts at 23 + 156 = 179. Position and angle edits share their columns,
        // with the angles 62 pixels lower.
        EXPECT_EQ(edit->GetPositionEdit(i)->GetStoredRect(), (plat::WinRect{23 + 78 * i, 38, 63 + 78 * i, 56}));
        EXPECT_EQ(edit->GetAngleEdit(i)->GetStoredRect(), (plat::WinRect{23 + 78 * i, 100, 63 + 78 * i, 118}));
    }
    EXPECT_EQ(edit->GetPositionEdit(0)->GetText(), "5");
    // The client edge marks these as plain EditBox controls; an EditBoxInteger is made without it.
    EXPECT_EQ(plat::GetNativeExStyle(edit->GetPositionEdit(0)->GetHandle()), plat::kExStyleClientEdge);
    delete edit;
    EXPECT_TRUE(parent->GetChildren().empty());
}

TEST_F(ControlsTest, ImageListHoldsTheIconResourcesItIsGiven) {
    // Icons have to be registered with the headless layer before a list can load them; 999 is left
    // out on purpose to give the failing case.
    plat::RegisterIconResource(101);
    plat::RegisterIconResource(102);
    ImageList list;
    // Without a native list there is nothing to add to, and the answer is -1, the same as for an
    // unknown icon.
    EXPECT_EQ(list.AddIcon(101), -1);  // not made yet
    ASSERT_TRUE(list.Create(16, 16, 0, 4, 4));
    EXPECT_EQ(list.AddIcon(101), 0);
    EXPECT_EQ(list.AddIcon(102), 1);
    EXPECT_EQ(list.AddIcon(999), -1);
    EXPECT_EQ(plat::GetImageCount(list.GetHandle()), 2);
    // Copied before Destroy, which sets the list's own handle to null; the copy lets the test see
    // that the native list is gone too.
    plat::ImageListHandle handle = list.GetHandle();
    list.Destroy();
    EXPECT_EQ(plat::GetImageCount(handle), 0);
    EXPECT_EQ(list.GetHandle(), nullptr);
}

// The headless platform controls, dialog templates and drawing objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/window/NativeControls.h"
#include "platform/window/NativeDialog.h"
#include "platform/window/NativeGdi.h"
#include "tests/support/TempFolder.h"

namespace {

// Window procedures are plain functions with no object to write to, so both of those below append
// here. SetUp empties it for each test.
std::vector<std::string> g_Log;

// Notes the two messages and still passes everything on, so the window behaves as one with the
// default procedure. Both entries hold the low word, then the high word: "notify 1 7" is a
// creation event for child 7, and "command 40 0" is a click on control 40.
plat::LResult RecordingProc(plat::WindowHandle h, uint32_t message, plat::WParam w, plat::LParam l) {
    if (message == plat::msg::ParentNotify)
        g_Log.push_back("notify " + std::to_string(plat::LowWord(w)) + " " + std::to_string(plat::HighWord(w)));
    if (message == plat::msg::Command)
        g_Log.push_back("command " + std::to_string(plat::LowWord(w)) + " " + std::to_string(plat::HighWord(w)));
    return plat::DefaultWindowProc(h, message, w, l);
}

// A dialog procedure that answers nothing.
plat::LResult SilentDialogProc(plat::WindowHandle, uint32_t message, plat::WParam w, plat::LParam) {
    // Logging is all it does. The zero returned for each message leaves the dialog's default
    // handling to act, which the Return and Close checks depend on.
    if (message == plat::msg::Command) g_Log.push_back("dialog command " + std::to_string(plat::LowWord(w)));
    if (message == plat::msg::InitDialog) g_Log.push_back("init");
    return 0;
}

class NativeControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starting from a reset system keeps windows, queued messages and hooks of an earlier test
        // out of this one. The class has to be registered before Make can name it.
        plat::ResetWindowSystem();
        g_Log.clear();
        ASSERT_TRUE(plat::RegisterWindowClass({"Recorder", 0, RecordingProc, 0, nullptr, plat::StockBrush::White}));
        parent = Make("Recorder", nullptr, 0, 0);
    }
    void TearDown() override {
        plat::ResetWindowSystem();
        // Dialog templates are dropped by a call of their own, beside the window system's reset.
        plat::ForgetDialogResources();
    }
    // A window with a parent gets the child style here, so an owned window has to be built by
    // hand. Every window is asked to be 300 by 200, the numbers the status bar test counts on.
    static plat::WindowHandle Make(const char* className, plat::WindowHandle parentWindow, uint32_t style,
                                   uintptr_t id, uint32_t exStyle = 0) {
        plat::CreateWindowArgs args;
        args.className = className;
        args.style = style | (parentWindow ? plat::kStyleChild : 0);
        args.exStyle = exStyle;
        args.parent = parentWindow;
        args.idOrMenu = id;
        args.width = 300;
        args.height = 200;
        return plat::CreateNativeWindow(args);
    }
    static plat::LResult Send(plat::WindowHandle h, uint32_t m, plat::WParam w = 0, plat::LParam l = 0) {
        return plat::SendNativeMessage(h, m, w, l);
    }
    // Passes the bare pointer, so the string has to live until the send returns.
    static plat::LParam Text(const char* s) { return reinterpret_cast<plat::LParam>(s); }
    plat::WindowHandle parent = nullptr;
};

}  // namespace

// Three windows are made but one line is logged: the second button opts out by its extended style,
// and the third window lacks the child style.
TEST_F(NativeControlsTest, ParentHearsOfNewChildWindowsOnly) {
    Make("BUTTON", parent, 0, 7);
    Make("BUTTON", parent, 0, 8, plat::kExStyleNoParentNotify);
    // An owned window (a parent but no child style) is no child.
    plat::CreateWindowArgs owned;
    owned.className = "STATIC";
    owned.parent = parent;
    plat::CreateNativeWindow(owned);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"notify 1 7"}));
}

TEST_F(NativeControlsTest, AutomaticButtonsChangeTheirCheckWhenClicked) {
    struct Case {
        uint32_t style;
        int32_t start;
        std::vector<int32_t> after;  // after one, two and three clicks
    };
    // Clicks add up within a case. A plain check box leaves its state to the owner and stays 0,
    // the automatic one toggles, the three-state one goes 1, 2, 0, 1, and a radio button once set
    // stays set.
    const Case cases[] = {
        {plat::kButtonStyleCheckBox, 0, {0, 0, 0}},  {plat::kButtonStyleAutoCheckBox, 0, {1, 0, 1}},
        {plat::kButtonStyleAuto3State, 1, {2, 0, 1}}, {plat::kButtonStyleAutoRadio, 0, {1, 1, 1}},
        {plat::kButtonStylePush, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        plat::WindowHandle b = Make("BUTTON", parent, c.style, 40);
        Send(b, plat::bm::SetCheck, static_cast<plat::WParam>(c.start));
        for (int32_t expected : c.after) {
            Send(b, plat::bm::Click);
            EXPECT_EQ(Send(b, plat::bm::GetCheck), expected) << c.style;
        }
    }
    // The last case is the push button, so a click is reported to the parent even where no check
    // changes.
    EXPECT_EQ(g_Log.back(), "command 40 0");
}

TEST_F(NativeControlsTest, ComboBoxFindsWholeStringsAfterTheStartAndWraps) {
    plat::WindowHandle combo = Make("COMBOBOX", parent, 0, 1);
    // The indices are Ridge 0, Basin 1, ridge 2 and Crater 3. Two entries differ only by case,
    // which shows where a search began.
    for (const char* item : {"Ridge", "Basin", "ridge", "Crater"}) Send(combo, plat::cb::AddString, 0, Text(item));
    struct Case {
        int32_t start;
        const char* text;
        plat::LResult found;
    };
    // The search begins one past start, wraps round and tries start itself last: from 0 "ridge" is
    // found at 2, from 2 at 0, and from 3 "crater" is found at 3 again. "Rid" is only a beginning
    // and does not match. A start outside the list means the top, and INT32_MAX must be caught
    // before one is added to it, since the sum would overflow.
    const Case cases[] = {{-1, "RIDGE", 0}, {0, "ridge", 2}, {2, "Ridge", 0}, {3, "crater", 3},
                          {-1, "Rid", -1},  {-7, "basin", 1}, {99, "Basin", 1},
                          {INT32_MAX, "Basin", 1}};
    for (Case c : cases)
        EXPECT_EQ(Send(combo, plat::cb::FindStringExact, static_cast<plat::WParam>(c.start), Text(c.text)), c.found)
            << c.start << ' ' << c.text;
    // Index 4 is one past the end. The call reports an error and leaves nothing selected.
    EXPECT_EQ(Send(combo, plat::cb::SetCurSel, 4), plat::kListError);
    EXPECT_EQ(Send(combo, plat::cb::GetCurSel), -1);
    EXPECT_EQ(Send(combo, plat::cb::SetCurSel, 3), 3);
    // Entry 3 is selected at this point, so emptying the list has to drop the selection as well.
    Send(combo, plat::cb::ResetContent);
    EXPECT_EQ(Send(combo, plat::cb::GetCount), 0);
    EXPECT_EQ(Send(combo, plat::cb::GetCurSel), -1);
    EXPECT_EQ(Send(combo, plat::cb::FindStringExact, static_cast<plat::WParam>(-1), Text("Ridge")), -1);
}

TEST_F(NativeControlsTest, ProgressBarStepsWithinItsRange) {
    struct Case {
        int32_t low, high, step, start;
        std::vector<int32_t> after;
    };
    // A step that lands on the upper end stays there, and one that passes an end comes back in by
    // the amount it overshot. From 80 by 30 gives 110, which becomes 10; in 10..20, 18 plus 4
    // gives 22, which becomes 12; going down, 20 less 30 gives -10, which becomes 90. A range of
    // no width has nothing to wrap by, so the position stays put.
    const Case cases[] = {
        {0, 100, 10, 90, {100, 10, 20}},
        {0, 100, 30, 80, {10, 40, 70}},
        {10, 20, 4, 18, {12, 16, 20}},
        {0, 100, -30, 20, {90, 60, 30}},
        {5, 5, 1, 5, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        plat::WindowHandle bar = Make("msctls_progress32", parent, 0, 2);
        Send(bar, plat::pbm::SetRange32, static_cast<plat::WParam>(c.low), c.high);
        Send(bar, plat::pbm::SetStep, static_cast<plat::WParam>(c.step));
        Send(bar, plat::pbm::SetPos, static_cast<plat::WParam>(c.start));
        for (int32_t expected : c.after) {
            Send(bar, plat::pbm::StepIt);
            EXPECT_EQ(Send(bar, plat::pbm::GetPos), expected) << c.low << ".." << c.high << " by " << c.step;
        }
    }
}

TEST_F(NativeControlsTest, EditTakesTypedCharactersByStyle) {
    struct Case {
        uint32_t style;
        const char* typed;
        const char* text;
    };
    // The number style drops everything but digits, and read-only drops all typing. Backspace
    // removes the character before it and does nothing in an empty field.
    const Case cases[] = {{0, "a1 b", "a1 b"}, {plat::kEditNumber, "a1 b2", "12"}, {plat::kEditReadOnly, "abc", ""},
                          {0, "ab\bc", "ac"},  {0, "\b\b", ""}};
    for (const Case& c : cases) {
        plat::WindowHandle edit = Make("EDIT", parent, c.style, 3);
        // The cast keeps a byte above 0x7F from turning negative where char is signed.
        for (const char* p = c.typed; *p; ++p) Send(edit, plat::msg::Char, static_cast<uint8_t>(*p));
        EXPECT_EQ(plat::GetNativeWindowText(edit), c.text) << c.typed;
    }
}

TEST_F(NativeControlsTest, StatusBarLiesAlongTheParentsBottom) {
    plat::WindowHandle bar = Make("msctls_statusbar32", parent, 0, 0);
    // The size message carries no measurements. The bar has to take its place from the parent,
    // whatever size it was created with.
    Send(bar, plat::msg::Size);
    plat::WinRect r;
    ASSERT_TRUE(plat::GetNativeWindowRect(bar, r));
    EXPECT_EQ(r, (plat::WinRect{0, 200 - plat::kStatusBarHeight, 300, 200}));
    // The low byte, 2, is the part.
    Send(bar, plat::sb::SetText, 0x102, Text("Part two"));  // the high byte is the drawing type
    EXPECT_EQ(plat::GetStatusPartText(bar, 2), "Part two");
    EXPECT_EQ(Send(bar, plat::sb::GetTextLength, 2), 8);
    // A part that was never given text has length 0.
    EXPECT_EQ(Send(bar, plat::sb::GetTextLength, 3), 0);
}

TEST_F(NativeControlsTest, TemplateControlsAreLaidOutInDialogUnits) {
    plat::DialogTemplate t;
    t.caption = "Plain";
    t.cx = 100;
    t.cy = 40;
    // After the class and text come the id, then x, y, width and height in dialog units, then the
    // style.
    t.items.push_back({"BUTTON", "Go", 5, 8, 16, 40, 8, plat::kButtonStyleDefPush});
    t.items.push_back({"BUTTON", "Stop", 2, 52, 16, 40, 8, 0});
    plat::RegisterDialogResource("plain", t);
    // Registered in lower case and asked for in upper case, so the lookup must ignore case.
    plat::WindowHandle d = plat::CreateDialogFromResource(nullptr, "PLAIN", parent, SilentDialogProc, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(plat::GetNativeClassName(d), plat::kDialogClassName);
    EXPECT_FALSE(plat::IsNativeWindowVisible(d));
    plat::WinRect r;
    plat::GetNativeWindowRect(plat::GetChildById(d, 5), r);
    // Across, a unit is 1.5 pixels, and down it is 1.625. The left edge 8 becomes 12, the top 16
    // becomes 26, the right edge 48 becomes 72 and the bottom 24 becomes 39.
    EXPECT_EQ(r, (plat::WinRect{12, 26, 72, 39}));
    EXPECT_EQ(plat::DialogUnitsToPixels(0, 0, 100, 40), (plat::WinRect{0, 0, 150, 65}));
    EXPECT_EQ(plat::CreateDialogFromResource(nullptr, 77, parent, SilentDialogProc, 0), nullptr);

    // Return stands for the template's default button; a close request no procedure answers
    // becomes Cancel. Messages of other windows are not the dialog's.
    g_Log.clear();
    // The key goes to button 2, yet the command must name button 5, because 5 has the default
    // style.
    plat::WindowMessage key{plat::GetChildById(d, 2), plat::msg::KeyDown, plat::kKeyReturn, 0};
    EXPECT_TRUE(plat::IsDialogMessageFor(d, key));
    Send(d, plat::msg::Close);
    // Cancel is only offered to the procedure. As it does not act on it, the dialog stays alive.
    EXPECT_TRUE(plat::IsNativeWindow(d));
    plat::WindowMessage elsewhere{parent, plat::msg::KeyDown, plat::kKeyReturn, 0};
    EXPECT_FALSE(plat::IsDialogMessageFor(d, elsewhere));
    EXPECT_FALSE(plat::IsDialogMessageFor(nullptr, key));
    // Button 5 comes from Return and 2 from the close request. The two refused messages must add
    // nothing.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"dialog command 5", "dialog command 2"}));
}

TEST_F(NativeControlsTest, WaitWithoutAPlayerEndsAtOnce) {
    // The queue is empty and no hook is set, so nothing could ever wake the wait. It returns false
    // instead of blocking.
    EXPECT_FALSE(plat::WaitNativeMessage());
    // The hook is called when the wait finds nothing, and the message it posts is what lets the
    // wait succeed.
    plat::SetMessageWaitHook([] { plat::PostNativeMessage(nullptr, plat::msg::User, 0, 0); });
    EXPECT_TRUE(plat::WaitNativeMessage());
    plat::SetMessageWaitHook(nullptr);
    // The posted message was never taken out, so it is cleared here together with the hook.
    plat::ClearMessageQueue();
}

TEST_F(NativeControlsTest, DrawingObjectsKeepWhatTheyWereMadeWith) {
    // Counts are compared with this starting value, since objects made elsewhere may still be
    // alive.
    size_t before = plat::LiveDrawingObjectCount();
    plat::FontDescription d = plat::DefaultGuiFontDescription();
    d.faceName = std::string(40, 'F');
    plat::FontHandle font = plat::CreateFontFromDescription(d);
    plat::FontDescription back;
    ASSERT_TRUE(plat::GetFontDescription(font, back));
    // A face name has room for 32 characters including the terminator, so 40 are cut to 31.
    EXPECT_EQ(back.faceName.size(), 31u);
    plat::BrushHandle brush = plat::CreateSolidBrush(plat::MakeColourRef(0x12, 0x34, 0x56));
    uint32_t colour = 0;
    ASSERT_TRUE(plat::GetBrushColour(brush, colour));
    // Red sits in the lowest byte, so 0x12, 0x34, 0x56 read back in reverse order.
    EXPECT_EQ(colour, 0x563412u);
    EXPECT_EQ(plat::LiveDrawingObjectCount(), before + 2);
    EXPECT_TRUE(plat::DeleteFont(font));
    EXPECT_TRUE(plat::DeleteBrush(brush));
    // A handle already deleted is refused, and the count below shows that it was not subtracted
    // twice.
    EXPECT_FALSE(plat::DeleteBrush(brush));
    EXPECT_EQ(plat::LiveDrawingObjectCount(), before);
}

TEST_F(NativeControlsTest, BitmapFilesAreReadOrRefused) {
    TempFolder folder("bitmaps");
    // Builds headers only, 14 bytes for the file and 40 for the picture, with no pixels behind
    // them. Cases that load therefore show that the size is taken from the headers alone.
    auto bmp = [](int32_t infoSize, int32_t width, int32_t height) {
        std::vector<unsigned char> b(54, 0);
        b[0] = 'B';
        b[1] = 'M';
        auto put = [&](size_t at, int32_t v) {
            // Lowest byte first. The value is made unsigned before the shift, so -9 is written as
            // F7 FF FF FF.
            for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
        };
        put(14, infoSize);
        // The 12-byte header stores its sides as 16-bit values, so 640 becomes 80 02 at offset 18.
        // The longer header uses 32 bits, at 18 and 22.
        if (infoSize == 12) {
            b[18] = static_cast<unsigned char>(width & 0xFF);
            b[19] = static_cast<unsigned char>(width >> 8);
            b[20] = static_cast<unsigned char>(height & 0xFF);
            b[21] = static_cast<unsigned char>(height >> 8);
        } else {
            put(18, width);
            put(22, height);
        }
        return b;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool loads;
        int32_t width, height;
    };
    // Sound in all but its second byte, so only the signature can be the reason for refusing it.
    std::vector<unsigned char> notBitmap = bmp(40, 8, 8);
    notBitmap[1] = 'Z';
    // A negative height means rows stored from the top, and its size is reported as positive.
    // INT32_MIN is refused because it has no positive counterpart in 32 bits. The limit holds for
    // both signs and both header kinds, and the limit itself still loads.
    const Case cases[] = {
        {"bottom-up", bmp(40, 300, 64), true, 300, 64},
        {"top-down", bmp(40, 16, -9), true, 16, 9},
        {"core header", bmp(12, 640, 48), true, 640, 48},
        {"no magic", notBitmap, false, 0, 0},
        {"short", std::vector<unsigned char>{'B', 'M', 0, 0}, false, 0, 0},
        {"zero width", bmp(40, 0, 10), false, 0, 0},
        {"negative width", bmp(40, -5, 10), false, 0, 0},
        {"lowest height", bmp(40, 4, INT32_MIN), false, 0, 0},
        {"tiny header", bmp(8, 4, 4), false, 0, 0},
        // A side no screen could show would carry the caller's window coordinates past their range.
        {"largest sides", bmp(40, plat::kMaxBitmapSide, -plat::kMaxBitmapSide), true, plat::kMaxBitmapSide, plat::kMaxBitmapSide},
        {"widest width", bmp(40, INT32_MAX, 64), false, 0, 0},
        {"one past the limit", bmp(40, 8, plat::kMaxBitmapSide + 1), false, 0, 0},
        {"core header past the limit", bmp(12, 65535, 8), false, 0, 0},
    };
    for (const Case& c : cases) {
        std::string path = folder.Path() + "/image.bmp";
        // The same file is rewritten for each case, so it is cut to nothing first. The stream is a
        // temporary that closes at the end of the statement, so the bytes are on disk before the
        // load.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        plat::ImageHandle image = plat::LoadBitmapFile(path);
        EXPECT_EQ(image != nullptr, c.loads) << c.name;
        int32_t w = 0, h = 0;
        // Size is checked only for images that loaded; the zeros in the refused cases are fillers.
        if (image) {
            EXPECT_TRUE(plat::GetImageSize(image, w, h));
            EXPECT_EQ(w, c.width) << c.name;
            EXPECT_EQ(h, c.height) << c.name;
            EXPECT_TRUE(plat::DeleteImage(image));
        }
    }
    EXPECT_EQ(plat::LoadBitmapFile(folder.Path() + "/missing.bmp"), nullptr);
}

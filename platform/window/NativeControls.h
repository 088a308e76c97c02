// The platform's own controls, the MDI client and the plain dialog class over the headless
// window backend. Each control keeps the state a desktop would draw (check marks, list items,
// positions, part texts, fonts) and answers the control messages with the platform's numbers,
// so the window library drives these windows exactly as it would on a desktop and tests read
// back what would be shown. Notifications go to the parent as command messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/NativeWindow.h"

namespace plat {

constexpr const char* kDialogClassName = "#32770";

namespace msg {
constexpr uint32_t SetFont = 0x0030;
constexpr uint32_t GetFont = 0x0031;
constexpr uint32_t InitDialog = 0x0110;
constexpr uint32_t MdiCreate = 0x0220;
constexpr uint32_t MdiDestroy = 0x0221;
constexpr uint32_t User = 0x0400;
}  // namespace msg

// Buttons.
namespace bm {
constexpr uint32_t GetCheck = 0x00F0;
constexpr uint32_t SetCheck = 0x00F1;
constexpr uint32_t Click = 0x00F5;
}  // namespace bm
constexpr uint32_t kNotifyClicked = 0;  // BN_CLICKED
constexpr uint32_t kButtonStylePush = 0x0000;
constexpr uint32_t kButtonStyleDefPush = 0x0001;
constexpr uint32_t kButtonStyleCheckBox = 0x0002;
constexpr uint32_t kButtonStyleAutoCheckBox = 0x0003;
constexpr uint32_t kButtonStyleRadio = 0x0004;
constexpr uint32_t kButtonStyle3State = 0x0005;
constexpr uint32_t kButtonStyleAuto3State = 0x0006;
constexpr uint32_t kButtonStyleGroupBox = 0x0007;
constexpr uint32_t kButtonStyleAutoRadio = 0x0009;
constexpr uint32_t kButtonTypeMask = 0x000F;

// Statics.
namespace stm {
constexpr uint32_t SetImage = 0x0172;
constexpr uint32_t GetImage = 0x0173;
}  // namespace stm
constexpr uint32_t kStaticCentre = 0x0001;
constexpr uint32_t kStaticBitmap = 0x000E;
constexpr uint32_t kStaticEndEllipsis = 0x4000;

// Edits.
constexpr uint32_t kEditAutoHScroll = 0x0080;
constexpr uint32_t kEditReadOnly = 0x0800;
constexpr uint32_t kEditNumber = 0x2000;
constexpr uint32_t kNotifyEditChange = 0x0300;  // EN_CHANGE

// List boxes and combo boxes. Their failures answer -1.
constexpr LResult kListError = -1;
namespace lb {
constexpr uint32_t AddString = 0x0180;
constexpr uint32_t SetCurSel = 0x0186;
constexpr uint32_t GetCurSel = 0x0188;
constexpr uint32_t GetCount = 0x018B;
}  // namespace lb
namespace cb {
constexpr uint32_t AddString = 0x0143;
constexpr uint32_t GetCount = 0x0146;
constexpr uint32_t GetCurSel = 0x0147;
constexpr uint32_t ResetContent = 0x014B;
constexpr uint32_t SetCurSel = 0x014E;
constexpr uint32_t FindStringExact = 0x0158;
}  // namespace cb
constexpr uint32_t kNotifySelChange = 1;  // CBN_SELCHANGE
constexpr uint32_t kListHasStrings = 0x0040;
constexpr uint32_t kListNotify = 0x0001;
constexpr uint32_t kComboDropDownList = 0x0003;

// Sliders (track bars).
namespace tbm {
constexpr uint32_t GetPos = 0x0400;
constexpr uint32_t GetRangeMin = 0x0401;
constexpr uint32_t GetRangeMax = 0x0402;
constexpr uint32_t SetPos = 0x0405;
constexpr uint32_t SetRange = 0x0406;  // lParam: low word minimum, high word maximum
}  // namespace tbm

// Progress bars: range 0 to 100 and step 10 until told otherwise.
namespace pbm {
constexpr uint32_t SetRange = 0x0401;
constexpr uint32_t SetPos = 0x0402;
constexpr uint32_t DeltaPos = 0x0403;
constexpr uint32_t SetStep = 0x0404;
constexpr uint32_t StepIt = 0x0405;
constexpr uint32_t SetRange32 = 0x0406;
constexpr uint32_t GetPos = 0x0408;
}  // namespace pbm

// Spin buttons (up-down controls).
namespace udm {
constexpr uint32_t SetBuddy = 0x0469;
constexpr uint32_t GetBuddy = 0x046A;
constexpr uint32_t SetRange32 = 0x046F;
constexpr uint32_t SetPos32 = 0x0471;
constexpr uint32_t GetPos32 = 0x0472;
}  // namespace udm
constexpr uint32_t kSpinSetBuddyInt = 0x0002;
constexpr uint32_t kSpinAlignLeft = 0x0008;
constexpr uint32_t kSpinArrowKeys = 0x0020;
constexpr uint32_t kSpinNoThousands = 0x0080;

// Status bars.
namespace sb {
constexpr uint32_t SetText = 0x0401;
constexpr uint32_t GetText = 0x0402;
constexpr uint32_t GetTextLength = 0x0403;
}  // namespace sb
constexpr uint32_t kStatusSizeGrip = 0x0100;
constexpr int32_t kStatusBarHeight = 20;  // the headless bar's height
constexpr int32_t kStatusParts = 256;     // part indexes are one byte

// Window styles the controls and frames use.
constexpr uint32_t kStyleOverlappedWindow = 0x00CF0000;
constexpr uint32_t kStyleCaption = 0x00C00000;
constexpr uint32_t kStyleBorder = 0x00800000;
constexpr uint32_t kStyleVScroll = 0x00200000;
constexpr uint32_t kStyleClipSiblings = 0x04000000;
constexpr uint32_t kStyleTabStop = 0x00010000;
constexpr uint32_t kExStyleClientEdge = 0x00000200;
constexpr uint32_t kMdiAllChildStyles = 0x0001;

// The request an MDI client answers with a new child window.
struct MdiCreateRequest {
    std::string className;
    std::string title;
    InstanceHandle owner = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t style = 0;
    LParam param = 0;
};

// The procedure of one of the platform's own classes (letter case ignored).
WindowProcedure SystemClassProcedure(const std::string& className);
// The backend forgets a control's state when its window goes, and every state at a reset.
void ForgetControlState(WindowHandle window);
void ResetControlStates();

// An MDI client inside the frame; its children take identifiers from the first one on.
WindowHandle CreateMdiClient(WindowHandle frame, uint32_t style, uintptr_t windowMenu,
                             uint32_t firstChildId, InstanceHandle instance);
uintptr_t GetMdiWindowMenu(WindowHandle client);
// The platform's default procedures of MDI frames (told their client, or none) and children.
LResult DefaultFrameProc(WindowHandle frame, WindowHandle client, uint32_t message, WParam wParam,
                         LParam lParam);
LResult DefaultMdiChildProc(WindowHandle child, uint32_t message, WParam wParam, LParam lParam);

// What a desktop would show, read back without pointer-filling messages.
uintptr_t GetControlFont(WindowHandle window);
std::vector<std::string> GetListItems(WindowHandle window);  // list and combo boxes
std::string GetStatusPartText(WindowHandle statusBar, int32_t part);
struct ControlRange {
    int32_t low = 0, high = 0;
};
ControlRange GetControlRange(WindowHandle window);  // sliders, progress and spin buttons

}  // namespace plat

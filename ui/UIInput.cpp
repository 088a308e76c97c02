#include "ui/UIInput.h"

#include <algorithm>

#include "app/input/DirectInput.h"
#include "platform/input/InputDevice.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "render/screen/ScreenSprite.h"
#include "ui/UIHost.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidget.h"

namespace {

// The interface's own space, whatever the display's size.
constexpr float kInterfaceWidth = 1024.0f;
constexpr float kInterfaceHeight = 768.0f;

void ClearPressed(DIDevice* device) {
    if (device) device->ClearState();
}

}  // namespace

// ---- UIInput --------------------------------------------------------------------------------

const std::vector<int32_t>& UIInput::NamedKeys() {
    // Letters, then the typing keys, the keypad, the arrows and the editing block, then F1 to F12.
    static const std::vector<int32_t> keys = {
        30,  48,  46,  32,  18,  33,  34,  35,  23,  36,  37,  38,  50,  49,  24,  25,  16,  19,
        31,  20,  22,  47,  17,  45,  21,  44,  1,   12,  13,  14,  15,  26,  27,  42,  54,  29,
        157, 56,  184, 28,  39,  40,  41,  43,  86,  51,  52,  53,  57,  58,  69,  70,  82,  79,
        80,  81,  75,  76,  77,  71,  72,  73,  78,  74,  55,  181, 83,  156, 200, 208, 203, 205,
        199, 201, 207, 209, 210, 211, 59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  87,  88};
    return keys;
}

UIInput::UIInput() {
    ClearPressed(uihost::Keyboard());
    ClearPressed(uihost::Mouse());
    BuildKeyNames();
}

UIInput::~UIInput() = default;

void UIInput::BuildKeyNames() {
    if (const DIDevice* keyboard = uihost::Keyboard()) {
        for (const int32_t code : NamedKeys()) {
            std::string name;
            if (keyboard->GetKeyName(static_cast<uint32_t>(code), name))
                keyNames.emplace_back(code, plat::NarrowToWide1252(name));
        }
    }
    keyNames.emplace_back(kLeftButtonCode, GetUIText("UI_MOUSE_LMB"));
    keyNames.emplace_back(kRightButtonCode, GetUIText("UI_MOUSE_RMB"));
    keyNames.emplace_back(kMiddleButtonCode, GetUIText("UI_MOUSE_MMB"));
}

void UIInput::PointerSteps(int sensitivity, uint32_t width, uint32_t height, float& perCountX, float& perCountY) {
    const float step = static_cast<float>(sensitivity) * 0.2f;
    // The display's size is the interface's box on it, which keeps the interface's shape: the
    // pointer goes as far a count across as down.
    float shareX = 1.0f, shareY = 1.0f;
    InterfaceShare(static_cast<float>(width), static_cast<float>(height), shareX, shareY);
    perCountX = step * (width > 0 ? static_cast<float>(width) * shareX / kInterfaceWidth : 1.0f);
    perCountY = step * (height > 0 ? static_cast<float>(height) * shareY / kInterfaceHeight : 1.0f);
}

void UIInput::FollowFreePointer(float x, float y, float width, float height) {
    if (!(width > 0.0f) || !(height > 0.0f)) return;
    // The interface's box keeps its shape, centred on the window.
    float shareX = 1.0f, shareY = 1.0f;
    InterfaceShare(width, height, shareX, shareY);
    const float left = width * (1.0f - shareX) * 0.5f, top = height * (1.0f - shareY) * 0.5f;
    cursorX = std::clamp((x - left) / (width * shareX) * kInterfaceWidth, 0.0f, kMaxX);
    cursorY = std::clamp((y - top) / (height * shareY) * kInterfaceHeight, 0.0f, kMaxY);
}

void UIInput::Poll() {
    gfx::DisplayMode mode{};
    if (const RenderDevice* device = RenderDevice::Existing()) mode = device->GetCurrentMode();
    float perCountX = 1.0f, perCountY = 1.0f;
    PointerSteps(uihost::MouseSensitivity(), mode.width, mode.height, perCountX, perCountY);
    Poll(uihost::Keyboard(), uihost::Mouse(), perCountX, perCountY);
}

void UIInput::Poll(const DIDevice* keyboard, const DIDevice* mouse, float unitsPerCountX, float unitsPerCountY) {
    ++m_PollCount;
    if (capture) {
        // The capturing widget reads the devices itself.
        capture->HandleCapturedInput();
        return;
    }
    if (keyboard) {
        if (keyboard->KeyPressed(kReturnKey)) select = keySelect = true;
        if (keyboard->KeyPressed(kEscapeKey)) back = true;
        // A later arrow wins over an earlier one pressed in the same frame.
        const int arrows[] = {kUpKey, kDownKey, kLeftKey, kRightKey};
        for (int i = 0; i < 4; ++i)
            if (keyboard->KeyPressed(arrows[i])) direction = i;
    }
    if (!mouse) return;
    cursorX = std::clamp(cursorX + static_cast<float>(mouse->GetX()) * unitsPerCountX, 0.0f, kMaxX);
    cursorY = std::clamp(cursorY + static_cast<float>(mouse->GetY()) * unitsPerCountY, 0.0f, kMaxY);
    // A system pointer the game does not hold goes where it is moved, in and out of the window:
    // the drawn one stands where it came to rest over the window, not where its counts add up.
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    if (plat::TakeFreePointerPlace(x, y, width, height)) FollowFreePointer(x, y, width, height);
    if (mouse->ButtonPressed(0)) {
        doubleClick = (mouse->GetButtonState(0) & kInputDoubleClick) != 0;
        select = true;
    }
    if (mouse->ButtonPressed(1)) back = true;
}

void UIInput::Reset() {
    direction = kNone;
    back = false;
    select = false;
    keySelect = false;
    // A press the menus have seen is not seen again.
    ClearPressed(uihost::Keyboard());
    ClearPressed(uihost::Mouse());
}

void UIInput::SetCaptureWidget(UIWidget* widget) {
    capture = widget;
    if (UICursor* cursor = UIManager::Instance().GetCursor()) cursor->shown = widget == nullptr;
}

std::wstring UIInput::GetKeyName(int32_t code) const {
    if (!keyNames.empty() && code > 0)
        for (const KeyName& entry : keyNames)
            if (entry.first == code) return entry.second;
    return GetUIText("UI_UNBOUND");
}

bool UIInput::IsKnownKey(int32_t code) const {
    if (code == -1) return true;
    return std::any_of(keyNames.begin(), keyNames.end(), [code](const KeyName& entry) { return entry.first == code; });
}

// ---- UICursor -------------------------------------------------------------------------------

UICursor::UICursor() : quad(std::make_unique<UIQuad>()) {
    quad->SetAtlasRect({kAtlasX, kAtlasY, kAtlasSize, kAtlasSize});
    quad->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
}

UICursor::~UICursor() = default;

void UICursor::SetPosition(float px, float py) {
    previousX = x;
    previousY = y;
    x = px;
    y = py;
}

void UICursor::Draw() {
    UIManager& ui = UIManager::Instance();
    if (!shown || !(ui.GetDialog() || ui.GetState() == UIManager::kStateActive)) return;
    quad->SetRect(x - kHalfSize, y - kHalfSize, x + kHalfSize, y + kHalfSize, 0.0f);
    ui.QueueQuad(quad.get());
}

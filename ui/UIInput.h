// UIInput: what the menus read of the keyboard and the mouse, as facts of one frame: a direction
// (the arrow keys), back (Escape, the right button), select (Return, the left button) and the
// pointer's place in the 1024 x 768 interface space. The frame tick polls it while the interface
// is visible; the facts stay set until Reset, which the manager calls at the end of every update
// and a screen calls as it enters and during its fades, so a key pressed during a fade is
// dropped. No joystick input reaches the menus.
//
// A widget that needs raw keys (a text field, a key-binding row) takes the capture: while it
// holds it, Poll only calls the widget's HandleCapturedInput and the pointer is hidden.
//
// The key-name table turns an input code (a keyboard scan code below 1000; 1000, 1001 and 1002
// the left, right and middle mouse buttons) into the text a binding row shows: keys are named by
// the keyboard (so they follow the user's layout), the buttons by the interface's texts.
//
// UICursor: the drawn pointer, a 32 x 32 picture of the atlas centred on its position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DIDevice;
class UIQuad;
class UIWidget;

class UIInput {
public:
    enum Direction : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kNone = 4 };
    // Keyboard scan codes the menus read.
    static constexpr int kReturnKey = 28;
    static constexpr int kEscapeKey = 1;
    static constexpr int kUpKey = 200;
    static constexpr int kDownKey = 208;
    static constexpr int kLeftKey = 203;
    static constexpr int kRightKey = 205;
    // The input codes of the mouse buttons in the key-name table and in bindings.
    static constexpr int kLeftButtonCode = 1000;
    static constexpr int kRightButtonCode = 1001;
    static constexpr int kMiddleButtonCode = 1002;
    // The pointer starts in the middle of the interface space and never leaves it.
    static constexpr float kStartX = 512.0f;
    static constexpr float kStartY = 384.0f;
    static constexpr float kMaxX = 1023.0f;
    static constexpr float kMaxY = 767.0f;

    using KeyName = std::pair<int32_t, std::wstring>;

    // Clears both devices' pressed states and builds the key-name table (from the host's
    // keyboard, and the button texts of the interface's string table).
    UIInput();
    ~UIInput();
    UIInput(const UIInput&) = delete;
    UIInput& operator=(const UIInput&) = delete;

    // The host's keyboard and mouse, and the pointer moved at the display's size and the
    // setting "UIMouseSensitivity".
    void Poll();
    // With the devices and a count's worth in interface units on each axis.
    void Poll(const DIDevice* keyboard, const DIDevice* mouse, float unitsPerCountX, float unitsPerCountY);
    // A mouse count's worth in interface units at the sensitivity and the display's size (0:
    // the interface's own): a fifth of the sensitivity, in display pixels.
    static void PointerSteps(int sensitivity, uint32_t width, uint32_t height, float& perCountX, float& perCountY);
    // The pointer put where a free system pointer stands over a window of that size (pixels from
    // its top left), through the interface's box on it.
    void FollowFreePointer(float x, float y, float width, float height);
    // Clears the facts of the frame and the devices' pressed states; the pointer, the last double
    // click and the capture stay.
    void Reset();
    unsigned GetPollCount() const { return m_PollCount; }

    // The widget that takes every poll (none: normal polling); the pointer hides while one does.
    void SetCaptureWidget(UIWidget* widget);
    UIWidget* GetCaptureWidget() const { return capture; }

    // The code's name; "UI_UNBOUND"'s text for 0, -1, and every code without one.
    std::wstring GetKeyName(int32_t code) const;
    // True for -1 and for every code of the table.
    bool IsKnownKey(int32_t code) const;
    void AddKeyName(const KeyName& entry) { keyNames.push_back(entry); }
    const std::vector<KeyName>& GetKeyNames() const { return keyNames; }
    // The keys whose names the table asks the keyboard for, in the table's order.
    static const std::vector<int32_t>& NamedKeys();

    int32_t direction = kNone;
    bool back = false;
    bool select = false;
    // Select came from Return, not from a click: true wherever the pointer is.
    bool keySelect = false;
    float cursorX = kStartX;
    float cursorY = kStartY;
    // The last left click followed the press before it closely.
    bool doubleClick = false;
    std::vector<KeyName> keyNames;
    UIWidget* capture = nullptr;  // not owned

private:
    void BuildKeyNames();
    unsigned m_PollCount = 0;
};

class UICursor {
public:
    static constexpr float kHalfSize = 16.0f;
    // The pointer's picture in the interface atlas, in texels.
    static constexpr int32_t kAtlasX = 256, kAtlasY = 0, kAtlasSize = 32;

    // Shown, at (0, 0), its quad on the atlas.
    UICursor();
    ~UICursor();
    UICursor(const UICursor&) = delete;
    UICursor& operator=(const UICursor&) = delete;

    void SetPosition(float px, float py);
    // Queues the pointer's quad while shown, when a dialog is open or the screen is active.
    void Draw();
    UIQuad& GetQuad() { return *quad; }

    float x = 0.0f, y = 0.0f;
    float previousX = 0.0f, previousY = 0.0f;
    bool shown = true;

private:
    std::unique_ptr<UIQuad> quad;
};

// The keyboard, the mouse and one joystick or game pad. One holder finds the attached devices
// once; the devices are opened for a window on request and read once per frame, turning the raw
// state into per-key and per-button flags: 1 down, 2 held (already down at the previous update),
// 4 released at this update, 8 double click (a mouse press under 200 ms after the previous press
// of any mouse button). Besides the flags, a key or button remembers whether it went down during
// the update: a press and its release read in the same update leave only "released" in the flags,
// yet the press is not lost (a key tapped faster than a frame still works).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputDevice.h"

constexpr uint8_t kInputDown = 1;
constexpr uint8_t kInputHeld = 2;
constexpr uint8_t kInputReleased = 4;
constexpr uint8_t kInputDoubleClick = 8;
constexpr uint32_t kDoubleClickMilliseconds = 200;
constexpr uint32_t kInputRecordSize = sizeof(plat::InputEventRecord);
// How often a read that found the device lost tries to acquire it again before giving up for
// this frame (the next frame tries again).
constexpr int kMaxReacquireAttempts = 8;

class DIDevice {
public:
    DIDevice() = default;
    virtual ~DIDevice();
    DIDevice(const DIDevice&) = delete;
    DIDevice& operator=(const DIDevice&) = delete;

    // Acquires the device; on failure the device is not acquired and its flags are cleared. A
    // device that is not open answers the pointer error.
    virtual plat::InputResult Acquire();
    virtual uint8_t GetButtonState(int) const { return 0; }
    virtual bool ButtonPressed(int) const { return false; }
    virtual bool ButtonDown(int) const { return false; }
    virtual bool ButtonHeld(int) const { return false; }
    virtual bool ButtonReleased(int) const { return false; }
    virtual int32_t GetX() const { return 0; }
    virtual int32_t GetY() const { return 0; }
    virtual int32_t GetZ() const { return 0; }
    virtual int32_t GetRotationX() const { return 0; }
    virtual int32_t GetRotationY() const { return 0; }
    virtual int32_t GetRotationZ() const { return 0; }
    virtual int32_t GetSlider(int) const { return 0; }
    virtual uint32_t GetPOV(int) const { return 0; }
    virtual uint8_t GetKeyState(int) const { return 0; }
    virtual bool KeyPressed(int) const { return false; }
    virtual bool KeyDown(int) const { return false; }
    virtual bool KeyHeld(int) const { return false; }
    virtual bool KeyReleased(int) const { return false; }
    virtual void ClearState() {}
    virtual void ProcessState() {}
    virtual void ProcessEvents(uint32_t) {}

    // Reads this frame's state; the state buffer after a good read, else null.
    const uint8_t* Update();
    // The name of the key or button at the data-format offset; false leaves name as it was.
    bool GetKeyName(uint32_t offset, std::string& name) const;

    bool IsAcquired() const { return m_Acquired; }
    bool IsOpen() const { return m_Device != nullptr; }
    uint32_t GetType() const { return m_Instance.devType & 0xFF; }
    const plat::InputDeviceInstance& GetInstance() const { return m_Instance; }
    const plat::InputDeviceCaps& GetCaps() const { return m_Caps; }
    uint32_t GetStateSize() const { return m_StateSize; }
    uint32_t GetBufferedCount() const { return m_BufferedCount; }
    size_t GetStateBufferBytes() const { return m_State.size() * kInputRecordSize; }

protected:
    // Record i of the last buffered read.
    const plat::InputEventRecord& Record(uint32_t i) const { return m_State[i]; }
    // The last immediate state, GetStateSize bytes.
    const uint8_t* StateBytes() const { return reinterpret_cast<const uint8_t*>(m_State.data()); }

private:
    friend class DirectInput;
    friend DIDevice* OpenDevice(uint32_t, uint32_t, plat::WindowHandle, uint32_t, uint32_t,
                                const plat::InputDataFormat&);
    // Acquires again while the device answers "input lost", a bounded number of times; false
    // (and not acquired) unless the last answer was plain success.
    bool Reacquire();
    void Close();

    bool m_Acquired = false;
    std::unique_ptr<plat::InputDeviceInterface> m_Device;
    plat::InputDeviceInstance m_Instance;
    plat::InputDeviceCaps m_Caps;
    // Event records in buffered mode; in immediate mode enough records to hold one state.
    std::vector<plat::InputEventRecord> m_State;
    uint32_t m_StateSize = 0;
    uint32_t m_BufferedCount = 0;
};

class DIMouse : public DIDevice {
public:
    static constexpr int kButtons = 8;
    DIMouse();
    uint8_t GetButtonState(int button) const override;
    bool ButtonPressed(int button) const override;
    bool ButtonDown(int button) const override { return GetButtonState(button) & kInputDown; }
    bool ButtonHeld(int button) const override { return GetButtonState(button) & kInputHeld; }
    bool ButtonReleased(int button) const override {
        return GetButtonState(button) & kInputReleased;
    }
    int32_t GetX() const override { return m_X; }
    int32_t GetY() const override { return m_Y; }
    int32_t GetZ() const override { return m_Z; }
    void ClearState() override;
    void ProcessState() override;
    void ProcessEvents(uint32_t count) override;

private:
    void Press(int button);
    int32_t m_X = 0, m_Y = 0, m_Z = 0;
    uint8_t m_Buttons[kButtons] = {};
    bool m_WentDown[kButtons] = {};  // a press read at the last update
    uint32_t m_LastPressTime;
    bool m_PressedBefore = false;  // no double click before the first press
};

class DIKeyboard : public DIDevice {
public:
    static constexpr int kKeys = 256;
    // Key codes outside 0 to 255 are refused: they read as not pressed.
    uint8_t GetKeyState(int key) const override;
    // Went down at the last update, whether or not it is still down.
    bool KeyPressed(int key) const override;
    bool KeyDown(int key) const override { return GetKeyState(key) & kInputDown; }
    bool KeyHeld(int key) const override { return GetKeyState(key) & kInputHeld; }
    bool KeyReleased(int key) const override { return GetKeyState(key) & kInputReleased; }
    void ClearState() override;
    void ProcessState() override;
    void ProcessEvents(uint32_t count) override;

private:
    uint8_t m_Keys[kKeys] = {};
    bool m_WentDown[kKeys] = {};  // a press read at the last update
};

class DIJoystick : public DIDevice {
public:
    // The state byte of a button (128 while pressed); buttons beyond the device's count read 0.
    uint8_t GetButtonState(int button) const override;
    int32_t GetX() const override { return State().x; }
    int32_t GetY() const override { return State().y; }
    int32_t GetZ() const override { return State().z; }
    int32_t GetRotationX() const override { return State().rx; }
    int32_t GetRotationY() const override { return State().ry; }
    int32_t GetRotationZ() const override { return State().rz; }
    int32_t GetSlider(int index) const override;
    uint32_t GetPOV(int index) const override;

private:
    plat::JoystickState State() const;
};

// The process-wide holder of the input system and of every device object.
class DirectInput {
public:
    static DirectInput& Instance();
    // The holder when it has been made, else null; never makes it.
    static DirectInput* FindInstance();
    ~DirectInput();
    DirectInput(const DirectInput&) = delete;
    DirectInput& operator=(const DirectInput&) = delete;

    static void ClearDevices();
    static void Shutdown();
    // The holder's input system and devices, for the create operations.
    static plat::InputSystem* System();
    static const std::vector<DIDevice*>& Devices();

    // Deletes the holder; the next Instance makes a new one and enumerates again.
    static void DestroyInstance();

private:
    DirectInput();
};

// Opens the device of the type for the window, reusing one already open. Null without a window,
// an input system or a device of the type. The buffer size counts event records; 0 reads the
// immediate state only.
DIDevice* DirectInputCreateKeyboard(plat::WindowHandle window, uint32_t cooperativeFlags,
                                    uint32_t bufferSize, const plat::InputDataFormat& format);
DIDevice* DirectInputCreateMouse(plat::WindowHandle window, uint32_t cooperativeFlags,
                                 uint32_t bufferSize, const plat::InputDataFormat& format);
// The first joystick or game pad, immediate mode.
DIDevice* DirectInputCreateJoystick(plat::WindowHandle window, uint32_t cooperativeFlags,
                                    const plat::InputDataFormat& format);

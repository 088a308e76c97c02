// Controller actions: one binding each, tying one game action to one physical input (a key, a
// mouse button or a mouse axis) and answering what that input does at the present poll. The
// bindings only read the state the device kept from its last poll; they never poll, buffer,
// scale or invert. A GameController holds the bindings of every action and asks them in turn.
//
// Bindings are data objects: built by class name and filled from the text object format, they
// enter the controller their "Controller" property names. Most are made in code by the
// controller's binding operations.
#pragma once

#include <cstdint>
#include <string>

#include "app/input/GameAction.h"
#include "core/Abstract.h"
#include "core/PQEnumTable.h"

class DIDevice;
class GameController;


// The question asked of a binding.
enum eQueryKind : int32_t {
    QUERY_STATE = 0,     // is the input active now
    QUERY_PRESSED = 1,   // went down at the last poll
    QUERY_RELEASED = 2,  // came up at the last poll
    QUERY_HELD = 3,      // was already down at the previous poll
};

// The descriptions of the three mouse axes; the controller compares descriptions with them.
extern const std::string kMouseAxisXDescription;
extern const std::string kMouseAxisYDescription;
extern const std::string kMouseAxisZDescription;
extern const std::string kUnknownInputDescription;

// The highest keyboard scan code a binding accepts; codes above it, or below 0, are refused.
constexpr int kMaxBindingScanCode = 255;
// The mouse buttons a binding can read, when the mouse reports no count of its own.
constexpr int kMaxBindingMouseButtons = 8;

class ControllerAction : public Abstract {
public:
    ~ControllerAction() override;

    void DeclareVariables() override;
    // The action, and the controller the "Controller" property names (none unless that is a
    // living GameController).
    void ReadVariables() override;
    void WriteVariables() override;

    virtual int32_t GetValue(int32_t queryKind) = 0;
    // The key's scan code or the button number; nothing in the base and the axes.
    virtual void SetInput(int32_t /*code*/) {}
    // -1 in the base and the axes.
    virtual int32_t GetInputCode() const { return -1; }
    // Takes the device from the application; nothing in the base.
    virtual void AttachDevice() {}
    virtual std::string GetDescription() const { return kUnknownInputDescription; }

    eGameAction GetAction() const { return m_Action; }
    // The owning controller, none when it is gone.
    GameController* GetController() const;
    void SetController(GameController* controller) { m_Controller = controller; }
    bool IsRegistered() const { return m_Registered; }
    // Enters the binding in its controller once: the controller takes it, then the device is
    // attached. Nothing when already registered, without a controller, or when the binding's
    // input is one no device has.
    void Register();

protected:
    ControllerAction(eGameAction action, GameController* controller);
    // The input is one the device can read; a binding that is not stays out of its controller.
    virtual bool HasValidInput() const { return true; }

private:
    eGameAction m_Action;
    GameController* m_Controller;  // not owned; checked live before use
    bool m_Registered = false;
};

// A binding on the keyboard or the mouse.
class ControllerActionPC : public ControllerAction {
public:
    DIDevice* GetDevice() const { return m_Device; }

protected:
    ControllerActionPC(DIDevice* device, eGameAction action, GameController* controller)
        : ControllerAction(action, controller), m_Device(device) {}
    DIDevice* m_Device;  // not owned: the application's keyboard or mouse
};

class ControllerActionKeyboard : public ControllerActionPC {
    PQ_DECLARE_CLASS(ControllerActionKeyboard)
public:
    ControllerActionKeyboard()
        : ControllerActionKeyboard(0, nullptr, ACTION_MOVEFORWARD, nullptr) {}
    ControllerActionKeyboard(int32_t key, DIDevice* device, eGameAction action,
                             GameController* controller);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // 0: the key's state byte (1 went down, 3 held, 4 came up, 0 up); 1 pressed; 2 released;
    // 3 held; other kinds 0. A key outside 0 to 255 reads 0.
    int32_t GetValue(int32_t queryKind) override;
    // A code outside 0 to 255 is refused and the key stays as it was.
    void SetInput(int32_t code) override;
    int32_t GetInputCode() const override { return m_Key; }
    void AttachDevice() override;
    // The keyboard's name of the key; "UNKNOWN" when it has none.
    std::string GetDescription() const override;

protected:
    bool HasValidInput() const override;

private:
    int32_t m_Key;
};

class ControllerActionMouseButton : public ControllerActionPC {
    PQ_DECLARE_CLASS(ControllerActionMouseButton)
public:
    ControllerActionMouseButton()
        : ControllerActionMouseButton(0, nullptr, ACTION_MOVEFORWARD, nullptr) {}
    ControllerActionMouseButton(int32_t button, DIDevice* device, eGameAction action,
                                GameController* controller);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // 0 down; 1 pressed; 2 released; 3 held; other kinds as 0.
    int32_t GetValue(int32_t queryKind) override;
    // A button the mouse does not have is refused.
    void SetInput(int32_t code) override;
    // -17 minus the button number.
    int32_t GetInputCode() const override { return -17 - m_Button; }
    void AttachDevice() override;
    std::string GetDescription() const override;

    // The number of buttons a mouse binding may read on the device (none: the most a mouse
    // state holds).
    static int ButtonCount(const DIDevice* mouse);

protected:
    bool HasValidInput() const override;

private:
    int32_t m_Button;
};

class ControllerActionMouseAxis : public ControllerActionPC {
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The movement along the axis since the previous poll, negated when asked; every query
    // kind reads the same.
    int32_t GetValue(int32_t queryKind) override;
    void AttachDevice() override;
    virtual int32_t ReadAxis() const = 0;
    bool IsNegated() const { return m_Negate; }

protected:
    ControllerActionMouseAxis(DIDevice* device, eGameAction action, GameController* controller,
                              bool negate)
        : ControllerActionPC(device, action, controller), m_Negate(negate) {}

private:
    bool m_Negate;
};

class ControllerActionMouseAxisX : public ControllerActionMouseAxis {
    PQ_DECLARE_CLASS(ControllerActionMouseAxisX)
public:
    ControllerActionMouseAxisX()
        : ControllerActionMouseAxisX(nullptr, ACTION_MOVEFORWARD, nullptr, false) {}
    ControllerActionMouseAxisX(DIDevice* device, eGameAction action, GameController* controller,
                               bool negate)
        : ControllerActionMouseAxis(device, action, controller, negate) {}
    int32_t ReadAxis() const override;
    std::string GetDescription() const override { return kMouseAxisXDescription; }
};

class ControllerActionMouseAxisY : public ControllerActionMouseAxis {
    PQ_DECLARE_CLASS(ControllerActionMouseAxisY)
public:
    ControllerActionMouseAxisY()
        : ControllerActionMouseAxisY(nullptr, ACTION_MOVEFORWARD, nullptr, false) {}
    ControllerActionMouseAxisY(DIDevice* device, eGameAction action, GameController* controller,
                               bool negate)
        : ControllerActionMouseAxis(device, action, controller, negate) {}
    int32_t ReadAxis() const override;
    std::string GetDescription() const override { return kMouseAxisYDescription; }
};

class ControllerActionMouseAxisZ : public ControllerActionMouseAxis {
    PQ_DECLARE_CLASS(ControllerActionMouseAxisZ)
public:
    ControllerActionMouseAxisZ()
        : ControllerActionMouseAxisZ(nullptr, ACTION_MOVEFORWARD, nullptr, false) {}
    ControllerActionMouseAxisZ(DIDevice* device, eGameAction action, GameController* controller,
                               bool negate)
        : ControllerActionMouseAxis(device, action, controller, negate) {}
    int32_t ReadAxis() const override;
    std::string GetDescription() const override { return kMouseAxisZDescription; }
};

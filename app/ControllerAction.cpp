/*
 * Binds game actions to keys, mouse buttons and mouse axes, and answers queries from the state the
 * device holds. A binding's fields come from its constructor or from its variable set:
 * DeclareVariables adds the entries, ReadVariables copies them into the fields and WriteVariables
 * copies them back. In the concrete bindings ReadVariables ends by registering, which hands the
 * binding to its controller and then fetches the application's device. Until a device is attached,
 * the value queries answer 0.
 */
#include "app/ControllerAction.h"

#include "app/AppGame.h"
#include "app/GameController.h"
#include "app/input/DirectInput.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"

// The concrete classes are registered here. The keyboard-or-mouse base and the common axis base
// are abstract and cannot be built by name.
PQ_REGISTER_BUILDER(ControllerActionKeyboard);
PQ_REGISTER_BUILDER(ControllerActionMouseButton);
PQ_REGISTER_BUILDER(ControllerActionMouseAxisX);
PQ_REGISTER_BUILDER(ControllerActionMouseAxisY);
PQ_REGISTER_BUILDER(ControllerActionMouseAxisZ);

// The header's extern declarations give these constants external linkage, so the controller
// compares against these same strings and a change of wording here reaches it too.
const std::string kMouseAxisXDescription = "Mouse Axis X";
const std::string kMouseAxisYDescription = "Mouse Axis Y";
const std::string kMouseAxisZDescription = "Mouse Axis Z";
const std::string kUnknownInputDescription = "UNKNOWN";

namespace {

// These names are the property keys of the text format; renaming one stops existing binding data
// from filling its field.
constexpr char kActionVariable[] = "Action";
constexpr char kControllerVariable[] = "Controller";
constexpr char kKeyVariable[] = "Key";
constexpr char kMouseButtonVariable[] = "MouseButton";
constexpr char kNegateVariable[] = "Negate";

using ActionVariable = PQVariableEnum<eGameAction>;

// Answers null while there is no application. AttachDevice then leaves the binding without a
// device, and it reads 0.
DIDevice* ControllerActionApplicationKeyboard() {
    AppGame* app = AppGame::FindInstance();
    return app ? app->GetKeyboard() : nullptr;
}

DIDevice* ApplicationMouse() {
    AppGame* app = AppGame::FindInstance();
    return app ? app->GetMouse() : nullptr;
}

// Both ends are included: 0 and 255 pass, -1 and 256 do not. The test also has to precede the
// unsigned cast in GetDescription, where -1 would turn into 4294967295.
bool IsScanCode(int32_t code) {
    return code >= 0 && code <= kMaxBindingScanCode;
}

// When the set has no variable of this name and type, the field keeps its value, so what the
// constructor gave survives incomplete data.
template <class Variable, class T>
void ReadInto(Abstract& object, const char* name, T& field) {
    if (auto* variable = object.GetVariableSet()->FindAs<Variable>(name)) field = variable->Get();
}

// The counterpart of ReadInto: an entry that is not there is skipped, not added.
template <class Variable, class T>
void WriteFrom(Abstract& object, const char* name, const T& field) {
    if (auto* variable = object.GetVariableSet()->FindAs<Variable>(name)) variable->SetValue(field);
}

}  // namespace

// ---- ControllerAction --------------------------------------------------------------------------

ControllerAction::ControllerAction(eGameAction action, GameController* controller)
    : Abstract(false), m_Action(action), m_Controller(controller) {}

ControllerAction::~ControllerAction() = default;

void ControllerAction::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    // The default action only fills the entry until data or WriteVariables replaces it. Derived
    // classes call this method first and then add their own entry.
    set->Add(new ActionVariable(kActionVariable, ACTION_MOVEFORWARD));
    set->Add(new PQVariableAbstractRef(kControllerVariable));
}

void ControllerAction::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    if (auto* action = set->FindAs<ActionVariable>(kActionVariable)) {
        // A name outside the table leaves an index no action has; such a binding answers for
        // no action anyone asks about, so it is harmless, but keep the field a real action.
        const int index = action->GetIndex();
        if (index >= 0 && index < ACTION_COUNT) m_Action = static_cast<eGameAction>(index);
    }
    auto* reference = set->FindAs<PQVariableAbstractRef>(kControllerVariable);
    // Unlike the action, the controller is not kept when the reference is missing or names
    // something else: it becomes null, and Register then does nothing.
    m_Controller = reference ? reference->GetTargetAs<GameController>() : nullptr;
}

void ControllerAction::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    if (auto* action = set->FindAs<ActionVariable>(kActionVariable)) action->Set(m_Action);
    // Goes through GetController so that a controller that has gone is written as none, not as a
    // stale pointer.
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kControllerVariable))
        reference->Set(GetController(), true);
}

// The raw pointer can outlive its controller. Code here must use this check before touching the
// controller, and not read m_Controller directly.
GameController* ControllerAction::GetController() const {
    return ObjectRegistry::Instance().FindLiveAs<GameController>(m_Controller);
}

void ControllerAction::Register() {
    GameController* controller = GetController();
    // The input is judged with the device the binding has at this moment. For a mouse button built
    // from data that is none yet, so the general limit of 8 buttons applies.
    if (m_Registered || !controller || !HasValidInput()) return;
    controller->AddBinding(m_Action, this);
    m_Registered = true;
    // Replaces a device given to the constructor with the application's own, or with null when
    // there is no application.
    AttachDevice();
}

// ---- Keyboard ----------------------------------------------------------------------------------

ControllerActionKeyboard::ControllerActionKeyboard(int32_t key, DIDevice* device,
                                                   eGameAction action, GameController* controller)
    : ControllerActionPC(device, action, controller), m_Key(key) {}

void ControllerActionKeyboard::DeclareVariables() {
    ControllerActionPC::DeclareVariables();
    GetVariableSet()->Add(new PQVariableInt(kKeyVariable, 0));
}

void ControllerActionKeyboard::ReadVariables() {
    ControllerActionPC::ReadVariables();
    ReadInto<PQVariableInt>(*this, kKeyVariable, m_Key);
    // Must come last, because registering depends on the controller and the key just read. Reading
    // the variables again does not enter the binding twice, since Register stops at its flag.
    Register();
}

void ControllerActionKeyboard::WriteVariables() {
    ControllerActionPC::WriteVariables();
    WriteFrom<PQVariableInt>(*this, kKeyVariable, m_Key);
}

int32_t ControllerActionKeyboard::GetValue(int32_t queryKind) {
    if (!m_Device || !IsScanCode(m_Key)) return 0;
    switch (queryKind) {
        case QUERY_STATE:
            // The one query that passes on a raw state byte instead of 0 or 1. A key that has just
            // come up gives 4, so a non-zero answer does not by itself mean the key is down.
            return m_Device->GetKeyState(m_Key);
        case QUERY_PRESSED:
            return m_Device->KeyPressed(m_Key) ? 1 : 0;
        case QUERY_RELEASED:
            return m_Device->KeyReleased(m_Key) ? 1 : 0;
        case QUERY_HELD:
            return m_Device->KeyHeld(m_Key) ? 1 : 0;
        default:
            return 0;
    }
}

// Needs no device, so a key can be chosen before one is attached. Neither the registration nor the
// action changes.
void ControllerActionKeyboard::SetInput(int32_t code) {
    if (IsScanCode(code)) m_Key = code;
}

void ControllerActionKeyboard::AttachDevice() {
    m_Device = ControllerActionApplicationKeyboard();
}

std::string ControllerActionKeyboard::GetDescription() const {
    std::string name;
    // The name counts only when GetKeyName reports success; without a device or with a code out of
    // range it is not asked.
    if (m_Device && IsScanCode(m_Key) && m_Device->GetKeyName(static_cast<uint32_t>(m_Key), name))
        return name;
    return kUnknownInputDescription;
}

bool ControllerActionKeyboard::HasValidInput() const {
    return IsScanCode(m_Key);
}

// ---- Mouse button ------------------------------------------------------------------------------

ControllerActionMouseButton::ControllerActionMouseButton(int32_t button, DIDevice* device,
                                                         eGameAction action,
                                                         GameController* controller)
    : ControllerActionPC(device, action, controller), m_Button(button) {}

int ControllerActionMouseButton::ButtonCount(const DIDevice* mouse) {
    // A reported count of 0 is taken as unknown, the same as no mouse, and gives 8.
    if (!mouse || mouse->GetCaps().buttons == 0) return kMaxBindingMouseButtons;
    const uint32_t buttons = mouse->GetCaps().buttons;
    // The smaller of the two limits: 3 buttons give 3 and 12 give 8. Comparing as unsigned before
    // the cast keeps a very large count from turning negative.
    return buttons < static_cast<uint32_t>(kMaxBindingMouseButtons) ? static_cast<int>(buttons)
                                                                    : kMaxBindingMouseButtons;
}

void ControllerActionMouseButton::DeclareVariables() {
    ControllerActionPC::DeclareVariables();
    GetVariableSet()->Add(new PQVariableInt(kMouseButtonVariable, 0));
}

void ControllerActionMouseButton::ReadVariables() {
    ControllerActionPC::ReadVariables();
    ReadInto<PQVariableInt>(*this, kMouseButtonVariable, m_Button);
    // The button and the controller have to be read before this, as Register tests both.
    Register();
}

void ControllerActionMouseButton::WriteVariables() {
    ControllerActionPC::WriteVariables();
    WriteFrom<PQVariableInt>(*this, kMouseButtonVariable, m_Button);
}

int32_t ControllerActionMouseButton::GetValue(int32_t queryKind) {
    // The button is tested again at each query because the attached mouse may have fewer buttons
    // than were assumed at registration. Button 5 is accepted while no device is known, but on a
    // three-button mouse it then reads 0.
    if (!m_Device || !HasValidInput()) return 0;
    switch (queryKind) {
        case QUERY_PRESSED:
            return m_Device->ButtonPressed(m_Button) ? 1 : 0;
        case QUERY_RELEASED:
            return m_Device->ButtonReleased(m_Button) ? 1 : 0;
        case QUERY_HELD:
            return m_Device->ButtonHeld(m_Button) ? 1 : 0;
        // The plain state and unknown kinds both land here and give 0 or 1, where the keyboard
        // passes on its state byte.
        default:
            return m_Device->ButtonDown(m_Button) ? 1 : 0;
    }
}

void ControllerActionMouseButton::SetInput(int32_t code) {
    // The limit follows the attached mouse: with three buttons 0 to 2 are taken, without a device
    // 0 to 7. A refused code leaves the old button in place.
    if (code >= 0 && code < ButtonCount(m_Device)) m_Button = code;
}

void ControllerActionMouseButton::AttachDevice() {
    m_Device = ApplicationMouse();
}

std::string ControllerActionMouseButton::GetDescription() const {
    // The text depends on the number alone, so it is available without a device. Numbers start at
    // 0, which makes button 3 the fourth.
    switch (m_Button) {
        case 0:
            return "Left Mouse Button";
        case 1:
            return "Right Mouse Button";
        case 2:
            return "Centre Mouse Button";
        default:
            return "Mouse Button" + std::to_string(m_Button);
    }
}

bool ControllerActionMouseButton::HasValidInput() const {
    return m_Button >= 0 && m_Button < ButtonCount(m_Device);
}

// ---- Mouse axes --------------------------------------------------------------------------------

void ControllerActionMouseAxis::DeclareVariables() {
    ControllerActionPC::DeclareVariables();
    GetVariableSet()->Add(new PQVariableBool(kNegateVariable, false));
}

void ControllerActionMouseAxis::ReadVariables() {
    ControllerActionPC::ReadVariables();
    ReadInto<PQVariableBool>(*this, kNegateVariable, m_Negate);
    // The axes keep the base class's answer that their input is valid, so registering here needs
    // just a live controller.
    Register();
}

void ControllerActionMouseAxis::WriteVariables() {
    ControllerActionPC::WriteVariables();
    WriteFrom<PQVariableBool>(*this, kNegateVariable, m_Negate);
}

int32_t ControllerActionMouseAxis::GetValue(int32_t) {
    // ReadAxis is the virtual step that picks the axis; the sign is handled here once for all
    // three classes. Without a device it gives 0, which negating does not change.
    const int32_t movement = ReadAxis();
    // Negating the most negative count would overflow; it stays the most positive one.
    if (!m_Negate) return movement;
    return movement == INT32_MIN ? INT32_MAX : -movement;
}

// Every axis binding shares the application's one mouse device with the button bindings; the axis
// classes differ in which movement they read from it.
void ControllerActionMouseAxis::AttachDevice() {
    m_Device = ApplicationMouse();
}

int32_t ControllerActionMouseAxisX::ReadAxis() const {
    return m_Device ? m_Device->GetX() : 0;
}

int32_t ControllerActionMouseAxisY::ReadAxis() const {
    return m_Device ? m_Device->GetY() : 0;
}

// In DirectInput the mouse's Z axis is normally the wheel, so this binding reads wheel movement.
int32_t ControllerActionMouseAxisZ::ReadAxis() const {
    return m_Device ? m_Device->GetZ() : 0;
}

/*
 * Turns a controller's answers into one frame of look, movement and action flags, and wipes them
 * on request. ReadFromController takes the look scaled by the profile, then the movement and
 * flags, and copies four of the flags into latches. ClearActions resets everything else but puts
 * those latches back, so a press read this frame can still be seen after the controls were
 * cleared, until the next read overwrites it.
 */
#include "player/ControlInput.h"

#include "game/objects/GameTime.h"

namespace {

// A look binding's answer (a key's 1, a mouse axis's movement) to a look delta.
constexpr float kLookUnit = 0.001f;
// "MouseSensitivity" to a factor: the default 5 is the bindings' own rate.
constexpr float kSensitivityFactor = 0.2f;

}  // namespace

void ControlInput::ClearActions() {
    const bool next = latchedNextWeapon, prev = latchedPrevWeapon;
    const bool fire1 = latchedFirePrimary, fire2 = latchedFireSecondary;
    *this = ControlInput{};
    latchedNextWeapon = next;
    latchedPrevWeapon = prev;
    latchedFirePrimary = fire1;
    latchedFireSecondary = fire2;
}

void ControlInput::ReadFromController(const GameActionSource& controller, const ControlInputContext& context) {
    const auto value = [&controller](eGameAction action, int kind) {
        return float(controller.NotifyAction(action, kind));
    };
    const auto flag = [&controller](eGameAction action, int kind) { return controller.NotifyAction(action, kind) > 0; };

    look.x = (value(ACTION_LOOKUP, kDown) - value(ACTION_LOOKDOWN, kDown)) * kLookUnit;
    look.y = (value(ACTION_LOOKLEFT, kDown) - value(ACTION_LOOKRIGHT, kDown)) * kLookUnit;
    look.z = 0.0f;
    // With a sensitivity of 10 the factor is 2, so an axis answer of 30 becomes 0.03 and then
    // 0.06; without a profile it stays 0.03.
    if (context.hasProfile) {
        const float factor = context.mouseSensitivity * kSensitivityFactor;
        look.x *= factor;
        look.y *= factor;
        if (context.invertMouse == 1) look.x = -look.x;
    }

    movement.x = value(ACTION_STRAFERIGHT, kDown) - value(ACTION_STRAFELEFT, kDown);
    movement.y = 0.0f;
    movement.z = value(ACTION_MOVEFORWARD, kDown) - value(ACTION_MOVEBACKWARD, kDown);
    jump = flag(ACTION_JUMP, kDown);
    duck = flag(ACTION_DUCK, kDown);
    firePrimary = flag(ACTION_FIREPRIMARY, kDown);
    fireSecondary = flag(ACTION_FIRESECONDARY, kDown);
    reload = flag(ACTION_RELOAD, kDown);
    // The actions are reached by counting up from ACTION_WEAPON1, so their enum values must stay
    // consecutive.
    for (int i = 0; i < 9; ++i) weapon[i] = flag(eGameAction(ACTION_WEAPON1 + i), kPressed);
    nextWeapon = flag(ACTION_NEXTWEAPON, kPressed);
    prevWeapon = flag(ACTION_PREVWEAPON, kPressed);

    // Latched before the weapon shift below is added: a shift sets nextWeapon or prevWeapon but
    // leaves the latches as read here.
    latchedNextWeapon = nextWeapon;
    latchedPrevWeapon = prevWeapon;
    latchedFirePrimary = firePrimary;
    latchedFireSecondary = fireSecondary;

    grenade = flag(ACTION_GRENADE, kHeld);
    if (context.torchEnabled) torch = flag(ACTION_TOGGLETORCH, kPressed);
    use = flag(ACTION_USEITEM, kPressed);
    showInfo = flag(ACTION_SHOWINFO, kDown);
    showScores = showInfo;
    screenshot = flag(ACTION_TAKESCREENSHOT, kPressed);
    chat = flag(ACTION_MPCHAT, kPressed);
    teamChat = flag(ACTION_MPTEAMCHAT, kPressed);

    // From 5 the clock returns to 1; from another scale, 0.5 included, it goes to 5, and the
    // earlier scale is not remembered.
    if (controller.NotifyAction(ACTION_TURBOBOOTS, kPressed) != 0 && !context.multiplayer && context.clock &&
        !context.clock->IsFixedStep())
        context.clock->SetScale(context.clock->GetScale() == kTurboScale ? 1.0 : kTurboScale);

    const int32_t shift = controller.NotifyAction(ACTION_WEAPONSHIFT, kPressed);
    if (shift < 0) prevWeapon = true;
    if (shift > 0) nextWeapon = true;
}

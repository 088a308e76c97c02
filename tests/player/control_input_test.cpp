// The player's controls read from a scripted controller: the answers each action gives per
// query kind, and what a frame's record holds after the read, the clear and the clock toggle.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "game/objects/GameTime.h"
#include "core/PQVariableEnum.h"
#include "player/ControlInput.h"

namespace {

// Answers what the script says for (action, kind), 0 for everything else.
class ScriptedController : public GameActionSource {
public:
    // The key holds the query kind beside the action, so one action can answer differently for
    // down, pressed and held. Tests change this map between reads to press or let go of a control.
    std::map<std::pair<int, int>, int32_t> answers;
    int32_t NotifyAction(eGameAction action, int32_t kind) const override {
        // A lookup with find leaves the map as it is; operator[] would insert a 0 for each unknown
        // key and cannot be used in a const method.
        const auto it = answers.find({int(action), kind});
        return it == answers.end() ? 0 : it->second;
    }
};

constexpr int kDown = ControlInput::kDown;
constexpr int kPressed = ControlInput::kPressed;
constexpr int kHeld = ControlInput::kHeld;

TEST(ControlInputTest, NoBindingGivesNothing) {
    ScriptedController none;
    ControlInput input;
    input.ReadFromController(none, {});
    for (float axis : {input.movement.x, input.movement.y, input.movement.z, input.look.x, input.look.y, input.look.z})
        EXPECT_EQ(axis, 0.0f);
    for (bool ControlInput::*flag :
         {&ControlInput::jump, &ControlInput::duck, &ControlInput::firePrimary, &ControlInput::fireSecondary,
          &ControlInput::reload, &ControlInput::nextWeapon, &ControlInput::prevWeapon, &ControlInput::latchedNextWeapon,
          &ControlInput::latchedPrevWeapon, &ControlInput::latchedFirePrimary, &ControlInput::latchedFireSecondary,
          &ControlInput::grenade, &ControlInput::torch, &ControlInput::use, &ControlInput::showInfo,
          &ControlInput::showScores, &ControlInput::screenshot, &ControlInput::chat, &ControlInput::teamChat})
        EXPECT_FALSE(input.*flag);
    for (bool chosen : input.weapon) EXPECT_FALSE(chosen);
}

TEST(ControlInputTest, LookDeltasFollowTheProfilesSensitivityAndInversion) {
    // The expected values are 0.001 per unit times sensitivity / 5, so 10 gives 0.001 * 2 = 0.002.
    // In the first row the sensitivity of 0 and the inversion of 1 must be ignored, because
    // hasProfile is false; if they were applied, looking would stop.
    const struct {
        bool hasProfile;
        float sensitivity;
        int invert;
        float pitch;  // for one unit of "ACTION_LOOKUP"
        float heading;  // for one unit of "ACTION_LOOKLEFT"
    } cases[] = {
        {false, 0.0f, 1, 0.001f, 0.001f},       // no profile: the bindings' own rate
        {true, 5.0f, 0, 0.001f, 0.001f},        // 5 is a factor of 1
        {true, 10.0f, 0, 0.002f, 0.002f},
        {true, 0.0f, 0, 0.0f, 0.0f},            // 0 stops looking
        {true, 5.0f, 1, -0.001f, 0.001f},       // only 1 inverts, and only the pitch
        {true, 5.0f, 2, 0.001f, 0.001f},
        {true, 5.0f, -1, 0.001f, 0.001f},
    };
    ScriptedController controller;
    // Both look actions answer in the same read, so a row with inversion shows at once that the
    // pitch changes sign and the heading does not.
    controller.answers = {{{ACTION_LOOKUP, kDown}, 1}, {{ACTION_LOOKLEFT, kDown}, 1}};
    for (const auto& c : cases) {
        ControlInputContext context;
        context.hasProfile = c.hasProfile;
        context.mouseSensitivity = c.sensitivity;
        context.invertMouse = c.invert;
        ControlInput input;
        input.ReadFromController(controller, context);
        EXPECT_FLOAT_EQ(input.look.x, c.pitch) << c.sensitivity << " " << c.invert;
        EXPECT_FLOAT_EQ(input.look.y, c.heading) << c.sensitivity << " " << c.invert;
        EXPECT_EQ(input.look.z, 0.0f);
    }
}

TEST(ControlInputTest, EachActionSetsItsFlagOnlyForItsQueryKind) {
    // The field belongs to the action by this table, not by its name: ACTION_SHOWINFO sets
    // showScores.
    const struct {
        eGameAction action;
        int kind;
        bool ControlInput::*field;
    } cases[] = {
        {ACTION_JUMP, kDown, &ControlInput::jump},
        {ACTION_DUCK, kDown, &ControlInput::duck},
        {ACTION_FIREPRIMARY, kDown, &ControlInput::firePrimary},
        {ACTION_FIRESECONDARY, kDown, &ControlInput::fireSecondary},
        {ACTION_RELOAD, kDown, &ControlInput::reload},
        {ACTION_NEXTWEAPON, kPressed, &ControlInput::nextWeapon},
        {ACTION_PREVWEAPON, kPressed, &ControlInput::prevWeapon},
        {ACTION_GRENADE, kHeld, &ControlInput::grenade},
        {ACTION_USEITEM, kPressed, &ControlInput::use},
        {ACTION_SHOWINFO, kDown, &ControlInput::showScores},
        {ACTION_TAKESCREENSHOT, kPressed, &ControlInput::screenshot},
        {ACTION_MPCHAT, kPressed, &ControlInput::chat},
        {ACTION_MPTEAMCHAT, kPressed, &ControlInput::teamChat},
    };
    for (const auto& c : cases) {
        // Each action is tried under all three kinds, with one answer at a time. ACTION_GRENADE
        // answering for kPressed, for example, must leave grenade false, as only kHeld sets it.
        for (int kind : {kDown, kPressed, kHeld}) {
            ScriptedController controller;
            controller.answers = {{{c.action, kind}, 1}};
            // A fresh record for each kind, so that a flag set in one pass cannot be mistaken for
            // the result of the next.
            ControlInput input;
            input.ReadFromController(controller, {});
            EXPECT_EQ(input.*c.field, kind == c.kind) << EnumTableOf<eGameAction>().GetText(c.action) << " " << kind;
        }
    }
    // A negative answer sets no flag.
    ScriptedController negative;
    // A test for nonzero would take -1 as a press; a flag needs an answer above zero.
    negative.answers = {{{ACTION_JUMP, kDown}, -1}};
    ControlInput input;
    input.ReadFromController(negative, {});
    EXPECT_FALSE(input.jump);
}

TEST(ControlInputTest, MovementAxesAndWeaponChoices) {
    ScriptedController controller;
    // Forward and backward are down together and must cancel out to 0 on z, while strafing left
    // alone gives -1 on x.
    controller.answers = {{{ACTION_STRAFELEFT, kDown}, 1}, {{ACTION_MOVEFORWARD, kDown}, 1},
                          {{ACTION_MOVEBACKWARD, kDown}, 1}, {{ACTION_WEAPON0, kPressed}, 1}};
    // Adding i relies on the nine actions from ACTION_WEAPON1 on having consecutive values. Odd
    // offsets answer 1, so weapon[1], [3], [5] and [7] are chosen and a shift by one slot would
    // show.
    for (int i = 0; i < 9; ++i) controller.answers[{ACTION_WEAPON1 + i, kPressed}] = i % 2;
    ControlInput input;
    input.ReadFromController(controller, {});
    EXPECT_EQ(input.movement.x, -1.0f);
    EXPECT_EQ(input.movement.y, 0.0f);
    EXPECT_EQ(input.movement.z, 0.0f);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(input.weapon[i], i % 2 == 1) << i;
    EXPECT_FALSE(input.weapon[9]);  // the tenth is never read from the controls
}

TEST(ControlInputTest, TheWheelShiftsByItsSign) {
    // Only the sign counts, not the size: -120 selects the previous weapon, 120 the next, and 0
    // neither.
    for (int32_t wheel : {-120, 0, 120}) {
        ScriptedController controller;
        controller.answers = {{{ACTION_WEAPONSHIFT, kPressed}, wheel}};
        ControlInput input;
        input.ReadFromController(controller, {});
        EXPECT_EQ(input.prevWeapon, wheel < 0) << wheel;
        EXPECT_EQ(input.nextWeapon, wheel > 0) << wheel;
        // The latched copies are of the buttons, taken before the wheel.
        EXPECT_FALSE(input.latchedNextWeapon);
        EXPECT_FALSE(input.latchedPrevWeapon);
    }
}

TEST(ControlInputTest, ClearingKeepsTheLatchedFlagsAndTheTorchNeedsItsSwitch) {
    ScriptedController controller;
    controller.answers = {{{ACTION_NEXTWEAPON, kPressed}, 1}, {{ACTION_FIREPRIMARY, kDown}, 1},
                          {{ACTION_FIRESECONDARY, kDown}, 1}, {{ACTION_TOGGLETORCH, kPressed}, 1},
                          {{ACTION_MOVEFORWARD, kDown}, 1}};
    // One record goes through all the reads and the clear below, since the test is about what
    // survives from one step to the next. The order of the steps matters.
    ControlInput input;
    ControlInputContext context;
    // The torch button is already pressed here, but the context does not enable the torch, so the
    // press is ignored.
    input.ReadFromController(controller, context);
    EXPECT_FALSE(input.torch);
    context.torchEnabled = true;
    input.ReadFromController(controller, context);
    EXPECT_TRUE(input.torch);
    // Not allowed any more: the flag keeps what it had.
    context.torchEnabled = false;
    // With the press gone as well, a read that assigned the flag afresh would turn it off.
    controller.answers.erase({ACTION_TOGGLETORCH, kPressed});
    input.ReadFromController(controller, context);
    EXPECT_TRUE(input.torch);

    // The last read still had next weapon and both fire buttons active, so their latched copies
    // are true when the clear comes. The live flags and the movement go back to nothing.
    input.ClearActions();
    EXPECT_TRUE(input.latchedNextWeapon);
    EXPECT_TRUE(input.latchedFirePrimary);
    EXPECT_TRUE(input.latchedFireSecondary);
    // The previous weapon button never answered, so this shows that the clear keeps latched values
    // and does not set them.
    EXPECT_FALSE(input.latchedPrevWeapon);
    EXPECT_FALSE(input.nextWeapon);
    EXPECT_FALSE(input.firePrimary);
    // The clear does reset the torch, unlike a read with the torch disabled.
    EXPECT_FALSE(input.torch);
    EXPECT_EQ(input.movement.z, 0.0f);
}

TEST(ControlInputTest, TurboTogglesOnlyASinglePlayerVariableClock) {
    // The toggle goes to 1 only from 5, and from anything else to 5, which is why 2 becomes 5. A
    // fixed clock or a multiplayer game leaves the scale alone.
    const struct {
        double before;
        bool fixed;
        bool multiplayer;
        double after;
    } cases[] = {
        {1.0, false, false, 5.0}, {5.0, false, false, 1.0}, {2.0, false, false, 5.0},
        {1.0, true, false, 1.0},  {1.0, false, true, 1.0},  {5.0, false, true, 5.0},
    };
    ScriptedController controller;
    controller.answers = {{{ACTION_TURBOBOOTS, kPressed}, 1}};
    for (const auto& c : cases) {
        GameTime clock(c.fixed);
        clock.SetScale(c.before);
        ControlInputContext context;
        // The context holds a pointer, and the read changes the clock through it, so the result is
        // checked on the clock and not in the record.
        context.clock = &clock;
        context.multiplayer = c.multiplayer;
        ControlInput input;
        input.ReadFromController(controller, context);
        // Exact comparison works because 1, 2 and 5 have exact double values.
        EXPECT_EQ(clock.GetScale(), c.after) << c.before << " " << c.fixed << " " << c.multiplayer;
    }
}

}  // namespace

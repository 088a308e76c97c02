// ControlInput: one frame of a player's controls as plain axes and flags. The player record
// fills it from its controller once a frame, the soldier's frame consumes it and clears it, and
// whatever takes the controls away (a chat line, a vehicle, a mounted gun) simply clears it.
#pragma once

#include "app/input/GameAction.h"
#include "platform/math/MathTypes.h"

class GameTime;

// What the read needs beyond the controller: the current profile's mouse settings and the
// session's clock, handed in by the player record that owns the controller.
struct ControlInputContext {
    bool hasProfile = false;
    float mouseSensitivity = 5.0f;  // "MouseSensitivity"; 5 looks at the bindings' own rate
    int invertMouse = 0;            // "InvertMouse"; only 1 inverts the pitch
    bool torchEnabled = false;      // the player may switch the torch
    bool multiplayer = false;       // a network game runs: the clock's scale is everyone's
    GameTime* clock = nullptr;      // the session's clock, for the speed-up toggle
};

struct ControlInput {
    static constexpr int kWeapons = 10;
    // Query kinds of the controller.
    static constexpr int kDown = 0;
    static constexpr int kPressed = 1;
    static constexpr int kHeld = 3;
    // The turbo toggle's fast scale.
    static constexpr double kTurboScale = 5.0;

    Vec3 movement{};  // strafe, 0, forward
    Vec3 look{};      // pitch delta, heading delta, 0
    bool jump = false;
    bool duck = false;
    bool firePrimary = false;
    bool fireSecondary = false;
    bool reload = false;
    bool weapon[kWeapons] = {};  // 1 to 9 from the controls; the tenth is never read from them
    bool nextWeapon = false;
    bool prevWeapon = false;
    bool latchedNextWeapon = false;
    bool latchedPrevWeapon = false;
    bool latchedFirePrimary = false;
    bool latchedFireSecondary = false;
    bool grenade = false;
    bool torch = false;
    bool use = false;
    bool showInfo = false;
    bool showScores = false;
    bool screenshot = false;
    bool chat = false;
    bool teamChat = false;

    // Everything zero or false except the four latched flags.
    void ClearActions();
    // The frame's controls from the controller; the torch flag keeps its value while the torch
    // may not be switched. The turbo action toggles the clock between 1 and 5 times speed,
    // never in a network game (one machine at five times its peers' speed breaks the game) and
    // never on a fixed-step clock.
    void ReadFromController(const GameActionSource& controller, const ControlInputContext& context);
};

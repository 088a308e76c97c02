// A keyboard, a controller and a view host for driving the debug camera without devices.
#pragma once

#include <set>

#include "app/input/DirectInput.h"
#include "app/input/GameAction.h"
#include "game/DebugCamera.h"

// Keys held now, and those that went down this frame (also held).
struct ScriptedKeyboard : DIDevice {
    bool KeyDown(int key) const override { return held.count(key) != 0; }
    bool KeyPressed(int key) const override { return pressed.count(key) != 0; }
    void Press(int key) {
        held.insert(key);
        pressed.insert(key);
    }
    // The next frame: what went down is only held now.
    void NextFrame() { pressed.clear(); }
    void Release(int key) { held.erase(key); }
    std::set<int> held, pressed;
};

// Each action held answers 1.
struct ScriptedController : GameActionSource {
    int32_t NotifyAction(eGameAction action, int32_t queryKind) const override {
        return queryKind == 0 && actions.count(action) ? 1 : 0;
    }
    std::set<eGameAction> actions;
};

struct ScriptedCameraSource : DebugCameraSource {
    const GameActionSource* GetFirstController() const override { return &controller; }
    int32_t GetFirstProfileInvertMouse() const override { return invertMouse; }
    ScriptedController controller;
    int32_t invertMouse = 0;
};

// LightModifier: a level object that changes a light while it is active and gives the light
// back its own values when it stops. A light names its modifiers in "Modifiers" and attaches
// each one; the modifier runs every frame as a Processable. Attaching captures the light's own
// values; deactivation, detaching with restore and destruction give them back.
//
// This is the base every kind derives from; the kinds (animate, flicker, set colour) come with
// their own slice.
#pragma once

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"

class WorldObjectLight;

class LightModifier : public GameObject, public Processable {
    PQ_DECLARE_CLASS(LightModifier)
public:
    // Storage class 2, no light.
    LightModifier();
    // Leaves its light's modifier list.
    ~LightModifier() override;

    // "Active" (true): the Processable state.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Nothing when the light is already this one. Otherwise restores the current light when
    // asked, takes the new one, saves its state when there is one, and tells the kind.
    void SetLight(WorldObjectLight* light, bool restore);
    WorldObjectLight* GetLight() const { return m_Light; }

    // A deactivated modifier gives the light back its own values.
    void OnActiveChanged(bool active) override;

    // Remember the light's own values; give them back.
    virtual void SaveLightState() = 0;
    virtual void RestoreLightState() = 0;
    virtual void OnLightAttached() {}

protected:
    WorldObjectLight* m_Light = nullptr;
};

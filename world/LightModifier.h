// LightModifier: a level object that changes a light while it is active and gives the light
// back its own values when it stops. A light names its modifiers in "Modifiers" and attaches
// each one; the modifier runs every frame as a Processable. Attaching captures the light's own
// values; deactivation, detaching with restore and destruction give them back.
//
// This is the base every kind derives from: LightModifierFlicker, LightModifierSetColor and
// LightModifierAnimate.
#pragma once

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "platform/math/MathTypes.h"

class PQVariableSet;
class WorldObjectLight;

// The three colours of a light (red, green, blue, alpha, 0 to 1).
struct LightColours {
    Vec4 ambient;
    Vec4 diffuse;
    Vec4 specular;
};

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
    void OnProcessActiveChanged(bool active) override;

    // Remember the light's own values; give them back.
    virtual void SaveLightState() = 0;
    virtual void RestoreLightState() = 0;
    virtual void OnLightAttached() {}

protected:
    // The light when it is still alive; none otherwise.
    WorldObjectLight* LiveLight() const;
    // The light's colours (zeros without a live light); a live light takes the colours.
    LightColours GetLightColours() const;
    void SetLightColours(const LightColours& colours) const;
    // Colour members of a quick-save set, as colour words.
    static void ReadColour(PQVariableSet* set, const char* name, Vec4& out);
    static void WriteColour(PQVariableSet* set, const char* name, const Vec4& value);

    WorldObjectLight* m_Light = nullptr;  // not owned; checked alive before use
};

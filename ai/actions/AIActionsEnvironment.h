// Script actions on the level's surroundings.
//
// AIA_DustStorm ("ParticleResource", a dust-storm resource): the storm takes the resource as its
// own (none without one, or when the name is no dust-storm resource) and its settings, and blows.
// Nothing ends a storm but a new player or the session's end.
// AIA_StampedeRumble ("Enable"): switches the rumble of charging bugs on, its loudness following
// the bugs from its next look at them, or off; nothing in a multiplayer game.
// AIA_StampedeRumbleReqVolModifier ("RequestVolume", "BlendTime"): the rumble's multiplier moves
// from where it is to the volume over that many seconds of game time (at once for 0 or less),
// in any game.
//
// None keeps run-time state, none goes into a quick save, none uses the triggerer.
#pragma once

#include "ai/AIAction.h"
#include "particles/resources/ResourceParticleDustStorm.h"
#include "resources/ResourcePtr.h"

class AIA_DustStorm : public AIAction {
    PQ_DECLARE_CLASS(AIA_DustStorm)
public:
    AIA_DustStorm();  // storage class 0
    void DeclareVariables() override;
    // The reference takes the property's name when it changed, and holds it as a dust-storm
    // resource (nothing when it names another kind).
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    ResourceParticleDustStorm* GetResource() const { return m_Resource.Get(); }

private:
    ResourcePtr<ResourceParticleDustStorm> m_Resource;
};

class AIA_StampedeRumble : public AIAction {
    PQ_DECLARE_CLASS(AIA_StampedeRumble)
public:
    AIA_StampedeRumble();  // storage class 0
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetEnable(bool enable) { m_Enable = enable; }

private:
    bool m_Enable = false;
};

class AIA_StampedeRumbleReqVolModifier : public AIAction {
    PQ_DECLARE_CLASS(AIA_StampedeRumbleReqVolModifier)
public:
    AIA_StampedeRumbleReqVolModifier();  // storage class 0
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetRequest(float volume, float seconds) {
        m_RequestVolume = volume;
        m_BlendTime = seconds;
    }

private:
    float m_RequestVolume = 1.0f;
    float m_BlendTime = 0.0f;
};

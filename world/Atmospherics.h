// Atmospherics: the one object through which a level sets its sky scattering and fog, its wind,
// its sun light, the soft-shadow filter, the indoor light colours and the viewing distance. It
// computes nothing itself: ReadVariables carries its properties into the renderer's atmosphere
// and into its own wind, and WriteVariables reads them back, so that the properties always show
// what the renderer uses (a level starts from whatever the previous one left).
//
// There is only ever one: Instance makes it on first use, and its builder hands back that same
// object when a level names the class, so every "Atmospherics" entry configures it. Made by the
// first light of a level at the latest, as a game object of the current session, and deleted with
// the session's objects; the next Instance makes a new one.
//
// A new object is in no process list: its wind wanders only once something activates it.
#pragma once

#include <memory>

#include "game/objects/Processable.h"
#include "world/WindField.h"
#include "world/WorldObject.h"

class WorldObjectLight;

class Atmospherics : public WorldObject, public Processable {
    PQ_DECLARE_CLASS(Atmospherics)
public:
    // The instance, made when there is none.
    static Atmospherics* Instance();
    // The instance when it exists; never makes one.
    static Atmospherics* Existing();

    ~Atmospherics() override;

    // Only its own properties: none of the base classes'. Undeclared names are kept, so that an
    // older text's "Rayleigh Density" and "Mie Density" reach ReadVariables.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    Vec3 GetPosition() const override;

    void OnProcessActiveChanged(bool) override {}
    // Advances the wind.
    void Process() override;

    WindField& GetWind() { return *m_Wind; }
    Vec3 SampleWindAtHeight(const Vec3& point) const { return m_Wind->SampleWindAtHeight(point); }
    Vec3 SampleWindAtHeight(const Vec3& point, RandomR250Generator& gusts) const {
        return m_Wind->SampleWindAtHeight(point, gusts);
    }
    // The sun light when it is still alive.
    WorldObjectLight* GetSunLight() const;
    // The first light of the session's context tree, below the root, whose render light is
    // directional; kept as the sun light (none when there is none).
    WorldObjectLight* FindSunLight();

private:
    friend class AtmosphericsBuilder;
    // Named "Atmosphere", storage class 2, a box of 0.4 around the origin, filed into the tree,
    // a new wind, out of the process lists.
    Atmospherics();

    std::unique_ptr<WindField> m_Wind;
    WorldObjectLight* m_SunLight = nullptr;  // not owned; checked alive before use
};

// ParticleSystemPlasmaSplash: the one-shot splash where a bug's plasma bolt or fireball strikes.
// It throws out a spray of particles that fall and fade, shows one brief flash and, with dynamic
// lights on, lights the scene with a point light that changes colour and range over its life.
// Struck without a surface normal, it lays a small map of the ground below by a fan of rays, so
// the falling spray stops where it meets the ground; the nearer a player, the finer the map.
// It deletes itself once its light time is over, its flash is done and its spray has died.
#pragma once

#include <cstdint>
#include <vector>

#include "game/objects/GameObject.h"
#include "particles/resources/ResourceParticlePlasmaSplash.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class WorldObjectLight;

class ParticleSystemPlasmaSplash : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemPlasmaSplash)
public:
    // Its box within the world, then close to the camera the spray shrinks to a tenth.
    static constexpr float kNearCamera = 8.0f;
    // The ground map has between 1 and this many cells a side.
    static constexpr int kMaxMapCells = 32;

    ParticleSystemPlasmaSplash();
    // Deletes its light while the game runs.
    ~ParticleSystemPlasmaSplash() override;


    // Throws the splash at `position`, sized by `scale`; `normal` is the struck surface's, or
    // none (then the spray goes up and lands on the ground map).
    void Start(const ResourcePtr<ResourceParticlePlasmaSplash>& resource, const Vec3& position, const float& scale,
               const Vec3* normal);
    // Takes the resource's render types and colours.
    void SetResource(const ResourcePtr<ResourceParticlePlasmaSplash>& resource);

    void Process() override;
    // The spray, then the flash while it shows.
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // The cells a side the ground map gets for a splash at `position` and `scale`.
    static int MapCells(const ResourceParticlePlasmaSplash& resource, const Vec3& position, float scale);

    const std::vector<ParticleMovingLife>& GetSpray() const { return m_Spray; }
    const ParticleMoving& GetFlash() const { return m_Flash; }
    int GetMapCells() const { return m_MapCells; }
    float GetScale() const { return m_Scale; }
    const std::vector<Vec3>& GetMap() const { return m_Map; }
    const Vec3& GetMapOrigin() const { return m_MapOrigin; }
    bool HasGroundMap() const { return m_GroundMap; }
    WorldObjectLight* GetLight() const;
    bool IsFinished() const { return m_Finished; }
    // Splashes started so far, program-wide.
    static uint64_t GetStartCount() { return s_Starts; }

private:
    void BuildMap(const ResourceParticlePlasmaSplash& resource);
    // Stops a falling particle where its ray from the map origin passes the ground.
    void CollideWithMap(ParticleMovingLife& particle, float spread) const;
    void MakeLight(const ResourceParticlePlasmaSplash& resource);

    ResourcePtr<ResourceParticlePlasmaSplash> m_Resource;
    Vec3 m_Position{0, 0, 0};
    float m_Scale = 1.0f;
    float m_RootScale = 1.0f;
    ParticleMovingLife m_Template;
    std::vector<ParticleMovingLife> m_Spray;
    int m_MapCells = 1;
    Vec3 m_MapOrigin{0, 0, 0};
    std::vector<Vec3> m_Map;
    ParticleMoving m_Flash;
    WorldObjectLight* m_Light = nullptr;  // owned; checked alive before use
    float m_LightAge = 0.0f;
    bool m_GroundMap = false;
    bool m_Finished = false;
    bool m_Deleting = false;
    static inline uint64_t s_Starts = 0;
};

// One collision question asked of the whole world: a query offered, one by one, every world
// object in the chosen lists whose box overlaps its swept box. The base remembers the last
// object the query hits; the kinds below apply blast damage, rank targets, collect lists or
// apply weapon hits. Colliders are short-lived values owned by the code that asks.
//
// Candidates and the objects a collider keeps (an aggressor, a spared object, sight
// candidates) are not owned: each is checked alive before it is used after a walk.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/MathTypes.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"

class WorldObject;

class Collider {
public:
    // Empty query, type mask 511, level bias 0, nothing accepted.
    Collider() { m_Query.Init(); }
    virtual ~Collider() = default;

    virtual void Begin() {}
    // Accepts the object when its shapes hit the query.
    virtual void Visit(WorldObject* object);
    virtual void End() {}

    CollisionQuery m_Query;
    int32_t m_LevelBias = 0;
    WorldObject* m_Accepted = nullptr;
    // Set by an asker whose collider keeps the base Visit, which does nothing but test the
    // object's shapes: a ray of it inside an open query run skips an object whose shapes no ray
    // of the run can strike where the ray lies (WorldObject::StrikeBounds), as the visit would
    // have found no strike.
    bool m_VisitOnlyStrikes = false;
};

// What the colliders need of AI entities and the running game, which live above the world.
// The AI and the session install it; without it no object is an entity of any kind, no target
// has a priority and no camera shakes.
class ColliderHost {
public:
    virtual ~ColliderHost() = default;
    virtual bool IsA(WorldObject* entity, int type) = 0;
    // How much the viewer wants the object as a target; 0 or less: not at all.
    virtual float GetTargetPriority(WorldObject* viewer, WorldObject* object) = 0;
    virtual Vec3 GetTargetPoint(WorldObject* entity) = 0;
    virtual bool IsSinglePlayer() = 0;
    // The local player's position; false when there is no player.
    virtual bool GetPlayerPosition(Vec3& out) = 0;
    virtual double GetGameTime() = 0;
    // Starts a rotating camera shake between the two game times with these amplitudes.
    virtual void StartCameraShake(double start, double end, const Vec3& amplitudes) = 0;
    // A uniform number in [0, 1).
    virtual float Random() = 0;
    // The rail gun's hit effect.
    virtual void RailGunHitEffect(const Vec3& point, const Vec3& normal) = 0;
};
void SetColliderHost(ColliderHost* host);
ColliderHost* GetColliderHost();

// Collects every object offered, in visiting order, without a test.
class ColliderGenerateList : public Collider {
public:
    void Begin() override { m_Objects.clear(); }
    void Visit(WorldObject* object) override { m_Objects.push_back(object); }

    std::vector<WorldObject*> m_Objects;
};

// A blast: every object whose shape the outer sphere touches takes the template's intensities
// scaled by the fall-off, unless something stands between it and the centre (with occlusion).
class ColliderBlast : public Collider {
public:
    // A spared object of none spares the template's aggressor. An outer radius at or below
    // the inner one makes a blast that deals full intensity inside the outer radius.
    ColliderBlast(DamageInfo& damage, float innerRadius, float outerRadius, WorldObject* spared,
                  bool shake, bool occlusion);
    // 1 up to the inner radius, falling linearly to 0 at the outer radius (exclusive); the
    // direction, when asked for, is the unit vector from the centre ((0, 1, 0) at the centre).
    float GetFalloff(const Vec3& point, Vec3* direction = nullptr) const;
    void Visit(WorldObject* object) override;

    DamageInfo* m_Damage;
    float m_InnerRadius;
    float m_OuterRadius;
    WorldObject* m_Spared;
    bool m_Occlusion;
};

// A blast that pushes physics objects: the template's damage is scaled up and its
// intensities down, in place.
class ColliderBlastPhysics : public ColliderBlast {
public:
    ColliderBlastPhysics(DamageInfo& damage, float innerRadius, float outerRadius, bool occlusion);
};

// Ranks the objects a viewer may target and picks the best visible one.
class ColliderTargetSight : public Collider {
public:
    static constexpr int kCandidateCount = 16;
    struct Candidate {
        WorldObject* object = nullptr;
        float score = -1.0f;
    };

    // The eye and forward axis come from the viewer's transform (rows 3 and 2).
    ColliderTargetSight(WorldObject* viewer, float nearRange, float farRange,
                        float sightingChance, int32_t sharpness, bool noNearShortcut);
    void Visit(WorldObject* object) override;
    void End() override;

    WorldObject* m_Viewer;
    float m_Near;
    float m_Far;
    float m_SightingChance;
    int32_t m_Sharpness;
    bool m_NoNearShortcut;
    Vec3 m_Eye;
    Vec3 m_Forward;
    Candidate m_Candidates[kCandidateCount];
};

// A land mine's check: the base rule.
class ColliderLandMineCheck : public Collider {};

// Damages every bullet-collidable object but terrain that the rail gun's slug crosses, with the
// shot's damage factor (0 for another machine's copy of the shot, which hurts nothing).
class ColliderRailGunApply : public Collider {
public:
    ColliderRailGunApply(float strength, WorldObject* shooter, float damage = 1.0f)
        : m_Strength(strength), m_Shooter(shooter), m_Damage(damage) {}
    void Visit(WorldObject* object) override;

    float m_Strength;
    WorldObject* m_Shooter;
    float m_Damage;

private:
    // The live shooter and its level bias, as found at this many deaths (none yet: never).
    uint64_t m_ResolvedAt = ~uint64_t(0);
    WorldObject* m_LiveShooter = nullptr;
    int m_ShooterBias = 0;
};

// A shotgun's cone of pellets within a radius.
class ColliderShotgunBlast : public Collider {
public:
    void Setup(WorldObject* shooter, float x, float y, float z, float dx, float dy, float dz,
               float radius, float coneHalfAngle, float strength);
    void Visit(WorldObject* object) override;

    WorldObject* m_Shooter = nullptr;
    Vec3 m_Position;
    Vec3 m_Direction;
    float m_Radius = 0;
    float m_CosCone = 1;
    float m_Strength = 0;
};

// A static gun's search for the warrior bug nearest its aim within its turning limits. The gun's
// two pivots are matrices it owns (its rest frame and its current aim); the collider keeps them
// by address, so a search always reads the aim of that moment, and the gun that owns the
// collider outlives it.
class ColliderGenerateListStaticGunAutoTargetting : public Collider {
public:
    // The query box holds the aim's origin and the 25 points at the range over the turning
    // limits' grid, taken through the rest frame.
    void Setup(const Matrix44& rest, const Matrix44& gun, float pitchLimit, float yawLimit, float range);
    // Clears the accepted object and the best key.
    void Reset();
    void Visit(WorldObject* object) override;

    const Matrix44* m_Rest = nullptr;
    const Matrix44* m_Gun = nullptr;
    float m_PitchLimit = 0;
    float m_YawLimit = 0;
    float m_Range = 0;
    float m_BestKey = 3.4028235e38f;

    // A matrix's inverse, kept while the matrix holds the same values: a search takes every
    // warrior it meets back through both pivots, which do not move during it.
    struct KeptInverse {
        Matrix44 source{};
        Matrix44 inverse{};
        bool invertible = false;
        bool known = false;
        Vec3 TakeBack(const Vec3& point, const Matrix44& m);
    };

private:
    KeptInverse m_RestInverse, m_GunInverse;
};

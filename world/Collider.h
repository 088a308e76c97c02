// One collision question asked of the whole world: a query offered, one by one, every world
// object whose box overlaps its swept box. The base remembers the last object the query hits.
// Colliders are short-lived values owned by the code that asks.
#pragma once

#include <cstdint>
#include <vector>

#include "world/CollisionQuery.h"

class WorldObject;

class Collider {
public:
    Collider() { m_Query.Init(); }
    virtual ~Collider() = default;

    virtual void Begin() {}
    // Accepts the object when its shapes hit the query.
    virtual void Visit(WorldObject* object);
    virtual void End() {}

    // How an object's shapes are tested against a collider; the world objects install it.
    using ObjectTest = bool (*)(WorldObject* object, Collider& collider);
    static void SetObjectTest(ObjectTest test);

    CollisionQuery m_Query;
    int32_t m_LevelBias = 0;
    WorldObject* m_Accepted = nullptr;
};

// Collects every object offered, in visiting order, without a test.
class ColliderGenerateList : public Collider {
public:
    void Begin() override { m_Objects.clear(); }
    void Visit(WorldObject* object) override { m_Objects.push_back(object); }

    std::vector<WorldObject*> m_Objects;
};

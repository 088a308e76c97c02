// WorldObject: the base of every object placed in the world. It keeps its world bounding box
// and the context of the world tree that holds it; a context lists the objects it holds.
#pragma once

#include <list>

#include "game/objects/GameObject.h"
#include "world/AABoundingBox.h"

class WorldObjectContext;

class WorldObject : public GameObject {
    PQ_DECLARE_CLASS(WorldObject)
public:
    WorldObject() = default;
    // Leaves its context.
    ~WorldObject() override;

    // Puts the object into the context's list and makes it its context (leaving any other
    // first); null only takes it out.
    void AddToContext(WorldObjectContext* context);
    void RemoveFromContext();
    WorldObjectContext* GetContext() const { return m_Context; }

    // The world matrix: rows 0 to 2 the axes, row 3 the position.
    virtual void GetTransform(Matrix44& out) const { out = m_WorldMatrix; }
    void SetWorldMatrix(const Matrix44& matrix) { m_WorldMatrix = matrix; }

    AABoundingBox& GetWorldBox() { return m_WorldBox; }
    const AABoundingBox& GetWorldBox() const { return m_WorldBox; }

private:
    friend class WorldObjectContext;
    Matrix44 m_WorldMatrix;
    AABoundingBox m_WorldBox;
    WorldObjectContext* m_Context = nullptr;
    std::list<WorldObject*>::iterator m_ContextPosition{};
};

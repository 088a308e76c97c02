// The transforms of the live players, for the one question several systems ask: how far a box
// is from the nearest player. Each player adds a pointer to its own transform when made and
// removes its entry when destroyed; the list never owns the transforms.
#pragma once

#include <cstddef>
#include <list>

#include "core/ProgramSingleton.h"
#include "platform/math/MathTypes.h"

class AABoundingBox;

class PlayerTransformList : public ProgramSingleton<PlayerTransformList> {
public:
    using Entry = std::list<const Matrix44*>::iterator;

    // Inserts the transform at the front; the player keeps the entry.
    Entry AddTransform(const Matrix44* transform);
    // Nothing for the end position.
    void RemoveEntry(Entry entry);
    Entry End() { return m_Transforms.end(); }
    size_t GetCount() const { return m_Transforms.size(); }

    // The distance from the box to the nearest player's position (translation row); 0 inside
    // the box and when no player is listed.
    float MinDistanceToBox(const AABoundingBox& box) const;

private:
    friend class ProgramSingleton<PlayerTransformList>;
    PlayerTransformList() = default;
    ~PlayerTransformList() = default;

    std::list<const Matrix44*> m_Transforms;
};

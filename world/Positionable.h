// Positionable: something with a world-space box and a position.
#pragma once

#include "platform/math/MathTypes.h"
#include "world/AABoundingBox.h"

class Positionable {
public:
    virtual ~Positionable() = default;
    virtual Vec3 GetPosition() const = 0;
    virtual void SetPosition(const Vec3& position) = 0;

    AABoundingBox m_Box;  // both corners at the origin when new
};

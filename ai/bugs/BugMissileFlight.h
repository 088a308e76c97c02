// The straight flight of the bugs' spits: a point launched with a velocity at a game time,
// stepped to each frame's time and tested along the segment it flew against the world, sparing
// the bug that spat it. Neither spit is pulled down: they fly straight until they hit something
// or their time is up.
#pragma once

#include "platform/math/MathTypes.h"
#include "world/Collider.h"

class WorldObject;

struct BugMissileFlight {
    // What a step met.
    struct Hit {
        bool hit = false;
        WorldObject* object = nullptr;  // the object struck, valid for this frame only
        Vec3 point{0, 0, 0};
        Vec3 normal{0, 1, 0};
    };

    Vec3 start{0, 0, 0};
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    double launchTime = 0.0;

    void Launch(const Vec3& from, const Vec3& withVelocity, double at) {
        start = position = from;
        velocity = withVelocity;
        launchTime = at;
    }
    // The segment from where the spit was to where it is at `now`; the first thing it meets
    // (terrain, objects, the player, anything bullets hit) stops it there.
    Hit StepTo(double now, WorldObject* spared);

    Collider ray;
};

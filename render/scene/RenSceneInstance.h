// What a render scene and the frame driver ask of a model instance placed in the scene: its
// world box, the detail level the model detail budget gives it, and leaving the scene. The model
// instances (render/models) implement it.
#pragma once

#include <cstdint>

#include "render/scene/RenBounds.h"

class RenSceneInstance {
public:
    // The instance's world box.
    virtual const RenBounds& GetWorldBounds() const = 0;
    // Switches to the level, at once or after the instance's own delay.
    virtual void SetDetailLevel(int32_t level, bool immediate) = 0;
    // Leaves its scene (as setting no scene does), taking itself out of the scene's lists.
    virtual void LeaveScene() = 0;

protected:
    ~RenSceneInstance() = default;
};

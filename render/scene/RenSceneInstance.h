// What a render scene, its passes and the shaders that draw its items ask of a model instance
// placed in the scene: its world box, the detail level the model detail budget gives it, leaving
// the scene, and the flags and stamps the drawing reads and writes. The model instances
// (render/models) implement it.
#pragma once

#include <cstdint>
#include <vector>

#include "render/scene/RenBounds.h"

class RenShader;
class RenShaderParams;

class RenSceneInstance {
public:
    // The instance's world box.
    virtual const RenBounds& GetWorldBounds() const = 0;
    // Switches to the level, at once or after the instance's own delay.
    virtual void SetDetailLevel(int32_t level, bool immediate) = 0;
    virtual uint32_t GetDetailLevel() const { return 0; }
    // Leaves its scene (as setting no scene does), taking itself out of the scene's lists.
    virtual void LeaveScene() = 0;

    // ---- Read and written by the drawing (an instance that keeps none answers the defaults)
    // Whether the instance casts stencil shadow volumes.
    virtual bool GetCastsShadows() const { return true; }
    // The frame number of the frame that last drew the instance.
    virtual uint32_t GetLastDrawnFrame() const { return 0; }
    virtual void SetLastDrawnFrame(uint32_t) {}
    // Set when the instance was culled as too small to see; the shadow pass then skips it unless
    // it was drawn in the same frame.
    virtual bool IsShadowCulled() const { return false; }
    // Set or cleared by the screen-size test of the instanced models.
    virtual void SetShadowCulled(bool) {}
    // Whether the instance casts no volume for the atmosphere's main light while "Shadows" is 4
    // (its shadow comes from the atlas there).
    virtual bool IsMainLightShadowExcluded() const { return false; }
    // How deep (0 to 1) the instance stands in the terrain's shadow from the sun.
    virtual float GetTerrainShadow() { return 0.0f; }
    // The instance's own settings for the shader, or null.
    virtual RenShaderParams* FindShaderParams(RenShader*) const { return nullptr; }

    // ---- Read by the shader implementations of the programmable pipelines
    // A fade in progress, the flag it was started with (the shader fades the colour rather than
    // the alpha reference) and its fraction from 0 to 1 (a fade of duration 0 is complete).
    virtual bool IsFadeActive() const { return false; }
    virtual bool GetFadeFlag() const { return false; }
    virtual float GetFadeFraction() const { return 1.0f; }
    // True: the instance's parameter blocks are not used for its draws.
    virtual bool SuppressesShaderParams() const { return false; }
    // An instance attached to an owner shares the owner's matrices and is drawn in its owner's
    // draw; the owner lists its attached instances (null when it has none).
    virtual RenSceneInstance* GetOwnerInstance() const { return nullptr; }
    virtual const std::vector<RenSceneInstance*>* GetAttachedInstances() const { return nullptr; }

protected:
    ~RenSceneInstance() = default;
};

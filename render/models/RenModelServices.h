// What the models need of the layers above the renderer: the skeleton a model owns, the
// animator that computes an instance's matrices, the stencil shadow-volume builder, and the
// "BatchedAnims" setting. The model and animation code (models/) implements the first three; the
// application installs the builder's maker and the setting's reader.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/GfxTypes.h"

class RenMesh;
class RenModelComponent;
class RenModelInstance;

// A model's bone hierarchy; the model owns it and deletes it with itself.
class RenSkeleton {
public:
    virtual ~RenSkeleton() = default;
};

// Computes the matrices of the instance it is given (the usual one blends animations).
class RenAnimator {
public:
    virtual void Animate(RenModelInstance& instance) = 0;

protected:
    ~RenAnimator() = default;
};

// Turns the triangles of one part into stencil shadow-volume meshes of its output layout.
class RenShadowVolumeBuilder {
public:
    virtual ~RenShadowVolumeBuilder() = default;
    // Builds the volume of the part's triangles, read in `sourceLayout`, into the builder.
    virtual void AddMesh(const RenModelComponent& part, const gfx::VertexElement* sourceLayout) = 0;
    // Appends one new system-memory mesh per built volume (16-bit triangle lists, indices from
    // 0); the caller owns them. The builder is empty afterwards.
    virtual void CreateMeshes(std::vector<RenMesh*>& out) = 0;
};

struct RenModelHooks {
    // "BatchedAnims": 0 off, else the detail level from which the instances of a model share one
    // animation.
    std::function<uint32_t()> batchedAnims;
    // A builder for the output layout; null when there is none (no shadow volumes are built).
    std::function<std::unique_ptr<RenShadowVolumeBuilder>(const gfx::VertexElement* outputLayout)>
        makeShadowVolumeBuilder;
};

void SetRenModelHooks(RenModelHooks hooks);
const RenModelHooks& GetRenModelHooks();

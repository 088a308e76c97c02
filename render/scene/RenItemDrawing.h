// How the scene passes reach what stands above the scene: the models that own the items'
// components (their type, their instances visible in a scene, drawing a component's range) and the
// material shaders that draw an item. The models' and the shaders' libraries install their
// answers when their first model or shader is made, so that every item a scene holds can be
// drawn; without them a pass draws nothing.
#pragma once

#include <vector>

#include "platform/math/MathTypes.h"
#include "render/scene/RenModelType.h"

class RenModelComponent;
class RenSceneInstance;
class RenderScene;
struct RenModelComponentRef;

class RenItemModels {
public:
    // Read for every item a pass draws: inline, so that the read is no call into this library.
    static RenItemModels* Get() { return s_Installed; }
    static void Install(RenItemModels* models);

    // The type of the model that owns the component.
    virtual eRenModelType GetModelType(const RenModelComponent& component) const = 0;
    // Replaces `out` with the visible instances of the component's model in the scene, in the
    // model's map order.
    virtual void GetVisibleInstances(const RenModelComponent& component, const RenderScene* scene,
                                     std::vector<RenSceneInstance*>& out) const = 0;
    // Draws the component's range of its mesh once.
    virtual void DrawPrimitives(RenModelComponent& component) const = 0;
    // The instance's matrices from the component's first matrix on (element 0 the world matrix
    // of a rigid part, else one per bone), `count` of them; null (count 0) when it has none.
    virtual const Matrix44* GetObjectMatrices(const RenModelComponent& component, RenSceneInstance& instance,
                                              uint32_t& count) const {
        (void)component;
        (void)instance;
        count = 0;
        return nullptr;
    }

protected:
    ~RenItemModels() = default;

private:
    static RenItemModels* s_Installed;
};

class RenItemDrawer {
public:
    static RenItemDrawer* Get();
    static void Install(RenItemDrawer* drawer);

    // The item's component for every visible instance of its model in the current scene.
    virtual void Render(const RenModelComponentRef& item) = 0;
    // The item's component for one instance.
    virtual void RenderInstance(const RenModelComponentRef& item, RenSceneInstance& instance) = 0;

protected:
    ~RenItemDrawer() = default;
};

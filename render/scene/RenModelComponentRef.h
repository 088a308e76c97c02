// The draw item: one component of a render model together with the material shader that draws
// it. Items are owned by their model; a render scene keeps pointers to them in one ordered set
// per pass, so that a pass binds each shader once and, within a shader, draws the components of
// one device vertex buffer one after another.
#pragma once

#include <cstdint>
#include <functional>
#include <set>

class RenShader;
class RenModelComponent;

struct RenModelComponentRef {
    RenShader* shader = nullptr;
    RenModelComponent* component = nullptr;
    // What the order reads, filled by the model when it makes the item and kept while the item
    // is filed in a scene (a set must not see its keys change): the interned id of the shader's
    // type name, the shader's instance-render-mode answer, and the identity of the device vertex
    // buffer behind the first mesh of the component's model.
    uint32_t shaderKey = 0;
    bool instanceRenderMode = false;
    uintptr_t vertexBuffer = 0;
    // The shader's "Alpha Blended": the base pass draws such items after the opaque ones, sorted
    // far to near. Not part of the order.
    bool translucent = false;
};

// Shaders first: a smaller key; with equal keys, the shader answering true when the answers
// differ, else the lower shader address. The same shader: components by their vertex buffer,
// then by address. A set holds one item per (shader, component) pair.
struct DrawItemLess {
    static bool ShaderLess(const RenModelComponentRef& x, const RenModelComponentRef& y) {
        if (x.shader == y.shader) return false;
        if (x.shaderKey != y.shaderKey) return x.shaderKey < y.shaderKey;
        if (x.instanceRenderMode != y.instanceRenderMode) return x.instanceRenderMode;
        return std::less<const RenShader*>()(x.shader, y.shader);
    }
    static bool ComponentLess(const RenModelComponentRef& a, const RenModelComponentRef& b) {
        if (a.vertexBuffer != b.vertexBuffer) return a.vertexBuffer < b.vertexBuffer;
        return std::less<const RenModelComponent*>()(a.component, b.component);
    }
    bool operator()(const RenModelComponentRef* a, const RenModelComponentRef* b) const {
        if (ShaderLess(*a, *b)) return true;
        if (ShaderLess(*b, *a)) return false;
        return ComponentLess(*a, *b);
    }
};

using RenPassSet = std::set<RenModelComponentRef*, DrawItemLess>;

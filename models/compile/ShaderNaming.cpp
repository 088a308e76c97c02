/*
 * Moves names between live shader resources and gets rid of resources that lose them, with
 * ObjectRegistry as the shared record of who holds which name. Both taking functions try a plain
 * SetName first and look at the holder only when that is refused; its reference count then decides
 * whether it may be deleted. A separate matrix helper builds a diagonal that undoes axis scale.
 */
#include "models/compile/ShaderNaming.h"

#include <cmath>

#include "core/ObjectRegistry.h"
#include "platform/math/Math.h"
#include "render/shaders/ResourceShader.h"

namespace {

ResourceShader* LiveShaderNamed(const std::string& name) {
    return dynamic_cast<ResourceShader*>(ObjectRegistry::Instance().FindByName(name));
}

}  // namespace

void DisposeUnheldShader(ResourceShader* resource) {
    if (!resource || !ObjectRegistry::Instance().FindLiveAs<ResourceShader>(resource)) return;
    if (resource->GetRefCount() != 0) return;
    if (ObjectRegistry::Instance().GetPhase() != 0) {
        delete resource;
        return;
    }
    const std::string name = resource->GetName();
    resource->SetName("DELETEME_" + name);
    resource->SetPackageByName("DELETEME");
    resource->WriteVariables();
}

void TakeShaderName(ResourceShader* resource, const std::string& name, const ShaderRepoint& repoint) {
    if (!resource || resource->GetName() == name) return;
    if (resource->SetName(name)) return;
    ResourceShader* holder = LiveShaderNamed(name);
    if (holder && holder != resource) {
        if (holder->GetRefCount() == 0) {
            delete holder;
        } else {
            // Still drawn by models loaded before: it lives on under another name until they go.
            holder->SetName("RENAMED_" + name);
            // Re-pointing comes before disposal because it can release the holder's last
            // references, and DisposeUnheldShader acts only on a count of zero.
            if (resource->SetName(name)) {
                if (repoint) repoint(holder, resource);
                DisposeUnheldShader(holder);
            }
        }
    }
    resource->SetName(name);
}

void TakeFreeShaderName(ResourceShader* resource, const std::string& name) {
    if (!resource || resource->GetName() == name) return;
    if (resource->SetName(name)) return;
    ResourceShader* holder = LiveShaderNamed(name);
    if (holder && holder != resource && holder->GetRefCount() == 0) delete holder;
    resource->SetName(name);
}

Matrix44 AxisNormaliser(const Matrix44& m) {
    const Vec3 c0{m.m[0][0], m.m[1][0], m.m[2][0]};
    const Vec3 c1{m.m[0][1], m.m[1][1], m.m[2][1]};
    const Vec3 c2{m.m[0][2], m.m[1][2], m.m[2][2]};
    auto inverseLength = [](const Vec3& v) {
        const float length = std::sqrt(Vec3Dot(v, v));
        // Also a length that is not a number: a degenerate axis is never a divisor.
        return length > 1e-20f && std::isfinite(length) ? 1.0f / length : 1.0f;
    };
    // Columns (2,0,0), (0,4,0) and (0,0,-5) give a triple product of -40, so k is -1 and the
    // diagonal becomes 0.5, 0.25, -0.2.
    const float k = Vec3Dot(Vec3Cross(c0, c1), c2) < 0.0f ? -1.0f : 1.0f;
    Matrix44 n;
    n.m[0][0] = inverseLength(c0);
    n.m[1][1] = inverseLength(c1);
    n.m[2][2] = k * inverseLength(c2);
    return n;
}

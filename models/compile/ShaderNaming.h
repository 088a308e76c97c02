// How a model build and a compiled-file read give shader resources their names and give back the
// ones they no longer need. Every rule tries each rename once: a name that stays taken leaves the
// resource with the name it had, it never loops looking for another.
#pragma once

#include <functional>
#include <string>

#include "platform/math/MathTypes.h"

class ResourceShader;

// Gives the resource back: left alone while something still holds it, deleted at once outside
// script loading (registry phase other than 0), else renamed "DELETEME_" + its name and moved
// into the package "DELETEME", which the object loader empties once the loaded objects are
// reflected. A pointer that names no live shader resource is ignored.
void DisposeUnheldShader(ResourceShader* resource);

// What the replacing rule does with the users of a shader resource that gives its name up: the
// models re-point every ShaderParams that drew with `from` to `to`.
using ShaderRepoint = std::function<void(ResourceShader* from, ResourceShader* to)>;

// Gives `resource` the name `name`, taking it from the shader resource that holds it: a holder no
// one references is deleted; a referenced one becomes "RENAMED_" + the name, its users are
// re-pointed (when the resource got the name) and it is given back when no longer held. The name
// is then tried once more. A name held by an object that is not a shader resource stays with it.
void TakeShaderName(ResourceShader* resource, const std::string& name, const ShaderRepoint& repoint);

// Gives an extra shader the name: a shader resource holding it that no one references is deleted
// first; one still referenced keeps it (and the extra shader its own name).
void TakeFreeShaderName(ResourceShader* resource, const std::string& name);

// The diagonal that takes the scale out of the upper 3x3 part of a matrix (row vectors: the
// columns c0, c1, c2 are its axes): diag(1/|c0|, 1/|c1|, k/|c2|, 1), k = -1 when the axes are
// mirrored ((c0 x c1) . c2 < 0), else 1. A zero-length axis keeps scale 1.
Matrix44 AxisNormaliser(const Matrix44& m);

// What the render device's texture-memory report reads of a resource: the textures loaded from
// files answer with their path and the picture's information; every other resource is not one.
#pragma once

#include <string>

#include "platform/gfx/TextureFile.h"

class TextureReportSource {
public:
    virtual ~TextureReportSource() = default;
    // False while the resource holds no texture.
    virtual bool GetTextureReportEntry(std::string& path, gfx::ImageInfo& info) const = 0;
};

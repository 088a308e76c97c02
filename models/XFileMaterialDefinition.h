// The shader a source model file defines for one of its materials (made from the exporter's
// material records), with the further shaders that draw the same geometry again. The model
// build marks the definitions its parts use and gives back the shaders of the others.
#pragma once

#include <cstdint>
#include <vector>

class ResourceShader;

struct XFileMaterialDefinition {
    ResourceShader* m_pShader = nullptr;  // a registered shader resource (not owned)
    uint8_t m_bUsed = 0;
    std::vector<XFileMaterialDefinition> m_ExtraShaders;  // drawn after the main one, in order
};

// The renderer's named globals, with the values the program starts with. Their users change
// them (the screenshot names through the device's setter, the profiles when the pipeline manager
// chooses them).
#pragma once

#include <string>

#include "core/DirectoryNode.h"

// File name of the noise effect's texture.
extern std::string DefaultNoiseTextureName;  // "default_noise.tga"
// Base names of screenshot and movie-still files.
extern std::string ScreenshotBaseName;  // "screenshot"
extern std::string MovieStillBaseName;  // "moviestill"
// Working text of the bitmap fonts' measuring and drawing.
extern std::wstring FontScratchText;
// The program profiles the pipeline manager chooses; empty until then.
extern std::string VertexShaderProfile;
extern std::string PixelShaderProfile;
// The folders "Shaders" (programs of both kinds) and "Textures" under the data root.
extern DirectoryNode ShaderAsmFolderNode;
extern DirectoryNode ShaderHlslFolderNode;
extern DirectoryNode TextureFolderNode;

/*
 * Defines the renderer's mutable globals and hangs three folder nodes under the data root during
 * static initialization, two of them naming the same folder.
 */
#include "render/device/RenderGlobals.h"

std::string DefaultNoiseTextureName = "default_noise.tga";
std::string ScreenshotBaseName = "screenshot";
std::string MovieStillBaseName = "moviestill";
std::wstring FontScratchText;
std::string VertexShaderProfile;
std::string PixelShaderProfile;
DirectoryNode ShaderAsmFolderNode("Shaders", &DataRootNode());
DirectoryNode ShaderHlslFolderNode("Shaders", &DataRootNode());
DirectoryNode TextureFolderNode("Textures", &DataRootNode());

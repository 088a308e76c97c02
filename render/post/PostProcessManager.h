// PostProcessManager: the chain of full-screen effects drawn over the finished scene, made on
// first use. This first slice holds its full-screen target and saving the current frame to a
// picture file (the save games' thumbnails).
#pragma once

#include <cstdint>
#include <string>

#include "core/ProgramSingleton.h"

class PostProcessManager : public ProgramSingleton<PostProcessManager> {
public:
    // Picture file formats, numbered as the picture tools number them.
    enum eImageFileFormat {
        IMAGE_FILE_BMP = 0,
        IMAGE_FILE_JPG = 1,
        IMAGE_FILE_TGA = 2,
        IMAGE_FILE_PNG = 3,
        IMAGE_FILE_DDS = 4,
    };

    PostProcessManager(const PostProcessManager&) = delete;
    PostProcessManager& operator=(const PostProcessManager&) = delete;

    // Draws the current frame (the back buffer) scaled into a full-screen target of the given
    // size and format and saves it at the (Linux) path. DDS files of the two 32-bit 8-8-8
    // formats are written; false for other formats, without a render device, or when a device
    // step or the write fails (no file is left then).
    bool SaveToFile(const std::string& path, uint32_t width, uint32_t height, uint32_t format,
                    int fileFormat);

private:
    friend class ProgramSingleton<PostProcessManager>;
    PostProcessManager() = default;
    ~PostProcessManager() = default;
};

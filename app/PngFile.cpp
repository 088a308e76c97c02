#include "app/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/os/AtomicFile.h"

namespace {

// libpng reports its errors through a jump; the message is kept for the caller.
void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message ? message : "PNG error";
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The bytes go to the whole-file writer, which keeps the system's reason of a failure.
void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* writer = static_cast<plat::AtomicFileWriter*>(png_get_io_ptr(png));
    if (!writer->Write(data, length)) png_error(png, "the file could not be written");
}

void OnPngFlush(png_structp) {}

}  // namespace

bool WritePngRgb(const std::string& path, uint32_t width, uint32_t height,
                 const std::vector<uint8_t>& rgb, std::string& error) {
    if (width == 0 || height == 0 || rgb.size() != uint64_t{width} * height * 3) {
        error = "the picture's size does not match its pixels";
        return false;
    }
    // A crash or a full disk leaves the picture whole or absent, never cut.
    plat::AtomicFileWriter file(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Volatile: it is set after setjmp and read after a possible longjmp back to it.
    volatile bool encoded = false;
    if (png && info) {
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_set_write_fn(png, &file, OnPngWrite, OnPngFlush);
            png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (uint32_t y = 0; y < height; ++y)
                png_write_row(png, rgb.data() + uint64_t{y} * width * 3);
            png_write_end(png, info);
            encoded = true;
        }
    } else {
        error = "out of memory";
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // A failure of the file itself is said by the writer, with the system's reason.
    if (!encoded && file.IsOk()) {
        file.Discard();
        plat::ReportFailedWrite(path, error);
        return false;
    }
    if (!file.Commit()) {
        error = std::strerror(file.GetError());
        return false;
    }
    return true;
}

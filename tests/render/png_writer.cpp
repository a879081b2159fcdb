/*
 * Turns a buffer of packed RGB bytes into an 8-bit PNG through libpng, refusing a buffer too small
 * for the size before the file is opened.
 */
#include "png_writer.h"

#include <png.h>

#include <cstdio>

bool writePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgbTopDown) {
    if (rgbTopDown.size() < static_cast<size_t>(width) * height * 3) return false;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back here with a nonzero value; ok then becomes false and
    // control goes straight to the cleanup below.
    bool ok = info != nullptr && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, rgbTopDown.data() + static_cast<size_t>(y) * width * 3);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return ok;
}

/*
 * Moves packed RGB pixels to and from PNG files with libpng's simplified API, in which one
 * png_image carries the version, size, format and error text through the calls. A libpng failure
 * in either direction goes through one helper, which reports the message and releases the image
 * state.
 */
#include "kx_png.h"

#include <png.h>

namespace kxpng {
namespace {

bool fail(png_image& image, std::string* error, const std::string& path) {
    if (error != nullptr) *error = path + ": " + image.message;
    png_image_free(&image);
    return false;
}

}  // namespace

bool writePng(const std::string& path, const Image& image, std::string* error) {
    // libpng receives a bare pointer without a length, so a buffer shorter than width * height * 3
    // would be read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
        if (error != nullptr) *error = path + ": image size does not match its pixels";
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr))
        return fail(png, error, path);
    return true;
}

bool readPng(const std::string& path, Image& image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return fail(png, error, path);
    // Beginning the read fills in the file's own format, so RGB is requested after it and before
    // the buffer is sized from it.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
        return fail(png, error, path);
    // The caller's image changes only after a complete read.
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb = std::move(pixels);
    return true;
}

}  // namespace kxpng

#include "png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// libpng's own handlers print to standard error; the caller reports the
// failure in its one line instead.
void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

bool write_png(std::FILE* file, const page& pixels) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Four bits per pixel hold the sixteen colours; libpng packs the bytes.
    png_set_IHDR(png, info, page_width, page_height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        palette[i].red = static_cast<png_byte>(standard_palette[i] >> 16);
        palette[i].green = static_cast<png_byte>(standard_palette[i] >> 8);
        palette[i].blue = static_cast<png_byte>(standard_palette[i]);
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    png_set_packing(png);
    for (int y = 0; y < page_height; ++y)
        png_write_row(png, const_cast<png_bytep>(&pixels[y * page_width]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool write_page_png(const std::string& path, const page& pixels, std::string& error) {
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    errno = 0; // so a failure without a system error reads as the encoder's
    const bool written = write_png(file, pixels);
    const bool flushed = std::fflush(file) == 0;
    int saved_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (saved_errno == 0) saved_errno = errno;
    if (!written || !flushed || !closed) {
        std::remove(temporary.c_str());
        error = "cannot write " + path + ": " + (saved_errno ? std::strerror(saved_errno) : "PNG encoding failed");
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

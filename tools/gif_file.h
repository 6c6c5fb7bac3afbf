// An animated GIF of what the screen shows: pictures in, each with how long
// it stands, frames out at 4:3 with crisp pixels and timing that keeps the
// exact average.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display.h"
#include "safe_file.h"

struct GifFileType;

class gif_recorder {
public:
    // Each 640 x 350 picture becomes width x height (4:3, width a multiple
    // of 640): columns repeated width / 640 times, rows by nearest row, so
    // each repeats the same number of times or one more, spread evenly, and
    // the window's shape is kept without blending colours. open's default
    // size:
    static constexpr int gif_width = 1280;
    static constexpr int gif_height = 960;

    gif_recorder() = default;
    gif_recorder(const gif_recorder&) = delete;
    gif_recorder& operator=(const gif_recorder&) = delete;
    ~gif_recorder();

    // Writes through safe_file until close gives the file its name.
    bool open(const std::string& path, std::string& error, int width = gif_width, int height = gif_height);
    // Shows picture for seconds after everything added before; a picture the
    // same as the one before only lengthens it.
    bool add(const page& picture, double seconds, std::string& error);
    // Writes the last frame and gives the file its name; the delays add up
    // to the run's length to within a hundredth of a second per frame.
    bool close(std::string& error);
    // Drops the temporary file.
    void abandon();

private:
    bool write_pending(std::string& error);

    GifFileType* gif_ = nullptr;
    safe_file file_;
    int width_ = gif_width;
    int height_ = gif_height;
    std::string path_;
    page pending_{};
    bool has_pending_ = false;
    double pending_end_ = 0;   // when the pending picture stops showing, in seconds
    long long written_cs_ = 0; // hundredths of a second written so far
    std::vector<std::uint8_t> shown_;   // the last written frame, scaled
    std::vector<std::uint8_t> scaled_;  // scratch for the next one
    bool first_frame_ = true;
};

// An animated GIF of what the screen shows: pictures in, each with how long
// it stands, frames out at 4:3 with crisp pixels and timing that keeps the
// exact average.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "tools/gif_frames.h"
#include "tools/safe_file.h"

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

    // A frame being compressed: giflib's LZW coding of a frame's pixels needs
    // nothing from the frames around it, so several run at once on worker
    // threads and their bytes are written in order.
    struct frame_job {
        gif_frame frame;
        std::vector<std::uint8_t> bytes; // the encoded frame
        bool ok = false;
        enum class state { free, queued, running, done } status = state::free;
    };

  private:
    // Hands the frame in the next free slot to the encoders.
    frame_job* free_job(std::string& error);
    void queue(frame_job& job);
    bool finish_oldest(std::string& error);
    void stop_workers();
    void work();

    GifFileType* gif_ = nullptr;
    safe_file file_;
    std::string path_;
    int width_ = gif_width;
    int height_ = gif_height;
    gif_framer framer_;

    // The frames in flight, a ring in the order they are written.
    std::vector<std::unique_ptr<frame_job>> jobs_;
    std::size_t next_job_ = 0;   // the slot the next frame takes
    std::size_t oldest_job_ = 0; // the next slot to write out
    std::size_t in_flight_ = 0;
    std::mutex mutex_;
    std::condition_variable queued_, finished_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

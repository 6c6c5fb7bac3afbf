// Pages as 640 x 350 indexed-colour PNG files whose palette index is the
// colour number.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "tools/safe_file.h"

// Writes through safe_file, so a failed write leaves no half-written picture
// under the final name. Returns false with a one-line reason. The file is
// whole under its name for every reader and every end of the process at
// once, and durable once syncs.wait has returned true.
bool write_page_png(const std::string& path, const page& pixels, sync_queue& syncs, std::string& error);

// Writes pages as PNG pictures (write_page_png) on up to four threads of its
// own while the caller goes on, each into its own file, in whatever order
// they finish: the same bytes as writing them one after another.
class picture_writer {
  public:
    explicit picture_writer(sync_queue& syncs) : syncs_(syncs) {}
    picture_writer(const picture_writer&) = delete;
    picture_writer& operator=(const picture_writer&) = delete;
    // As abandon.
    ~picture_writer();

    // Queues a copy of pixels, to be written to path. Waits while every one
    // of its buffers is queued or being written. False, with the first
    // failure's one line, once any picture has failed.
    bool add(const std::string& path, const page& pixels, std::string& error);
    // Waits until every picture queued is written. False, with the first
    // failure's one line, if any failed.
    bool wait(std::string& error);
    // Drops the pictures not begun and waits for those being written.
    void abandon();

  private:
    struct job {
        std::string path;
        std::unique_ptr<page> pixels;
    };
    void write_queued();

    sync_queue& syncs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<page>> free_buffers_; // made once, with the threads
    std::deque<job> queue_;
    int writing_ = 0;
    bool stopping_ = false;
    std::string failure_;
    std::vector<std::thread> threads_;
};

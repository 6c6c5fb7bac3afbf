/*
 * Turns timed pictures into an animated GIF on disk, coding frames on up to four threads and
 * writing them in order. The calling thread feeds pictures to the framer and puts each finished
 * frame in a ring slot; a worker codes it into the slot's own bytes, and the calling thread later
 * appends those bytes to the stream, oldest first. The mutex guards slot states and ring
 * positions, and a slot's state tells which side may touch its contents. Pictures need a
 * successful open first; close then writes out what is left and commits the file.
 */
#include "tools/gif_file.h"
#include "display/backend.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// LZW coding is most of a GIF's cost; a few frames at once keep up with the
// recorder without taking a shared machine's every core.
constexpr unsigned most_workers = 4;

std::string gif_error(const char* what, int code) {
    const char* text = GifErrorString(code);
    // GifErrorString gives null for a code it doesn't know, and a std::string can't be built from
    // null.
    return std::string(what) + ": " + (text ? text : "GIF error");
}

// giflib compares the returned count with the one it asked for, so a short write, as on a full
// disk, becomes a failed giflib call.
int write_to_file(GifFileType* gif, const GifByteType* bytes, int count) {
    return static_cast<int>(
        std::fwrite(bytes, 1, static_cast<std::size_t>(count), static_cast<std::FILE*>(gif->UserData)));
}

int append_to_bytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// Entries from 16 up stay black. giflib copies the colours into the map and the map into gif, so
// the local map is freed here whether or not the call succeeds.
bool put_screen(GifFileType* gif, int width, int height) {
    GifColorType colours[gif_map_size] = {};
    for (int i = 0; i < 16; ++i) {
        colours[i].Red = static_cast<GifByteType>(standard_palette[i] >> 16);
        colours[i].Green = static_cast<GifByteType>(standard_palette[i] >> 8);
        colours[i].Blue = static_cast<GifByteType>(standard_palette[i]);
    }
    ColorMapObject* map = GifMakeMapObject(gif_map_size, colours);
    const bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    return ok;
}

// One frame as giflib writes it: its control block, descriptor and LZW
// coded pixels, through a GifFileType whose output is job.bytes. Rows that
// repeat a page row are made once and written as often as they repeat.
void encode_frame(GifFileType* gif, gif_recorder::frame_job& job, int width, int height, gif_frame_pixels& pixels) {
    job.bytes.clear();
    const gif_frame& frame = job.frame;
    spread_gif_frame(frame, width, height, pixels);
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = frame.delay_cs;
    control.TransparentColor = frame.first ? NO_TRANSPARENT_COLOR : gif_transparent_index;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // The control block must precede the image it applies to, and giflib wants all pixels.h rows
    // before another image starts. The first failure skips the rest and leaves job.ok false.
    job.ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, pixels.x, pixels.y, pixels.w, pixels.h, false, nullptr) == GIF_OK;
    for (int y = 0; job.ok && y < pixels.h; ++y)
        job.ok = EGifPutLine(gif, &pixels.pixels[std::size_t(y) * pixels.w], pixels.w) == GIF_OK;
}

} // namespace

gif_recorder::~gif_recorder() {
    abandon();
}

// Workers look for a queued slot before they heed stopping_, so queued frames are still coded
// before the joins return. The slots can go only after that, as a running worker holds a pointer
// to one.
void gif_recorder::stop_workers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : workers_)
        t.join();
    workers_.clear();
    jobs_.clear();
    in_flight_ = next_job_ = oldest_job_ = 0;
    stopping_ = false;
}

void gif_recorder::abandon() {
    stop_workers();
    if (gif_) {
        int code = 0;
        EGifCloseFile(gif_, &code);
        gif_ = nullptr;
    }
    file_.abandon();
}

void gif_recorder::work() {
    std::vector<std::uint8_t>* sink = nullptr;
    std::vector<std::uint8_t> header;
    int code = 0;
    // The screen bytes this encoder writes land in header and are dropped; the file gets its own
    // from open.
    GifFileType* gif = EGifOpen(&header, append_to_bytes, &code);
    // The screen's colour map gives each frame its code size, as in the file.
    const bool ready = gif && put_screen(gif, width_, height_);
    gif_frame_pixels pixels;
    std::unique_lock lock(mutex_);
    for (;;) {
        frame_job* job = nullptr;
        queued_.wait(lock, [&] {
            for (std::size_t i = 0; i < in_flight_ && !job; ++i) {
                // With 8 slots, oldest_job_ 6 and in_flight_ 3 this looks at slots 6, 7 and 0, so
                // the frame due out first is coded first.
                frame_job& j = *jobs_[(oldest_job_ + i) % jobs_.size()];
                if (j.status == frame_job::state::queued) job = &j;
            }
            return job != nullptr || stopping_;
        });
        if (!job) break;
        job->status = frame_job::state::running;
        // Coding runs unlocked so other workers and the caller can go on; the running state keeps
        // a second worker off this slot.
        lock.unlock();
        if (ready) {
            sink = &job->bytes;
            gif->UserData = sink;
            encode_frame(gif, *job, width_, height_, pixels);
        } else {
            job->ok = false;
        }
        lock.lock();
        job->status = frame_job::state::done;
        finished_.notify_all();
    }
    lock.unlock();
    if (gif) {
        // Closing writes a trailer byte, which must go to the dropped header and not onto the end
        // of a frame's bytes.
        gif->UserData = &header;
        EGifCloseFile(gif, &code);
    }
}

bool gif_recorder::open(const std::string& path, std::string& error, int width, int height) {
    path_ = path;
    width_ = width;
    height_ = height;
    int code = 0;
    std::FILE* out = file_.open(path, error) ? file_.stream() : nullptr;
    if (!out) {
        if (error.empty()) error = "cannot write " + path;
        file_.abandon();
        return false;
    }
    // giflib writes through write_to_file into the stream file_ owns, so the
    // frames coded elsewhere go into the same stream in order.
    gif_ = EGifOpen(out, write_to_file, &code);
    if (!gif_) {
        error = gif_error(("cannot write " + path).c_str(), code);
        abandon();
        return false;
    }
    // Must come before put_screen, because giflib writes the version along with the screen
    // descriptor.
    EGifSetGifVersion(gif_, true);
    // The application extension that makes viewers loop the animation for ever.
    static const GifByteType netscape[] = "NETSCAPE2.0";
    static const GifByteType loop_forever[] = {1, 0, 0};
    if (!put_screen(gif_, width_, height_) || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, netscape) != GIF_OK || EGifPutExtensionBlock(gif_, 3, loop_forever) != GIF_OK ||
        EGifPutExtensionTrailer(gif_) != GIF_OK) {
        error = gif_error(("cannot write " + path).c_str(), gif_->Error);
        abandon();
        return false;
    }
    // hardware_concurrency may return 0, which becomes one worker. Eight cores give 4 workers and
    // 8 slots, so frames can wait while all workers are busy. The slots exist before the first
    // thread starts, since workers index jobs_ while it must not grow.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, most_workers);
    for (unsigned i = 0; i < 2 * workers; ++i)
        jobs_.push_back(std::make_unique<frame_job>());
    for (unsigned i = 0; i < workers; ++i)
        workers_.emplace_back([this] { work(); });
    return true;
}

gif_recorder::frame_job* gif_recorder::free_job(std::string& error) {
    // In a full ring next_job_ equals oldest_job_, so writing out the oldest frame frees the very
    // slot returned here. This is also what holds the caller back when coding falls behind.
    if (in_flight_ == jobs_.size() && !finish_oldest(error)) return nullptr;
    return jobs_[next_job_].get();
}

void gif_recorder::queue(frame_job& job) {
    {
        std::lock_guard lock(mutex_);
        job.status = frame_job::state::queued;
        next_job_ = (next_job_ + 1) % jobs_.size();
        ++in_flight_;
    }
    queued_.notify_one();
}

bool gif_recorder::add(const page& picture, double seconds, std::string& error) {
    if (!framer_.finishes_frame(picture)) {
        framer_.add(picture, seconds, nullptr);
        return true;
    }
    frame_job* job = free_job(error);
    if (!job) return false;
    framer_.add(picture, seconds, &job->frame);
    queue(*job);
    return true;
}

// Needs at least one frame in flight: a free slot would never become done and the wait would not
// end.
bool gif_recorder::finish_oldest(std::string& error) {
    frame_job* job = nullptr;
    {
        std::unique_lock lock(mutex_);
        job = jobs_[oldest_job_].get();
        finished_.wait(lock, [&] { return job->status == frame_job::state::done; });
    }
    // The write needs no lock, as workers leave a done slot alone until it is queued again.
    const bool ok =
        job->ok && std::fwrite(job->bytes.data(), 1, job->bytes.size(), file_.stream()) == job->bytes.size();
    {
        std::lock_guard lock(mutex_);
        job->status = frame_job::state::free;
        oldest_job_ = (oldest_job_ + 1) % jobs_.size();
        --in_flight_;
    }
    if (!ok) error = "cannot write " + path_ + ": " + (errno ? std::strerror(errno) : "GIF error");
    return ok;
}

bool gif_recorder::close(std::string& error) {
    if (!gif_) return false;
    // The last picture is still pending in the framer, so it needs a slot like the others. If
    // there is none to finish, the slot is simply left free.
    if (frame_job* job = free_job(error); !job) {
        abandon();
        return false;
    } else if (framer_.finish(job->frame)) {
        queue(*job);
    }
    while (in_flight_ > 0)
        if (!finish_oldest(error)) {
            abandon();
            return false;
        }
    stop_workers();
    int code = 0;
    const int result = EGifCloseFile(gif_, &code);
    // Cleared before the result is checked, so that a later abandon can't close it twice.
    gif_ = nullptr;
    if (result != GIF_OK) {
        error = gif_error(("cannot write " + path_).c_str(), code);
        file_.abandon();
        return false;
    }
    return file_.commit(error);
}

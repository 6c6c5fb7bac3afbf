#include "tools/png_file.h"
#include "display/backend.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "tools/safe_file.h"

namespace {

// libpng's own handlers print to standard error; the caller reports the
// failure in its one line instead.
void quiet_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void quiet_warning(png_structp, png_const_charp) {}

// Every picture's encoder asks for the same few blocks (zlib's window and
// tables among them, a few hundred KB); handed back to the C library, they
// were given back to the system and faulted in again for the next picture.
// Kept here instead, per thread, for the next one of the same size.
struct kept_blocks {
    std::vector<std::pair<png_alloc_size_t, void*>> free;
    ~kept_blocks() {
        for (auto& [size, block] : free)
            std::free(static_cast<char*>(block) - sizeof(std::max_align_t));
    }
};
thread_local kept_blocks kept;

png_voidp take_block(png_structp, png_alloc_size_t size) {
    for (auto it = kept.free.begin(); it != kept.free.end(); ++it)
        if (it->first == size) {
            void* block = it->second;
            kept.free.erase(it);
            return block;
        }
    // Its size goes in front of it, for keeping it when it comes back.
    auto* block = static_cast<png_alloc_size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (block == nullptr) return nullptr;
    *block = size;
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void keep_block(png_structp, png_voidp p) {
    if (p == nullptr) return;
    void* block = static_cast<char*>(p) - sizeof(std::max_align_t);
    const png_alloc_size_t size = *static_cast<png_alloc_size_t*>(block);
    if (kept.free.size() < 32) {
        kept.free.emplace_back(size, p);
        return;
    }
    std::free(block);
}

bool write_png(std::FILE* file, const page& pixels) {
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning, nullptr,
                                                take_block, keep_block);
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

bool write_page_png(const std::string& path, const page& pixels, sync_queue& syncs, std::string& error) {
    safe_file out;
    if (!out.open(path, error)) return false;
    errno = 0; // so a failure without a system error reads as the encoder's
    if (!write_png(out.stream(), pixels)) {
        error = "cannot write " + path + ": " + (errno ? std::strerror(errno) : "PNG encoding failed");
        return false;
    }
    // A run writes hundreds of these: waiting for the sync of each cost as
    // much as the encoding, so the next picture is encoded meanwhile.
    return out.commit_queued(syncs, error);
}

picture_writer::~picture_writer() {
    abandon();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

bool picture_writer::add(const std::string& path, const page& pixels, std::string& error) {
    std::unique_lock lock(mutex_);
    if (threads_.empty()) {
        // Two buffers a thread: one being written, one waiting for it.
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        for (unsigned i = 0; i < 2 * threads; ++i)
            free_buffers_.push_back(std::make_unique<page>());
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back(&picture_writer::write_queued, this);
    }
    changed_.wait(lock, [&] { return !free_buffers_.empty() || !failure_.empty(); });
    if (!failure_.empty()) {
        error = failure_;
        return false;
    }
    std::unique_ptr<page> buffer = std::move(free_buffers_.back());
    free_buffers_.pop_back();
    *buffer = pixels;
    queue_.push_back({path, std::move(buffer)});
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool picture_writer::wait(std::string& error) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && writing_ == 0; });
    if (failure_.empty()) return true;
    error = failure_;
    return false;
}

void picture_writer::abandon() {
    std::unique_lock lock(mutex_);
    for (job& j : queue_)
        free_buffers_.push_back(std::move(j.pixels));
    queue_.clear();
    changed_.wait(lock, [&] { return writing_ == 0; });
}

void picture_writer::write_queued() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        job j = std::move(queue_.front());
        queue_.pop_front();
        ++writing_;
        lock.unlock();
        std::string error;
        const bool written = write_page_png(j.path, *j.pixels, syncs_, error);
        lock.lock();
        --writing_;
        free_buffers_.push_back(std::move(j.pixels));
        if (!written && failure_.empty()) failure_ = error;
        changed_.notify_all();
    }
}

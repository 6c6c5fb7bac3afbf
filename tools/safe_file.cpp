#include "tools/safe_file.h"

#include "tools/run_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char temporary_suffix[] = ".part";

mode_t file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

} // namespace

std::string unwritable_target(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return ""; // missing, or the open reports why
    if (S_ISREG(info.st_mode)) return "";
    if (!S_ISLNK(info.st_mode)) return std::string("it is ") + kind_of(info.st_mode) + ", which is never replaced";
    // A symlink is replaced, not followed; but one that names a device or a
    // FIFO (/dev/stdout) is that node's name to its users, so it stays.
    if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "";
    return std::string("it is a symlink to ") + kind_of(info.st_mode) + ", which is never replaced";
}

safe_file::~safe_file() {
    abandon();
}

bool safe_file::fail(const std::string& why, std::string& error) {
    error = "cannot write " + path_ + ": " + why;
    abandon();
    return false;
}

bool safe_file::open(const std::string& path, std::string& error) {
    abandon();
    path_ = path;
    if (const std::string why = unwritable_target(path); !why.empty()) return fail(why, error);
    // mkostemps opens with O_CREAT | O_EXCL and a fresh random name: a file
    // or symlink planted under any fixed name is never opened. A long final
    // name gives a shorter stem, so the temporary name is one a folder takes.
    const std::size_t slash = path.rfind('/');
    const std::size_t stem = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(0, stem) + temporary_name("", std::string_view(path).substr(stem),
                                                             std::string(".XXXXXX") + temporary_suffix);
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkostemps(buffer.data(), int(sizeof temporary_suffix - 1), O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno), error);
    fd_ = fd;
    temporary_.assign(buffer.data());
    // mkostemps makes the file private; outputs get the mode a plain open
    // would give. A file system without modes (FAT) may refuse, harmlessly.
    (void)fchmod(fd_, file_mode());
    return true;
}

std::FILE* safe_file::stream() {
    if (!stream_ && fd_ >= 0) stream_ = fdopen(fd_, "wb");
    return stream_;
}

bool safe_file::write(const void* data, std::size_t size, std::string& error) {
    if (fd_ < 0) return fail("not open", error);
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? std::strerror(errno) : "nothing written", error);
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

bool safe_file::commit(std::string& error) {
    return finish(nullptr, error);
}

bool safe_file::commit_queued(sync_queue& syncs, std::string& error) {
    return finish(&syncs, error);
}

bool safe_file::finish(sync_queue* syncs, std::string& error) {
    if (fd_ < 0) return fail("not open", error);
    int saved = 0;
    if (stream_ && std::fflush(stream_) != 0) saved = errno;
    if (saved == 0 && !syncs && fsync(fd_) != 0) saved = errno;
    // The queue syncs a descriptor of its own, taken before this one closes.
    int queued = -1;
    if (saved == 0 && syncs && (queued = fcntl(fd_, F_DUPFD_CLOEXEC, 0)) < 0) saved = errno;
    const int closed = stream_ ? std::fclose(stream_) : ::close(fd_);
    if (saved == 0 && closed != 0) saved = errno;
    stream_ = nullptr;
    fd_ = -1;
    auto failed = [&](const std::string& why) {
        if (queued >= 0) ::close(queued);
        return fail(why, error);
    };
    if (saved != 0) return failed(std::strerror(saved));
    // Looked at again: the name may have been taken during the run.
    if (const std::string why = unwritable_target(path_); !why.empty()) return failed(why);
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) return failed(std::strerror(errno));
    temporary_.clear();
    if (syncs) syncs->add(queued, path_);
    return true;
}

void safe_file::abandon() {
    if (stream_)
        std::fclose(stream_);
    else if (fd_ >= 0)
        ::close(fd_);
    stream_ = nullptr;
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

sync_queue::~sync_queue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (const pending& p : queue_)
        ::close(p.fd);
}

// Files are synced in batches: each batch's writes are all started first,
// then each file is synced, so that one commit of the file system's journal
// covers the whole batch rather than one commit for every file.
constexpr std::size_t sync_batch = 32;
// A slow disk holds the writer back rather than piling up descriptors.
constexpr std::size_t most_pending = 2 * sync_batch;

void sync_queue::add(int fd, const std::string& path) {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread(&sync_queue::sync_pending, this);
    changed_.wait(lock, [&] { return queue_.size() < most_pending; });
    queue_.push_back({fd, path});
    lock.unlock();
    changed_.notify_all();
}

bool sync_queue::wait(std::string& error) {
    std::unique_lock lock(mutex_);
    waiting_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return queue_.empty() && !syncing_; });
    waiting_ = false;
    if (failure_.empty()) return true;
    error = failure_;
    return false;
}

void sync_queue::sync_pending() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || queue_.size() >= sync_batch || (waiting_ && !queue_.empty()); });
        if (stopping_) return;
        std::deque<pending> batch;
        batch.swap(queue_);
        syncing_ = true;
        lock.unlock();
        changed_.notify_all();
        for (const pending& p : batch)
            (void)sync_file_range(p.fd, 0, 0, SYNC_FILE_RANGE_WRITE); // fsync reports any failure
        std::string failure;
        for (const pending& p : batch) {
            if (fsync(p.fd) != 0 && failure.empty()) failure = "cannot write " + p.path + ": " + std::strerror(errno);
            ::close(p.fd);
        }
        lock.lock();
        syncing_ = false;
        if (failure_.empty()) failure_ = failure;
        changed_.notify_all();
    }
}

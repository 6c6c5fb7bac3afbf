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
    return finish(true, error);
}

bool safe_file::commit_unsynced(std::string& error) {
    return finish(false, error);
}

bool safe_file::finish(bool sync, std::string& error) {
    if (fd_ < 0) return fail("not open", error);
    int saved = 0;
    if (stream_ && std::fflush(stream_) != 0) saved = errno;
    if (saved == 0 && sync && fsync(fd_) != 0) saved = errno;
    const int closed = stream_ ? std::fclose(stream_) : ::close(fd_);
    if (saved == 0 && closed != 0) saved = errno;
    stream_ = nullptr;
    fd_ = -1;
    if (saved != 0) return fail(std::strerror(saved), error);
    // Looked at again: the name may have been taken during the run.
    if (const std::string why = unwritable_target(path_); !why.empty()) return fail(why, error);
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) return fail(std::strerror(errno), error);
    temporary_.clear();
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

bool sync_file_system(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || syncfs(fd) != 0) {
        error = "cannot sync " + path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

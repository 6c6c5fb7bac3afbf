#include "tools/run_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool same_node(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Calls f(name) for each entry of the folder open on fd but . and .., until f
// returns false. The folder's own descriptor is left open and unmoved.
template <class F> bool for_each_entry(int fd, F f) {
    const int copy = dup(fd);
    if (copy < 0) return false;
    DIR* folder = fdopendir(copy);
    if (!folder) {
        close(copy);
        return false;
    }
    rewinddir(folder); // the copy shares the descriptor's position
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!f(std::string(name))) break;
    }
    closedir(folder);
    return true;
}

bool is_regular_entry(int fd, const std::string& name) {
    struct stat info {};
    return fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// The first entry that is not a run's file, or "".
std::string first_foreign_entry(int fd) {
    std::string foreign;
    const bool read = for_each_entry(fd, [&](const std::string& name) {
        if (is_run_file_name(name) && is_regular_entry(fd, name)) return true;
        foreign = name;
        return false;
    });
    if (!read) return ".";
    return foreign;
}

// Unlinks the entries of the folder open on fd that keep(name) allows.
template <class Keep> void remove_entries(int fd, Keep may_remove) {
    std::vector<std::string> names;
    for_each_entry(fd, [&](const std::string& name) {
        if (may_remove(name)) names.push_back(name);
        return true;
    });
    for (const std::string& name : names)
        unlinkat(fd, name.c_str(), 0);
}

// A name in a message, cut short and with its bytes made printable by the
// caller's report.
std::string quoted(const std::string& name) {
    constexpr std::size_t longest = 60;
    if (name.size() <= longest) return '"' + name + '"';
    return '"' + name.substr(0, longest) + "...\" (" + std::to_string(name.size()) + " bytes)";
}

} // namespace

bool is_run_file_name(std::string_view name) {
    for (const std::string_view fixed :
         {"title.txt", "title.png", "setup.png", "trace.jsonl", "replay.txt", "replay-keys.txt"})
        if (name == fixed) return true;
    constexpr std::string_view prefix = "pass-", suffix = ".png";
    if (name.size() < prefix.size() + 5 + suffix.size()) return false;
    if (name.substr(0, prefix.size()) != prefix || name.substr(name.size() - suffix.size()) != suffix) return false;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string temporary_name(std::string_view prefix, std::string_view name, std::string_view suffix) {
    const std::size_t room = NAME_MAX - prefix.size() - suffix.size();
    return std::string(prefix) + std::string(name.substr(0, std::max<std::size_t>(1, room))) + std::string(suffix);
}

run_folder::~run_folder() {
    abandon();
}

bool run_folder::fail(const std::string& why, std::string& error) {
    error = "the output folder " + path_ + ": " + why;
    abandon();
    return false;
}

void run_folder::close_all() {
    for (int* fd : {&parent_fd_, &folder_fd_, &staging_fd_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    staging_name_.clear();
    staging_path_.clear();
    made_folder_ = false;
}

bool run_folder::still_the_folder() const {
    struct stat held {
    }, named{};
    return fstat(folder_fd_, &held) == 0 && fstatat(parent_fd_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           same_node(held, named);
}

bool run_folder::open(const std::string& path, std::string& error) {
    abandon();
    committed_ = false;
    leftover_.clear();
    path_ = path;
    std::string whole = path;
    // A symlink to a folder stands for that folder: it is the folder that
    // gets the fresh run, and the link keeps pointing at it.
    if (struct stat info{}; lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (!resolved) return fail("it is a symlink to nothing", error);
        whole = resolved;
        std::free(resolved);
    }
    while (whole.size() > 1 && whole.back() == '/')
        whole.pop_back();
    const std::size_t slash = whole.rfind('/');
    parent_ = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
    name_ = slash == std::string::npos ? whole : whole.substr(slash + 1);
    if (name_.empty() || name_ == "." || name_ == ".." || name_ == "/")
        return fail("name the folder itself, not . or .. or /; its run is swapped in by name", error);

    parent_fd_ = ::open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd_ < 0) return fail(std::string("cannot make it: ") + std::strerror(errno), error);

    // Takes the folder the name stands for, making it if it is missing. A
    // folder locked by a recorder that has since swapped it away is no
    // longer the name's: look again.
    bool made = false;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 8) return fail("it keeps changing under the recorder", error);
        const int fd = openat(parent_fd_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) {
                if (mkdirat(parent_fd_, name_.c_str(), 0777) == 0)
                    made = true;
                else if (errno != EEXIST)
                    return fail(std::string("cannot make it: ") + std::strerror(errno), error);
                continue;
            }
            if (errno == ENOTDIR || errno == ELOOP) return fail("it is not a folder", error);
            return fail(std::string("cannot open it: ") + std::strerror(errno), error);
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int saved = errno;
            close(fd);
            return fail(saved == EWOULDBLOCK ? std::string("it is in use by another demo_record")
                                             : std::string("cannot lock it: ") + std::strerror(saved),
                        error);
        }
        folder_fd_ = fd;
        if (still_the_folder()) break;
        close(fd);
        folder_fd_ = -1;
        made = false;
    }
    made_folder_ = made;

    struct stat parent_info {
    }, folder_info{};
    if (fstat(parent_fd_, &parent_info) != 0 || fstat(folder_fd_, &folder_info) != 0)
        return fail(std::strerror(errno), error);
    if (parent_info.st_dev != folder_info.st_dev)
        return fail("it is a mount point, which nothing can take the place of; name a folder inside it", error);
    if (const std::string foreign = first_foreign_entry(folder_fd_); !foreign.empty()) {
        made_folder_ = false; // not ours to remove, even empty of runs
        return fail("it holds " + quoted(foreign) +
                        ", which is no file of a run; a run goes into a folder of its own, and this one is left "
                        "alone",
                    error);
    }
    if (faccessat(parent_fd_, name_.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(std::string("its files cannot be replaced: ") + std::strerror(errno), error);

    std::string staging = parent_ + "/" + temporary_name(".", name_, ".XXXXXX");
    std::vector<char> buffer(staging.begin(), staging.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return fail(std::string("cannot make a folder beside it: ") + std::strerror(errno), error);
    staging_path_.assign(buffer.data());
    staging_name_ = staging_path_.substr(parent_.size() + 1);
    staging_fd_ = openat(parent_fd_, staging_name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (staging_fd_ < 0 || flock(staging_fd_, LOCK_EX | LOCK_NB) != 0) {
        const int saved = errno;
        unlinkat(parent_fd_, staging_name_.c_str(), AT_REMOVEDIR);
        staging_name_.clear();
        staging_path_.clear();
        return fail(std::string("cannot take the folder beside it: ") + std::strerror(saved), error);
    }
    return true;
}

std::string run_folder::absolute_path() const {
    char* absolute = realpath(parent_.c_str(), nullptr);
    std::string whole = absolute ? absolute : parent_;
    std::free(absolute);
    if (whole.empty() || whole.back() != '/') whole += '/';
    return whole + name_;
}

bool run_folder::holds(const std::string& path) const {
    if (folder_fd_ < 0) return false;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat named {
    }, held{};
    return stat(folder.c_str(), &named) == 0 && fstat(folder_fd_, &held) == 0 && same_node(named, held);
}

bool run_folder::commit(std::string& error) {
    if (staging_fd_ < 0) return fail("not open", error);
    // The fresh folder gets the earlier one's mode (a new one's is that of
    // a plain mkdir), and its entries reach the disk before its name does.
    struct stat earlier {};
    if (fstat(folder_fd_, &earlier) != 0) return fail(std::strerror(errno), error);
    (void)fchmod(staging_fd_, earlier.st_mode & 07777);
    if (fsync(staging_fd_) != 0) return fail(std::string("cannot sync its files: ") + std::strerror(errno), error);
    if (!still_the_folder()) return fail("it was moved or replaced during the run; it is left as it is", error);
    if (const std::string foreign = first_foreign_entry(folder_fd_); !foreign.empty())
        return fail("it gained " + quoted(foreign) + " during the run, which is no file of a run; it is left as it is",
                    error);
    if (renameat2(parent_fd_, staging_name_.c_str(), parent_fd_, name_.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return fail(std::string("cannot put the run in its place: ") + std::strerror(errno), error);
        // A file system without the exchange: the earlier folder steps aside
        // onto an empty one of a fresh name, then the run takes the name. For
        // a moment the name stands for nothing.
        std::string aside = parent_ + "/" + temporary_name(".", name_, ".XXXXXX");
        std::vector<char> buffer(aside.begin(), aside.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            return fail(std::string("cannot put the run in its place: ") + std::strerror(errno), error);
        const std::string aside_name = std::string(buffer.data()).substr(parent_.size() + 1);
        if (renameat(parent_fd_, name_.c_str(), parent_fd_, aside_name.c_str()) != 0) {
            const int saved = errno;
            unlinkat(parent_fd_, aside_name.c_str(), AT_REMOVEDIR);
            return fail(std::string("cannot put the run in its place: ") + std::strerror(saved), error);
        }
        if (renameat(parent_fd_, staging_name_.c_str(), parent_fd_, name_.c_str()) != 0) {
            const int saved = errno;
            renameat(parent_fd_, aside_name.c_str(), parent_fd_, name_.c_str());
            return fail(std::string("cannot put the run in its place: ") + std::strerror(saved), error);
        }
        staging_name_ = aside_name;
    }
    committed_ = true;
    // The earlier run now stands under the staging name: its files go, and
    // then the folder. Only a run's files are removed; anything else stays.
    remove_entries(folder_fd_, [&](const std::string& name) {
        return is_run_file_name(name) && is_regular_entry(folder_fd_, name);
    });
    if (unlinkat(parent_fd_, staging_name_.c_str(), AT_REMOVEDIR) != 0)
        leftover_ =
            "the earlier run's folder is left as " + parent_ + "/" + staging_name_ + ": " + std::strerror(errno);
    (void)fsync(parent_fd_);
    staging_name_.clear();
    staging_path_.clear();
    return true;
}

void run_folder::abandon() {
    if (!committed_ && staging_fd_ >= 0) {
        // Everything in the staging folder is this run's own, finished or not.
        remove_entries(staging_fd_, [&](const std::string& name) {
            struct stat info {};
            return fstatat(staging_fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode);
        });
        unlinkat(parent_fd_, staging_name_.c_str(), AT_REMOVEDIR);
    }
    // A folder made for this run goes too; it fails harmlessly if anything
    // was put in it.
    if (!committed_ && made_folder_ && folder_fd_ >= 0 && still_the_folder())
        unlinkat(parent_fd_, name_.c_str(), AT_REMOVEDIR);
    close_all();
}

// One way to write an output file: bytes go into a temporary file of a
// unique name beside the final one, made so that nothing already in the
// folder (a planted symlink, a file of another run) is opened, and the
// temporary file takes the final name only when it is whole.
//
//     safe_file out;
//     if (!out.open(path, error)) ...;        // refuses folders, devices, FIFOs, sockets
//     std::fputs(text, out.stream());         // or out.write(...)
//     if (!out.commit(error)) ...;            // flush, fsync, rename over path
//
// A safe_file that is not committed removes its temporary file when it is
// abandoned or destroyed. Messages are one line, "cannot write PATH: why".
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class sync_queue;

class safe_file {
  public:
    safe_file() = default;
    safe_file(const safe_file&) = delete;
    safe_file& operator=(const safe_file&) = delete;
    ~safe_file();

    // Creates the temporary file with O_CREAT | O_EXCL (so a name that exists,
    // a symlink included, is never opened), mode 0666 less the umask. Fails
    // when path names anything but a regular file or a symlink, or nothing.
    bool open(const std::string& path, std::string& error);

    // A stdio stream over the temporary file, made on first use and owned by
    // this object; nullptr when none is open. Writes through it and through
    // write() may not be mixed.
    std::FILE* stream();
    // Writes all of the bytes.
    bool write(const void* data, std::size_t size, std::string& error);

    // Flushes, syncs and closes the temporary file and renames it over the
    // final name, which must still be absent, a regular file or a symlink
    // (a symlink is replaced, never followed). On failure the temporary file
    // is gone and the final name is as it was.
    bool commit(std::string& error);
    // As commit, but the sync is left to syncs, which makes the file durable
    // on its own thread while the caller writes the next one: every reader,
    // and every end of this process, sees the file whole under its name or
    // not at all, and it is durable once syncs.wait has returned true.
    bool commit_queued(sync_queue& syncs, std::string& error);
    // Closes and removes the temporary file; nothing under the final name
    // changes. Safe to call at any time, more than once.
    void abandon();

  private:
    bool fail(const std::string& why, std::string& error);
    bool finish(sync_queue* syncs, std::string& error);

    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
};

// Why path may not be written, or empty: a folder, a device, a FIFO or a
// socket is never replaced, nor a symlink to one (/dev/stdout). A missing
// path, a regular file or a symlink to one or to nothing are fine.
std::string unwritable_target(const std::string& path);

// Syncs files on a thread of its own, in the order given, while their
// writer goes on: many files made durable without waiting for each in turn,
// and without a sync of the whole file system, which would wait for every
// other program's writes as well.
class sync_queue {
  public:
    sync_queue() = default;
    sync_queue(const sync_queue&) = delete;
    sync_queue& operator=(const sync_queue&) = delete;
    // Closes the descriptors not synced yet, without syncing them.
    ~sync_queue();

    // Takes a descriptor of a file whose bytes are all written (path names it
    // in messages), to sync and close. Waits while many are pending, so that
    // few descriptors are open at a time.
    void add(int fd, const std::string& path);
    // Waits until every file given so far is synced. False, with the first
    // failure's one line ("cannot write PATH: why"), if any sync failed.
    bool wait(std::string& error);

  private:
    struct pending {
        int fd;
        std::string path;
    };
    void sync_pending();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<pending> queue_;
    bool syncing_ = false; // the thread holds a batch taken off the queue
    bool waiting_ = false; // wait() wants the queue emptied, batch or not
    bool stopping_ = false;
    std::string failure_;
    std::thread thread_;
};

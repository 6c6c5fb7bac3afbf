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

#include <cstddef>
#include <cstdio>
#include <string>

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
    // As commit, without waiting for the bytes to reach the disk: every
    // reader, and every end of this process, sees the file whole under its
    // name or not at all, but a crash of the system may not keep it. For runs
    // of many files, made durable together once at the end by
    // sync_file_system.
    bool commit_unsynced(std::string& error);
    // Closes and removes the temporary file; nothing under the final name
    // changes. Safe to call at any time, more than once.
    void abandon();

  private:
    bool fail(const std::string& why, std::string& error);
    bool finish(bool sync, std::string& error);

    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
};

// Why path may not be written, or empty: a folder, a device, a FIFO or a
// socket is never replaced, nor a symlink to one (/dev/stdout). A missing
// path, a regular file or a symlink to one or to nothing are fine.
std::string unwritable_target(const std::string& path);

// Writes every file of the file system holding path (a folder) to the disk
// (syncfs): what makes files committed unsynced there durable.
bool sync_file_system(const std::string& path, std::string& error);

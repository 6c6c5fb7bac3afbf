// The output folder of one run. The run's files are made in a fresh staging
// folder beside it (so on the same file system), and the staging folder takes
// the folder's name in one step when the run is over; the earlier folder, with
// the earlier run in it, goes away in the same step. Until then the folder is
// exactly as it was, so a run that fails leaves the one before it whole.
//
//     run_folder out;
//     if (!out.open("run", error)) ...;        // refuses a folder holding anything else
//     write files into out.staging() + "/..."; // through safe_file
//     if (!out.commit(error)) ...;             // swaps the staging folder in
//
// A run_folder that is not committed removes its staging folder (and a folder
// it made for the name) when it is abandoned or destroyed. One recorder at a
// time may hold a folder: the lock is on the folder the name stands for,
// taken before the run and, on the staging folder, kept through the swap.
#pragma once

#include <string>
#include <string_view>

class run_folder {
  public:
    run_folder() = default;
    run_folder(const run_folder&) = delete;
    run_folder& operator=(const run_folder&) = delete;
    ~run_folder();

    // Makes the folder if it is missing, locks it and makes the staging
    // folder. Refused, with nothing changed, when the folder holds anything
    // but the files of a run, is in use by another recorder, or is a mount
    // point (nothing can take its place).
    bool open(const std::string& path, std::string& error);

    // Where the run's files are written until commit.
    const std::string& staging() const { return staging_path_; }
    // The folder's name from the root, as it will stand after commit.
    std::string absolute_path() const;
    // Whether path names an entry of the folder (a file written there would
    // stand beside the run's files, or be swapped away with the earlier run).
    bool holds(const std::string& path) const;

    // Syncs the staging folder and puts it in the folder's place; the earlier
    // run's files are then removed. Its files must be durable already
    // (safe_file::commit, or a sync_queue waited for). On failure the folder
    // is as it was and the staging folder is gone.
    bool commit(std::string& error);
    // Removes the staging folder and everything in it, and the folder itself
    // if this run made it; the folder's name is as it was before open.
    void abandon();

    // Set after a commit that could not remove every earlier file: why.
    const std::string& leftover() const { return leftover_; }

  private:
    bool fail(const std::string& why, std::string& error);
    bool still_the_folder() const;
    void close_all();

    std::string path_;         // as given
    std::string parent_;       // the folder it stands in
    std::string name_;         // its name there
    std::string staging_name_; // the staging folder's name there
    std::string staging_path_;
    std::string leftover_;
    int parent_fd_ = -1;
    int folder_fd_ = -1;  // the folder the name stood for at open, locked
    int staging_fd_ = -1; // locked too, so the lock holds after the swap
    bool made_folder_ = false;
    bool committed_ = false;
};

// The names a run writes into its folder: title.txt, title.png, setup.png,
// pass-NNNNN.png, trace.jsonl, replay.txt and replay-keys.txt.
bool is_run_file_name(std::string_view name);

// A name for a temporary entry beside `name`: prefix + name + suffix, the
// name cut short (never to nothing) so the whole stays within the longest
// name a folder takes.
std::string temporary_name(std::string_view prefix, std::string_view name, std::string_view suffix);

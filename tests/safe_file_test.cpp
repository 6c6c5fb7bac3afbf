// The safe writer: nothing outside the folder is followed or replaced, and a
// file under its final name is always whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/safe_file.h"

namespace fs = std::filesystem;

namespace {

struct scratch_folder {
    fs::path dir;
    scratch_folder() {
        char name[] = "/tmp/safe_file_test.XXXXXX";
        dir = mkdtemp(name);
    }
    ~scratch_folder() { fs::remove_all(dir); }
    std::string at(const char* name) const { return (dir / name).string(); }
    // Everything in the folder but the named files.
    int entries() const { return int(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(SafeFile, CommitGivesTheWholeFileItsNameAndLeavesNoTemporary) {
    scratch_folder f;
    const std::string path = f.at("out.txt");
    write_text(path, "old");
    safe_file out;
    std::string error;
    ASSERT_TRUE(out.open(path, error)) << error;
    ASSERT_TRUE(out.write("new ", 4, error)) << error;
    std::fputs("text", out.stream());
    EXPECT_EQ(contents(path), "old"); // the final name is untouched until commit
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(contents(path), "new text");
    EXPECT_EQ(f.entries(), 1);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(SafeFile, AbandonedOrDestroyedLeavesNothing) {
    scratch_folder f;
    std::string error;
    {
        safe_file out;
        ASSERT_TRUE(out.open(f.at("a"), error)) << error;
        out.write("x", 1, error);
    }
    safe_file out;
    ASSERT_TRUE(out.open(f.at("b"), error)) << error;
    out.abandon();
    out.abandon();
    EXPECT_EQ(f.entries(), 0);
}

// Symlinks planted where the old fixed temporary names were, and one under
// the final name: the targets outside the folder keep their bytes and the
// final symlink is replaced by the file.
TEST(SafeFile, PlantedSymlinksAreNeverFollowed) {
    scratch_folder f, outside;
    const std::string victim = outside.at("victim");
    write_text(victim, "precious");
    const std::string path = f.at("trace.jsonl");
    ASSERT_EQ(symlink(victim.c_str(), (path + ".part").c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    safe_file out;
    std::string error;
    ASSERT_TRUE(out.open(path, error)) << error;
    ASSERT_TRUE(out.write("mine", 4, error)) << error;
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(contents(victim), "precious");
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(contents(path), "mine");
}

TEST(SafeFile, RefusesTargetsThatAreNotFiles) {
    scratch_folder f;
    const std::string fifo = f.at("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", f.at("to_null").c_str()), 0);
    const std::string folder = f.at("folder");
    fs::create_directory(folder);
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {"/dev/null", "device"},
        {f.at("to_null"), "symlink to a device"}, // as /dev/stdout can be
        {fifo, "FIFO"},
        {folder, "folder"},
    };
    for (const auto& c : cases) {
        safe_file out;
        std::string error;
        EXPECT_FALSE(out.open(c.path, error)) << c.path;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    struct stat info {};
    ASSERT_EQ(lstat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(f.entries(), 3);
}

// The final name taken by something that may not be replaced while the file
// was being written: commit refuses and removes the temporary file.
TEST(SafeFile, CommitRefusesANameTakenMeanwhile) {
    scratch_folder f;
    const std::string path = f.at("late");
    safe_file out;
    std::string error;
    ASSERT_TRUE(out.open(path, error)) << error;
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(out.commit(error));
    EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
    EXPECT_EQ(out.stream(), nullptr) << "nothing is left open to write to";
    EXPECT_EQ(f.entries(), 1);
}

namespace {

int open_descriptors() {
    return int(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

} // namespace

TEST(SafeFile, QueuedCommitsAreWholeAtOnceAndSyncedByTheQueue) {
    // More files than the queue holds pending at a time, so adding waits too.
    scratch_folder f;
    const int before = open_descriptors();
    std::string error;
    {
        sync_queue syncs;
        for (int i = 0; i < 200; ++i) {
            const std::string path = f.at(("f" + std::to_string(i)).c_str());
            safe_file out;
            ASSERT_TRUE(out.open(path, error)) << error;
            std::fputs(("file " + std::to_string(i)).c_str(), out.stream());
            ASSERT_TRUE(out.commit_queued(syncs, error)) << error;
            ASSERT_EQ(contents(path), "file " + std::to_string(i)) << "whole under its name before its sync";
        }
        EXPECT_TRUE(syncs.wait(error)) << error;
        EXPECT_EQ(open_descriptors(), before) << "each descriptor closed once synced";
        EXPECT_TRUE(syncs.wait(error)) << "waiting again finds nothing pending";
    }
    EXPECT_EQ(f.entries(), 200);
}

TEST(SafeFile, AFailedSyncIsReportedAndTheQueueGoesOn) {
    // A pipe cannot be synced: its failure names the file it was given for.
    scratch_folder f;
    const int before = open_descriptors();
    std::string error;
    {
        sync_queue syncs;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        syncs.add(ends[1], "the/pipe");
        safe_file out;
        ASSERT_TRUE(out.open(f.at("after"), error)) << error;
        ASSERT_TRUE(out.commit_queued(syncs, error)) << error;
        EXPECT_FALSE(syncs.wait(error));
        EXPECT_EQ(error.rfind("cannot write the/pipe: ", 0), 0u) << error;
        EXPECT_EQ(open_descriptors(), before);
    }
    {
        // Destroyed before its files are synced: their descriptors close all the same.
        sync_queue syncs;
        for (int i = 0; i < 10; ++i) {
            safe_file out;
            ASSERT_TRUE(out.open(f.at(("g" + std::to_string(i)).c_str()), error)) << error;
            ASSERT_TRUE(out.commit_queued(syncs, error)) << error;
        }
    }
    EXPECT_EQ(open_descriptors(), before);
}

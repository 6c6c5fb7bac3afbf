// The picture writer's threads give the same files as writing the pictures
// one after another, and its first failure stops it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/png_file.h"

namespace fs = std::filesystem;

namespace {

struct scratch_folder {
    fs::path dir;
    scratch_folder() {
        char name[] = "/tmp/png_file_test.XXXXXX";
        dir = mkdtemp(name);
    }
    ~scratch_folder() { fs::remove_all(dir); }
    std::string at(const std::string& name) const { return (dir / name).string(); }
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A page of its own for each k: stripes whose width and colours follow k.
page numbered_page(int k) {
    page p{};
    for (int i = 0; i < page_width * page_height; ++i)
        p[i] = static_cast<std::uint8_t>((i / (k + 1) + k) % 16);
    return p;
}

} // namespace

TEST(PictureWriter, GivesTheFilesOfWritingOneAfterAnother) {
    // More pictures than it has buffers, so adding waits for its threads.
    constexpr int pictures = 40;
    scratch_folder threaded, in_turn;
    sync_queue syncs;
    std::string error;
    {
        picture_writer writer(syncs);
        for (int k = 0; k < pictures; ++k)
            ASSERT_TRUE(writer.add(threaded.at(std::to_string(k) + ".png"), numbered_page(k), error)) << error;
        ASSERT_TRUE(writer.wait(error)) << error;
    }
    for (int k = 0; k < pictures; ++k)
        ASSERT_TRUE(write_page_png(in_turn.at(std::to_string(k) + ".png"), numbered_page(k), syncs, error)) << error;
    ASSERT_TRUE(syncs.wait(error)) << error;
    for (int k = 0; k < pictures; ++k) {
        const std::string name = std::to_string(k) + ".png";
        ASSERT_EQ(contents(threaded.at(name)), contents(in_turn.at(name))) << name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(threaded.dir), fs::directory_iterator()), pictures)
        << "nothing but the pictures";
}

TEST(PictureWriter, TheFirstFailureIsReportedAndRefusesMore) {
    scratch_folder f;
    sync_queue syncs;
    picture_writer writer(syncs);
    std::string error;
    const std::string missing = f.at("missing/0.png");
    ASSERT_TRUE(writer.add(missing, numbered_page(0), error)) << error;
    EXPECT_FALSE(writer.wait(error));
    EXPECT_EQ(error, "cannot write " + missing + ": No such file or directory");
    std::string again;
    EXPECT_FALSE(writer.add(f.at("1.png"), numbered_page(1), again));
    EXPECT_EQ(again, error);
    EXPECT_FALSE(fs::exists(f.at("1.png")));
}

// The GIF recorder: merged frames, exact average timing, changed rectangles.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstdio>
#include <filesystem>

#include "gif_file.h"

namespace {

struct decoded_frame {
    int delay_cs, left, top, width, height;
};

std::vector<decoded_frame> decode(const std::string& path) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    EXPECT_NE(gif, nullptr);
    if (!gif) return {};
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    std::vector<decoded_frame> frames;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& desc = gif->SavedImages[i].ImageDesc;
        frames.push_back({control.DelayTime, desc.Left, desc.Top, desc.Width, desc.Height});
    }
    DGifCloseFile(gif, &code);
    return frames;
}

} // namespace

TEST(GifRecorder, MergesRepeatsAndKeepsTheAverageTick) {
    const std::string path = (std::filesystem::temp_directory_path() / "gif_recorder_test.gif").string();
    gif_recorder gif;
    std::string error;
    ASSERT_TRUE(gif.open(path, error)) << error;
    page black{}, marked{};
    marked[100 * page_width + 10] = 14; // one pixel: columns 20-21, rows 275-277 of the GIF
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(gif.add(black, seconds_per_tick, error));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(gif.add(i % 2 ? black : marked, seconds_per_tick, error));
    ASSERT_TRUE(gif.close(error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    const auto frames = decode(path);
    ASSERT_EQ(frames.size(), 21u) << "the three black pictures make one frame";
    EXPECT_EQ(frames[0].delay_cs, 16);
    EXPECT_EQ(frames[0].width, gif_recorder::gif_width);
    int total = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_TRUE(frames[i].delay_cs == 5 || frames[i].delay_cs == 6) << i;
        EXPECT_EQ(frames[i].left, 20);
        EXPECT_EQ(frames[i].width, 2);
        EXPECT_EQ(frames[i].top, 275);
        EXPECT_EQ(frames[i].height, 3);
        total += frames[i].delay_cs;
    }
    total += frames[0].delay_cs;
    EXPECT_EQ(total, 126) << "23 ticks of 5.49 hundredths";
    std::filesystem::remove(path);
}

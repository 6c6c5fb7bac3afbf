// The GIF recorder: merged frames, exact average timing, changed rectangles.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstdio>
#include <filesystem>

#include "tools/gif_file.h"

namespace {

// What the timing test needs of one GIF image: its delay in hundredths of a second and its
// rectangle in GIF pixels, not page pixels.
struct decoded_frame {
    int delay_cs, left, top, width, height;
};

// Reads the whole file with giflib and copies the numbers out before DGifCloseFile frees the
// records they come from. If the file does not open, the failure is recorded and the empty result
// then fails the caller's check of the frame count.
std::vector<decoded_frame> decode(const std::string& path) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    EXPECT_NE(gif, nullptr);
    if (!gif) return {};
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    std::vector<decoded_frame> frames;
    for (int i = 0; i < gif->ImageCount; ++i) {
        // Zeroed first, because giflib leaves the block untouched for an image without a graphics
        // control extension; such a frame then reads as delay 0.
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
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(gif.add(black, seconds_per_tick, error));
    // Starts with the marked picture, so the first of these differs from the black ones before it
    // and no two neighbours are equal. That gives 20 frames on top of the merged one.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(gif.add(i % 2 ? black : marked, seconds_per_tick, error));
    ASSERT_TRUE(gif.close(error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    const auto frames = decode(path);
    ASSERT_EQ(frames.size(), 21u) << "the three black pictures make one frame";
    // Three ticks of 5.49 hundredths make 16.47, stored as 16.
    EXPECT_EQ(frames[0].delay_cs, 16);
    EXPECT_EQ(frames[0].width, gif_recorder::gif_width);
    int total = 0;
    // Starts at 1 because the first frame covers the full width; the later ones hold only the
    // rectangle of the one changed pixel.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        // A GIF delay is a whole number of hundredths, so 5.49 has to be made of a mix of fives
        // and sixes. Fives alone would total 16 + 20 * 5 = 116 instead of 126, and the recording
        // would run fast.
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

// Every size keeps the picture sharp: each page column repeats exactly
// width / 640 times, and each page row height / 350 times or once more, the
// longer ones spread evenly (no two page rows apart by more than one GIF
// row from their exact place).
TEST(GifRecorder, SizesRepeatPixelsWholeAndSpreadRowsEvenly) {
    const std::string path = (std::filesystem::temp_directory_path() / "gif_recorder_sizes.gif").string();
    page picture{};
    // Neighbouring pixels differ by one colour both across and down, so a repeated or dropped
    // column or row shows up. Column 0 holds y % 16, which the loop below uses to recognise page
    // rows.
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x)
            picture[y * page_width + x] = static_cast<std::uint8_t>((x + y) % 16);
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1920, 1440}}) {
        gif_recorder gif;
        std::string error;
        ASSERT_TRUE(gif.open(path, error, w, h)) << error;
        ASSERT_TRUE(gif.add(picture, 1, error));
        ASSERT_TRUE(gif.close(error)) << error;
        int code = 0;
        GifFileType* file = DGifOpenFileName(path.c_str(), &code);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(DGifSlurp(file), GIF_OK);
        ASSERT_EQ(file->SWidth, w);
        ASSERT_EQ(file->SHeight, h);
        const GifByteType* pixels = file->SavedImages[0].RasterBits;
        const int kx = w / page_width;
        // Rows: each GIF row is some page row; consecutive GIF rows are the
        // same page row or the next one.
        int page_row = 0, run = 0;
        std::vector<int> runs;
        for (int r = 0; r < h; ++r) {
            const int first = pixels[std::size_t(r) * w]; // (0 + page_row) % 16
            // A new colour in the first column ends the run of the current page row. Only one step
            // is taken, so a skipped page row fails the assertion that follows.
            if (r > 0 && first != page_row % 16) {
                runs.push_back(run);
                ++page_row;
                run = 0;
            }
            ASSERT_EQ(first, page_row % 16) << w << "x" << h << " row " << r;
            ++run;
            const int expected_row = page_row;
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(pixels[std::size_t(r) * w + x], (x / kx + expected_row) % 16) << w << "x" << h;
        }
        // No colour change follows the last page row, so its run is stored after the loop.
        runs.push_back(run);
        ASSERT_EQ(runs.size(), std::size_t(page_height)) << w << "x" << h;
        int rows_so_far = 0;
        for (int i = 0; i < page_height; ++i) {
            // For 480 rows the quotient 480 / 350 is 1, so runs are 1 or 2; for 1440 they are 4 or
            // 5.
            EXPECT_TRUE(runs[i] == h / page_height || runs[i] == h / page_height + 1) << i;
            rows_so_far += runs[i];
            // Run lengths alone would still pass if the longer runs were bunched together. The
            // running total catches that by comparing the end of each page row with its exact
            // place.
            EXPECT_LE(std::abs(rows_so_far - (i + 1) * h / double(page_height)), 1.0) << w << "x" << h << " row " << i;
        }
        DGifCloseFile(file, &code);
    }
    std::filesystem::remove(path);
}

// Many frames through the worker threads: each frame, drawn over the ones
// before as a viewer does, is exactly the picture it stands for, scaled.
TEST(GifRecorder, EveryFrameComposesToItsPicture) {
    const std::string path = (std::filesystem::temp_directory_path() / "gif_recorder_frames.gif").string();
    constexpr int w = 640, h = 480, count = 40;
    std::vector<page> pictures(count);
    std::uint32_t seed = 12345;
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same pictures on each
    // run.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < count; ++i) {
        // Building on the previous picture keeps the changes small, so later frames depend on what
        // the canvas already holds.
        if (i > 0) pictures[i] = pictures[i - 1];
        // A box of one colour somewhere, and a few single pixels elsewhere.
        const int x0 = next() % 600, y0 = next() % 320, c = next() % 16;
        for (int y = y0; y < y0 + int(next() % 30); ++y)
            for (int x = x0; x < x0 + int(next() % 40); ++x)
                pictures[i][y * page_width + x] = std::uint8_t(c);
        for (int k = 0; k < 5; ++k)
            pictures[i][next() % (page_width * page_height)] = std::uint8_t(next() % 16);
    }
    gif_recorder gif;
    std::string error;
    ASSERT_TRUE(gif.open(path, error, w, h)) << error;
    for (const page& p : pictures)
        ASSERT_TRUE(gif.add(p, seconds_per_tick, error));
    ASSERT_TRUE(gif.close(error)) << error;

    int code = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &code);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    // Equal neighbours would be merged into one frame, so this count relies on the seed giving
    // pictures that differ from the one before.
    ASSERT_EQ(file->ImageCount, count);
    // The canvas is kept across frames, as in a viewer; clearing it inside the loop would lose the
    // pixels that a later frame leaves out.
    std::vector<std::uint8_t> canvas(std::size_t(w) * h, 0);
    for (int i = 0; i < count; ++i) {
        const SavedImage& image = file->SavedImages[i];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(file, i, &control);
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const GifByteType p = image.RasterBits[std::size_t(y) * d.Width + x];
                // A transparent pixel means the canvas already has the right colour there, so it
                // is left alone.
                if (p != control.TransparentColor) canvas[std::size_t(d.Top + y) * w + d.Left + x] = p;
            }
        int wrong = 0;
        // Each GIF row maps back to a page row by integer division: rows 0 and 1 give page row 0,
        // and row 2 gives 2 * 350 / 480 = 1. Columns map one to one at this width.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += canvas[std::size_t(y) * w + x] != pictures[i][(y * page_height / h) * page_width + x];
        ASSERT_EQ(wrong, 0) << "frame " << i;
    }
    DGifCloseFile(file, &code);
    std::filesystem::remove(path);
}

namespace {

// Gives the file's raw bytes, or an empty vector when it cannot be opened. The character is held
// in an int so that a byte of 0xff is not taken for EOF.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;)
            bytes.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

} // namespace

// The coder without giflib gives giflib's bytes: pictures that fill the LZW
// table many times over (noise, at every size), one colour (the longest
// strings), single changed pixels (the smallest frames), and the boxes and
// transparency of a run's frames.
TEST(GifBytes, SameBytesAsGiflib) {
    const std::string path = (std::filesystem::temp_directory_path() / "gif_bytes_giflib.gif").string();
    std::uint32_t seed = 99;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    page noise{}, plain{}, dot{}, boxes{};
    for (auto& p : noise)
        p = std::uint8_t(next() >> 28);
    plain.fill(9);
    dot = plain;
    dot[349 * page_width + 639] = 4; // the last pixel
    boxes = noise;
    // Blocks of 50 by 30 page pixels replace the middle of the noise, while the border keeps it,
    // so a frame after the noise has both changed and unchanged parts.
    for (int y = 40; y < 300; ++y)
        for (int x = 100; x < 500; ++x)
            boxes[y * page_width + x] = std::uint8_t((x / 50 + y / 30) % 16);
    const struct {
        const char* name;
        std::vector<const page*> pictures;
    } cases[] = {
        {"noise", {&noise}},
        {"one colour", {&plain}},
        {"one pixel changes", {&plain, &dot, &plain, &dot}},
        {"boxes over noise", {&noise, &boxes, &noise, &plain, &boxes}},
    };
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1920, 1440}, std::pair{2560, 1920}})
        for (const auto& c : cases) {
            gif_recorder gif;
            gif_bytes ours(w, h);
            std::string error;
            ASSERT_TRUE(gif.open(path, error, w, h)) << error;
            for (const page* p : c.pictures) {
                // Both coders get the same picture and the same duration, since the delays are
                // part of the bytes compared.
                ASSERT_TRUE(gif.add(*p, 0.0549, error));
                ours.add(*p, 0.0549);
            }
            // The recorder is closed before its file is read, so that the comparison sees the
            // finished GIF.
            ASSERT_TRUE(gif.close(error)) << error;
            const std::vector<std::uint8_t> theirs = file_bytes(path);
            const std::vector<std::uint8_t>& mine = ours.close();
            // Two empty results would count as equal below, so this makes sure there is a real
            // file to compare with.
            ASSERT_GT(theirs.size(), 800u);
            std::size_t at = 0;
            // Finds the length of the common start. If it equals the size of giflib's file and the
            // two sizes agree, the outputs are identical; otherwise it is the position to look at
            // first.
            while (at < std::min(theirs.size(), mine.size()) && theirs[at] == mine[at])
                ++at;
            EXPECT_EQ(mine.size(), theirs.size()) << c.name << " at " << w << "x" << h;
            EXPECT_EQ(at, theirs.size()) << c.name << " at " << w << "x" << h << ": first difference at byte " << at;
        }
    std::filesystem::remove(path);
}

// The coder's edge cases, read back by giflib's decoder: no pixels beyond
// one, a code size of 2, and a stream long enough to clear the table.
TEST(GifBytes, LzwStreamsDecode) {
    for (const std::size_t count : {std::size_t(1), std::size_t(2), std::size_t(5000), std::size_t(300000)}) {
        std::uint32_t seed = 7;
        std::vector<std::uint8_t> pixels(count);
        for (auto& p : pixels)
            p = std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 30); // 0-3
        // A hand-made GIF header. The flags byte 0x81 announces a global table of 4 colours, which
        // is why 12 bytes follow. The colours themselves do not matter, as the test compares
        // indices.
        std::vector<std::uint8_t> file = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 0, 0, 0x81, 0, 0};
        for (int i = 0; i < 4 * 3; ++i)
            file.push_back(std::uint8_t(i * 20));
        // The frame is count x 1, or 1000 wide for counts past 16 bits.
        const int w = count > 65535 ? 1000 : int(count), h = int(count / w);
        // The image descriptor: position 0, 0, then width and height with the low byte first, and
        // no local colour table. A width of 5000 is 0x1388 and goes in as 0x88, 0x13.
        file.insert(file.end(), {0x2c, 0, 0, 0, 0, std::uint8_t(w & 0xff), std::uint8_t(w >> 8), std::uint8_t(h & 0xff),
                                 std::uint8_t(h >> 8), 0});
        gif_lzw_table table;
        // Two bits cover the four colours. The stream is appended right after the descriptor, so
        // the call has to supply the code size byte, the data blocks and their terminator as well.
        put_gif_lzw(pixels.data(), pixels.size(), 2, table, file);
        // The trailer byte, where giflib stops reading; without it DGifSlurp would run into the
        // end of the file and fail.
        file.push_back(0x3b);
        const std::string path = (std::filesystem::temp_directory_path() / "gif_bytes_lzw.gif").string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
        int code = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
        ASSERT_NE(gif, nullptr);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK) << count;
        ASSERT_EQ(gif->ImageCount, 1);
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), gif->SavedImages[0].RasterBits)) << count;
        DGifCloseFile(gif, &code);
        std::filesystem::remove(path);
    }
}

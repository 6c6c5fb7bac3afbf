// The title page and the keys read while it waits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "common/title_screen.h"
#include "platform/headless/headless_backend.h"

namespace {

// Notes the text screen as it stood when the program first polled the keyboard.
class first_poll_backend : public headless_backend {
  public:
    first_poll_backend() : headless_backend(0) {}
    void poll_events(display& d) override {
        if (!first_poll_text) first_poll_text = text_screen_lines(d);
    }
    std::optional<std::string> first_poll_text;
};

} // namespace

TEST(TitleScreen, TextsStandAtTheirCellsAndOnlySpaceLeaves) {
    first_poll_backend platform;
    display d(platform);
    const std::string before[] = {"a", std::string("\0\x48", 2), "\x1b", "\r", " ", "6", "8"};
    for (const std::string& k : before)
        push_key(d, k);
    show_title_screen(d);

    // The whole screen, cell by cell: five texts, blanks everywhere else. The
    // credit lines, 29 and 34 characters, are centred by their first columns.
    const struct {
        int row, column;
        std::string text;
    } texts[] = {
        {1, 32, "> VELMORAN-QUIST <"},
        {3, 26, "Eine Sprite-Demo in 16 Farben"},
        {5, 24, "Grafik und Code von Velmoran-Quist"},
        {13, 27, "Press <Space> to start demo!"},
        {24, 15, "<Nummernblock>=Sprite bewegen   <ESC>=Demo abbrechen"},
    };
    std::vector<std::string> expected(text_rows, std::string(text_columns, ' '));
    for (const auto& t : texts) {
        const int left = t.column - 1, right = text_columns - left - int(t.text.size());
        EXPECT_LE(std::abs(left - right), 1) << t.text;
        expected[t.row - 1].replace(t.column - 1, t.text.size(), t.text);
    }
    std::string expected_screen;
    for (const std::string& row : expected)
        expected_screen += row + "\n";
    EXPECT_EQ(*platform.first_poll_text, expected_screen);
    EXPECT_EQ(text_screen_lines(d), expected_screen) << "the page stays after the Space";

    EXPECT_EQ(d.text.cursor_row, 25);
    EXPECT_EQ(d.text.cursor_column, 1);
    EXPECT_EQ(poll_key(d), "6") << "keys before the Space are lost; keys after it wait in the buffer";
    EXPECT_EQ(poll_key(d), "8");
    EXPECT_EQ(poll_key(d), "");
}

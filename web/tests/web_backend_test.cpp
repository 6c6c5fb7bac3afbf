// The web backend's pure parts: key texts, checked against the window's for
// the same keys, and the tick arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "key_map.h"
#include "web_clock.h"
#include "web_key_map.h"

namespace {

std::string ext(int code) { return std::string{'\0', static_cast<char>(code)}; }

struct key_case {
    const char* name;
    browser_key page;
    // The same key in the window: its scancode, modifiers and the text input
    // it brings, if any.
    SDL_Scancode scancode;
    Uint16 mod;
    const char* text;
    std::optional<std::string> expected;
};

const key_case key_cases[] = {
    {"keypad 6, num lock on", {"6", "Numpad6", true, false}, SDL_SCANCODE_KP_6, KMOD_NUM, "6", "6"},
    {"keypad 6, num lock off", {"ArrowRight", "Numpad6", false, false}, SDL_SCANCODE_KP_6, KMOD_NONE, nullptr, ext(77)},
    {"keypad 6, num lock on and shift", {"ArrowRight", "Numpad6", true, true}, SDL_SCANCODE_KP_6, KMOD_NUM | KMOD_LSHIFT, nullptr, ext(77)},
    {"keypad 6, num lock off and shift", {"6", "Numpad6", false, true}, SDL_SCANCODE_KP_6, KMOD_LSHIFT, "6", "6"},
    {"keypad 8, num lock on", {"8", "Numpad8", true, false}, SDL_SCANCODE_KP_8, KMOD_NUM, "8", "8"},
    {"keypad 7, num lock off", {"Home", "Numpad7", false, false}, SDL_SCANCODE_KP_7, KMOD_NONE, nullptr, ext(71)},
    {"keypad 5, num lock off", {"Clear", "Numpad5", false, false}, SDL_SCANCODE_KP_5, KMOD_NONE, nullptr, ext(76)},
    {"keypad 5 unnamed, num lock on", {"Unidentified", "Numpad5", true, false}, SDL_SCANCODE_KP_5, KMOD_NUM, "5", "5"},
    {"keypad 5 unnamed, num lock off", {"Unidentified", "Numpad5", false, false}, SDL_SCANCODE_KP_5, KMOD_NONE, nullptr, ext(76)},
    {"keypad 3 unnamed, num lock on and shift", {"Unidentified", "Numpad3", true, true}, SDL_SCANCODE_KP_3, KMOD_NUM | KMOD_RSHIFT, nullptr, ext(81)},
    {"keypad point unnamed, num lock on", {"", "NumpadDecimal", true, false}, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, ".", "."},
    {"keypad point, num lock off", {"Delete", "NumpadDecimal", false, false}, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, nullptr, ext(83)},
    {"keypad plus", {"+", "NumpadAdd", true, false}, SDL_SCANCODE_KP_PLUS, KMOD_NUM, "+", "+"},
    {"keypad enter", {"Enter", "NumpadEnter", true, false}, SDL_SCANCODE_KP_ENTER, KMOD_NUM, nullptr, "\r"},
    {"escape", {"Escape", "Escape"}, SDL_SCANCODE_ESCAPE, KMOD_NONE, nullptr, "\x1b"},
    {"space", {" ", "Space"}, SDL_SCANCODE_SPACE, KMOD_NONE, " ", " "},
    {"enter", {"Enter", "Enter"}, SDL_SCANCODE_RETURN, KMOD_NONE, nullptr, "\r"},
    {"tab", {"Tab", "Tab"}, SDL_SCANCODE_TAB, KMOD_NONE, nullptr, "\t"},
    {"backspace", {"Backspace", "Backspace"}, SDL_SCANCODE_BACKSPACE, KMOD_NONE, nullptr, "\b"},
    {"up", {"ArrowUp", "ArrowUp"}, SDL_SCANCODE_UP, KMOD_NONE, nullptr, ext(72)},
    {"right with num lock on", {"ArrowRight", "ArrowRight", true, false}, SDL_SCANCODE_RIGHT, KMOD_NUM, nullptr, ext(77)},
    {"page down", {"PageDown", "PageDown"}, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, nullptr, ext(81)},
    {"insert", {"Insert", "Insert"}, SDL_SCANCODE_INSERT, KMOD_NONE, nullptr, ext(82)},
    {"delete", {"Delete", "Delete"}, SDL_SCANCODE_DELETE, KMOD_NONE, nullptr, ext(83)},
    {"f1", {"F1", "F1"}, SDL_SCANCODE_F1, KMOD_NONE, nullptr, ext(59)},
    {"f10", {"F10", "F10"}, SDL_SCANCODE_F10, KMOD_NONE, nullptr, ext(68)},
    {"f11 belongs to fullscreen", {"F11", "F11"}, SDL_SCANCODE_F11, KMOD_NONE, nullptr, std::nullopt},
    {"f12 has no PC code here", {"F12", "F12"}, SDL_SCANCODE_F12, KMOD_NONE, nullptr, std::nullopt},
    {"digit row 6", {"6", "Digit6"}, SDL_SCANCODE_6, KMOD_NONE, "6", "6"},
    {"letter", {"q", "KeyQ"}, SDL_SCANCODE_Q, KMOD_NONE, "q", "q"},
    {"shifted letter", {"Q", "KeyQ", false, true}, SDL_SCANCODE_Q, KMOD_LSHIFT, "Q", "Q"},
    {"the layout's character, not the key's", {"z", "KeyY"}, SDL_SCANCODE_Y, KMOD_NONE, "z", "z"},
    {"non-ASCII character", {"\xc3\xa9", "Digit2"}, SDL_SCANCODE_2, KMOD_NONE, "\xc3\xa9", std::nullopt},
    {"shift alone", {"Shift", "ShiftLeft", false, true}, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, nullptr, std::nullopt},
    {"dead key", {"Dead", "BracketLeft"}, SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, nullptr, std::nullopt},
};

// What the window makes of the key: its key-down text, else its text input.
std::optional<std::string> window_key_text(const key_case& c) {
    const SDL_Keysym keysym{c.scancode, SDL_GetKeyFromScancode(c.scancode), c.mod, 0};
    if (const auto key = key_text_for_keydown(keysym)) return key;
    if (c.text == nullptr) return std::nullopt;
    const auto keys = key_texts_for_text_input(c.text);
    if (keys.empty()) return std::nullopt;
    return keys.front();
}

TEST(WebKeyMap, PageAndWindowGiveTheSameKeyTexts) {
    for (const key_case& c : key_cases) {
        EXPECT_EQ(key_text_for_browser_key(c.page), c.expected) << c.name << " in the page";
        EXPECT_EQ(window_key_text(c), c.expected) << c.name << " in the window";
    }
}

// Sleeping the time it gives always reaches the next tick and overshoots it
// by at most the rounding and the millisecond's margin (the tick clock's own
// cases are the core's tests).
TEST(WebClock, SleepReachesTheNextTickAndNoFurther) {
    const auto tick_at = [](double s) { return read_tick_clock(s).ticks; };
    for (double s = 0; s < 86400; s += 0.7731) {
        const int ms = web_clock::ms_to_next_tick(s);
        ASSERT_GE(ms, 2) << s << " s";
        ASSERT_LE(ms, 59) << s << " s";
        ASSERT_NE(tick_at(s + ms / 1000.0), tick_at(s)) << s << " s";
        ASSERT_EQ(tick_at(s + (ms - 2.001) / 1000.0), tick_at(s)) << s << " s";
    }
}

} // namespace

// Key texts for SDL keyboard events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_map.h"

namespace {

SDL_Keysym keysym(SDL_Scancode s, Uint16 mod = KMOD_NONE) {
    return SDL_Keysym{s, SDL_GetKeyFromScancode(s), mod, 0};
}

std::string ext(int code) { return std::string{'\0', static_cast<char>(code)}; }

struct keydown_case {
    const char* name;
    SDL_Scancode scancode;
    Uint16 mod;
    std::optional<std::string> expected;
};

// Every key that sends its own text, and the keys that must send nothing from
// the key-down because their character arrives as text input.
const keydown_case keydown_cases[] = {
    {"escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, "\x1b"},
    {"enter", SDL_SCANCODE_RETURN, KMOD_NONE, "\r"},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, KMOD_NUM, "\r"},
    {"shift enter", SDL_SCANCODE_RETURN, KMOD_LSHIFT, "\r"},
    {"tab", SDL_SCANCODE_TAB, KMOD_NONE, "\t"},
    {"backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, "\b"},
    {"up", SDL_SCANCODE_UP, KMOD_NONE, ext(72)},
    {"down", SDL_SCANCODE_DOWN, KMOD_NONE, ext(80)},
    {"left", SDL_SCANCODE_LEFT, KMOD_NONE, ext(75)},
    {"right", SDL_SCANCODE_RIGHT, KMOD_NONE, ext(77)},
    {"home", SDL_SCANCODE_HOME, KMOD_NONE, ext(71)},
    {"end", SDL_SCANCODE_END, KMOD_NONE, ext(79)},
    {"page up", SDL_SCANCODE_PAGEUP, KMOD_NONE, ext(73)},
    {"page down", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, ext(81)},
    {"insert", SDL_SCANCODE_INSERT, KMOD_NONE, ext(82)},
    {"delete", SDL_SCANCODE_DELETE, KMOD_NONE, ext(83)},
    {"arrow with num lock on", SDL_SCANCODE_UP, KMOD_NUM, ext(72)},
    {"f1", SDL_SCANCODE_F1, KMOD_NONE, ext(59)},
    {"f5", SDL_SCANCODE_F5, KMOD_NONE, ext(63)},
    {"f10", SDL_SCANCODE_F10, KMOD_NONE, ext(68)},
    {"f12 has no PC code here", SDL_SCANCODE_F12, KMOD_NONE, std::nullopt},
    // The keypad without Num Lock is the navigation keys of its legends.
    {"kp 8", SDL_SCANCODE_KP_8, KMOD_NONE, ext(72)},
    {"kp 2", SDL_SCANCODE_KP_2, KMOD_NONE, ext(80)},
    {"kp 4", SDL_SCANCODE_KP_4, KMOD_NONE, ext(75)},
    {"kp 6", SDL_SCANCODE_KP_6, KMOD_NONE, ext(77)},
    {"kp 7", SDL_SCANCODE_KP_7, KMOD_NONE, ext(71)},
    {"kp 1", SDL_SCANCODE_KP_1, KMOD_NONE, ext(79)},
    {"kp 9", SDL_SCANCODE_KP_9, KMOD_NONE, ext(73)},
    {"kp 3", SDL_SCANCODE_KP_3, KMOD_NONE, ext(81)},
    {"kp 0", SDL_SCANCODE_KP_0, KMOD_NONE, ext(82)},
    {"kp period", SDL_SCANCODE_KP_PERIOD, KMOD_NONE, ext(83)},
    {"kp 5", SDL_SCANCODE_KP_5, KMOD_NONE, ext(76)},
    {"kp 8 with caps lock", SDL_SCANCODE_KP_8, KMOD_CAPS, ext(72)},
    // Num Lock on: the digit comes as text input, so the key-down is silent
    // and the press counts once. Shift reverses Num Lock, as X does.
    {"kp 8 num lock", SDL_SCANCODE_KP_8, KMOD_NUM, std::nullopt},
    {"kp 5 num lock", SDL_SCANCODE_KP_5, KMOD_NUM, std::nullopt},
    {"kp period num lock", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, std::nullopt},
    {"kp 8 num lock shift", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_RSHIFT, ext(72)},
    {"kp 8 shift only", SDL_SCANCODE_KP_8, KMOD_LSHIFT, std::nullopt},
    // Printable keys are left to text input.
    {"letter", SDL_SCANCODE_A, KMOD_NONE, std::nullopt},
    {"shifted letter", SDL_SCANCODE_A, KMOD_LSHIFT, std::nullopt},
    {"space", SDL_SCANCODE_SPACE, KMOD_NONE, std::nullopt},
    {"digit", SDL_SCANCODE_1, KMOD_NONE, std::nullopt},
    {"kp plus", SDL_SCANCODE_KP_PLUS, KMOD_NONE, std::nullopt},
    {"shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
    // Fullscreen switches.
    {"alt enter", SDL_SCANCODE_RETURN, KMOD_LALT, std::nullopt},
    {"right alt keypad enter", SDL_SCANCODE_KP_ENTER, KMOD_RALT, std::nullopt},
    {"f11", SDL_SCANCODE_F11, KMOD_NONE, std::nullopt},
};

TEST(KeyMap, KeyDownGivesTheKeyText) {
    for (const keydown_case& c : keydown_cases) {
        EXPECT_EQ(key_text_for_keydown(keysym(c.scancode, c.mod)), c.expected) << c.name;
    }
}

TEST(KeyMap, FullscreenToggles) {
    EXPECT_TRUE(is_fullscreen_toggle(keysym(SDL_SCANCODE_RETURN, KMOD_LALT)));
    EXPECT_TRUE(is_fullscreen_toggle(keysym(SDL_SCANCODE_KP_ENTER, KMOD_RALT | KMOD_NUM)));
    EXPECT_TRUE(is_fullscreen_toggle(keysym(SDL_SCANCODE_F11)));
    EXPECT_TRUE(is_fullscreen_toggle(keysym(SDL_SCANCODE_F11, KMOD_LSHIFT)));
    EXPECT_FALSE(is_fullscreen_toggle(keysym(SDL_SCANCODE_RETURN)));
    EXPECT_FALSE(is_fullscreen_toggle(keysym(SDL_SCANCODE_RETURN, KMOD_LCTRL)));
    EXPECT_FALSE(is_fullscreen_toggle(keysym(SDL_SCANCODE_F10, KMOD_LALT)));
    EXPECT_FALSE(is_fullscreen_toggle(keysym(SDL_SCANCODE_ESCAPE, KMOD_LALT)));
}

TEST(KeyMap, TextInputGivesPrintableAsciiOnly) {
    using keys = std::vector<std::string>;
    const struct {
        const char* text;
        keys expected;
    } cases[] = {
        {"a", {"a"}},
        {"A", {"A"}},
        {" ", {" "}},
        {"~", {"~"}},
        {"8", {"8"}},
        {"ab", {"a", "b"}},
        {"", {}},
        {"\x7f", {}},
        {"\x1f", {}},
        {"\xc3\xa9", {}},               // é
        {"x\xe2\x82\xac" "y", {"x", "y"}}, // a euro sign between two letters
    };
    for (const auto& c : cases) EXPECT_EQ(key_texts_for_text_input(c.text), c.expected) << c.text;
}

} // namespace

// The web backend's pure parts: the key texts its records give, the same as
// the window's for the same keys, and the tick arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl2/key_map.h"
#include "platform/web/web_clock.h"
#include "platform/web/web_key_map.h"
#include "tests/test_backend.h"

namespace {

std::string nul(int scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

using texts = std::vector<std::string>;

struct key_case {
    const char* name;
    const char* code; // KeyboardEvent.code; in the window, the same key's scancode
    const char* key;  // KeyboardEvent.key, as the browser names it
    bool shift, ctrl, alt;
    char32_t layout; // a character the layout moved onto the key (its text in the window), else 0
    std::string expected;
};

// A sample of keys with modifiers, with KeyboardEvent.key as a browser whose
// host has Num Lock off reports it.
const key_case key_cases[] = {
    {"keypad 6, host num lock off", "Numpad6", "ArrowRight", false, false, false, 0, "6"},
    {"keypad 7, host num lock off", "Numpad7", "Home", false, false, false, 0, "7"},
    {"keypad 5, host num lock off", "Numpad5", "Clear", false, false, false, 0, "5"},
    {"keypad 6, host num lock on", "Numpad6", "6", false, false, false, 0, "6"},
    {"shift keypad 6", "Numpad6", "ArrowRight", true, false, false, 0, nul(77)},
    {"ctrl keypad 4", "Numpad4", "4", false, true, false, 0, nul(115)},
    {"ctrl a", "KeyA", "a", false, true, false, 0, "\x01"},
    {"ctrl z", "KeyZ", "z", false, true, false, 0, "\x1a"},
    {"ctrl [", "BracketLeft", "[", false, true, false, 0, "\x1b"},
    {"ctrl 6", "Digit6", "6", false, true, false, 0, "\x1e"},
    {"alt 6", "Digit6", "6", false, false, true, 0, nul(125)},
    {"alt 0", "Digit0", "0", false, false, true, 0, nul(129)},
    {"alt a", "KeyA", "a", false, false, true, 0, nul(30)},
    {"shift tab", "Tab", "Tab", true, false, false, 0, nul(15)},
    {"shift f1", "F1", "F1", true, false, false, 0, nul(84)},
    {"ctrl f10", "F10", "F10", false, true, false, 0, nul(103)},
    {"alt f10", "F10", "F10", false, false, true, 0, nul(113)},
    {"ctrl left", "ArrowLeft", "ArrowLeft", false, true, false, 0, nul(115)},
    {"ctrl page up", "PageUp", "PageUp", false, true, false, 0, nul(132)},
    {"ctrl enter", "Enter", "Enter", false, true, false, 0, "\n"},
    {"ctrl backspace", "Backspace", "Backspace", false, true, false, 0, "\x7f"},
    {"escape", "Escape", "Escape", false, false, false, 0, "\x1b"},
    {"space", "Space", " ", false, false, false, 0, " "},
    {"shift 2", "Digit2", "@", true, false, false, 0, "@"},
    {"grey right", "ArrowRight", "ArrowRight", false, false, false, 0, nul(77)},
    {"o umlaut", "Semicolon", "\xc3\xb6", false, false, false, U'\u00f6', "\x94"},
    {"sharp s", "Minus", "\xc3\x9f", false, false, false, U'\u00df', "\xe1"},
    {"euro sign, not in the code page", "KeyE", "\xe2\x82\xac", false, false, false, U'\u20ac', ""},
    {"a layout's z on the y key", "KeyY", "z", false, false, false, U'z', "z"},
    {"a layout's shifted 7", "Digit7", "/", true, false, false, U'/', "/"},
    {"shifted letter", "KeyQ", "Q", true, false, false, 0, "Q"},
    {"ctrl on a layout's z key", "KeyY", "z", false, true, false, U'z', "\x19"},
};

texts read_all(display& d) {
    texts keys;
    for (std::string k = poll_key(d); !k.empty(); k = poll_key(d))
        keys.push_back(k);
    return keys;
}

texts page_reads(const key_case& c) {
    test_backend platform;
    display d(platform);
    keyboard_state k;
    browser_key e{true, c.code, c.key, c.shift, c.ctrl, c.alt, false, 0};
    deliver_browser_key(k, d, e);
    e.down = false;
    e.time_ms = 10;
    deliver_browser_key(k, d, e);
    return read_all(d);
}

void push_sdl_key(sdl2_input& input, display& d, Uint32 type, const key_case& c) {
    SDL_Event e{};
    e.type = type;
    e.key.timestamp = SDL_GetTicks();
    const auto s = static_cast<SDL_Scancode>(find_key_by_code(c.code)->usage);
    const Uint16 mod = (c.shift ? KMOD_LSHIFT : 0) | (c.ctrl ? KMOD_LCTRL : 0) | (c.alt ? KMOD_LALT : 0);
    const SDL_Keycode sym = c.layout != 0 ? static_cast<SDL_Keycode>(c.layout) : SDL_GetKeyFromScancode(s);
    e.key.keysym = SDL_Keysym{s, sym, mod, 0};
    input.handle(d, e);
}

texts window_reads(const key_case& c) {
    test_backend platform;
    display d(platform);
    sdl2_input input;
    push_sdl_key(input, d, SDL_KEYDOWN, c);
    // The text X sends after a character key's key-down.
    const bool ascii_character = c.key[0] > ' ' && c.key[1] == '\0' && !c.ctrl && !c.alt;
    if (c.layout != 0 || ascii_character) {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        SDL_strlcpy(text.text.text, c.key, sizeof text.text.text);
        input.handle(d, text);
    }
    push_sdl_key(input, d, SDL_KEYUP, c);
    return read_all(d);
}

TEST(WebKeyMap, PageAndWindowGiveThePcsKeyTexts) {
    for (const key_case& c : key_cases) {
        const texts expected = c.expected.empty() ? texts{} : texts{c.expected};
        EXPECT_EQ(page_reads(c), expected) << c.name << " in the page";
        EXPECT_EQ(window_reads(c), expected) << c.name << " in the window";
    }
}

// Records in order, as the page queues them.
TEST(WebKeyMap, NumLockAltCodesAltGrAndRecordsWithoutAKnownCode) {
    test_backend platform;
    display d(platform);
    keyboard_state k;
    double t = 0;
    const auto record = [&](bool down, const char* code, const char* key, bool shift = false, bool alt = false,
                            bool alt_graph = false) {
        deliver_browser_key(k, d, {down, code, key, shift, alt_graph, alt || alt_graph, alt_graph, t += 10});
    };
    record(true, "NumLock", "NumLock");
    record(false, "NumLock", "NumLock");
    record(true, "Numpad6", "6");
    record(false, "Numpad6", "6");
    record(true, "Numpad6", "ArrowRight", true);
    record(false, "Numpad6", "ArrowRight", true);
    record(true, "AltLeft", "Alt", false, true);
    for (const char* digit : {"Numpad1", "Numpad3", "Numpad0"}) {
        record(true, digit, "Unidentified", false, true);
        record(false, digit, "Unidentified", false, true);
    }
    record(false, "AltLeft", "Alt");
    record(true, "KeyQ", "@", false, false, true); // AltGr+Q on a German layout
    record(false, "KeyQ", "@", false, false, true);
    record(true, "", "x"); // a record that names no key of the table
    record(false, "", "x");
    EXPECT_EQ(read_all(d), (texts{nul(77), "6", "\x82", "@", "x"}));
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

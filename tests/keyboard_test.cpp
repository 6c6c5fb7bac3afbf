// The emulated PC keyboard: its table against the PC's documented classic
// read, the Num Lock and Caps Lock it keeps itself, Alt with keypad digits,
// and the key repeat as a function of press and release times.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/keyboard/keyboard.h"
#include "tests/test_backend.h"

namespace {

std::string ch(int code) {
    return std::string(1, static_cast<char>(code));
}
std::string nul(int scan) {
    return std::string{'\0', static_cast<char>(scan)};
}
const std::string none;

struct documented_key {
    const char* code;
    std::string plain, shift, ctrl, alt;
};

// What the classic read returns for each key, with Num Lock and Caps Lock off:
// a character, NUL and the scan code in decimal, or nothing.
const documented_key documented[] = {
    {"Escape", ch(27), ch(27), ch(27), none},
    {"Digit1", "1", "!", none, nul(120)},
    {"Digit2", "2", "@", nul(3), nul(121)},
    {"Digit3", "3", "#", none, nul(122)},
    {"Digit4", "4", "$", none, nul(123)},
    {"Digit5", "5", "%", none, nul(124)},
    {"Digit6", "6", "^", ch(30), nul(125)},
    {"Digit7", "7", "&", none, nul(126)},
    {"Digit8", "8", "*", none, nul(127)},
    {"Digit9", "9", "(", none, nul(128)},
    {"Digit0", "0", ")", none, nul(129)},
    {"Minus", "-", "_", ch(31), nul(130)},
    {"Equal", "=", "+", none, nul(131)},
    {"Backspace", ch(8), ch(8), ch(127), none},
    {"Tab", ch(9), nul(15), none, none},
    {"KeyQ", "q", "Q", ch(17), nul(16)},
    {"KeyW", "w", "W", ch(23), nul(17)},
    {"KeyE", "e", "E", ch(5), nul(18)},
    {"KeyR", "r", "R", ch(18), nul(19)},
    {"KeyT", "t", "T", ch(20), nul(20)},
    {"KeyY", "y", "Y", ch(25), nul(21)},
    {"KeyU", "u", "U", ch(21), nul(22)},
    {"KeyI", "i", "I", ch(9), nul(23)},
    {"KeyO", "o", "O", ch(15), nul(24)},
    {"KeyP", "p", "P", ch(16), nul(25)},
    {"BracketLeft", "[", "{", ch(27), none},
    {"BracketRight", "]", "}", ch(29), none},
    {"Enter", ch(13), ch(13), ch(10), none},
    {"KeyA", "a", "A", ch(1), nul(30)},
    {"KeyS", "s", "S", ch(19), nul(31)},
    {"KeyD", "d", "D", ch(4), nul(32)},
    {"KeyF", "f", "F", ch(6), nul(33)},
    {"KeyG", "g", "G", ch(7), nul(34)},
    {"KeyH", "h", "H", ch(8), nul(35)},
    {"KeyJ", "j", "J", ch(10), nul(36)},
    {"KeyK", "k", "K", ch(11), nul(37)},
    {"KeyL", "l", "L", ch(12), nul(38)},
    {"Semicolon", ";", ":", none, none},
    {"Quote", "'", "\"", none, none},
    {"Backquote", "`", "~", none, none},
    {"Backslash", "\\", "|", ch(28), none},
    {"KeyZ", "z", "Z", ch(26), nul(44)},
    {"KeyX", "x", "X", ch(24), nul(45)},
    {"KeyC", "c", "C", ch(3), nul(46)},
    {"KeyV", "v", "V", ch(22), nul(47)},
    {"KeyB", "b", "B", ch(2), nul(48)},
    {"KeyN", "n", "N", ch(14), nul(49)},
    {"KeyM", "m", "M", ch(13), nul(50)},
    {"Comma", ",", "<", none, none},
    {"Period", ".", ">", none, none},
    {"Slash", "/", "?", none, none},
    {"NumpadMultiply", "*", "*", none, none},
    {"Space", " ", " ", " ", " "},
    {"F1", nul(59), nul(84), nul(94), nul(104)},
    {"F2", nul(60), nul(85), nul(95), nul(105)},
    {"F3", nul(61), nul(86), nul(96), nul(106)},
    {"F4", nul(62), nul(87), nul(97), nul(107)},
    {"F5", nul(63), nul(88), nul(98), nul(108)},
    {"F6", nul(64), nul(89), nul(99), nul(109)},
    {"F7", nul(65), nul(90), nul(100), nul(110)},
    {"F8", nul(66), nul(91), nul(101), nul(111)},
    {"F9", nul(67), nul(92), nul(102), nul(112)},
    {"F10", nul(68), nul(93), nul(103), nul(113)},
    // The keypad with Num Lock off: Shift gives the digit. Alt composes.
    {"Numpad7", nul(71), "7", nul(119), none},
    {"Numpad8", nul(72), "8", none, none},
    {"Numpad9", nul(73), "9", nul(132), none},
    {"NumpadSubtract", "-", "-", none, none},
    {"Numpad4", nul(75), "4", nul(115), none},
    {"Numpad5", none, "5", none, none},
    {"Numpad6", nul(77), "6", nul(116), none},
    {"NumpadAdd", "+", "+", none, none},
    {"Numpad1", nul(79), "1", nul(117), none},
    {"Numpad2", nul(80), "2", none, none},
    {"Numpad3", nul(81), "3", nul(118), none},
    {"Numpad0", nul(82), "0", none, none},
    {"NumpadDecimal", nul(83), ".", none, none},
    {"IntlBackslash", "\\", "|", none, none},
    {"NumpadEnter", ch(13), ch(13), ch(10), none},
    {"NumpadDivide", "/", "/", none, none},
    // The grey keys.
    {"Home", nul(71), nul(71), nul(119), none},
    {"ArrowUp", nul(72), nul(72), none, none},
    {"PageUp", nul(73), nul(73), nul(132), none},
    {"ArrowLeft", nul(75), nul(75), nul(115), none},
    {"ArrowRight", nul(77), nul(77), nul(116), none},
    {"End", nul(79), nul(79), nul(117), none},
    {"ArrowDown", nul(80), nul(80), none, none},
    {"PageDown", nul(81), nul(81), nul(118), none},
    {"Insert", nul(82), nul(82), none, none},
    {"Delete", nul(83), nul(83), none, none},
    // Shift, Ctrl, Alt and the locks type nothing themselves.
    {"ShiftLeft", none, none, none, none},
    {"ShiftRight", none, none, none, none},
    {"ControlLeft", none, none, none, none},
    {"ControlRight", none, none, none, none},
    {"AltLeft", none, none, none, none},
    {"AltRight", none, none, none, none},
    {"CapsLock", none, none, none, none},
    {"NumLock", none, none, none, none},
};

constexpr key_modifiers no_modifier{};
constexpr key_modifiers shift{true, false, false};
constexpr key_modifiers ctrl{false, true, false};
constexpr key_modifiers alt{false, false, true};

const pc_key& key(const char* code) {
    const pc_key* k = find_key_by_code(code);
    if (k == nullptr) throw std::runtime_error(std::string("no key ") + code);
    return *k;
}

TEST(KeyTable, EveryKeyAndColumnGivesTheDocumentedText) {
    std::set<std::string> covered;
    for (const documented_key& c : documented) {
        const pc_key& k = key(c.code);
        covered.insert(c.code);
        EXPECT_EQ(key_text_for(k, no_modifier, false, false), c.plain) << c.code << " plain";
        EXPECT_EQ(key_text_for(k, shift, false, false), c.shift) << c.code << " shift";
        EXPECT_EQ(key_text_for(k, ctrl, false, false), c.ctrl) << c.code << " ctrl";
        EXPECT_EQ(key_text_for(k, alt, false, false), c.alt) << c.code << " alt";
        // Alt counts before Ctrl, Ctrl before Shift.
        EXPECT_EQ(key_text_for(k, {true, true, true}, false, false), c.alt) << c.code << " ctrl+alt";
        EXPECT_EQ(key_text_for(k, {true, true, false}, false, false), c.ctrl) << c.code << " ctrl+shift";
    }
    for (const pc_key& k : pc_keys())
        EXPECT_TRUE(covered.count(k.code)) << k.code << " is not checked";
    // Left out, as the classic read leaves them: F11 and F12 (the window's
    // fullscreen switch), Print Screen, Scroll Lock, Pause, the Windows keys.
    for (const char* code : {"F11", "F12", "PrintScreen", "ScrollLock", "Pause", "MetaLeft", "ContextMenu"})
        EXPECT_EQ(find_key_by_code(code), nullptr) << code;
}

TEST(KeyTable, UsagesNamesAndCodesFindTheirOwnKey) {
    for (const pc_key& k : pc_keys()) {
        EXPECT_EQ(find_key_by_usage(k.usage), &k) << k.code;
        EXPECT_EQ(find_key_by_code(k.code), &k) << k.code;
        if (k.name != nullptr) {
            EXPECT_EQ(find_key_by_name(k.name), &k) << k.code;
        }
        // The plain column's scan code is the key's own.
        if (k.plain != 0) {
            EXPECT_EQ(k.plain >> 8, k.scan) << k.code;
        }
    }
    EXPECT_EQ(find_key_by_usage(0x44), nullptr) << "F12";
}

// Num Lock and Shift invert each other on the keypad's digit keys only; Caps
// Lock and Shift on the letters only.
TEST(KeyTable, LocksInvertShiftOnTheirKeys) {
    const struct {
        const char* code;
        bool num_lock, caps_lock;
        key_modifiers held;
        std::string expected;
    } cases[] = {
        {"Numpad6", true, false, no_modifier, "6"},
        {"Numpad6", true, false, shift, nul(77)},
        {"Numpad6", false, false, no_modifier, nul(77)},
        {"Numpad6", false, false, shift, "6"},
        {"Numpad6", true, false, ctrl, nul(116)}, // Ctrl reads the navigation key whatever the lock
        {"Numpad5", true, false, no_modifier, "5"},
        {"Numpad5", true, false, shift, none},
        {"NumpadDecimal", true, false, no_modifier, "."},
        {"Numpad7", true, true, no_modifier, "7"},
        {"ArrowRight", true, false, no_modifier, nul(77)}, // the grey keys ignore Num Lock
        {"ArrowRight", true, false, shift, nul(77)},
        {"Digit6", true, false, no_modifier, "6"},
        {"KeyA", false, true, no_modifier, "A"},
        {"KeyA", false, true, shift, "a"},
        {"KeyA", false, true, ctrl, ch(1)},
        {"KeyA", true, false, no_modifier, "a"},
        {"Digit1", false, true, no_modifier, "1"},
        {"Semicolon", false, true, no_modifier, ";"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_text_for(key(c.code), c.held, c.num_lock, c.caps_lock), c.expected)
            << c.code << " num " << c.num_lock << " caps " << c.caps_lock << " shift " << c.held.shift;
}

TEST(KeyTable, CodePage437ForHostCharacters) {
    const std::pair<char32_t, int> cases[] = {{U'ä', 0x84}, {U'ö', 0x94}, {U'ü', 0x81}, {U'ß', 0xE1}, {U'Ä', 0x8E},
                                              {U'Ö', 0x99}, {U'Ü', 0x9A}, {U'é', 0x82}, {U'£', 0x9C}, {U'§', 0},
                                              {U'€', 0},    {U'a', 'a'},  {U'\x7f', 0}, {U'\x1b', 0}};
    for (const auto& [c, expected] : cases)
        EXPECT_EQ(cp437_for(c), expected) << static_cast<int>(c);
}

// A keyboard over a display, with the texts it has put into the buffer.
struct machine {
    test_backend platform;
    display d{platform};
    keyboard_state k;

    void press(const char* code, key_modifiers held, double ms) { press_key(k, d, key(code), held, ms); }
    void release(const char* code, key_modifiers held, double ms) { release_key(k, d, key(code), held, ms); }
    std::vector<std::string> read() {
        std::vector<std::string> texts;
        for (std::string t = poll_key(d); !t.empty(); t = poll_key(d))
            texts.push_back(t);
        return texts;
    }
};

using texts = std::vector<std::string>;

TEST(Keyboard, NumLockIsOnAtStartAndTheKeyTogglesIt) {
    machine m;
    m.press("Numpad6", no_modifier, 0);
    m.release("Numpad6", no_modifier, 10);
    m.press("NumLock", no_modifier, 20);
    m.release("NumLock", no_modifier, 30);
    m.press("Numpad6", no_modifier, 40);
    m.release("Numpad6", no_modifier, 50);
    m.press("ShiftLeft", shift, 60);
    m.press("Numpad6", shift, 70);
    m.release("Numpad6", shift, 80);
    m.release("ShiftLeft", no_modifier, 90);
    m.press("NumLock", no_modifier, 100);
    m.press("NumLock", no_modifier, 110); // the host repeating the key toggles nothing
    m.release("NumLock", no_modifier, 120);
    m.press("Numpad6", no_modifier, 130);
    m.press("CapsLock", no_modifier, 140);
    m.press("KeyQ", no_modifier, 150);
    EXPECT_EQ(m.read(), (texts{"6", nul(77), "6", "6", "Q"}));
}

TEST(Keyboard, AltWithKeypadDigitsTypesTheCodeOnAltsRelease) {
    const struct {
        const char* what;
        std::vector<const char*> digits;
        bool other_key_between;
        texts expected;
    } cases[] = {
        {"130", {"Numpad1", "Numpad3", "Numpad0"}, false, {ch(130)}},
        {"65", {"Numpad6", "Numpad5"}, false, {"A"}},
        {"321 wraps at 256", {"Numpad3", "Numpad2", "Numpad1"}, false, {"A"}},
        {"0 types nothing", {"Numpad0"}, false, {}},
        {"no digits", {}, false, {}},
        {"a letter spoils the code", {"Numpad6", "Numpad5"}, true, {nul(30)}},
    };
    for (const auto& c : cases) {
        for (const bool num_lock : {true, false}) {
            machine m;
            m.k.num_lock = num_lock;
            m.press("AltLeft", alt, 0);
            double t = 10;
            for (const char* digit : c.digits) {
                m.press(digit, alt, t);
                m.release(digit, alt, t + 5);
                t += 10;
            }
            if (c.other_key_between) {
                m.press("KeyA", alt, t);
                m.release("KeyA", alt, t + 5);
            } else {
                EXPECT_EQ(m.read(), texts{}) << c.what << ": nothing before Alt is let go";
            }
            m.release("AltLeft", no_modifier, t + 10);
            EXPECT_EQ(m.read(), c.expected) << c.what << ", num lock " << num_lock;
        }
    }
}

TEST(KeyRepeat, FirstAfterHalfASecondThenTenPointNineASecondUntilTheRelease) {
    // Held for 2.5 s from 1000 ms and let go; the buffer is read every
    // millisecond, as if the program polled that often.
    machine m;
    m.press("Numpad6", no_modifier, 1000);
    std::vector<int> arrivals;
    for (int t = 1000; t <= 6000; ++t) {
        if (t == 3500) m.release("Numpad6", no_modifier, t);
        deliver_repeats(m.k, m.d, t);
        for (const std::string& text : m.read()) {
            EXPECT_EQ(text, "6");
            arrivals.push_back(t);
        }
    }
    // The press, then repeats at 1500 + 91.74 n: the last due before 3500
    // is the 22nd, at 3426.6.
    ASSERT_EQ(arrivals.size(), 1u + 22u);
    EXPECT_EQ(arrivals[0], 1000);
    EXPECT_EQ(arrivals[1], 1500);
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_EQ(arrivals[i], static_cast<int>(std::ceil(1500 + (i - 1) * 1000 / 10.9))) << i;
    EXPECT_LT(arrivals.back(), 3500) << "nothing after the release";
}

TEST(KeyRepeat, ARepeatIsReadWithTheModifiersOfItsTime) {
    machine m;
    m.press("KeyA", no_modifier, 0);
    m.release("Numpad6", shift, 100); // any event reports the modifiers held then
    deliver_repeats(m.k, m.d, 500);
    EXPECT_EQ(m.read(), (texts{"a", "A"}));
    // A late release still ends the repeat at its own time.
    m.release("KeyA", no_modifier, 520);
    deliver_repeats(m.k, m.d, 5000);
    EXPECT_EQ(m.read(), texts{});
    EXPECT_FALSE(next_repeat_ms(m.k).has_value());
}

TEST(KeyRepeat, OnlyTheLastKeyPressedRepeatsAndTheHostsRepeatsAreIgnored) {
    machine m;
    m.press("KeyA", no_modifier, 0);
    m.press("KeyA", no_modifier, 300); // the host's own repeat
    EXPECT_EQ(next_repeat_ms(m.k), 500.0);
    m.press("KeyB", no_modifier, 400);
    m.release("KeyA", no_modifier, 450); // not the repeating key: B goes on
    deliver_repeats(m.k, m.d, 900);
    m.press("ShiftLeft", shift, 950); // a modifier ends the repeat, as on the PC
    deliver_repeats(m.k, m.d, 3000);
    EXPECT_EQ(m.read(), (texts{"a", "b", "b"}));
    // A text key (a gamepad's direction) repeats the same way.
    press_text_key(m.k, m.d, "8", 4000);
    deliver_repeats(m.k, m.d, 4600);
    release_text_key(m.k, m.d, "8", 4600);
    deliver_repeats(m.k, m.d, 9000);
    EXPECT_EQ(m.read(), (texts{"8", "8", "8"}));
}

TEST(Keyboard, HostCharactersAreCodePage437AndRepeat) {
    machine m;
    press_key(m.k, m.d, key("Semicolon"), no_modifier, 0, true); // ö on a German layout
    type_host_character(m.k, m.d, U'ö', 1);
    deliver_repeats(m.k, m.d, 550);
    release_key(m.k, m.d, key("Semicolon"), no_modifier, 560);
    type_host_character(m.k, m.d, U'€', 700); // not in the code page
    EXPECT_EQ(m.read(), (texts{ch(0x94), ch(0x94)}));

    // The key's own character, in either case, leaves it to the table: the
    // machine's Caps Lock, not the host's, and the table's repeat.
    press_key(m.k, m.d, key("KeyA"), no_modifier, 1000, true);
    type_host_character(m.k, m.d, U'A', 1001);
    deliver_repeats(m.k, m.d, 1500);
    release_key(m.k, m.d, key("KeyA"), no_modifier, 1510);
    // A dead key types nothing; with Alt and no text the table decides.
    press_key(m.k, m.d, key("Backquote"), no_modifier, 2000, true);
    settle_pending_key(m.k, m.d, false);
    deliver_repeats(m.k, m.d, 3000);
    release_key(m.k, m.d, key("Backquote"), no_modifier, 3000);
    press_key(m.k, m.d, key("Digit6"), alt, 4000, true);
    settle_pending_key(m.k, m.d, true);
    EXPECT_EQ(m.read(), (texts{"a", "a", nul(125)}));
}

} // namespace

// The window's keys: SDL scancodes find the key table's keys, and which
// key-downs leave their character to the layout's text input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl2/key_map.h"

namespace {

// The fields follow SDL_Keysym's order: scancode, keycode, modifiers, unused. A sym of 0 stands
// for "not given" and is replaced by SDL's own keycode for the scancode, so a case that depends on
// what a layout types must pass its character explicitly.
SDL_Keysym keysym(SDL_Scancode s, Uint16 mod = KMOD_NONE, SDL_Keycode sym = 0) {
    return SDL_Keysym{s, sym != 0 ? sym : SDL_GetKeyFromScancode(s), mod, 0};
}

// SDL's own scancode for every key of the table, so a wrong usage number
// there shows here; nullptr for the keys the classic read leaves out.
TEST(KeyMap, ScancodesFindTheTablesKeys) {
    // The second member is compared with the table's code string. List each key once: the count at
    // the end adds up rows, not distinct keys, so a doubled row could make up for a missing one.
    const std::pair<SDL_Scancode, const char*> cases[] = {
        {SDL_SCANCODE_ESCAPE, "Escape"},
        {SDL_SCANCODE_1, "Digit1"},
        {SDL_SCANCODE_2, "Digit2"},
        {SDL_SCANCODE_3, "Digit3"},
        {SDL_SCANCODE_4, "Digit4"},
        {SDL_SCANCODE_5, "Digit5"},
        {SDL_SCANCODE_6, "Digit6"},
        {SDL_SCANCODE_7, "Digit7"},
        {SDL_SCANCODE_8, "Digit8"},
        {SDL_SCANCODE_9, "Digit9"},
        {SDL_SCANCODE_0, "Digit0"},
        {SDL_SCANCODE_MINUS, "Minus"},
        {SDL_SCANCODE_EQUALS, "Equal"},
        {SDL_SCANCODE_BACKSPACE, "Backspace"},
        {SDL_SCANCODE_TAB, "Tab"},
        {SDL_SCANCODE_Q, "KeyQ"},
        {SDL_SCANCODE_W, "KeyW"},
        {SDL_SCANCODE_E, "KeyE"},
        {SDL_SCANCODE_R, "KeyR"},
        {SDL_SCANCODE_T, "KeyT"},
        {SDL_SCANCODE_Y, "KeyY"},
        {SDL_SCANCODE_U, "KeyU"},
        {SDL_SCANCODE_I, "KeyI"},
        {SDL_SCANCODE_O, "KeyO"},
        {SDL_SCANCODE_P, "KeyP"},
        {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
        {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
        {SDL_SCANCODE_RETURN, "Enter"},
        {SDL_SCANCODE_LCTRL, "ControlLeft"},
        {SDL_SCANCODE_A, "KeyA"},
        {SDL_SCANCODE_S, "KeyS"},
        {SDL_SCANCODE_D, "KeyD"},
        {SDL_SCANCODE_F, "KeyF"},
        {SDL_SCANCODE_G, "KeyG"},
        {SDL_SCANCODE_H, "KeyH"},
        {SDL_SCANCODE_J, "KeyJ"},
        {SDL_SCANCODE_K, "KeyK"},
        {SDL_SCANCODE_L, "KeyL"},
        {SDL_SCANCODE_SEMICOLON, "Semicolon"},
        {SDL_SCANCODE_APOSTROPHE, "Quote"},
        {SDL_SCANCODE_GRAVE, "Backquote"},
        {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
        {SDL_SCANCODE_BACKSLASH, "Backslash"},
        {SDL_SCANCODE_Z, "KeyZ"},
        {SDL_SCANCODE_X, "KeyX"},
        {SDL_SCANCODE_C, "KeyC"},
        {SDL_SCANCODE_V, "KeyV"},
        {SDL_SCANCODE_B, "KeyB"},
        {SDL_SCANCODE_N, "KeyN"},
        {SDL_SCANCODE_M, "KeyM"},
        {SDL_SCANCODE_COMMA, "Comma"},
        {SDL_SCANCODE_PERIOD, "Period"},
        {SDL_SCANCODE_SLASH, "Slash"},
        {SDL_SCANCODE_RSHIFT, "ShiftRight"},
        {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
        {SDL_SCANCODE_LALT, "AltLeft"},
        {SDL_SCANCODE_SPACE, "Space"},
        {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
        {SDL_SCANCODE_F1, "F1"},
        {SDL_SCANCODE_F2, "F2"},
        {SDL_SCANCODE_F3, "F3"},
        {SDL_SCANCODE_F4, "F4"},
        {SDL_SCANCODE_F5, "F5"},
        {SDL_SCANCODE_F6, "F6"},
        {SDL_SCANCODE_F7, "F7"},
        {SDL_SCANCODE_F8, "F8"},
        {SDL_SCANCODE_F9, "F9"},
        {SDL_SCANCODE_F10, "F10"},
        {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
        {SDL_SCANCODE_KP_7, "Numpad7"},
        {SDL_SCANCODE_KP_8, "Numpad8"},
        {SDL_SCANCODE_KP_9, "Numpad9"},
        {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
        {SDL_SCANCODE_KP_4, "Numpad4"},
        {SDL_SCANCODE_KP_5, "Numpad5"},
        {SDL_SCANCODE_KP_6, "Numpad6"},
        {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
        {SDL_SCANCODE_KP_1, "Numpad1"},
        {SDL_SCANCODE_KP_2, "Numpad2"},
        {SDL_SCANCODE_KP_3, "Numpad3"},
        {SDL_SCANCODE_KP_0, "Numpad0"},
        {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
        {SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"},
        {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
        {SDL_SCANCODE_RCTRL, "ControlRight"},
        {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"},
        {SDL_SCANCODE_RALT, "AltRight"},
        {SDL_SCANCODE_HOME, "Home"},
        {SDL_SCANCODE_UP, "ArrowUp"},
        {SDL_SCANCODE_PAGEUP, "PageUp"},
        {SDL_SCANCODE_LEFT, "ArrowLeft"},
        {SDL_SCANCODE_RIGHT, "ArrowRight"},
        {SDL_SCANCODE_END, "End"},
        {SDL_SCANCODE_DOWN, "ArrowDown"},
        {SDL_SCANCODE_PAGEDOWN, "PageDown"},
        {SDL_SCANCODE_INSERT, "Insert"},
        {SDL_SCANCODE_DELETE, "Delete"},
        {SDL_SCANCODE_F11, nullptr},
        {SDL_SCANCODE_F12, nullptr},
        {SDL_SCANCODE_PRINTSCREEN, nullptr},
        {SDL_SCANCODE_SCROLLLOCK, nullptr},
        {SDL_SCANCODE_PAUSE, nullptr},
        {SDL_SCANCODE_LGUI, nullptr},
        {SDL_SCANCODE_APPLICATION, nullptr},
    };
    // Counts only the rows that name a key; the nullptr rows leave the loop body before the
    // increment.
    std::size_t found = 0;
    for (const auto& [scancode, code] : cases) {
        const pc_key* key = key_for_scancode(scancode);
        // These rows demand that the lookup fails, so a key added to the table under one of these
        // scancodes shows up here.
        if (code == nullptr) {
            EXPECT_EQ(key, nullptr) << SDL_GetScancodeName(scancode);
            continue;
        }
        // ASSERT rather than EXPECT, because the next line dereferences the pointer and a failed
        // lookup has to end the test first.
        ASSERT_NE(key, nullptr) << SDL_GetScancodeName(scancode);
        EXPECT_STREQ(key->code, code) << SDL_GetScancodeName(scancode);
        ++found;
    }
    // The loop alone can't notice a table key that no row mentions. Comparing the count with the
    // table's size does, so a new key needs a row above.
    EXPECT_EQ(found, pc_keys().size()) << "every key of the table has its scancode here";
}

// SDL has separate bits for left and right modifiers and for the locks, all in one mask. Either
// side must count as the modifier, and lock bits must neither set one nor block a toggle.
TEST(KeyMap, ModifiersAndFullscreenToggles) {
    const key_modifiers m = modifiers_for(KMOD_RSHIFT | KMOD_LALT | KMOD_NUM | KMOD_CAPS);
    EXPECT_TRUE(m.shift);
    // Num Lock and Caps Lock are in the mask too and must not come out as Ctrl.
    EXPECT_FALSE(m.ctrl);
    EXPECT_TRUE(m.alt);
    EXPECT_TRUE(modifiers_for(KMOD_RCTRL).ctrl);

    EXPECT_TRUE(is_fullscreen_toggle(keysym(SDL_SCANCODE_RETURN, KMOD_LALT)));
    // The keypad's Enter toggles as well, with the right Alt and with the host's Num Lock on.
    EXPECT_TRUE(is_fullscreen_toggle(keysym(SDL_SCANCODE_KP_ENTER, KMOD_RALT | KMOD_NUM)));
    EXPECT_TRUE(is_fullscreen_toggle(keysym(SDL_SCANCODE_F11)));
    // F11 needs no modifier, and a held Shift doesn't stop it.
    EXPECT_TRUE(is_fullscreen_toggle(keysym(SDL_SCANCODE_F11, KMOD_LSHIFT)));
    // Enter alone or with Ctrl stays a key for the program, and so does Alt with another function
    // key: Alt+F10 has its own text in the table.
    EXPECT_FALSE(is_fullscreen_toggle(keysym(SDL_SCANCODE_RETURN)));
    EXPECT_FALSE(is_fullscreen_toggle(keysym(SDL_SCANCODE_RETURN, KMOD_LCTRL)));
    EXPECT_FALSE(is_fullscreen_toggle(keysym(SDL_SCANCODE_F10, KMOD_LALT)));
}

// A character key without Ctrl waits for its text, which tells the PC's own
// character from a layout's; everything else, whatever the host's Num Lock,
// comes from the table at the key-down. Without text, Alt and a key whose
// layout gives the PC's character still type the table's text.
TEST(KeyMap, CharacterKeysWaitForTheirText) {
    // The keycode is what the layout types unshifted, so the Shift+2 row still passes '2'. It is
    // compared with the key's own PC character: 'z' on the Y key differs from 'y', so without text
    // nothing is typed, while 0xF6 on Semicolon goes to the table only when Alt is held.
    const struct {
        const char* what;
        SDL_Keysym key;
        // The second flag has a meaning only where the first is true; in the other rows its value
        // is never compared.
        bool waits, table_without_text;
    } cases[] = {
        {"ascii letter", keysym(SDL_SCANCODE_A, KMOD_NONE, 'a'), true, true},
        {"shifted digit", keysym(SDL_SCANCODE_2, KMOD_LSHIFT, '2'), true, true},
        {"a layout's z on the y key", keysym(SDL_SCANCODE_Y, KMOD_NONE, 'z'), true, false},
        {"o umlaut", keysym(SDL_SCANCODE_SEMICOLON, KMOD_NONE, 0xF6), true, false},
        {"alt letter", keysym(SDL_SCANCODE_Q, KMOD_RALT, 'q'), true, true},
        {"alt o umlaut", keysym(SDL_SCANCODE_SEMICOLON, KMOD_LALT, 0xF6), true, true},
        {"ctrl letter", keysym(SDL_SCANCODE_A, KMOD_LCTRL, 'a'), false, true},
        {"keypad digit", keysym(SDL_SCANCODE_KP_6, KMOD_NONE, SDLK_KP_6), false, false},
        {"keypad operator", keysym(SDL_SCANCODE_KP_PLUS, KMOD_NONE, SDLK_KP_PLUS), false, false},
        {"the 102nd key", keysym(SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, '<'), true, false},
        {"space", keysym(SDL_SCANCODE_SPACE, KMOD_NONE, ' '), false, true},
        {"tab", keysym(SDL_SCANCODE_TAB, KMOD_NONE, SDLK_TAB), false, false},
        {"unknown key", keysym(SDL_SCANCODE_F13, KMOD_NONE, 0xE4), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(character_from_text_input(c.key), c.waits) << c.what;
        // Asking what to do without text makes sense only for a key that waits for text.
        if (c.waits) {
            EXPECT_EQ(table_when_no_text(c.key), c.table_without_text) << c.what;
        }
    }
}

TEST(KeyMap, TextDecodesToCodePoints) {
    // For example, C3 B6 gives 3 << 6 | 0x36 = 0xF6. Malformed bytes are dropped without a
    // replacement character, and decoding resumes at the byte that broke the sequence: E2 82
    // followed by z still yields the z.
    const struct {
        const char* utf8;
        std::u32string expected;
    } cases[] = {
        {"a", U"a"},
        {"\xc3\xb6", U"\u00f6"},
        {"x\xe2\x82\xac"
         "y",
         U"x\u20acy"},
        {"\xf0\x9f\x98\x80", U"\U0001F600"},
        {"\xc3", U""},       // cut short
        {"\x80z", U"z"},     // a stray continuation byte
        {"\xe2\x82z", U"z"}, // a sequence broken off
        {"", U""},
    };
    for (const auto& c : cases) {
        std::u32string got;
        // The callback runs once per decoded character, in text order, and not at all for an empty
        // or cut-short string.
        for_each_code_point(c.utf8, [&](char32_t cp) { got += cp; });
        EXPECT_EQ(got, c.expected) << c.utf8;
    }
}

// Arguments are the x and y steps with y growing downwards, so (0, -1) is up. The digit follows
// the keypad's arrangement, 5 + x - 3y: (-1, -1) gives 5 - 1 + 3 = 7, and (1, 1) gives 5 + 1 - 3 =
// 3.
TEST(KeyMap, DirectionsAreKeypadDigits) {
    EXPECT_STREQ(direction_key(0, -1), "8");
    EXPECT_STREQ(direction_key(0, 1), "2");
    EXPECT_STREQ(direction_key(-1, 0), "4");
    EXPECT_STREQ(direction_key(1, 0), "6");
    EXPECT_STREQ(direction_key(-1, -1), "7");
    EXPECT_STREQ(direction_key(1, -1), "9");
    EXPECT_STREQ(direction_key(-1, 1), "1");
    EXPECT_STREQ(direction_key(1, 1), "3");
    // The centre gives a null pointer, not "5" or an empty string, so a caller has to test the
    // result before using it as text.
    EXPECT_EQ(direction_key(0, 0), nullptr);
}

} // namespace

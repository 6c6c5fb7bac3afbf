// The PC keyboard's one table: every key of the 101/102-key layout with
// what the classic keyboard read gives for it plain, with Shift, with Ctrl
// and with Alt. The window, the browser and the key scripts all find keys
// here: by USB HID usage (an SDL scancode), by KeyboardEvent.code or by name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// How a key takes part beyond its four columns.
enum class key_role : std::uint8_t {
    ordinary,
    letter, // Caps Lock inverts Shift
    keypad, // Num Lock inverts Shift; with Alt its digit composes a code
    shift,
    ctrl,
    alt,
    num_lock,
    caps_lock,
};

// One physical key. The columns are the word the classic read returns: the
// scan code in the high byte and the character in the low byte; a character
// of 0 makes the key text NUL and the scan code. 0 means the read gives
// nothing for that combination.
struct pc_key {
    const char* name; // the key script's name, or nullptr for keys it does not name
    const char* code; // KeyboardEvent.code
    int usage;        // USB HID usage on the keyboard page, also the SDL scancode
    int scan;         // the key's make code (without the E0 prefix of the grey keys)
    std::uint16_t plain, shift, ctrl, alt;
    key_role role;
};

struct key_modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Every key of the table, in the order of their scan codes.
std::span<const pc_key> pc_keys();
const pc_key* find_key_by_usage(int usage);
const pc_key* find_key_by_code(std::string_view code);
const pc_key* find_key_by_name(std::string_view name);

// The key text the classic read gives for the key, or "" when it gives
// nothing. Alt counts before Ctrl and Ctrl before Shift, as on the PC. The
// keypad's Alt column is empty: its digits compose instead (press_key).
std::string key_text_for(const pc_key& key, key_modifiers held, bool num_lock, bool caps_lock);

// Whether the key is one of the main block's that types a printable
// character: the keys whose characters a layout other than the PC's moves.
bool is_character_key(const pc_key& key);

// The code page 437 character for a Unicode code point, or 0 when it has none.
unsigned char cp437_for(char32_t c);

// Calls f with each code point of UTF-8 text; malformed bytes are skipped.
template <class F> void for_each_code_point(const char* utf8, F f) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        const int length = *p < 0x80 ? 1 : (*p >> 5) == 6 ? 2 : (*p >> 4) == 14 ? 3 : (*p >> 3) == 30 ? 4 : 0;
        if (length == 0) {
            ++p;
            continue;
        }
        char32_t c = length == 1 ? *p : *p & (0x7F >> length);
        int i = 1;
        for (; i < length && (p[i] & 0xC0) == 0x80; ++i)
            c = c << 6 | (p[i] & 0x3F);
        if (i == length) f(c);
        p += i;
    }
}

// The emulated keyboard's lock states, Alt+keypad codes and key repeat.
#include "platform/keyboard/keyboard.h"

#include <algorithm>

#include "display/backend.h"
#include "display/display.h"

namespace {

using enum key_role;

// The keypad digit a key composes with Alt, or -1.
int keypad_digit(const pc_key& key) {
    if (key.role != keypad) return -1;
    const int c = key.shift & 0xFF;
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Repeats due by ms go out first, so a release or another press ends the
// repeat at its own time, however late it is handled. Returns ms, or the
// latest time already seen if the host's clock stepped back.
double begin_event(keyboard_state& k, display& d, key_modifiers held, double ms) {
    deliver_repeats(k, d, ms);
    k.held = held;
    // The Alt key's release completes a code typed on the keypad; 0 types nothing.
    if (!held.alt && k.alt_code >= 0) {
        if (k.alt_code != 0) push_key(d, std::string(1, static_cast<char>(k.alt_code)));
        k.alt_code = -1;
    }
    return k.last_ms;
}

void stop_repeat(keyboard_state& k) {
    k.repeating_key = nullptr;
    k.repeating_text = nullptr;
    k.repeating_character = 0;
}

void type_character(display& d, unsigned char c) {
    if (c != 0) push_key(d, std::string(1, static_cast<char>(c)));
}

// Whether the host's character is the one the PC's layout gives the key with
// Shift as held: then the table decides, with the machine's Caps Lock and
// Alt. A letter in either case is its own, as the host's Caps Lock may differ
// from the machine's. Anything else the host's layout typed is its own
// character (an AZERTY digit with Shift, a German z, AltGr's @).
bool is_own_character(const pc_key& key, key_modifiers held, char32_t c) {
    const char32_t plain = key.plain & 0xFF, shifted = key.shift & 0xFF;
    if (key.role == letter) return c == plain || c == shifted;
    return c == (held.shift ? shifted : plain);
}

void start_repeat(keyboard_state& k, double ms) {
    k.pressed_ms = ms;
    k.repeats_sent = 0;
}

void push_repeat(const keyboard_state& k, display& d) {
    if (k.repeating_text != nullptr) {
        push_key(d, k.repeating_text);
    } else if (k.repeating_character != 0) {
        type_character(d, k.repeating_character);
    } else if (k.repeating_key != nullptr && k.repeating_key != k.pending_key) {
        // Each repeat is read with the modifiers held at the time, as the PC does.
        push_key(d, key_text_for(*k.repeating_key, k.held, k.num_lock, k.caps_lock));
    }
}

} // namespace

double repeat_time_ms(double press_ms, int n) {
    return press_ms + first_repeat_ms + (n - 1) * repeat_interval_ms;
}

void press_key(keyboard_state& k, display& d, const pc_key& key, key_modifiers held, double ms, bool pending) {
    if (k.repeating_key == &key) return; // the host repeating a key we already repeat
    ms = begin_event(k, d, held, ms);
    k.pending_key = nullptr; // a key whose text never came types nothing
    // The last key pressed is the one that repeats, modifiers and locks too,
    // though they type nothing.
    stop_repeat(k);
    k.repeating_key = &key;
    start_repeat(k, ms);
    switch (key.role) {
    case num_lock:
        k.num_lock = !k.num_lock;
        return;
    case caps_lock:
        k.caps_lock = !k.caps_lock;
        return;
    case shift:
    case ctrl:
    case alt:
        return;
    default:
        break;
    }
    if (held.alt) {
        if (const int digit = keypad_digit(key); digit >= 0) {
            k.alt_code = (std::max(k.alt_code, 0) * 10 + digit) % 256;
            return;
        }
        k.alt_code = -1; // any other key spoils the code
    }
    if (pending) {
        k.pending_key = &key;
        k.pending_held = held;
        return;
    }
    push_key(d, key_text_for(key, held, k.num_lock, k.caps_lock));
}

void release_key(keyboard_state& k, display& d, const pc_key& key, key_modifiers held, double ms) {
    begin_event(k, d, held, ms);
    if (k.repeating_key == &key) stop_repeat(k);
}

void type_host_character(keyboard_state& k, display& d, char32_t c, double ms) {
    deliver_repeats(k, d, ms);
    const pc_key* key = k.pending_key;
    k.pending_key = nullptr;
    if (key != nullptr && is_own_character(*key, k.pending_held, c)) {
        push_key(d, key_text_for(*key, k.pending_held, k.num_lock, k.caps_lock));
        return;
    }
    const unsigned char character = cp437_for(c);
    type_character(d, character);
    if (key != nullptr && k.repeating_key == key) {
        if (character != 0)
            k.repeating_character = character;
        else
            stop_repeat(k);
    }
}

void settle_pending_key(keyboard_state& k, display& d, bool by_table) {
    const pc_key* key = k.pending_key;
    if (key == nullptr) return;
    k.pending_key = nullptr;
    if (by_table)
        push_key(d, key_text_for(*key, k.pending_held, k.num_lock, k.caps_lock));
    else if (k.repeating_key == key)
        stop_repeat(k);
}

void press_text_key(keyboard_state& k, display& d, const char* text, double ms) {
    deliver_repeats(k, d, ms);
    stop_repeat(k);
    k.repeating_text = text;
    start_repeat(k, k.last_ms);
    push_key(d, text);
}

void release_text_key(keyboard_state& k, display& d, const char* text, double ms) {
    deliver_repeats(k, d, ms);
    if (k.repeating_text == text) stop_repeat(k);
}

void deliver_repeats(keyboard_state& k, display& d, double now_ms) {
    // Time read from the host never runs backwards here.
    if (now_ms < k.last_ms) now_ms = k.last_ms;
    k.last_ms = now_ms;
    if (k.repeating_key == nullptr && k.repeating_text == nullptr) return;
    while (repeat_time_ms(k.pressed_ms, k.repeats_sent + 1) <= now_ms) {
        ++k.repeats_sent;
        push_repeat(k, d);
    }
}

std::optional<double> next_repeat_ms(const keyboard_state& k) {
    if (k.repeating_key == nullptr && k.repeating_text == nullptr) return std::nullopt;
    return repeat_time_ms(k.pressed_ms, k.repeats_sent + 1);
}

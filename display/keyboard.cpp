// The emulated keyboard's lock states, Alt+keypad codes and key repeat.
#include "keyboard.h"

#include <algorithm>

#include "display.h"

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
    k.awaiting_character = false;
}

void start_repeat(keyboard_state& k, double ms) {
    k.pressed_ms = ms;
    k.repeats_sent = 0;
}

void push_repeat(const keyboard_state& k, display& d) {
    if (k.repeating_text != nullptr) {
        push_key(d, k.repeating_text);
    } else if (k.repeating_character != 0) {
        push_key(d, std::string(1, static_cast<char>(k.repeating_character)));
    } else if (k.repeating_key != nullptr && !k.awaiting_character) {
        // Each repeat is read with the modifiers held at the time, as the PC does.
        push_key(d, key_text_for(*k.repeating_key, k.held, k.num_lock, k.caps_lock));
    }
}

} // namespace

double repeat_time_ms(double press_ms, int n) { return press_ms + first_repeat_ms + (n - 1) * repeat_interval_ms; }

void press_key(keyboard_state& k, display& d, const pc_key& key, key_modifiers held, double ms, bool awaiting_text) {
    if (k.repeating_key == &key) return; // the host repeating a key we already repeat
    ms = begin_event(k, d, held, ms);
    // The last key pressed is the one that repeats, modifiers and locks too,
    // though they type nothing.
    stop_repeat(k);
    k.repeating_key = &key;
    start_repeat(k, ms);
    switch (key.role) {
    case num_lock: k.num_lock = !k.num_lock; return;
    case caps_lock: k.caps_lock = !k.caps_lock; return;
    case shift:
    case ctrl:
    case alt: return;
    default: break;
    }
    if (held.alt) {
        if (const int digit = keypad_digit(key); digit >= 0) {
            k.alt_code = (std::max(k.alt_code, 0) * 10 + digit) % 256;
            return;
        }
        k.alt_code = -1; // any other key spoils the code
    }
    k.awaiting_character = awaiting_text;
    if (!awaiting_text) push_key(d, key_text_for(key, held, k.num_lock, k.caps_lock));
}

void release_key(keyboard_state& k, display& d, const pc_key& key, key_modifiers held, double ms) {
    begin_event(k, d, held, ms);
    if (k.repeating_key == &key) stop_repeat(k);
}

void type_host_character(keyboard_state& k, display& d, char32_t c, double ms) {
    deliver_repeats(k, d, ms);
    const unsigned char character = cp437_for(c);
    if (character == 0) return;
    push_key(d, std::string(1, static_cast<char>(character)));
    if (k.awaiting_character) {
        k.repeating_character = character;
        k.awaiting_character = false;
    }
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

// The emulated PC keyboard over the key table (key_table.h): the machine's
// own Num Lock (on at start) and Caps Lock, Alt with keypad digits composing
// a character code, and the PC keyboard's key repeat.
//
// Backends find a key by its physical position and report presses and
// releases with a timestamp in milliseconds on one monotonic clock; the model
// puts the key texts into the display's keyboard buffer.
#pragma once

#include <optional>

#include "key_table.h"

struct display;

// The machine's default repeat: the first repeat half a second after the
// press, then 10.9 a second.
constexpr double first_repeat_ms = 500;
constexpr double repeat_interval_ms = 1000 / 10.9;

// The time of the nth repeat (1 for the first) of a key pressed at press_ms.
double repeat_time_ms(double press_ms, int n);

struct keyboard_state {
    bool num_lock = true; // a PC's start-up switches it on
    bool caps_lock = false;
    key_modifiers held;    // as the latest event reported them
    int alt_code = -1;     // the code Alt+keypad digits have composed, -1 for none

    // The key that repeats: a physical key, or a fixed text (a gamepad's).
    const pc_key* repeating_key = nullptr;
    const char* repeating_text = nullptr;
    unsigned char repeating_character = 0; // a host character the key typed
    bool awaiting_character = false;       // its character comes from the host's text
    double pressed_ms = 0;
    int repeats_sent = 0;
    double last_ms = 0;
};

// A key went down or up at ms. A key already repeating that goes down again
// (the host's own repeat) is ignored. With awaiting_text the key's character
// arrives through type_host_character instead of the table (a layout's
// letter that is not ASCII).
void press_key(keyboard_state& k, display& d, const pc_key& key, key_modifiers held, double ms,
               bool awaiting_text = false);
void release_key(keyboard_state& k, display& d, const pc_key& key, key_modifiers held, double ms);

// A character of another layout that the host typed: its code page 437
// character, or nothing when the code page lacks it.
void type_host_character(keyboard_state& k, display& d, char32_t c, double ms);

// A key that gives a fixed text and repeats as a key does (a gamepad's
// direction). text must outlive the press.
void press_text_key(keyboard_state& k, display& d, const char* text, double ms);
void release_text_key(keyboard_state& k, display& d, const char* text, double ms);

// Puts the repeats due up to now into the buffer.
void deliver_repeats(keyboard_state& k, display& d, double now_ms);
// When the next repeat is due, if a key is repeating.
std::optional<double> next_repeat_ms(const keyboard_state& k);

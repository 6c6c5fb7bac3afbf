// The emulated PC keyboard over the key table (key_table.h): the machine's
// own Num Lock (on at start) and Caps Lock, Alt with keypad digits composing
// a character code, and the PC keyboard's key repeat.
//
// Backends find a key by its physical position and report presses and
// releases with a timestamp in milliseconds on one monotonic clock; the model
// puts the key texts into the display's keyboard buffer.
#pragma once

#include <optional>

#include "platform/keyboard/key_table.h"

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
    key_modifiers held; // as the latest event reported them
    int alt_code = -1;  // the code Alt+keypad digits have composed, -1 for none

    // A character key pressed, waiting for the host's text to say what it
    // types (type_host_character), with the modifiers held at the press.
    const pc_key* pending_key = nullptr;
    key_modifiers pending_held;

    // The key that repeats: a physical key, or a fixed text (a gamepad's).
    const pc_key* repeating_key = nullptr;
    const char* repeating_text = nullptr;
    unsigned char repeating_character = 0; // a layout's character the key typed
    double pressed_ms = 0;
    int repeats_sent = 0;
    double last_ms = 0;
};

// A key went down or up at ms. A key already repeating that goes down again
// (the host's own repeat) is ignored. With pending the key types nothing yet:
// the host's text for it decides (type_host_character), or settle_pending_key.
void press_key(keyboard_state& k, display& d, const pc_key& key, key_modifiers held, double ms, bool pending = false);
void release_key(keyboard_state& k, display& d, const pc_key& key, key_modifiers held, double ms);

// A character the host's layout typed. For a pending key, the character the
// PC's layout gives the key with the Shift held at the press (a letter in
// either case) means the table decides, with the machine's Shift, Caps Lock
// and Alt; any other character is the layout's (a German z on the Y key, ö,
// an AltGr @, AZERTY's digits with Shift) and types as itself in code page
// 437, or nothing when the code page lacks it. Without a pending key, it
// types as itself in code page 437.
void type_host_character(keyboard_state& k, display& d, char32_t c, double ms);

// A pending key for which no text came: with by_table it types what the
// table gives, otherwise nothing (a dead key).
void settle_pending_key(keyboard_state& k, display& d, bool by_table);

// A key that gives a fixed text and repeats as a key does (a gamepad's
// direction). text must outlive the press.
void press_text_key(keyboard_state& k, display& d, const char* text, double ms);
void release_text_key(keyboard_state& k, display& d, const char* text, double ms);

// Puts the repeats due up to now into the buffer.
void deliver_repeats(keyboard_state& k, display& d, double now_ms);
// When the next repeat is due, if a key is repeating.
std::optional<double> next_repeat_ms(const keyboard_state& k);

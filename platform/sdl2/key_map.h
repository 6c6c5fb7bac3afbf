// The window's keyboard and game controllers as the emulated PC keyboard
// (keyboard.h) sees them: keys by their physical position (an SDL scancode is
// a USB HID usage, as the key table holds them), the host's text only for a
// layout's characters the table cannot know, and a controller's directions
// as keypad digits that repeat as a held key does.
#pragma once

#include <SDL.h>

#include <array>
#include <optional>

#include "platform/keyboard/keyboard.h"

struct display;

// Alt+Enter and F11 switch fullscreen; they never reach the program.
bool is_fullscreen_toggle(const SDL_Keysym& key);

// The table's key at an SDL scancode, or nullptr for keys the PC's classic
// read does not give (F11, F12, Print Screen, the Windows keys, ...).
const pc_key* key_for_scancode(SDL_Scancode s);
key_modifiers modifiers_for(Uint16 mod);

// Whether a key-down waits for the text input that follows it to say what it
// types: a character key (letters, digits, punctuation) without Ctrl, whose
// character the layout may have moved (a German z on the Y key, ö, AltGr's @).
bool character_from_text_input(const SDL_Keysym& key);
// Whether such a key, when no text follows, types what the table gives: with
// Alt, or when the layout gives the key the PC's own character. Otherwise it
// is a dead key and types nothing.
bool table_when_no_text(const SDL_Keysym& key);

// The keypad digit of a direction (x and y each -1, 0 or 1, y down), or
// nullptr at rest.
const char* direction_key(int x, int y);

// The window's input: keyboard events, text input and game controllers,
// hot-plugged. One per window backend.
class sdl2_input {
  public:
    sdl2_input() = default;
    sdl2_input(const sdl2_input&) = delete;
    sdl2_input& operator=(const sdl2_input&) = delete;

    // Handles a keyboard, text or controller event; false for any other.
    bool handle(display& d, const SDL_Event& e);
    // Turns the controllers' changes into keys and puts the key repeats due
    // by now into the buffer. Called after each batch of events.
    void deliver_repeats(display& d);
    // Milliseconds until the next repeat is due, when a key repeats.
    std::optional<Uint32> ms_to_next_repeat() const;
    // Before SDL_Quit.
    void close_controllers();
    bool has_controllers() const;

  private:
    struct pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        bool up = false, down = false, left = false, right = false;
        Sint16 x = 0, y = 0; // the left stick
    };

    void handle_pad_event(display& d, const SDL_Event& e);
    pad* find_pad(SDL_JoystickID id);
    void note_pad_change(Uint32 stamp);
    void steer(display& d);

    keyboard_state keyboard_;
    std::array<pad, 8> pads_{};
    bool pending_by_table_ = false; // for the keyboard's pending key
    const char* pad_direction_ = nullptr;
    bool pads_changed_ = false;
    double pads_changed_ms_ = 0;
};

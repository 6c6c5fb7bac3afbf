// Turns SDL keyboard events into the key texts the core's keyboard buffer
// holds: one character for an ordinary key, NUL and the PC scan code for an
// extended key. Pure, so it is tested without a window.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

// Alt+Enter and F11 switch fullscreen; they never reach the program.
bool is_fullscreen_toggle(const SDL_Keysym& key);

// The key a key-down gives, or nothing when the key's character arrives as
// text input instead (printable keys, the keypad's digits with Num Lock on).
std::optional<std::string> key_text_for_keydown(const SDL_Keysym& key);

// The keys a text-input event gives: each printable ASCII character, in
// order. Anything else (control bytes, non-ASCII text) gives no key.
std::vector<std::string> key_texts_for_text_input(const char* utf8);

// Turns browser key events into the key texts the core's keyboard buffer
// holds, the same texts the SDL2 window gives: one character for an ordinary
// key, NUL and the PC scan code for an extended key. Pure, so it is tested
// without a browser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the page passes on from a keydown event.
struct browser_key {
    std::string_view key;  // KeyboardEvent.key: the character, or a name such as "ArrowRight"
    std::string_view code; // KeyboardEvent.code: the physical key, such as "Numpad6"
    bool num_lock = false; // getModifierState("NumLock")
    bool shift = false;
};

// The key text a keydown gives, or nothing for a key the programs never see
// (modifiers, F11 and F12, non-ASCII characters).
std::optional<std::string> key_text_for_browser_key(const browser_key& k);

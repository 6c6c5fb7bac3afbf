// Browser key events as the emulated PC keyboard (keyboard.h) sees them: keys
// by KeyboardEvent.code, the physical key, and the page's character only for
// a layout's characters the key table cannot know. Pure, so it is tested
// without a browser.
#pragma once

#include <string_view>

#include "platform/keyboard/keyboard.h"

struct display;

// One record of the page's key queue (web/page/input.js).
struct browser_key {
    bool down = true;      // type: "down" or "up"
    std::string_view code; // KeyboardEvent.code: the physical key, such as "Numpad6"
    const char* key = "";  // KeyboardEvent.key: the character, or a name such as "ArrowRight"
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool alt_graph = false; // getModifierState("AltGraph"): the layout's third level
    double time_ms = 0;     // performance.now()
};

// Hands the record to the keyboard: a press or release of the table's key.
// A character key without Ctrl types the PC's character when KeyboardEvent.key
// is that key's own, else the layout's character in code page 437 (a German
// z on the Y key, ö, AltGr's @). A record whose code the table lacks types
// its character, if it has one.
void deliver_browser_key(keyboard_state& k, display& d, const browser_key& e);

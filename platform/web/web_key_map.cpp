#include "platform/web/web_key_map.h"

#include "display/display.h"

namespace {

// The one character KeyboardEvent.key holds, or 0 for a key name ("Shift",
// "ArrowRight", "Dead") or an empty key.
char32_t single_character(const char* key) {
    char32_t found = 0;
    int count = 0;
    for_each_code_point(key, [&](char32_t c) {
        found = c;
        ++count;
    });
    return count == 1 ? found : 0;
}

} // namespace

void deliver_browser_key(keyboard_state& k, display& d, const browser_key& e) {
    const pc_key* key = find_key_by_code(e.code);
    const char32_t character = single_character(e.key);
    // Browsers report AltGr as Ctrl and Alt on some systems; it types the
    // layout's character, not a PC combination.
    const key_modifiers held =
        e.alt_graph ? key_modifiers{e.shift, false, false} : key_modifiers{e.shift, e.ctrl, e.alt};
    if (key == nullptr) {
        if (e.down && character >= 0x20) type_host_character(k, d, character, e.time_ms);
        return;
    }
    if (!e.down) {
        release_key(k, d, *key, held, e.time_ms);
        return;
    }
    // A character key's character says whether the layout moved it; without
    // one (a dead key) it types nothing, but with Alt the table decides.
    const bool pending = is_character_key(*key) && !held.ctrl;
    press_key(k, d, *key, held, e.time_ms, pending);
    if (!pending) return;
    if (character >= 0x20)
        type_host_character(k, d, character, e.time_ms);
    else
        settle_pending_key(k, d, held.alt);
}

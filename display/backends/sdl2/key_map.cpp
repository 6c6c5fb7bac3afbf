#include "key_map.h"

namespace {

std::string extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

bool alt_held(Uint16 mod) { return (mod & KMOD_ALT) != 0; }

bool is_enter(SDL_Scancode s) { return s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER; }

// The navigation key printed on a keypad key, as its PC scan code.
std::optional<int> keypad_legend(SDL_Scancode s) {
    switch (s) {
    case SDL_SCANCODE_KP_7: return 71;
    case SDL_SCANCODE_KP_8: return 72;
    case SDL_SCANCODE_KP_9: return 73;
    case SDL_SCANCODE_KP_4: return 75;
    case SDL_SCANCODE_KP_5: return 76;
    case SDL_SCANCODE_KP_6: return 77;
    case SDL_SCANCODE_KP_1: return 79;
    case SDL_SCANCODE_KP_2: return 80;
    case SDL_SCANCODE_KP_3: return 81;
    case SDL_SCANCODE_KP_0: return 82;
    case SDL_SCANCODE_KP_PERIOD: return 83;
    default: return std::nullopt;
    }
}

std::optional<int> extended_scan_code(SDL_Scancode s) {
    switch (s) {
    case SDL_SCANCODE_HOME: return 71;
    case SDL_SCANCODE_UP: return 72;
    case SDL_SCANCODE_PAGEUP: return 73;
    case SDL_SCANCODE_LEFT: return 75;
    case SDL_SCANCODE_RIGHT: return 77;
    case SDL_SCANCODE_END: return 79;
    case SDL_SCANCODE_DOWN: return 80;
    case SDL_SCANCODE_PAGEDOWN: return 81;
    case SDL_SCANCODE_INSERT: return 82;
    case SDL_SCANCODE_DELETE: return 83;
    default: break;
    }
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return 59 + (s - SDL_SCANCODE_F1);
    return std::nullopt;
}

} // namespace

bool is_fullscreen_toggle(const SDL_Keysym& key) {
    return key.scancode == SDL_SCANCODE_F11 || (is_enter(key.scancode) && alt_held(key.mod));
}

std::optional<std::string> key_text_for_keydown(const SDL_Keysym& key) {
    if (is_fullscreen_toggle(key)) return std::nullopt;
    const SDL_Scancode s = key.scancode;
    if (is_enter(s)) return "\r";
    if (s == SDL_SCANCODE_ESCAPE) return "\x1b";
    if (s == SDL_SCANCODE_TAB) return "\t";
    if (s == SDL_SCANCODE_BACKSPACE) return "\b";
    if (const auto code = extended_scan_code(s)) return extended(*code);
    if (const auto code = keypad_legend(s)) {
        // Shift inverts Num Lock on the keypad, as on the PC; with Num Lock in
        // effect the character comes as text input.
        const bool num_lock = (key.mod & KMOD_NUM) != 0;
        const bool shift = (key.mod & KMOD_SHIFT) != 0;
        if (num_lock == shift) return extended(*code);
    }
    return std::nullopt;
}

std::vector<std::string> key_texts_for_text_input(const char* utf8) {
    std::vector<std::string> keys;
    for (const char* p = utf8; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        // Every byte of a multi-byte character is 0x80 or above, so those
        // characters drop out whole.
        if (byte >= 32 && byte <= 126) keys.emplace_back(1, *p);
    }
    return keys;
}

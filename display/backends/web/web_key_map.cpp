#include "web_key_map.h"

#include <array>
#include <utility>

namespace {

using code_entry = std::pair<std::string_view, int>;

std::string extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

std::optional<int> find_code(std::string_view code, const auto& table) {
    for (const auto& [name, scan_code] : table)
        if (name == code) return scan_code;
    return std::nullopt;
}

constexpr std::array<code_entry, 20> extended_keys{{
    {"Home", 71},     {"ArrowUp", 72},   {"PageUp", 73}, {"ArrowLeft", 75}, {"ArrowRight", 77},
    {"End", 79},      {"ArrowDown", 80}, {"PageDown", 81}, {"Insert", 82},  {"Delete", 83},
    {"F1", 59},       {"F2", 60},        {"F3", 61},     {"F4", 62},        {"F5", 63},
    {"F6", 64},       {"F7", 65},        {"F8", 66},     {"F9", 67},        {"F10", 68},
}};

// The navigation key printed on a keypad key, as its PC scan code.
constexpr std::array<code_entry, 11> keypad_legends{{
    {"Numpad7", 71}, {"Numpad8", 72}, {"Numpad9", 73}, {"Numpad4", 75}, {"Numpad5", 76}, {"Numpad6", 77},
    {"Numpad1", 79}, {"Numpad2", 80}, {"Numpad3", 81}, {"Numpad0", 82}, {"NumpadDecimal", 83},
}};

bool is_printable(std::string_view key) {
    return key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && static_cast<unsigned char>(key[0]) <= 126;
}

// A keypad key whose event names no character: Num Lock decides, and Shift
// inverts it as on the PC.
std::string keypad_by_lock_state(const browser_key& k, int scan_code) {
    if (k.num_lock == k.shift) return extended(scan_code);
    if (k.code == "NumpadDecimal") return ".";
    return std::string(1, k.code.back());
}

} // namespace

std::optional<std::string> key_text_for_browser_key(const browser_key& k) {
    if (k.code == "Enter" || k.code == "NumpadEnter") return "\r";
    if (k.code == "Escape") return "\x1b";
    if (k.code == "Tab") return "\t";
    if (k.code == "Backspace") return "\b";
    if (const auto scan_code = find_code(k.code, extended_keys)) return extended(*scan_code);
    if (const auto scan_code = find_code(k.code, keypad_legends)) {
        // The browser has already applied Num Lock and Shift when it names a
        // character or a navigation key; only an unnamed key needs the state.
        if (is_printable(k.key)) return std::string(k.key);
        if (k.key.empty() || k.key == "Unidentified") return keypad_by_lock_state(k, *scan_code);
        return extended(*scan_code);
    }
    if (is_printable(k.key)) return std::string(k.key);
    return std::nullopt;
}

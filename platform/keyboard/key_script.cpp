/*
 * Turns a written key script into key texts with their passes, and key texts back into a script.
 * parse_key_script splits the script into items, takes off a pass number where there is one, and
 * has key_text_for_name try the rest as a word, a plain character, a modifier combination and last
 * a # code. format_key_script goes the other way through key_name_for_text, which tries the same
 * forms in the same order. Both directions read the same tables, so a name added to named_keys
 * works both ways.
 */
#include "platform/keyboard/key_script.h"

#include "display/printable.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/keyboard/key_table.h"

// Twelve characters always fit a long long. A minus sign is read, a plus sign or a blank is not,
// and leading zeros pass: "007" is 7. value is written even when the range then refuses it, so it
// counts only after true.
bool parse_whole(std::string_view text, long long low, long long high, long long& value) {
    if (text.empty() || text.size() > 12) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

namespace {

// The length is kept because an extended key's text starts with NUL, where a C string would end.
struct named_key {
    const char* name;
    const char* text;
    int length;
};

// Extended keys are NUL and the scan code.
constexpr named_key named_keys[] = {
    {"space", " ", 1},    {"esc", "\x1b", 1},    {"enter", "\r", 1},    {"tab", "\t", 1},       {"backspace", "\b", 1},
    {"up", "\0\x48", 2},  {"down", "\0\x50", 2}, {"left", "\0\x4b", 2}, {"right", "\0\x4d", 2}, {"home", "\0\x47", 2},
    {"end", "\0\x4f", 2}, {"pgup", "\0\x49", 2}, {"pgdn", "\0\x51", 2}, {"ins", "\0\x52", 2},   {"del", "\0\x53", 2},
    {"f1", "\0\x3b", 2},  {"f2", "\0\x3c", 2},   {"f3", "\0\x3d", 2},   {"f4", "\0\x3e", 2},    {"f5", "\0\x3f", 2},
    {"f6", "\0\x40", 2},  {"f7", "\0\x41", 2},   {"f8", "\0\x42", 2},   {"f9", "\0\x43", 2},    {"f10", "\0\x44", 2},
    {"comma", ",", 1},    {"colon", ":", 1},
};

bool is_separator(char c) {
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
}

// A comma separates items and a colon ends a pass number, so neither can name itself; named_keys
// has words for them.
bool is_plain_character(char c) {
    return c > ' ' && c <= '~' && c != ',' && c != ':';
}

// "#N" or "#0.N".
std::optional<std::string> key_text_for_code(std::string_view name) {
    // "#0.72" is NUL and 72, the up key, while "#0" is a single NUL byte. The "0." form goes first
    // because parse_whole refuses the dot.
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    name.remove_prefix(1);
    long long code = 0;
    if (name.rfind("0.", 0) == 0) {
        if (!parse_whole(name.substr(2), 1, 255, code)) return std::nullopt;
        return std::string{'\0', static_cast<char>(code)};
    }
    if (!parse_whole(name, 0, 255, code)) return std::nullopt;
    return std::string(1, static_cast<char>(code));
}

struct modifier_prefix {
    const char* prefix;
    key_modifiers held;
};

constexpr modifier_prefix modifier_prefixes[] = {
    {"shift+", {true, false, false}},
    {"ctrl+", {false, true, false}},
    {"alt+", {false, false, true}},
};

// "ctrl+a", "alt+6", "shift+tab": a key of the keyboard's table with one
// modifier, read as the machine reads it at start (Num Lock on, Caps Lock off).
std::optional<std::string> key_text_for_combination(std::string_view name) {
    // Only one prefix comes off, so "ctrl+shift+a" looks for a key named "shift+a" and fails.
    // "ctrl+a" finds the word 0x1E01 and gives byte 1.
    for (const modifier_prefix& m : modifier_prefixes) {
        const std::string_view prefix = m.prefix;
        if (name.substr(0, prefix.size()) != prefix) continue;
        const pc_key* key = find_key_by_name(name.substr(prefix.size()));
        if (key == nullptr) return std::nullopt;
        std::string text = key_text_for(*key, m.held, true, false);
        if (text.empty()) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

// The combination that gives the key text, or "".
std::string combination_name_for_text(std::string_view text) {
    // Without this an empty text would match the first combination that types nothing and be named
    // "alt+esc".
    if (text.empty()) return {};
    // The first row that fits wins: byte 10 becomes "ctrl+enter", whose row stands before that of
    // "ctrl+j".
    for (const pc_key& key : pc_keys()) {
        if (key.name == nullptr) continue;
        for (const modifier_prefix& m : modifier_prefixes)
            if (key_text_for(key, m.held, true, false) == text) return m.prefix + std::string(key.name);
    }
    return {};
}

} // namespace

std::optional<std::string> key_text_for_name(std::string_view name) {
    for (const named_key& k : named_keys)
        if (name == k.name) return std::string(k.text, k.length);
    if (name.size() == 1 && is_plain_character(name[0])) return std::string(name);
    if (auto text = key_text_for_combination(name)) return text;
    return key_text_for_code(name);
}

std::string key_name_for_text(std::string_view key) {
    for (const named_key& k : named_keys)
        if (key == std::string_view(k.text, k.length)) return k.name;
    if (key.size() == 1 && is_plain_character(key[0])) return std::string(key);
    if (std::string name = combination_name_for_text(key); !name.empty()) return name;
    // The cast keeps codes above 127 positive where char is signed: byte 128 is "#128".
    if (key.size() == 1) return "#" + std::to_string(static_cast<unsigned char>(key[0]));
    if (key.size() == 2 && key[0] == '\0' && key[1] != '\0')
        return "#0." + std::to_string(static_cast<unsigned char>(key[1]));
    return {};
}

std::string quoted_for_message(std::string_view text) {
    // Cut where the printable form passes its length, never inside an
    // escape; the rest is only counted.
    constexpr std::size_t longest = 60;
    std::string shown;
    std::size_t used = 0;
    // Bytes go in one at a time so that the one that passes the limit can be taken back whole:
    // after 59 letters a four-character escape is dropped and 59 characters are shown.
    for (; used < text.size(); ++used) {
        const std::size_t before = shown.size();
        append_printable(shown, text.substr(used, 1));
        if (shown.size() > longest) {
            shown.resize(before);
            break;
        }
    }
    if (used == text.size()) return '"' + shown + '"';
    return '"' + shown + "...\" (" + std::to_string(text.size()) + " bytes)";
}

namespace {

// Calls item(text) for each item of the script, until it returns false.
template <class Item> bool for_each_item(std::string_view script, Item item) {
    // Runs of separators are skipped, so item never gets an empty text; an empty script makes no
    // call and returns true.
    std::size_t at = 0;
    while (at < script.size()) {
        if (is_separator(script[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < script.size() && !is_separator(script[end]))
            ++end;
        if (!item(script.substr(at, end - at))) return false;
        at = end;
    }
    return true;
}

// A lone ":" counts as a key name and is refused as an unknown key, while ":a" is refused for its
// pass number.
bool has_pass(std::string_view item) {
    return item.size() > 1 && item.find(':') != std::string_view::npos;
}

} // namespace

bool parse_key_script(std::string_view script, key_script& keys, std::string& error) {
    keys = {};
    std::size_t ahead = 0, during = 0;
    for_each_item(script, [&](std::string_view item) {
        ++(has_pass(item) ? during : ahead);
        return true;
    });
    keys.type_ahead.reserve(ahead);
    keys.during_passes.reserve(during);
    const bool parsed = for_each_item(script, [&](std::string_view item) {
        std::string_view name = item;
        // -1 marks a key typed ahead; parse_whole takes no pass below 0 here, so the two cannot be
        // confused.
        long long pass = -1;
        if (has_pass(item)) {
            const std::size_t colon = item.find(':');
            if (!parse_whole(item.substr(0, colon), 0, max_script_pass, pass)) {
                error = "bad pass number in key item " + quoted_for_message(item);
                return false;
            }
            name = item.substr(colon + 1);
        }
        const auto text = key_text_for_name(name);
        if (!text) {
            error = pass < 0 ? "unknown key name " + quoted_for_message(name)
                             : "unknown key name " + quoted_for_message(name) + " for pass " + std::to_string(pass);
            return false;
        }
        if (pass < 0)
            keys.type_ahead.push_back(*text);
        else
            keys.during_passes.push_back({static_cast<int>(pass), *text});
        return true;
    });
    if (!parsed) {
        keys = {};
        return false;
    }
    // Comparing the pass alone, with a stable sort, keeps keys of one pass in written order: "5:b
    // 3:a 5:c" becomes 3:a, 5:b, 5:c.
    const auto by_pass = [](const scripted_key& a, const scripted_key& b) { return a.pass < b.pass; };
    // A script written in order of pass, as most are, needs no sorting room.
    if (!std::is_sorted(keys.during_passes.begin(), keys.during_passes.end(), by_pass))
        std::stable_sort(keys.during_passes.begin(), keys.during_passes.end(), by_pass);
    return true;
}

std::string format_key_script(const key_script& keys) {
    std::string script;
    const auto add = [&script](const std::string& item) {
        if (!script.empty()) script += ' ';
        script += item;
    };
    for (const key_text& key : keys.type_ahead)
        add(key_name_for_text(key));
    for (const scripted_key& key : keys.during_passes)
        add(std::to_string(key.pass) + ':' + key_name_for_text(key.key));
    return script;
}

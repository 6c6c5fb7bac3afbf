// Key scripts: keys named in words ("space", "up", "6"), with the pass in which
// each is typed. demo_record takes them on its command line, the headless and
// browser backends type them, and a run played by hand is written back as one.
// Parsed without side effects, so bad input is refused before anything runs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A key text as poll_key returns it, held in place: one character, or NUL and
// a scan code (a script of millions of keys costs a few bytes a key). A longer
// text, which no key name gives, keeps its first three bytes and so still has
// no name.
class key_text {
  public:
    key_text() = default;
    key_text(std::string_view text) : size_(static_cast<unsigned char>(std::min<std::size_t>(text.size(), 3))) {
        text.copy(bytes_, size_);
    }
    key_text(const char* text) : key_text(std::string_view(text)) {}
    key_text(const std::string& text) : key_text(std::string_view(text)) {}

    std::string_view view() const { return {bytes_, size_}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    friend bool operator==(const key_text& a, const key_text& b) { return a.view() == b.view(); }

  private:
    char bytes_[3] = {};
    unsigned char size_ = 0;
};

struct scripted_key {
    int pass;     // typed during the wait of this pass
    key_text key; // the key
};

struct key_script {
    std::vector<key_text> type_ahead;        // typed before the program starts
    std::vector<scripted_key> during_passes; // in order of pass
};

constexpr int max_script_pass = 100000000;

// The decimal whole number that is all of text, at most 12 characters, when
// it lies from low to high: the pass numbers here, and the numbers the
// recorder's options and the web page's parameters take, read alike.
bool parse_whole(std::string_view text, long long low, long long high, long long& value);

// The key text a key name stands for: "space", "esc", "up", "f1", ..., one
// printable character other than blank, comma and colon, "comma", "colon",
// a key with one modifier as the PC's keyboard reads it ("shift+tab",
// "ctrl+a", "alt+6", "ctrl+left", "alt+f10"), "#N" for the one-character key
// of code N (0 to 255) or "#0.N" for NUL and scan code N (1 to 255).
std::optional<std::string> key_text_for_name(std::string_view name);

// A name that key_text_for_name turns back into exactly this key text, in
// words where a key gives it ("ctrl+a" rather than "#1"); every key text of
// one character, or of NUL and a non-NUL byte, has one. Empty for anything
// else.
std::string key_name_for_text(std::string_view key);

// Items separated by blanks, commas or line ends: KEY (typed ahead) or N:KEY
// (typed during the wait of pass N). On a bad item, false with a one-line
// reason in error. The keys take only the room they need: the items are
// counted before they are stored.
bool parse_key_script(std::string_view script, key_script& keys, std::string& error);

// The script parse_key_script reads back as these keys.
std::string format_key_script(const key_script& keys);

// Text in quotes for a one-line message, bytes outside printable ASCII
// written as \xNN; past 60 characters it is cut short and its length given:
// "abc..." (123456 bytes).
std::string quoted_for_message(std::string_view text);

/*
 * Reads the page's address values into web_options, packs a run into short text, unpacks such text
 * and logs a live run so that it can be packed. A given run value takes over from clock, passes
 * and keys, and from only trims what that run decoded to. encode_run and decode_run mirror each
 * other field by field, so a change to the byte layout has to be made in both. The log starts
 * storing keys at the first wait, and wait_begins sets the pass that key_taken files later keys
 * under.
 */
#include "platform/web/web_run.h"

#include <algorithm>

#include <array>
#include <cstdint>

namespace {

constexpr int max_passes = max_script_pass;

// The keys a step of under 15 passes from the key before writes in one byte.
const std::array<std::string_view, 16> common_keys = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", " ", "\x1b", {"\0H", 2}, {"\0P", 2}, {"\0K", 2}, {"\0M", 2}, "\r",
};
// The first byte of every encoded run; decode_run refuses text that starts with another value.
constexpr std::uint8_t run_format = 1;
// Marks a key written out in full. Short keys stop at a step of 14, so their largest byte is 0xEF
// and never meets this one.
constexpr std::uint8_t long_key = 0xF0;

const char base64url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Writes seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02.
void put_number(std::string& bytes, std::uint64_t n) {
    for (; n >= 0x80; n >>= 7)
        bytes += static_cast<char>(0x80 | (n & 0x7F));
    bytes += static_cast<char>(n);
}

// A key text as one number: its character, or 256 and the scan code after a NUL.
std::uint32_t key_code(const std::string& key) {
    // The up arrow, a NUL and then H (72), becomes 328.
    if (key.size() == 2 && key[0] == '\0') return 256 + static_cast<unsigned char>(key[1]);
    return key.empty() ? 0 : static_cast<unsigned char>(key[0]);
}

// A failure sticks in ok, and reads past the end give 0, so a caller may read several fields and
// test once. It only views the bytes, which must outlive it.
struct byte_reader {
    std::string_view bytes;
    std::size_t at = 0;
    bool ok = true;

    bool done() const { return at >= bytes.size(); }
    std::uint8_t byte() {
        if (done()) {
            ok = false;
            return 0;
        }
        return static_cast<std::uint8_t>(bytes[at++]);
    }
    std::uint64_t number() {
        std::uint64_t n = 0;
        // Takes at most ten bytes; a tenth that still asks for more fails.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            n |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return n;
        }
        ok = false;
        return 0;
    }
    std::optional<std::string> key() {
        const std::uint64_t code = number();
        // A failed number() gives 0 and so still returns a key here; callers must test ok as well.
        if (code < 256) return std::string(1, static_cast<char>(code));
        if (code > 256 && code < 512) return std::string{'\0', static_cast<char>(code - 256)};
        ok = false;
        return std::nullopt;
    }
};

} // namespace

web_options read_page_parameters(const page_parameters& p, std::vector<std::string>& problems) {
    web_options options;
    if (p.run.given()) {
        if (decode_run(p.run.view(), options)) {
            if (!p.from.given()) return options;
            long long from = 0;
            // Without a fixed clock, or with a bad pass, the decoded run is kept whole, its hold
            // included.
            if (!options.start_ticks || !parse_whole(p.from.view(), 1, max_passes, from)) {
                problems.push_back("from takes a pass from 1 to " + std::to_string(max_passes) +
                                   " of a run on a fixed clock, not " + quoted_for_message(p.from.view()) +
                                   ": the run replays from its start");
                return options;
            }
            // The run's own keys up to the pass, then the visitor's; no hold.
            auto& keys = options.keys.during_passes;
            // With from at 5, keys of passes 0 to 4 stay, and so do the keys typed ahead.
            keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const scripted_key& k) { return k.pass >= from; }),
                       keys.end());
            options.hold_at_wait.reset();
            options.quick_waits = static_cast<int>(from);
            return options;
        }
        options = {};
        problems.push_back("run takes a run as the page's links write it, not " + quoted_for_message(p.run.view()) +
                           ": the demo runs on the real clock with no keys typed for it");
        return options;
    }
    long long number = 0;
    if (p.clock.given()) {
        if (parse_whole(p.clock.view(), 0, ticks_per_day - 1, number))
            options.start_ticks = static_cast<int>(number);
        else
            problems.push_back("clock takes a tick count from 0 to " + std::to_string(ticks_per_day - 1) + ", not " +
                               quoted_for_message(p.clock.view()) + ": the demo runs on the real clock");
    }
    if (p.passes.given()) {
        if (parse_whole(p.passes.view(), 0, max_passes, number))
            options.hold_at_wait = static_cast<int>(number);
        else
            problems.push_back("passes takes a whole number from 0 to " + std::to_string(max_passes) + ", not " +
                               quoted_for_message(p.passes.view()) + ": the demo runs without stopping");
    }
    if (p.keys.given()) {
        std::string error;
        // Tested before parsing, so an oversized script is never parsed.
        if (p.keys.size > longest_page_script) {
            problems.push_back("keys: the script runs past 64 MiB (" + std::to_string(p.keys.size) +
                               " bytes); that is no key script: the demo runs with no keys typed for it");
        } else if (!parse_key_script(p.keys.view(), options.keys, error)) {
            // Leaves no part of a refused script behind.
            options.keys = {};
            problems.push_back("keys: " + error + ": the demo runs with no keys typed for it");
        }
    }
    return options;
}

// The clock and passes go one higher, so 0 stands for none. The keys must be in order of pass,
// since each stores its step from the one before.
std::string encode_run(int clock, int passes, const key_script& keys) {
    std::string bytes(1, static_cast<char>(run_format));
    put_number(bytes, static_cast<std::uint64_t>(clock + 1));
    put_number(bytes, static_cast<std::uint64_t>(passes + 1));
    put_number(bytes, keys.type_ahead.size());
    for (const key_text& key : keys.type_ahead)
        put_number(bytes, key_code(key));
    int pass = 0;
    for (const scripted_key& key : keys.during_passes) {
        const int step = key.pass - pass;
        pass = key.pass;
        std::size_t common = 0;
        while (common < common_keys.size() && common_keys[common] != key.key.view())
            ++common;
        if (step < 15 && common < common_keys.size()) {
            // A space two passes on is 2 << 4 | 9, or 0x29.
            bytes += static_cast<char>(step << 4 | common);
        } else {
            // An up arrow 20 passes on takes four bytes: 0xF0 0x14 0xC8 0x02.
            bytes += static_cast<char>(long_key);
            put_number(bytes, static_cast<std::uint64_t>(step));
            put_number(bytes, key_code(key.key));
        }
    }
    std::string text;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : bytes) {
        // At most four bits wait from before, so old bits shifted off the top are already written.
        bits = bits << 8 | static_cast<std::uint8_t>(c);
        held += 8;
        for (; held >= 6; held -= 6)
            text += base64url[(bits >> (held - 6)) & 63];
    }
    // Fills the last character with zero bits: the lone byte 0x01 gives "AQ".
    if (held > 0) text += base64url[(bits << (6 - held)) & 63];
    return text;
}

bool decode_run(std::string_view text, web_options& options) {
    std::string bytes;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        // The length of 64 keeps the array's closing NUL out of the search, so a NUL in the text
        // is refused.
        const char* at = std::char_traits<char>::find(base64url, 64, c);
        if (!at) return false;
        bits = bits << 6 | static_cast<std::uint32_t>(at - base64url);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    // Left-over bits are the last byte's padding, all zero.
    if (held >= 6 || (bits & ((1u << held) - 1)) != 0) return false;

    byte_reader in{bytes};
    // Filled apart from options, which stay untouched on failure.
    web_options run;
    if (in.byte() != run_format) return false;
    const std::uint64_t clock = in.number();
    const std::uint64_t passes = in.number();
    const std::uint64_t ahead = in.number();
    // Each key takes at least one byte, so a larger count of keys typed ahead cannot be genuine.
    if (!in.ok || clock > std::uint64_t(ticks_per_day) || passes > std::uint64_t(max_passes) + 1 ||
        ahead > bytes.size())
        return false;
    if (clock > 0) run.start_ticks = static_cast<int>(clock - 1);
    if (passes > 0) run.hold_at_wait = static_cast<int>(passes - 1);
    for (std::uint64_t i = 0; i < ahead && in.ok; ++i)
        if (auto key = in.key()) run.keys.type_ahead.push_back(std::move(*key));
    std::uint64_t pass = 0;
    while (in.ok && !in.done()) {
        const std::uint8_t b = in.byte();
        std::optional<std::string> key;
        if (b < long_key) {
            pass += b >> 4;
            key = std::string(common_keys[b & 15]);
        } else {
            pass += in.number();
            key = in.key();
        }
        if (!in.ok || !key || pass > std::uint64_t(max_script_pass)) return false;
        run.keys.during_passes.push_back({static_cast<int>(pass), std::move(*key)});
    }
    // Catches a bad key typed ahead, which keeps the loop above from running.
    if (!in.ok) return false;
    options = std::move(run);
    return true;
}

void run_log::clock_read(int ticks) {
    // Later reads leave the first one standing.
    if (!clock_) clock_ = ticks;
}

void run_log::wait_begins(const display& d, int pass) {
    // Copies the ring buffer oldest first, wrapping at its end.
    if (pass_ < 0)
        for (int i = 0; i < d.key_count; ++i)
            keys_.push_back({0, d.keys[(d.key_first + i) % key_buffer_size]});
    pass_ = pass;
}

void run_log::key_taken(const std::string& key) {
    // Earlier keys are skipped because wait_begins picks up those still buffered; storing them
    // here too would replay them twice.
    if (pass_ >= 0) keys_.push_back({pass_, key});
}

key_script run_log::keys() const {
    key_script keys;
    keys.type_ahead.push_back(" ");
    keys.during_passes = keys_;
    return keys;
}

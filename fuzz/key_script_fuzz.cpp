// demo_record's key-script parser over arbitrary bytes: a script is taken
// whole, with every key a key text and the timed keys in order of pass, or
// refused with a one-line reason.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "record_options.h"

namespace {

// One printable character, or NUL and a scan code.
bool is_key_text(const std::string& key) {
    if (key.size() == 1)
        return (key[0] > ' ' && key[0] <= '~') ||
               std::string_view(" \x1b\r\t\b").find(key[0]) != std::string_view::npos;
    return key.size() == 2 && key[0] == '\0' && key[1] != '\0';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    key_script keys;
    std::string error;
    if (!parse_key_script(script, keys, error)) {
        FUZZ_CHECK(is_one_clear_line(error));
        return 0;
    }
    // Each key is an item of at least one byte, and items are separated.
    FUZZ_CHECK(keys.type_ahead.size() + keys.during_passes.size() <= (size + 1) / 2);
    for (const std::string& key : keys.type_ahead) FUZZ_CHECK(is_key_text(key));
    for (const scripted_key& key : keys.during_passes) {
        FUZZ_CHECK(is_key_text(key.key));
        FUZZ_CHECK(key.pass >= 0 && key.pass <= max_passes);
    }
    FUZZ_CHECK(std::is_sorted(keys.during_passes.begin(), keys.during_passes.end(),
                              [](const scripted_key& a, const scripted_key& b) { return a.pass < b.pass; }));
    return 0;
}

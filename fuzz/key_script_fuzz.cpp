// demo_record's key-script parser over arbitrary bytes: a script is taken
// whole, with every key a key text and the timed keys in order of pass, or
// refused with a one-line reason.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/keyboard/key_script.h"

namespace {

// One character, or NUL and a scan code, and named so that it reads back.
bool is_key_text(const std::string& key) {
    const bool shaped = key.size() == 1 || (key.size() == 2 && key[0] == '\0' && key[1] != '\0');
    return shaped && key_text_for_name(key_name_for_text(key)) == key;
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
    for (const key_text& key : keys.type_ahead)
        FUZZ_CHECK(is_key_text(key));
    for (const scripted_key& key : keys.during_passes) {
        FUZZ_CHECK(is_key_text(key.key));
        FUZZ_CHECK(key.pass >= 0 && key.pass <= max_script_pass);
    }
    FUZZ_CHECK(std::is_sorted(keys.during_passes.begin(), keys.during_passes.end(),
                              [](const scripted_key& a, const scripted_key& b) { return a.pass < b.pass; }));
    return 0;
}

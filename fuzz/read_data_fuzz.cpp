// read_data over arbitrary bytes: every read gives a whole, finite,
// non-negative number that moves the position on, or a data_error with a
// one-line message. The text is exactly the fuzzer's bytes, with no end
// byte guaranteed, so a read past it is a heap overflow that ASan reports.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/stripe_data.h"
#include "fuzz/fuzz_check.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// What a read that took the bytes from..to must have returned, for items
// short enough to be exact; -1 when the item is too long to compare.
double expected_value(std::string_view text, std::size_t from, std::size_t to) {
    std::string_view item = text.substr(from, to - from);
    while (!item.empty() && is_blank(item.front()))
        item.remove_prefix(1);
    if (!item.empty() && (item.back() == ',' || item.back() == '\r')) item.remove_suffix(1);
    while (!item.empty() && item.back() == ' ')
        item.remove_suffix(1);
    if (item.empty()) return 0;
    if (item.size() > 7) return -1;
    int value = -1;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
    FUZZ_CHECK(error == std::errc() && end == item.data() + item.size()); // only digits are numbers
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    data_reader reader{text};
    for (;;) {
        const std::size_t before = reader.position;
        float value = 0;
        try {
            value = read_data(reader);
        } catch (const data_error& e) {
            FUZZ_CHECK(is_one_clear_line(e.what()));
            FUZZ_CHECK(reader.position <= size);
            break;
        }
        FUZZ_CHECK(reader.position > before && reader.position <= size);
        FUZZ_CHECK(std::isfinite(value) && value >= 0 && value == std::floor(value));
        const double expected = expected_value(text, before, reader.position);
        FUZZ_CHECK(expected < 0 || value == expected);
    }

    // The filling reads 640 items or stops at the first error.
    stripe_pattern pattern{};
    data_reader filling{text};
    try {
        fill_stripe_pattern(pattern, filling);
    } catch (const data_error& e) {
        FUZZ_CHECK(is_one_clear_line(e.what()));
    }
    FUZZ_CHECK(filling.position <= size);
    return 0;
}

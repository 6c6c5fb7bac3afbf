#include "common/stripe_data.h"

#include "display/printable.h"

#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr char end_byte = 26;

// An item as it can stand in a one-line message, a long one cut short.
std::string printable_item(std::string_view item) {
    constexpr std::size_t longest = 40;
    std::string out = printable(item.substr(0, longest));
    if (item.size() > longest) out += "...";
    return out;
}

} // namespace

float read_data(data_reader& reader) {
    const std::string_view text = reader.text;
    std::size_t& at = reader.position;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at >= text.size() || text[at] == end_byte)
        throw data_error("out of data: the data text has no item left at byte " + std::to_string(at));

    const std::size_t start = at;
    while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != end_byte)
        ++at;
    std::string_view item = text.substr(start, at - start);
    if (at < text.size() && text[at] != end_byte) ++at; // the separator is consumed, the end byte is not

    while (!item.empty() && item.back() == ' ')
        item.remove_suffix(1);
    double value = 0;
    for (char c : item) {
        if (c < '0' || c > '9')
            throw data_error("bad data item \"" + printable_item(item) + "\" at byte " + std::to_string(start));
        value = value * 10 + (c - '0');
    }
    // A single cannot hold it, and converting it would be undefined.
    if (value > std::numeric_limits<float>::max())
        throw data_error("data item \"" + printable_item(item) + "\" at byte " + std::to_string(start) +
                         " is too large for a number");
    return static_cast<float>(value);
}

void fill_stripe_pattern(stripe_pattern& pattern, data_reader& reader) {
    for (int i = 0; i < stripe_count; ++i) {
        pattern[0][i] = read_data(reader);
        pattern[1][i] = read_data(reader);
    }
}

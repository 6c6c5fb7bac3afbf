// The reader that takes a program's stripe colours, carried as data text,
// item by item into the stripe pattern.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

constexpr int stripe_count = 320;

// A read at the end byte, of an item that is not a number, or of one too
// large for a single.
struct data_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Data text: comma-separated decimal items, statements ended by a carriage
// return, the whole text ended by the byte 26. The reading position starts at
// the text's first byte and never goes back.
struct data_reader {
    std::string_view text;
    std::size_t position = 0;
};

// The next data item, moving past it. Throws data_error.
float read_data(data_reader& reader);

// Colour numbers by (k, i): entry (0, i) and (1, i) for stripe index i.
using stripe_pattern = std::array<std::array<float, stripe_count>, 2>;

// Reads 640 items: entry (0, i), then entry (1, i), for i from 0 to 319.
void fill_stripe_pattern(stripe_pattern& pattern, data_reader& reader);

/*
 * Appends text byte by byte, hex-escaping whatever is not printable ASCII.
 */
#include "display/printable.h"

void append_printable(std::string& out, std::string_view text) {
    constexpr char hex[] = "0123456789abcdef";
    for (const char c : text) {
        // Unsigned, so 0xe9 >> 4 indexes hex at 14, never negatively.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
}

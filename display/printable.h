// Text from outside (a command line, a data text) as it may stand in a
// one-line message on a terminal.
#pragma once

#include <string>
#include <string_view>

// Appends text with every byte outside printable ASCII (control bytes, DEL
// and bytes above 0x7f) written as \xNN, so the text can neither break the
// line nor drive the terminal.
void append_printable(std::string& out, std::string_view text);

inline std::string printable(std::string_view text) {
    std::string out;
    append_printable(out, text);
    return out;
}

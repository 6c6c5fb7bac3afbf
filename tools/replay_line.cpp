#include "tools/replay_line.h"

std::string shell_quoted(std::string_view text) {
    const bool plain = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               "0123456789_./:=+-@%,") == std::string_view::npos;
    if (plain) return std::string(text);
    // Inside single quotes nothing is special but the quote itself, which
    // closes them, is written escaped and opens them again.
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string replay_command(char demo, int clock_ticks, std::string_view script, int passes,
                           std::string_view keys_file) {
    std::string line = "demo_record ";
    line += demo;
    line += " --clock " + std::to_string(clock_ticks);
    line += keys_file.empty() ? " --keys " + shell_quoted(script) : " --keys-file " + shell_quoted(keys_file);
    line += " --passes " + std::to_string(passes);
    return line;
}

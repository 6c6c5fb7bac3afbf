// What the fuzz targets hold every outcome to. A failed check aborts, so
// libFuzzer keeps the input as a crash and the replay fails on it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

[[noreturn]] inline void fuzz_check_failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? void(0) : fuzz_check_failed(#condition, __FILE__, __LINE__))

// A message fit for one line on a terminal: not empty, no control
// characters. Bytes from 128 up pass, so file names in UTF-8 stay readable.
inline bool is_one_clear_line(std::string_view message) {
    if (message.empty()) return false;
    for (const char c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

// The window on X: SIGTERM and SIGINT end the program however quiet the X
// connection, even when they land between the waits on it (raise() here
// delivers them at once, outside any wait). Run under Xvfb by
// x_server_test.sh.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "display/display.h"
#include "platform/sdl2/sdl2_backend.h"

namespace {

using namespace std::chrono_literals;

// Polls as a program waiting for a key does, for up to `how_long`; true when
// the polls ended the program.
bool polls_end_program(display& d, std::chrono::milliseconds how_long) {
    const auto end = std::chrono::steady_clock::now() + how_long;
    try {
        while (std::chrono::steady_clock::now() < end)
            poll_key(d);
    } catch (const program_ended&) {
        return true;
    }
    return false;
}

TEST(Sdl2Signals, AnEndingSignalBetweenWaitsEndsAQuietProgram) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        sdl2_backend window{"signal test"};
        display d{window};
        std::string error;
        if (!window.open(error)) GTEST_SKIP() << "no X display: " << error;
        // Waiting for a key on a quiet connection, then the signal.
        ASSERT_FALSE(polls_end_program(d, 300ms));
        std::raise(signal);
        EXPECT_TRUE(polls_end_program(d, 3000ms)) << "still polling 3 s after the signal";
    }
}

} // namespace

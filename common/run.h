// The one way a program is run: a display over a backend, the program's start
// and its passes until it ends, and how it ended. The programs' main, the
// probes, the web pages and demo_record all run programs through here.
//
// A program is a state struct over a display with
//     static constexpr const char* name;   // "demo_a", for messages
//     explicit Program(display&);
//     void start_demo(Program&);           // the title page and the set-up
//     void run_pass(Program&);             // one pass of the frame loop
#pragma once

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "display/backend.h"
#include "display/display.h"

// A program with the display it draws on. Both pages are in the display, so
// a session belongs on the heap.
template <class Program> struct program_session {
    explicit program_session(backend& platform) : screen(platform), program(screen) {}

    display screen;
    Program program;
};

// How a run, or the part of one that body ran, came back.
struct run_outcome {
    enum { returned, ended, failed } how = returned;
    std::string reason; // what failed
};

// Runs body and sorts how it left: a return, end_program (Escape, or the
// platform ending the program as a closed window does), or any other
// exception, which is a failure.
template <class Body> run_outcome run_guarded(Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const program_ended&) {
        return {run_outcome::ended, {}};
    } catch (const std::exception& e) {
        return {run_outcome::failed, e.what()};
    }
    return {};
}

// The program's whole course: its start, then passes until it ends.
template <class Program> [[noreturn]] void run_to_end(Program& p) {
    start_demo(p);
    for (;;)
        run_pass(p);
}

// What a native program's main returns: opens the platform (a window has
// open(error); the others have nothing to open), runs `course` over a fresh
// session, and says a failure in one line "name: reason" on standard error.
// 0 when the program ended, 1 when it could not start or failed.
template <class Program, class Platform, class Course>
int run_program(Platform& platform, const char* name, Course&& course) {
    std::string error;
    if constexpr (requires { platform.open(error); }) {
        if (!platform.open(error)) {
            std::fprintf(stderr, "%s: %s\n", name, error.c_str());
            return 1;
        }
    }
    const auto session = std::make_unique<program_session<Program>>(platform);
    const run_outcome outcome = run_guarded([&] { course(*session); });
    if (outcome.how == run_outcome::failed) {
        std::fprintf(stderr, "%s: %s\n", name, outcome.reason.c_str());
        return 1;
    }
    return 0;
}

template <class Program, class Platform> int run_program(Platform& platform) {
    return run_program<Program>(platform, Program::name, [](program_session<Program>& s) { run_to_end(s.program); });
}

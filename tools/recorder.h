// demo_record's run: a demo's own code driven pass by pass, headless on a
// virtual clock or through a live backend (the window), with what it draws
// written down as the options ask.
#pragma once

#include "display/backend.h"
#include "tools/record_options.h"

constexpr int status_ok = 0;
constexpr int status_failed = 1;
constexpr int status_bad_input = 2;
// A run cut short by a signal ends with 128 + the signal's number.
constexpr int status_signalled_base = 128;

// SIGINT, SIGTERM and SIGHUP end a headless run at the next pass boundary,
// where every file is whole; a signal ignored on entry (nohup) stays ignored.
// Called before any file is made, so none is left behind by one.
void catch_stop_signals();

// Writes to a closed pipe fail with EPIPE, reported as any failed write,
// rather than ending the process where it stands.
void ignore_broken_pipes();

// Records the run the options describe and returns its status, with one line
// on standard error for anything but a plain end. live is the backend of a
// run played by hand (keys from its keyboard, time from its clock, a replay
// line at the end), or nullptr for a headless run. The key script is moved
// out of options.
int record_run(record_options& options, backend* live);

// One line on standard error, every byte outside printable ASCII escaped so
// that names from the command line can neither break it nor reach the
// terminal.
void report(const std::string& message);

// The command line that replays a run played in the window: written to
// replay.txt and standard error, to be pasted into a shell as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Linux takes at most 128 KiB in one argument; a longer key script goes into
// a file beside replay.txt and the line names it with --keys-file.
constexpr std::size_t longest_keys_argument = 100000;

// A word the shell reads back as exactly text and nothing else: text itself
// when it holds only characters no shell acts on, else in single quotes.
std::string shell_quoted(std::string_view text);

// "demo_record DEMO --clock TICKS --keys SCRIPT --passes N", each value
// quoted, with "--keys-file PATH" in place of --keys when keys_file is set.
std::string replay_command(char demo, int clock_ticks, std::string_view script, int passes,
                           std::string_view keys_file = {});

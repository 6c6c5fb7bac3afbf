// The replay line: every word reaches demo_record as it was, whatever the
// keys, and a shell runs nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/replay_line.h"

namespace {

// What sh makes of the word: printf prints its argument back unchanged.
std::string through_shell(const std::string& word) {
    const std::string command = "printf %s " + word;
    std::FILE* shell = popen(command.c_str(), "r");
    if (!shell) return "<no shell>";
    std::string out;
    char buffer[256];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, shell)) > 0)
        out.append(buffer, got);
    pclose(shell);
    return out;
}

} // namespace

TEST(ReplayLine, QuotedWordsReachTheProgramUnchanged) {
    const std::string texts[] = {
        "space 5:6 6:up 9:esc",    "20:' 21:$ 22:;", "'",         "''",
        "$(touch /nonexistent/x)", "`id`",           "a\\b",      "\"",
        ";|&<>*?[]~#!{}",          "two\nlines",     "#0.72 #27", "plain-word_1.2:3",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(through_shell(shell_quoted(text)), text) << text;
    EXPECT_EQ(shell_quoted("space"), "space") << "a plain word stays bare";
    EXPECT_EQ(shell_quoted(""), "''");
}

TEST(ReplayLine, CommandNamesTheKeysOrTheirFile) {
    EXPECT_EQ(replay_command('a', 1000, "space 5:6 9:esc", 10),
              "demo_record a --clock 1000 --keys 'space 5:6 9:esc' --passes 10");
    EXPECT_EQ(replay_command('b', 0, "space", 1, "/tmp/run 1/replay-keys.txt"),
              "demo_record b --clock 0 --keys-file '/tmp/run 1/replay-keys.txt' --passes 1");
}

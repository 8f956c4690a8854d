// The bash completion offers what the commands' help texts list: every
// option of morv_filter, every command of morv_inspect and every option of
// each command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

const std::string kCompletion = std::string(MORV_SOURCE_DIR) + "/packaging/morv.bash-completion";

// As a set, the order of the lines and repeated lines do not matter to the comparisons.
std::set<std::string> lines_of(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// What the completion function of `words[0]` offers for the last word, in
// `dir`.
std::set<std::string> completions(const std::string& dir, const std::vector<std::string>& words) {
  std::string array;
  // The quotes keep an empty last word as an array element of its own; a word must not contain a
  // single quote itself.
  for (const std::string& word : words) array += " '" + word + "'";
  // Does by hand what bash does on a completion request: sets the words and the index of the last
  // one, calls the function and reads COMPREPLY. For {"morv_filter", "-"} COMP_CWORD is 1 and the
  // function is _morv_filter. `words` must not be empty, as its size less one is the index.
  const std::string script = "source '" + kCompletion + "'; COMP_WORDS=(" + array + "); COMP_CWORD=" +
                             std::to_string(words.size() - 1) + "; _" + words[0] +
                             "; printf '%s\\n' \"${COMPREPLY[@]}\"";
  const RunResult run = run_program(dir, "bash", {"-c", script});
  EXPECT_EQ(run.status, 0) << run.err;
  std::set<std::string> offered = lines_of(run.out);
  // printf prints one bare newline even when COMPREPLY is empty, which would otherwise count as an
  // offer.
  offered.erase("");
  return offered;
}

// The first words of the help text's lines "  WORD  ...": the options
// (words that start with "-", a value name may follow them) or the
// commands (lowercase words).
std::set<std::string> listed(const std::string& help, bool options) {
  std::set<std::string> words;
  for (const std::string& line : lines_of(help)) {
    // Exactly two blanks of indent: deeper lines are skipped, and the size check comes before
    // line[2] is read.
    if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
    // When no blank follows the word, find returns npos and substr takes the rest of the line.
    const std::string word = line.substr(2, line.find(' ', 2) - 2);
    const bool lowercase = std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    // A command needs two blanks after it, so an indented sentence that begins with a lowercase
    // word is not taken for one; an option may be followed by a single blank and its value name.
    if (options ? word[0] == '-' : lowercase && line.compare(2 + word.size(), 2, "  ") == 0) words.insert(word);
  }
  return words;
}

std::string help_of(const std::string& program, const std::vector<std::string>& args) {
  TempDir dir;
  const RunResult run = run_program(dir.path(), program, args);
  EXPECT_EQ(run.status, 0) << program;
  return run.out;
}

TEST(Completion, OffersTheOptionsOfMorvFilter) {
  TempDir dir;
  const std::set<std::string> options = listed(help_of(MORV_FILTER_BIN, {"--help"}), true);
  EXPECT_EQ(options, (std::set<std::string>{"--quiet", "--help", "--version"}));
  EXPECT_EQ(completions(dir.path(), {"morv_filter", "-"}), options);
}

TEST(Completion, OffersTheCommandsOfMorvInspectAndTheirOptions) {
  TempDir dir;
  std::set<std::string> commands = listed(help_of(MORV_INSPECT_BIN, {"--help"}), false);
  // Stops here if the help was not parsed as expected; with an empty set the loop below would
  // check nothing.
  ASSERT_EQ(commands.size(), 4u);
  std::set<std::string> first = commands;
  first.insert({"--help", "--version"});
  EXPECT_EQ(completions(dir.path(), {"morv_inspect", ""}), first);
  for (const std::string& command : commands) {
    std::set<std::string> options = listed(help_of(MORV_INSPECT_BIN, {command, "--help"}), true);
    // No effect where the command's own help already lists it, since this is a set.
    options.insert("--help");
    EXPECT_EQ(completions(dir.path(), {"morv_inspect", command, "-"}), options) << command;
  }
}

TEST(Completion, OffersIndexFilesAndFolders) {
  TempDir dir;
  for (const char* name : {"a.qvi", "b.qvi.part", "c_coord.dat"}) write_file(dir / name, "");
  mkdir((dir / "out").c_str(), 0755);
  EXPECT_EQ(completions(dir.path(), {"morv_inspect", "verify", ""}),
            (std::set<std::string>{"a.qvi", "b.qvi.part", "out"}));
  // After -o other files are offered too, here one that verify above leaves out.
  EXPECT_EQ(completions(dir.path(), {"morv_inspect", "export", "-o", "c"}), (std::set<std::string>{"c_coord.dat"}));
}

}  // namespace

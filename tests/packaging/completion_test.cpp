// The bash completion offers what the commands' help texts list: every
// option of morv_filter, every command of morv_inspect and every option of
// each command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

const std::string kCompletion = std::string(MORV_SOURCE_DIR) + "/packaging/morv.bash-completion";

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
  for (const std::string& word : words) array += " '" + word + "'";
  const std::string script = "source '" + kCompletion + "'; COMP_WORDS=(" + array + "); COMP_CWORD=" +
                             std::to_string(words.size() - 1) + "; _" + words[0] +
                             "; printf '%s\\n' \"${COMPREPLY[@]}\"";
  const RunResult run = run_program(dir, "bash", {"-c", script});
  EXPECT_EQ(run.status, 0) << run.err;
  std::set<std::string> offered = lines_of(run.out);
  offered.erase("");
  return offered;
}

// The words of the help text's lines "  WORD" that match `word`.
std::set<std::string> listed(const std::string& help, const std::string& word) {
  std::set<std::string> words;
  const std::regex line("^  (" + word + ")(  | [A-Z])");
  for (const std::string& text : lines_of(help)) {
    std::smatch match;
    if (std::regex_search(text, match, line)) words.insert(match[1]);
  }
  return words;
}

const char kOption[] = "--?[a-z][a-z-]*";

std::string help_of(const std::string& program, const std::vector<std::string>& args) {
  TempDir dir;
  const RunResult run = run_program(dir.path(), program, args);
  EXPECT_EQ(run.status, 0) << program;
  return run.out;
}

TEST(Completion, OffersTheOptionsOfMorvFilter) {
  TempDir dir;
  const std::set<std::string> options = listed(help_of(MORV_FILTER_BIN, {"--help"}), kOption);
  EXPECT_EQ(options, (std::set<std::string>{"--quiet", "--help", "--version"}));
  EXPECT_EQ(completions(dir.path(), {"morv_filter", "-"}), options);
}

TEST(Completion, OffersTheCommandsOfMorvInspectAndTheirOptions) {
  TempDir dir;
  std::set<std::string> commands = listed(help_of(MORV_INSPECT_BIN, {"--help"}), "[a-z]+");
  ASSERT_EQ(commands.size(), 4u);
  std::set<std::string> first = commands;
  first.insert({"--help", "--version"});
  EXPECT_EQ(completions(dir.path(), {"morv_inspect", ""}), first);
  for (const std::string& command : commands) {
    std::set<std::string> options = listed(help_of(MORV_INSPECT_BIN, {command, "--help"}), kOption);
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
  EXPECT_EQ(completions(dir.path(), {"morv_inspect", "export", "-o", "c"}), (std::set<std::string>{"c_coord.dat"}));
}

}  // namespace

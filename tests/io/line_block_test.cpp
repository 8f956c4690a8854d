#include "io/line_block.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "test_support.h"

using namespace morv;

namespace {

struct Line {
  std::string text;
  int64_t number;
  bool operator==(const Line& other) const { return text == other.text && number == other.number; }
};
void PrintTo(const Line& line, std::ostream* os) { *os << line.number << ": \"" << line.text << "\""; }

// Lines that do not begin with "#".
bool not_comment(const char* line, size_t) { return line[0] != '#'; }

// All that a caller can observe of one pass through a file, so that two ways of reading can be
// compared field by field.
struct Reading {
  std::vector<Line> lines;
  bool failed = false;
  std::string error_log;
};

// What next_line_start hands out of the file: the pieces that `keep`
// accepts, and how the reading ends.
Reading by_next_line_start(const std::string& path, LineBlock::Filter keep, const LogsIn& logs) {
  Reading reading;
  LineReader lines;
  EXPECT_TRUE(lines.open(path));
  while (const char* line = next_line_start(lines)) {
    if (keep == nullptr || keep(line, lines.length()))
      reading.lines.push_back(Line{std::string(line, lines.length()), lines.line_number()});
  }
  // A null line ends the loop both at the end of the file and on a failure; failed() tells the two
  // apart.
  reading.failed = lines.failed();
  reading.error_log = logs.error_log();
  return reading;
}

// The same file by blocks of about `bytes`, of which the reader takes a
// random part each time, and now and then one line by next_line_start.
Reading by_blocks(const std::string& path, LineBlock::Filter keep, size_t bytes, std::mt19937& random,
                  const LogsIn& logs) {
  Reading reading;
  LineReader lines;
  EXPECT_TRUE(lines.open(path));
  LineBlock block(bytes, bytes);
  for (;;) {
    // Single lines in between show that the reader stands at the right line after a block was only
    // partly consumed.
    if (random() % 4 == 0) {
      const char* line = next_line_start(lines);
      if (line == nullptr) break;
      if (keep == nullptr || keep(line, lines.length()))
        reading.lines.push_back(Line{std::string(line, lines.length()), lines.line_number()});
      continue;
    }
    if (!block.read(lines, keep)) break;
    // A block can come back with no line in it, for instance when the filter drops them all; the
    // size test then also keeps the modulo from dividing by zero. With 5 lines, the other branch
    // takes 1 to 5.
    const size_t taken = random() % 2 == 0 || block.size() == 0 ? block.size() : 1 + random() % block.size();
    for (size_t i = 0; i < taken; ++i)
      reading.lines.push_back(Line{std::string(block.line(i), block.length(i)), block.line_number(i)});
    // Moves the reader past the taken lines only; the rest of the block must come again with the
    // next read, whichever way that is done.
    block.consume(lines, taken);
  }
  reading.failed = lines.failed();
  reading.error_log = logs.error_log();
  return reading;
}

// Text with lines of every length around the 511-character pieces and the
// longest line, CR LF and bare CR ends, comments, and now and then a NUL.
std::string random_text(std::mt19937& random) {
  const char kChars[] = "ab1 #\t\r.";
  std::string text;
  for (int n = static_cast<int>(random() % 60); n > 0; --n) {
    size_t length = random() % 40;
    switch (random() % 12) {
      // Gives 505 to 516 characters, on both sides of one full piece; the next case, 1000 to 1029,
      // does the same for two pieces, 1022.
      case 0: length = 505 + random() % 12; break;
      case 1: length = 1000 + random() % 30; break;
      // From three bytes below the longest line to two above it, so that some texts are refused
      // and the failures get compared as well.
      case 2: length = LineReader::kMaxLineBytes - 3 + random() % 6; break;
    }
    // Random characters, repeated along the longest lines.
    std::string line;
    for (size_t i = 0; i < length && i < 600; ++i) line += kChars[random() % (sizeof kChars - 1)];
    while (line.size() < length) line.append(line, 0, std::min(line.size(), length - line.size()));
    text += line;
    // Counts back from the end of the line just added. A draw of 0 hits the string's own
    // terminator and changes nothing; a draw of the full length hits the line's first character.
    if (random() % 40 == 0) text[text.size() - random() % (length + 1)] = '\0';
    text += random() % 6 == 0 ? "\r\n" : "\n";
  }
  if (random() % 3 == 0 && !text.empty()) text.pop_back();  // no line feed at the end
  return text;
}

TEST(LineBlock, HandsOutWhatNextLineStartHandsOut) {
  std::mt19937 random(7);
  const LineBlock::Filter filters[] = {nullptr, not_comment};
  for (int round = 0; round < 150; ++round) {
    TempDir dir;
    LogsIn logs(dir.path());
    const std::string path = dir / "text";
    write_file(path, random_text(random));
    const LineBlock::Filter keep = filters[round % 2];
    const Reading expected = by_next_line_start(path, keep, logs);
    for (const int threads : {1, 3, 8}) {
      omp_set_num_threads(threads);
      // Empties the error log, so that each reading is compared by its own messages and not by
      // those of the readings before it.
      write_file(dir / "err.log.0000", "");
      // Every third round uses the largest size; the others use 1 to 3000 bytes, so that many
      // lines are longer than a block.
      const size_t bytes = round % 3 == 0 ? LineBlock::kMostBytes : 1 + random() % 3000;
      const Reading got = by_blocks(path, keep, bytes, random, logs);
      EXPECT_EQ(got.lines, expected.lines) << "round " << round << ", " << threads << " threads";
      EXPECT_EQ(got.failed, expected.failed) << "round " << round;
      EXPECT_EQ(got.error_log, expected.error_log) << "round " << round;
      // Counting reads as far, and fails alike.
      write_file(dir / "err.log.0000", "");
      LineReader lines;
      ASSERT_TRUE(lines.open(path));
      EXPECT_EQ(LineBlock(bytes, bytes).count_to_end(lines, keep), static_cast<int64_t>(expected.lines.size()))
          << "round " << round;
      EXPECT_EQ(lines.failed(), expected.failed) << "round " << round;
      EXPECT_EQ(logs.error_log(), expected.error_log) << "round " << round;
    }
    if (testing::Test::HasFailure()) break;
  }
}

TEST(LineReader, SeekingBackToAPositionReadsOnAsFromThere) {
  std::mt19937 random(13);
  int seeks = 0;
  for (int round = 0; round < 150; ++round) {
    TempDir dir;
    LogsIn logs(dir.path());
    const std::string path = dir / "text";
    write_file(path, random_text(random));
    const Reading whole = by_next_line_start(path, nullptr, logs);
    // A position between lines, taken after a random part of the reading
    // by blocks and single lines.
    LineReader lines;
    ASSERT_TRUE(lines.open(path));
    LineBlock block(1 + random() % 3000, LineBlock::kMostBytes);
    for (int reads = static_cast<int>(random() % 6); reads > 0; --reads) {
      if (random() % 2 == 0) {
        if (next_line_start(lines) == nullptr) break;
      } else {
        if (!block.read(lines, nullptr)) break;
        block.consume(lines, block.size());
      }
    }
    const LineReader::Position at = lines.position();
    // A negative offset means that there is no position to return to here; such rounds are left
    // out, as are those where the reading has already failed.
    if (at.offset < 0 || lines.failed()) continue;
    // Reads on to the end or to a failure, so that the seek has to bring the reader back from
    // there.
    while (next_line_start(lines) != nullptr) {
    }
    ASSERT_TRUE(lines.seek(at));
    std::vector<Line> rest;
    while (const char* line = next_line_start(lines))
      rest.push_back(Line{std::string(line, lines.length()), lines.line_number()});
    std::vector<Line> expected;
    for (const Line& line : whole.lines) {
      if (line.number > at.line) expected.push_back(line);
    }
    EXPECT_EQ(rest, expected) << "round " << round;
    ++seeks;
  }
  // Rounds can be skipped above, so this makes sure that enough of them came as far as the
  // comparison.
  EXPECT_GT(seeks, 50);
}

TEST(LineBlock, FirstFailureIsTheEarliestWhateverTheThreadCount) {
  for (const int threads : {1, 2, 8}) {
    omp_set_num_threads(threads);
    const LineFailure failure = first_failure(1000, [](int64_t i, std::string& problem) {
      // From 300 on, the items 304, 401, 498 and so on up to 983 fail. Several threads can each
      // meet one, but the lowest, 3 * 97 + 13 = 304, must be reported with its own text.
      if (i % 97 != 13 || i < 300) return true;
      problem = "item " + std::to_string(i);
      return false;
    });
    EXPECT_EQ(failure.index, 304);
    EXPECT_EQ(failure.problem, "item 304");
    // With no failure, the index is the number of items.
    EXPECT_EQ(first_failure(50, [](int64_t, std::string&) { return true; }).index, 50);
  }
}

// A check that runs out of memory fails its chunk of lines: when that comes
// first, with the allocation line, and no exception leaves the threads.
TEST(LineBlock, ACheckOutOfMemoryFailsItsChunk) {
  const int64_t n = 3 * kLinesPerChunk + 5;
  const int64_t thrown_at = 2 * kLinesPerChunk + 100;
  const struct {
    int64_t bad_line;  // a line that fails with its problem, -1 for none
    int64_t index;
    bool reported;
  } cases[] = {{-1, 2 * kLinesPerChunk, true},
               {kLinesPerChunk + 7, kLinesPerChunk + 7, false},
               {n - 1, 2 * kLinesPerChunk, true}};
  for (const int threads : {1, 8}) {
    omp_set_num_threads(threads);
    for (const auto& c : cases) {
      TempDir dir;
      LogsIn logs(dir.path());
      const LineFailure failure = first_failure(n, [&](int64_t i, std::string& problem) {
        if (i == thrown_at) throw std::bad_alloc();
        if (i != c.bad_line) return true;
        problem = "bad";
        return false;
      });
      EXPECT_EQ(failure.index, c.index) << threads;
      EXPECT_EQ(failure.reported, c.reported) << threads;
      EXPECT_EQ(logs.error_log(), c.reported ? " can not allocate memory(line check).\n" : "") << threads;
    }
  }
}

}  // namespace

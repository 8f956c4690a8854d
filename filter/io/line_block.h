// Lines read many at a time, for text readers that parse them on all
// threads.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "io/allocation.h"
#include "io/line_reader.h"
#include "io/log_texts.h"

namespace morv {

// Lines are handed to the threads in chunks of this many: small enough that
// a thread held up by another job does not hold up the rest, large enough
// that handing them out costs nothing. Fewer lines are parsed on one thread.
const int64_t kLinesPerChunk = 2048;

// The lines ahead of a LineReader, each as next_line_start hands it out:
// its first piece of at most 511 characters. Only text goes into a block:
// a line that holds a NUL byte or is longer than kMaxLineBytes ends it, and
// the block after is that line alone, read by the LineReader itself, which
// reports it at the line and the moment it would have reported it. So a
// reader sees the same lines and the same failures as with next_line_start.
class LineBlock {
 public:
  // Whether a line counts for the reader; the others are passed over.
  // Called on all threads.
  using Filter = bool (*)(const char* line, size_t length);
  // The first block holds about `first_bytes` of text, each later one four
  // times as much as the one before, up to `most_bytes`: a reader that
  // needs a few lines looks at little more, one that needs many soon gets
  // large blocks.
  // A block keeps at most kMostLines lines, so that short lines cannot make
  // its index many times larger than its text (counting keeps no index).
  static constexpr size_t kFirstBytes = size_t{16} << 10;
  static constexpr size_t kMostBytes = size_t{32} << 20;
  static constexpr size_t kMostLines = size_t{1} << 20;

  explicit LineBlock(size_t first_bytes = kFirstBytes, size_t most_bytes = kMostBytes);

  // The next block, of the lines that `keep` accepts (all when it is null).
  // False at the end of the file or of the text.
  bool read(LineReader& lines, Filter keep);
  // The number of lines that `keep` accepts from here to the end of the
  // file or of the text, where `lines` is left.
  int64_t count_to_end(LineReader& lines, Filter keep);

  size_t size() const { return size_; }
  const char* line(size_t i) const { return base_ + kept_[i].offset; }
  size_t length(size_t i) const {
    return std::min<size_t>(kept_[i].length, LineReader::kCapacity - 1);
  }
  int64_t line_number(size_t i) const { return kept_[i].number; }

  // Moves `lines` past the first `count` lines of the block: past every
  // line the block looked at when `count` is size(). A reader takes at
  // least one line of a block that has any (the line that the LineReader
  // read itself is read).
  void consume(LineReader& lines, size_t count) const;

 private:
  struct Kept {
    uint32_t offset;  // from base_
    uint32_t length;  // of the whole line with its line feed
    int64_t number;
  };
  // The lines of one share of the text.
  struct Lines {
    size_t end = 0;         // where its lines of text end
    int64_t count = 0;      // lines of text, up to the first that is not
    size_t kept = 0;        // of them, the lines kept
    bool stopped = false;   // at a line that is not text
  };
  struct Chunk {
    size_t begin = 0;
    Lines lines;
    int64_t first_line = 0;  // lines of text in the chunks before
    size_t first_kept = 0;
  };
  // The next text ahead of `lines` into the block; false at the end.
  bool next_text(LineReader& lines);
  // Finds the lines of the block's text; writes the index of the kept ones
  // when `index` is true.
  void scan(Filter keep, bool index);
  // The first line of the text when it is not text, as the LineReader
  // hands it out; false when that fails.
  bool read_by_reader(LineReader& lines, Filter keep);
  void count_chunk(int64_t c, Filter keep);
  // After counting: where the block ends, and how many lines it keeps.
  void close_count(size_t most_kept);
  // The lines from `begin` to `end`, up to the first that is not text or
  // the `most_kept`-th kept one; the kept ones are written from `out` on
  // when it is not null, numbered from `first_number`, and must have been
  // counted by a call without `out`.
  static Lines walk(const char* text, size_t begin, size_t end, Filter keep, size_t most_kept, Kept* out,
                    int64_t first_number);

  size_t bytes_;
  size_t most_bytes_;
  const char* base_ = nullptr;
  size_t text_size_ = 0;
  std::unique_ptr<Kept[]> kept_;
  size_t capacity_ = 0;
  size_t size_ = 0;
  std::vector<Chunk> chunks_;
  int64_t used_ = 0;      // chunks up to the end of the block
  bool clipped_ = false;  // the block ends at its kMostLines-th kept line
  int64_t first_number_ = 0;
  size_t looked_bytes_ = 0;  // the lines of text looked at
  int64_t looked_lines_ = 0;
  bool from_reader_ = false;  // one line read by the LineReader itself
};

// The threads for a loop over `chunks` chunks: no more than there are
// chunks, so that none wakes only to wait.
inline int threads_for(int64_t chunks) {
  return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(chunks, omp_get_max_threads())));
}

// Runs fn(c, begin, end) for every chunk c of [0, n), lines begin to end,
// on all threads (on one when there is one chunk).
template <class Fn>
void for_each_chunk(int64_t n, Fn fn) {
  const int64_t chunks = (n + kLinesPerChunk - 1) / kLinesPerChunk;
#pragma omp parallel for schedule(dynamic) num_threads(threads_for(chunks)) if (chunks > 1)
  for (int64_t c = 0; c < chunks; ++c) fn(c, c * kLinesPerChunk, std::min(n, (c + 1) * kLinesPerChunk));
}

// The first failure among lines [0, n): `check_chunk(c, begin, end,
// problem)` checks the lines of chunk c in order and returns the first that
// fails, with its message in `problem`, or `end`. Every line before the
// first failure is checked, so the result is the one of checking them in
// order, whatever the thread count. A check that runs out of memory (for
// its message) fails its chunk; when that is the first failure, the
// allocation line is written and the failure is `reported`.
struct LineFailure {
  int64_t index;  // n when nothing failed
  std::string problem;
  bool reported = false;  // its line is in the error log already
};

template <class CheckChunk>
LineFailure first_failure_in_chunks(int64_t n, CheckChunk check_chunk) {
  std::vector<LineFailure> found(static_cast<size_t>((n + kLinesPerChunk - 1) / kLinesPerChunk), LineFailure{n, {}});
  for_each_chunk(n, [&](int64_t c, int64_t begin, int64_t end) {
    try {
      const int64_t failed = check_chunk(c, begin, end, found[c].problem);
      if (failed < end) found[c].index = failed;
    } catch (const std::exception&) {  // no exception may leave the parallel loop
      found[c].index = begin;
      found[c].reported = true;
    }
  });
  for (LineFailure& failure : found) {
    if (failure.index >= n) continue;
    if (failure.reported) report_allocation_failure(kLineCheckAllocation);
    return std::move(failure);
  }
  return LineFailure{n, {}};
}

// The same for a check of one line at a time, `check(i, problem)`.
template <class Check>
LineFailure first_failure(int64_t n, Check check) {
  return first_failure_in_chunks(n, [&](int64_t, int64_t begin, int64_t end, std::string& problem) {
    for (int64_t i = begin; i < end; ++i) {
      if (!check(i, problem)) return i;
    }
    return end;
  });
}

}  // namespace morv

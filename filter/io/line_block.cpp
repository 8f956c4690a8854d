#include "io/line_block.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>

#include "io/allocation.h"
#include "io/log_texts.h"

namespace morv {

namespace {
// The text of a block is scanned in chunks of about this many bytes.
const size_t kChunkBytes = size_t{1} << 20;
}  // namespace

LineBlock::LineBlock(size_t first_bytes, size_t most_bytes)
    : bytes_(std::min(first_bytes, most_bytes)), most_bytes_(most_bytes) {
  // Offsets within a block are 32-bit; a block holds more than its bytes
  // only when its one line is longer.
  assert(first_bytes > 0 && most_bytes < (size_t{1} << 31));
}

bool LineBlock::next_text(LineReader& lines) {
  size_ = 0;
  from_reader_ = false;
  looked_bytes_ = 0;
  looked_lines_ = 0;
  std::string_view text;
  try {
    text = lines.text_ahead(bytes_);
    // Room for every line kept, and for the one line the LineReader reads.
    const size_t room = std::min(text.size(), kMostLines) + 1;
    if (capacity_ < room) {
      kept_.reset();
      kept_.reset(new Kept[room]);
      capacity_ = room;
    }
  } catch (const std::bad_alloc&) {
    capacity_ = 0;
    report_allocation_failure(kTextLinesAllocation);
    lines.stop();
    return false;
  }
  if (text.empty()) return false;
  bytes_ = std::min(4 * bytes_, most_bytes_);
  base_ = text.data();
  text_size_ = text.size();
  first_number_ = lines.line_number() + 1;
  return true;
}

bool LineBlock::read_by_reader(LineReader& lines, Filter keep) {
  const char* line = next_line_start(lines);
  if (line == nullptr) return false;
  from_reader_ = true;
  base_ = line;
  if (keep == nullptr || keep(line, lines.length())) {
    kept_[0] = Kept{0, static_cast<uint32_t>(lines.length()), lines.line_number()};
    size_ = 1;
  }
  return true;
}

bool LineBlock::read(LineReader& lines, Filter keep) {
  if (!next_text(lines)) return false;
  scan(keep, true);
  // A first line that is not text: the LineReader hands out what it hands
  // out of it, and fails where it fails.
  return looked_lines_ > 0 || read_by_reader(lines, keep);
}

int64_t LineBlock::count_to_end(LineReader& lines, Filter keep) {
  int64_t count = 0;
  while (next_text(lines)) {
    scan(keep, false);
    if (looked_lines_ == 0 && !read_by_reader(lines, keep)) break;
    count += static_cast<int64_t>(size_);
    consume(lines, size_);
  }
  return count;
}

void LineBlock::consume(LineReader& lines, size_t count) const {
  assert(count <= size_ && (count > 0 || size_ == 0));
  if (from_reader_) return;  // the LineReader has read it
  if (count == size_) {
    lines.pass_over(looked_bytes_, looked_lines_);
    return;
  }
  const Kept& last = kept_[count - 1];
  lines.pass_over(last.offset + last.length, last.number - first_number_ + 1);
}

LineBlock::Lines LineBlock::walk(const char* text, size_t begin, size_t end, Filter keep, size_t most_kept,
                                 Kept* out, int64_t first_number) {
  // The lines written were counted first: only counting looks for NUL bytes.
  const void* nul = out == nullptr ? std::memchr(text + begin, '\0', end - begin) : nullptr;
  const size_t first_nul = nul != nullptr ? static_cast<const char*>(nul) - text : end;
  Lines lines;
  size_t at = begin;
  while (at < end && lines.kept < most_kept) {
    const void* feed = std::memchr(text + at, '\n', end - at);
    const size_t line_end = feed != nullptr ? static_cast<const char*>(feed) - text + 1 : end;
    const size_t length = line_end - at;
    if (first_nul < line_end || length > LineReader::kMaxLineBytes) {
      lines.stopped = true;
      break;
    }
    if (keep == nullptr || keep(text + at, std::min(length, LineReader::kCapacity - 1))) {
      if (out != nullptr)
        out[lines.kept] = Kept{static_cast<uint32_t>(at), static_cast<uint32_t>(length), first_number + lines.count};
      ++lines.kept;
    }
    ++lines.count;
    at = line_end;
  }
  lines.end = at;
  return lines;
}

void LineBlock::count_chunk(int64_t c, Filter keep) {
  // Chunk c holds the lines that start in its share of the bytes.
  auto line_start_from = [this](size_t at) {
    if (at == 0 || at >= text_size_) return std::min(at, text_size_);
    const void* feed = std::memchr(base_ + at - 1, '\n', text_size_ - at + 1);
    return feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - base_) + 1 : text_size_;
  };
  Chunk& chunk = chunks_[c];
  chunk.begin = line_start_from(static_cast<size_t>(c) * kChunkBytes);
  chunk.lines = walk(base_, chunk.begin, line_start_from(static_cast<size_t>(c + 1) * kChunkBytes), keep,
                     SIZE_MAX, nullptr, 0);
}

void LineBlock::close_count(size_t most_kept) {
  // The block ends at the first line that is not text, or at its
  // `most_kept`-th kept line.
  used_ = 0;
  clipped_ = false;
  size_t kept = 0;
  const int64_t count = static_cast<int64_t>(chunks_.size());
  while (used_ < count) {
    Chunk& chunk = chunks_[used_++];
    chunk.first_line = looked_lines_;
    chunk.first_kept = kept;
    clipped_ = chunk.lines.kept > most_kept - kept;
    if (clipped_) chunk.lines.kept = most_kept - kept;
    kept += chunk.lines.kept;
    looked_lines_ += chunk.lines.count;
    looked_bytes_ = chunk.lines.end;
    if (chunk.lines.stopped || kept == most_kept) break;
  }
  size_ = kept;
}

void LineBlock::scan(Filter keep, bool index) {
  const int64_t count = static_cast<int64_t>((text_size_ + kChunkBytes - 1) / kChunkBytes);
  chunks_.assign(static_cast<size_t>(count), Chunk());
  if (!index) {  // no index, so no bound on the lines kept
#pragma omp parallel for schedule(dynamic) num_threads(threads_for(count)) if (count > 1)
    for (int64_t c = 0; c < count; ++c) count_chunk(c, keep);
    close_count(SIZE_MAX);
    return;
  }
  Lines last;
#pragma omp parallel num_threads(threads_for(count)) if (count > 1)
  {
#pragma omp for schedule(dynamic)
    for (int64_t c = 0; c < count; ++c) count_chunk(c, keep);
#pragma omp single
    close_count(kMostLines);
#pragma omp for schedule(dynamic)
    for (int64_t c = 0; c < used_; ++c) {
      const Chunk& chunk = chunks_[c];
      const Lines written = walk(base_, chunk.begin, chunk.lines.end, keep, chunk.lines.kept,
                                 kept_.get() + chunk.first_kept, first_number_ + chunk.first_line);
      if (c == used_ - 1) last = written;
    }
  }
  if (clipped_) {  // the block ends after the last line kept
    looked_bytes_ = last.end;
    looked_lines_ = chunks_[used_ - 1].first_line + last.count;
  }
}

}  // namespace morv

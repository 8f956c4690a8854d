/*
 * Draws a progress line on standard error and prints a closing summary on standard output. The
 * text of the current step is kept, so each sub-volume count is appended to it afresh and replaces
 * the one before. Finished passes add to the totals that the summary reports, with the time since
 * construction.
 */
#include "run/progress.h"

#include <unistd.h>

#include <cstdio>

#include "run/log_texts.h"

namespace morv {

Progress::Progress(bool quiet)
    : quiet_(quiet),
      terminal_(!quiet && isatty(STDERR_FILENO) != 0),
      start_(std::chrono::steady_clock::now()),
      last_draw_(start_) {}

void Progress::draw(const std::string& text) {
  if (!terminal_) return;
  // \r and an erase to the line end redraw the line in place.
  std::fprintf(stderr, "\r%s\033[K", text.c_str());
  std::fflush(stderr);
  drawn_ = true;
  last_draw_ = std::chrono::steady_clock::now();
}

void Progress::step(const std::string& prefix, int64_t step, int64_t first, int64_t last) {
  char text[256];
  // The position counts from 1 within the range: step 7 of 5 to 9 passes 7, 3 and 5. A long prefix
  // is cut to fit the buffer.
  std::snprintf(text, sizeof text, kProgressStepText, prefix.empty() ? kProgressUnnamedPrefix : prefix.c_str(),
                static_cast<long long>(step), static_cast<long long>(step - first + 1),
                static_cast<long long>(last - first + 1));
  step_text_ = text;
  draw(step_text_);
}

void Progress::subvolumes(int64_t done, int64_t total) {
  // A long step shows its sub-volumes, a few times a second at most.
  if (!terminal_ || std::chrono::steady_clock::now() - last_draw_ < std::chrono::milliseconds(200)) return;
  char text[64];
  std::snprintf(text, sizeof text, kProgressSubvolumeText, static_cast<long long>(done),
                static_cast<long long>(total));
  draw(step_text_ + text);
}

void Progress::index_file(const std::string& path, int64_t steps, int64_t subvolumes) {
  index_files_.push_back(path);
  // Steps are replaced but sub-volumes add up: two passes of 10 steps and 4 sub-volumes each give
  // 10 and 8.
  steps_ = steps;
  subvolumes_ += subvolumes;
}

namespace {

// "1 step", "2 steps".
std::string count_of(int64_t count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

void Progress::summary(const WrittenTotals& written) {
  // Only a draw on a terminal sets drawn_, so redirected standard error gets no escape codes.
  if (drawn_) std::fputs("\r\033[K", stderr);
  drawn_ = false;
  if (quiet_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::string files;
  for (const std::string& path : index_files_) files += (files.empty() ? "" : ", ") + path;
  std::printf(kSummaryLine, count_of(steps_, kStepCounted).c_str(),
              count_of(subvolumes_, kSubvolumeCounted).c_str(), static_cast<long long>(written.files),
              static_cast<long long>(written.bytes), seconds, files.c_str());
  std::fflush(stdout);
}

}  // namespace morv

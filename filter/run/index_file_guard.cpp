#include "run/index_file_guard.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The path the signal handler removes: a fixed buffer, since a handler may
// only call async-signal-safe functions.
char guarded_path[PATH_MAX + 1];
volatile sig_atomic_t guarding = 0;

extern "C" void remove_and_stop(int signal_number) {
  if (guarding) unlink(guarded_path);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A reader that cannot go on ends the process with exit(), which runs no
// destructor.
extern "C" void remove_at_exit() {
  if (guarding) unlink(guarded_path);
}

}  // namespace

IndexFileGuard::IndexFileGuard(std::string part_path) : part_path_(std::move(part_path)) {
  if (part_path_.size() > PATH_MAX) return;
  static const bool at_exit = std::atexit(remove_at_exit) == 0;
  (void)at_exit;
  std::memcpy(guarded_path, part_path_.c_str(), part_path_.size() + 1);
  guarding = 1;
  for (int signal_number : kStopSignals) ::signal(signal_number, remove_and_stop);
}

IndexFileGuard::~IndexFileGuard() {
  guarding = 0;
  for (int signal_number : kStopSignals) ::signal(signal_number, SIG_DFL);
  if (!released_) unlink(part_path_.c_str());
}

void IndexFileGuard::release() { released_ = true; }

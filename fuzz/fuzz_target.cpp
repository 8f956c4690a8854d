// A libFuzzer target: the driver named by MORV_FUZZ_TARGET on every input.
// A refusal without an error line is a finding, like a crash.
#include <cstdio>
#include <cstdlib>

#include "fuzz_drivers.h"

namespace {

const FuzzDriver& driver() {
  static const FuzzDriver* const found = find_fuzz_driver(MORV_FUZZ_TARGET);
  if (found == nullptr) {
    std::fprintf(stderr, "no fuzz driver named %s\n", MORV_FUZZ_TARGET);
    std::abort();
  }
  return *found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Some readers report progress on standard output; libFuzzer reports on
  // standard error.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::perror("/dev/null");
  driver();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (driver().run(data, size) == FuzzOutcome::kSilentRefusal) {
    std::fprintf(stderr, "fuzz_%s: a reader refused the input without an error line\n", driver().name);
    std::abort();
  }
  return 0;
}

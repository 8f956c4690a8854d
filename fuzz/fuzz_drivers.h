// The fuzz drivers: each writes a fuzz input out as the files of one
// format and runs the real reader on them, the way the filter runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FuzzOutcome {
  kAccepted,        // every call succeeded
  kRefused,         // a call failed after an error line
  kSilentRefusal,   // a call failed without a line in the error log: a finding
};

struct FuzzDriver {
  const char* name;  // the target's name: fuzz_<name>, tests/data/fuzz/<name>/
  FuzzOutcome (*run)(const uint8_t* data, size_t size);
};

// Every driver, one per parser.
const std::vector<FuzzDriver>& fuzz_drivers();
// The driver of that name, or null.
const FuzzDriver* find_fuzz_driver(const std::string& name);

// The frame of a test that runs a reader, or another stage of a pass, in
// this process: a fresh folder, the logs written into it, and the records
// the stage works on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "ucd_pass.h"

using namespace morv;

template <class Records>
class ReaderTest : public ::testing::Test {
 protected:
  // dir/name, and the file written there.
  std::string in_dir(const std::string& name) const { return dir_ / name; }
  void write(const std::string& name, const std::string& bytes) { write_file(in_dir(name), bytes); }

  std::string error_log() const { return logs_.error_log(); }
  std::string run_log() const { return logs_.run_log(); }
  // What the error log gained after its first `before` bytes.
  std::string error_log_since(size_t before) const { return error_log().substr(before); }
  // The error log with the folder written as DIR, for messages pinned whole.
  std::string error_log_with_dir() const {
    std::string log = error_log();
    for (size_t at; (at = log.find(dir_.path())) != std::string::npos;)
      log.replace(at, dir_.path().size(), "DIR");
    return log;
  }

  TempDir dir_;
  LogsIn logs_{dir_.path()};
  Records ctx;
};

// A pass over the AVS UCD binary data set dir/case<step>.bin.
class UcdReaderTest : public ReaderTest<UcdPass> {
 protected:
  UcdReaderTest() { new_pass(); }
  // Records and reader of a new pass over the same files.
  void new_pass() { ctx = ucd_pass_in(dir_.path()); }
  std::string step_file(int step) const { return ucd_step_file(dir_.path(), step); }
};

// Every input in tests/data/fuzz/<target>/ (inputs the fuzz targets once
// failed on) through its fuzz driver: the reader refuses or accepts it with
// a clean stop, never a crash, a sanitizer report or a silent refusal.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "fuzz_drivers.h"
#include "test_support.h"

namespace {

struct ReplayCase {
  std::string target;
  std::string file;
};

std::vector<ReplayCase> replay_cases() {
  std::vector<ReplayCase> cases;
  for (const FuzzDriver& driver : fuzz_drivers()) {
    const std::string dir = std::string(MORV_TEST_DATA) + "/fuzz/" + driver.name;
    for (const std::string& name : list_dir(dir)) cases.push_back({driver.name, dir + "/" + name});
  }
  return cases;
}

void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.file; }

class FuzzReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(FuzzReplay, StopsCleanlyWithAnErrorLine) {
  const FuzzDriver* driver = find_fuzz_driver(GetParam().target);
  ASSERT_NE(driver, nullptr);
  const std::string bytes = read_file(GetParam().file);
  const FuzzOutcome outcome = driver->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_NE(outcome, FuzzOutcome::kSilentRefusal);
}

INSTANTIATE_TEST_SUITE_P(Findings, FuzzReplay, ::testing::ValuesIn(replay_cases()),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) {
                           std::string name = info.param.target + "_" +
                                              info.param.file.substr(info.param.file.rfind('/') + 1);
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace

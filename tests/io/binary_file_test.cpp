// A large record read in pieces on all threads: the bytes of a whole read,
// the stream moved on past them, and a file that ends first reported as
// any short read is.
#include "io/binary_file.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Bytes that differ from piece to piece and within each.
std::string patterned(size_t bytes) {
  std::string text(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) text[i] = static_cast<char>((i * 7 + i / 4093) & 0xff);
  return text;
}

TEST(BinaryReader, ARecordReadOnAllThreadsIsTheRecordAndTheStreamGoesOnAfterIt) {
  TempDir dir;
  LogsIn logs(dir.path());
  // A record of 9.5 pieces after an odd header, and a tail.
  const size_t header = 13;
  const size_t record = (size_t{19} << 20) / 2 + 5;
  const std::string bytes = patterned(header + record + 6);
  write_file(dir / "record.bin", bytes);
  for (int threads : {1, 7}) {
    omp_set_num_threads(threads);
    BinaryReader in;
    ASSERT_TRUE(in.open(dir / "record.bin"));
    std::vector<char> head(header);
    ASSERT_TRUE(in.read(head.data(), header, "the header"));
    std::vector<char> data(record);
    ASSERT_TRUE(in.read_on_all_threads(data.data(), record, "the record"));
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes.substr(header, record)) << threads;
    EXPECT_EQ(in.tell(), static_cast<int64_t>(header + record));
    char tail[6];
    ASSERT_TRUE(in.read(tail, sizeof tail, "the tail"));
    EXPECT_EQ(std::string(tail, sizeof tail), bytes.substr(header + record));
  }
  EXPECT_EQ(logs.error_log(), "");
}

TEST(BinaryReader, ARecordPastTheEndOfTheFileIsAShortRead) {
  TempDir dir;
  LogsIn logs(dir.path());
  const std::string bytes = patterned(size_t{8} << 20);
  write_file(dir / "short.bin", bytes);
  BinaryReader in;
  ASSERT_TRUE(in.open(dir / "short.bin"));
  std::vector<char> data(bytes.size() + 1);
  EXPECT_FALSE(in.read_on_all_threads(data.data(), data.size(), "the record"));
  EXPECT_EQ(logs.error_log(), " can not read " + (dir / "short.bin") + ": the file ends before the record.\n");
}

}  // namespace

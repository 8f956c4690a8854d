// A large record read in pieces on all threads, into place or through the
// threads' buffers: the bytes of a whole read, the stream moved on past
// them, and a file that ends first reported as any short read is.
#include "io/binary_file.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "test_support.h"

using namespace morv;

namespace {

// Bytes that differ from piece to piece and within each.
std::string patterned(size_t bytes) {
  std::string text(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) text[i] = static_cast<char>((i * 7 + i / 4093) & 0xff);
  return text;
}

// How a record is read: into place, or through pieces of an odd size
// (0: into place) that are copied to their place as they come.
bool read_record(BinaryReader& in, size_t piece, std::vector<char>& data) {
  if (piece == 0) return in.read_on_all_threads(data.data(), data.size(), "the record");
  return in.read_pieces_on_all_threads(data.size(), piece, "the record",
                                       [&](size_t first, const char* bytes, size_t n) {
                                         std::copy(bytes, bytes + n, data.begin() + static_cast<ptrdiff_t>(first));
                                       });
}

const size_t kPieceSizes[] = {0, 100003, 3 << 20};

TEST(BinaryReader, ARecordReadOnAllThreadsIsTheRecordAndTheStreamGoesOnAfterIt) {
  TempDir dir;
  LogsIn logs(dir.path());
  // A record of 9.5 pieces of a megabyte after an odd header, and a tail;
  // pieces of 3 MB are read on one thread.
  const size_t header = 13;
  const size_t record = (size_t{19} << 20) / 2 + 5;
  const std::string bytes = patterned(header + record + 6);
  write_file(dir / "record.bin", bytes);
  for (size_t piece : kPieceSizes) {
    for (int threads : {1, 7}) {
      omp_set_num_threads(threads);
      BinaryReader in;
      ASSERT_TRUE(in.open(dir / "record.bin"));
      std::vector<char> head(header);
      ASSERT_TRUE(in.read(head.data(), header, "the header"));
      std::vector<char> data(record);
      ASSERT_TRUE(read_record(in, piece, data));
      EXPECT_EQ(std::string(data.begin(), data.end()), bytes.substr(header, record)) << piece << " " << threads;
      EXPECT_EQ(in.tell(), static_cast<int64_t>(header + record));
      char tail[6];
      ASSERT_TRUE(in.read(tail, sizeof tail, "the tail"));
      EXPECT_EQ(std::string(tail, sizeof tail), bytes.substr(header + record));
    }
  }
  EXPECT_EQ(logs.error_log(), "");
}

TEST(BinaryReader, ARecordPastTheEndOfTheFileIsAShortRead) {
  TempDir dir;
  const std::string bytes = patterned(size_t{8} << 20);
  write_file(dir / "short.bin", bytes);
  for (size_t piece : kPieceSizes) {
    TempDir log_dir;
    LogsIn logs(log_dir.path());
    BinaryReader in;
    ASSERT_TRUE(in.open(dir / "short.bin"));
    std::vector<char> data(bytes.size() + 1);
    EXPECT_FALSE(read_record(in, piece, data));
    EXPECT_EQ(logs.error_log(), " can not read " + (dir / "short.bin") + ": the file ends before the record.\n")
        << piece;
  }
}

}  // namespace

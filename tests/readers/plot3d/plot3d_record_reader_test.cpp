/*
 * Tests reading PLOT3D records, single elements, buffers and variable sets from small files the
 * tests write byte by byte. The record tests build their input with bytes_of and count_bytes, open
 * it through the fixture, and then follow the framing order: open_fblock, read_tuple or
 * read_buffer, close_fblock. A failure is a false return plus a text in error_log, whereas a text
 * word that stops a buffer still returns true and only warns in run_log. The variable set tests
 * cover storage as float or double, interleaving into float tuples, and the minimum and maximum of
 * a variable.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "plot3d_test.h"
#include "readers/plot3d/plot3d_record_reader.h"
#include "readers/plot3d/plot3d_variable_set.h"

using namespace morv;

namespace {

// Copies each value in memory order, so the default gives little-endian bytes on a little-endian
// host. With big_endian each element is reversed on its own and the order of elements stays: the
// uint32_t 8 turns from 08 00 00 00 into 00 00 00 08.
template <class T>
std::string bytes_of(const std::vector<T>& values, bool big_endian = false) {
  std::string out;
  for (const T& value : values) {
    std::string one(sizeof value, '\0');
    std::memcpy(&one[0], &value, sizeof value);
    if (big_endian) std::reverse(one.begin(), one.end());
    out += one;
  }
  return out;
}

// The four-byte count that frames a record on both sides, in host byte order. Big-endian tests
// build theirs with bytes_of instead.
std::string count_bytes(uint32_t count) { return bytes_of(std::vector<uint32_t>{count}); }

// gtest builds a new fixture object for each test, so the position and the open record held in in_
// do not carry over from one test to the next.
class RecordReaderTest : public Plot3dTest {
 protected:
  // Opens `bytes` written as `name` with the encoding.
  void open(const std::string& bytes, bool binary = true, bool usebytecount = true, bool big_endian = false) {
    write("data", bytes);
    Plot3dFileConfig c;
    c.readmode = binary ? 1 : 0;
    c.usebytecount = usebytecount;
    c.endian = big_endian ? 1 : 0;
    // A failed ASSERT leaves only this helper. The test is marked as failed, but its body goes on
    // running.
    ASSERT_TRUE(open_record_file(in_, c, dir_ / "data"));
  }
  Plot3dRecordReader in_;
};

TEST_F(RecordReaderTest, AByteCountOfNinetySixForOneHundredBytesStopsTheReadBeforeReading) {
  const std::vector<int32_t> values(25, 7);
  open(count_bytes(96) + bytes_of(values) + count_bytes(96));
  // The caller wants 100 bytes, so the record would end at 4 + 100 = 104, while the leading count
  // puts the end at 4 + 96 = 100. Those are the two numbers in the message.
  EXPECT_FALSE(open_fblock(in_, 100));
  EXPECT_EQ(error_log().substr(0, error_log().find("\n") + 1),
            " ##ERROR: !! FBLOCK: SIZE INCORRECT !!( End at 104, but expected:100)\n");
  EXPECT_NE(error_log().find(" ##!! Error: Incorrect FBLOCK size, verify _mode_usebytecount settings. !!## | "
                             "Aborting at line "),
            std::string::npos);
  EXPECT_NE(error_log().find(" in filter/filter_io_plot3d/filter_io_file_reader.\n"), std::string::npos);
}

TEST_F(RecordReaderTest, ARecordReadPastItsEndFailsTheClosingCheck) {
  std::vector<int32_t> values(25, 7);
  open(count_bytes(96) + bytes_of(values) + count_bytes(96));
  // The size agrees with the leading count here, so opening succeeds. The 25 integers then take
  // 100 bytes, four more than the record has, and only close_fblock can notice that position 104
  // is not 100.
  EXPECT_TRUE(open_fblock(in_, 96));
  ASSERT_TRUE(read_buffer(in_, values.data(), 25));
  EXPECT_FALSE(close_fblock(in_));
  EXPECT_EQ(error_log().substr(0, error_log().find("\n") + 1),
            " ##ERROR: !! FBLOCK: SIZE INCORRECT !!( End at 104, but expected:100)\n");
}

TEST_F(RecordReaderTest, OnlyThePositionOfTheTrailingCountIsChecked) {
  std::vector<int32_t> values(3);
  // The trailing 99 contradicts the leading 12, yet closing succeeds because the data ends at byte
  // 16, where the leading count said it would.
  open(count_bytes(12) + bytes_of(std::vector<int32_t>{1, 2, 3}) + count_bytes(99));
  EXPECT_TRUE(open_fblock(in_, 12));
  ASSERT_TRUE(read_buffer(in_, values.data(), 3));
  ASSERT_TRUE(close_fblock(in_));
  // Zero means that no record is open, which is what lets the next open_fblock go ahead.
  EXPECT_EQ(in_.fblock_end, 0);
  EXPECT_EQ(values, std::vector<int32_t>({1, 2, 3}));
  EXPECT_EQ(error_log(), "");
}

TEST_F(RecordReaderTest, ARecordOpenedTwiceStopsTheRead) {
  // The bytes after the first count also hold a 4, so a second open would pass the size check.
  // Only the record still being open can make it fail.
  open(count_bytes(4) + count_bytes(4) + count_bytes(4) + count_bytes(4));
  ASSERT_TRUE(open_fblock(in_, 4));
  EXPECT_FALSE(open_fblock(in_, 4));
  EXPECT_EQ(error_log(), " ##ERROR:!! FBLOCK ALREADY OPEN!!!\n");
}

TEST_F(RecordReaderTest, WithoutByteCountsTheSameBytesAreReadUnframed) {
  // With byte counts off, open_fblock and close_fblock consume nothing, so the leading 8 arrives
  // as the first value and 5 as the second. The 6 and the trailing count stay unread, and closing
  // does not object.
  open(count_bytes(8) + bytes_of(std::vector<int32_t>{5, 6}) + count_bytes(8), true, false);
  EXPECT_TRUE(open_fblock(in_, 8));
  std::vector<int32_t> values(2);
  ASSERT_TRUE(read_buffer(in_, values.data(), 2));
  ASSERT_TRUE(close_fblock(in_));
  EXPECT_EQ(values, std::vector<int32_t>({8, 5}));
  EXPECT_EQ(error_log(), "");
}

TEST_F(RecordReaderTest, BigEndianDoublesEqualTheirLittleEndianTwin) {
  // The values are chosen to expose a missed or partial swap; denorm_min, for instance, has only
  // its lowest bit set.
  const std::vector<double> values = {0.1, -2.5e300, 3.0, std::numeric_limits<double>::denorm_min()};
  std::vector<double> little(4), big(4);
  double first_big = 0, first_little = 0;
  open(bytes_of(values, false) + bytes_of(values, false));
  // One element goes through read_tuple and the next three through read_buffer, so both paths have
  // to swap. The last slot of little and big stays 0 in both vectors.
  ASSERT_TRUE(read_tuple(in_, first_little));
  ASSERT_TRUE(read_buffer(in_, little.data(), 3));
  Plot3dRecordReader twin;
  write("big", bytes_of(values, true) + bytes_of(values, true));
  Plot3dFileConfig c;
  c.readmode = 1;
  c.endian = 1;
  ASSERT_TRUE(open_record_file(twin, c, dir_ / "big"));
  ASSERT_TRUE(read_tuple(twin, first_big));
  ASSERT_TRUE(read_buffer(twin, big.data(), 3));
  EXPECT_EQ(first_big, first_little);
  EXPECT_EQ(big, little);
  EXPECT_EQ(first_little, 0.1);
}

TEST_F(RecordReaderTest, BigEndianByteCountsAreSwapped) {
  // Unswapped, the big-endian count 8 would read as 134217728 on a little-endian host, and
  // open_fblock would refuse the size 8.
  open(bytes_of(std::vector<uint32_t>{8}, true) + bytes_of(std::vector<float>{1.5f, -2.0f}, true) +
           bytes_of(std::vector<uint32_t>{8}, true),
       true, true, true);
  std::vector<float> values(2);
  EXPECT_TRUE(open_fblock(in_, 8));
  ASSERT_TRUE(read_buffer(in_, values.data(), 2));
  ASSERT_TRUE(close_fblock(in_));
  EXPECT_EQ(values, std::vector<float>({1.5f, -2.0f}));
}

TEST_F(RecordReaderTest, AShortBinaryBufferIsAnError) {
  open(bytes_of(std::vector<double>{1, 2, 3}));
  std::vector<double> values(10);
  EXPECT_FALSE(read_buffer(in_, values.data(), 10));
  EXPECT_EQ(error_log(),
            " ##ERROR: filter_io_readBuffer - Expected 10 objects of size 8, but was only able to read 3 \n");
}

TEST_F(RecordReaderTest, AShortBinaryElementIsAnError) {
  // Two bytes are not enough for a four-byte integer, and the message counts whole objects, hence
  // 0.
  open("ab");
  int32_t value = 0;
  EXPECT_FALSE(read_tuple(in_, value));
  EXPECT_EQ(error_log(), " ##ERROR: readTuple - Expected 1 object of size 4, but was only able to read 0 \n");
}

TEST_F(RecordReaderTest, ATextWordAtIndexSevenOfTenStopsTheBufferWithAWarning) {
  open("1 2 3 4 5 6 7 x 9 10\n", false);
  std::vector<int32_t> values(10, -1);
  EXPECT_TRUE(read_buffer(in_, values.data(), 10));
  // The seven numbers before the x are kept and the slots from index 7 on are not touched, so they
  // still hold the -1 they were filled with.
  EXPECT_EQ(values, std::vector<int32_t>({1, 2, 3, 4, 5, 6, 7, -1, -1, -1}));
  EXPECT_EQ(run_log(), " ##WARN: break at index 7 in filter_io_readBuffer_ASCII\n");
  EXPECT_EQ(error_log(), "");
}

TEST_F(RecordReaderTest, ATextFileThatEndsEarlyIsAnError) {
  open("1.5 2.5\n3.5\n", false);
  std::vector<double> values(5);
  // Running out of text is an error, unlike an unreadable word, which only stops the buffer with a
  // warning.
  EXPECT_FALSE(read_buffer(in_, values.data(), 5));
  EXPECT_EQ(error_log(), " ##ERROR: filter_io_readBuffer_ASCII - Expected 5 objects, but the file ends after 3 \n");
}

TEST_F(RecordReaderTest, TextElementsThatDoNotConvert) {
  open("abc", false);
  float value = 0;
  EXPECT_FALSE(read_tuple(in_, value));
  EXPECT_EQ(error_log(), " ##ERROR: readTuple - Expected 1 object of type %f, but was only able to read 0 \n");
  Plot3dRecordReader empty;
  // A file with only white space reports -1, as scanf returns EOF when input ends before a
  // conversion, while the unconvertible word above reports 0.
  write("empty", " \n");
  ASSERT_TRUE(open_record_file(empty, Plot3dFileConfig(), dir_ / "empty"));
  double number = 0;
  EXPECT_FALSE(read_tuple(empty, number));
  EXPECT_NE(error_log().find(" ##ERROR: readTuple - Expected 1 object of type %lf, but was only able to read -1 \n"),
            std::string::npos);
}

TEST_F(RecordReaderTest, TextNumbersLikeScanf) {
  // The input mixes a plus sign, a tab and a CRLF line end. The third number is one above the
  // largest int32_t, and the last one runs straight into a letter.
  open("  +12\t-7\r\n2147483648 1.5e3x", false);
  int32_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(read_tuple(in_, a));
  ASSERT_TRUE(read_tuple(in_, b));
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -7);
  EXPECT_FALSE(read_tuple(in_, c));  // beyond int32: the word stays unread
  double d = 0;
  // The rejected word is still there for a wider type, so a failed conversion must not move the
  // position.
  ASSERT_TRUE(read_tuple(in_, d));
  EXPECT_EQ(d, 2147483648.0);
  ASSERT_TRUE(read_tuple(in_, d));
  EXPECT_EQ(d, 1500.0);
  EXPECT_FALSE(read_tuple(in_, d));  // "x" stays unread
}

TEST_F(RecordReaderTest, TextNumbersAcrossTheReadAheadBlocks) {
  std::string text;
  const int kCount = 300000;  // more than a read-ahead block of text
  // Multiples of 0.5 print exactly with the six decimals of std::to_string, so the values can be
  // compared with ==. The mixed line ends and blanks vary the separators.
  for (int i = 0; i < kCount; ++i) text += std::to_string(i * 0.5) + (i % 7 == 0 ? "\n" : " ");
  // One word longer than a block.
  text += "1" + std::string(3 << 20, '0') + "e-3145728\n";
  open(text, false);
  std::vector<double> values(kCount + 1);
  ASSERT_TRUE(read_buffer(in_, values.data(), kCount + 1));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(values[i], i * 0.5) << i;
  EXPECT_DOUBLE_EQ(values[kCount], 1.0);
}

TEST_F(RecordReaderTest, DroppedElements) {
  open(bytes_of(std::vector<int32_t>{1, 2, 3, 4}));
  // A null destination moves past the elements without storing them: three integers are dropped
  // and the next read returns the fourth. Dropping still fails when the file has too few elements
  // left.
  ASSERT_TRUE(read_buffer<int32_t>(in_, nullptr, 3));
  int32_t last = 0;
  ASSERT_TRUE(read_tuple(in_, last));
  EXPECT_EQ(last, 4);
  EXPECT_FALSE(read_buffer<int32_t>(in_, nullptr, 1));
}

TEST_F(RecordReaderTest, SizesAndWhatTheFileHolds) {
  open(std::string(100, '\0'));
  // Ten doubles take 80 bytes, and two records add a leading and a trailing count each: 80 + 2 * 8
  // = 96.
  EXPECT_EQ(record_bytes(in_, 10, kPlot3dFloat64, 2), 96);
  // Sizes that overflow stick at the int64_t maximum instead of wrapping to a small or negative
  // number, which file_holds could otherwise accept.
  EXPECT_EQ(record_bytes(in_, std::numeric_limits<int64_t>::max() / 2, kPlot3dFloat64, 1),
            std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(file_holds(in_, 100));
  EXPECT_FALSE(file_holds(in_, 101));
  EXPECT_EQ(error_log(), " ##ERROR: DIR/data holds 100 bytes after position 0, fewer than the 101 needed \n");
  EXPECT_EQ(plot3d_product(std::numeric_limits<int64_t>::max() / 3, 4), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(plot3d_sum(std::numeric_limits<int64_t>::max(), 1), std::numeric_limits<int64_t>::max());
}

TEST_F(RecordReaderTest, TextSizesCountADigitAndASeparatorPerNumber) {
  open("1 2 3", false);
  // Each number needs at least one digit and one separator, so three need 6 bytes whatever their
  // type, and text has no byte counts to add.
  EXPECT_EQ(record_bytes(in_, 3, kPlot3dFloat64, 1), 6);
  // The file has only five bytes, but its last number needs no separator after it, so 6 is still
  // accepted.
  EXPECT_TRUE(file_holds(in_, 6));
  EXPECT_FALSE(file_holds(in_, 8));
}

TEST_F(RecordReaderTest, AFileThatCannotBeOpened) {
  Plot3dRecordReader missing;
  EXPECT_FALSE(open_record_file(missing, Plot3dFileConfig(), dir_ / "none"));
  EXPECT_EQ(error_log(), " ##filter_io_reader cannot open data file DIR/none \n");
}

TEST(SwapBytes, ReversesEachElement) {
  std::vector<uint32_t> four = {0x01020304u, 0xa0b0c0d0u};
  swap_bytes(four.data(), 4, 2);
  EXPECT_EQ(four, std::vector<uint32_t>({0x04030201u, 0xd0c0b0a0u}));
  std::vector<uint64_t> eight = {0x0102030405060708ull};
  swap_bytes(eight.data(), 8, 1);
  EXPECT_EQ(eight[0], 0x0807060504030201ull);
}

TEST(VariableSets, Float32ElementsComeBackUnchangedAndFloat64Rounded) {
  Plot3dVariableSet single, wide;
  ASSERT_TRUE(make_variable_set(single, 1, 2, kPlot3dFloat32));
  ASSERT_TRUE(make_variable_set(wide, 1, 2, kPlot3dFloat64));
  // The element arrays sit in a variant: index 0 holds floats, index 1 doubles. get returns a
  // float in both cases, so 1.0 + 1e-12 comes back as 1.0f.
  std::get<0>(single.data)[0] = 0.1f;
  std::get<0>(single.data)[1] = 3e38f;
  std::get<1>(wide.data)[0] = 0.1;
  std::get<1>(wide.data)[1] = 1.0 + 1e-12;
  EXPECT_EQ(single.type(), kPlot3dFloat32);
  EXPECT_EQ(wide.type(), kPlot3dFloat64);
  EXPECT_EQ(single.get(0, 0), 0.1f);
  EXPECT_EQ(single.get(0, 1), 3e38f);
  EXPECT_EQ(wide.get(0, 0), 0.1f);
  EXPECT_EQ(wide.get(0, 1), 1.0f);
}

// Set of `nvars` float64 variables, variable v of point p = 10 v + p.
Plot3dVariableSet numbered_set(int32_t nvars, int64_t npoints) {
  Plot3dVariableSet set;
  // EXPECT is needed here because an ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(make_variable_set(set, nvars, npoints, kPlot3dFloat64));
  for (int32_t v = 0; v < nvars; ++v) {
    for (int64_t p = 0; p < npoints; ++p) std::get<1>(set.data)[v * npoints + p] = 10.0 * v + p;
  }
  return set;
}

TEST(VariableSets, AreMadeOnceForTheSameShape) {
  Plot3dVariableSet set = numbered_set(3, 10);
  const double* array = std::get<1>(set.data).get();
  // Asking again for the same variables, points and type keeps the array and its contents: point 9
  // of variable 2 is still 10 * 2 + 9 = 29.
  ASSERT_TRUE(make_variable_set(set, 3, 10, kPlot3dFloat64));
  EXPECT_EQ(std::get<1>(set.data).get(), array);
  EXPECT_EQ(set.get(2, 9), 29.0f);
  ASSERT_TRUE(make_variable_set(set, 3, 10, kPlot3dFloat32));
  EXPECT_EQ(set.type(), kPlot3dFloat32);
  ASSERT_TRUE(make_variable_set(set, 2, 7, kPlot3dFloat32));
  EXPECT_EQ(set.nvars(), 2);
  EXPECT_EQ(set.npoints, 7);
}

TEST(VariableSets, AreReadAsOneRecord) {
  TempDir dir;
  LogsIn logs(dir.path());
  write_file(dir / "data", bytes_of(std::vector<double>{1, 2, 3, 4, 5, 6}, true));
  Plot3dFileConfig c;
  c.readmode = 1;
  c.endian = 1;
  Plot3dRecordReader in;
  ASSERT_TRUE(open_record_file(in, c, dir / "data"));
  Plot3dVariableSet set;
  ASSERT_TRUE(make_variable_set(set, 3, 2, kPlot3dFloat64));
  // The file holds the variables one after another, so with two points each variable 1 owns the
  // values 3 and 4, and get(1, 1) is 4.
  ASSERT_TRUE(read_variable_set(in, set));
  EXPECT_EQ(set.get(0, 0), 1.0f);
  EXPECT_EQ(set.get(1, 1), 4.0f);
  EXPECT_EQ(set.get(2, 1), 6.0f);
}

TEST(VariableSets, TextLeavesWhatIsNotReadAtZero) {
  TempDir dir;
  LogsIn logs(dir.path());
  write_file(dir / "data", "1 2 x");
  Plot3dRecordReader in;
  ASSERT_TRUE(open_record_file(in, Plot3dFileConfig(), dir / "data"));
  Plot3dVariableSet set;
  ASSERT_TRUE(make_variable_set(set, 2, 2, kPlot3dFloat32));
  // The x stops the buffer after two numbers but the read still succeeds. Both points of variable
  // 1 were never reached and keep the zero of the new set.
  ASSERT_TRUE(read_variable_set(in, set));
  EXPECT_EQ(set.get(0, 1), 2.0f);
  EXPECT_EQ(set.get(1, 0), 0.0f);
  EXPECT_EQ(set.get(1, 1), 0.0f);
}

TEST(VariableSets, InterleaveSkipsLeadAndTrail) {
  Plot3dVariableSet set = numbered_set(2, 3);
  std::vector<float> values(3 * 5, -1);
  // Each point takes 2 + 2 + 1 = 5 floats: two skipped, the two variables, one skipped. The
  // skipped slots keep their -1, and the same call also stores the range of each variable.
  interleave_variables(set, values.data(), 2, 1);
  EXPECT_EQ(values, std::vector<float>({-1, -1, 0, 10, -1, -1, -1, 1, 11, -1, -1, -1, 2, 12, -1}));
  EXPECT_EQ(set.vars[1].min, 10);
  EXPECT_EQ(set.vars[1].max, 12);
}

TEST(VariableSets, InterleaveOfManyPointsOnEveryThread) {
  // An odd count cannot be split evenly over an even number of threads, so pieces of unequal
  // length are covered too.
  const int64_t kPoints = 100003;
  Plot3dVariableSet set = numbered_set(3, kPoints);
  std::vector<float> values(static_cast<size_t>(kPoints) * 4, -1);
  interleave_variables(set, values.data(), 1, 0);
  for (int64_t p = 0; p < kPoints; ++p) {
    ASSERT_EQ(values[4 * p], -1);
    for (int v = 0; v < 3; ++v) ASSERT_EQ(values[4 * p + 1 + v], static_cast<float>(10.0 * v + p)) << p;
  }
}

TEST(VariableSets, TakeMoreThanSixteenVariables) {
  Plot3dVariableSet set = numbered_set(20, 4);
  EXPECT_EQ(set.nvars(), 20);
  std::vector<float> min(25, 0), max(25, 0);
  set_variable_extents(set);
  // The offset 5 puts variable v at slot 5 + v, so slots 5 to 24 are filled and slot 4 must stay
  // 0. The extents have to be set before they are copied.
  copy_variable_ranges(set, min.data(), max.data(), 5);
  for (int v = 0; v < 20; ++v) {
    EXPECT_EQ(min[5 + v], 10.0f * v);
    EXPECT_EQ(max[5 + v], 10.0f * v + 3);
  }
  EXPECT_EQ(min[4], 0);
}

TEST(VariableSets, RangesStartAtPointZero) {
  Plot3dVariableSet set;
  ASSERT_TRUE(make_variable_set(set, 1, 4, kPlot3dFloat32));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The NaN at point 1 is passed over because comparisons with it are false, so the range comes
  // from 2, -3 and 5.
  const float values[] = {2, nan, -3, 5};
  std::copy(values, values + 4, std::get<0>(set.data).get());
  float min = 0, max = 0;
  set_variable_extents(set);
  copy_variable_ranges(set, &min, &max, 0);
  EXPECT_EQ(min, -3);
  EXPECT_EQ(max, 5);
}

// Bits of a float, so that -0 and +0 differ.
uint32_t bits(float value) {
  uint32_t out;
  std::memcpy(&out, &value, sizeof out);
  return out;
}

TEST(VariableSets, RangesAreThoseOfOnePassFromPointZeroOnAnyNumberOfThreads) {
  const int64_t kPoints = 50000;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int first_case = 0; first_case < 3; ++first_case) {
    Plot3dVariableSet set;
    ASSERT_TRUE(make_variable_set(set, 1, kPoints, kPlot3dFloat32));
    float* data = std::get<0>(set.data).get();
    // Spreads values from -500 to 499 over the points in a scrambled but repeatable order.
    for (int64_t p = 0; p < kPoints; ++p) data[p] = static_cast<float>((p * 7919) % 1000) - 500.0f;
    // Ties of -0 and +0 as the extremes in several pieces, NaNs between.
    for (int64_t p = 0; p < kPoints; ++p) {
      if (p % 997 == 3) data[p] = nan;
      if (p % 4099 == 5) data[p] = p % 2 == 0 ? 0.0f : -0.0f;
    }
    // Point 0 decides the outcome: an ordinary number, a NaN that no comparison can replace, so
    // both extremes stay NaN, or a +0 that wins over every later zero.
    data[0] = first_case == 0 ? 1.0f : first_case == 1 ? nan : 0.0f;
    for (int64_t p = 0; p < kPoints; ++p) {
      // Maps both signs to 300 and above, so -500 becomes 550. Zeros and NaNs fail both
      // comparisons and stay as they are.
      if (data[p] < 0 || data[p] > 0) data[p] = data[p] > 0 ? 0.5f * data[p] + 300.0f : -data[p] * 0.5f + 300.0f;
    }
    // Every value but the zeros and NaNs is now above 0, so the minimum is a zero.
    float low = data[0], high = data[0];
    for (int64_t p = 1; p < kPoints; ++p) {
      // The comparison is strict, so the first of several equal values is kept. With 1.0 at point
      // 0 that is the -0 at point 5, not the +0 that comes later.
      if (data[p] < low) low = data[p];
      if (data[p] > high) high = data[p];
    }
    // The ranges found by the threads must combine to the same bits as the single pass above, so a
    // NaN or zero that merely begins a later piece may not change the result.
    for (int threads : {1, 2, 3, 7}) {
      omp_set_num_threads(threads);
      set_variable_extents(set);
      EXPECT_EQ(bits(set.vars[0].min), bits(low)) << first_case << " " << threads;
      EXPECT_EQ(bits(set.vars[0].max), bits(high)) << first_case << " " << threads;
    }
  }
}

}  // namespace

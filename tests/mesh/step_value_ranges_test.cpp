// The value ranges of a step, scanned in pieces on all threads, are the
// ranges of one scan from the first node to the last, bit for bit: zeros of
// either sign, infinities, NaN (at node 0 and later), null values.
#include <gtest/gtest.h>

#include <omp.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "mesh/step_values.h"

using namespace morv;

namespace {

// The scan of every kind from node 0 on.
void scan_ranges(const Variables& v, int64_t nnodes, float* low, float* high) {
  for (int32_t k = 0; k < v.m_nkinds; ++k) {
    const bool has_null = v.m_nullflags[k] != 0;
    int64_t n = 0;
    if (has_null) {
      low[k] = FLT_MAX;
      high[k] = -FLT_MAX;
    } else if (nnodes > 0) {
      low[k] = high[k] = v.m_values[k];
      n = 1;
    }
    for (; n < nnodes; ++n) {
      const float value = v.m_values[n * v.m_nkinds + k];
      if (has_null && value == v.m_nulldatas[k]) continue;
      if (value > high[k]) high[k] = value;
      if (value < low[k]) low[k] = value;
    }
  }
}

uint32_t bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

TEST(StepValueRanges, PiecesOnAllThreadsGiveTheScanOfOneThread) {
  std::mt19937 random(11);
  const float specials[] = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, FLT_MAX, -FLT_MAX, 7.0f, -7.0f};
  // Each palette: the specials drawn from, and the range of the others;
  // zeros of both signs as the bounds take ordinary values of one sign.
  struct Palette {
    int specials;
    float from, to;
  };
  for (const Palette palette : {Palette{9, -100, 100}, Palette{2, -100, -1}, Palette{2, 1, 100}})
  for (int64_t nnodes : {int64_t{0}, int64_t{1}, int64_t{5}, int64_t{65536}, int64_t{300001}}) {
    std::uniform_int_distribution<int> pick(0, palette.specials - 1);
    std::uniform_real_distribution<float> ordinary(palette.from, palette.to);
    for (double special_share : {0.0, 0.001, 0.5, 1.0}) {
      for (bool nan_first : {false, true}) {
        Variables v;
        v.m_nkinds = 4;
        v.m_nullflags = {0, 1, 0, 1};
        v.m_nulldatas = {0.0f, 7.0f, 0.0f, -7.0f};
        v.m_values.resize(static_cast<size_t>(nnodes * v.m_nkinds));
        std::bernoulli_distribution special(special_share);
        for (float& value : v.m_values) value = special(random) ? specials[pick(random)] : ordinary(random);
        if (nan_first && nnodes > 0) v.m_values[0] = NAN;
        v.m_value_min.assign(8, 1.5f);
        v.m_value_max.assign(8, 2.5f);
        v.mt_nulldata.assign(8, 0);
        v.mt_nullflag.assign(8, 0);
        // Without nodes, a kind without null flag keeps the range it had.
        float low[4] = {1.5f, 1.5f, 1.5f, 1.5f};
        float high[4] = {2.5f, 2.5f, 2.5f, 2.5f};
        scan_ranges(v, nnodes, low, high);
        for (int threads : {1, 7}) {
          omp_set_num_threads(threads);
          set_step_value_ranges(nnodes, v, 1);
          for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(bits(v.m_value_min[4 + k]), bits(low[k])) << nnodes << " " << special_share << " " << k;
            EXPECT_EQ(bits(v.m_value_max[4 + k]), bits(high[k])) << nnodes << " " << special_share << " " << k;
            EXPECT_EQ(v.mt_nullflag[4 + k], v.m_nullflags[k]);
            EXPECT_EQ(bits(v.mt_nulldata[4 + k]), bits(v.m_nulldatas[k]));
          }
        }
      }
    }
  }
}

}  // namespace

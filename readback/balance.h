// The balance of a decomposition: a histogram of the elements per
// sub-volume, as text bars and as a small SVG chart.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "readback/output_set.h"

namespace morv {

// Sub-volumes whose element counts lie in first to last (inclusive).
struct HistogramBin {
  int64_t first;
  int64_t last;
  int64_t count;
};

// At most ten bins of equal width from the smallest element count to the
// largest; none for no sub-volume.
std::vector<HistogramBin> element_histogram(const std::vector<int64_t>& elements);

// "first" or "first-last".
std::string bin_label(const HistogramBin& bin);

// One line per bin: its label, a bar of up to 40 characters, its count.
void print_histogram(FILE* out, const std::vector<HistogramBin>& bins);

// Writes the histogram as an SVG chart to `path`. False after an error
// line.
[[nodiscard]] bool write_balance_svg(const OutputSet& set, const std::string& path);

}  // namespace morv

/*
 * Groups the elements-per-sub-volume counts into ranges of equal width and shows them as text bars
 * or as an SVG chart. Both outputs scale their bars by largest_count and name their bins through
 * bin_label. The chart computes its bins from the output set itself, while print_histogram takes
 * bins that its caller made with element_histogram.
 */
#include "readback/balance.h"

#include <algorithm>

#include "io/binary_file.h"
#include "io/text_format.h"

namespace morv {

namespace {

const int64_t kMaxBins = 10;
const int kBarCharacters = 40;

int64_t largest_count(const std::vector<HistogramBin>& bins) {
  int64_t largest = 0;
  for (const HistogramBin& bin : bins) largest = std::max(largest, bin.count);
  return largest;
}

// The text of an SVG document, with &, < and > escaped.
std::string svg_text(const std::string& text) {
  std::string escaped;
  // One pass over the source characters, so the ampersand of an inserted entity is not escaped
  // again.
  for (char c : text) {
    if (c == '&') escaped += "&amp;";
    else if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else escaped += c;
  }
  return escaped;
}

}  // namespace

std::vector<HistogramBin> element_histogram(const std::vector<int64_t>& elements) {
  std::vector<HistogramBin> bins;
  // minmax_element gives end iterators for an empty vector, and those must not be dereferenced.
  if (elements.empty()) return bins;
  const auto [low, high] = std::minmax_element(elements.begin(), elements.end());
  const int64_t span = static_cast<int64_t>(*high) - *low + 1;
  // Rounding the width up keeps the number of bins at ten or fewer. Counts from 3 to 25 have a
  // span of 23 and a width of (23 + 9) / 10 = 3, which gives eight bins: 3-5, 6-8 and so on.
  const int64_t width = (span + kMaxBins - 1) / kMaxBins;
  for (int64_t first = *low; first <= *high; first += width) bins.push_back({first, first + width - 1, 0});
  // The loop ends every bin a full width after its start, so the last one is cut back to the
  // largest count: 24-26 becomes 24-25.
  bins.back().last = *high;
  for (int32_t e : elements) ++bins[static_cast<size_t>((static_cast<int64_t>(e) - *low) / width)].count;
  return bins;
}

std::string bin_label(const HistogramBin& bin) {
  if (bin.first == bin.last) return std::to_string(bin.first);
  return std::to_string(bin.first) + "-" + std::to_string(bin.last);
}

void print_histogram(FILE* out, const std::vector<HistogramBin>& bins) {
  const int64_t largest = largest_count(bins);
  for (const HistogramBin& bin : bins) {
    // Rounding up gives a bin that holds anything at least one character: 1 of 1000 gives (40 +
    // 999) / 1000 = 1. The fullest bin gets exactly 40.
    const int64_t length = largest == 0 ? 0 : (bin.count * kBarCharacters + largest - 1) / largest;
    std::fprintf(out, "  %-12s %-40s %lld\n", bin_label(bin).c_str(), std::string(static_cast<size_t>(length), '#').c_str(),
                 static_cast<long long>(bin.count));
  }
}

bool write_balance_svg(const OutputSet& set, const std::string& path) {
  const std::vector<HistogramBin> bins = element_histogram(set.index.mesh.elems);
  const int64_t largest = std::max<int64_t>(largest_count(bins), 1);
  const int width = 640;
  const int height = 320;
  const int left = 56;
  const int right = 16;
  const int top = 40;
  const int bottom = 56;
  const double plot_height = height - top - bottom;
  // The plot is 640 - 56 - 16 = 568 units wide, so eight bins get 71 units each.
  const double slot = bins.empty() ? 0 : static_cast<double>(width - left - right) / static_cast<double>(bins.size());

  std::string svg = text_format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
      "font-family=\"sans-serif\" font-size=\"12\">\n",
      width, height, width, height);
  svg += text_format("<rect width=\"%d\" height=\"%d\" fill=\"white\"/>\n", width, height);
  svg += text_format("<text x=\"%d\" y=\"24\" font-size=\"15\">%s: elements per sub-volume (%d sub-volumes)</text>\n",
                     left, svg_text(set.names.prefix).c_str(), set.index.nvolumes);
  svg += text_format("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"black\"/>\n", left, height - bottom,
                     width - right, height - bottom);
  svg += text_format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%lld</text>\n", left - 6, top + 4,
                     static_cast<long long>(largest));
  svg += text_format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">0</text>\n", left - 6, height - bottom);
  for (size_t b = 0; b < bins.size(); ++b) {
    // SVG counts y downwards, so a bar starts at the axis minus its length. With 224 units of plot
    // height, half the largest count gives 112, and the rectangle starts at 264 - 112 = 152.
    const double bar = plot_height * static_cast<double>(bins[b].count) / static_cast<double>(largest);
    const double x = left + slot * static_cast<double>(b);
    svg += text_format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#4c78a8\"/>\n", x + 2,
                       height - bottom - bar, slot - 4, bar);
    svg += text_format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%lld</text>\n", x + slot / 2,
                       height - bottom - bar - 4, static_cast<long long>(bins[b].count));
    svg += text_format("<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%s</text>\n", x + slot / 2,
                       height - bottom + 16, bin_label(bins[b]).c_str());
  }
  svg += text_format("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">elements</text>\n", (left + width - right) / 2,
                     height - 12);
  svg += text_format("<text x=\"14\" y=\"%d\" text-anchor=\"middle\" transform=\"rotate(-90 14 %d)\">sub-volumes</text>\n",
                     top + static_cast<int>(plot_height / 2), top + static_cast<int>(plot_height / 2));
  svg += "</svg>\n";

  // The chart is complete in memory before the file is opened, and a failed close counts as a
  // failed write.
  BinaryWriter file;
  return file.open(path) && file.write(svg.data(), svg.size()) && file.close();
}

}  // namespace morv

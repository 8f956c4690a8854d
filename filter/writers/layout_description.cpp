#include "writers/layout_description.h"

namespace morv {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `text` with a '#' for each number in it, as the writers print numbers
// ("%05d", "%07d": a minus, then digits); false when one is longer or
// larger than an int32 that they print.
bool shape_of(const std::string& text, std::string& shape, NameNumbers& numbers) {
  for (size_t at = 0; at < text.size();) {
    const bool minus = text[at] == '-' && at + 1 < text.size() && is_digit(text[at + 1]);
    if (!minus && !is_digit(text[at])) {
      shape += text[at++];
      continue;
    }
    size_t end = minus ? at + 1 : at;
    int64_t magnitude = 0;
    for (int digits = 0; end < text.size() && is_digit(text[end]); ++end, ++digits) {
      if (digits == 10) return false;
      magnitude = 10 * magnitude + (text[end] - '0');
    }
    const int64_t value = minus ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    shape += '#';
    numbers.push_back(static_cast<int32_t>(value));
    at = end;
  }
  return true;
}

}  // namespace

// A name spells its numbers in decimal: the numbers read from it, put in
// the pattern of its shape, must give the name again, so that a sub-volume
// count of millions takes no list of millions of names.
NameMatch LayoutDescription::match_name(const OutputNames& names, const LayoutFigures& figures,
                                        const std::string& name) const {
  const std::string& prefix = names.prefix;
  std::string shape;
  NameNumbers numbers;
  if (name.compare(0, prefix.size(), prefix) != 0 || !shape_of(name.substr(prefix.size()), shape, numbers))
    return NameMatch::kOther;
  for (const NamePattern& p : patterns()) {
    if (shape == p.shape && p.name(names, numbers) == name)
      return p.own(figures, numbers) ? NameMatch::kOwn : NameMatch::kForeign;
  }
  return NameMatch::kOther;
}

}  // namespace morv

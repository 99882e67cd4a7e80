/*
 * Compares names so that runs of digits weigh by their numeric value and all other bytes weigh as
 * unsigned bytes, then stable-sorts path lists with that order.
 */
#include "intake/natural_order.h"

#include <algorithm>

namespace tamberlo::intake {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // Compare values: skip leading zeros, then the longer run is larger,
      // then digit by digit.
      size_t zi = i, zj = j;
      while (zi + 1 < ei && a[zi] == '0') ++zi;
      while (zj + 1 < ej && b[zj] == '0') ++zj;
      // For "a007" and "a7", both values are "7", so the longer run decides next: "a7" sorts
      // first.
      const std::string_view va = a.substr(zi, ei - zi), vb = b.substr(zj, ej - zj);
      if (va.size() != vb.size()) return va.size() < vb.size();
      if (va != vb) return va < vb;
      // Same value and same run length means identical digits, so the scan goes on past both runs.
      if (ei - i != ej - j) return ei - i < ej - j;
      i = ei;
      j = ej;
      continue;
    }
    // Unsigned, so bytes of 0x80 and above sort after ASCII.
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // One text has ended: the one with fewer bytes left is less, and two texts that end together are
  // not less.
  return a.size() - i < b.size() - j;
}

void SortNaturally(std::vector<std::string>& paths) {
  std::stable_sort(paths.begin(), paths.end(),
                   [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
}

}  // namespace tamberlo::intake

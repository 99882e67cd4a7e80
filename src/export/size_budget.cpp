#include "export/size_budget.h"

#include <cctype>
#include <limits>

#include "convert/writers.h"

namespace tamberlo::exporter {

std::optional<uint64_t> ParseByteSize(std::string_view text) {
  size_t at = 0;
  uint64_t value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
    ++at;
  }
  if (at == 0) return std::nullopt;
  std::string unit;
  for (; at < text.size(); ++at)
    unit += static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
  int shift = 0;
  if (unit.empty() || unit == "B") {
    shift = 0;
  } else {
    const char prefix = unit[0];
    const std::string rest = unit.substr(1);
    if (rest != "" && rest != "B" && rest != "IB") return std::nullopt;
    if (prefix == 'K')
      shift = 10;
    else if (prefix == 'M')
      shift = 20;
    else if (prefix == 'G')
      shift = 30;
    else
      return std::nullopt;
  }
  if (value == 0 || value > (std::numeric_limits<uint64_t>::max() >> shift)) return std::nullopt;
  return value << shift;
}

std::string ByteSizeText(uint64_t bytes) {
  char text[64];
  if (bytes >= (uint64_t{1} << 20))
    std::snprintf(text, sizeof text, "%.1f MiB (%llu bytes)",
                  static_cast<double>(bytes) / (1 << 20), static_cast<unsigned long long>(bytes));
  else if (bytes >= 1024)
    std::snprintf(text, sizeof text, "%.1f KiB (%llu bytes)", static_cast<double>(bytes) / 1024,
                  static_cast<unsigned long long>(bytes));
  else
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  return text;
}

bool EncodeWithinBudget(const QualityEncoder& encode, int max_quality, uint64_t budget,
                        BudgetedEncode& result) {
  result = BudgetedEncode();
  if (max_quality < 1) return false;
  std::vector<uint8_t> trial;
  // Known: quality lo fits (0: none known), quality hi does not (max + 1:
  // none known).
  int lo = 0, hi = max_quality + 1;
  int next = max_quality;  // the chosen quality first: usually it fits
  while (hi - lo > 1) {
    if (!encode(next, trial)) {
      result.encode_failed = true;
      return false;
    }
    if (trial.size() <= budget) {
      lo = next;
      result.bytes.swap(trial);
      result.quality = next;
    } else {
      hi = next;
      if (next == 1) result.smallest = trial.size();
    }
    next = lo + (hi - lo) / 2;
  }
  return result.quality > 0;
}

QualityEncoder JpegQualityEncoder(const kit::KitImage& image, const kit::WriteSettings& settings) {
  return [&image, settings](int quality, std::vector<uint8_t>& out) {
    return kit::EncodeJpeg(image, quality, settings.grey != 1, settings.optimise,
                           settings.smoothing, out, settings.icc);
  };
}

std::string OverBudgetReason(const BudgetedEncode& result, uint64_t budget) {
  if (result.encode_failed) return "the slice could not be encoded";
  return "it does not fit in " + ByteSizeText(budget) + ": at quality 1 it takes " +
         ByteSizeText(result.smallest);
}

}  // namespace tamberlo::exporter

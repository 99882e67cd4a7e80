#include "export/size_budget.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "convert/format_table.h"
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

namespace {

// Where a quality sits on the scale file sizes follow: the logarithm of
// libjpeg's quantiser scale (5000 / q below 50, 200 - 2q from there). The
// sizes of photo-like slices fall roughly as the scale's 0.9th power, so in
// (position, log size) they lie close to a straight line. Only the search's
// guesses use this; what it chooses does not depend on it.
double Position(double quality) {
  const double scale = quality < 50 ? 5000.0 / quality : 200.0 - 2.0 * quality;
  return std::log(std::max(scale, 1.0));
}

double QualityAt(double position) {
  const double scale = std::exp(position);
  return scale >= 100 ? 5000.0 / scale : (200.0 - scale) / 2.0;
}

constexpr double kSizeSlope = -0.9;  // d log(size) / d position, typical

struct Trial {
  int quality;
  double log_size;
};

// The quality whose size the line through a and b (or, with b missing, the
// typical slope through a) puts at the budget.
double GuessQuality(const Trial& a, const Trial* b, double log_budget) {
  const double xa = Position(a.quality);
  double slope = kSizeSlope;
  if (b != nullptr && b->log_size != a.log_size && Position(b->quality) != xa)
    slope = (b->log_size - a.log_size) / (Position(b->quality) - xa);
  if (!(slope < 0)) slope = kSizeSlope;  // sizes are taken to fall with the position
  return QualityAt(xa + (log_budget - a.log_size) / slope);
}

}  // namespace

bool EncodeWithinBudget(const QualityEncoder& encode, int max_quality, uint64_t budget,
                        BudgetedEncode& result) {
  result = BudgetedEncode();
  if (max_quality < 1) return false;
  std::vector<uint8_t> trial;
  const double log_budget = std::log(static_cast<double>(std::max<uint64_t>(budget, 1)));
  // Known: quality lo fits (0: none known), quality hi does not (max + 1:
  // none known). Every probe lies between them, so each one narrows the
  // bracket; the search ends when they are neighbours.
  int lo = 0, hi = max_quality + 1;
  std::optional<Trial> fits, fails, fails_before;  // at lo, at hi, the failure before hi
  int next = max_quality;                          // the chosen quality first: usually it fits
  int guesses = 0;                                 // guessed probes since the last halving or check
  int width_at_guesses = 0;                        // the bracket's width before the first of them
  int last_fitted = -1;  // whether the last probe fitted (1) or not (0); -1 before the first
  while (hi - lo > 1) {
    if (!encode(next, trial)) {
      result.encode_failed = true;
      return false;
    }
    const Trial t{next, std::log(static_cast<double>(std::max<size_t>(trial.size(), 1)))};
    // When a probe lands on the same side as the one before, the other end
    // of the line counts half as far from the budget (the Illinois rule),
    // so the guesses do not creep towards the boundary from one side.
    auto halve = [&](std::optional<Trial>& kept) {
      if (kept) kept->log_size = log_budget + (kept->log_size - log_budget) / 2;
    };
    if (trial.size() <= budget) {
      if (last_fitted == 1) halve(fails);
      last_fitted = 1;
      lo = next;
      fits = t;
      result.bytes.swap(trial);
      result.quality = next;
    } else {
      if (last_fitted == 0) halve(fits);
      last_fitted = 0;
      hi = next;
      fails_before = fails;
      fails = t;
      if (next == 1) result.smallest = trial.size();
    }
    if (hi - lo <= 1) break;
    // A guess from the line through the nearest sizes on either side (or the
    // last two failures), unless two guesses have not halved the bracket:
    // then halve it, which bounds the number of encodes.
    if (guesses >= 2 && 2 * (hi - lo) > width_at_guesses) {
      next = lo + (hi - lo) / 2;
      guesses = 0;
    } else {
      if (guesses >= 2) guesses = 0;
      if (guesses == 0) width_at_guesses = hi - lo;
      const Trial& a = fails ? *fails : *fits;
      const Trial* b = fails && fits ? &*fits : fails_before ? &*fails_before : nullptr;
      const double guess = GuessQuality(a, b, log_budget);
      next = std::isfinite(guess) ? static_cast<int>(std::floor(std::clamp(guess, -1.0, 1000.0)))
                                  : lo + (hi - lo) / 2;
      next = std::clamp(next, lo + 1, hi - 1);
      ++guesses;
    }
  }
  return result.quality > 0;
}

bool TakesSizeBudget(kit::Format format, const kit::WriteSettings& settings) {
  const bool lossless =
      (kit::RowOf(format).options & kit::kTakesLossless) && settings.lossless == 1;
  return (kit::RowOf(format).options & kit::kTakesQuality) != 0 && !lossless;
}

QualityEncoder QualityEncoderFor(kit::Format format, const kit::KitImage& image,
                                 const kit::WriteSettings& settings) {
  if (format == kit::Format::kWebp) {
    return [&image, settings](int quality, std::vector<uint8_t>& out) {
      return kit::EncodeWebp(image, quality, settings.lossless == 1, out, settings.icc).ok();
    };
  }
  return [&image, settings](int quality, std::vector<uint8_t>& out) {
    return kit::EncodeJpeg(image, quality, settings.grey != 1, settings.optimise,
                           settings.smoothing, out, settings.icc)
        .ok();
  };
}

std::string OverBudgetReason(const BudgetedEncode& result, uint64_t budget) {
  if (result.encode_failed) return "the slice could not be encoded";
  return "it does not fit in " + ByteSizeText(budget) + ": at quality 1 it takes " +
         ByteSizeText(result.smallest);
}

}  // namespace tamberlo::exporter

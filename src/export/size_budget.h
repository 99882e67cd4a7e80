// Size budget (--max-size): each slice of a lossy format (JPEG, lossy
// WebP) written at the highest quality, up to the chosen one, whose file
// fits the budget. The qualities are searched with encodes in memory: one
// when the chosen quality fits, a few otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/kit.h"
#include "convert/kit_image.h"

namespace tamberlo::exporter {

// A byte count: digits with an optional K, M or G (powers of 1024, any
// letter case, an optional trailing "B" or "iB"), e.g. 500K, 2M, 123456.
// Nothing for a malformed, zero or overflowing size.
std::optional<uint64_t> ParseByteSize(std::string_view text);

// "500 KiB (512000 bytes)"-style text of a size.
std::string ByteSizeText(uint64_t bytes);

// Encodes the slice at a quality into out; false on failure.
using QualityEncoder = std::function<bool(int quality, std::vector<uint8_t>& out)>;

struct BudgetedEncode {
  std::vector<uint8_t> bytes;  // the chosen encode
  int quality = 0;             // its quality; 0 when none fits
  uint64_t smallest = 0;       // when none fits: the size at quality 1
  bool encode_failed = false;  // the encoder itself failed
};

// The highest quality q in 1..max_quality whose encode is at most budget
// bytes. The file size is taken to grow with the quality, so a search that
// keeps a fitting and a failing quality and narrows the gap to one finds
// it; its probes are guessed from the sizes seen (usually three or four
// encodes in all when the chosen quality does not fit), with a halving step
// whenever two guesses have not halved the gap, which keeps the count
// bounded. The chosen encode always fits. False when even
// quality 1 does not fit (result.smallest tells its size) or the encoder
// fails.
bool EncodeWithinBudget(const QualityEncoder& encode, int max_quality, uint64_t budget,
                        BudgetedEncode& result);

// Whether slices of format written with settings can be fitted to a
// budget: the formats that take a quality, unless written lossless.
bool TakesSizeBudget(kit::Format format, const kit::WriteSettings& settings);

// The export's writer of format (one that TakesSizeBudget) as a
// QualityEncoder: the bytes kit::WriteImage writes for this image with
// these settings and the given quality. The image must outlive it.
QualityEncoder QualityEncoderFor(kit::Format format, const kit::KitImage& image,
                                 const kit::WriteSettings& settings);

// The reason a slice fails its budget.
std::string OverBudgetReason(const BudgetedEncode& result, uint64_t budget);

}  // namespace tamberlo::exporter

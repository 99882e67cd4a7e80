// The band pool: bands handed out under the row budget and taken back.
#include "export/band_pool.h"

#include <algorithm>
#include <exception>

namespace tamberlo::exporter {

// Integer division of bpp by 8 gives bytes per pixel: 4000 pixels by 64 rows at 24 bpp count 4000
// × 64 × 3 = 768000 bytes.
BandPool::BandPool(size_t max_bands) : max_bands_(std::max<size_t>(max_bands, 1)) {}

std::shared_ptr<Band> BandPool::Get(int32_t width, int32_t rows, uint64_t picture_bytes, int bpp) {
  const uint64_t bytes =
      static_cast<uint64_t>(width) * static_cast<uint64_t>(rows) * static_cast<uint64_t>(bpp / 8);
  std::unique_ptr<Band> band;
  {
    std::unique_lock lock(mutex_);
    // An empty pool always lets one band through, even one larger than the budget, so a single
    // oversized band never waits forever; otherwise the band waits for a place under max_bands_
    // and for the held bytes to stay within the larger of kBandBudget and picture_bytes.
    changed_.wait(lock, [&] {
      return in_use_ == 0 ||
             (in_use_ < max_bands_ && bytes_ + bytes <= std::max(kBandBudget, picture_bytes));
    });
    ++in_use_;
    bytes_ += bytes;
    if (!spare_.empty()) {
      band = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  try {
    if (band == nullptr) band = std::make_unique<Band>();
    if (!band->image.Reshape(width, rows, bpp)) band.reset();
  } catch (const std::exception&) {
    band.reset();
  }
  if (band == nullptr) {
    // The place and bytes were claimed under the lock before reshaping, so a failed band must hand
    // them back and wake the waiters.
    Give(nullptr, bytes);
    return nullptr;
  }
  // The deleter captures this, so the pool must outlive every band it hands out; the last holder's
  // release returns the band and its bytes.
  return std::shared_ptr<Band>(band.release(), [this, bytes](Band* b) { Give(b, bytes); });
}

std::shared_ptr<Band> BandPool::Adopt(kit::KitImage&& picture) {
  auto band = std::make_unique<Band>();
  band->image = std::move(picture);
  {
    std::lock_guard lock(mutex_);
    ++wholes_;
  }
  return std::shared_ptr<Band>(band.release(), [this](Band* b) {
    delete b;
    {
      std::lock_guard lock(mutex_);
      --wholes_;
    }
    changed_.notify_all();
  });
}

void BandPool::WaitForWholes(int count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return wholes_ <= count; });
}

void BandPool::Give(Band* band, uint64_t bytes) {
  std::unique_ptr<Band> owned(band);
  {
    std::lock_guard lock(mutex_);
    --in_use_;
    bytes_ -= bytes;
    if (owned != nullptr && spare_.size() < max_bands_) spare_.push_back(std::move(owned));
  }
  changed_.notify_all();
}

}  // namespace tamberlo::exporter

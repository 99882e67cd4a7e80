// The band pool of a streaming run: the decoded rows a source's slices are
// cut from (a band of full-width rows, or the whole picture), held while
// their slices are written and handed back for the next band, under a
// bound on how many rows wait at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "convert/kit_image.h"

namespace tamberlo::exporter {

// Decoded rows of a source waiting for their slices: a band of full-width
// rows (from row `top` on), or the whole picture.
struct Band {
  kit::KitImage image;
  int32_t top = 0;
};

// Bands come back to the pool when their last slice is done and their
// memory serves the next band, so it stays mapped in from one band to the
// next. At most max_bands bands exist at once, holding at most a picture's
// worth of rows (or kBandBudget, whichever is more); a whole picture counts
// apart.
class BandPool {
 public:
  static constexpr uint64_t kBandBudget = uint64_t{64} << 20;

  explicit BandPool(size_t max_bands);
  ~BandPool() = default;
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;

  // A band for `rows` rows of `width` pixels at bpp (24 or 32) of a picture
  // of picture_bytes; waits while too many rows wait for their slices. Null
  // when memory runs out.
  std::shared_ptr<Band> Get(int32_t width, int32_t rows, uint64_t picture_bytes, int bpp = 24);

  // The whole picture as one band.
  std::shared_ptr<Band> Adopt(kit::KitImage&& picture);

  // Waits until at most `count` whole pictures are held.
  void WaitForWholes(int count);

 private:
  void Give(Band* band, uint64_t bytes);

  const size_t max_bands_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t in_use_ = 0;
  uint64_t bytes_ = 0;
  int wholes_ = 0;
  std::vector<std::unique_ptr<Band>> spare_;
};

}  // namespace tamberlo::exporter

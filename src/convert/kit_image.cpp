// The kit image's storage. Small pixel blocks come from the heap; large ones
// are anonymous private mappings, which the kernel hands out zero-filled and
// backs lazily, so a big picture costs no time before it is written and no
// temporary file is involved.
#include "convert/kit_image.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace tamberlo::kit {

namespace {

// Blocks from this size on are mapped. Under AddressSanitizer the heap is the
// instrumented one, so keep more blocks there to have over-reads caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMapThreshold = size_t{64} << 20;
#else
constexpr size_t kMapThreshold = size_t{1} << 20;
#endif

}  // namespace

KitImage::~KitImage() { Clear(); }

KitImage::KitImage(KitImage&& other) noexcept { *this = std::move(other); }

KitImage& KitImage::operator=(KitImage&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  bpp_ = std::exchange(other.bpp_, 0);
  palette_size_ = std::exchange(other.palette_size_, 0);
  pixels_ = std::exchange(other.pixels_, nullptr);
  mapped_bytes_ = std::exchange(other.mapped_bytes_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  std::copy(std::begin(other.palette), std::end(other.palette), palette);
  return *this;
}

bool KitImage::Allocate(int32_t width, int32_t height, int bpp, int palette_size) {
  Clear();
  if (width < 1 || height < 1) return false;
  if (bpp != 8 && bpp != 24 && bpp != 32) return false;
  if (palette_size < 0 || palette_size > 256 || (palette_size > 0 && bpp != 8)) return false;

  uint64_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<uint64_t>(width), static_cast<uint64_t>(height), &bytes) ||
      __builtin_mul_overflow(bytes, static_cast<uint64_t>(bpp / 8), &bytes) ||
      bytes > kMaxPixelBytes || bytes > SIZE_MAX) {
    return false;
  }
  const size_t size = static_cast<size_t>(bytes);

  uint8_t* block = nullptr;
  size_t mapped = 0;
  if (size >= kMapThreshold) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    block = static_cast<uint8_t*>(p);
    mapped = size;
#ifdef MADV_HUGEPAGE
    madvise(p, size, MADV_HUGEPAGE);  // a hint: far fewer page faults when filled
#endif
  } else {
    block = static_cast<uint8_t*>(std::calloc(size, 1));
    if (block == nullptr) return false;
  }

  width_ = width;
  height_ = height;
  bpp_ = bpp;
  palette_size_ = palette_size;
  pixels_ = block;
  mapped_bytes_ = mapped;
  capacity_ = size;
  std::fill(std::begin(palette), std::end(palette), PaletteEntry{});
  return true;
}

bool KitImage::Reshape(int32_t width, int32_t height, int bpp) {
  if (pixels_ != nullptr && width >= 1 && height >= 1 && (bpp == 8 || bpp == 24 || bpp == 32)) {
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
                           static_cast<uint64_t>(bpp / 8);
    if (bytes <= capacity_) {
      width_ = width;
      height_ = height;
      bpp_ = bpp;
      palette_size_ = 0;
      return true;
    }
  }
  return Allocate(width, height, bpp, 0);
}

void KitImage::Clear() {
  if (pixels_ != nullptr) {
    if (mapped_bytes_ != 0) {
      munmap(pixels_, mapped_bytes_);
    } else {
      std::free(pixels_);
    }
  }
  pixels_ = nullptr;
  mapped_bytes_ = 0;
  capacity_ = 0;
  width_ = 0;
  height_ = 0;
  bpp_ = 0;
  palette_size_ = 0;
}

}  // namespace tamberlo::kit

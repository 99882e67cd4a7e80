// Internals of the bitmap object shared by its units: header access, the
// layout of the current image block, bounded pixel addressing, row views for
// the direct paths and the nearest-entry tables.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bitmap/dib.h"

namespace tamberlo {
namespace dib_internal {

inline uint16_t Rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Rd32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void Wr16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void Wr32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

[[noreturn]] inline void Throw(const char* message) { throw CDIBException(message); }

// How many operations a direct path has completed in this process; lets the
// tests see that the path they compare with the rule was really taken.
inline std::atomic<uint64_t> fast_paths_taken{0};
inline void CountFastPath() { fast_paths_taken.fetch_add(1, std::memory_order_relaxed); }

// Information header offsets.
inline constexpr size_t kHeaderSize = 40;
inline constexpr size_t kWidth = 4, kHeight = 8, kPlanes = 12, kBitCount = 14, kCompression = 16,
                        kColoursUsed = 32;
// The 32-bit file-size field bounds every BMP file image we produce.
inline constexpr uint64_t kMaxFileImage = 0xFFFFFFFFull;

inline bool ValidDepth(int64_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}
// Colour-table entries: the colours-used field when set, else the depth's default.
uint32_t ColourCount(int bits, uint32_t colours_used);  // throws kUnsupported
// (bits * planes * width + 31) >> 3 with the two low bits cleared; negative for
// negative widths.
inline int64_t RowStride(int64_t bits, int64_t planes, int64_t width) {
  return ((bits * planes * width + 31) >> 3) & ~int64_t(3);
}
// Bytes holding the pixels of one row (no padding), width > 0.
inline int64_t RowBytes(int64_t bits, int64_t width) { return (bits * width + 7) / 8; }

// Facts of a non-empty image block, read once per operation.
struct Layout {
  int32_t width = 0;
  int32_t height = 0;
  int bits = 0;
  int planes = 0;
  uint32_t colours = 0;
  int64_t stride = 0;
  uint8_t* table = nullptr;   // 4 * colours bytes
  uint8_t* pixels = nullptr;  // pixel area as stored
  uint64_t pixel_len = 0;

  bool Contains(int64_t x, int64_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  bool Paletted() const { return bits <= 8; }
  // Offset of the first byte of pixel (x, y) in the pixel area; UINT64_MAX
  // when the arithmetic leaves 64 bits (then the byte is simply missing).
  uint64_t PixelOffset(int64_t x, int64_t y) const;
  // Missing bytes (a stored area shorter than its rows) read as zero and
  // writes to them are dropped.
  uint8_t ByteAt(uint64_t off) const { return off < pixel_len ? pixels[off] : 0; }
  void PutByte(uint64_t off, uint8_t v) const {
    if (off < pixel_len) pixels[off] = v;
  }
  // Every row is stored, one stride apart, so rows can be written directly.
  bool WholeRows() const;
  uint8_t* Row(int64_t y) const { return pixels + (height - 1 - y) * stride; }  // WholeRows only

  // Unvalidated pixel access by the encodings (coordinates inside the image).
  uint32_t IndexAt(int64_t x, int64_t y) const;
  void PutIndex(int64_t x, int64_t y, uint32_t index) const;
  uint32_t EntryColour(uint32_t index) const;  // 0 for an index beyond the table
  uint32_t ColourAt(int64_t x, int64_t y) const;
};

// Nearest colour-table entry by squared distance in red-green-blue space; the
// lowest index wins among equally near entries, so an exact match (distance 0)
// always does. Answers are remembered in a small direct-mapped cache.
class Nearest {
 public:
  Nearest(const uint8_t* table, uint32_t count);
  uint8_t Find(uint32_t colour);  // 0x00BBGGRR; bits 24-31 are ignored

 private:
  uint32_t count_;
  uint8_t r_[256], g_[256], b_[256];
  static constexpr int kCacheBits = 12;
  std::array<uint32_t, 1u << kCacheBits> keys_{};  // colour + 1; 0 = empty slot
  std::array<uint8_t, 1u << kCacheBits> answers_{};
};

// Rows of a source image for the direct paths, top row y = 0. A row lying
// (partly) beyond the stored pixel area reads as zero where its bytes are
// missing. Usable() is false when rows cannot be walked this way (odd planes,
// rows too long to mirror in a scratch row); the caller then takes the rule.
class SourceRows {
 public:
  explicit SourceRows(const Layout& l);
  bool Usable() const { return usable_; }
  const uint8_t* Row(int64_t y) const {
    int64_t r = height_ - 1 - y;
    if (r < full_) return base_ + r * stride_;
    if (r == full_ && partial_) return partial_.get();
    return zero_.get();
  }

 private:
  bool usable_ = false;
  const uint8_t* base_ = nullptr;
  int64_t stride_ = 0, height_ = 0, full_ = 0;
  struct Free {
    void operator()(uint8_t* p) const noexcept;
  };
  std::unique_ptr<uint8_t[], Free> partial_, zero_;  // zeroed allocations
};

// Unvalidated pixel reads and writes on a row for the direct paths.
inline uint32_t RowIndex(const uint8_t* row, int64_t x, int bits) {
  switch (bits) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    default:
      return row[x];
  }
}
inline void RowPutIndex(uint8_t* row, int64_t x, int bits, uint32_t index) {
  switch (bits) {
    case 1: {
      uint8_t mask = uint8_t(0x80u >> (x & 7));
      if (index)
        row[x >> 3] |= mask;
      else
        row[x >> 3] &= uint8_t(~mask);
      break;
    }
    case 4:
      if (x & 1)
        row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) + index);
      else
        row[x >> 1] = uint8_t(index * 16 + (row[x >> 1] & 0x0F));
      break;
    default:
      row[x] = uint8_t(index);
  }
}
inline uint32_t Word16Colour(uint32_t w) {
  return (((w >> 10) & 31u) * 8) | ((((w >> 5) & 31u) * 8) << 8) | (((w & 31u) * 8) << 16);
}
inline uint32_t Colour16Word(uint32_t c) {
  // trunc(component / 8.0) is the component shifted right by 3.
  return ((c & 255u) >> 3) * 1024 + (((c >> 8) & 255u) >> 3) * 32 + (((c >> 16) & 255u) >> 3);
}

}  // namespace dib_internal

struct DIB::Impl {
  std::unique_ptr<dib_internal::Nearest> nearest[3];  // 1, 4, 8 bits

  static dib_internal::Layout Read(const DIB& d);  // throws kNotCreated when empty
  static void Release(DIB& d);
  static void DropNearest(DIB& d);
  static dib_internal::Nearest& NearestFor(DIB& d, const dib_internal::Layout& l);
  static void SetError(DIB& d, const char* message);

  // Throwing cores of the public operations.
  static void CreateImage(DIB& d, int64_t width, int64_t height, int64_t depth, int32_t fill);
  static void PutColour(DIB& d, const dib_internal::Layout& l, int64_t x, int64_t y, uint32_t c);
  // SetPixel's work with its range test, throwing.
  static void SetPixelChecked(DIB& d, int64_t x, int64_t y, uint32_t c);
  static bool PlainObject(const DIB& d);  // GetPixel is not overridden
  // The new object Mirror and Rotate return; null only when even that cannot
  // be allocated (then the source's last-error text says so).
  static std::unique_ptr<DIB> NewResult(DIB& source);

  // Runs a public operation's work: a CDIBException's message, or the
  // out-of-memory message for a failed allocation, goes to d's last-error
  // text and the failure result is returned.
  template <typename R, typename F>
  static R Guarded(DIB& d, R failure, F&& work) {
    try {
      return work();
    } catch (const CDIBException& e) {
      SetError(d, e.what());
    } catch (...) {  // std::bad_alloc, std::length_error
      SetError(d, dibmsg::kNoMemory);
    }
    return failure;
  }

  // Direct paths; each returns false when it does not apply (nothing touched).
  static bool FastFill(DIB& d, const dib_internal::Layout& l, uint32_t fill);
  static bool FastCopy(DIB& s, const dib_internal::Layout& sl, int64_t sx, int64_t sy, int64_t w,
                       int64_t h, DIB& dst, int64_t dx, int64_t dy, int32_t transparent);
  static bool FastMirror(DIB& s, const dib_internal::Layout& sl, DIB& r, bool horizontal,
                         bool vertical);
  static bool FastRotate(DIB& s, const dib_internal::Layout& sl, DIB& r, double cos_a,
                         double sin_a);
  static bool FastQuarterTurn(DIB& s, const dib_internal::Layout& sl, DIB& r, int quarters);

  // Rotate by a whole number of clockwise quarter turns (0..3) of a source
  // with pixels: an exact permutation, by the direct path or per pixel.
  static void QuarterTurn(DIB& s, const dib_internal::Layout& sl, DIB& r, int quarters,
                          int32_t fill);
};

}  // namespace tamberlo

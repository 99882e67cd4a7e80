// Fuzzes the bitmap object on arbitrary BMP data: LoadData, then every
// operation on what was loaded (GetData, Mirror, Rotate by a fuzzed angle,
// CopyRect of a sub-rectangle, pixel reads and writes). Parameters come from
// the end of the input, so a seed is an ordinary BMP file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bitmap/dib.h"
#include "fuzz_util.h"

namespace {

using tamberlo::DIB;

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// Bytes of the pixel area the stored header declares (the row stride counts
// the planes field too); -1 for depths without one.
int64_t DeclaredPixelBytes(const DIB& image, int64_t width, int64_t height, int64_t bits) {
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return -1;
  const uint8_t* header = image.Block();
  const int64_t planes = header[12] | (header[13] << 8);
  const int64_t stride = ((bits * planes * Abs64(width) + 31) >> 3) & ~int64_t{3};
  int64_t bytes = 0;
  return __builtin_mul_overflow(stride, Abs64(height), &bytes) ? INT64_MAX : bytes;
}

void PokePixels(DIB& image, fuzz::TailParams& p, int rounds) {
  int32_t w = image.GetWidth();
  int32_t h = image.GetHeight();
  for (int i = 0; i < rounds; ++i) {
    int32_t x = p.Coord(w);
    int32_t y = p.Coord(h);
    if (p.Bit()) {
      image.SetPixel(x, y, p.U32() & 0x00FFFFFFu);
    } else {
      (void)image.GetPixel(x, y);
    }
  }
}

void TryIndexOperations(DIB& image, fuzz::TailParams& p, const uint8_t* data, size_t size) {
  try {
    (void)image.GetPixelIndex(p.Coord(image.GetWidth()), p.Coord(image.GetHeight()));
  } catch (const tamberlo::CDIBException&) {
  }
  try {
    image.SetPixelIndex(p.Coord(image.GetWidth()), p.Coord(image.GetHeight()), p.Range(-2, 300));
  } catch (const tamberlo::CDIBException&) {
  }
  try {
    size_t length = p.Bit() ? size : p.U32() % (size + 1);
    image.SetColourTable(data, length);
  } catch (const tamberlo::CDIBException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TailParams p(data, size);
  DIB dib;
  if (!dib.LoadData(data, size)) {
    FUZZ_CHECK(dib.Empty());
    FUZZ_CHECK(dib.GetData().empty());
    FUZZ_CHECK(dib.GetWidth() == -1 && dib.GetHeight() == -1 && dib.GetBitDepth() == -1);
    return 0;
  }
  FUZZ_CHECK(!dib.Empty());
  const int32_t w = dib.GetWidth();
  const int32_t h = dib.GetHeight();
  const int16_t bits = dib.GetBitDepth();
  const int64_t declared = DeclaredPixelBytes(dib, w, h, bits);
  const int64_t pixels = Abs64(w) * Abs64(h);

  // GetData, and loading what it gives back reproduces it exactly.
  if (declared >= 0 && declared <= (int64_t{4} << 20)) {
    std::vector<uint8_t> block = dib.GetData();
    if (w > 0 && h > 0 && declared > 0) {
      FUZZ_CHECK(!block.empty());
      DIB again;
      FUZZ_CHECK(again.LoadData(block));
      FUZZ_CHECK(again.GetWidth() == w && again.GetHeight() == h && again.GetBitDepth() == bits);
      FUZZ_CHECK(again.GetData() == block);
    }
  }

  PokePixels(dib, p, 8);

  // Mirror; the same mirror twice gives back every pixel.
  if (pixels <= (1 << 16)) {
    int32_t mh = p.Bit() ? 1 : p.Range(-1, 2);
    int32_t mv = p.Bit() ? 1 : p.Range(-1, 2);
    std::unique_ptr<DIB> m = dib.Mirror(mh, mv);
    FUZZ_CHECK(m != nullptr);
    bool first_ok = dib.LastError().empty();
    if (first_ok && w > 0 && h > 0) {
      FUZZ_CHECK(m->GetWidth() == w && m->GetHeight() == h && m->GetBitDepth() == bits);
      std::unique_ptr<DIB> mm = m->Mirror(mh, mv);
      FUZZ_CHECK(mm != nullptr);
      if (m->LastError().empty() && pixels <= 4096) {
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x) FUZZ_CHECK(mm->GetPixel(x, y) == dib.GetPixel(x, y));
      }
    }
    PokePixels(*m, p, 4);
  }

  // Rotate by any angle the input holds (NaN and infinities included).
  if (Abs64(w) + Abs64(h) <= 362) {  // a rotated bounding box of at most about 2^17 pixels
    float angle = p.Bit() ? static_cast<float>(p.Range(-720, 720)) : p.Float();
    int32_t fill = p.Bit() ? -1 : static_cast<int32_t>(p.U32() & 0x00FFFFFFu);
    std::unique_ptr<DIB> r = dib.Rotate(angle, fill);
    FUZZ_CHECK(r != nullptr);
    PokePixels(*r, p, 4);
    (void)r->GetData();
  }

  // CopyRect of a sub-rectangle into a fresh bitmap of any depth, and onto
  // the source itself.
  {
    static const int32_t kDepths[] = {1, 4, 8, 16, 24, 32};
    DIB target;
    int32_t tw = p.Range(0, 64);
    int32_t th = p.Range(0, 64);
    int32_t depth = p.Bit() ? bits : kDepths[p.Range(0, 5)];
    target.Create(tw, th, depth, p.Bit() ? -1 : static_cast<int32_t>(p.U32() & 0x00FFFFFFu));
    std::optional<int32_t> cw, ch;
    if (p.Bit()) cw = p.Coord(64);
    if (p.Bit()) ch = p.Coord(64);
    int32_t transparent = p.Bit() ? -1 : static_cast<int32_t>(p.U32() & 0x00FFFFFFu);
    if (pixels <= (1 << 16) || (cw && ch && *cw <= 64 && *ch <= 64)) {
      dib.CopyRect(p.Coord(w), p.Coord(h), cw, ch, &target, p.Coord(tw), p.Coord(th), transparent);
      PokePixels(target, p, 4);
      (void)target.GetData();
    }
    if (pixels <= (1 << 14)) {
      dib.CopyRect(p.Coord(w), p.Coord(h), p.Coord(w), p.Coord(h), nullptr, p.Coord(w), p.Coord(h),
                   transparent);
    }
  }

  if (pixels <= (1 << 16)) TryIndexOperations(dib, p, data, size);
  return 0;
}

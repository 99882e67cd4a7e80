// Mirror, rotate and the colour-table replacement of the bitmap object.
#include <algorithm>
#include <cmath>

#include "bitmap/dib.h"
#include "bitmap/dib_impl.h"

namespace tamberlo {

using namespace dib_internal;

namespace {

// Degrees to radians, with this constant exactly (not pi / 180): results of
// the general rotation depend on it near multiples of 90 degrees.
constexpr double kRadiansPerDegree = 0.01745329251994;

// Truncation toward zero of a finite double well inside 64 bits.
int64_t Trunc(double v) { return static_cast<int64_t>(v); }

// The copy SetPixel(GetPixel) or SetPixelIndex(GetPixelIndex) makes of one
// pixel between two rows of the same depth.
template <int Bits>
inline void CopyPixel(const uint8_t* src, int64_t sx, uint8_t* out, int64_t tx) {
  // Each branch copies the pixel at index sx of a source row to index tx of a result row. The byte
  // offset is the index times the pixel's byte width. Below 8 bits, the packed index is read with
  // RowIndex and written with RowPutIndex.
  if constexpr (Bits == 24) {
    std::memcpy(out + 3 * tx, src + 3 * sx, 3);
  } else if constexpr (Bits == 32) {  // the fourth byte is neither read nor written
    std::memcpy(out + 4 * tx, src + 4 * sx, 3);
  } else if constexpr (Bits == 16) {  // bit 15 is written as 0
    Wr16(out + 2 * tx, Rd16(src + 2 * sx) & 0x7FFFu);
  } else if constexpr (Bits == 8) {
    out[tx] = src[sx];
  } else {
    RowPutIndex(out, tx, Bits, RowIndex(src, sx, Bits));
  }
}

// Fills every result row from the source. A vertical mirror reads source row h-1-ty for result row
// ty. A horizontal mirror writes source column x to result column w-1-x, so with both set, source
// (0, 0) ends up at (w-1, h-1).
template <int Bits>
void MirrorRows(const SourceRows& rows, const Layout& rl, bool horizontal, bool vertical) {
  const int64_t w = rl.width, h = rl.height;
  for (int64_t ty = 0; ty < h; ++ty) {
    const uint8_t* src = rows.Row(vertical ? h - 1 - ty : ty);
    uint8_t* out = rl.Row(ty);
    // Only at 8 and 24 bits is CopyPixel a plain copy of whole bytes, so a whole-row memcpy gives
    // the same bytes. 16 and 32 bits go pixel by pixel to keep the bit-15 masking and the
    // untouched fourth byte.
    if (!horizontal && (Bits == 8 || Bits == 24)) {
      std::memcpy(out, src, static_cast<size_t>(w * (Bits / 8)));
    } else if (!horizontal) {
      for (int64_t x = 0; x < w; ++x) CopyPixel<Bits>(src, x, out, x);
    } else {
      for (int64_t x = 0; x < w; ++x) CopyPixel<Bits>(src, x, out, w - 1 - x);
    }
  }
}

// Where pixel (tx, ty) of a clockwise turn by `quarters` quarter turns of a
// w x h image comes from: the same direction the general rotation turns.
// A 3 x 2 image a b c / d e f turned once is d a / e b / f c.
struct QuarterSource {
  int quarters;
  int64_t w, h;
  // For quarters 3 the same 3 x 2 image becomes c f / b e / a d: result (0, 0) reads source x =
  // w-1-ty = 2, y = tx = 0.
  int64_t X(int64_t tx, int64_t ty) const {
    return quarters == 0 ? tx : quarters == 1 ? ty : quarters == 2 ? w - 1 - tx : w - 1 - ty;
  }
  int64_t Y(int64_t tx, int64_t ty) const {
    return quarters == 0 ? ty : quarters == 1 ? h - 1 - tx : quarters == 2 ? h - 1 - ty : tx;
  }
};

// The number of clockwise quarter turns (0..3) when `degrees` is a whole
// multiple of 90, else -1. fmod is exact, so only true multiples qualify.
int QuarterTurns(double degrees) {
  if (std::fmod(degrees, 90.0) != 0.0) return -1;
  // Worked: -90 passes the test above because fmod gives -0, which equals 0. fmod(-90, 360) is -90
  // and adding 360 gives 270, so 3 quarter turns; 450 gives 90, so 1.
  double turn = std::fmod(degrees, 360.0);
  if (turn < 0) turn += 360.0;
  return static_cast<int>(turn / 90.0) % 4;
}

// For 0 and 2 quarters the source y depends only on ty, and for 1 and 3 the source x does. That is
// what lets each branch below fetch it once per result row.
template <int Bits>
void QuarterTurnRows(const SourceRows& rows, const Layout& rl, const QuarterSource& q) {
  for (int64_t ty = 0; ty < rl.height; ++ty) {
    uint8_t* out = rl.Row(ty);
    if (q.quarters % 2 == 0) {  // one source row feeds the whole result row
      const uint8_t* src = rows.Row(q.Y(0, ty));
      for (int64_t tx = 0; tx < rl.width; ++tx) CopyPixel<Bits>(src, q.X(tx, ty), out, tx);
    } else {  // a source column: the same x down every source row
      const int64_t sx = q.X(0, ty);
      for (int64_t tx = 0; tx < rl.width; ++tx) CopyPixel<Bits>(rows.Row(q.Y(tx, ty)), sx, out, tx);
    }
  }
}

// cx and cy are the result's centre, and hw and hh half the source size, all by integer division
// (a width of 5 gives 2); width and height bound the source reads.
struct RotateFrame {
  int64_t cx, cy, hw, hh, width, height;  // centres; source size
  double cos_a, sin_a;
};

// Maps each result pixel back into the source by the inverse rotation about the two centres, and
// copies it only when it lands inside. A pixel with no source keeps whatever the result already
// held there.
template <int Bits>
void RotateRows(const SourceRows& rows, const Layout& rl, const RotateFrame& f,
                const std::vector<double>& col_cos, const std::vector<double>& col_sin) {
  const double hw = static_cast<double>(f.hw), hh = static_cast<double>(f.hh);
  for (int64_t ty = 0; ty < rl.height; ++ty) {
    uint8_t* out = rl.Row(ty);
    const double dy = static_cast<double>(f.cy - ty);
    const double dy_sin = dy * f.sin_a, dy_cos = dy * f.cos_a;
    for (int64_t tx = 0; tx < rl.width; ++tx) {
      // The rule's expressions, with the per-row and per-column products
      // computed once: the same operations, so the same doubles.
      const double u = col_cos[tx] - dy_sin;
      const double v = dy_cos + col_sin[tx];
      // Trunc rounds toward zero. With hw = 2 and u = -2.5 the sum is -0.5 and sx is 0, so a point
      // half a pixel left of the source still reads column 0.
      const int64_t sx = Trunc(hw + u), sy = Trunc(hh - v);
      if (sx >= 0 && sx < f.width && sy >= 0 && sy < f.height)
        CopyPixel<Bits>(rows.Row(sy), sx, out, tx);
    }
  }
}

}  // namespace

// An allocation failure is recorded as kNoMemory on the source rather than thrown, and the callers
// hand the null pointer straight back.
std::unique_ptr<DIB> DIB::Impl::NewResult(DIB& source) {
  try {
    return std::make_unique<DIB>();
  } catch (...) {
    SetError(source, dibmsg::kNoMemory);
    return nullptr;
  }
}

// Copies rows directly instead of through GetPixel and SetPixel. False means nothing was copied
// and the caller must run its per-pixel loop. True means the result is complete, which includes an
// empty result.
bool DIB::Impl::FastMirror(DIB& s, const Layout& sl, DIB& r, bool horizontal, bool vertical) {
  if (!PlainObject(s)) return false;
  const Layout rl = Read(r);
  if (!rl.WholeRows()) return false;
  if (rl.width <= 0 || rl.height <= 0) return true;
  SourceRows rows(sl);
  if (!rows.Usable()) return false;
  switch (sl.bits) {
    case 1:
      MirrorRows<1>(rows, rl, horizontal, vertical);
      break;
    case 4:
      MirrorRows<4>(rows, rl, horizontal, vertical);
      break;
    case 8:
      MirrorRows<8>(rows, rl, horizontal, vertical);
      break;
    case 16:
      MirrorRows<16>(rows, rl, horizontal, vertical);
      break;
    case 24:
      MirrorRows<24>(rows, rl, horizontal, vertical);
      break;
    case 32:
      MirrorRows<32>(rows, rl, horizontal, vertical);
      break;
    default:
      return false;
  }
  return true;
}

bool DIB::Impl::FastRotate(DIB& s, const Layout& sl, DIB& r, double cos_a, double sin_a) {
  if (!PlainObject(s)) return false;
  const Layout rl = Read(r);
  if (!rl.WholeRows()) return false;
  if (rl.width <= 0 || rl.height <= 0 || sl.width <= 0 || sl.height <= 0) return true;
  // At this limit each of the two column tables holds 2^26 doubles, 512 MiB apiece; a wider result
  // goes to the per-pixel loop instead.
  if (rl.width > (int64_t(1) << 26)) return false;  // keep the column tables modest
  SourceRows rows(sl);
  if (!rows.Usable()) return false;
  RotateFrame f{rl.width / 2, rl.height / 2, sl.width / 2, sl.height / 2,
                sl.width,     sl.height,     cos_a,        sin_a};
  std::vector<double> col_cos(static_cast<size_t>(rl.width)),
      col_sin(static_cast<size_t>(rl.width));
  for (int64_t tx = 0; tx < rl.width; ++tx) {
    const double dx = static_cast<double>(tx - f.cx);
    col_cos[tx] = dx * cos_a;
    col_sin[tx] = dx * sin_a;
  }
  switch (sl.bits) {
    case 1:
      RotateRows<1>(rows, rl, f, col_cos, col_sin);
      break;
    case 4:
      RotateRows<4>(rows, rl, f, col_cos, col_sin);
      break;
    case 8:
      RotateRows<8>(rows, rl, f, col_cos, col_sin);
      break;
    case 16:
      RotateRows<16>(rows, rl, f, col_cos, col_sin);
      break;
    case 24:
      RotateRows<24>(rows, rl, f, col_cos, col_sin);
      break;
    case 32:
      RotateRows<32>(rows, rl, f, col_cos, col_sin);
      break;
    default:
      return false;
  }
  return true;
}

// Rotate calls QuarterTurn only for a source of positive width and height. The loops run over the
// result's own size, which for odd quarters has width and height swapped.
bool DIB::Impl::FastQuarterTurn(DIB& s, const Layout& sl, DIB& r, int quarters) {
  if (!PlainObject(s)) return false;
  const Layout rl = Read(r);
  if (!rl.WholeRows()) return false;
  SourceRows rows(sl);
  if (!rows.Usable()) return false;
  const QuarterSource q{quarters, sl.width, sl.height};
  switch (sl.bits) {
    case 1:
      QuarterTurnRows<1>(rows, rl, q);
      break;
    case 4:
      QuarterTurnRows<4>(rows, rl, q);
      break;
    case 8:
      QuarterTurnRows<8>(rows, rl, q);
      break;
    case 16:
      QuarterTurnRows<16>(rows, rl, q);
      break;
    case 24:
      QuarterTurnRows<24>(rows, rl, q);
      break;
    case 32:
      QuarterTurnRows<32>(rows, rl, q);
      break;
    default:
      return false;
  }
  return true;
}

// Only depths below 16 bits are accepted, with a table of exactly 4 bytes per colour of the
// current image (64 bytes for 16 colours). memmove lets the argument overlap the object's own
// table.
void DIB::SetColourTable(const uint8_t* table, size_t length) {
  const Layout l = Impl::Read(*this);
  if (l.bits >= 16) Throw(dibmsg::kNoColourTable);
  if (!table || length != 4 * static_cast<size_t>(l.colours)) Throw(dibmsg::kBadColourTable);
  std::memmove(l.table, table, length);
  Impl::DropNearest(*this);
}

std::unique_ptr<DIB> DIB::Mirror(int32_t horizontal, int32_t vertical) {
  last_error_.clear();
  std::unique_ptr<DIB> result = Impl::NewResult(*this);
  if (!result) return result;
  DIB& r = *result;
  Impl::Guarded(*this, false, [&] {
    const Layout sl = Impl::Read(*this);
    // Only the value 1 turns a mirror on; 0, 2 or -1 all leave that axis as it is.
    const bool h = horizontal == 1, v = vertical == 1;
    const int64_t w = sl.width, ht = sl.height;
    Impl::CreateImage(r, w, ht, sl.bits, -1);
    // The colour table is copied before any pixel, so indices copied by either path mean the same
    // colours in the result.
    if (sl.Paletted()) r.SetColourTable(sl.table, 4 * static_cast<size_t>(sl.colours));
    if (fast_paths_ && Impl::FastMirror(*this, sl, r, h, v)) {
      CountFastPath();
      return true;
    }
    // Walks the source column by column and writes each pixel to its mirrored place, so each
    // result pixel is written once.
    for (int64_t x = 0; x < w; ++x) {
      for (int64_t y = 0; y < ht; ++y) {
        const int32_t tx = static_cast<int32_t>(h ? w - 1 - x : x);
        const int32_t ty = static_cast<int32_t>(v ? ht - 1 - y : y);
        if (sl.Paletted())
          r.SetPixelIndex(tx, ty, GetPixelIndex(static_cast<int32_t>(x), static_cast<int32_t>(y)));
        else
          Impl::SetPixelChecked(r, tx, ty,
                                GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
      }
    }
    return true;
  });
  return result;
}

// A turn by a whole number of quarter turns moves every pixel to exactly one
// place: the result is the source's pixels permuted. It is created filled,
// as by the general rotation, which shows only when a failure stops the
// copy (a colour table the result cannot take).
void DIB::Impl::QuarterTurn(DIB& s, const Layout& sl, DIB& r, int quarters, int32_t fill) {
  // Even quarter counts keep the size and odd ones swap it: the 3 x 2 image of QuarterSource
  // turned once is 2 x 3.
  const bool upright = quarters % 2 == 0;
  const int64_t new_w = upright ? sl.width : sl.height, new_h = upright ? sl.height : sl.width;
  CreateImage(r, new_w, new_h, sl.bits, fill);
  if (sl.Paletted()) r.SetColourTable(sl.table, 4 * static_cast<size_t>(sl.colours));
  if (s.fast_paths_ && FastQuarterTurn(s, sl, r, quarters)) {
    CountFastPath();
    return;
  }
  const QuarterSource q{quarters, sl.width, sl.height};
  // Pulls each result pixel through the same QuarterSource mapping the fast path uses, so both
  // paths give the same image.
  for (int64_t tx = 0; tx < new_w; ++tx) {
    for (int64_t ty = 0; ty < new_h; ++ty) {
      const int32_t x = static_cast<int32_t>(q.X(tx, ty)), y = static_cast<int32_t>(q.Y(tx, ty));
      if (sl.Paletted())
        r.SetPixelIndex(static_cast<int32_t>(tx), static_cast<int32_t>(ty), s.GetPixelIndex(x, y));
      else
        SetPixelChecked(r, tx, ty, s.GetPixel(x, y));
    }
  }
}

// With one corner of the rectangle at the origin, the other three corners are rotated and
// truncated. Each side of the result is the spread of the four coordinates, 0 included.
std::pair<int64_t, int64_t> DIB::RotatedSize(int64_t width, int64_t height, float degrees) {
  const double a = static_cast<double>(degrees) * kRadiansPerDegree;
  if (!std::isfinite(a)) return {0, 0};
  const int quarters = QuarterTurns(static_cast<double>(degrees));
  // Whole quarter turns skip the trigonometry, since cos and sin of the converted angle do not
  // come out as exact 0 and 1.
  if (quarters >= 0) return quarters % 2 == 0 ? std::pair{width, height} : std::pair{height, width};
  const double cos_a = std::cos(a), sin_a = std::sin(a);
  const double wd = static_cast<double>(width), hd = static_cast<double>(height);
  // Worked: 10 x 10 at 45 degrees gives x1 = y1 = 7, x2 = 14, y2 = 0 (the two products cancel), x3
  // = 7 and y3 = -7. The width is 14 - 0 and the height 7 - (-7), so 14 x 14.
  const int64_t x1 = Trunc(hd * sin_a), y1 = Trunc(hd * cos_a);
  const int64_t x2 = Trunc(wd * cos_a + hd * sin_a), y2 = Trunc(hd * cos_a - wd * sin_a);
  const int64_t x3 = Trunc(wd * cos_a), y3 = Trunc(-wd * sin_a);
  return {std::max({int64_t(0), x1, x2, x3}) - std::min({int64_t(0), x1, x2, x3}),
          std::max({int64_t(0), y1, y2, y3}) - std::min({int64_t(0), y1, y2, y3})};
}

std::unique_ptr<DIB> DIB::Rotate(float degrees, int32_t fill) {
  last_error_.clear();
  std::unique_ptr<DIB> result = Impl::NewResult(*this);
  if (!result) return result;
  DIB& r = *result;
  Impl::Guarded(*this, false, [&] {
    const Layout sl = Impl::Read(*this);
    const double a = static_cast<double>(degrees) * kRadiansPerDegree;
    // A non-finite angle is an error here, whereas RotatedSize answers 0 x 0 for it.
    if (!std::isfinite(a)) Throw(dibmsg::kBadArgument);
    const int quarters = QuarterTurns(static_cast<double>(degrees));
    // An empty source with a quarter-turn angle takes the general path. RotatedSize still keeps or
    // swaps the size there, and with a zero side the loops copy nothing.
    if (quarters >= 0 && sl.width > 0 && sl.height > 0) {
      Impl::QuarterTurn(*this, sl, r, quarters, fill);
      return true;
    }
    const double cos_a = std::cos(a), sin_a = std::sin(a);
    const auto [new_w, new_h] = RotatedSize(sl.width, sl.height, degrees);
    Impl::CreateImage(r, new_w, new_h, sl.bits, fill);
    if (sl.Paletted()) r.SetColourTable(sl.table, 4 * static_cast<size_t>(sl.colours));
    if (fast_paths_ && Impl::FastRotate(*this, sl, r, cos_a, sin_a)) {
      CountFastPath();
      return true;
    }

    // The result's centre maps onto the source's centre: at tx = cx and ty = cy both offsets are
    // 0, so sx = hw and sy = hh.
    const int64_t cx = new_w / 2, cy = new_h / 2, hw = sl.width / 2, hh = sl.height / 2;
    for (int64_t ty = 0; ty < new_h; ++ty) {
      for (int64_t tx = 0; tx < new_w; ++tx) {
        const int64_t dx = tx - cx, dy = cy - ty;
        const double u = static_cast<double>(dx) * cos_a - static_cast<double>(dy) * sin_a;
        // dy counts upward from the centre while rows count downward, hence hh - v but hw + u.
        const double v = static_cast<double>(dy) * cos_a + static_cast<double>(dx) * sin_a;
        const int64_t sx = Trunc(static_cast<double>(hw) + u),
                      sy = Trunc(static_cast<double>(hh) - v);
        // A result pixel whose source falls outside stays as CreateImage filled it.
        if (sx < 0 || sx >= sl.width || sy < 0 || sy >= sl.height) continue;
        const int32_t x = static_cast<int32_t>(sx), y = static_cast<int32_t>(sy);
        if (sl.Paletted())
          r.SetPixelIndex(static_cast<int32_t>(tx), static_cast<int32_t>(ty), GetPixelIndex(x, y));
        else
          Impl::SetPixelChecked(r, tx, ty, GetPixel(x, y));
      }
    }
    return true;
  });
  return result;
}

}  // namespace tamberlo

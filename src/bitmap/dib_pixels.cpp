// Pixel access and rectangle copy of the bitmap object.
#include <algorithm>
#include <cstdlib>

#include "bitmap/dib.h"
#include "bitmap/dib_impl.h"

namespace tamberlo {

using namespace dib_internal;

namespace {

constexpr uint16_t kSkip = 0xFFFF;  // marks a transparent source index

// Colour of every index a paletted source row can hold (0 beyond its table).
void IndexColours(const Layout& l, uint32_t* colours) {
  for (uint32_t i = 0; i < (1u << l.bits); ++i) colours[i] = l.EntryColour(i);
}

uint32_t RowColour(const uint8_t* row, int64_t x, int bits, const uint32_t* index_colours) {
  switch (bits) {
    case 16:
      return Word16Colour(Rd16(row + 2 * x));
    case 24:
      return uint32_t(row[3 * x + 2]) | (uint32_t(row[3 * x + 1]) << 8) |
             (uint32_t(row[3 * x]) << 16);
    case 32:
      return uint32_t(row[4 * x + 2]) | (uint32_t(row[4 * x + 1]) << 8) |
             (uint32_t(row[4 * x]) << 16);
    default:
      return index_colours[RowIndex(row, x, bits)];
  }
}

void RowPutColour(uint8_t* row, int64_t x, int bits, uint32_t c, Nearest* nearest) {
  switch (bits) {
    case 16:
      Wr16(row + 2 * x, Colour16Word(c));
      break;
    case 24:
    case 32: {
      uint8_t* p = row + (bits / 8) * x;
      p[0] = uint8_t(c >> 16);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c);
      break;
    }
    default:
      RowPutIndex(row, x, bits, nearest->Find(c));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Direct paths

// Create's fill on a freshly zeroed pixel area: the per-pixel rule leaves
// every row identical, so one row is encoded and copied.
bool DIB::Impl::FastFill(DIB& d, const Layout& l, uint32_t fill) {
  if (!l.WholeRows()) return false;
  if (l.width <= 0 || l.height <= 0) return true;
  Nearest* nearest = l.Paletted() ? &NearestFor(d, l) : nullptr;
  uint8_t* first = l.Row(0);
  if (l.bits == 24) {
    const uint8_t px[3] = {uint8_t(fill >> 16), uint8_t(fill >> 8), uint8_t(fill)};
    for (int64_t x = 0; x < l.width; ++x) std::memcpy(first + 3 * x, px, 3);
  } else {
    for (int64_t x = 0; x < l.width; ++x) RowPutColour(first, x, l.bits, fill, nearest);
  }
  for (int64_t y = 1; y < l.height; ++y)
    std::memcpy(l.Row(y), first, static_cast<size_t>(l.stride));
  return true;
}

// CopyRect with every pixel inside both images (so the rule could not fail
// midway) and no overlap of the two rectangles in one image (so the rule's
// column order cannot show): row by row, with the rule's colour semantics.
bool DIB::Impl::FastCopy(DIB& s, const Layout& sl, int64_t sx, int64_t sy, int64_t w, int64_t h,
                         DIB& dst, int64_t dx, int64_t dy, int32_t transparent) {
  if (!PlainObject(s) || sx < 0 || sy < 0 || dx < 0 || dy < 0) return false;
  const Layout dl = Read(dst);
  if (!dl.WholeRows()) return false;
  if (&dst == &s && std::llabs(sx - dx) < w && std::llabs(sy - dy) < h) return false;
  SourceRows rows(sl);
  if (!rows.Usable()) return false;

  const int sb = sl.bits, db = dl.bits;
  const bool has_t = transparent != -1;
  const uint32_t t = static_cast<uint32_t>(transparent);
  uint32_t index_colours[256] = {};
  if (sb <= 8) IndexColours(sl, index_colours);
  Nearest* nearest = db <= 8 ? &NearestFor(dst, dl) : nullptr;

  if (sb <= 8 && db <= 8) {
    // Paletted to paletted: each source index always maps to one destination
    // index (or to "skip" for the transparent colour).
    uint16_t map[256];
    bool identity = sb == db;
    for (uint32_t i = 0; i < (1u << sb); ++i) {
      uint32_t c = index_colours[i];
      map[i] = (has_t && c == t) ? kSkip : nearest->Find(c);
      identity = identity && map[i] == i;
    }
    for (int64_t i = 0; i < h; ++i) {
      const uint8_t* src = rows.Row(sy + i);
      uint8_t* out = dl.Row(dy + i);
      if (identity && sb == 8) {
        std::memcpy(out + dx, src + sx, static_cast<size_t>(w));
      } else if (sb == 8 && db == 8) {
        for (int64_t k = 0; k < w; ++k) {
          uint16_t v = map[src[sx + k]];
          if (v != kSkip) out[dx + k] = uint8_t(v);
        }
      } else {
        for (int64_t k = 0; k < w; ++k) {
          uint16_t v = map[RowIndex(src, sx + k, sb)];
          if (v != kSkip) RowPutIndex(out, dx + k, db, v);
        }
      }
    }
    return true;
  }

  if (sb == db && !has_t && sb >= 16) {
    for (int64_t i = 0; i < h; ++i) {
      const uint8_t* src = rows.Row(sy + i);
      uint8_t* out = dl.Row(dy + i);
      switch (sb) {
        case 24:
          std::memcpy(out + 3 * dx, src + 3 * sx, static_cast<size_t>(3 * w));
          break;
        case 32:  // the fourth byte of each destination pixel keeps its value
          for (int64_t k = 0; k < w; ++k) std::memcpy(out + 4 * (dx + k), src + 4 * (sx + k), 3);
          break;
        default:  // 16 bits: five bits per component travel, bit 15 is written as 0
          for (int64_t k = 0; k < w; ++k)
            Wr16(out + 2 * (dx + k), Rd16(src + 2 * (sx + k)) & 0x7FFFu);
      }
    }
    return true;
  }

  for (int64_t i = 0; i < h; ++i) {
    const uint8_t* src = rows.Row(sy + i);
    uint8_t* out = dl.Row(dy + i);
    for (int64_t k = 0; k < w; ++k) {
      uint32_t c = RowColour(src, sx + k, sb, index_colours);
      if (has_t && c == t) continue;
      RowPutColour(out, dx + k, db, c, nearest);
    }
  }
  return true;
}

void DIB::Impl::SetPixelChecked(DIB& d, int64_t x, int64_t y, uint32_t c) {
  const Layout l = Read(d);
  if (!l.Contains(x, y)) Throw(dibmsg::kOutOfRange);
  PutColour(d, l, x, y, c);
}

// ---------------------------------------------------------------------------
// Public operations

uint32_t DIB::GetPixel(int32_t x, int32_t y) {
  last_error_.clear();
  return Impl::Guarded(*this, 0u, [&] {
    const Layout l = Impl::Read(*this);
    if (!l.Contains(x, y)) Throw(dibmsg::kOutOfRange);
    return l.ColourAt(x, y);
  });
}

bool DIB::SetPixel(int32_t x, int32_t y, uint32_t colour) {
  last_error_.clear();
  return Impl::Guarded(*this, false, [&] {
    Impl::SetPixelChecked(*this, x, y, colour);
    return true;
  });
}

int32_t DIB::GetPixelIndex(int32_t x, int32_t y) {
  const Layout l = Impl::Read(*this);
  if (l.bits >= 16) Throw(dibmsg::kNoColourTable);
  if (!l.Contains(x, y)) Throw(dibmsg::kOutOfRange);
  return static_cast<int32_t>(l.IndexAt(x, y));
}

void DIB::SetPixelIndex(int32_t x, int32_t y, int32_t index) {
  const Layout l = Impl::Read(*this);
  if (!l.Contains(x, y)) Throw(dibmsg::kOutOfRange);
  if (l.bits >= 16) Throw(dibmsg::kNoColourTable);
  if (index < 0 || index >= (1 << l.bits)) Throw(dibmsg::kBadIndex);
  l.PutIndex(x, y, static_cast<uint32_t>(index));
}

bool DIB::CopyRect(int32_t sx, int32_t sy, std::optional<int32_t> width,
                   std::optional<int32_t> height, DIB* destination, int32_t dx, int32_t dy,
                   int32_t transparent) {
  last_error_.clear();
  return Impl::Guarded(*this, false, [&] {
    int64_t w = 0, h = 0;
    if (!width || !height) {
      const Layout own = Impl::Read(*this);
      w = own.width;
      h = own.height;
    }
    if (width) w = *width;
    if (height) h = *height;
    DIB& dst = destination ? *destination : *this;
    const Layout dl = Impl::Read(dst);
    if (w == -1) w = dl.width;
    if (h == -1) h = dl.height;
    if (dx + w - 1 > int64_t(dl.width) - 1) Throw(dibmsg::kOutOfRange);
    if (dy + h - 1 > int64_t(dl.height) - 1) Throw(dibmsg::kOutOfRange);
    const Layout sl = Impl::Read(*this);
    if (sx + w - 1 > int64_t(sl.width) - 1) Throw(dibmsg::kOutOfRange);
    if (sy + h - 1 > int64_t(sl.height) - 1) Throw(dibmsg::kOutOfRange);
    if (w <= 0 || h <= 0) return true;
    if (fast_paths_ && Impl::FastCopy(*this, sl, sx, sy, w, h, dst, dx, dy, transparent)) {
      CountFastPath();
      return true;
    }

    // The rule: columns left to right, each top to bottom, one validated read
    // (through the virtual GetPixel) and one validated write per pixel.
    const uint32_t t = static_cast<uint32_t>(transparent);
    for (int64_t x = dx; x <= dx + w - 1; ++x) {
      for (int64_t y = dy; y <= dy + h - 1; ++y) {
        const int64_t px = x + sx - dx, py = y + sy - dy;
        const Layout now = Impl::Read(*this);
        if (!now.Contains(px, py)) Throw(dibmsg::kOutOfRange);
        const uint32_t c = GetPixel(static_cast<int32_t>(px), static_cast<int32_t>(py));
        if (transparent != -1 && c == t) continue;
        Impl::SetPixelChecked(dst, x, y, c);
      }
    }
    return true;
  });
}

}  // namespace tamberlo

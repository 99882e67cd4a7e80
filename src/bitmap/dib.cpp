// The bitmap object: lifecycle, BMP data in and out, size queries, Create.
#include "bitmap/dib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

#include "bitmap/dib_impl.h"

namespace tamberlo {

using namespace dib_internal;

namespace {

// Longest prefix of at most `limit` bytes that does not split a UTF-8 sequence.
size_t Utf8Prefix(const char* text, size_t length, size_t limit) {
  if (length <= limit) return length;
  // Steps back over continuation bytes (top bits 10) so that text[n] is a lead byte and the cut
  // falls before its sequence. With a four-byte sequence at 2..5 and limit 5, n goes 5, 4, 3, 2
  // and returns 2. text[n] is in range because length exceeds limit here.
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// Messages are cut to this many bytes, both in the exception's buffer (which adds a terminator)
// and in last_error_.
constexpr size_t kMessageLimit = 254;

// Red, green and blue of each of the sixteen entries written as a new 4-bit image's colour table.
const uint8_t kTable16[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                 {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                 {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                 {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

struct FixedEntry {
  int index;
  uint8_t r, g, b;
};
// Slots of a new 8-bit table given fixed colours (indices 0 to 9 and 246 to 255); they are written
// after the generated slots.
const FixedEntry kFixed256[20] = {
    {0, 0, 0, 0},         {1, 128, 0, 0},     {2, 0, 128, 0},       {3, 128, 128, 0},
    {4, 0, 0, 128},       {5, 128, 0, 128},   {6, 0, 128, 128},     {7, 192, 192, 192},
    {8, 192, 220, 192},   {9, 166, 202, 240}, {246, 255, 251, 240}, {247, 160, 160, 164},
    {248, 128, 128, 128}, {249, 255, 0, 0},   {250, 0, 255, 0},     {251, 255, 255, 0},
    {252, 0, 0, 255},     {253, 255, 0, 255}, {254, 0, 255, 255},   {255, 255, 255, 255}};

// Entries are four bytes in table order: blue, green, red, then a reserved zero.
void PutEntry(uint8_t* table, int k, uint8_t r, uint8_t g, uint8_t b) {
  table[4 * k] = b;
  table[4 * k + 1] = g;
  table[4 * k + 2] = r;
  table[4 * k + 3] = 0;
}

// Only 2, 16 and 256 entries get colours; any other count writes nothing, which leaves the zeroed
// table from calloc in CreateImage.
void WriteDefaultTable(uint8_t* table, int entries) {
  if (entries == 2) {
    PutEntry(table, 0, 0, 0, 0);
    PutEntry(table, 1, 255, 255, 255);
  } else if (entries == 16) {
    for (int k = 0; k < 16; ++k) PutEntry(table, k, kTable16[k][0], kTable16[k][1], kTable16[k][2]);
  } else if (entries == 256) {
    // Generated slots 10 to 245: red (k % 8) × 32, green ((k / 8) % 8) × 32, blue (k / 64) × 64.
    // For k = 100: red 128, green 128, blue 64.
    for (int k = 10; k < 246; ++k)
      PutEntry(table, k, uint8_t((k % 8) * 32), uint8_t(((k / 8) % 8) * 32),
               uint8_t((k / 64) * 64));
    for (const FixedEntry& e : kFixed256) PutEntry(table, e.index, e.r, e.g, e.b);
  }
}

// The parsed image without its 14-byte file header: info header, 4-byte colour table, then pixel
// bytes, in one malloc'd buffer released with free.
struct ParsedBlock {
  std::unique_ptr<uint8_t[], void (*)(uint8_t*)> data{nullptr, [](uint8_t* p) { std::free(p); }};
  size_t size = 0;
};

// Parses a BMP file image of `length` bytes; `read(offset, count, out)` copies
// bytes of it and returns false when they cannot be had. Reads only the
// header, the colour table and the pixel bytes, each inside the length.
template <typename ReadFn>
ParsedBlock ParseBmp(uint64_t length, ReadFn&& read) {
  // Every parse failure, including a failed read or allocation, throws the same unsupported
  // message.
  auto fail = [] { Throw(dibmsg::kUnsupported); };
  // 54 bytes cover the 14-byte file header plus a 40-byte info header; the first read takes all 54
  // even when the header is the 12-byte kind.
  if (length < 54) fail();
  uint8_t head[54];
  if (!read(0, sizeof head, head)) fail();
  // The two signature bytes at the start of a BMP file.
  if (head[0] != 0x42 || head[1] != 0x4D) fail();
  // A size field larger than the data is rejected; a smaller one is accepted and the real length
  // is used.
  if (Rd32(head + 2) > length) fail();

  // Zeroed, so fields a 12-byte header lacks (compression, colours used) read as 0.
  uint8_t info[kHeaderSize] = {};
  const uint32_t header_size = Rd32(head + 14);
  if (header_size == 40) {
    std::memcpy(info, head + 14, kHeaderSize);
  } else if (header_size == 12) {
    Wr32(info, 40);
    Wr32(info + kWidth, Rd16(head + 18));
    Wr32(info + kHeight, Rd16(head + 20));
    Wr16(info + kPlanes, Rd16(head + 22));
    Wr16(info + kBitCount, Rd16(head + 24));
  } else {
    fail();
  }
  const uint64_t n = ColourCount(Rd16(info + kBitCount), Rd32(info + kColoursUsed));
  const bool core = header_size == 12;
  if (length < 4 * n + (core ? 22 : 50)) fail();
  // The colour table must fit in the data: 3-byte entries from offset 26 after a 12-byte header,
  // 4-byte entries from 54 otherwise. An 8-bit image with 256 entries needs at least 54 + 1024 =
  // 1078 bytes.
  if (length < (core ? 26 + 3 * n : 54 + 4 * n)) fail();
  const uint64_t pixel_offset = Rd32(head + 10);
  if (pixel_offset >= length) fail();
  // Everything from the pixel offset to the end of the data is kept as pixel bytes, whether or not
  // the rows need all of it.
  const uint64_t p = length - pixel_offset;
  // Only uncompressed pixel data is accepted.
  if (Rd32(info + kCompression) != 0) fail();

  const uint64_t total = kHeaderSize + 4 * n + p;
  // Guards the cast to size_t where it is narrower than 64 bits.
  if (total > SIZE_MAX) fail();
  ParsedBlock block;
  block.data.reset(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(total))));
  if (!block.data) fail();  // a failed allocation counts as unusable data
  block.size = static_cast<size_t>(total);
  uint8_t* out = block.data.get();
  std::memcpy(out, info, kHeaderSize);
  // 3-byte entries are widened to 4 bytes with a zero fourth byte, so the block always carries the
  // 4-byte table that Layout reads.
  if (core) {
    std::vector<uint8_t> rgb(static_cast<size_t>(3 * n));
    if (n && !read(26, rgb.size(), rgb.data())) fail();
    for (uint64_t k = 0; k < n; ++k) {
      out[kHeaderSize + 4 * k] = rgb[3 * k];
      out[kHeaderSize + 4 * k + 1] = rgb[3 * k + 1];
      out[kHeaderSize + 4 * k + 2] = rgb[3 * k + 2];
      out[kHeaderSize + 4 * k + 3] = 0;
    }
  } else if (n && !read(54, static_cast<size_t>(4 * n), out + kHeaderSize)) {
    fail();
  }
  // The pixel bytes go straight after the table; anything between the table and the pixel offset
  // is dropped.
  if (!read(pixel_offset, static_cast<size_t>(p), out + kHeaderSize + 4 * n)) fail();
  return block;
}

// The bounds test is written as count > length - offset so that offset + count cannot overflow.
ParsedBlock ParseMemory(const uint8_t* bytes, size_t length) {
  return ParseBmp(length, [&](uint64_t offset, size_t count, uint8_t* out) {
    if (offset > length || count > length - offset) return false;
    if (count) std::memcpy(out, bytes + offset, count);
    return true;
  });
}

// Closes its descriptor when it leaves scope, also when a throw unwinds; it cannot be copied, so
// the close happens once.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads until count bytes are in, at most 1 GiB per call, and retries calls cut short by a signal.
// End of file (0) or any other error gives false.
bool ReadAt(int fd, uint64_t offset, size_t count, uint8_t* out) {
  while (count > 0) {
    size_t chunk = std::min<size_t>(count, size_t(1) << 30);
    ssize_t got = ::pread(fd, out, chunk, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += static_cast<uint64_t>(got);
    count -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Exception and shared helpers

CDIBException::CDIBException(const char* message) {
  // A null message leaves an empty string; a long one is cut at a UTF-8 boundary within
  // kMessageLimit bytes.
  size_t n = 0;
  if (message) {
    n = Utf8Prefix(message, std::strlen(message), kMessageLimit);
    std::memcpy(message_, message, n);
  }
  message_[n] = '\0';
}

// The block comes from malloc or calloc, so it is released with free.
void DIB::FreeBlock::operator()(uint8_t* p) const noexcept { std::free(p); }

namespace dib_internal {

// A nonzero colours-used field wins as it stands; otherwise depths up to 8 give 2^bits entries (4
// bits: 16) and deeper ones none. An invalid depth throws.
uint32_t ColourCount(int bits, uint32_t colours_used) {
  if (!ValidDepth(bits)) Throw(dibmsg::kUnsupported);
  if (colours_used != 0) return colours_used;
  return bits <= 8 ? (1u << bits) : 0u;
}

// Rows are stored bottom-up: with height 10, y = 0 is stored row 9. The byte within the row is x ×
// bits / 8 rounded down, so x = 5 at 4 bits is byte 2. Overflow or a negative stride yields
// UINT64_MAX, which the byte helpers treat as outside the pixels.
uint64_t Layout::PixelOffset(int64_t x, int64_t y) const {
  uint64_t row = static_cast<uint64_t>(height - 1 - y);
  uint64_t off;
  if (stride < 0 || __builtin_mul_overflow(row, static_cast<uint64_t>(stride), &off))
    return UINT64_MAX;
  uint64_t in_row = (static_cast<uint64_t>(x) * static_cast<uint64_t>(bits)) >> 3;
  if (__builtin_add_overflow(off, in_row, &off)) return UINT64_MAX;
  return off;
}

// True only for one plane, non-negative size, and stride × height bytes all present in the pixel
// data.
bool Layout::WholeRows() const {
  if (planes != 1 || width < 0 || height < 0) return false;
  uint64_t need;
  if (__builtin_mul_overflow(static_cast<uint64_t>(stride), static_cast<uint64_t>(height), &need))
    return false;
  return need <= pixel_len;
}

namespace {
// Byte off + k, or 0 outside the pixel data; the test k < pixel_len - off avoids overflowing off +
// k.
uint8_t ByteAtPlus(const Layout& l, uint64_t off, uint64_t k) {
  return (off < l.pixel_len && k < l.pixel_len - off) ? l.pixels[off + k] : 0;
}
void PutBytePlus(const Layout& l, uint64_t off, uint64_t k, uint8_t v) {
  if (off < l.pixel_len && k < l.pixel_len - off) l.pixels[off + k] = v;
}
}  // namespace

// At 1 bit the leftmost pixel is the high bit (x = 3 shifts by 4); at 4 bits even x takes the high
// nibble. Depths above 8 throw.
uint32_t Layout::IndexAt(int64_t x, int64_t y) const {
  uint8_t b = ByteAt(PixelOffset(x, y));
  switch (bits) {
    case 1:
      return (b >> (7 - (x & 7))) & 1u;
    case 4:
      return (x & 1) ? (b & 0x0Fu) : (b >> 4);
    case 8:
      return b;
    default:
      Throw(dibmsg::kUnsupported);
  }
}

// A pixel outside the stored bytes is not written. Indices come from Nearest, which is limited to
// 1 << bits entries, so they fit the bit or nibble.
void Layout::PutIndex(int64_t x, int64_t y, uint32_t index) const {
  uint64_t off = PixelOffset(x, y);
  if (off >= pixel_len) return;
  uint8_t& b = pixels[off];
  switch (bits) {
    case 1: {
      uint8_t mask = uint8_t(0x80u >> (x & 7));
      if (index)
        b |= mask;
      else
        b &= uint8_t(~mask);
      break;
    }
    case 4:
      if (x & 1)
        b = uint8_t((b & 0xF0) + index);
      else
        b = uint8_t(index * 16 + (b & 0x0F));
      break;
    case 8:
      b = uint8_t(index);
      break;
    default:
      Throw(dibmsg::kUnsupported);
  }
}

// An index past the colour count gives 0. The result has red in the low byte: an entry stored as
// blue 10, green 20, red 30 gives 0x0A141E.
uint32_t Layout::EntryColour(uint32_t index) const {
  if (index >= colours) return 0;
  const uint8_t* e = table + 4 * static_cast<size_t>(index);
  return uint32_t(e[2]) | (uint32_t(e[1]) << 8) | (uint32_t(e[0]) << 16);
}

// 24- and 32-bit pixels both read their first three bytes as blue, green, red; the fourth byte of
// a 32-bit pixel is ignored. Bytes past the data read as 0.
uint32_t Layout::ColourAt(int64_t x, int64_t y) const {
  switch (bits) {
    case 1:
    case 4:
    case 8:
      return EntryColour(IndexAt(x, y));
    case 16: {
      uint64_t off = PixelOffset(x, y);
      return Word16Colour(uint32_t(ByteAtPlus(*this, off, 0)) |
                          (uint32_t(ByteAtPlus(*this, off, 1)) << 8));
    }
    case 24:
    case 32: {
      uint64_t off = PixelOffset(x, y);
      return uint32_t(ByteAtPlus(*this, off, 2)) | (uint32_t(ByteAtPlus(*this, off, 1)) << 8) |
             (uint32_t(ByteAtPlus(*this, off, 0)) << 16);
    }
    default:
      Throw(dibmsg::kUnsupported);
  }
}

// Takes at most 256 entries and splits them into per-channel arrays for the search.
Nearest::Nearest(const uint8_t* table, uint32_t count) : count_(std::min<uint32_t>(count, 256)) {
  for (uint32_t k = 0; k < count_; ++k) {
    b_[k] = table[4 * k];
    g_[k] = table[4 * k + 1];
    r_[k] = table[4 * k + 2];
  }
}

uint8_t Nearest::Find(uint32_t colour) {
  // The key is the 24-bit colour plus one, so it is never 0.
  const uint32_t key = (colour & 0xFFFFFFu) + 1;
  const uint32_t slot = (key * 2654435761u) >> (32 - kCacheBits);
  // Each slot holds one colour's answer; another colour landing on the slot replaces it.
  if (keys_[slot] == key) return answers_[slot];
  const int r = int(colour & 255), g = int((colour >> 8) & 255), b = int((colour >> 16) & 255);
  uint32_t best = 0;
  int best_distance = INT_MAX;
  // Squared distance in red, green and blue; on a tie the lower index stays, and an exact match
  // ends the search. With no entries the answer is 0.
  for (uint32_t k = 0; k < count_; ++k) {
    int dr = r - r_[k], dg = g - g_[k], db = b - b_[k];
    int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = k;
      if (distance == 0) break;
    }
  }
  keys_[slot] = key;
  answers_[slot] = uint8_t(best);
  return uint8_t(best);
}

void SourceRows::Free::operator()(uint8_t* p) const noexcept { std::free(p); }

// Sets up row access even when the stored bytes end early. usable_ stays false for an empty image,
// overlapping rows, an oversized row or a failed allocation.
SourceRows::SourceRows(const Layout& l) {
  if (l.width <= 0 || l.height <= 0) return;
  const int64_t row_bytes = RowBytes(l.bits, l.width);
  if (l.stride < row_bytes) return;  // rows would overlap (planes other than 1)
  base_ = l.pixels;
  stride_ = l.stride;
  height_ = l.height;
  const uint64_t len = l.pixel_len;
  // Number of whole rows stored: with stride 12, row bytes 10 and 40 stored bytes, (40 − 10) / 12
  // + 1 = 3.
  full_ =
      len < uint64_t(row_bytes) ? 0 : int64_t((len - uint64_t(row_bytes)) / uint64_t(stride_)) + 1;
  if (full_ < height_) {
    // Rows beyond the stored bytes: scratch copies, so they must stay modest.
    if (row_bytes > (int64_t(1) << 28)) return;
    zero_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(row_bytes), 1)));
    if (!zero_) return;
    uint64_t start = uint64_t(full_) * uint64_t(stride_);
    if (start < len) {
      partial_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(row_bytes), 1)));
      if (!partial_) return;
      // The copy is shorter than a row, because a whole row there would have been counted in
      // full_; the rest of the copy stays zero.
      std::memcpy(partial_.get(), base_ + start, static_cast<size_t>(len - start));
    }
  } else {
    // Stored bytes beyond height rows are ignored.
    full_ = height_;
  }
  usable_ = true;
}

}  // namespace dib_internal

// ---------------------------------------------------------------------------
// Impl

Layout DIB::Impl::Read(const DIB& d) {
  // Every query made without an image throws here.
  if (!d.block_) Throw(dibmsg::kNotCreated);
  uint8_t* b = d.block_.get();
  Layout l;
  l.width = static_cast<int32_t>(Rd32(b + kWidth));
  l.height = static_cast<int32_t>(Rd32(b + kHeight));
  l.bits = Rd16(b + kBitCount);
  l.planes = Rd16(b + kPlanes);
  l.colours = ColourCount(l.bits, Rd32(b + kColoursUsed));
  l.stride = RowStride(l.bits, l.planes, l.width);
  l.table = b + kHeaderSize;
  // Pixels start after the header and colour table; if the block ends before them, pixel_len is 0.
  const uint64_t head = kHeaderSize + 4 * uint64_t(l.colours);
  l.pixels = b + head;
  l.pixel_len = d.block_size_ > head ? d.block_size_ - head : 0;
  return l;
}

// Nearest-entry tables are built from the palette of the block in hand, so they are dropped
// whenever the block goes.
void DIB::Impl::DropNearest(DIB& d) {
  if (d.impl_)
    for (auto& table : d.impl_->nearest) table.reset();
}

void DIB::Impl::Release(DIB& d) {
  d.block_.reset();
  d.block_size_ = 0;
  DropNearest(d);
}

// One table per paletted depth (1, 4, 8), built on first use. Its entry count is capped at 1 <<
// bits so a chosen index always fits the pixel.
Nearest& DIB::Impl::NearestFor(DIB& d, const Layout& l) {
  const int slot = l.bits == 1 ? 0 : l.bits == 4 ? 1 : 2;
  if (!d.impl_) d.impl_ = std::make_unique<Impl>();
  auto& table = d.impl_->nearest[slot];
  if (!table)
    table = std::make_unique<Nearest>(l.table, std::min<uint32_t>(l.colours, 1u << l.bits));
  return *table;
}

void DIB::Impl::SetError(DIB& d, const char* message) {
  try {
    // If the copy fails to allocate, the error is left empty rather than throwing.
    d.last_error_.assign(message, Utf8Prefix(message, std::strlen(message), kMessageLimit));
  } catch (...) {
    d.last_error_.clear();
  }
}

// True only when the object's dynamic type is exactly DIB, not a derived class.
bool DIB::Impl::PlainObject(const DIB& d) { return typeid(d) == typeid(DIB); }

// Paletted pixels store the nearest table entry. 24- and 32-bit pixels write blue, green, red and
// leave a 32-bit pixel's fourth byte as it was. Writes outside the stored bytes are dropped.
void DIB::Impl::PutColour(DIB& d, const Layout& l, int64_t x, int64_t y, uint32_t c) {
  switch (l.bits) {
    case 1:
    case 4:
    case 8:
      l.PutIndex(x, y, NearestFor(d, l).Find(c));
      break;
    case 16: {
      uint32_t w = Colour16Word(c);
      uint64_t off = l.PixelOffset(x, y);
      PutBytePlus(l, off, 0, uint8_t(w));
      PutBytePlus(l, off, 1, uint8_t(w >> 8));
      break;
    }
    case 24:
    case 32: {
      uint64_t off = l.PixelOffset(x, y);
      PutBytePlus(l, off, 0, uint8_t(c >> 16));
      PutBytePlus(l, off, 1, uint8_t(c >> 8));
      PutBytePlus(l, off, 2, uint8_t(c));
      break;
    }
    default:
      Throw(dibmsg::kUnsupported);
  }
}

void DIB::Impl::CreateImage(DIB& d, int64_t width, int64_t height, int64_t depth, int32_t fill) {
  // The old image goes first, so a Create that throws leaves no image.
  Release(d);
  if (!ValidDepth(depth)) Throw(dibmsg::kBadDepth);
  if (width < 0 || height < 0) Throw(dibmsg::kBadArgument);
  if (width > INT32_MAX || height > INT32_MAX) Throw(dibmsg::kTooLarge);
  const uint64_t n = depth <= 8 ? (1u << depth) : 0;
  const uint64_t stride = static_cast<uint64_t>(RowStride(depth, 1, width));
  uint64_t area;
  if (__builtin_mul_overflow(stride, static_cast<uint64_t>(height), &area))
    Throw(dibmsg::kTooLarge);
  const uint64_t total = kHeaderSize + 4 * n + area;
  // Both the pixel area and the whole file, with its 14-byte header, must stay within
  // kMaxFileImage.
  if (area > kMaxFileImage || 14 + total > kMaxFileImage) Throw(dibmsg::kTooLarge);
  // Zeroed pages come cheaply from the allocator; the pixel area need not be
  // cleared, but this way nothing uninitialised is ever read.
  uint8_t* p = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total), 1));
  if (!p) Throw(dibmsg::kNoMemory);
  d.block_.reset(p);
  d.block_size_ = static_cast<size_t>(total);
  Wr32(p, 40);
  Wr32(p + kWidth, static_cast<uint32_t>(width));
  Wr32(p + kHeight, static_cast<uint32_t>(height));
  Wr16(p + kPlanes, 1);
  Wr16(p + kBitCount, static_cast<uint32_t>(depth));
  WriteDefaultTable(p + kHeaderSize, static_cast<int>(n));
  // A fill of -1 leaves the pixels zeroed, which in a paletted image is entry 0.
  if (fill == -1) return;
  const Layout l = Read(d);
  const uint32_t colour = static_cast<uint32_t>(fill);
  if (d.fast_paths_ && FastFill(d, l, colour)) {
    CountFastPath();
    return;
  }
  // Fallback when no fast path applies: every pixel through PutColour, column by column.
  for (int64_t x = 0; x < l.width; ++x)
    for (int64_t y = 0; y < l.height; ++y) PutColour(d, l, x, y, colour);
}

// ---------------------------------------------------------------------------
// Public operations

// Nothing is allocated until an image arrives; the nearest-entry tables
// come with the first SetPixel on a paletted image.
DIB::DIB() = default;
DIB::~DIB() = default;

bool DIB::LoadFile(const char* path) {
  last_error_.clear();
  return Impl::Guarded(*this, false, [&] {
    if (!path) Throw(dibmsg::kBadArgument);
    // Non-blocking, so a FIFO or device given as the path cannot stall the open.
    FileHandle file(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
      Throw(dibmsg::kCannotOpen);
    // Released only once the open succeeded, so a path that cannot be opened keeps the old image,
    // while a parse failure leaves none.
    Impl::Release(*this);
    const uint64_t length = static_cast<uint64_t>(st.st_size);
    // No BMP file image exceeds its 32-bit size field.
    if (length > kMaxFileImage) Throw(dibmsg::kUnsupported);
    ParsedBlock block = ParseBmp(length, [&](uint64_t offset, size_t count, uint8_t* out) {
      return ReadAt(file.get(), offset, count, out);
    });
    block_.reset(block.data.release());
    block_size_ = block.size;
    return true;
  });
}

bool DIB::LoadData(const uint8_t* data, size_t length) {
  last_error_.clear();
  return Impl::Guarded(*this, false, [&] {
    // Throws before any release, so a null pointer keeps the current image.
    if (!data) Throw(dibmsg::kUnsupported);  // no block at all: the image stays
    // Parsed before the old image goes, so the bytes may be this object's own.
    ParsedBlock block;
    try {
      block = ParseMemory(data, length);
    } catch (...) {
      // A failed parse still drops the old image before the error goes on.
      Impl::Release(*this);
      throw;
    }
    Impl::Release(*this);
    block_.reset(block.data.release());
    block_size_ = block.size;
    return true;
  });
}

bool DIB::LoadData(const std::vector<uint8_t>& block) {
  static const uint8_t kNothing = 0;
  // An empty vector passes a non-null pointer with length 0, so it is parsed and fails on the
  // 54-byte minimum, releasing the image instead of keeping it.
  return LoadData(block.empty() ? &kNothing : block.data(), block.size());
}

// Rebuilds a BMP file: a 14-byte file header giving the total size and the pixel offset (14 +
// header + table), then the block's header, table and pixel rows.
std::vector<uint8_t> DIB::GetData() {
  last_error_.clear();
  return Impl::Guarded(*this, std::vector<uint8_t>(), [&] {
    const Layout l = Impl::Read(*this);
    // Rows stored top-down (negative height) are carried as they are.
    const uint64_t rows = l.height < 0 ? uint64_t(-int64_t(l.height)) : uint64_t(l.height);
    uint64_t area = 0;
    // With a stride of 0 or less the area stays 0 and no pixel bytes are written.
    if (l.stride > 0 && __builtin_mul_overflow(uint64_t(l.stride), rows, &area))
      Throw(dibmsg::kTooLarge);
    const uint64_t head = kHeaderSize + 4 * uint64_t(l.colours);
    if (area > kMaxFileImage || 14 + head + area > kMaxFileImage) Throw(dibmsg::kTooLarge);
    const uint64_t total = 14 + head + area;
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(total));
    uint8_t file_header[14] = {0x42, 0x4D};
    Wr32(file_header + 2, static_cast<uint32_t>(total));
    Wr32(file_header + 10, static_cast<uint32_t>(14 + head));
    out.insert(out.end(), file_header, file_header + 14);
    // Stored bytes beyond the area are left out; with an area of 16 and 10 stored bytes, 10 are
    // copied and the resize below adds 6 zeros.
    const uint64_t stored = std::min<uint64_t>(area, l.pixel_len);
    out.insert(out.end(), block_.get(), block_.get() + head + stored);
    out.resize(static_cast<size_t>(total));  // rows missing from the block are zero
    return out;
  });
}

int32_t DIB::GetWidth() {
  last_error_.clear();
  // -1 is the failure value handed to Guarded, returned for instance when no image is loaded.
  return Impl::Guarded(*this, int32_t(-1), [&] { return Impl::Read(*this).width; });
}

int32_t DIB::GetHeight() {
  last_error_.clear();
  return Impl::Guarded(*this, int32_t(-1), [&] { return Impl::Read(*this).height; });
}

int16_t DIB::GetBitDepth() {
  last_error_.clear();
  return Impl::Guarded(*this, int16_t(-1),
                       [&] { return static_cast<int16_t>(Impl::Read(*this).bits); });
}

bool DIB::Create(int32_t width, int32_t height, int32_t depth, int32_t fill) {
  last_error_.clear();
  return Impl::Guarded(*this, false, [&] {
    // The 32-bit arguments widen to 64-bit for CreateImage's checks.
    Impl::CreateImage(*this, width, height, depth, fill);
    return true;
  });
}

}  // namespace tamberlo

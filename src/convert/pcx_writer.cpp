// PCX output: version 5, three 8-bit planes (red, green, blue) per scan line,
// run-length encoded.
#include <cstdio>
#include <vector>

#include "convert/format_table.h"
#include "convert/own_formats.h"
#include "convert/writers.h"

namespace tamberlo::kit {

// Runs span at most 63 bytes, the largest count the six low bits can hold. A lone byte from 0xC0
// up needs the 0xC1 prefix because a reader would take it for a count, so the worst case is two
// bytes out per byte in, hence out's 2n. Example: 05 05 05 D0 becomes C3 05 C1 D0.
size_t own::PcxEncode(const uint8_t* in, size_t n, uint8_t* out) {
  uint8_t* o = out;
  size_t p = 0;
  while (p < n) {
    const uint8_t c = in[p];
    size_t run = 1;
    while (run < 63 && p + run < n && in[p + run] == c) ++run;
    // Runs of two are coded as count and byte even below 0xC0; the two forms are the same size.
    if (run >= 2) {
      *o++ = static_cast<uint8_t>(0xC0 + run);
      *o++ = c;
    } else if (c < 0xC0) {
      *o++ = c;
    } else {
      *o++ = 0xC1;
      *o++ = c;
    }
    p += run;
  }
  return static_cast<size_t>(o - out);
}

namespace {

constexpr size_t kHeaderSize = 128;

// x max is width - 1 and bytes per plane line the width rounded up to even,
// both 16-bit fields; y max is height - 1.
constexpr int32_t kMaxWidth = 65534;
// The heights are limited so that height - 1 = 65535 fits. The widths stop at 65534 because 65535
// would round up to 65536 bytes per line.
constexpr int32_t kMaxHeight = 65536;

void BuildHeader(uint8_t* h, int32_t width, int32_t height, uint32_t bytes_per_line) {
  // Zeroing also sets x min and y min to 0, so the bounds are 0 to width - 1 and 0 to height - 1.
  std::memset(h, 0, kHeaderSize);
  h[0] = 10;  // manufacturer
  h[1] = 5;   // version
  h[2] = 1;   // run-length encoding
  h[3] = 8;   // bits per pixel per plane
  own::PutLe16(h + 8, static_cast<uint32_t>(width - 1));
  own::PutLe16(h + 10, static_cast<uint32_t>(height - 1));
  own::PutLe16(h + 12, 300);
  own::PutLe16(h + 14, 300);
  h[65] = 3;  // planes
  own::PutLe16(h + 66, bytes_per_line);
  own::PutLe16(h + 70, 800);
  own::PutLe16(h + 72, 600);
}

}  // namespace

Status WritePcx(const std::string& path, const KitImage& image, int depth) {
  if (depth != 8 && depth != 24) return WriteFailed();
  if (image.Empty()) return WriteFailed();
  if (image.width() > kMaxWidth || image.height() > kMaxHeight) return WriteFailed();

  KitImage scratch;
  // Grey and palette pictures are widened to RGB here, so depth 8 and depth 24 both give three
  // 8-bit planes.
  const KitImage* source = own::AtDepth(image, 24, scratch);
  if (!source) return WriteFailed();

  const int32_t width = source->width();
  // Example: width 5 gives 6 bytes per plane line.
  const size_t bytes_per_line = (static_cast<size_t>(width) + 1) & ~size_t{1};
  std::vector<uint8_t> line, encoded;
  try {
    line.assign(3 * bytes_per_line, 0);  // the fill byte of odd widths stays 0
    encoded.resize(2 * line.size());
  } catch (const std::bad_alloc&) {
    return WriteFailed();
  }

  own::OutputFile out;
  if (!out.Create(path)) return WriteFailed();

  uint8_t header[kHeaderSize];
  BuildHeader(header, width, source->height(), static_cast<uint32_t>(bytes_per_line));
  out.Write(header, sizeof header);

  uint8_t* red = line.data();
  uint8_t* green = red + bytes_per_line;
  uint8_t* blue = green + bytes_per_line;
  // Once a write fails, the loop stops, Finish returns false and Discard deletes the partial file.
  for (int32_t y = 0; y < source->height() && out.ok(); ++y) {
    const uint8_t* s = source->row(y);
    for (int32_t x = 0; x < width; ++x, s += 3) {
      red[x] = s[0];
      green[x] = s[1];
      blue[x] = s[2];
    }
    // The three planes are coded as one line, so a run may cross from one plane into the next, as
    // PCX line decoding allows.
    out.Write(encoded.data(), own::PcxEncode(line.data(), line.size(), encoded.data()));
  }
  if (!out.Finish()) {
    out.Discard();
    return WriteFailed();
  }
  return Status::Ok();
}

Status WritePcxFile(const std::string& path, const KitImage& image, const WriteSettings&) {
  return WritePcx(path, image, 24);
}

}  // namespace tamberlo::kit

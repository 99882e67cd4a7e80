// BMP writer: 24-bit, bottom-up, uncompressed, with the 40-byte information
// header and the pixel data at offset 54. Row padding bytes are 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "convert/format_table.h"
#include "convert/writers.h"

namespace tamberlo::kit {

namespace {

// The 14-byte file header plus the 40-byte information header; it is both the pixel data offset
// written at byte 10 and the fixed part of the file size.
constexpr uint32_t kHeadersSize = 54;
// The row buffer's target size: rows are gathered up to about 1 MiB and written with one fwrite
// per chunk, not one per row.
constexpr size_t kChunkBytes = size_t{1} << 20;

// Little-endian, as every BMP header field is stored.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

bool WriteRows(std::FILE* file, const KitImage& image) {
  const size_t width = static_cast<size_t>(image.width());
  const size_t row_bytes = width * 3;
  // Rounds the row up to a multiple of 4 bytes: width 1001 gives 3003 bytes and a stride of 3004,
  // one padding byte.
  const size_t stride = (row_bytes + 3) & ~size_t{3};
  // A row wider than the chunk still gets a buffer of one row; otherwise the chunk holds whole
  // rows, for a 3004-byte stride 1048576 / 3004 = 349 rows.
  const size_t rows_per_chunk = stride >= kChunkBytes ? 1 : kChunkBytes / stride;
  // calloc: the padding bytes stay 0 for every row written through it.
  std::unique_ptr<uint8_t, decltype(&std::free)> chunk(
      static_cast<uint8_t*>(std::calloc(rows_per_chunk, stride)), &std::free);
  if (chunk == nullptr) return false;

  // Bottom-up: the picture's last row is the file's first.
  int32_t y = image.height() - 1;
  while (y >= 0) {
    size_t rows = 0;
    for (; rows < rows_per_chunk && y >= 0; ++rows, --y) {
      const uint8_t* s = image.row(y);
      uint8_t* d = chunk.get() + rows * stride;
      // Reverses each pixel's three bytes, since BMP stores blue first; the padding after them is
      // never written and keeps calloc's zeros.
      for (size_t x = 0; x < width; ++x, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      }
    }
    // The final chunk may hold fewer rows than rows_per_chunk, so only the filled rows are
    // written, each with its padding.
    if (std::fwrite(chunk.get(), stride, rows, file) != rows) return false;
  }
  return true;
}

}  // namespace

Status WriteBmp(const std::string& path, const KitImage& image, int depth) {
  // Only 24-bit output is written; an empty or zero-sized picture is refused before any file is
  // created.
  if (depth != 24 || image.Empty() || image.width() < 1 || image.height() < 1) return WriteFailed();
  const KitImage* rgb = &image;
  KitImage converted;
  // Other depths are converted into a local copy, and the caller's picture is left as it is.
  if (image.bpp() != 24) {
    if (!ConvertDepth(image, converted, 24)) return WriteFailed();
    rgb = &converted;
  }

  // Computed in 64 bits so that width * 3 and stride * height cannot overflow before the size
  // check.
  const uint64_t stride = (static_cast<uint64_t>(rgb->width()) * 3 + 3) & ~uint64_t{3};
  const uint64_t file_size = kHeadersSize + stride * static_cast<uint64_t>(rgb->height());
  if (file_size > UINT32_MAX) return WriteFailed();  // the size field could not hold it

  // The remaining header bytes are zero from this aggregate initialisation.
  uint8_t header[kHeadersSize] = {'B', 'M'};
  Put32(header + 2, static_cast<uint32_t>(file_size));
  Put32(header + 10, kHeadersSize);
  Put32(header + 14, 40);
  Put32(header + 18, static_cast<uint32_t>(rgb->width()));
  // A positive height marks the rows as bottom-up, matching WriteRows' order.
  Put32(header + 22, static_cast<uint32_t>(rgb->height()));
  Put16(header + 26, 1);
  Put16(header + 28, 24);
  // Compression, image size, resolutions and colour counts stay 0.

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return WriteFailed();
  // The rows are written only after the whole header was written.
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header && WriteRows(file, *rgb);
  // A failing fclose also fails the write, since buffered bytes can still be lost there.
  if (std::fclose(file) != 0) ok = false;
  return Written(ok);
}

// The settings are ignored: BMP output has no options.
Status WriteBmpFile(const std::string& path, const KitImage& image, const WriteSettings&) {
  return WriteBmp(path, image, 24);
}

}  // namespace tamberlo::kit

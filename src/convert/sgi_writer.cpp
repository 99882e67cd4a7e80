// SGI image output: a 512-byte big-endian header, then the uncompressed
// channels red, green, blue (and alpha, for a 32-bit picture), each from the
// bottom row up.
#include <cstring>
#include <vector>

#include "convert/format_table.h"
#include "convert/own_formats.h"
#include "convert/writers.h"

namespace tamberlo::kit {
namespace {

constexpr size_t kHeaderSize = 512;
constexpr int32_t kMaxSide = 65535;  // x size and y size are 16-bit fields

void BuildHeader(uint8_t* h, int32_t width, int32_t height, int channels) {
  std::memset(h, 0, kHeaderSize);
  own::PutBe16(h, 474);  // magic
  h[2] = 0;              // verbatim storage
  h[3] = 1;              // bytes per channel
  own::PutBe16(h + 4, 3);
  own::PutBe16(h + 6, static_cast<uint32_t>(width));
  own::PutBe16(h + 8, static_cast<uint32_t>(height));
  own::PutBe16(h + 10, static_cast<uint32_t>(channels));
  own::PutBe32(h + 12, 0);
  own::PutBe32(h + 16, 255);
  static const char kName[] = "Quorlanix SGI Exports";
  std::memcpy(h + 24, kName, sizeof kName - 1);  // colour map at 104: 0, normal
}

}  // namespace

Status WriteSgi(const std::string& path, const KitImage& image) {
  if (image.Empty()) return WriteFailed();
  if (image.width() > kMaxSide || image.height() > kMaxSide) return WriteFailed();

  // A 32-bit picture's A, R, G, B: alpha is the fourth channel.
  const int channels = image.bpp() == 32 ? 4 : 3;
  KitImage scratch;
  const KitImage* source = channels == 4 ? &image : own::AtDepth(image, 24, scratch);
  if (!source) return WriteFailed();
  const size_t step = static_cast<size_t>(channels);

  const int32_t width = source->width();
  std::vector<uint8_t> channel_row;
  try {
    channel_row.resize(static_cast<size_t>(width));
  } catch (const std::bad_alloc&) {
    return WriteFailed();
  }

  own::OutputFile out;
  if (!out.Create(path)) return WriteFailed();
  uint8_t header[kHeaderSize];
  BuildHeader(header, width, source->height(), channels);
  out.Write(header, sizeof header);
  for (int c = 0; c < channels && out.ok(); ++c) {
    const int slot = channels == 4 ? (c + 1) % 4 : c;
    for (int32_t y = source->height() - 1; y >= 0; --y) {
      const uint8_t* s = source->row(y) + slot;
      for (int32_t x = 0; x < width; ++x, s += step) channel_row[static_cast<size_t>(x)] = *s;
      out.Write(channel_row.data(), channel_row.size());
    }
  }
  if (!out.Finish()) {
    out.Discard();
    return WriteFailed();
  }
  return Status::Ok();
}

Status WriteSgiFile(const std::string& path, const KitImage& image, const WriteSettings&) {
  return WriteSgi(path, image);
}

}  // namespace tamberlo::kit

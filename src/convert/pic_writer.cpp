// Softimage PIC output: a 104-byte big-endian header, one channel packet for
// uncompressed 8-bit red, green and blue, then the rows top to bottom.
#include <bit>
#include <cstring>

#include "convert/format_table.h"
#include "convert/own_formats.h"
#include "convert/writers.h"

namespace tamberlo::kit {
namespace {

constexpr size_t kHeaderSize = 104;
constexpr int32_t kMaxSide = 65535;  // width and height are 16-bit fields

void BuildHeader(uint8_t* h, int32_t width, int32_t height) {
  std::memset(h, 0, kHeaderSize);
  own::PutBe32(h, 0x5380F634);  // magic; the version float at 4 stays 0
  static const char kCreator[] =
      "Create by"
      "Orvinkessal";
  std::memcpy(h + 8, kCreator, sizeof kCreator - 1);  // comment, zero-filled to 88
  std::memcpy(h + 88, "PICT", 4);
  own::PutBe16(h + 92, static_cast<uint32_t>(width));
  own::PutBe16(h + 94, static_cast<uint32_t>(height));
  const float ratio = static_cast<float>(static_cast<double>(width) / height);
  own::PutBe32(h + 96, std::bit_cast<uint32_t>(ratio));
  own::PutBe16(h + 100, 3);  // fields: full frame; pad at 102 stays 0
}

}  // namespace

Status WritePic(const std::string& path, const KitImage& image, int depth) {
  if (depth != 24) return WriteFailed();
  if (image.Empty()) return WriteFailed();
  if (image.width() > kMaxSide || image.height() > kMaxSide) return WriteFailed();

  KitImage scratch;
  const KitImage* source = own::AtDepth(image, 24, scratch);
  if (!source) return WriteFailed();

  own::OutputFile out;
  if (!out.Create(path)) return WriteFailed();
  uint8_t header[kHeaderSize];
  BuildHeader(header, source->width(), source->height());
  out.Write(header, sizeof header);
  // Channel packet: last in chain, 8 bits, uncompressed, red+green+blue.
  const uint8_t packet[4] = {0, 8, 0, 0xE0};
  out.Write(packet, sizeof packet);
  out.Write(source->pixels(), source->size_bytes());
  return Written(out.Finish());
}

Status WritePicFile(const std::string& path, const KitImage& image, const WriteSettings&) {
  return WritePic(path, image, 24);
}

}  // namespace tamberlo::kit

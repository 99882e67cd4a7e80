// The signatures of formats no reader decodes, for the unknown-format refusal.
#include "convert/format_guess.h"

#include <cstring>
#include <string_view>

namespace tamberlo::kit {

namespace {

struct Signature {
  size_t offset;
  std::string_view bytes;
  const char* name;
};

using namespace std::string_view_literals;

// Fixed bytes at a fixed place; the first match names the format.
constexpr Signature kSignatures[] = {
    {0, "GIF87a"sv, "GIF"},
    {0, "GIF89a"sv, "GIF"},
    {8, "WEBP"sv, "WebP"},  // after "RIFF" and a length, checked below
    {0, "8BPS"sv, "PSD"},
    {4, "ftypavif"sv, "AVIF"},
    {4, "ftypavis"sv, "AVIF"},
    {4, "ftypheic"sv, "HEIC"},
    {4, "ftypheix"sv, "HEIC"},
    {4, "ftyphevc"sv, "HEIC"},
    {4, "ftyphevx"sv, "HEIC"},
    {4, "ftypheim"sv, "HEIC"},
    {4, "ftypheis"sv, "HEIC"},
    {4, "ftypmif1"sv, "HEIF"},
    {4, "ftypmsf1"sv, "HEIF"},
    {0, "\xFF\x0A"sv, "JPEG XL"},
    {0, "\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A"sv, "JPEG XL"},
    {0, "\x00\x00\x00\x0CjP  \x0D\x0A\x87\x0A"sv, "JPEG 2000"},
    {0, "\xFF\x4F\xFF\x51"sv, "JPEG 2000"},
    {0, "\x00\x00\x01\x00"sv, "ICO"},
    {0, "\x00\x00\x02\x00"sv, "CUR"},
    {0, "%PDF"sv, "PDF"},
    {0, "%!PS"sv, "PostScript"},
    {0, "\x76\x2F\x31\x01"sv, "OpenEXR"},
    {0, "qoif"sv, "QOI"},
    {0, "DDS "sv, "DDS"},
    {0, "\x53\x80\xF6\x34"sv, "PIC"},
    {0, "\x01\xDA"sv, "SGI"},
    {0, "PK\x03\x04"sv, "ZIP"},
    {0, "<svg"sv, "SVG"},
};

bool At(std::span<const uint8_t> head, size_t offset, std::string_view bytes) {
  return head.size() >= offset + bytes.size() &&
         std::memcmp(head.data() + offset, bytes.data(), bytes.size()) == 0;
}

// Netpbm: "P1".."P6" and white space.
const char* Netpbm(std::span<const uint8_t> head) {
  if (head.size() < 3 || head[0] != 'P' || std::strchr(" \t\r\n", head[2]) == nullptr ||
      head[2] == '\0') {
    return nullptr;
  }
  switch (head[1]) {
    case '1':
    case '4':
      return "PBM";
    case '2':
    case '5':
      return "PGM";
    case '3':
    case '6':
      return "PPM";
    default:
      return nullptr;
  }
}

}  // namespace

const char* LooksLike(std::span<const uint8_t> head) {
  for (const Signature& s : kSignatures) {
    if (!At(head, s.offset, s.bytes)) continue;
    if (s.offset == 8 && !At(head, 0, "RIFF"sv)) continue;
    return s.name;
  }
  return Netpbm(head);
}

}  // namespace tamberlo::kit

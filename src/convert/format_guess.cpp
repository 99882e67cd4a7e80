// The signatures of formats no reader decodes, for the unknown-format refusal.
#include "convert/format_guess.h"

#include <cstring>
#include <string_view>

namespace tamberlo::kit {

namespace {

using namespace std::string_view_literals;

// Fixed bytes at a fixed place; the first match names the format. Only
// formats no reader decodes: a file that a reader's sniff takes never gets
// here, and one it refuses is refused as that reader's damaged data.
constexpr Signature kSignatures[] = {
    {0, "8BPS"sv, "PSD"},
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
    {0, "PK\x03\x04"sv, "ZIP"},
    {0, "<svg"sv, "SVG"},
};

bool At(std::span<const uint8_t> head, size_t offset, std::string_view bytes) {
  return head.size() >= offset + bytes.size() &&
         std::memcmp(head.data() + offset, bytes.data(), bytes.size()) == 0;
}

}  // namespace

const char* LooksLike(std::span<const uint8_t> head) {
  for (const Signature& s : kSignatures) {
    if (At(head, s.offset, s.bytes)) return s.name;
  }
  return nullptr;
}

std::span<const Signature> GuessedSignatures() { return kSignatures; }

}  // namespace tamberlo::kit

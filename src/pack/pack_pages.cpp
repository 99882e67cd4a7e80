// Page names, the pack's time and XML escaping.
#include "pack/pack_pages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace tamberlo::pack {

std::string PageNumber(size_t number, size_t count) {
  // The width is the digit count of count, never below three; a number with more digits than that
  // is returned unpadded, so 1500 of 40 gives "1500".
  const size_t width = std::max<size_t>(3, std::to_string(count).size());
  std::string digits = std::to_string(number);
  return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

std::string PageExtension(const PackPage& page) {
  std::string extension = kit::RowOf(page.format).extension;
  // Lower-cases the kit table's extension byte by byte, casting each byte to unsigned char for
  // std::tolower.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

std::time_t NewestPageTime(const std::vector<PackPage>& pages) {
  std::time_t newest = 0;
  for (const PackPage& page : pages) {
    struct stat st;
    // A page whose file cannot be stat'ed is skipped rather than failing, so it adds nothing to
    // the newest time.
    if (stat(page.path.c_str(), &st) == 0) newest = std::max(newest, st.st_mtime);
  }
  return newest;
}

std::string XmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Every other byte, including each byte of a UTF-8 sequence, is copied unchanged.
        out += c;
    }
  }
  return out;
}

}  // namespace tamberlo::pack

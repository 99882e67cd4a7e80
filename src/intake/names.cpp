/*
 * Splits path texts on a separator one UTF-8 character at a time. It builds file lists, name parts
 * and folders on that rule: FindNamePart splits first on '/', then the last piece on '.', and
 * GetNamePart turns its absence into an empty text.
 */
#include "intake/names.h"

namespace tamberlo::intake {

namespace {

// Length of the UTF-8 character that starts with byte b; a stray or invalid
// byte counts as a character of its own.
size_t CharLength(unsigned char b) {
  // Bytes below 0xC0 (ASCII and stray continuation bytes) count as one byte; lead bytes 0xC0–0xDF,
  // 0xE0–0xEF and 0xF0–0xF7 claim two, three and four bytes; 0xF8 and above count as one.
  if (b < 0xC0) return 1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF8) return 4;
  return 1;
}

}  // namespace

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    // Tested only where a character starts, so a separator's bytes inside a multibyte character
    // are never matched; for example, "a//b" split on "/" gives "a", "" and "b".
    if (text.substr(i, separator.size()) == separator) {
      pieces.emplace_back(text.substr(start, i - start));
      i += separator.size();
      start = i;
      continue;
    }
    // A lead byte that claims more bytes than remain moves i past the end, which only ends the
    // loop.
    i += CharLength(static_cast<unsigned char>(text[i]));
  }
  // A trailing separator adds no empty piece: "a/" gives only "a".
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::vector<std::string> SplitPathList(std::string_view joined, std::string_view separator) {
  return SplitText(joined, separator.empty() ? std::string_view("\r\n") : separator);
}

std::optional<std::string> FindNamePart(std::string_view path, int selector) {
  const std::vector<std::string> pieces = SplitText(path, "/");
  if (pieces.empty()) return std::nullopt;
  const std::string& name = pieces.back();
  if (selector == kFileName) return name;
  const std::vector<std::string> parts = SplitText(name, ".");
  // Only an empty file name gives no parts; ".cfg" gives "" and "cfg", so its base name is empty.
  if (parts.empty()) return std::nullopt;
  return selector == kBaseName ? parts.front() : parts.back();
}

std::string GetNamePart(std::string_view path, int selector) {
  return FindNamePart(path, selector).value_or(std::string());
}

std::string FolderOf(std::string_view path) {
  // The '/' is kept, so "/pics/a.jpg" gives "/pics/".
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  return std::string(path.substr(0, slash + 1));
}

}  // namespace tamberlo::intake

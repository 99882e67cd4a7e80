// Path texts: the splitting rule, the file-list forms and the name part of
// a path. Paths use '/' between their pieces.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::intake {

// The splitting rule. The text is scanned one UTF-8 character at a time, so
// a separator is only found where a character starts. Each separator ends a
// piece; a piece between two adjacent separators, or before a separator at
// the very start, is kept as an empty piece; the rest after the last
// separator is a piece only when it is not empty. An empty text gives no
// pieces; an empty separator gives the whole text as its only piece.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// A joined path text split into file-list entries: an empty separator
// stands for CR LF (the form a drop of several files delivers).
std::vector<std::string> SplitPathList(std::string_view joined, std::string_view separator);

// What GetNamePart takes out of a path.
enum NamePart : int { kBaseName = 0, kFileName = 1, kExtension = 2 };

// The name part of a path: selector 0 the base name (the file name up to
// its first "."), 1 the file name, any other value the extension (the text
// after the last ".", the whole name when it has none). For example
// /pics/photo.2023.jpg gives photo, photo.2023.jpg and jpg.
// Returns nothing for the paths that have no such part: an empty path, and
// (selectors other than 1) a path whose last piece is empty, such as "/".
std::optional<std::string> FindNamePart(std::string_view path, int selector);

// FindNamePart with an empty text where there is no such part.
std::string GetNamePart(std::string_view path, int selector);

// The path up to and including its last '/'; empty when it has none.
std::string FolderOf(std::string_view path);

}  // namespace tamberlo::intake

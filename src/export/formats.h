// The export's view of the format table: the file-type list by index (the
// desktop tool's list and the slice command's --format), and what an export
// writes each format with.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "convert/kit.h"

namespace tamberlo::exporter {

// The file-type list: the first ten rows of the format table.
inline constexpr size_t kListSize = 10;

// The list's item texts, by index; also the slice extensions.
inline constexpr std::array<const char*, kListSize> kFormatTexts = [] {
  std::array<const char*, kListSize> texts{};
  for (size_t i = 0; i < kListSize; ++i) texts[i] = kit::kFormatTable[i].text;
  return texts;
}();

// The format of an index: the list's items, then the further writable rows
// of the table; anything else is the list's last item.
kit::Format FormatAt(int index);

// The text of an index's format.
const char* FormatText(int index);

// The index of a writable format by an accepted name in any letter case
// ("jpg", "JPEG", "Tif"); nothing for an unknown name.
std::optional<int> FormatIndexOf(std::string_view name);

// What an export writes format with: the row's settings, JPEG at quality.
kit::WriteSettings WriteSettingsOf(kit::Format format, int quality);

// The same by list index.
kit::Format KitFormatOf(int index);
kit::WriteSettings WriteSettingsOf(int index, int quality);

}  // namespace tamberlo::exporter
